// Fitting the grid's columns to their contents: the widths the fit gives (texts, display formats,
// icons, bold rows, minimums), what it leaves behind (the current row, the scroll handlers, the
// painting), the placement key, and the one-time fit per placement and user remembered in
// ustawienia.
#include <cstdio>
#include <regex>
#include <vector>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

constexpr const char* kCostSql = "select id_koszt as id, nazwa, kwota, data, id_f from koszt order by id_koszt";
constexpr const char* kNoIdSql = "select nazwa, kwota, data, id_f from koszt order by id_koszt";
// Where the test window's frame sits once set-up has moved it onto its form.
constexpr const char* kTestPlacement = "lista_testowa_form_2_";

const std::vector<TColumnDesign> kCostColumns = {
    {"nazwa", "Nazwa", 300}, {"kwota", "Kwota", 300}, {"data", "Data", 300}, {"id_f", "Firma", 300}};

const TDateTime kCostDate = EncodeDate(2024, 3, 15) + 0.75;
const String kLongName = "Naprawa skrzyni biegów w serwisie";

// A frame whose minimum width differs per column.
class Tramka_minimum_frame : public Tramka_testowa_frame {
    KYV_CLASS(Tramka_minimum_frame, Tramka_testowa_frame)
public:
    using Tramka_testowa_frame::Tramka_testowa_frame;
    int GetMinColumnWidth(TColumn* column) override
    {
        return column->FieldName() == "id_f" ? 120 : Tramka_testowa_frame::GetMinColumnWidth(column);
    }
};

struct TMarker {
    String co;
    String wartosc;
    String kod;
    int userId = 0;
    bool noCompany = false;
};

class WidthsTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        Sql("delete from koszt");
        Sql("delete from ustawienia");
        AddCost("a", "10", kCostDate, "1");
        AddCost(kLongName, "123456789.25", 0, "2");
        AddCost("b", "NULL", kCostDate + 1, "NULL");
    }
    void TearDown() override
    {
        window.reset();
        RamkaTest::TearDown();
    }

    void AddCost(const String& name, const String& amount, TDateTime date, const String& company)
    {
        char day[32];
        std::snprintf(day, sizeof day, "%.6f", date.Val() - 2);
        Sql("insert into koszt (nazwa, kwota, data, id_f) values (" + QuotedStr(name) + ", " + amount + ", " +
            (date.Val() == 0 ? String("NULL") : String(day)) + ", " + company + ")");
    }

    // The window over `sql`, set up; the placement is marked as fitted first unless `autoFit`.
    Tramka_testowa_frame* Make(const String& sql = kCostSql, bool autoFit = false)
    {
        if (!autoFit)
            Mark(kTestPlacement, "1", 1);
        window = std::make_unique<TestListWindow>(sql);
        frame = window->frame;
        frame->DesignColumns(kCostColumns);
        window->SetUp();
        return frame;
    }
    // The same window with a frame of another class.
    template <class TFrameClass>
    TFrameClass* MakeWith()
    {
        Mark(kTestPlacement, "1", 1);
        window = std::make_unique<TestListWindow>(kCostSql);
        window->frame->Free();
        auto* own = New<TFrameClass>(window->form.get());
        own->SetParent(window->tabSheet);
        own->SetAlign(alClient);
        own->Lista->SetCommandText(kCostSql);
        own->DesignColumns(kCostColumns);
        window->frame = frame = own;
        window->SetUp();
        return own;
    }

    void Mark(const String& co, const String& value, int userId)
    {
        Sql("insert into ustawienia (co, wartosc, kod, id_u, id_f) values (" + QuotedStr(co) + ", " +
            QuotedStr(value) + ", 'ramka_lista_fr', " + IntToStr(userId) + ", NULL)");
    }
    std::vector<TMarker> Markers()
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        query->SQL()->SetText("select co, wartosc, kod, id_u, id_f from ustawienia order by id_ust");
        query->Open();
        std::vector<TMarker> rows;
        for (; !query->Eof(); query->Next())
            rows.push_back({query->FieldByName("co")->AsString(), query->FieldByName("wartosc")->AsString(),
                            query->FieldByName("kod")->AsString(), query->FieldByName("id_u")->AsInteger(),
                            query->FieldByName("id_f")->IsNull()});
        return rows;
    }
    void LogInAs(int userId)
    {
        settings = std::regex_replace(settings, std::regex("\\[Uzytkownik\\]\\nid=[0-9]+"),
                                      "[Uzytkownik]\nid=" + std::to_string(userId));
        host->WriteSettings(settings);
        ASSERT_EQ(GetCurrentUserId(), userId);
    }

    int Width(int column) const { return frame->ListaGrid->Columns()->Items(column)->Width(); }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int i = 0; i < frame->ListaGrid->Columns()->Count(); ++i)
            widths.push_back(Width(i));
        return widths;
    }
    // A text's width in the list font, as the fit measures it, plus the fit's margin.
    static int Measured(const String& text, bool bold = false)
    {
        TFont font;
        ApplyListFont(&font);
        if (bold)
            font.SetStyle(font.Style() | fsBold);
        return TextWidthOf(font, text) + 15;
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
};

// ---- the widths ----

TEST_F(WidthsTest, EachColumnTakesItsWidestValueAsShownOrItsMinimum)
{
    Make();
    ASSERT_EQ(Widths(), (std::vector<int>{300, 300, 300, 300})) << "no automatic fit on a marked placement";
    auto* amount = static_cast<TNumericField*>(frame->Lista->FieldByName("kwota"));
    auto* date = static_cast<TDateTimeField*>(frame->Lista->FieldByName("data"));
    auto* company = static_cast<TNumericField*>(frame->Lista->FieldByName("id_f"));
    amount->SetDisplayFormat(",0.00");
    date->SetDisplayFormat("dd MMMM yyyy, hh:nn");
    // An integer field is measured as its plain value, whatever its display format.
    company->SetDisplayFormat("000000000000");

    frame->dostosuj_szerokosc->Click();

    EXPECT_EQ(Width(0), Measured(kLongName));
    EXPECT_EQ(Width(1), Measured(FormatFloat(",0.00", 123456789.25)));
    EXPECT_GT(Width(1), Measured("123456789,25")) << "the display format's thousands separators count";
    EXPECT_EQ(Width(2), std::max(Measured(FormatDateTime("dd MMMM yyyy, hh:nn", kCostDate)),
                                 Measured(FormatDateTime("dd MMMM yyyy, hh:nn", kCostDate + 1))));
    EXPECT_EQ(Width(3), 50) << "short values end at the minimum";
}

TEST_F(WidthsTest, IconColumnsBoldRowsAndSharedFieldsWidenAsTheyPaint)
{
    struct Case {
        const char* what;
        bool icon;
        bool bold;
        int expected;
    };
    const Case cases[] = {
        {"plain", false, false, Measured(kLongName)},
        {"icon column", true, false, Measured(kLongName) + 16},
        {"bold rows painted", false, true, Measured(kLongName, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        frame->DesignColumns({{"nazwa", "Nazwa", 300}, {"kwota", "Kwota", 300}, {"nazwa", "Nazwa 2", 20}});
        frame->Lista->Close();
        frame->Lista->Open();
        if (c.icon)
            frame->iconColumns.Add("nazwa");
        frame->boldApplied = c.bold;
        frame->dostosuj_szerokosc->Click();
        EXPECT_EQ(Width(0), c.expected);
        EXPECT_EQ(Width(2), c.expected) << "two columns of one field share its width";
        window.reset();
        Sql("delete from ustawienia");
    }
}

TEST_F(WidthsTest, AColumnNeverEndsBelowItsMinimumAndAllNullColumnsEndThere)
{
    Sql("update koszt set id_f = NULL");
    auto* own = MakeWith<Tramka_minimum_frame>();
    own->ListaGrid->Columns()->Items(0)->SetWidth(10);
    own->dostosuj_szerokosc->Click();
    EXPECT_EQ(Width(3), 120) << "the derived list's minimum";
    EXPECT_EQ(Width(0), Measured(kLongName));
}

TEST_F(WidthsTest, ANamedFieldFitsOnlyItsOwnColumns)
{
    Make();
    frame->FitColumnWidths("id_f");
    EXPECT_EQ(Widths(), (std::vector<int>{300, 300, 300, 50}));
}

TEST_F(WidthsTest, TheFitReturnsToTheRowWithTheScrollHandlersBackAndPaints)
{
    Make();
    frame->Lista->SetRecNo(3);
    const int id = frame->Lista->FieldByName("id")->AsInteger();
    frame->ListaGrid->Canvas()->ClearOperations();

    frame->dostosuj_szerokosc->Click();

    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), id);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_TRUE(frame->Lista->BeforeScroll);
    EXPECT_TRUE(frame->Lista->AfterScroll);
    EXPECT_FALSE(frame->scrolling);
    EXPECT_FALSE(frame->ListaGrid->Canvas()->Operations().empty()) << "the grid is painted with its new widths";
    EXPECT_EQ(Width(0), Measured(kLongName));
}

TEST_F(WidthsTest, AFailingFitKeepsTheWidthsAndLeavesTheListAsItWas)
{
    struct Case {
        const char* what;
        const char* sql;
        const char* fontSize;
    };
    const Case cases[] = {
        {"a list without an id field", kNoIdSql, "8"},
        {"list font settings that do not convert", kCostSql, "duża"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSwitch("lista_czcionka_rozmiar", "8");
        Make(c.sql);
        frame->Lista->SetRecNo(2);
        SetSwitch("lista_czcionka_rozmiar", c.fontSize);

        EXPECT_NO_THROW(frame->dostosuj_szerokosc->Click());

        EXPECT_EQ(Widths(), (std::vector<int>{300, 300, 300, 300}));
        EXPECT_FALSE(frame->busy) << "the list would refuse to close and paint nothing";
        EXPECT_FALSE(frame->Lista->ControlsDisabled());
        EXPECT_TRUE(frame->Lista->BeforeScroll);
        EXPECT_TRUE(frame->Lista->AfterScroll);
        EXPECT_EQ(frame->Lista->RecNo(), 2);
        window.reset();
        Sql("delete from ustawienia");
    }
}

TEST_F(WidthsTest, ToolBarResizePlacesTheAdditionalToolBarBesideTheMainOne)
{
    Make();
    // Aligned to the left, the tool bar would be put back beside the main one by the layout.
    frame->ToolBarDodatkowy->SetAlign(alNone);
    frame->ToolBarResize(frame->ToolBar);
    EXPECT_EQ(frame->ToolBarDodatkowy->Left(), frame->ToolBar->Width() + 20);
}

// ---- the placement key ----

TEST_F(WidthsTest, ThePlacementKeyNamesTheParentsUpToTheFormShortenedTo48)
{
    struct Case {
        const char* what;
        std::vector<const char*> chain;  // the form first, then the controls down to the frame's parent
        const char* key;
    };
    const Case cases[] = {
        {"on its window", {"lista_wirsaki_form"}, "lista_wirsaki_form_"},
        {"on a tab sheet", {"okno_form", "PageControl1", "TabSheet1"}, "okno_form_PageControl1_TabSheet1_"},
        {"a chain too long: form, parent and frame",
         {"lista_kosztow_floty_form", "pPanelZewnetrznyGlowny", "pPanelWewnetrznyDolny"},
         "lista_kosztow_floty_form_pPanelWewnetrznyDolny_l"},
        {"a form name too long: cut",
         {"lista_kosztow_floty_pojazdow_w_rozbiciu_na_miesiace_form"},
         "lista_kosztow_floty_pojazdow_w_rozbiciu_na_miesi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetName(c.chain[0]);
        TWinControl* parent = form.get();
        for (std::size_t i = 1; i < c.chain.size(); ++i) {
            auto* panel = New<TPanel>(form.get());
            panel->SetName(c.chain[i]);
            panel->SetParent(parent);
            parent = panel;
        }
        auto* own = New<Tramka_testowa_frame>(form.get());
        own->SetParent(parent);
        EXPECT_EQ(own->PlacementKey(), c.key);
        EXPECT_LE(Length(own->PlacementKey()), 48);
    }

    TOwned<Tramka_testowa_frame> alone(New<Tramka_testowa_frame>(nullptr));
    EXPECT_EQ(alone->PlacementKey(), "");
    EXPECT_FALSE(alone->ShouldFitOnce());
    EXPECT_EQ(alone->fitOnceState, -1);
}

// ---- the one-time fit ----

TEST_F(WidthsTest, TheFirstListShownAtAPlacementIsFittedOnceAndMarked)
{
    Make(kCostSql, true);
    EXPECT_EQ(Width(0), Measured(kLongName));
    EXPECT_EQ(Width(3), 50);
    EXPECT_EQ(frame->fitOnceState, 0);
    const std::vector<TMarker> markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].co, kTestPlacement);
    EXPECT_EQ(markers[0].wartosc, "1");
    EXPECT_EQ(markers[0].kod, "ramka_lista_fr");
    EXPECT_EQ(markers[0].userId, 1);
    EXPECT_TRUE(markers[0].noCompany);

    // The database is asked once per frame: a later update neither fits nor marks again.
    Sql("delete from ustawienia");
    frame->ListaGrid->Columns()->Items(0)->SetWidth(300);
    frame->UpdateCommandState();
    EXPECT_EQ(Width(0), 300);
    EXPECT_TRUE(Markers().empty());
}

TEST_F(WidthsTest, TheSameUserIsNotFittedAgainAnotherUserIsFittedOnce)
{
    Make(kCostSql, true);
    window.reset();
    Sql("delete from ust_form");  // the widths the first window saved would hide whether a fit ran

    Make(kCostSql, true);
    EXPECT_EQ(Widths(), (std::vector<int>{300, 300, 300, 300}));
    EXPECT_EQ(Markers().size(), 1u);
    window.reset();
    Sql("delete from ust_form");

    LogInAs(2);
    Make(kCostSql, true);
    EXPECT_EQ(Width(0), Measured(kLongName));
    const std::vector<TMarker> markers = Markers();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[1].co, kTestPlacement);
    EXPECT_EQ(markers[1].userId, 2);
}

TEST_F(WidthsTest, AStoredMarkerCountsOnlyWhenItReadsOne)
{
    struct Case {
        const char* stored;
        bool fitted;
        std::size_t markersAfter;
    };
    const Case cases[] = {{"1", false, 1}, {" 1 ", false, 1}, {"0", true, 2}, {"tak", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Sql("delete from ustawienia");
        Sql("delete from ust_form");
        Mark(kTestPlacement, c.stored, 1);
        Make(kCostSql, true);
        EXPECT_EQ(Width(0) != 300, c.fitted);
        EXPECT_EQ(Markers().size(), c.markersAfter);
        window.reset();
    }
}

TEST_F(WidthsTest, AnEmptyListIsFittedOnTheFirstUpdateWithRows)
{
    const String sql = "select id_koszt as id, nazwa, kwota, data, id_f from koszt where nazwa like 'szer%'";
    Make(sql, true);
    EXPECT_EQ(Widths(), (std::vector<int>{300, 300, 300, 300}));
    EXPECT_TRUE(Markers().empty());
    EXPECT_EQ(frame->fitOnceState, -1) << "not asked while the list is empty";

    AddCost("szerokość pierwszego wiersza", "5", kCostDate, "1");
    frame->odswiez->Click();
    ASSERT_EQ(frame->Lista->RecordCount(), 1);
    EXPECT_EQ(Width(0), Measured("szerokość pierwszego wiersza"));
    EXPECT_EQ(Markers().size(), 1u);
}

TEST_F(WidthsTest, NoAutomaticFitBeforeTheListIsFullyLoadedOrWhileAnAsyncLoadCompletes)
{
    Make();
    Sql("delete from ustawienia");
    frame->fitOnceState = -1;

    frame->asyncLoading = frame->completing = true;
    EXPECT_FALSE(frame->ShouldFitOnce());
    EXPECT_EQ(frame->fitOnceState, -1);
    frame->completing = false;

    // The button stands for the list being fully loaded.
    frame->dostosuj_szerokosc->SetEnabled(false);
    frame->FitColumnWidthsOnce();
    EXPECT_EQ(Width(0), 300);
    EXPECT_TRUE(Markers().empty());

    frame->dostosuj_szerokosc->SetEnabled(true);
    frame->FitColumnWidthsOnce();
    EXPECT_EQ(Width(0), Measured(kLongName));
    EXPECT_EQ(Markers().size(), 1u);
    EXPECT_EQ(frame->fitOnceState, 0);
}

}  // namespace
