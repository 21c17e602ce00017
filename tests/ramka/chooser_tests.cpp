// The column chooser over a list frame's grid: filling its two lists, adding and removing columns
// (the last visible one stays, wide columns come back narrower), moving columns with their value
// filters, drag and drop, the button states, and the list's command around the dialog.
#include <set>
#include <vector>

#include "ramka/ramka_dostosuj_form.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The columns stand in the same order as the grid columns designed in Make, so column index 2 is
// km throughout these tests. The fixed order keeps the row set stable.
constexpr const char* kSixSql =
    "select id, nazwa, km, czas_jazdy, opis from VListaSzablTras where id <= 6 order by id";

// The frame's interface with some columns never offered.
class TExcludingRamka : public IRamka {
public:
    // `inner` is borrowed and must outlive this object and any dialog opened on it. `excluded`
    // holds grid column indexes, counted from 0 and including hidden columns.
    TExcludingRamka(IRamka* inner, std::set<int> excluded) : inner_(inner), excluded_(std::move(excluded)) {}
    bool AcceptRecord(TDataSet* dataSet) override { return inner_->AcceptRecord(dataSet); }
    void AfterFilterPass() override { inner_->AfterFilterPass(); }
    TWinControl* GetControl() override { return inner_->GetControl(); }
    TDBGridColumns* GetColumns() override { return inner_->GetColumns(); }
    String GetName() override { return inner_->GetName(); }
    TFilterCollector* GetFilterCollector() override { return inner_->GetFilterCollector(); }
    bool IsColumnExcluded(int columnIndex) override { return excluded_.count(columnIndex) > 0; }
    // The one call that is not passed on, so opening the chooser through this wrapper leaves the
    // widths alone.
    void FitColumnWidthsOnce() override {}

private:
    IRamka* inner_;
    std::set<int> excluded_;
};

class ChooserTest : public RamkaTest {
protected:
    // The dialog's owner is the frame, which lives in the window. It is released first, since the
    // window would otherwise destroy it while `dialog` still points to it.
    void TearDown() override
    {
        dialog.reset();
        window.reset();
        RamkaTest::TearDown();
    }

    void Make()
    {
        window = std::make_unique<TestListWindow>(kSixSql, false);
        frame = window->frame;
        // Designed before SetUp, so that set-up finds the columns in place. The widths serve as
        // known start values for the width checks below.
        frame->DesignColumns({{"id", "Nr", 40},
                              {"nazwa", "Nazwa", 150},
                              {"km", "Km", 60},
                              {"czas_jazdy", "Czas", 60},
                              {"opis", "Opis", 200}});
        window->SetUp();
        ASSERT_TRUE(frame->Lista->Active());
    }

    void Open(IRamka* ramka = nullptr)
    {
        // The old dialog is gone before the new one is built, so two choosers never work on the
        // same grid.
        dialog.reset();
        dialog.reset(New<Tramka_dostosuj_form>(frame, ramka ? ramka : frame->Ramka()));
        // Filling the lists belongs to showing the form. The handler is called directly, so no
        // modal loop is needed.
        dialog->FormShow(dialog.get());
    }

    TColumn* Column(int i) { return frame->ListaGrid->Columns()->Items(i); }

    static std::vector<String> Texts(TListBox* list)
    {
        std::vector<String> out;
        for (int i = 0; i < list->Count(); ++i)
            out.push_back(list->Items()->Strings(i));
        return out;
    }

    std::vector<String> GridFields()
    {
        std::vector<String> out;
        for (int i = 0; i < frame->ListaGrid->Columns()->Count(); ++i)
            out.push_back(Column(i)->FieldName());
        return out;
    }

    void SelectOnly(TListBox* list, std::vector<int> indexes)
    {
        list->ClearSelection();
        for (int i : indexes)
            list->SetSelected(i, true);
        if (!indexes.empty())
            list->SetItemIndex(indexes.front());
        // Selecting from code does not count as a click, so the button states have to be refreshed
        // by hand.
        dialog->UpdateChooserButtons();
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
    TOwned<Tramka_dostosuj_form> dialog;
};

TEST_F(ChooserTest, ListsShowHiddenAndVisibleColumnsExceptExcluded)
{
    Make();
    // Hidden before Open, because the lists are filled from the grid's visibility at that moment.
    Column(2)->SetVisible(false);
    Open();
    EXPECT_EQ(dialog->Name(), "ramka_dostosuj_form");
    EXPECT_EQ(dialog->ClientWidth(), 772);
    EXPECT_EQ(Texts(dialog->dostepne), (std::vector<String>{"Km"}));
    EXPECT_EQ(Texts(dialog->widoczne), (std::vector<String>{"Nr", "Nazwa", "Czas", "Opis"}));
    auto* entry = dynamic_cast<Tcols*>(dialog->widoczne->Items()->Objects(2));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fieldName, "czas_jazdy");
    // The entry keeps the grid's index, not its place in the list: Czas is at position 2 but is
    // column 3, because the hidden km is skipped.
    EXPECT_EQ(entry->columnIndex, 3);
    EXPECT_TRUE(dialog->LWD_dodaj_wszystkie->Enabled());
    // Adding a single column needs a selection. Adding all needs just a non-empty list, so that
    // button is on already.
    EXPECT_FALSE(dialog->LWD_dodaj->Enabled());
    EXPECT_FALSE(dialog->up->Enabled());

    // One visible (0) and one hidden (2) column are excluded, so each of the two lists loses an
    // entry.
    TExcludingRamka excluding(frame->Ramka(), {0, 2});
    Open(&excluding);
    EXPECT_TRUE(Texts(dialog->dostepne).empty());
    EXPECT_EQ(Texts(dialog->widoczne), (std::vector<String>{"Nazwa", "Czas", "Opis"}));
}

TEST_F(ChooserTest, AddingShowsColumnsAndCapsTheirWidth)
{
    Make();
    // The limit is 700: 900 and 701 come down to it, while 700 and 650 stay as they are.
    const std::vector<std::pair<int, int>> widths = {{900, 700}, {701, 700}, {700, 700}, {650, 650}};
    for (auto [before, after] : widths) {
        SCOPED_TRACE(before);
        // Hidden again in each pass, because the previous one made it visible. A fresh dialog then
        // lists it as the sole available entry.
        Column(4)->SetVisible(false);
        Column(4)->SetWidth(before);
        Open();
        SelectOnly(dialog->dostepne, {0});
        EXPECT_TRUE(dialog->LWD_dodaj->Enabled());
        dialog->LWD_dodajClick(dialog->LWD_dodaj);
        EXPECT_TRUE(Column(4)->Visible());
        EXPECT_EQ(Column(4)->Width(), after);
        EXPECT_EQ(Texts(dialog->widoczne).back(), "Opis");
        EXPECT_TRUE(Texts(dialog->dostepne).empty());
    }
}

TEST_F(ChooserTest, SameCaptionActsOnTheFirstColumn)
{
    Make();
    Column(3)->Title()->SetCaption("Km");
    Column(2)->SetVisible(false);
    Column(3)->SetVisible(false);
    Open();
    // The second of two equal captions is selected and belongs to column 3, yet column 2 is the
    // one that appears.
    SelectOnly(dialog->dostepne, {1});
    dialog->dostepneDblClick(dialog->dostepne);
    EXPECT_TRUE(Column(2)->Visible());
    EXPECT_FALSE(Column(3)->Visible());
}

TEST_F(ChooserTest, RemovingAllKeepsOneColumnVisible)
{
    Make();
    Open();
    dialog->LWD_usun_wszystkieClick(dialog->LWD_usun_wszystkie);
    // The last entry in the list is the one kept, so the grid is not left without a visible
    // column.
    EXPECT_EQ(Texts(dialog->widoczne), (std::vector<String>{"Opis"}));
    EXPECT_EQ(Texts(dialog->dostepne).size(), 4u);
    EXPECT_TRUE(Column(4)->Visible());
    EXPECT_FALSE(dialog->LWD_usun->Enabled());
    EXPECT_FALSE(dialog->LWD_usun_wszystkie->Enabled());

    // The only visible entry cannot be taken away.
    SelectOnly(dialog->widoczne, {0});
    dialog->widoczneDblClick(dialog->widoczne);
    EXPECT_TRUE(Column(4)->Visible());
}

TEST_F(ChooserTest, RemovingAllWithAVisibleColumnNotOfferedHidesEveryListedOne)
{
    Make();
    // Column 0 stays visible in the grid but is not offered. It already serves as the remaining
    // visible column, so all four listed ones may go.
    TExcludingRamka excluding(frame->Ramka(), {0});
    Open(&excluding);
    dialog->LWD_usun_wszystkieClick(dialog->LWD_usun_wszystkie);
    EXPECT_TRUE(Texts(dialog->widoczne).empty());
    EXPECT_TRUE(Column(0)->Visible());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Column(i)->Visible()) << i;
}

TEST_F(ChooserTest, MovingUpSwapsFieldCaptionVisibilityAndFilterButNotWidth)
{
    Make();
    // One name is filled and the other empty, so the swap must also carry an empty value over and
    // not leave the old one standing.
    Column(1)->SetImeName("Resstrings_IDS_Nazwa");
    Column(2)->SetImeName("");
    // A reference to the collector's own list, so the later checks see its order after the move.
    // The two pointers below identify the filters whatever their position.
    auto& filters = frame->filterCollector->filters;
    ASSERT_EQ(filters.size(), 5u);
    TComboFiltr* nazwaFilter = filters[1];
    TComboFiltr* kmFilter = filters[2];
    Open();
    SelectOnly(dialog->widoczne, {2});
    dialog->upClick(dialog->up);

    EXPECT_EQ(Texts(dialog->widoczne), (std::vector<String>{"Nr", "Km", "Nazwa", "Czas", "Opis"}));
    // The selection follows the moved entry, which lets a user press the button again to move it
    // on. The downClick below relies on this.
    EXPECT_TRUE(dialog->widoczne->Selected(1));
    EXPECT_FALSE(dialog->widoczne->Selected(2));
    EXPECT_EQ(GridFields(), (std::vector<String>{"id", "km", "nazwa", "czas_jazdy", "opis"}));
    EXPECT_EQ(Column(1)->Title()->Caption(), "Km");
    EXPECT_EQ(Column(1)->ImeName(), "");
    EXPECT_EQ(Column(2)->ImeName(), "Resstrings_IDS_Nazwa");
    // The width belongs to the place in the grid: the column now showing km has the 150 that nazwa
    // had.
    EXPECT_EQ(Column(1)->Width(), 150);
    EXPECT_EQ(Column(2)->Width(), 60);
    // Filters are matched to columns by index, so they have to change places together with the
    // fields.
    EXPECT_EQ(filters[1], kmFilter);
    EXPECT_EQ(filters[2], nazwaFilter);

    dialog->downClick(dialog->down);
    EXPECT_EQ(GridFields(), (std::vector<String>{"id", "nazwa", "km", "czas_jazdy", "opis"}));
    EXPECT_EQ(filters[1], nazwaFilter);
    EXPECT_TRUE(dialog->widoczne->Selected(2));
}

TEST_F(ChooserTest, MovingAHiddenColumnsNeighbourKeepsVisibilityWithTheField)
{
    Make();
    Column(2)->SetVisible(false);
    Open();
    // widoczne: Nr, Nazwa, Czas, Opis; moving Czas up swaps it with Nazwa in the grid.
    SelectOnly(dialog->widoczne, {2});
    dialog->upClick(dialog->up);
    // The neighbours in the list are columns 3 and 1 of the grid. These two change places and the
    // hidden km between them stays at index 2.
    EXPECT_EQ(GridFields(), (std::vector<String>{"id", "czas_jazdy", "km", "nazwa", "opis"}));
    EXPECT_TRUE(Column(1)->Visible());
    EXPECT_FALSE(Column(2)->Visible());
    EXPECT_TRUE(Column(3)->Visible());
}

TEST_F(ChooserTest, ButtonStatesFollowTheSelection)
{
    Make();
    Open();
    struct Case {
        std::vector<int> selected;
        bool up, down, remove;
    };
    // Up is off when the first entry (0) is selected and down when the last one (4) is, whatever
    // else is selected: {0, 4} blocks both and {1, 3} neither. Removing needs any selection.
    const std::vector<Case> cases = {
        {{}, false, false, false},  {{0}, false, true, true},     {{4}, true, false, true},
        {{2}, true, true, true},    {{0, 4}, false, false, true}, {{0, 2}, false, true, true},
        {{2, 4}, true, false, true}, {{1, 3}, true, true, true},
    };
    for (const Case& c : cases) {
        // Labels a case by its first and last index, so {1, 3} gives 13. The empty selection gives
        // -1, as it has no front or back to read.
        SCOPED_TRACE(c.selected.size() ? c.selected.front() * 10 + c.selected.back() : -1);
        SelectOnly(dialog->widoczne, c.selected);
        EXPECT_EQ(dialog->up->Enabled(), c.up);
        EXPECT_EQ(dialog->down->Enabled(), c.down);
        EXPECT_EQ(dialog->LWD_usun->Enabled(), c.remove);
        EXPECT_TRUE(dialog->LWD_usun_wszystkie->Enabled());
    }
    // No column is hidden, so there is nothing to add.
    EXPECT_FALSE(dialog->LWD_dodaj_wszystkie->Enabled());
}

TEST_F(ChooserTest, DragAndDropMovesEntries)
{
    Make();
    Open();
    TListBox* list = dialog->widoczne;
    bool accept = false;
    dialog->widoczneDragOver(list, list, 0, 0, dsDragMove, accept);
    EXPECT_TRUE(accept);

    // Opis dropped on Nazwa.
    SelectOnly(list, {4});
    // Taken from the list itself, so the point lies on Nazwa whatever the item height. The two
    // pixels keep it off the edge.
    const TRect target = list->ItemRect(1);
    dialog->widoczneDragDrop(list, list, target.Left + 2, target.Top + 2);
    // The dropped entry takes the place of the target, and the target and those after it move down
    // by one.
    EXPECT_EQ(Texts(list), (std::vector<String>{"Nr", "Opis", "Nazwa", "Km", "Czas"}));
    EXPECT_EQ(GridFields(), (std::vector<String>{"id", "opis", "nazwa", "km", "czas_jazdy"}));

    // Nr and Opis dropped below the entries: the selected pair moves to the end.
    SelectOnly(list, {0, 1});
    dialog->widoczneDragDrop(list, list, 5, list->ClientRect().Bottom - 2);
    // The pair keeps its order among itself: Nr is still before Opis.
    EXPECT_EQ(Texts(list), (std::vector<String>{"Nazwa", "Km", "Czas", "Nr", "Opis"}));
    EXPECT_EQ(GridFields(), (std::vector<String>{"nazwa", "km", "czas_jazdy", "id", "opis"}));
}

TEST_F(ChooserTest, ListCommandShowsChooserAndRebuildsPhraseSearch)
{
    Make();
    // The phrase search is active before the chooser opens, so the command has something to
    // rebuild when it closes.
    frame->szukany_tekst->SetText("Warszawa");
    frame->ApplyPhraseSearch();
    ASSERT_EQ(frame->Lista->RecordCount(), 4);

    // Registered before the click, because widoczneClick shows the dialog modally and does not
    // return until it is closed.
    driver->OnModal("ramka_dostosuj_form", [](TCustomForm* form) {
        auto* chooser = dynamic_cast<Tramka_dostosuj_form*>(form);
        // Hide Nazwa: the phrase then searches the other columns only.
        chooser->widoczne->ClearSelection();
        chooser->widoczne->SetSelected(1, true);
        chooser->LWD_usunClick(chooser->LWD_usun);
        // Closes the dialog through its own button, after which the command goes on to rebuild the
        // search.
        chooser->zamknijClick(chooser->zamknij);
        return true;
    });
    frame->widoczneClick(frame->widoczne);

    ASSERT_EQ(driver->ModalForms().size(), 1u);
    EXPECT_EQ(driver->ModalForms()[0].caption, "Dostosuj");
    EXPECT_FALSE(frame->ListaGrid->Columns()->Items(1)->Visible());
    std::vector<String> searched;
    for (int i = 0; i < frame->searchColumns.Count(); ++i)
        searched.push_back(frame->searchColumns[i]);
    // The hidden nazwa has left the searched columns. The visible czas_jazdy is not among them
    // either, so visibility alone does not make a column searched.
    EXPECT_EQ(searched, (std::vector<String>{"#id", "#km", "opis"}));
    // The filter text was rebuilt as well. A leftover condition on nazwa would go on matching rows
    // by a column nobody can see.
    EXPECT_EQ(frame->filterCollector->filterText.find("nazwa"), String::npos);
    EXPECT_EQ(frame->pmWyszWgFrazy->Items()->Count(), 4);
}

}  // namespace
