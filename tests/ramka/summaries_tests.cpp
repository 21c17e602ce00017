// Column summaries: client totals over the loaded rows by value kind, durations, the summary
// SELECT for the server and the server results, sections following their columns, copying a
// section's text, and the record count in the status bar. Over cost rows of known values.
#include <cstdio>

#include "ado/adodb.h"
#include "ramka_fixture.h"
#include "vcl/clipbrd.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// "data" holds durations: a duration of d days is the server day number d.
constexpr const char* kCostSql =
    "select id_koszt as id, nazwa, kwota, id_f, data as czas, data as czas_trw from koszt order by id_koszt";

// The order fixes the section numbers used throughout the tests: 0 nazwa, 1 kwota, 2 id_f, 3 czas,
// 4 czas_trw. The last two read the same database column and differ only in how their total is
// written.
const std::vector<TColumnDesign> kCostColumns = {{"nazwa", "Nazwa", 150}, {"kwota", "Kwota", 80},
                                                 {"id_f", "Firma", 60},   {"czas", "Czas", 70},
                                                 {"czas_trw", "Czas trw", 70}};

// One minute as a fraction of a day, the unit in which durations are stored.
constexpr double kMinute = 1.0 / 1440;

// The two text members are pasted into the insert statement as they stand, which is how a row can
// hold NULL there.
struct TCost {
    const char* kwota;  // SQL literal
    const char* id_f;
    double czasDays;  // < 0: NULL
};

class SummariesTest : public RamkaTest {
protected:
    void TearDown() override
    {
        window.reset();
        RamkaTest::TearDown();
    }

    void UseCosts(const std::vector<TCost>& costs)
    {
        // Replaces all rows, so each call defines the complete content the totals are taken from.
        Sql("delete from koszt");
        int n = 0;
        for (const TCost& c : costs) {
            // Ten decimals of a day are far finer than a second, so the text form does not shift a
            // duration across a minute boundary.
            char day[32];
            if (c.czasDays < 0)
                std::snprintf(day, sizeof day, "NULL");
            else
                std::snprintf(day, sizeof day, "%.10f", c.czasDays);
            Sql("insert into koszt (nazwa, kwota, data, id_f) values ('k" + IntToStr(++n) + "', " + c.kwota +
                ", " + day + ", " + c.id_f + ")");
        }
    }

    // The list over the costs with the header open: one section per grid column.
    Tramka_testowa_frame* Make(std::vector<String> summaryColumns = {"kwota", "id_f", "czas", "czas_trw", "nazwa"})
    {
        // Assigning would build the new window while the old one still exists, so tests that loop
        // reset the window before calling this again.
        window = std::make_unique<TestListWindow>(kCostSql);
        frame = window->frame;
        // The columns have to be designed before the set-up. The summary columns and sections are
        // put in after it, so they are exactly the ones the test asked for.
        frame->DesignColumns(kCostColumns);
        window->SetUp(false, false);
        frame->summaryColumns = std::move(summaryColumns);
        // Sections are matched to columns by position, so there has to be one for every column,
        // including those without a total.
        for (int i = 0; i < frame->ListaGrid->Columns()->Count(); ++i)
            frame->PodsumowanieHeader->Sections()->Add()->SetWidth(40);
        // Totals are computed only while the header is visible.
        frame->PodsumowanieHeader->SetVisible(true);
        return frame;
    }

    String Section(int index) { return frame->PodsumowanieHeader->Sections()->Items(index)->Text(); }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
};

TEST_F(SummariesTest, ClientTotalsGoByTheKindOfTheColumnsFirstValue)
{
    // The expected totals are 1.5 + 2.25 = 3.75, 1 + 2 = 3, and 80 + 170 = 250 minutes, which is
    // 04:10. The NULL row in the middle adds nothing to any of them.
    UseCosts({{"1.5", "1", 80 * kMinute}, {"NULL", "NULL", -1}, {"2.25", "2", 170 * kMinute}});
    Make();
    // Stands on the second of three rows, so a walk that ended on the first or last row without
    // going back would be noticed.
    frame->Lista->First();
    frame->Lista->Next();
    const int recNo = frame->Lista->RecNo();

    frame->CalculateSummaries();
    EXPECT_EQ(Section(0), "") << "a text column has no total";
    EXPECT_EQ(Section(1), "3,75") << "the user's decimal separator";
    EXPECT_EQ(Section(2), "3") << "NULL counts nothing";
    EXPECT_EQ(Section(3), "04:10");
    EXPECT_EQ(Section(4), "04:10");
    // The walk leaves the list where it stood and ready for painting.
    EXPECT_EQ(frame->Lista->RecNo(), recNo);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_TRUE(static_cast<bool>(frame->Lista->AfterScroll));
    // The result is the section's position in the grid, not the place in summaryColumns: kwota is
    // first in that list but has section 1, and nazwa is last but has section 0. An unknown name
    // gives -1.
    EXPECT_EQ(frame->FindSummarySection("kwota"), 1);
    EXPECT_EQ(frame->FindSummarySection("nazwa"), 0);
    EXPECT_EQ(frame->FindSummarySection("brak"), -1);

    // The list field's own display format is used.
    static_cast<TNumericField*>(frame->Lista->FieldByName("kwota"))->SetDisplayFormat("0.000");
    // The second run starts from zero: 3,750 and not 7,500, although the section already held a
    // total.
    frame->CalculateSummaries();
    EXPECT_EQ(Section(1), "3,750");
}

TEST_F(SummariesTest, NothingIsComputedWithoutClientSummaries)
{
    UseCosts({{"1", "1", 0.5}});
    const String sql = "select * from V order by nazwa";
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        const char* name;
        void (*prepare)(Tramka_lista_frame&);
    } cases[] = {
        {"header hidden", [](Tramka_lista_frame& f) { f.PodsumowanieHeader->SetVisible(false); }},
        {"no summary columns", [](Tramka_lista_frame& f) { f.summaryColumns.clear(); }},
        {"suspended", [](Tramka_lista_frame& f) { f.summariesSuspended = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        // A leftover text shows that the call returns without touching the sections, rather than
        // emptying them.
        frame->PodsumowanieHeader->Sections()->Items(1)->SetText("stare");
        c.prepare(*frame);
        frame->CalculateSummaries();
        EXPECT_EQ(Section(1), "stare");
        // The same three conditions switch off the server's side: the statement comes back
        // unchanged, without the condition being added.
        EXPECT_EQ(frame->BuildSummarySql(sql, {"km"}, "id > 5"), sql);
        window.reset();
    }
}

TEST_F(SummariesTest, AllNullColumnsAndColumnsOutOfViewGetNoTotal)
{
    // With no value in any row there is nothing to tell a column's kind from, so the section stays
    // empty instead of showing a zero.
    UseCosts({{"NULL", "NULL", -1}, {"NULL", "NULL", -1}});
    Make();
    frame->ListaGrid->Columns()->Items(3)->SetVisible(false);
    // The section of a hidden column is emptied as well, so an old total does not remain in it.
    frame->PodsumowanieHeader->Sections()->Items(3)->SetText("stare");
    frame->CalculateSummaries();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Section(i), "") << i;
    EXPECT_EQ(frame->FindSummarySection("czas"), -1) << "a hidden column keeps no section";
}

TEST_F(SummariesTest, DurationTotalsShowDaysAndTheTimeRoundedToTheMinute)
{
    const String day = GetResourceText("Resstrings_IDS_Dzien");
    const String days = GetResourceText("Resstrings_IDS_Dni");
    // Rounding comes before the split into days: 23 h 59.6 min becomes 24 h and shows as one day
    // and 00:00. Half a minute goes up, so 2 h 29.5 min gives 02:30 while 29.4 gives 02:29. The
    // czas column picks the word for one day or for several from the resources; czas_trw writes
    // "d" for both.
    struct Case {
        std::vector<double> hours;
        String czas;
        String czasTrw;
    } cases[] = {
        {{1 + 20.0 / 60, 2 + 50.0 / 60}, "04:10", "04:10"},
        {{10, 20}, "1 " + day + " 06:00", "1 d 06:00"},
        {{50}, "2 " + days + " 02:00", "2 d 02:00"},
        {{2 + 29.5 / 60}, "02:30", "02:30"},
        {{2 + 29.4 / 60}, "02:29", "02:29"},
        {{23 + 59.6 / 60}, "1 " + day + " 00:00", "1 d 00:00"},
    };
    for (const Case& c : cases) {
        std::vector<TCost> costs;
        // Hours become days, the unit of the stored value; 30 hours in two rows make 1.25 days, or
        // 1 day 06:00.
        for (double h : c.hours)
            costs.push_back({"0", "0", h / 24});
        UseCosts(costs);
        Make();
        frame->CalculateSummaries();
        EXPECT_EQ(Section(3), c.czas) << c.czas;
        EXPECT_EQ(Section(4), c.czasTrw) << c.czasTrw;
        window.reset();
    }
}

TEST_F(SummariesTest, FormattersAddToTheNumberInTheirText)
{
    UseCosts({{"1", "1", 0}});
    Make();
    // Integer totals lose their fraction towards zero: 4.9 with "3" gives 7, and -4.9 with "0"
    // gives -4, not -5.
    EXPECT_EQ(frame->FormatSummaryTotal("id_f", varInteger, 4.9, "3"), "7");
    EXPECT_EQ(frame->FormatSummaryTotal("id_f", varInteger, -4.9, "0"), "-4");
    // The text is read with the user's decimal comma: 1.25 + 2.5 = 3.75.
    EXPECT_EQ(frame->FormatSummaryTotal("kwota", varDouble, 1.25, "2,5"), "3,75");
    EXPECT_EQ(frame->FormatSummaryTotal("kwota", 271, 1, "0"), "1,00");
    // Kinds that cannot be summed give an empty text.
    EXPECT_EQ(frame->FormatSummaryTotal("kwota", varUString, 1, "0"), "");
    EXPECT_EQ(frame->FormatSummaryTotal("kwota", varNull, 1, "0"), "");
    // An empty text is not read as zero, so a number has to be in place before a total is added to
    // it.
    EXPECT_THROW(frame->FormatSummaryTotal("kwota", varDouble, 1, ""), Exception);
}

TEST_F(SummariesTest, TheSummarySelectSumsTheColumnsOverTheListsRows)
{
    UseCosts({{"1", "1", 0}});
    Make();
    // The columns come out in reverse order. The text up to the first "from" is replaced and
    // "order by" is cut off, leaving the space before it; that is why two spaces stand before the
    // added condition. It becomes "where" if the statement has none and "and (...)" otherwise.
    // Without a "from" the statement is returned as it was. The comparison includes the spaces.
    struct Case {
        const char* sql;
        std::vector<String> columns;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"select * from V order by nazwa", {"km"}, "id > 5", "select sum(km) as km from V  where id > 5 "},
        {"select a, b from V where x = 1", {"a", "b"}, "", "select sum(b) as b ,sum(a) as a from V where x = 1"},
        {"select a from V where x = 1 order by a", {"a"}, "y = 2",
         "select sum(a) as a from V where x = 1  and (y = 2) "},
        {"select czas_trw, km from V", {"czas_trw", "km"}, "",
         "select sum(km) as km ,cast(sum(cast(czas_trw as float)) as datetime) as czas_trw from V"},
        // Searches are case-sensitive: "FROM" and "ORDER BY" are not found.
        {"select x FROM T from V ORDER BY x", {"x"}, "", "select sum(x) as x from V ORDER BY x"},
        {"select 1", {"x"}, "", "select 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame->BuildSummarySql(c.sql, c.columns, c.condition), c.expected) << c.sql;
}

TEST_F(SummariesTest, AServerResultFillsTheSectionsOfTheColumnsInView)
{
    UseCosts({{"1.5", "1", 0.25}, {"2.25", "2", 0.5}});
    Make();
    static_cast<TNumericField*>(frame->Lista->FieldByName("kwota"))->SetDisplayFormat("0.000");
    TOwned<TADOQuery> result(New<TADOQuery>(nullptr));
    result->SetConnection(GetHostConnection());
    // Only the text is set: ShowSummaryRow opens the query itself and leaves it closed, which is
    // checked below.
    result->SQL()->SetText(frame->BuildSummarySql("select kwota, id_f from koszt", {"kwota", "id_f"}, ""));
    frame->ShowSummaryRow(result.get());
    EXPECT_EQ(Section(1), "3,750") << "the list field's display format";
    EXPECT_EQ(Section(2), "3");
    // The result has no nazwa field, so that section is left without a text.
    EXPECT_EQ(Section(0), "");
    EXPECT_FALSE(result->Active());

    // A date-time result: days from 2 with the plural word, no rounding.
    Sql("update koszt set data = 1.2502 where id_f = 2");
    // 1.2502 days are 1 day, 6 hours and about 0.29 minutes, so the time part reads 06:00.
    result->SQL()->SetText("select data as czas from koszt where id_f = 2");
    frame->ShowSummaryRow(result.get());
    EXPECT_EQ(Section(3), "1 " + GetResourceText("Resstrings_IDS_Dni") + " 06:00");
    // A quarter of a day has no whole days, so only the time is shown.
    result->SQL()->SetText("select data as czas from koszt where id_f = 1");
    frame->ShowSummaryRow(result.get());
    EXPECT_EQ(Section(3), "06:00");

    // Several rows add up into the sections; the caller puts numbers there first.
    result->SQL()->SetText("select nazwa, sum(kwota) as kwota, sum(id_f) as id_f from koszt group by nazwa");
    // Starting from 10 shows that the rows are added to what the section holds: 10 + 1.5 + 2.25 =
    // 13.75 and 10 + 1 + 2 = 13.
    frame->PodsumowanieHeader->Sections()->Items(1)->SetText("10");
    frame->PodsumowanieHeader->Sections()->Items(2)->SetText("10");
    frame->ShowSummaryRows(result.get());
    EXPECT_EQ(Section(1), "13,75") << "no display formats are taken for several rows";
    EXPECT_EQ(Section(2), "13");
    EXPECT_FALSE(result->Active());
    EXPECT_FALSE(result->ControlsDisabled());

    // An empty section is not a number: the caller hears of it, the result is closed anyway.
    frame->PodsumowanieHeader->Sections()->Items(2)->SetText("");
    EXPECT_THROW(frame->ShowSummaryRows(result.get()), Exception);
    EXPECT_FALSE(result->Active());
}

TEST_F(SummariesTest, AMovedColumnTakesItsTotalAlong)
{
    UseCosts({{"1.5", "1", 0}, {"2", "2", 0}});
    // With only these two summary columns, sections 0, 3 and 4 hold no totals, which the last move
    // below needs.
    Make({"kwota", "id_f"});
    frame->CalculateSummaries();
    ASSERT_EQ(Section(1), "3,50");
    ASSERT_EQ(Section(2), "3");
    // kwota moves to position 2, id_f comes to 1.
    frame->ListaGrid->Columns()->Items(1)->SetIndex(2);
    // Called after the column has moved, with its new position. The two totals change places, so
    // id_f keeps its own too.
    frame->FollowSummarySection(2);
    EXPECT_EQ(Section(2), "3,50");
    EXPECT_EQ(Section(1), "3");
    EXPECT_EQ(frame->FindSummarySection("kwota"), 2);
    EXPECT_EQ(frame->FindSummarySection("id_f"), 1);
    // Already in place: nothing changes.
    frame->FollowSummarySection(1);
    // Section 0 belongs to a column without a summary, and -1 and 99 lie outside the sections;
    // such calls are accepted and change nothing.
    frame->FollowSummarySection(0);
    frame->FollowSummarySection(-1);
    frame->FollowSummarySection(99);
    EXPECT_EQ(Section(1), "3");
    EXPECT_EQ(Section(2), "3,50");

    // A column moved onto a section no summary column kept.
    frame->ListaGrid->Columns()->Items(2)->SetIndex(4);
    // kwota goes from position 2 to 4. The total moves along and the section it left is emptied,
    // while id_f, in front of the move, stays at 1.
    frame->FollowSummarySection(4);
    EXPECT_EQ(Section(4), "3,50");
    EXPECT_EQ(Section(2), "");
    EXPECT_EQ(frame->FindSummarySection("kwota"), 4);
    EXPECT_EQ(frame->FindSummarySection("id_f"), 1);
}

TEST_F(SummariesTest, SectionsOfHiddenColumnsGetNoWidth)
{
    UseCosts({{"1", "1", 0}});
    Make();
    frame->ListaGrid->Columns()->Items(2)->SetVisible(false);
    THeaderSections* sections = frame->PodsumowanieHeader->Sections();
    // All widths are set again after hiding the column, so a zero found later can only come from
    // the call under test.
    for (int i = 0; i < sections->Count(); ++i)
        sections->Items(i)->SetWidth(40);
    frame->ClearHiddenSummarySections();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sections->Items(i)->Width(), i == 2 ? 0 : 40) << i;
}

TEST_F(SummariesTest, CopyingPutsTheTextOfTheSectionUnderThePopupPointOnTheClipboard)
{
    UseCosts({{"1.5", "1", 0}});
    Make();
    frame->CalculateSummaries();
    THeaderControl* header = frame->PodsumowanieHeader;
    THeaderSections* sections = header->Sections();
    // Equal widths put the section edges at 0, 40, 80, 120, 160 and 200, measured from the left of
    // the header; the points below are chosen from these.
    for (int i = 0; i < sections->Count(); ++i)
        sections->Items(i)->SetWidth(40);
    // The popup point is in screen coordinates, so the header's left edge is converted through its
    // parent.
    const int left = header->Parent()->ClientToScreen(TPoint{header->Left(), 0}).X;
    struct Case {
        int x;
        const char* expected;  // null: nothing is copied
    } cases[] = {
        {left + 45, "1,50"},  // inside section 1
        {left + 80, "1"},     // the shared edge of sections 1 and 2: the later one wins
        {left + 39, ""},      // section 0, the text column's empty total
        {left + 201, nullptr},
        {left - 1, nullptr},
    };
    for (const Case& c : cases) {
        // A known text tells copying an empty total, which leaves "", from copying nothing, which
        // leaves "przed".
        Clipboard()->SetAsText("przed");
        // The choice has to be prepared before the menu opens, because the menu is answered during
        // the call to Popup.
        driver->ChooseMenuItem("Kopiujdoschowka");
        frame->pmPodsumowanie->Popup(c.x, 10);
        EXPECT_EQ(Clipboard()->AsText(), c.expected ? String(c.expected) : String("przed")) << c.x - left;
    }
    // The clipboard is shared between tests, so the last text must not stay in it.
    win::ResetClipboard();
}

TEST_F(SummariesTest, TheRecordCountShowsMarkedRowsWhenMoreThanOneIsMarked)
{
    std::vector<TCost> costs(5, TCost{"1", "1", 0});
    UseCosts(costs);
    Make();
    const String label = GetResourceText("Resstrings_IDS_Ilosc_rekordow");
    TStatusPanel* panel = frame->StatusBar->Panels()->Items(1);
    frame->rowMarks.Clear();
    frame->ShowRecordCount();
    EXPECT_EQ(panel->Text(), label + "5");
    frame->rowMarks.Append(SCheck(1), true);
    // One marked row is not enough: the count changes its form from two upwards.
    frame->ShowRecordCount();
    EXPECT_EQ(panel->Text(), label + "5");
    frame->rowMarks.Append(SCheck(2), true);
    frame->rowMarks.Append(SCheck(3), true);
    frame->rowMarks.Append(SCheck(4), false);
    // Four marks are stored but the last is false, so three of five rows count and the panel shows
    // 3/5.
    frame->ShowRecordCount();
    EXPECT_EQ(panel->Text(), label + "3/5");
    // With marks switched off the stored ones are ignored and the plain count returns.
    frame->rowMarksEnabled = false;
    frame->ShowRecordCount();
    EXPECT_EQ(panel->Text(), label + "5");
    // A closed list has no count, and the panel loses its label too.
    frame->Lista->Close();
    frame->ShowRecordCount();
    EXPECT_EQ(panel->Text(), "");
}

TEST_F(SummariesTest, TheTogglePanelOpensTheHeaderWithFreshTotalsAndClosesIt)
{
    UseCosts({{"1", "4", 0}});
    Make({"id_f"});
    // Make opens the header, so it is hidden again to start from the closed state.
    frame->PodsumowanieHeader->SetVisible(false);
    frame->pPanelDoRozPodsumowaniaClick(frame->pPanelDoRozPodsumowania);
    EXPECT_TRUE(frame->PodsumowanieHeader->Visible());
    // The test never calls CalculateSummaries, so the total must come from the click that opens
    // the header.
    EXPECT_EQ(Section(2), "4");
    frame->pPanelDoRozPodsumowaniaClick(frame->pPanelDoRozPodsumowania);
    EXPECT_FALSE(frame->PodsumowanieHeader->Visible());

    // The header is already closed here; the panel is shown first so that hiding it can be
    // observed.
    frame->pPanelDoRozPodsumowania->SetVisible(true);
    frame->HideSummaryHeader();
    EXPECT_FALSE(frame->pPanelDoRozPodsumowania->Visible());
    EXPECT_FALSE(frame->PodsumowanieHeader->Visible());
}

}  // namespace
