// The date range of the filter bar: what each preset sets on a given day, which picks reload the
// list, the full preset list behind "more", the two pickers keeping the range in order, the date
// column chooser and the switch of the date column in the command text.
#include <regex>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// Added to a midnight date to reach the last second of that day: 0.99999 of 86400 seconds is
// 86399.136 seconds, so the end bound is about 23:59:59.
constexpr double kEnd = 0.99999;

constexpr const char* kRangeSql =
    "select id_koszt as id, nazwa, data from koszt where data >= :okres_od and data <= :okres_do order by data";
const std::vector<TColumnDesign> kCostColumns = {{"nazwa", "Nazwa", 150}, {"data", "Data", 100}};

// Make builds the window and has to run before the other helpers that read the frame. The window
// owns the frame, and the tests call the frame's event handlers directly instead of simulating
// mouse and focus.
class DatesTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // Without this reset the window would live until the fixture's destructor, which runs
        // after the base class has already torn down its part.
        window.reset();
        RamkaTest::TearDown();
    }

    Tramka_testowa_frame* Make(const String& sql = kRangeSql, const std::vector<TColumnDesign>& columns = kCostColumns)
    {
        window = std::make_unique<TestListWindow>(sql);
        frame = window->frame;
        frame->DesignColumns(columns);
        // Columns and sort flag are put in place before SetUp, so set-up already works with them.
        frame->defaultSortOn = false;
        window->SetUp(false);
        auto frameHandler = frame->Lista->BeforeOpen;
        // The counter wraps the frame's own handler and still calls it, so the work the frame does
        // before an open is kept. It is installed after SetUp, so opens made during set-up are not
        // counted and a test starts from zero.
        frame->Lista->BeforeOpen = [this, frameHandler](TDataSet* dataSet) {
            ++opens;
            frameHandler(dataSet);
        };
        return frame;
    }

    // Picks the preset as the user does (with a sender); false when the list lacks it.
    bool Pick(int code, bool bySender = true)
    {
        TStrings* items = frame->zakres_dat->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (ObjectInteger(items->Objects(i)) == code) {
                // The handler is called explicitly below, so the pick does not rely on the combo
                // box raising a change event for an index set from code.
                frame->zakres_dat->SetItemIndex(i);
                frame->zakres_datChange(bySender ? frame->zakres_dat : nullptr);
                // Leaving the loop at once matters for code 100: its handler replaces the items of
                // the list being searched.
                return true;
            }
        return false;
    }
    // Gives -1 when nothing is selected, which keeps that state apart from code 0, the custom
    // range.
    int ShownCode() const
    {
        const int index = frame->zakres_dat->ItemIndex();
        return index < 0 ? -1 : static_cast<int>(ObjectInteger(frame->zakres_dat->Items()->Objects(index)));
    }
    // host.ini has the switch; SetSwitch would read a leading digit as part of its back-reference.
    void ActiveCompany(const std::string& id)
    {
        // The leading line break ties the match to the start of a line, so a longer key that
        // merely ends in the same text is left alone. It also means the entry must not be the very
        // first line of the settings.
        settings = std::regex_replace(settings, std::regex("\\naktywna_firma=[^\\n]*"), "\naktywna_firma=" + id);
        host->WriteSettings(settings);
        // Reading the value back catches a pattern that matched nothing. A failed assertion here
        // leaves only this helper, not the calling test.
        ASSERT_EQ(GetVariable("aktywna_firma", "YRB").AsString(), id);
    }
    // The time of 14:30 is deliberate input: the presets must still give bounds at midnight or at
    // kEnd, so a handler that used the current moment without dropping its time would fail.
    void Today(int year, int month, int day) { clock->SetLocalTime(year, month, day, 14, 30); }

    std::unique_ptr<TestListWindow> window;
    // Points into the window and dangles once the window is reset or replaced by another Make.
    Tramka_testowa_frame* frame = nullptr;
    int opens = 0;
};

// ---- presets ----

TEST_F(DatesTest, EveryPresetSetsItsRangeForTheDay)
{
    struct Case {
        const char* name;
        int today[3];
        int code;
        TDateTime from;
        // Zero stands for an open end, as in the month presets 1 to 12, and in the last case for
        // both ends.
        TDateTime to;
    };
    // Month presets count the current month: 2 months on 31 March 2025 start on 1 February, and 12
    // months on 15 January 2025 go back eleven months to 1 February 2024. Weeks run from Monday to
    // Sunday, so Sunday 8 March 2026 still belongs to the week of 2 March, and its last week is 23
    // February to 1 March. The "next" presets count today: 2 days from 2 March end on 3 March.
    const Case cases[] = {
        {"last month", {2026, 3, 2}, 1, EncodeDate(2026, 3, 1), 0},
        {"2 months on 31 March", {2025, 3, 31}, 2, EncodeDate(2025, 2, 1), 0},
        {"3 months", {2026, 3, 2}, 3, EncodeDate(2026, 1, 1), 0},
        {"6 months", {2026, 3, 2}, 6, EncodeDate(2025, 10, 1), 0},
        {"12 months on 15 January", {2025, 1, 15}, 12, EncodeDate(2024, 2, 1), 0},
        {"today", {2026, 3, 2}, 110, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 2) + kEnd},
        {"yesterday", {2026, 3, 1}, 120, EncodeDate(2026, 2, 28), EncodeDate(2026, 2, 28) + kEnd},
        {"this week, a Wednesday", {2026, 3, 4}, 130, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8) + kEnd},
        {"this week, a Monday", {2026, 3, 2}, 130, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8) + kEnd},
        {"this week, a Sunday", {2026, 3, 8}, 130, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8) + kEnd},
        {"last week, a Sunday", {2026, 3, 8}, 140, EncodeDate(2026, 2, 23), EncodeDate(2026, 3, 1) + kEnd},
        {"last week, a Saturday", {2026, 3, 7}, 140, EncodeDate(2026, 2, 23), EncodeDate(2026, 3, 1) + kEnd},
        {"this month, February of a leap year", {2024, 2, 10}, 150, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29) + kEnd},
        {"last month, in January", {2026, 1, 20}, 160, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31) + kEnd},
        {"this quarter on 30 September", {2025, 9, 30}, 170, EncodeDate(2025, 7, 1), EncodeDate(2025, 9, 30) + kEnd},
        {"this quarter in November", {2025, 11, 5}, 170, EncodeDate(2025, 10, 1), EncodeDate(2025, 12, 31) + kEnd},
        {"this year", {2026, 3, 2}, 180, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31) + kEnd},
        {"next 2 days", {2026, 3, 2}, 200, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 3) + kEnd},
        {"next 7 days", {2026, 3, 2}, 210, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8) + kEnd},
        {"next 14 days", {2026, 3, 2}, 220, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 15) + kEnd},
        {"everything", {2026, 3, 2}, 90, 0, 0},
    };
    Make();
    // The cases use seventeen different codes, so the list filled here has to hold them all;
    // otherwise Pick returns false and the assertion below stops the test.
    frame->FillDatePresets(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Today(c.today[0], c.today[1], c.today[2]);
        // Both pickers start from dates that no case expects, so a preset that leaves one of them
        // untouched is noticed.
        frame->okres_od->SetDateTime(EncodeDate(2000, 1, 1));
        frame->okres_do->SetDateTime(EncodeDate(2000, 1, 2));
        ASSERT_TRUE(Pick(c.code, false));
        // Compared as doubles with a small tolerance, because the end bounds are sums with a
        // fraction.
        EXPECT_DOUBLE_EQ(frame->okres_od->DateTime().Val(), c.from.Val());
        EXPECT_DOUBLE_EQ(frame->okres_do->DateTime().Val(), c.to.Val());
        EXPECT_EQ(frame->datePresetCode, c.code);
        EXPECT_FALSE(frame->okres_od->Enabled());
        EXPECT_FALSE(frame->okres_do->Enabled());
        // With preset 90 both ends are open, so there is no range for a date column to apply to
        // and the chooser is disabled.
        EXPECT_EQ(frame->ktora_data->Enabled(), c.code != 90);
    }
    EXPECT_EQ(opens, 0) << "a call without a sender never reloads";
}

TEST_F(DatesTest, TheCustomRangeMakesThePickersEditableAndChangesNoDate)
{
    Make();
    frame->okres_od->SetDateTime(EncodeDate(2026, 1, 5));
    frame->okres_do->SetDateTime(EncodeDate(2026, 1, 9));
    // This pick has a sender, so the zero opens checked at the end follow from the unchanged dates
    // and not from a call from code.
    ASSERT_TRUE(Pick(0));
    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(2026, 1, 5));
    EXPECT_EQ(frame->okres_do->DateTime(), EncodeDate(2026, 1, 9));
    EXPECT_TRUE(frame->okres_od->Enabled());
    EXPECT_TRUE(frame->okres_do->Enabled());
    EXPECT_EQ(frame->datePresetCode, 0);
    EXPECT_EQ(opens, 0);
}

TEST_F(DatesTest, OnlyAPickThatChangesTheDatesReloadsTheList)
{
    // The variant must be set before Make, because set-up itself picks the starting preset; in
    // variant 2 that can be 80 instead of 12.
    SetVariant(1);
    Make();
    ASSERT_EQ(frame->datePresetCode, 12) << "set-up starts with the last 12 months";
    ASSERT_TRUE(Pick(12));
    EXPECT_EQ(opens, 0) << "the same preset again";
    // Preset 1 starts eleven months later than preset 12, so the lower bound moves and one reload
    // follows.
    ASSERT_TRUE(Pick(1));
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(frame->bOkres_zastosuj->Enabled()) << "the reload disables the apply button";
    ASSERT_TRUE(Pick(1));
    EXPECT_EQ(opens, 1);
    // Preset 90 clears the lower bound that preset 1 had set, which counts as a change of dates
    // again.
    ASSERT_TRUE(Pick(90));
    EXPECT_EQ(opens, 2);
}

TEST_F(DatesTest, MoreSwitchesToTheFullListWithThePresetInForceStillSelected)
{
    Make();
    ASSERT_TRUE(Pick(3));
    // Picking 3 may itself reload the list, so the count is taken after it and only the switch to
    // the full list is measured.
    const int reloads = opens;
    const TDateTime from = frame->okres_od->DateTime();
    ASSERT_EQ(frame->zakres_dat->Tag, 1);
    // Code 100 is a command and not a preset: it swaps the items, while datePresetCode and the
    // dates stay those of preset 3.
    ASSERT_TRUE(Pick(100));
    EXPECT_EQ(frame->zakres_dat->Tag, 0);
    // The seventeen codes used in the preset test and code 0 for the custom range make eighteen.
    EXPECT_EQ(frame->zakres_dat->Items()->Count(), 18);
    EXPECT_EQ(ShownCode(), 3);
    EXPECT_EQ(frame->datePresetCode, 3);
    EXPECT_TRUE(frame->zakres_dat->DroppedDown());
    EXPECT_EQ(frame->okres_od->DateTime(), from);
    EXPECT_EQ(opens, reloads);
    EXPECT_FALSE(Pick(100)) << "the full list has no 'more'";
}

TEST_F(DatesTest, TheFullListHasNoItemForACodeOnlyTheShortListKnows)
{
    Make();
    // Makes 100 the preset in force. After the switch the handler looks for it in the full list,
    // which has no such item, so the selection ends up empty instead of on a wrong entry.
    frame->datePresetCode = 100;
    ASSERT_TRUE(Pick(100));
    EXPECT_EQ(ShownCode(), -1);
}

TEST_F(DatesTest, TheControlPeriodPresetIsOfferedInVariant2AndReadsTheCompanysPeriod)
{
    SetVariant(2);
    // Variant and company come before Make, since set-up already picks preset 80 and reads the
    // period of the active company.
    ActiveCompany("2");
    Make();
    ASSERT_EQ(frame->zakres_dat->Items()->Count(), 9);
    EXPECT_EQ(ObjectInteger(frame->zakres_dat->Items()->Objects(1)), 80);
    // The demo company 2 is controlled over server days 45656 to 46020.
    EXPECT_EQ(frame->datePresetCode, 80);
    // Server day 0 is 1 January 1900, while TDateTime counts from 30 December 1899, so two days
    // are added: 45656 becomes 45658, which is 1 January 2025, and 46020 becomes 46022, which is
    // 31 December 2025.
    EXPECT_DOUBLE_EQ(frame->okres_od->DateTime().Val(), 45658.0);
    EXPECT_DOUBLE_EQ(frame->okres_do->DateTime().Val(), 46022.0 + kEnd);

    ActiveCompany("77");
    frame->okres_od->SetDateTime(EncodeDate(2026, 1, 1));
    // An open end also differs from the period read before, so dates left over from company 2
    // cannot pass for unchanged ones.
    frame->okres_do->SetDateTime(0);
    ASSERT_TRUE(Pick(80));
    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(2026, 1, 1)) << "no period: the dates stay";
    EXPECT_FALSE(frame->okres_od->Enabled());
}

// ---- pickers ----

TEST_F(DatesTest, LeavingAPickerWithTheRangeReversedPullsTheOtherEndToTheSameDay)
{
    struct Case {
        const char* name;
        // Chooses whose exit handler runs. The picker being left keeps its day and the other one
        // gives way.
        bool fromPicker;
        TDateTime from;
        TDateTime to;
        TDateTime expectedFrom;
        TDateTime expectedTo;
    };
    const TDateTime d10 = EncodeDate(2026, 3, 10);
    const TDateTime d5 = EncodeDate(2026, 3, 5);
    // Leaving "from" at 10 March with "to" at the end of 5 March moves "to" to the end of 10
    // March; leaving "to" instead moves "from" to midnight of 5 March. An end of 0 is numerically
    // smaller than any of these dates but means open, so it is not treated as reversed. In the
    // ordered case "to" stays at midnight: no end-of-day fraction is added.
    const Case cases[] = {
        {"from after to", true, d10, d5 + kEnd, d10, d10 + kEnd},
        {"from after an open end", true, d10, 0, d10, 0},
        {"in order", true, d5, d10, d5, d10},
        {"to before from", false, d10, d5 + kEnd, d5, d5 + kEnd},
        {"to open", false, d10, 0, d10, 0},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->okres_od->SetDateTime(c.from);
        frame->okres_do->SetDateTime(c.to);
        if (c.fromPicker)
            frame->okres_odExit(frame->okres_od);
        else
            frame->okres_doExit(frame->okres_do);
        EXPECT_DOUBLE_EQ(frame->okres_od->DateTime().Val(), c.expectedFrom.Val());
        EXPECT_DOUBLE_EQ(frame->okres_do->DateTime().Val(), c.expectedTo.Val());
    }
    EXPECT_EQ(opens, 0);
}

TEST_F(DatesTest, EnterInAPickerReloadsAndAChangeEnablesTheApplyButton)
{
    Make();
    // Switched off first, so that the enabled state checked below can only come from the change of
    // date.
    frame->bOkres_zastosuj->SetEnabled(false);
    frame->okres_od->SetDateTime(EncodeDate(2026, 2, 1));
    EXPECT_TRUE(frame->bOkres_zastosuj->Enabled());
    WORD other = 'A';
    frame->okres_odKeyDown(frame->okres_od, other, 0);
    EXPECT_EQ(opens, 0);
    WORD enter = 13;
    // Key 13 is Enter. The handler of the first picker is called with the second one as sender, as
    // it has to work for either.
    frame->okres_odKeyDown(frame->okres_do, enter, 0);
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(frame->bOkres_zastosuj->Enabled());
}

// ---- date column ----

TEST_F(DatesTest, TheDateColumnSwitchRewritesTheColumnBeforeTheRangeCondition)
{
    struct Case {
        const char* text;
        const char* field;
        const char* expected;
    };
    // The cases fix the rule: the column compared by >= with the okres_od parameter, written with
    // : or @, after a lower-case "where" or "and" is replaced together with its alias, from there
    // to the end of the text, "order by" included. The select list before it stays. An empty field
    // name, an upper-case WHERE or a plain = leaves the text as it was.
    const Case cases[] = {
        {"select * from k where data >= :okres_od and data <= :okres_do order by data", "data_w",
         "select * from k where data_w >= :okres_od and data_w <= :okres_do order by data_w"},
        {"select * from k z where (z.data >= :okres_od and z.data <= :okres_do)", "data_w",
         "select * from k z where (data_w >= :okres_od and data_w <= :okres_do)"},
        {"select * from k where x = 1 and\n\tdata >= @okres_od", "termin", "select * from k where x = 1 and\n\ttermin >= @okres_od"},
        {"select * from k where data >= :okres_od", "", "select * from k where data >= :okres_od"},
        {"select * from k WHERE data >= :okres_od", "termin", "select * from k WHERE data >= :okres_od"},
        {"select * from k where data = :okres_od", "termin", "select * from k where data = :okres_od"},
        {"select data from k where data >= :okres_od", "termin", "select data from k where termin >= :okres_od"},
        {"select * from k where", "termin", "select * from k where"},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frame->Lista->SetCommandText(c.text);
        frame->SwitchDateColumn(c.field);
        EXPECT_EQ(frame->Lista->CommandText(), c.expected);
    }
}

// The alias data_ks gives the result a second date field, which is what makes a choice of column
// possible.
constexpr const char* kTwoDatesSql =
    "select id_koszt as id, nazwa, data, data as data_ks from koszt where data >= :okres_od and data <= :okres_do";

TEST_F(DatesTest, TheDateColumnChooserOffersEveryTitledDateColumnAndSwitchesTheList)
{
    Make(kTwoDatesSql, {{"nazwa", "Nazwa", 150}, {"data", "Data", 100}, {"data_ks", "Resstrings_IDS_Nazwa", 100}});
    // The date columns are known after the first open.
    frame->odswiezClick(frame->odswiez);
    ASSERT_EQ(frame->ktora_data->Items()->Count(), 2);
    // dateColumnFields runs parallel to the chooser's items: item 1 has to lead to data_ks when it
    // is picked below.
    EXPECT_EQ(frame->dateColumnFields[0], "data");
    EXPECT_EQ(frame->dateColumnFields[1], "data_ks");
    const String prefix = GetResourceText("Resstrings_IDS_wedlug_skrot") + " ";
    EXPECT_EQ(frame->ktora_data->Items()->Get(0), prefix + "Data");
    // This column was designed with a resource key as its title, so the chooser must show the
    // translated text and not the key.
    EXPECT_EQ(frame->ktora_data->Items()->Get(1), prefix + GetResourceText("Resstrings_IDS_Nazwa"));
    EXPECT_EQ(frame->ktora_data->ItemIndex(), 0);
    EXPECT_TRUE(frame->ktora_data->Visible());

    // The refresh above has already opened the list, so the reload is measured against this count.
    const int before = opens;
    frame->ktora_data->SetItemIndex(1);
    frame->ktora_dataChange(frame->ktora_data);
    EXPECT_EQ(frame->dateColumnName, "data_ks");
    EXPECT_EQ(frame->requestedDateColumn, "data_ks");
    EXPECT_EQ(opens, before + 1);
    EXPECT_NE(frame->Lista->CommandText().find("data_ks >= "), String::npos) << frame->Lista->CommandText();
    frame->Lista->Close();
    // Restoring the text on close lets the next switch start from the original column and not from
    // one already rewritten.
    EXPECT_EQ(frame->Lista->CommandText(), kTwoDatesSql) << "the list's own text comes back after close";
}

TEST_F(DatesTest, AListWithOneDateColumnShowsNoChooser)
{
    Make();
    frame->odswiezClick(frame->odswiez);
    // The single column is still entered in the chooser; only its visibility depends on there
    // being a choice.
    EXPECT_EQ(frame->ktora_data->Items()->Count(), 1);
    EXPECT_FALSE(frame->ktora_data->Visible());
}

TEST_F(DatesTest, TheRequestedDateColumnIsSelectedWhenTheChooserIsFilled)
{
    Make(kTwoDatesSql, {{"nazwa", "Nazwa", 150}, {"data", "Data", 100}, {"data_ks", "Księgowanie", 100}});
    // Emptied first, so that the entries and the selection checked below come from this one call
    // of FillDateColumns.
    frame->ktora_data->Items()->Clear();
    frame->ktora_data->SetItemIndex(-1);
    frame->requestedDateColumn = "data_ks";
    frame->FillDateColumns();
    EXPECT_EQ(frame->ktora_data->ItemIndex(), 1);
}

}  // namespace
