// The SQLite side: T-SQL's +, day numbers, the Polish collation and LIKE, Replace.
#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tsql_test_db.h"
#include "win/clock.h"

using namespace tsqltest;

namespace {

// ---- + ----

struct PlusCase {
    const char* expr;   // T-SQL
    const char* typed;  // typeof|value, or "error: <start of message>"
};
std::ostream& operator<<(std::ostream& os, const PlusCase& c) { return os << c.expr; }

class Plus : public ::testing::TestWithParam<PlusCase> {};

TEST_P(Plus, FollowsTSql)
{
    TestDb db;
    std::string expr = GetParam().expr;
    std::string expected = GetParam().typed;
    ado::tsql::Batch b = db.Translate("select " + expr);
    ASSERT_EQ(b.size(), 1u);
    std::string sql = b[0].sql.substr(7);  // the expression without "SELECT "
    try {
        Rows rows = db.Native("select typeof(" + sql + "), " + sql);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], expected) << expr;
    } catch (const SqlError& e) {
        std::string message = e.what();
        EXPECT_EQ("error: " + message.substr(0, expected.size() - 7), expected) << expr << ": " << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Semantics, Plus,
    ::testing::Values(PlusCase{"1 + 2", "integer|3"}, PlusCase{"-1 + 2", "integer|1"}, PlusCase{"1.5 + 2", "real|3.5"},
                      PlusCase{"0.25 + 0.5", "real|0.75"}, PlusCase{"'a' + 'b'", "text|ab"}, PlusCase{"'' + ''", "text|"},
                      PlusCase{"N'Łódź' + ' ' + 'ź'", "text|Łódź ź"}, PlusCase{"1 + '2'", "integer|3"},
                      PlusCase{"'2' + 1", "integer|3"}, PlusCase{"1 + ' 7 '", "integer|8"}, PlusCase{"1 + '-7'", "integer|-6"},
                      PlusCase{"1 + ''", "integer|1"}, PlusCase{"1.5 + '2.25'", "real|3.75"}, PlusCase{"'1e2' + 0.5", "real|100.5"},
                      PlusCase{"1.5 + ''", "real|1.5"}, PlusCase{"NULL + 1", "null|NULL"}, PlusCase{"'a' + NULL", "null|NULL"},
                      PlusCase{"NULL + NULL", "null|NULL"}, PlusCase{"1 + 'a'", "error: Conversion failed when converting the varchar value 'a'"},
                      PlusCase{"1 + '2.5'", "error: Conversion failed when converting the varchar value '2.5' to data type int"},
                      PlusCase{"'x' + 1.5", "error: Error converting data type varchar to float"},
                      PlusCase{"1.5 + 'inf'", "error: Error converting data type varchar to float"},
                      PlusCase{"9223372036854775807 + 1", "error: Arithmetic overflow"},
                      PlusCase{"1 + '99999999999999999999'", "error: Conversion failed"},
                      PlusCase{"-9223372036854775807 + '-1'", "integer|-9223372036854775808"},
                      PlusCase{"45354 + 0.5", "real|45354.5"}));

TEST(PlusFunction, JoinsBlobsAndRefusesBlobWithText)
{
    TestDb db;
    EXPECT_EQ(db.Native("select hex(kyv_plus(x'0102', x'03'))"), Rows({"010203"}));
    EXPECT_THROW(db.Native("select kyv_plus(x'01', 'a')"), SqlError);
}

// ---- day numbers ----

TEST(DayNumbers, ConvertWithStyle120)
{
    TestDb db;
    EXPECT_EQ(db.Double("select convert(datetime,'1900-01-01 00:00:00',120)"), 0.0);
    EXPECT_EQ(db.Double("select convert(datetime,'1900-01-02 12:00:00',120)"), 1.5);
    EXPECT_EQ(db.Double("select convert(datetime,'1899-12-31 00:00:00',120)"), -1.0);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05 14:07:09',120)"), 45354 + 50829 / 86400.0);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05 14:07:09',120)"),
              static_cast<double>(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)) - 2);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-02-29 00:00:00',120)"), 45349.0);
    EXPECT_EQ(db.Double("select convert(datetime,' 2024-3-5 ',20)"), 45354.0);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05T14:07:09',126)"), 45354 + 50829 / 86400.0);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05 14:07',120)"), 45354 + 50820 / 86400.0);
    EXPECT_EQ(db.Double("select convert(datetime, 45354.25, 120)"), 45354.25);
    EXPECT_EQ(db.Native("select typeof(kyv_convert_datetime(NULL, 120))"), Rows({"null"}));
}

TEST(DayNumbers, MillisecondsRoundToTheServersThreeHundredths)
{
    TestDb db;
    double day = 45354;
    double base = 50829 * 300.0;
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05 14:07:09.004',121)"), day + (base + 1) / 25920000.0);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05 14:07:09.5',121)"), day + (base + 150) / 25920000.0);
    EXPECT_EQ(db.Double("select convert(datetime,'2024-03-05 23:59:59.999',121)"), day + 1);
}

TEST(DayNumbers, FormattedDateTimesComeBackAsTheirDayNumber)
{
    TestDb db;
    for (TDateTime x : {EncodeDateTime(2024, 3, 15, 23, 59, 59, 0), EncodeDateTime(1999, 12, 31, 0, 0, 1, 0),
                        EncodeDateTime(2004, 1, 1, 0, 0, 0, 0), EncodeDateTime(2980, 1, 1, 12, 30, 0, 0)}) {
        std::string text = FormatDateTime("yyyy-mm-dd hh:nn:ss", x);
        EXPECT_EQ(db.Double("select convert(datetime,'" + text + "',120)"), static_cast<double>(x) - 2) << text;
    }
}

TEST(DayNumbers, BadDatesFailAsOnTheServer)
{
    TestDb db;
    for (const char* text : {"2023-02-29 00:00:00", "2024-13-01", "2024-03-05 24:00:00", "2024-03-05 14:60", "1752-12-31",
                             "05.03.2024", "2024-03-05x", "20240305", "", "2024-03-05 14:07:09."}) {
        EXPECT_THROW(db.Double(std::string("select convert(datetime,'") + text + "',120)"), SqlError) << text;
    }
    EXPECT_THROW(db.Native("select kyv_convert_datetime('2024-03-05', 104)"), SqlError);
}

TEST(DayNumbers, CastAcceptsOnlyTheFormsTheServersLanguageCannotChange)
{
    TestDb db;
    EXPECT_EQ(db.Double("select cast('20240305' as datetime)"), 45354.0);
    EXPECT_EQ(db.Double("select cast('20240305 14:07:09' as datetime)"), 45354 + 50829 / 86400.0);
    EXPECT_EQ(db.Double("select cast('2024-03-05T14:07:09' as datetime)"), 45354 + 50829 / 86400.0);
    EXPECT_EQ(db.Double("select cast(1.5 as datetime)"), 1.5);
    // the server reads this as 3 May under a day-month language
    EXPECT_THROW(db.Double("select cast('2024-03-05' as datetime)"), SqlError);
    EXPECT_THROW(db.Double("select cast(3000000 as datetime)"), SqlError);
    EXPECT_EQ(db.Double("select cast(' 2.5 ' as float)"), 2.5);
    EXPECT_EQ(db.Double("select cast(2 as float)"), 2.0);
    EXPECT_THROW(db.Double("select cast('2,5' as float)"), SqlError);
}

TEST(DayNumbers, GetDateIsTheClocksNow)
{
    auto clock = win::UseManualClock();
    clock->SetLocalTime(2024, 3, 5, 14, 7, 9);
    {
        TestDb db;
        EXPECT_DOUBLE_EQ(db.Double("select getdate()"), 45354 + 50829 / 86400.0);
        EXPECT_EQ(db.Double("select getdate()"), static_cast<double>(Now()) - 2);
        clock->Advance(86400000);
        EXPECT_DOUBLE_EQ(db.Double("select getdate()"), 45355 + 50829 / 86400.0);
        EXPECT_EQ(db.Run("select count(*) from zlecenie where data < getdate() - 2"), Rows({"2"}));
    }
    win::SetClock(nullptr);
}

// ---- collation ----

TEST(Collation, OrdersAsPolishDoes)
{
    TestDb db;
    db.Exec("CREATE TABLE w (s TEXT COLLATE PL)");
    std::vector<std::string> polish = {"a", "ą", "b", "c", "ć", "e", "ę", "l", "ł", "m", "n", "ń", "o", "ó", "p", "s", "ś", "z", "ź", "ż"};
    std::vector<std::string> shuffled = polish;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const std::string& s : shuffled)
        db.Exec("INSERT INTO w VALUES ('" + s + "')");
    EXPECT_EQ(db.Native("select s from w order by s"), polish);
    EXPECT_EQ(db.Run("select top 3 s from w order by s desc"), Rows({"ż", "ź", "z"}));
}

TEST(Collation, EqualityFoldsCaseButNotDiacritics)
{
    TestDb db;
    db.Exec("CREATE TABLE w (s TEXT COLLATE PL); INSERT INTO w VALUES ('łódź'), ('lodz'), ('Łódź '), ('abc')");
    EXPECT_EQ(db.Run("select count(*) from w where s = 'ŁÓDŹ'"), Rows({"2"}));  // trailing blanks do not count
    EXPECT_EQ(db.Run("select count(*) from w where s = 'LODZ'"), Rows({"1"}));
    EXPECT_EQ(db.Run("select count(*) from w where s in ('ABC', 'x')"), Rows({"1"}));
    EXPECT_EQ(db.Run("select count(distinct s) from w"), Rows({"3"}));
    EXPECT_EQ(ado::ComparePL("ŁÓDŹ", "łódź"), 0);
    EXPECT_LT(ado::ComparePL("lz", "ła"), 0);
    EXPECT_LT(ado::ComparePL("ła", "ma"), 0);
    EXPECT_LT(ado::ComparePL("a", "ą"), 0);
    EXPECT_LT(ado::ComparePL("ą", "b"), 0);
    EXPECT_EQ(ado::ComparePL("abc  ", "ABC"), 0);
}

// ---- LIKE ----

struct LikeCase {
    const char* text;
    const char* pattern;
    bool matches;
};
std::ostream& operator<<(std::ostream& os, const LikeCase& c) { return os << c.text << " like " << c.pattern; }

class Like : public ::testing::TestWithParam<LikeCase> {};

TEST_P(Like, MatchesAsTSql)
{
    const LikeCase& c = GetParam();
    EXPECT_EQ(ado::LikePL(c.text, c.pattern), c.matches) << c.text << " like " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Like,
    ::testing::Values(LikeCase{"ŁÓDŹ", "łódź", true}, LikeCase{"łódź", "ŁÓDŹ", true}, LikeCase{"Łódź", "lodz", false},
                      LikeCase{"wirsaki.dll", "WIRSAKI.DLL", true}, LikeCase{"wirsaki.dll", "wirsaki%", true},
                      LikeCase{"wirsaki.dll", "%.dll", true}, LikeCase{"wirsaki.dll", "%.DLL%", true},
                      LikeCase{"wirsaki.dll", "w_rsaki.dll", true}, LikeCase{"wirsaki.dll", "w_saki.dll", false},
                      LikeCase{"wirsaki.dll", "wirsaki", false}, LikeCase{"Warszawa - Kraków", "%kraków%", true},
                      LikeCase{"Warszawa - Kraków", "%krakow%", false}, LikeCase{"Żółw", "_ÓŁ_", true},
                      LikeCase{"abc", "[abc]bc", true}, LikeCase{"Abc", "[abc]bc", true}, LikeCase{"abc", "[^a]bc", false},
                      LikeCase{"xbc", "[^a]bc", true}, LikeCase{"ąbc", "[a-c]bc", true}, LikeCase{"Ąbc", "[a-c]bc", true},
                      LikeCase{"ebc", "[a-c]bc", false}, LikeCase{"łza", "[l-m]za", true}, LikeCase{"-", "[a-]", true},
                      LikeCase{"50%", "50[%]", true}, LikeCase{"50x", "50[%]", false}, LikeCase{"a_b", "a[_]b", true},
                      LikeCase{"axb", "a[_]b", false}, LikeCase{"[x", "[[]x", true}, LikeCase{"]", "]", true},
                      LikeCase{"x", "[x", false}, LikeCase{"[x", "[x", false}, LikeCase{"", "%", true},
                      LikeCase{"", "_", false}, LikeCase{"", "", true}, LikeCase{"abc", "%%%c", true},
                      LikeCase{"abc", "a%b%c%", true}, LikeCase{"acb", "a%b%c", false}, LikeCase{"mississippi", "%iss%ppi", true}));

TEST(LikeFunction, EscapeAndOperatorsInSql)
{
    TestDb db;
    EXPECT_TRUE(ado::LikePL("50%", "50!%", U'!'));
    EXPECT_FALSE(ado::LikePL("50x", "50!%", U'!'));
    EXPECT_FALSE(ado::LikePL("50", "50!", U'!'));
    EXPECT_EQ(db.Run("select count(*) from element where nazwa_dll like 'WIRSAKI.dll'"), Rows({"3"}));
    EXPECT_EQ(db.Run("select count(*) from element where nazwa_dll not like 'wirsaki%'"), Rows({"1"}));
    EXPECT_EQ(db.Run("select count(*) from element where formularz like 'T!_%' escape '!'"), Rows({"0"}));
    EXPECT_EQ(db.Run("select count(*) from element where formularz like 'Tedycja!_%' escape '!'"), Rows({"2"}));
    EXPECT_EQ(db.Run("select nazwa from szablon_trasy where nazwa like '%ŁÓDŹ%'"), Rows({"Łódź - Gdańsk"}));
    EXPECT_EQ(db.Run("select count(*) from miasto where kod_pocz like NULL"), Rows({"0"}));
    EXPECT_THROW(db.Run("select count(*) from element where formularz like 'x' escape '!!'"), SqlError);
}

TEST(LikeFunction, ManyWildcardsOverALongTextStayLinearish)
{
    std::string text(20000, 'a');
    EXPECT_FALSE(ado::LikePL(text + "b", "%a%a%a%a%a%a%a%a%c"));
    EXPECT_TRUE(ado::LikePL(text + "b", "%a%a%a%a%a%a%a%a%b"));
}

// ---- Replace ----

TEST(ReplaceFunction, MatchesIgnoringCaseAsTheServersCollation)
{
    TestDb db;
    EXPECT_EQ(db.Run("select Replace('Ala ma KOTA', 'kota', 'psa')"), Rows({"Ala ma psa"}));
    EXPECT_EQ(db.Run("select Replace('ŁÓDŹ', 'ó', 'o')"), Rows({"ŁoDŹ"}));
    EXPECT_EQ(db.Run("select Replace(', 60-001', '-', '')"), Rows({", 60001"}));
    EXPECT_EQ(db.Run("select Replace('aaa', 'aa', 'b'), Replace('abc', '', 'x'), Replace('abc', 'b', NULL)"), Rows({"ba|abc|NULL"}));
}

}  // namespace
