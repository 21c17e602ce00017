// The dictionary combo filler on the host's database: items and their ids, the none item, the
// drop-down width, and the cursor and the query's controls restored however the fill ends.
#include <string>
#include <vector>

#include "ado/adodb.h"
#include "services_fixture.h"

namespace {

using sharedtest::ServicesTest;
using sharedtest::DroppedWidthProbe;

class ComboFillTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->UseDemoDatabase();
        host->Write("teksty.txt", "Resstrings_IDS_RapBrak=BRAK ŹRÓDŁA\n");
        connection = GetHostConnection();
        ASSERT_NE(connection, nullptr);
        connection->RunNative("create table kyv_slownik (id int, nazwa nvarchar(50), kolejnosc int)");
        query.reset(New<TADOQuery>(nullptr));
        query->SetName("lista_miast");
        query->SetConnection(connection);
        UseSql("select id, nazwa from kyv_slownik order by kolejnosc");
        form->SetBounds(0, 0, 400, 300);
        Screen->SetCursor(crDrag);
    }
    void TearDown() override
    {
        Screen->SetCursor(crDefault);
        query.reset();
        form.reset();
        ServicesTest::TearDown();
    }
    void UseSql(const String& sql)
    {
        query->Close();
        query->SQL()->SetText(sql);
    }
    void AddEntries(std::initializer_list<std::pair<int, const char*>> entries)
    {
        int order = 0;
        for (const auto& [id, name] : entries)
            connection->RunNative("insert into kyv_slownik (id, nazwa, kolejnosc) values (?, ?, ?)",
                                  {Variant(id), Variant(name), Variant(++order)});
    }
    template <class T>
    T* Combo(const char* name)
    {
        T* combo = New<T>(form.get());
        combo->SetName(name);
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 60, 21);
        return combo;
    }
    static std::vector<std::pair<String, NativeInt>> Items(TCustomComboBox* combo)
    {
        std::vector<std::pair<String, NativeInt>> items;
        for (int i = 0; i < combo->Items()->Count(); ++i)
            items.emplace_back(combo->Items()->Get(i), ObjectInteger(combo->Items()->Objects(i)));
        return items;
    }

    TADOConnection* connection = nullptr;
    TOwned<TADOQuery> query;
    TOwned<TForm> form{New<TForm>(nullptr)};
};

using ItemList = std::vector<std::pair<String, NativeInt>>;

TEST_F(ComboFillTest, EachRowBecomesAnItemWithItsIdAndTheNoneItemComesFirst)
{
    AddEntries({{7, "Warszawa"}, {3, "Kraków"}, {12, "Zielona Góra"}});
    auto* combo = Combo<TQVRComboBox>("skad");
    combo->Items()->Add("stara pozycja");
    TCursor cursorWhileOpening = crDefault;
    bool controlsDisabledWhileOpening = false;
    query->AfterOpen = [&](TDataSet* ds) {
        cursorWhileOpening = Screen->Cursor();
        controlsDisabledWhileOpening = ds->ControlsDisabled();
    };
    DroppedWidthProbe probe(combo);

    FillComboFromQuery(query.get(), "nazwa", "id", false, true, combo);

    // The query's order; the none item (lower-cased by the locale) first, without an object.
    EXPECT_EQ(Items(combo), (ItemList{{"(brak źródła)", 0}, {"Warszawa", 7}, {"Kraków", 3}, {"Zielona Góra", 12}}));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(cursorWhileOpening, crHourGlass);
    EXPECT_TRUE(controlsDisabledWhileOpening);
    EXPECT_EQ(Screen->Cursor(), crDrag);
    EXPECT_FALSE(query->ControlsDisabled());
    EXPECT_TRUE(query->Active());

    // The drop-down fits the widest row's text in the combo's font; the none item is not measured.
    auto* reference = Combo<TQVRComboBox>("wzor");
    DroppedWidthProbe expected(reference);
    SetComboDropDownWidth(reference, TextWidthOf(*combo->Font(), "Zielona Góra"));
    ASSERT_EQ(expected.asked.size(), 1u);
    EXPECT_EQ(probe.asked, expected.asked);
}

TEST_F(ComboFillTest, WithoutTheNoneItemAndClosingAfterwards)
{
    AddEntries({{1, "Gdańsk"}});
    auto* combo = Combo<TQVRComboBox>("dokad");
    FillComboFromQuery(query.get(), "nazwa", "id", true, false, combo);
    EXPECT_EQ(Items(combo), (ItemList{{"Gdańsk", 1}}));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_FALSE(query->Active());
}

TEST_F(ComboFillTest, AnEmptyResultGivesAnEmptyComboAndLeavesTheDropDownAlone)
{
    auto* combo = Combo<TQVRComboBox>("miasto");
    combo->Items()->Add("stara pozycja");
    DroppedWidthProbe probe(combo);
    FillComboFromQuery(query.get(), "nazwa", "id", false, false, combo);
    EXPECT_TRUE(Items(combo).empty());
    FillComboFromQuery(query.get(), "nazwa", "id", false, true, combo);
    EXPECT_EQ(Items(combo), (ItemList{{"(brak źródła)", 0}}));
    EXPECT_TRUE(probe.asked.empty());
}

TEST_F(ComboFillTest, InASortedComboTheNoneItemIsPrefixedWithTheLongestRunOfLeadingSpecialCharacters)
{
    AddEntries({{1, "Radom"}, {2, " Kalisz"}, {3, "!!Opole"}, {4, "Łódź"}});
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        auto* combo = Combo<TQVRComboBox>(sorted ? "posortowany" : "nieposortowany");
        combo->SetSorted(sorted);
        FillComboFromQuery(query.get(), "nazwa", "id", false, true, combo);
        ASSERT_EQ(combo->Items()->Count(), 5);
        EXPECT_EQ(combo->Items()->Get(0), sorted ? "  (brak źródła)" : "(brak źródła)");
        EXPECT_EQ(combo->Items()->Objects(0), nullptr);
        EXPECT_EQ(combo->ItemIndex(), 0);
        if (!sorted) {
            EXPECT_EQ(combo->Items()->Get(1), "Radom");
        }
    }
}

TEST_F(ComboFillTest, TheNewerMakersComboIsFilledWithoutFittingAndOtherCombosAreLeftAlone)
{
    AddEntries({{5, "Poznań"}});
    auto* newer = Combo<TQVRComboBoxnew>("obiekt");
    DroppedWidthProbe probe(newer);
    FillComboFromQuery(query.get(), "nazwa", "id", false, false, newer);
    EXPECT_EQ(Items(newer), (ItemList{{"Poznań", 5}}));
    EXPECT_TRUE(probe.asked.empty());

    query->Close();
    auto* plain = Combo<TComboBox>("zwykly");
    plain->Items()->Add("bez zmian");
    FillComboFromQuery(query.get(), "nazwa", "id", false, true, plain);
    EXPECT_EQ(Items(plain), (ItemList{{"bez zmian", 0}}));
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(Screen->Cursor(), crDrag);
}

TEST_F(ComboFillTest, AMissingFieldReachesTheCallerWithTheCursorAndTheControlsRestored)
{
    AddEntries({{1, "Lublin"}});
    struct Case {
        const char* textField;
        const char* idField;
    };
    for (const Case& c : {Case{"nie_ma", "id"}, Case{"nazwa", "nie_ma"}}) {
        SCOPED_TRACE(std::string(c.textField) + "/" + c.idField);
        auto* combo = Combo<TQVRComboBox>(c.idField == std::string("id") ? "brak_tekstu" : "brak_id");
        // The caller's own DisableControls stays in force: the filler undoes only its own.
        query->DisableControls();
        EXPECT_THROW(FillComboFromQuery(query.get(), c.textField, c.idField, true, true, combo), EDatabaseError);
        EXPECT_EQ(Screen->Cursor(), crDrag);
        EXPECT_TRUE(query->ControlsDisabled());
        query->EnableControls();
        EXPECT_FALSE(query->ControlsDisabled());
    }
}

TEST_F(ComboFillTest, AQueryThatCannotBeOpenedLeavesTheCursorAndTheControlsRestored)
{
    UseSql("select id, nazwa from kyv_nie_ma_takiej_tabeli");
    auto* combo = Combo<TQVRComboBox>("zepsuty");
    try {
        FillComboFromQuery(query.get(), "nazwa", "id", false, true, combo);
    } catch (const Exception&) {
        // A closed query cannot be walked; the caller's handling deals with that.
    }
    EXPECT_EQ(Screen->Cursor(), crDrag);
    EXPECT_FALSE(query->ControlsDisabled());
}

TEST(CountLeadingSpecialChars, CountsBlanksAndTheCharactersUpToTheApostrophe)
{
    struct Case {
        const char* text;
        int count;
    };
    for (const Case& c : {Case{"", 0}, Case{"abc", 0}, Case{" a", 1}, Case{"!!b", 2}, Case{" !\"#$%&'x", 8},
                          Case{"''", 2}, Case{"(a", 0}, Case{"a ", 0}, Case{"\t a", 0}, Case{"  ", 2}}) {
        EXPECT_EQ(CountLeadingSpecialChars(c.text), c.count) << '"' << c.text << '"';
    }
}

}  // namespace
