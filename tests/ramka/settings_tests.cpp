// The list settings kept in ust_form per user, window and module: the column layout written at
// closing and rebuilt at the next set-up, the sort row, the date row and its switch, the save
// button, the reset, and the checks before anything is written.
#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The keys under which the test window's rows are kept.
constexpr const char* kWindowKey = "lista_testowa_form";
constexpr const char* kFrameName = "lista_testowa_frame";

String Text(TField* field)
{
    if (field->IsNull())
        return "NULL";
    if (field->Is<TDateTimeField>())
        return FormatDateTime("yyyy-MM-dd", field->AsDateTime());
    return field->AsString();
}

class SettingsTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        host->Write("teksty.txt", host->Read("teksty.txt") +
                                      "\nResstrings_IDS_Nazwa=Nazwa trasy\nResstrings_IDS_Dokad=Dokąd\n"
                                      "Resstrings_IDS_Brak_danych=Brak danych\n");
    }
    void TearDown() override
    {
        window.reset();
        RamkaTest::TearDown();
    }

    Tramka_testowa_frame* Open(const char* formName = "lista_testowa_form_2",
                               const std::vector<TColumnDesign>* columns = nullptr, bool hideListTools = false)
    {
        window = std::make_unique<TestListWindow>(ramkatest::kSegmentSql, true, formName);
        frame = window->frame;
        if (columns)
            frame->DesignColumns(*columns);
        window->SetUp(hideListTools);
        return frame;
    }
    // Closes the window after the save that the frame's destruction runs.
    void Close()
    {
        if (!frame->settingsKey.empty())
            frame->ZapisUstawienListy(false);
        window.reset();
        frame = nullptr;
    }

    // The rows of a query on the host's connection, fields joined by "|".
    std::vector<String> Rows(const String& sql)
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        query->SetParamCheck(false);
        query->SetCommandText(sql);
        query->Open();
        std::vector<String> rows;
        for (; !query->Eof(); query->Next()) {
            String row;
            for (int i = 0; i < query->FieldCount(); ++i)
                row += (i ? "|" : "") + Text(query->Fields()->Fields(i));
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<String> ColumnRows()
    {
        return Rows("select nazwa, kolejnosc, szerokosc, czy_widoczny, napis, wyrownanie from ust_form "
                    "where typ = 'TColumn' order by kolejnosc");
    }
    int CountRows(const String& type)
    {
        return static_cast<int>(Rows("select id_uf from ust_form where typ = '" + type + "'").size());
    }
    // A saved row of the test window, written as the save procedure would.
    void SaveRow(const String& type, const String& name, const String& menu, const String& napis, const String& filtr,
                 const String& order, const String& width = "NULL", const String& visible = "1",
                 const String& from = "NULL", const String& to = "NULL")
    {
        Sql("insert into ust_form (id_u, formularz, kod_dll, typ, nazwa, menu, napis, filtr, kolejnosc, szerokosc, "
            "czy_widoczny, wyrownanie, data_od, data_do) values (1, '" +
            String(kWindowKey) + "', '" + ramkatest::kTestDllCode + "', '" + type + "', '" + name + "', " + menu +
            ", " + napis + ", " + filtr + ", " + order + ", " + width + ", " + visible + ", 0, " + from + ", " + to +
            ")");
    }
    void SaveColumn(const String& field, int position, int savedWidth, bool visible = true, const String& key = "''")
    {
        SaveRow("TColumn", field, "'" + String(kFrameName) + "'", key, "NULL", IntToStr(position),
                IntToStr(savedWidth), visible ? "1" : "0");
    }

    std::vector<String> FieldOrder() const
    {
        std::vector<String> names;
        TDBGridColumns* columns = frame->ListaGrid->Columns();
        for (int i = 0; i < columns->Count(); ++i)
            names.push_back(columns->Items(i)->FieldName());
        return names;
    }
    TColumn* Column(const String& field) const
    {
        TDBGridColumns* columns = frame->ListaGrid->Columns();
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->Items(i)->FieldName() == field)
                return columns->Items(i);
        return nullptr;
    }
    int PresetCodeShown() const
    {
        const int index = frame->zakres_dat->ItemIndex();
        return index < 0 ? -1 : static_cast<int>(ObjectInteger(frame->zakres_dat->Items()->Objects(index)));
    }
    std::vector<String> BoxTexts() const
    {
        std::vector<String> texts;
        for (const auto& box : driver->Boxes())
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
};

const std::vector<TColumnDesign> kWithMarkColumn = {{"czy_zaznaczono_ramka", "", 20},
                                                    {"nazwa", "Resstrings_IDS_Nazwa", 200},
                                                    {"skad", "Skąd", 120},
                                                    {"dokad", "Resstrings_IDS_Dokad", 120},
                                                    {"km", "Km", 50}};

// ---- the column layout ----

TEST_F(SettingsTest, AChangedLayoutIsSavedAtClosingAndRebuiltByTheNextSetUp)
{
    Open();
    Column("km")->SetIndex(0);
    Column("nazwa")->SetWidth(121);
    Column("skad")->SetVisible(false);
    Column("dokad")->SetAlignment(taRightJustify);
    Close();

    // Widths 21 less than shown; the caption key, never the translated caption.
    EXPECT_EQ(ColumnRows(), (std::vector<String>{"km|0|29|True||1", "nazwa|1|100|True|Resstrings_IDS_Nazwa|0",
                                                 "skad|2|99|False||0", "dokad|3|99|True|Resstrings_IDS_Dokad|1"}));
    EXPECT_EQ(Rows("select distinct formularz, kod_dll, id_u, menu from ust_form where typ = 'TColumn'"),
              (std::vector<String>{"lista_testowa_form|YRB_testy|1|lista_testowa_frame"}));
    EXPECT_EQ(CountRows("TFilterCollector"), 0);
    EXPECT_EQ(CountRows("TDateTimePicker"), 0);

    Open();
    EXPECT_EQ(FieldOrder(), (std::vector<String>{"km", "nazwa", "skad", "dokad"}));
    EXPECT_EQ(Column("nazwa")->Width(), 121);
    EXPECT_EQ(Column("km")->Width(), 50);
    EXPECT_FALSE(Column("skad")->Visible());
    EXPECT_TRUE(Column("dokad")->Visible());
    EXPECT_EQ(Column("dokad")->Alignment(), taRightJustify);
    EXPECT_EQ(Column("nazwa")->Title()->Caption(), "Nazwa trasy");
    EXPECT_EQ(Column("nazwa")->ImeName(), "Resstrings_IDS_Nazwa");
    EXPECT_EQ(Column("dokad")->Title()->Caption(), "Dokąd");
    // Saved without a key, a plain caption stays the column's.
    EXPECT_EQ(Column("skad")->Title()->Caption(), "Skąd");
    EXPECT_EQ(Column("km")->Title()->Caption(), "Km");
    // The read layout is what closing compares with: nothing changed, nothing rewritten.
    EXPECT_FALSE(frame->ColumnsDiffer());
}

TEST_F(SettingsTest, ClosingWithAnUnchangedLayoutWritesNoColumnRowsAndKeepsEarlierOnes)
{
    Open();
    Close();
    EXPECT_EQ(CountRows("TColumn"), 0);

    SaveColumn("km", 0, 79);
    Open();
    ASSERT_EQ(Column("km")->Width(), 100);
    Close();
    EXPECT_EQ(ColumnRows(), (std::vector<String>{"km|0|79|True||0"}));
}

TEST_F(SettingsTest, WithTheMarkColumnFirstTheSavedPositionsCountItAndItGetsNoRow)
{
    Open("lista_testowa_form_2", &kWithMarkColumn);
    Column("km")->SetWidth(71);
    Close();

    const std::vector<String> rows = ColumnRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front(), "nazwa|1|179|True|Resstrings_IDS_Nazwa|0");
    EXPECT_EQ(rows.back(), "km|4|50|True||1");
}

TEST_F(SettingsTest, SavedRowsOfMissingFieldsAreSkippedUnnamedColumnsComeBackAtTheEndsAndWidthsAreCapped)
{
    SaveColumn("dokad", 0, 2000, true, "'Resstrings_IDS_Dokad'");
    SaveColumn("gone", 1, 50);
    SaveColumn("nazwa", 2, 100, false, "'Resstrings_IDS_Nazwa'");
    Open("lista_testowa_form_2", &kWithMarkColumn);

    EXPECT_EQ(FieldOrder(), (std::vector<String>{"czy_zaznaczono_ramka", "dokad", "nazwa", "skad", "km"}));
    EXPECT_EQ(Column("dokad")->Width(), frame->ListaGrid->ClientWidth() - 10);
    EXPECT_EQ(Column("nazwa")->Width(), 121);
    EXPECT_FALSE(Column("nazwa")->Visible());
    // No saved row: the designed width and 21 more.
    EXPECT_EQ(Column("czy_zaznaczono_ramka")->Width(), 41);
    EXPECT_EQ(Column("skad")->Width(), 141);
    EXPECT_EQ(Column("km")->Width(), 71);
    EXPECT_EQ(Column("skad")->Title()->Caption(), "Skąd");
    EXPECT_EQ(frame->selectedColumns.size(), 5u);
}

TEST_F(SettingsTest, RowsOfOtherUsersWindowsModulesAndFramesAreNotRead)
{
    const char* others[] = {
        "update ust_form set id_u = 2",
        "update ust_form set formularz = 'inna_form'",
        "update ust_form set kod_dll = 'YRB_inny'",
        "update ust_form set menu = 'inna_frame'",
    };
    for (const char* change : others) {
        SCOPED_TRACE(change);
        Sql("delete from ust_form");
        SaveColumn("km", 0, 79);
        Sql(change);
        Open();
        EXPECT_EQ(FieldOrder(), (std::vector<String>{"nazwa", "skad", "dokad", "km"}));
        EXPECT_EQ(Column("km")->Width(), 50);
        Close();
    }
}

// ---- the sort row ----

TEST_F(SettingsTest, TheSortOrderIsSavedWithItsFieldAndDirectionAndMarksItsColumnWhenRead)
{
    Open();
    frame->filterCollector->sortText = "dokad DESC,id  DESC";
    frame->filterCollector->sortField = "dokad";
    frame->sortDirection = 1;
    Close();

    EXPECT_EQ(Rows("select nazwa, menu, napis, filtr, kolejnosc from ust_form where typ = 'TFilterCollector'"),
              (std::vector<String>{"filtr_sortowania|lista_testowa_frame|dokad DESC,id  DESC|dokad|1"}));

    Open();
    EXPECT_EQ(frame->filterCollector->sortText, "dokad DESC,id  DESC");
    EXPECT_EQ(frame->filterCollector->sortField, "dokad");
    EXPECT_EQ(frame->sortColumnIndex, 2);
    EXPECT_EQ(frame->sortDirection, 1);
    EXPECT_EQ(frame->selectedColumns, (std::vector<std::uint8_t>{0, 0, 1, 0}));
}

TEST_F(SettingsTest, ASortRowWithoutAFieldRestoresTheTextButMarksNoColumn)
{
    SaveRow("TFilterCollector", "filtr_sortowania", "'" + String(kFrameName) + "'", "'km ASC,id  ASC'", "NULL", "0");
    Open();
    EXPECT_EQ(frame->filterCollector->sortText, "km ASC,id  ASC");
    EXPECT_EQ(frame->sortColumnIndex, -1);
    EXPECT_EQ(frame->sortDirection, 1);
    EXPECT_EQ(frame->selectedColumns, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(SettingsTest, WithoutASortRowTheDefaultSortColumnIsChosen)
{
    window = std::make_unique<TestListWindow>();
    frame = window->frame;
    frame->defaultSortOn = true;
    frame->defaultSortField = "km";
    window->SetUp();
    EXPECT_EQ(frame->filterCollector->sortField, "km");
    EXPECT_EQ(frame->sortColumnIndex, 3);
    EXPECT_EQ(frame->selectedColumns, (std::vector<std::uint8_t>{0, 0, 0, 1}));
}

// ---- the date row ----

TEST_F(SettingsTest, TheDateRowKeepsAPresetByItsCodeAndAnOwnRangeByItsDates)
{
    SetSwitch("zapisuj_filtry_przy_zamknieciu", "True");
    const TDateTime from = EncodeDate(2025, 5, 1);
    const TDateTime to = EncodeDate(2025, 5, 31);
    struct Row {
        const char* name;
        int preset;
        TDateTime from, to;
        const char* saved;
    };
    const Row rows[] = {
        {"preset", 12, 0, 0, "12|NULL|NULL"},
        {"own range", 0, from, to, "0|2025-05-01|2025-05-31"},
        {"own range with an open end", 0, from, 0, "0|2025-05-01|NULL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sql("delete from ust_form");
        Open();
        frame->SelectDatePreset(row.preset);
        if (row.preset == 0) {
            frame->okres_od->SetDateTime(row.from);
            frame->okres_do->SetDateTime(row.to);
        }
        Close();

        EXPECT_EQ(Rows("select kolejnosc, data_od, data_do from ust_form "
                       "where typ = 'TDateTimePicker' and nazwa = 'okres'"),
                  (std::vector<String>{row.saved}));

        Open();
        EXPECT_EQ(PresetCodeShown(), row.preset);
        EXPECT_EQ(frame->datePresetCode, row.preset);
        if (row.preset == 0) {
            EXPECT_EQ(DateOf(frame->okres_od->DateTime()), row.from);
            EXPECT_EQ(DateOf(frame->okres_do->DateTime()), row.to);
            EXPECT_TRUE(frame->okres_od->Enabled());
        }
        Close();
    }
}

TEST_F(SettingsTest, WithoutTheSwitchClosingWritesNoDateRowButTheSaveButtonDoes)
{
    Open();
    frame->SelectDatePreset(3);
    Close();
    EXPECT_EQ(CountRows("TDateTimePicker"), 0);

    Open();
    frame->SelectDatePreset(6);
    frame->bZapiszFiltryListy->Click();
    // Only the date row, written alone: its menu is the template's, not the frame's name.
    EXPECT_EQ(Rows("select kolejnosc, menu, formularz from ust_form"),
              (std::vector<String>{"6|NULL|lista_testowa_form"}));
}

TEST_F(SettingsTest, ADateRowWrittenAfterTheSortRowCarriesTheFramesNameAndTheDateColumn)
{
    SetSwitch("zapisuj_filtry_przy_zamknieciu", "True");
    Open();
    frame->filterCollector->sortText = "km ASC,id  ASC";
    frame->filterCollector->sortField = "km";
    frame->ktora_data->SetVisible(true);
    frame->dateColumnName = "data_od";
    Close();
    EXPECT_EQ(Rows("select menu, napis, filtr from ust_form where typ = 'TDateTimePicker'"),
              (std::vector<String>{"lista_testowa_frame|data_od|NULL"}));

    Open();
    EXPECT_EQ(frame->requestedDateColumn, "data_od");
}

TEST_F(SettingsTest, ASavedPresetAboveOneHundredRefillsTheLongerPresetListFirst)
{
    SaveRow("TDateTimePicker", "okres", "NULL", "NULL", "NULL", "150");
    Open();
    EXPECT_EQ(frame->zakres_dat->Tag, 0);
    EXPECT_EQ(PresetCodeShown(), 150);
    EXPECT_EQ(frame->datePresetCode, 150);
}

TEST_F(SettingsTest, AHiddenDateFilterNeitherReadsNorWritesTheDateRow)
{
    SetSwitch("zapisuj_filtry_przy_zamknieciu", "True");
    SaveRow("TDateTimePicker", "okres", "NULL", "NULL", "NULL", "3");
    window = std::make_unique<TestListWindow>();
    frame = window->frame;
    frame->HideDateFilter();
    window->SetUp();
    EXPECT_EQ(frame->datePresetCode, 0);
    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(1900, 1, 1));
    Sql("delete from ust_form");
    Close();
    EXPECT_EQ(CountRows("TDateTimePicker"), 0);
}

// ---- the window key and the links ----

TEST_F(SettingsTest, AnEmptyWindowKeyReadsAndSavesNothingButTheSaveButtonStillWritesUnderIt)
{
    SaveColumn("km", 0, 79);
    Sql("update ust_form set formularz = ''");
    Open("_7");
    ASSERT_EQ(frame->settingsKey, "");
    EXPECT_EQ(Column("km")->Width(), 50);
    EXPECT_EQ(Column("nazwa")->Title()->Caption(), "Nazwa trasy");

    frame->bZapiszFiltryListy->Click();
    EXPECT_EQ(Rows("select formularz, kolejnosc from ust_form where typ = 'TDateTimePicker'"),
              (std::vector<String>{"|0"}));

    frame->filterCollector->sortText = "km ASC,id  ASC";
    Column("km")->SetIndex(0);
    Close();
    EXPECT_EQ(CountRows("TColumn"), 1);
    EXPECT_EQ(CountRows("TFilterCollector"), 0);
}

TEST_F(SettingsTest, WithoutTheDataModuleOrTheUserFunctionTheSaveWritesNothingAndSaysSo)
{
    for (bool dropModule : {true, false}) {
        SCOPED_TRACE(dropModule ? "no data module" : "no user function");
        Open();
        if (dropModule)
            frame->dataModuleHandle = nullptr;
        else
            frame->userIdFunction = nullptr;
        const std::size_t before = driver->Boxes().size();
        frame->ZapisUstawienListy(true);
        ASSERT_EQ(driver->Boxes().size(), before + 1);
        EXPECT_EQ(driver->Boxes().back().text, "Brak danych");
        EXPECT_EQ(driver->Boxes().back().flags, 0u);
        EXPECT_EQ(CountRows("TDateTimePicker"), 0);
        Close();
    }
}

TEST_F(SettingsTest, ADerivedListAddsItsOwnRowsAndReadsAllRows)
{
    class Tramka_wlasna_frame : public Tramka_testowa_frame {
    public:
        using Tramka_testowa_frame::Tramka_testowa_frame;
        void SaveExtraSettings(TADOStoredProc* procedure) override
        {
            procedure->Parameters()->ParamByName("@typ")->SetValue(Variant("TWlasne"));
            procedure->Parameters()->ParamByName("@nazwa")->SetValue(Variant("opcja"));
            procedure->Parameters()->ParamByName("@napis")->SetValue(Variant("tak"));
            ExecProcWithRetry(procedure);
        }
        void LoadExtraSettings(TDataSet* rows) override
        {
            readRows = rows->RecordCount();
            filtered = static_cast<TCustomADODataSet*>(rows)->Filtered();
        }
        int readRows = -1;
        bool filtered = true;
    };
    SaveColumn("km", 0, 79);
    SaveRow("TWlasne", "opcja", "NULL", "'nie'", "NULL", "0");
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetName("lista_testowa_form_2");
    auto* own = New<Tramka_wlasna_frame>(form.get());
    own->SetParent(form.get());
    own->SetUpList("wirsaki.dll", false, "Lista", form->Name(), false);
    EXPECT_EQ(own->readRows, 2);
    EXPECT_FALSE(own->filtered);

    own->ZapisUstawienListy(true);
    EXPECT_EQ(Rows("select napis from ust_form where typ = 'TWlasne'"), (std::vector<String>{"tak"}));
}

// ---- reset ----

TEST_F(SettingsTest, ResetDeletesTheColumnAndSortRowsKeepsTheDateRowAndRestoresTheDesign)
{
    SaveColumn("km", 0, 79);
    SaveColumn("nazwa", 1, 100, false, "'Resstrings_IDS_Nazwa'");
    SaveColumn("dokad", 2, 100, true, "'Resstrings_IDS_Dokad'");
    SaveColumn("skad", 3, 100);
    SaveRow("TFilterCollector", "filtr_sortowania", "'" + String(kFrameName) + "'", "'km ASC,id  ASC'", "'km'", "0");
    SaveRow("TDateTimePicker", "okres", "NULL", "NULL", "NULL", "3");
    // Another user's rows stay.
    Sql("insert into ust_form (id_u, formularz, kod_dll, typ, nazwa, menu, kolejnosc) "
        "values (2, 'lista_testowa_form', 'YRB_testy', 'TColumn', 'km', 'lista_testowa_frame', 0)");
    Open();
    ASSERT_EQ(FieldOrder(), (std::vector<String>{"km", "nazwa", "dokad", "skad"}));
    frame->defaultSortOn = true;

    frame->reset->Click();

    EXPECT_EQ(Rows("select id_u, typ from ust_form order by id_u, typ"),
              (std::vector<String>{"1|TDateTimePicker", "2|TColumn"}));
    EXPECT_EQ(FieldOrder(), (std::vector<String>{"nazwa", "skad", "dokad", "km"}));
    EXPECT_EQ(Column("nazwa")->Width(), 200);
    EXPECT_EQ(Column("km")->Width(), 50);
    EXPECT_TRUE(Column("nazwa")->Visible());
    EXPECT_EQ(Column("nazwa")->Title()->Caption(), "Nazwa trasy");
    EXPECT_EQ(Column("nazwa")->ImeName(), "Resstrings_IDS_Nazwa");
    EXPECT_EQ(Column("skad")->Title()->Caption(), "Skąd");
    EXPECT_EQ(frame->filterCollector->sortField, "nazwa");
    EXPECT_EQ(frame->selectedColumns, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(frame->reset->Enabled());
    EXPECT_TRUE(frame->Lista->Active());
    // The restored design is the layout closing compares with.
    EXPECT_FALSE(frame->ColumnsDiffer());
}

TEST_F(SettingsTest, ResetWithHiddenListToolsLeavesTheColumnsVisibilityAlone)
{
    SaveColumn("nazwa", 0, 100, false, "'Resstrings_IDS_Nazwa'");
    Open("lista_testowa_form_2", nullptr, true);
    ASSERT_FALSE(Column("nazwa")->Visible());
    frame->reset->Click();
    EXPECT_EQ(Column("nazwa")->Width(), 200);
    EXPECT_FALSE(Column("nazwa")->Visible());
    EXPECT_EQ(CountRows("TColumn"), 0);
}

TEST_F(SettingsTest, ResetOfAListThatLostDesignedColumnsRestoresTheRemainingOnesInOrder)
{
    Open();
    frame->ListaGrid->Columns()->Delete(1);  // skad
    Column("km")->SetIndex(0);
    frame->reset->Click();
    EXPECT_EQ(FieldOrder(), (std::vector<String>{"nazwa", "dokad", "km"}));
    EXPECT_EQ(Column("dokad")->Width(), 120);
    ASSERT_EQ(frame->defaultColumns.size(), 3u);
    EXPECT_EQ(frame->defaultColumns[2].index, 2);
}

}  // namespace
