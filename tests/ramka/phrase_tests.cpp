// The phrase search over the stand-in database: the condition built from the phrase and the
// searched columns, the rows it leaves, which columns are searched, and the column menu with its
// ticks.
#include <vector>

#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// Six route segments, record k holding id k: "Warszawa - Kraków", "Kraków - Warszawa",
// "Warszawa - Poznań", "Poznań - Berlin", "Warszawa - Gdańsk", "Gdańsk - Gdynia".
constexpr const char* kSixSql =
    "select id, nazwa, km, czas_jazdy, opis from VListaSzablTras where id <= 6 order by id";

class PhraseTest : public RamkaTest {
protected:
    void TearDown() override
    {
        window.reset();
        RamkaTest::TearDown();
    }

    void Make()
    {
        window = std::make_unique<TestListWindow>(kSixSql, false);
        frame = window->frame;
        frame->DesignColumns({{"id", "Nr", 40},
                              {"nazwa", "Nazwa", 150},
                              {"km", "Km", 60},
                              {"czas_jazdy", "Czas", 60},
                              {"opis", "Opis", 200}});
        window->SetUp();
        ASSERT_TRUE(frame->Lista->Active());
        ASSERT_TRUE(frame->pPanelFiltry->Visible());
        // The list opens with the all-columns item only; its column items come with the menu build.
        frame->BuildPhraseColumnMenu();
    }

    void Search(const String& text)
    {
        frame->szukany_tekst->SetText(text);
        frame->ApplyPhraseSearch();
    }

    std::vector<int> ShownIds()
    {
        std::vector<int> ids;
        TDataSet* ds = frame->Lista;
        ds->First();
        while (!ds->Eof()) {
            ids.push_back(ds->FieldByName("id")->AsInteger());
            ds->Next();
        }
        return ids;
    }

    std::vector<String> SearchColumns()
    {
        std::vector<String> out;
        for (int i = 0; i < frame->searchColumns.Count(); ++i)
            out.push_back(frame->searchColumns[i]);
        return out;
    }

    TMenuItem* MenuItem(const String& name)
    {
        TMenuItem* items = frame->pmWyszWgFrazy->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Name() == name)
                return items->Items(i);
        return nullptr;
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
};

TEST_F(PhraseTest, ConditionFromPhraseAndColumns)
{
    Make();
    struct Case {
        std::vector<String> columns;
        const char* phrase;
        const char* condition;
    };
    const std::vector<Case> cases = {
        {{"nazwa", "#id"}, "12", "(nazwa like '%12%'  or id=12)"},
        {{"nazwa", "#id"}, "ab", "(nazwa like '%ab%' )"},
        {{"#id", "nazwa"}, "ab", "(nazwa like '%ab%' )"},
        {{"#id"}, "007", "(id=7)"},
        {{"#id"}, "12a", "(id=0)"},
        {{"#id"}, "-5", "(id=0)"},
        {{"#id"}, "99999999999", "(id=0)"},
        {{"#id"}, "2147483647", "(id=2147483647)"},
        {{"nazwa"}, "O'Brien", "(nazwa like '%O''Brien%' )"},
        {{}, "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        frame->searchColumns.Clear();
        for (const String& column : c.columns)
            frame->searchColumns.Add(column);
        Search(c.phrase);
        EXPECT_EQ(frame->filterCollector->filterText, c.condition);
    }
}

TEST_F(PhraseTest, PhraseNarrowsLoadedRowsAndEmptyBoxRestoresThem)
{
    Make();
    Search("WARSZAWA");
    EXPECT_EQ(frame->filterCollector->searchText, "warszawa");
    EXPECT_EQ(ShownIds(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_NE(frame->StatusBar->Panels()->Items(1)->Text().find("4"), String::npos);

    // A number finds the row by its id as well as by text.
    Search("5");
    EXPECT_EQ(ShownIds(), (std::vector<int>{5}));

    // A quote in the phrase stays inside the literal: no row, no failure.
    Search("a' or 'a'='a");
    EXPECT_TRUE(ShownIds().empty());

    Search("");
    EXPECT_EQ(frame->filterCollector->filterText, "");
    EXPECT_EQ(frame->filterCollector->searchText, "");
    EXPECT_EQ(ShownIds().size(), 6u);
    EXPECT_FALSE(frame->bWyszWgFrazyZastosuj->Enabled());
}

TEST_F(PhraseTest, ItalicHintTextIsNoPhrase)
{
    Make();
    Search("Warszawa");
    frame->szukany_tekst->Font()->SetStyle(fsItalic);
    frame->szukany_tekst->SetText("Wyszukiwanie wg frazy");
    frame->ApplyPhraseSearch();
    EXPECT_EQ(frame->filterCollector->filterText, "");
    EXPECT_EQ(frame->filterCollector->searchText, "");
    EXPECT_EQ(ShownIds().size(), 6u);

    // Entering the box takes the hint text away.
    frame->szukany_tekstEnter(frame->szukany_tekst);
    EXPECT_FALSE(frame->szukany_tekst->Font()->Italic());
    EXPECT_EQ(frame->szukany_tekst->Text(), "");
    EXPECT_EQ(frame->szukany_tekst->Font()->Color(), clWindowText);
}

TEST_F(PhraseTest, PhraseWorksTogetherWithRowsRefusedByTheList)
{
    Make();
    frame->filterCollector->alwaysFilterRows = true;
    frame->refusedIds = {3};
    Search("Warszawa");
    EXPECT_EQ(ShownIds(), (std::vector<int>{1, 2, 5}));
}

TEST_F(PhraseTest, OnlyVisibleTextAndIntegerColumnsAreSearched)
{
    Make();
    // id and km are integers, nazwa and opis texts; czas_jazdy (a float) never counts.
    EXPECT_EQ(SearchColumns(), (std::vector<String>{"#id", "nazwa", "#km", "opis"}));

    frame->ListaGrid->Columns()->Items(4)->SetVisible(false);
    frame->phraseExcludedFields.Add("KM");
    frame->RebuildSearchColumns();
    EXPECT_EQ(SearchColumns(), (std::vector<String>{"#id", "nazwa"}));
}

TEST_F(PhraseTest, EnterKeyAppliesAndTypingEnablesApply)
{
    Make();
    frame->szukany_tekst->SetText("Gdynia");
    frame->szukany_tekstChange(frame->szukany_tekst);
    EXPECT_TRUE(frame->bWyszWgFrazyZastosuj->Enabled());
    WORD other = 'A';
    frame->szukany_tekstKeyDown(frame->szukany_tekst, other, TShiftState());
    EXPECT_EQ(ShownIds().size(), 6u);
    WORD enter = 13;
    frame->szukany_tekstKeyDown(frame->szukany_tekst, enter, TShiftState());
    EXPECT_EQ(ShownIds(), (std::vector<int>{6}));
    EXPECT_FALSE(frame->bWyszWgFrazyZastosuj->Enabled());
}

TEST_F(PhraseTest, ColumnMenuOffersTitledColumns)
{
    Make();
    TMenuItem* items = frame->pmWyszWgFrazy->Items();
    ASSERT_EQ(items->Count(), 5);
    EXPECT_EQ(items->Items(0)->Name(), "btnSzukajWszystkie");
    EXPECT_TRUE(items->Items(0)->Checked());
    EXPECT_EQ(MenuItem("id")->Tag, 1);
    EXPECT_EQ(MenuItem("nazwa")->Tag, 0);
    EXPECT_EQ(MenuItem("nazwa")->Caption(), "Nazwa");
    EXPECT_EQ(MenuItem("km")->Caption(), "Km");

    // A blank title gets no item; a resource key shows translated.
    frame->ListaGrid->Columns()->Items(2)->Title()->SetCaption("  ");
    frame->ListaGrid->Columns()->Items(4)->Title()->SetCaption("Resstrings_IDS_Opis");
    frame->BuildPhraseColumnMenu();
    EXPECT_EQ(MenuItem("km"), nullptr);
    ASSERT_NE(MenuItem("opis"), nullptr);
    EXPECT_EQ(MenuItem("opis")->Caption(), GetResourceText("Resstrings_IDS_Opis"));
    EXPECT_EQ(items->Count(), 4);
}

TEST_F(PhraseTest, MenuTicksChooseTheSearchedColumns)
{
    Make();
    TMenuItem* all = MenuItem("btnSzukajWszystkie");
    frame->szukany_tekst->SetText("5");

    // The only ticked item stays ticked.
    all->Click();
    EXPECT_TRUE(all->Checked());

    // Ticking a column unticks all-columns and searches that column only.
    MenuItem("id")->Click();
    EXPECT_FALSE(all->Checked());
    EXPECT_TRUE(MenuItem("id")->Checked());
    EXPECT_EQ(SearchColumns(), (std::vector<String>{"#id"}));
    EXPECT_EQ(frame->filterCollector->filterText, "(id=5)");
    EXPECT_EQ(frame->bSzukany_tekst->ImageIndex(), 4);

    MenuItem("nazwa")->Click();
    EXPECT_EQ(SearchColumns(), (std::vector<String>{"#id", "nazwa"}));
    MenuItem("id")->Click();
    EXPECT_FALSE(MenuItem("id")->Checked());
    MenuItem("nazwa")->Click();  // the last ticked one
    EXPECT_TRUE(MenuItem("nazwa")->Checked());
    EXPECT_EQ(frame->filterCollector->filterText, "(nazwa like '%5%' )");

    // A rebuilt menu keeps its ticks.
    frame->BuildPhraseColumnMenu();
    EXPECT_TRUE(MenuItem("nazwa")->Checked());
    EXPECT_FALSE(MenuItem("btnSzukajWszystkie")->Checked());

    // All-columns ticked unticks every column item and searches every column again.
    all = MenuItem("btnSzukajWszystkie");
    all->Click();
    EXPECT_TRUE(all->Checked());
    EXPECT_FALSE(MenuItem("nazwa")->Checked());
    EXPECT_EQ(SearchColumns(), (std::vector<String>{"#id", "nazwa", "#km", "opis"}));
    EXPECT_EQ(frame->bSzukany_tekst->ImageIndex(), 3);
}

TEST_F(PhraseTest, MenuWithoutTickedColumnTicksAllColumns)
{
    Make();
    MenuItem("nazwa")->Click();
    ASSERT_FALSE(MenuItem("btnSzukajWszystkie")->Checked());
    // The ticked column leaves the list: the menu falls back to all columns.
    frame->ListaGrid->Columns()->Items(1)->SetVisible(false);
    frame->RebuildSearchColumns();
    frame->BuildPhraseColumnMenu();
    EXPECT_EQ(MenuItem("nazwa"), nullptr);
    EXPECT_TRUE(MenuItem("btnSzukajWszystkie")->Checked());
}

}  // namespace
