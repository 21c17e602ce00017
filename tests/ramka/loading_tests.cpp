// Loading a list: the SELECT with the filter bar's date range in it, the open bounds, the column
// sources, the time-out question; what follows an open; the refresh command and its way back to
// the record. Over the stand-in database, with cost rows of known dates.
#include <cstdio>
#include <stdexcept>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The aliased id is what CurrentId and the refresh look a record up by. Sorting by data makes the
// order that Names returns predictable, so the tests can compare whole vectors.
constexpr const char* kRangeSql =
    "select id_koszt as id, nazwa, data from koszt where data >= :okres_od and data <= :okres_do order by data";

const std::vector<TColumnDesign> kCostColumns = {{"nazwa", "Nazwa", 150}, {"data", "Data", 100}};

// The server's day number of a date, as the list writes a lower bound.
String DayNumber(TDateTime date) { return IntToStr(static_cast<int>(date.Val()) - 2); }

// Must stay letter for letter the same as kRangeSql apart from the two tokens, since the tests
// compare whole command texts. The bounds go in as they are: a date literal has to bring its own
// quotes, while a day number such as 45350 stands bare.
String RangeText(const String& from, const String& to)
{
    return "select id_koszt as id, nazwa, data from koszt where data >= " + from + " and data <= " + to +
           " order by data";
}

class LoadingTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up still stands. From here on
        // `frame` points at a destroyed object.
        window.reset();
        RamkaTest::TearDown();
    }

    // A list window over `sql`, set up as the module's windows are.
    Tramka_testowa_frame* Make(const String& sql, const std::vector<TColumnDesign>& columns = kCostColumns,
                               bool externalData = false)
    {
        // A second call in one test builds the new window before the assignment destroys the old
        // one, so for a moment both exist. Pointers taken from the earlier frame are dead
        // afterwards.
        window = std::make_unique<TestListWindow>(sql);
        frame = window->frame;
        frame->DesignColumns(columns);
        // Hooked in before SetUp, so that the open made during SetUp is counted too. Tests that
        // want to count just a refresh set `opens` back to 0 after Make.
        CountOpens();
        window->SetUp(false, externalData);
        return frame;
    }

    // The cost rows of the tests, in place of the demo's two.
    void UseCosts()
    {
        // The rows sit on and around the bounds the tests use: midnight of a day, an evening of
        // the same day (0.75 is 18:00, 0.8 is 19:12) and the following midnight. A bound that is
        // off by a day or ignores the time of day therefore changes the list of names. Call this
        // before Make if the first open is to see these rows.
        Sql("delete from koszt");
        AddCost("przed", EncodeDate(2024, 2, 29) + 0.5);
        AddCost("poczatek", EncodeDate(2024, 3, 1));
        AddCost("srodek", EncodeDate(2024, 3, 15));
        AddCost("wieczor", EncodeDate(2024, 3, 15) + 0.75);
        AddCost("nazajutrz", EncodeDate(2024, 3, 16));
        AddCost("koniec_miesiaca", EncodeDate(2024, 3, 31) + 0.8);
        AddCost("kwiecien", EncodeDate(2024, 4, 1));
        AddCost("daleko", EncodeDate(2100, 1, 1));
    }
    void AddCost(const String& name, TDateTime date)
    {
        char day[32];
        // The date is written as the server's day number with its fraction, shifted by the same 2
        // days as in DayNumber. Noon of 2024-02-29 is 45351.5 and becomes 45349.500000. Six
        // decimals keep the time to about a tenth of a second.
        std::snprintf(day, sizeof day, "%.6f", date.Val() - 2);
        Sql("insert into koszt (nazwa, kwota, data, id_f) values ('" + name + "', 10, " + day + ", 1)");
    }

    // Reloads as the refresh button does, with the pickers at these dates.
    void Reload(TDateTime from, TDateTime to)
    {
        frame->okres_od->SetDateTime(from);
        frame->okres_do->SetDateTime(to);
        // The click also tries to return to the record that was current before it, so the row
        // after Reload need not be the first one.
        frame->odswiezClick(frame->odswiez);
    }

    // Reads the names in list order and leaves the cursor on the first row, so a test that checks
    // the current record must do so before calling this. A closed list gives an empty vector, the
    // same as an open list without rows; assert Active first where the difference matters.
    std::vector<String> Names()
    {
        std::vector<String> names;
        if (!frame->Lista->Active())
            return names;
        for (frame->Lista->First(); !frame->Lista->Eof(); frame->Lista->Next())
            names.push_back(frame->Lista->FieldByName("nazwa")->AsString());
        frame->Lista->First();
        return names;
    }
    int CurrentId() { return frame->Lista->FieldByName("id")->AsInteger(); }

    // Counts the opens of the list (its before-open handler stays the frame's).
    void CountOpens()
    {
        // The frame's handler is copied into the new one and still runs on each open, because the
        // tests depend on what it does to the command text. Hooking the same list twice would
        // count each open twice.
        auto frameHandler = frame->Lista->BeforeOpen;
        frame->Lista->BeforeOpen = [this, frameHandler](TDataSet* dataSet) {
            ++opens;
            frameHandler(dataSet);
        };
    }

    std::unique_ptr<TestListWindow> window;
    // Not owned: it belongs to `window` and changes with each Make.
    Tramka_testowa_frame* frame = nullptr;
    // Runs on across Make calls and is set to zero only by the tests themselves.
    int opens = 0;
};

// ---- the SELECT and the date range ----

TEST_F(LoadingTest, ASelectWithoutDateTokensOpensAsItStands)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->Lista->CommandText(), ramkatest::kSegmentSql);
    EXPECT_EQ(frame->savedCommandText, ramkatest::kSegmentSql);
    EXPECT_GT(frame->Lista->RecordCount(), 0);
}

// The upper bound 2024-03-15 becomes that day plus 0.99999, which is 23:59:59. That takes in
// "wieczor" at 18:00 and leaves out "nazajutrz" at the next midnight. The lower bound is
// inclusive, so "poczatek" at midnight of March 1 is in and "przed", noon of the day before, is
// out.
TEST_F(LoadingTest, WithTheFilterBarShownTheTokensBecomeLiteralsAndSelectTheRange)
{
    UseCosts();
    Make(kRangeSql);
    Reload(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 15));

    ASSERT_TRUE(frame->Lista->Active());
    // The upper date moves to the end of its day, in the picker too.
    EXPECT_DOUBLE_EQ(frame->okres_do->DateTime().Val(), EncodeDate(2024, 3, 15).Val() + 0.99999);
    EXPECT_EQ(frame->Lista->CommandText(),
              RangeText(DayNumber(EncodeDate(2024, 3, 1)),
                        FormatSqlDateTime(EncodeDate(2024, 3, 15).Val() + 0.99999)));
    // With both tokens replaced by literals, the opened text has nothing left to bind.
    EXPECT_EQ(frame->Lista->Parameters()->Count(), 0);
    EXPECT_EQ(Names(), (std::vector<String>{"poczatek", "srodek", "wieczor"}));

    // Closing puts the list's own text back, with its parameters.
    frame->Lista->Close();
    EXPECT_EQ(frame->Lista->CommandText(), kRangeSql);
    EXPECT_TRUE(HasParameter(frame->Lista->Parameters(), "okres_od"));
    EXPECT_TRUE(HasParameter(frame->Lista->Parameters(), "okres_do"));
}

// Pickers and parameters are given different ranges so that the names show which of them was used.
// The pickers would let in "poczatek" and cut off at March 15. The parameters start at March 15
// and end at midnight of March 31, which leaves out "koniec_miesiaca" at 19:12 of that day.
TEST_F(LoadingTest, WithTheFilterBarHiddenTheTokensStayParametersWithTheirOwnValues)
{
    UseCosts();
    Make(kRangeSql);
    // The parameters exist while the list is closed. An open with the bar shown has turned them
    // into literals, so setting their values has to wait for the close.
    frame->Lista->Close();
    frame->pPanelFiltry->SetVisible(false);
    frame->okres_od->SetDateTime(EncodeDate(2000, 1, 1));
    frame->okres_do->SetDateTime(EncodeDate(2024, 3, 15));
    frame->Lista->Parameters()->FindParam("okres_od")->SetValue(Variant(EncodeDate(2024, 3, 15)));
    frame->Lista->Parameters()->FindParam("okres_do")->SetValue(Variant(EncodeDate(2024, 3, 31)));

    frame->OpenList();

    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->Lista->CommandText(), kRangeSql);
    EXPECT_EQ(frame->Lista->Parameters()->FindParam("okres_od")->Value().AsDateTime(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(frame->Lista->Parameters()->FindParam("okres_do")->Value().AsDateTime(), EncodeDate(2024, 3, 31));
    // Nor does the upper picker move to the end of its day.
    EXPECT_EQ(frame->okres_do->DateTime(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(Names(), (std::vector<String>{"srodek", "wieczor", "nazajutrz"}));
}

// A zero upper date means no upper limit, written as a day number high enough to pass the rows.
// The precision of the okres_do parameter decides which: 16 gives 65535, the other values tried
// give 1000000. The row of 2100-01-01 is day 73049, between the two, so it tells them apart.
TEST_F(LoadingTest, AnEmptyUpperDateOpensTheRangeBySixteenBitPrecisionOrNot)
{
    UseCosts();
    Make(kRangeSql);
    struct Case {
        int precision;
        const char* bound;
        bool farRowShown;  // 2100-01-01 lies beyond day 65535 (2079)
    };
    for (const Case& c : {Case{16, "65535", false}, Case{0, "1000000", true}, Case{15, "1000000", true}}) {
        SCOPED_TRACE(c.precision);
        // Closing first brings the parameters back after the previous round. Without it there
        // would be no okres_do to set the precision on.
        frame->Lista->Close();
        frame->okres_od->SetDateTime(EncodeDate(2024, 3, 16));
        frame->okres_do->SetDateTime(0);
        frame->Lista->Parameters()->FindParam("okres_do")->SetPrecision(c.precision);
        frame->OpenList();
        ASSERT_TRUE(frame->Lista->Active());
        EXPECT_EQ(frame->Lista->CommandText(), RangeText(DayNumber(EncodeDate(2024, 3, 16)), c.bound));
        std::vector<String> expected{"nazajutrz", "koniec_miesiaca", "kwiecien"};
        if (c.farRowShown)
            expected.push_back("daleko");
        EXPECT_EQ(Names(), expected);
    }
}

// Both pickers stand on March 1, yet the range runs to March 31. The month's end is its last day
// plus 0.9999, not 0.99999 as for a day: 0.9999 of 86400 seconds is 86391, or 23:59:51.
// "koniec_miesiaca" at 19:12 is in and "kwiecien" at midnight of April 1 is out.
TEST_F(LoadingTest, AMonthPickerEndsTheRangeOnTheMonthsLastDay)
{
    UseCosts();
    Make(kRangeSql);
    frame->okres_do->SetMode(dpmMonth);
    Reload(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1));

    const TDateTime end = EncodeDate(2024, 3, 31).Val() + 0.9999;
    EXPECT_EQ(frame->Lista->CommandText(), RangeText(DayNumber(EncodeDate(2024, 3, 1)), FormatSqlDateTime(end)));
    EXPECT_NE(frame->Lista->CommandText().find("'2024-03-31 23:59:51'"), String::npos);
    EXPECT_EQ(Names(), (std::vector<String>{"poczatek", "srodek", "wieczor", "nazajutrz", "koniec_miesiaca"}));
}

// Only a bare date is stretched to the end of its day. With noon of March 15 as the bound,
// "srodek" at midnight stays and "wieczor" at 18:00 drops out.
TEST_F(LoadingTest, AnUpperDateWithATimeOfDayIsUsedAsItStands)
{
    UseCosts();
    Make(kRangeSql);
    Reload(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 15).Val() + 0.5);
    EXPECT_DOUBLE_EQ(frame->okres_do->DateTime().Val(), EncodeDate(2024, 3, 15).Val() + 0.5);
    EXPECT_EQ(Names(), (std::vector<String>{"poczatek", "srodek"}));
}

TEST_F(LoadingTest, EachNumberedDateTokenIsReplacedOnlyForAParameterOfExactlyItsName)
{
    UseCosts();
    struct Case {
        const char* where;
        const char* expected;  // "F" the lower day number, "T" the upper literal
    };
    // The third case has one token that is the beginning of another: replacing :okres_od must
    // leave :okres_od1 whole for its own replacement. The last case differs from a known token
    // just by its capitals and has to survive in the opened text.
    const Case cases[] = {
        {"data >= :okres_od1 and data <= :okres_do1", "data >= F and data <= T"},
        {"data >= :okres_od2 and data <= :okres_do2", "data >= F and data <= T"},
        {"data >= :okres_od and data >= :okres_od1 and data <= :okres_do2", "data >= F and data >= F and data <= T"},
        // Not the exact name: left to be a parameter.
        {"data >= :OKRES_OD2 and data <= :okres_do", "data >= :OKRES_OD2 and data <= T"},
    };
    const TDateTime from = EncodeDate(2024, 3, 1);
    const TDateTime to = EncodeDate(2024, 3, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const String sql = String("select id_koszt as id, nazwa, data from koszt where ") + c.where;
        Make(sql);
        // The list was opened by Make with whatever dates the pickers then held. It is closed so
        // that the next open builds its text from the dates set below.
        frame->Lista->Close();
        frame->okres_od->SetDateTime(from);
        frame->okres_do->SetDateTime(to);
        // The token that stays a parameter needs a value before the open.
        if (TParameter* p = frame->Lista->Parameters()->FindParam("OKRES_OD2"))
            p->SetValue(Variant(EncodeDate(2024, 3, 10)));
        frame->OpenList();
        String expected = c.expected;
        // F goes first, then T. The day number put in for F is all digits, so the second
        // replacement cannot hit it, and the name OKRES_OD2 contains neither letter.
        expected = StringReplace(expected, "F", DayNumber(from), rfReplaceAll);
        expected = StringReplace(expected, "T", FormatSqlDateTime(to.Val() + 0.99999), rfReplaceAll);
        EXPECT_EQ(frame->Lista->CommandText(), String("select id_koszt as id, nazwa, data from koszt where ") + expected);
        EXPECT_TRUE(frame->Lista->Active());
        frame->Lista->Close();
        EXPECT_EQ(frame->Lista->CommandText(), sql);
    }
}

TEST_F(LoadingTest, ATokenIsReplacedOnlyWhereNoNameCharacterFollowsIt)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Without a look at the following character, ":okres_od1" would turn into "71". A digit, an
    // underscore and a letter continue the name, including a letter outside ASCII such as ą. A
    // space, a comma, a bracket and the end of the text finish it.
    const Case cases[] = {
        {"a >= :okres_od and b >= :okres_od1", "a >= 7 and b >= :okres_od1"},
        {":okres_od", "7"},
        {"(:okres_od)", "(7)"},
        {":okres_od,:okres_od", "7,7"},
        {":okres_od_x :okres_odX :okres_od9", ":okres_od_x :okres_odX :okres_od9"},
        {":okres_odą", ":okres_odą"},
        {"no token", "no token"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceSqlToken(c.text, ":okres_od", "7"), c.expected) << c.text;
}

// The replacement goes through the same date handling as the list's own text, here with a lower
// bound alone, so "daleko" in 2100 is listed too. savedCommandText must hold the list's own text
// and not the replacement, because the close restores from it.
TEST_F(LoadingTest, AReplacementTextIsOpenedAndTheListsOwnTextComesBackAfterClose)
{
    UseCosts();
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    frame->Lista->Close();
    frame->replacementCommandText = "select id_koszt as id, nazwa, data from koszt where data >= :okres_od order by data";
    frame->okres_od->SetDateTime(EncodeDate(2024, 3, 31));
    frame->OpenList();

    EXPECT_EQ(frame->Lista->CommandText(),
              "select id_koszt as id, nazwa, data from koszt where data >= " + DayNumber(EncodeDate(2024, 3, 31)) +
                  " order by data");
    EXPECT_EQ(frame->savedCommandText, ramkatest::kSegmentSql);
    EXPECT_EQ(Names(), (std::vector<String>{"koniec_miesiaca", "kwiecien", "daleko"}));
    frame->Lista->Close();
    EXPECT_EQ(frame->Lista->CommandText(), ramkatest::kSegmentSql);
}

// The open writes literals into the command text before the server is asked. If a failed open left
// that text in place, the next one would find no tokens and select March 1 again, which holds just
// "poczatek". The names of the second open show that the new dates got in.
TEST_F(LoadingTest, AFailedOpenDoesNotFreezeTheDateRangeOfTheNextOne)
{
    UseCosts();
    Make(kRangeSql);
    frame->Lista->Close();
    frame->okres_od->SetDateTime(EncodeDate(2024, 3, 1));
    frame->okres_do->SetDateTime(EncodeDate(2024, 3, 1));
    // The failure applies to the next command alone; the second open goes through without clearing
    // anything.
    GetHostConnection()->InjectFailure({{50000, "42000", "Błąd testowy"}}, "Błąd testowy");
    frame->OpenList();
    ASSERT_FALSE(frame->Lista->Active());

    frame->okres_od->SetDateTime(EncodeDate(2024, 3, 31));
    frame->okres_do->SetDateTime(EncodeDate(2024, 4, 30));
    frame->OpenList();
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(Names(), (std::vector<String>{"koniec_miesiaca", "kwiecien"}));
    frame->Lista->Close();
    EXPECT_EQ(frame->Lista->CommandText(), kRangeSql);
}

// ---- column sources ----

TEST_F(LoadingTest, TheColumnSourceIsTheAliasedExpressionOrTheQualifier)
{
    struct Case {
        const char* sql;
        const char* name;
        const char* expected;
    };
    // Some cases guard against near misses. "suma2" must not be taken for "suma", spaces before
    // "as" are kept as written, and names found after the first "from", in a subquery or in the
    // WHERE part, do not count.
    const Case cases[] = {
        {"select sum(k.kwota) as suma, nazwa from koszt k", "suma", "sum(k.kwota) as "},
        {"select id, sum(kwota) as suma from koszt", "suma", "sum(kwota) as "},
        {"select id,upper(nazwa) as duza, 1 from t", "duza", "upper(nazwa) as "},
        {"select count(*)   as ile, nazwa from t", "ile", "count(*)   as "},
        {"select sum(a) as suma2, b as suma from t", "suma", "b as "},
        {"select b.nazwa, b.km from szablon b", "nazwa", "b."},
        {"select b.nazwa, b.km from szablon b", "km", "b."},
        {"select a.id,szt.nazwa from t", "nazwa", "szt."},
        {"select nazwa, km from szablon", "nazwa", ""},
        {"select id from t join (select sum(x) as suma, y from u) v on 1 = 1", "suma", ""},
        {"select id from t where t.nazwa = 'x' ", "nazwa", ""},
        // "from" is found only in lower case.
        {"select id FROM t, (select y as kwota, z) v", "kwota", "y as "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractColumnSource(nullptr, c.name, c.sql), c.expected) << c.sql << " / " << c.name;
}

// The sources are taken at the first open and then not again: neither a refresh nor a new window
// fills them until ResetSelectExpressionCapture is called. Any test that relies on captured
// sources therefore depends on whether a window was opened before it.
TEST_F(LoadingTest, TheDesignedColumnsSourcesAreTakenOncePerModuleLifetime)
{
    const String sql = "select v.id, v.nazwa, v.skad as skad, v.dokad, v.km from VListaSzablTras v "
                       "where v.id_m_skad is not null";
    const std::vector<TColumnDesign> columns = {
        {"nazwa", "Nazwa", 200}, {"skad", "Skąd", 120}, {"dokad", "Dokąd", 120}, {"km", "Km", 50}};
    // Reads through `frame` at the time of the call, so after another Make it reports the new
    // window's columns.
    auto expressions = [&] {
        std::vector<String> out;
        for (const TUstKolumna& column : frame->defaultColumns)
            out.push_back(column.selectExpression);
        return out;
    };
    const std::vector<String> taken{"v.", "v.skad as ", "v.", "v."};
    const std::vector<String> none(4);

    Make(sql, columns);
    EXPECT_EQ(expressions(), taken);
    // Emptied by hand to see whether the refresh would fill it in again.
    frame->defaultColumns[0].selectExpression.clear();
    frame->odswiezClick(nullptr);
    EXPECT_EQ(frame->defaultColumns[0].selectExpression, "");

    Make(sql, columns);
    EXPECT_EQ(expressions(), none);

    ResetSelectExpressionCapture();
    Make(sql, columns);
    EXPECT_EQ(expressions(), taken);
}

// ---- the time-out question ----

class TimeoutTest : public LoadingTest {
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        UseCosts();
        Make(kRangeSql);
        frame->Lista->Close();
    }
    // Opens with the range [from, from + days], the first command timing out.
    void OpenTimingOut(int days)
    {
        frame->okres_od->SetDateTime(EncodeDate(2024, 3, 1));
        frame->okres_do->SetDateTime(EncodeDate(2024, 3, 1).Val() + days);
        // Injected last, right before the open, since it hits the first command that comes along.
        GetHostConnection()->InjectTimeout();
        frame->OpenList();
    }
};

// March 1 plus 32 days is April 2, one day over the limit that the 31-day test marks. Yes moves
// the lower date to April 2 less 30 days, March 3, so "poczatek" of March 1 drops out of the
// reloaded list.
TEST_F(TimeoutTest, ThirtyTwoDaysAreQuestionedAndYesReloadsTheLastThirty)
{
    // The answer has to be waiting before the open, because the question is asked inside OpenList.
    driver->AnswerBox(IDYES);
    OpenTimingOut(32);

    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetResourceText("Resstrings_IDS_limit_czasu_zakres_dat"));
    EXPECT_EQ(boxes[0].flags, 36u);
    EXPECT_EQ(boxes[0].owner, Application->Handle());

    // The lower date is a whole day, although the open had moved the upper picker to the end of
    // its own day.
    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(2024, 4, 2).Val() - 30);
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->Lista->CommandText(),
              RangeText(DayNumber(EncodeDate(2024, 3, 3)), FormatSqlDateTime(EncodeDate(2024, 4, 2).Val() + 0.99999)));
    EXPECT_EQ(Names(), (std::vector<String>{"srodek", "wieczor", "nazajutrz", "koniec_miesiaca", "kwiecien"}));
}

TEST_F(TimeoutTest, NoKeepsTheRange)
{
    driver->AnswerBox(IDNO);
    OpenTimingOut(32);
    EXPECT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(2024, 3, 1));
    // The retry layer's own reconnect has opened the list on the range as it was.
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(Names(), (std::vector<String>{"poczatek", "srodek", "wieczor", "nazajutrz", "koniec_miesiaca",
                                            "kwiecien"}));
}

// The limit itself is still allowed: March 1 to April 1 is exactly 31 days.
TEST_F(TimeoutTest, ThirtyOneDaysAreNotQuestioned)
{
    OpenTimingOut(31);
    EXPECT_TRUE(driver->Boxes().empty());
    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(2024, 3, 1));
}

// Sixty days would be questioned with the bar shown. With it hidden the pickers do not set the
// range, so shortening them would change nothing.
TEST_F(TimeoutTest, WithTheFilterBarHiddenNothingIsQuestioned)
{
    frame->pPanelFiltry->SetVisible(false);
    OpenTimingOut(60);
    EXPECT_TRUE(driver->Boxes().empty());
}

// ---- after open ----

TEST_F(LoadingTest, DisplayFormatsFollowTheDecimalAndAmountLists)
{
    struct Case {
        const char* decimalColumn;
        const char* places;
        const char* amountColumn;
        const char* expected;
    };
    const Case cases[] = {
        {"kwota", "4", "", ",0.0000"}, {"kwota", "3", "", ",0.000"}, {"kwota", "0", "", ",0"},
        {"kwota", "2", "", ",0.00"},   {"kwota", "x", "", ",0.00"},  {"", "", "kwota", "#0.00"},
        {"kwota", "4", "kwota", "#0.00"},
        // Names compare with case.
        {"KWOTA", "4", "Kwota", ""},
    };
    Make("select id_koszt as id, nazwa, kwota, data, id_f from koszt");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decimalColumn) + "/" + c.places + "/" + c.amountColumn);
        // decimalColumns and decimalPlaces are paired by index, so they are cleared and filled
        // together.
        frame->decimalColumns.Clear();
        frame->decimalPlaces.Clear();
        frame->amountColumns.Clear();
        if (*c.decimalColumn) {
            frame->decimalColumns.Add(c.decimalColumn);
            frame->decimalPlaces.Add(c.places);
        }
        if (*c.amountColumn)
            frame->amountColumns.Add(c.amountColumn);
        // Formats are set when the list opens; changed lists show up after a reopen.
        frame->odswiezClick(nullptr);
        // Looked up again after each reopen instead of being kept from an earlier round. The last
        // case expects an empty format right after one that set "#0.00", so an old format must not
        // linger either.
        auto* amount = dynamic_cast<TNumericField*>(frame->Lista->FieldByName("kwota"));
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->DisplayFormat(), c.expected);
        EXPECT_EQ(dynamic_cast<TNumericField*>(frame->Lista->FieldByName("id_f"))->DisplayFormat(), "");
        EXPECT_EQ(dynamic_cast<TDateTimeField*>(frame->Lista->FieldByName("data"))->DisplayFormat(),
                  frame->shortDateFormat);
    }
    // Integer fields take them as well.
    frame->decimalColumns.Clear();
    frame->decimalPlaces.Clear();
    frame->decimalColumns.Add("id_f");
    frame->decimalPlaces.Add("0");
    frame->odswiezClick(nullptr);
    EXPECT_EQ(dynamic_cast<TNumericField*>(frame->Lista->FieldByName("id_f"))->DisplayFormat(), ",0");
}

TEST_F(LoadingTest, ADateFieldKeepsItsOwnDisplayFormat)
{
    // Built without Make because the fields must be in place before SetUp opens the list. Its
    // opens are therefore not counted.
    window = std::make_unique<TestListWindow>("select id_koszt as id, nazwa, data, data as data2 from koszt");
    frame = window->frame;
    frame->DesignColumns(kCostColumns);
    TComponent* owner = window->form.get();
    // A dataset that has fields of its own creates no others when it opens, so id and nazwa are
    // made here as well, not just the two dates under test.
    auto* id = New<TIntegerField>(owner);
    id->SetFieldName("id");
    id->SetDataSet(frame->Lista);
    auto* name = New<TWideStringField>(owner);
    name->SetFieldName("nazwa");
    name->SetSize(100);
    name->SetDataSet(frame->Lista);
    auto* own = New<TDateTimeField>(owner);
    own->SetFieldName("data");
    own->SetDisplayFormat("yyyy-MM-dd");
    own->SetDataSet(frame->Lista);
    auto* plain = New<TDateTimeField>(owner);
    plain->SetFieldName("data2");
    plain->SetDataSet(frame->Lista);
    window->SetUp();

    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(own->DisplayFormat(), "yyyy-MM-dd");
    EXPECT_EQ(plain->DisplayFormat(), frame->shortDateFormat);
    EXPECT_EQ(frame->shortDateFormat, "dd.MM.yyyy");
}

TEST_F(LoadingTest, AnOpenMarksTheListLoadedAndAddsTheCurrentRowToTheMarks)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    // Seen while opening.
    bool loadedWhileOpening = true;
    bool verifyingWhileOpening = true;
    auto beforeOpen = frame->Lista->BeforeOpen;
    frame->Lista->BeforeOpen = [&, beforeOpen](TDataSet* dataSet) {
        // The frame's handler runs first, as it is the one that resets the two flags.
        beforeOpen(dataSet);
        loadedWhileOpening = frame->fullyLoaded;
        verifyingWhileOpening = frame->rowMarks.listLoaded;
    };
    frame->rowMarks.Mark(SCheck(1));
    frame->rowMarks.Mark(SCheck(2));
    frame->Lista->Last();
    const int last = CurrentId();
    // The after-open step marks the row the list stands on at that moment, which is the first. The
    // return to the remembered record comes later and adds no mark, so the earlier marks for 1 and
    // 2 give way to a single one.
    frame->odswiezClick(nullptr);

    EXPECT_FALSE(loadedWhileOpening);
    EXPECT_FALSE(verifyingWhileOpening);
    EXPECT_TRUE(frame->fullyLoaded);
    EXPECT_TRUE(frame->rowMarks.listLoaded);
    EXPECT_EQ(CurrentId(), last);
    // The marks started over with the row the open stood on: the first.
    frame->Lista->First();
    ASSERT_EQ(frame->rowMarks.rows.size(), 1u);
    EXPECT_EQ(frame->rowMarks.rows[0].key, SCheck(CurrentId()));
    EXPECT_TRUE(frame->rowMarks.rows[0].marked);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(LoadingTest, AnEmptyListAddsNoMark)
{
    Make("select id_koszt as id, nazwa, data from koszt where id_koszt < 0");
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_TRUE(frame->rowMarks.rows.empty());
    EXPECT_TRUE(frame->fullyLoaded);
}

// For such a list the end of the open is not the end of loading, so it is not reported as loaded
// and no row is marked. It must still leave busy, or the next refresh would be refused.
TEST_F(LoadingTest, AnAsynchronousListStaysUnloadedAfterItsOpen)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    frame->asyncLoading = true;
    frame->odswiezClick(nullptr);
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_FALSE(frame->fullyLoaded);
    EXPECT_FALSE(frame->rowMarks.listLoaded);
    EXPECT_TRUE(frame->rowMarks.rows.empty());
    EXPECT_FALSE(frame->busy);
}

// The list is opened three times here, once by Make and twice by refresh, and the menu must not
// grow with each open.
TEST_F(LoadingTest, TheAllColumnsSearchItemIsAddedOnce)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    frame->odswiezClick(nullptr);
    frame->odswiezClick(nullptr);
    TMenuItem* items = frame->pmWyszWgFrazy->Items();
    // The all-columns item, then one item per searched column.
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(1)->Name(), "nazwa");
    EXPECT_EQ(items->Items(0)->Name(), "btnSzukajWszystkie");
    EXPECT_EQ(items->Items(0)->Caption(), "(" + GetResourceText("Resstrings_IDS_RapWszystkie") + ")");
    EXPECT_EQ(items->Items(0)->Caption(), "(Wszystkie)");
    EXPECT_TRUE(items->Items(0)->Checked());
}

TEST_F(LoadingTest, TheSessionTimerRunsBySwitchUnlessRestoredOrForQueuedRecords)
{
    struct Case {
        const char* runSession;
        bool restored;
        bool queued;
        bool enabled;
    };
    // The timer runs when the switch is on and the session was not restored, or when records are
    // queued. Queued records win over both: the last row is restored and still enabled.
    const Case cases[] = {
        {"False", false, false, false}, {"True", false, false, true}, {"True", true, false, false},
        {"False", false, true, true},   {"True", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runSession) + (c.restored ? " restored" : "") + (c.queued ? " queued" : ""));
        SetSwitch("cb_run_session", c.runSession);
        // Created directly, not through Make, because sessionRestored and queuedRecordIds have to
        // be set between construction and SetUp, whose open decides about the timer.
        window = std::make_unique<TestListWindow>();
        frame = window->frame;
        frame->sessionRestored = c.restored;
        if (c.queued)
            frame->queuedRecordIds = {3};
        EXPECT_FALSE(frame->Timer1->Enabled());
        window->SetUp();
        ASSERT_TRUE(frame->Lista->Active());
        EXPECT_EQ(frame->Timer1->Enabled(), c.enabled);
    }
}

// ---- refresh ----

TEST_F(LoadingTest, RefreshReopensAndReturnsToTheRecord)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    ASSERT_TRUE(LocateById(frame->Lista, 3, "id"));
    // Makes sure that coming back to record 3 differs from simply standing on the first row after
    // the open.
    ASSERT_GT(frame->Lista->RecNo(), 1);
    frame->bOkres_zastosuj->SetEnabled(true);
    opens = 0;

    frame->odswiezClick(frame->odswiez);

    EXPECT_EQ(opens, 1);
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_FALSE(frame->bOkres_zastosuj->Enabled());
    EXPECT_EQ(frame->Cursor(), crDefault);
}

// The row is deleted behind the list's back, so the id remembered before the close is no longer
// found after it. The failed search must not move the cursor or leave the list closed.
TEST_F(LoadingTest, RefreshStaysOnTheFirstRowWhenTheRecordIsGone)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    ASSERT_TRUE(LocateById(frame->Lista, 3, "id"));
    Sql("delete from szablon_trasy where id_sztr = 3");
    frame->odswiezClick(nullptr);
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->Lista->RecNo(), 1);
    EXPECT_FALSE(frame->Lista->Locate("id", Variant(3), TLocateOptions()));
}

// An id of 0 counts as no id, and this list has no guid field either. Searching for 0 would
// succeed and land on the second row, so standing on row 1 shows that no search was made.
TEST_F(LoadingTest, ARowWithoutIdOrGuidIsNotLookedForAfterTheReopen)
{
    // The demo's two costs, listed as ids 1 and 0.
    Make("select id_koszt - 1 as id, nazwa from koszt order by id_koszt desc", {{"nazwa", "Nazwa", 150}});
    frame->Lista->Last();
    ASSERT_EQ(CurrentId(), 0);
    frame->odswiezClick(nullptr);
    // One open by Make and one by the refresh, as the counter is not reset here.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(frame->Lista->RecNo(), 1);
    EXPECT_EQ(CurrentId(), 1);
}

// The setting changes after Make, so the first open is an ordinary one and just the refresh is
// asynchronous. The list does reopen, but stays on its first row.
TEST_F(LoadingTest, AnAsynchronousListIsNotTakenBackToTheRecord)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    frame->asyncLoading = true;
    ASSERT_TRUE(LocateById(frame->Lista, 3, "id"));
    opens = 0;
    frame->odswiezClick(nullptr);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(frame->Lista->RecNo(), 1);
    EXPECT_NE(CurrentId(), 3);
}

// A half-typed date is not yet the picker's value. The first click takes the focus away, which
// ends the editing, and loads nothing; the second one reloads.
TEST_F(LoadingTest, RefreshWhileAPickerIsTypedIntoOnlyMovesTheFocus)
{
    Make(kRangeSql);
    // The window has to be shown for the picker to take the focus and the typing.
    window->form->Show();
    frame->okres_od->SetFocus();
    UserType(frame->okres_od, "01.02");
    ASSERT_EQ(frame->okres_od->State(), dpsEditing);
    opens = 0;

    frame->odswiezClick(frame->odswiez);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(frame->pPanelGlowny->Focused());
    EXPECT_NE(frame->okres_od->State(), dpsEditing);

    frame->odswiezClick(frame->odswiez);
    EXPECT_EQ(opens, 1);
}

// A refused refresh must leave busy as it found it. Clearing a flag it did not set would let a
// second refresh into one still running, and leaving it set after the missing connection would
// block all later ones.
TEST_F(LoadingTest, RefreshIsRefusedWhileBusyOrWithoutAConnection)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    opens = 0;
    frame->busy = true;
    frame->odswiezClick(nullptr);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(frame->busy);

    frame->busy = false;
    frame->Lista->SetConnection(nullptr);
    frame->odswiezClick(nullptr);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(frame->Lista->Active());
    EXPECT_FALSE(frame->busy);
}

TEST_F(LoadingTest, AClosedListIsOpenedByRefresh)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    frame->Lista->Close();
    opens = 0;
    frame->odswiezClick(nullptr);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_FALSE(frame->busy);
}

// With external data the refresh must not close or reopen the list, since its owner opened it.
// Besides the record, its row within the grid is compared, because moving away and back could keep
// the record and still scroll the grid.
TEST_F(LoadingTest, AnExternalListIsLeftOpenAndKeepsItsRecordAndItsPlaceInTheGrid)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}}, true);
    EXPECT_FALSE(frame->Lista->Active());
    EXPECT_EQ(opens, 0);
    // The owner opens the list itself.
    frame->Lista->SetConnection(GetHostConnection());
    frame->Lista->Open();
    ASSERT_GT(frame->Lista->RecordCount(), 4);
    ASSERT_TRUE(LocateById(frame->Lista, 3, "id"));
    const int row = frame->ListaGrid->DataLink()->CurrentRecord();
    opens = 0;

    frame->odswiezClick(nullptr);

    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_EQ(frame->ListaGrid->DataLink()->CurrentRecord(), row);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    // No open completes an external refresh: the refresh itself leaves busy.
    EXPECT_FALSE(frame->busy);
    // A second click gets through only if the first one left busy; the record must survive it too.
    frame->odswiezClick(nullptr);
    EXPECT_EQ(CurrentId(), 3);
}

// With the open failed, the after-open step does not run, so the refresh has to undo its own
// preparations: busy, the disabled controls and both cursors.
TEST_F(LoadingTest, ARefreshWhoseReopenFailsLeavesTheListUsable)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    ASSERT_TRUE(LocateById(frame->Lista, 3, "id"));
    GetHostConnection()->InjectFailure({{50000, "42000", "Błąd testowy"}}, "Błąd testowy");
    // Emptied so that any drawing found later comes from the refresh. A grid still held back from
    // painting would leave the list of operations empty.
    frame->ListaGrid->Canvas()->ClearOperations();

    frame->odswiezClick(nullptr);

    EXPECT_FALSE(frame->Lista->Active());
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_FALSE(frame->ListaGrid->Canvas()->Operations().empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(frame->Cursor(), crDefault);

    frame->odswiezClick(nullptr);
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_GT(frame->Lista->RecordCount(), 0);
}

// The exception is a plain standard one, and it takes the place of the frame's own after-open
// handler. Nothing which that handler does at the end of an open has happened, so the refresh must
// catch the exception, log it and tidy up by itself.
TEST_F(LoadingTest, ARefreshWhoseReopenRaisesIsLoggedAndLeavesTheListUsable)
{
    Make(ramkatest::kSegmentSql, {{"nazwa", "Nazwa", 200}});
    auto afterOpen = frame->Lista->AfterOpen;
    bool raise = true;
    frame->Lista->AfterOpen = [&, afterOpen](TDataSet* dataSet) {
        if (raise) {
            // Cleared before the throw, so the second refresh runs the frame's handler and
            // completes.
            raise = false;
            throw std::runtime_error("not a class-library failure");
        }
        afterOpen(dataSet);
    };
    frame->ListaGrid->Canvas()->ClearOperations();

    frame->odswiezClick(nullptr);

    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_FALSE(frame->ListaGrid->Canvas()->Operations().empty());
    ASSERT_TRUE(host->Exists("debug.log"));
    const std::string log = host->Read("debug.log");
    EXPECT_NE(log.find("CATCH | Tramka_lista_frame::odswiezClick : "), std::string::npos);
    EXPECT_NE(log.find("ramka_lista_after_open.cpp"), std::string::npos);

    frame->odswiezClick(nullptr);
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_TRUE(frame->fullyLoaded);
}

// The refresh reads the current id before it closes the list. Without such a field it fails at
// that point, which is why nothing is reopened and the list stays open with its rows. The failure
// goes to the log and busy is released.
TEST_F(LoadingTest, AListWithoutAnIdFieldLogsTheRefreshAndStaysUsable)
{
    Make("select nazwa from koszt", {{"nazwa", "Nazwa", 150}});
    opens = 0;
    frame->odswiezClick(nullptr);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(frame->busy);
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_NE(host->Read("debug.log").find("CATCH | Tramka_lista_frame::odswiezClick"), std::string::npos);
}

}  // namespace
