// The translator's constructs, one by one: what each becomes, that it runs with the meaning it
// has on the server, and what is refused.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tsql_test_db.h"

using namespace tsqltest;
using ado::tsql::Batch;
using ado::tsql::StatementKind;
using ado::tsql::TranslateError;

namespace {

std::string One(const std::string& tsql)
{
    Batch b = ado::tsql::Translate(tsql, TestSchema());
    if (b.size() != 1)
        return "<" + std::to_string(b.size()) + " statements>";
    return b[0].sql;
}

struct Case {
    const char* tsql;
    const char* sqlite;
};
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.tsql; }

class TranslateOutput : public ::testing::TestWithParam<Case> {};

TEST_P(TranslateOutput, Is)
{
    EXPECT_EQ(One(GetParam().tsql), GetParam().sqlite) << GetParam().tsql;
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, TranslateOutput,
    ::testing::Values(
        // names
        Case{"select [nazwa], [id] from [dbo].[szablon_trasy]", "SELECT nazwa, id FROM szablon_trasy"},
        Case{"select a from dbo.t", "SELECT a FROM t"},
        Case{"select a from MarvexMDF.dbo.t", "SELECT a FROM t"},
        Case{"select a from MarvexMDF..t", "SELECT a FROM t"},
        Case{"select [nazwa pola], [order], [a\"b], \"key\" from t", "SELECT \"nazwa pola\", \"order\", \"a\"\"b\", \"key\" FROM t"},
        Case{"select [a]]b] from t", "SELECT \"a]b\" FROM t"},
        Case{"select t.a, dbo.t.b from t", "SELECT t.a, t.b FROM t"},
        Case{"select x.* from t x", "SELECT x.* FROM t AS x"},
        Case{"select a limit from t", "SELECT a AS \"limit\" FROM t"},
        Case{"select [true] from t", "SELECT \"true\" FROM t"},
        // top
        Case{"select top 1 id_sesji from sesja", "SELECT id_sesji FROM sesja LIMIT 1"},
        Case{"select distinct top 5 a from t order by a", "SELECT DISTINCT a FROM t ORDER BY a COLLATE PL LIMIT 5"},
        Case{"select top (3) * from t", "SELECT * FROM t LIMIT 3"},
        Case{"select a from t where b in (select top 1 c from u order by c desc)",
             "SELECT a FROM t WHERE b IN (SELECT c FROM u ORDER BY c COLLATE PL DESC LIMIT 1)"},
        // IsNull the function, is null the test
        Case{"select IsNull(a, 0) from t where b is null and c is not null",
             "SELECT ifnull(a, 0) FROM t WHERE b IS NULL AND c IS NOT NULL"},
        Case{"select ISNULL (a,'') from t", "SELECT ifnull(a, '') FROM t"},
        Case{"select a from t where isnull(a, 0) = 0", "SELECT a FROM t WHERE ifnull(a, 0) = 0"},
        // dates
        Case{"select getdate()", "SELECT kyv_getdate()"},
        Case{"select a from t where d >= convert(datetime,'2024-03-05 14:07:09',120)",
             "SELECT a FROM t WHERE d >= kyv_convert_datetime('2024-03-05 14:07:09', 120)"},
        Case{"select CONVERT(DATETIME, N'2024-03-05', 121)", "SELECT kyv_convert_datetime('2024-03-05', 121)"},
        Case{"select cast(sum(cast(x as float)) as datetime) as x from t",
             "SELECT kyv_to_datetime(sum(kyv_to_float(x))) AS x FROM t"},
        Case{"select cast(x as float(53))", "SELECT kyv_to_float(x)"},
        // + is kyv_plus for every binary +, with T-SQL's precedence
        Case{"select a + b", "SELECT kyv_plus(a, b)"},
        Case{"select a + b * c", "SELECT kyv_plus(a, b * c)"},
        Case{"select a * b + c / d", "SELECT kyv_plus(a * b, c / d)"},
        Case{"select a + b - c + d", "SELECT kyv_plus(kyv_plus(a, b) - c, d)"},
        Case{"select a - b + c", "SELECT kyv_plus(a - b, c)"},
        Case{"select (a + b) * c", "SELECT (kyv_plus(a, b)) * c"},
        Case{"select -a + +b", "SELECT kyv_plus(-a, +b)"},
        Case{"select - -1, 2 - -1", "SELECT - -1, 2 - -1"},
        Case{"select a from t where a + 1 > b + 2 and c = 'x' + 'y'",
             "SELECT a FROM t WHERE kyv_plus(a, 1) > kyv_plus(b, 2) AND c = kyv_plus('x', 'y')"},
        Case{"select Replace(', ' + k,'-','')", "SELECT kyv_replace(kyv_plus(', ', k), '-', '')"},
        // literals, comments, glued numbers
        Case{"select N'Łódź', 'it''s', ''", "SELECT 'Łódź', 'it''s', ''"},
        Case{"select 1.5, .5, 1e3, 2.", "SELECT 1.5, .5, 1e3, 2."},
        Case{"select a from t where id = 5AND b = 2", "SELECT a FROM t WHERE id = 5 AND b = 2"},
        Case{"select a from t where id = 5or b = 2", "SELECT a FROM t WHERE id = 5 OR b = 2"},
        Case{"select a from t -- comment ' [\nwhere /* a /* nested */ comment */ b = 1", "SELECT a FROM t WHERE b = 1"},
        Case{"select a--b\nfrom t", "SELECT a FROM t"},
        Case{"select a from t where b = ':x' and c = :c and d = ?", "SELECT a FROM t WHERE b = ':x' AND c = :c AND d = ?"},
        // predicates
        Case{"select a from t where b like 'x%' escape '!' and c not like '[a-c]%'",
             "SELECT a FROM t WHERE b LIKE 'x%' ESCAPE '!' AND c NOT LIKE '[a-c]%'"},
        Case{"select a from t where b in (1, 2) and c not in ('x') and d between 1 and 2 and e not between 3 and 4",
             "SELECT a FROM t WHERE b IN (1, 2) AND c NOT IN ('x') AND d BETWEEN 1 AND 2 AND e NOT BETWEEN 3 AND 4"},
        Case{"select a from t where not (b = 1 or c != 2) and d !< 3 and e !> 4",
             "SELECT a FROM t WHERE NOT (b = 1 OR c <> 2) AND d >= 3 AND e <= 4"},
        Case{"select a from t where exists (select 1 from u where u.x = t.a)",
             "SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.x = t.a)"},
        Case{"select case when a = 1 then 'x' else 'y' end, case b when 1 then 2 end from t",
             "SELECT CASE WHEN a = 1 THEN 'x' ELSE 'y' END, CASE b WHEN 1 THEN 2 END FROM t"},
        // select list, joins, grouping, union, order
        Case{"select total = sum(km), count(*) n, count(distinct a) as 'ile' from t",
             "SELECT sum(km) AS total, count(*) AS n, count(DISTINCT a) AS ile FROM t"},
        Case{"select a from t v join u p on v.x = p.y left outer join w on w.z = v.x cross join q",
             "SELECT a FROM t AS v JOIN u AS p ON v.x = p.y LEFT OUTER JOIN w ON w.z = v.x CROSS JOIN q"},
        Case{"select a from (select b as a from t) d inner join u on u.a = d.a",
             "SELECT a FROM (SELECT b AS a FROM t) AS d INNER JOIN u ON u.a = d.a"},
        Case{"select a, count(*) from t group by a having count(*) > 1",
             "SELECT a, count(*) FROM t GROUP BY a HAVING count(*) > 1"},
        Case{"select a from t union all select b from u union select c from w order by 1",
             "SELECT a FROM t UNION ALL SELECT b FROM u UNION SELECT c FROM w ORDER BY 1"},
        Case{"select a from t order by  a  ASC, b desc", "SELECT a FROM t ORDER BY a COLLATE PL ASC, b COLLATE PL DESC"},
        // writes
        Case{"insert sesja values ('x', 0, 5)", "INSERT INTO sesja (nazwa_dll, id_, id_u) VALUES ('x', 0, 5)"},
        Case{"insert into [dbo].[SESJA] values ('x', 0, 5), ('y', 1, 5)",
             "INSERT INTO SESJA (nazwa_dll, id_, id_u) VALUES ('x', 0, 5), ('y', 1, 5)"},
        Case{"insert into sesja (id_u, nazwa_dll, id_) values (5, 'x', 0)",
             "INSERT INTO sesja (id_u, nazwa_dll, id_) VALUES (5, 'x', 0)"},
        Case{"insert into ustawienia values ('a', '1', 'k', 5, NULL)", "INSERT INTO ustawienia VALUES ('a', '1', 'k', 5, NULL)"},
        Case{"insert into sesja select nazwa_dll, id_, 9 from sesja",
             "INSERT INTO sesja (nazwa_dll, id_, id_u) SELECT nazwa_dll, id_, 9 FROM sesja"},
        Case{"insert into sesja default values", "INSERT INTO sesja DEFAULT VALUES"},
        Case{"update t set a = a + 1, t.b = 'x' where c = 1", "UPDATE t SET a = kyv_plus(a, 1), b = 'x' WHERE c = 1"},
        Case{"delete t where a = 1", "DELETE FROM t WHERE a = 1"},
        Case{"delete from [dbo].t", "DELETE FROM t"}));

TEST(Translate, ConcatenationFollowsTheOperandsTypes)
{
    TestDb db;
    EXPECT_EQ(db.Run("select 1 + 2 * 3, 10 - 2 + 3, 10 - (2 + 3), 'a' + 'b' + 'c', 2 * 3 + '4', 7 % 4 + 1"),
              Rows({"7|11|5|abc|10|4"}));
    EXPECT_EQ(db.Run("select miasto + ' ' + kod_pocz from miasto where id = 1"), Rows({"Poznań 60-001"}));
    // a text meeting a number becomes a number, as T-SQL's type precedence has it
    EXPECT_EQ(db.Run("select id + 100, id + '100', kod_pocz + id from miasto where id = 2"), Rows({"102|102|10117"}));
    EXPECT_EQ(db.Run("select miasto + kod_pocz, kod_pocz + 1 from miasto where id = 3"), Rows({"NULL|NULL"}));
}

TEST(Translate, ConcatenationOfATextWithANumberColumnFailsAsOnTheServer)
{
    TestDb db;
    EXPECT_THROW(db.Run("select miasto + id from miasto where id = 2"), SqlError);
}

TEST(Translate, StatementsFollowEachOtherWithOrWithoutSemicolons)
{
    TestSchema schema;
    Batch b = ado::tsql::Translate("select 1 select 2;;delete from t where a = 1 insert into t values (2) update t set a = 3;", schema);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].kind, StatementKind::Select);
    EXPECT_EQ(b[1].sql, "SELECT 2");
    EXPECT_EQ(b[2].kind, StatementKind::Delete);
    EXPECT_EQ(b[3].kind, StatementKind::Insert);
    EXPECT_EQ(b[4].kind, StatementKind::Update);
    EXPECT_EQ(b[1].sourceOffset, 9u);
    EXPECT_EQ(b[2].sourceOffset, 19u);

    Batch u = ado::tsql::Translate("use [MarvexMDF] select 1", schema);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].sql, "SELECT 1");
    // an INSERT's SELECT ends where the next statement's SELECT begins
    Batch i = ado::tsql::Translate("insert into t (a) select 1 union all select 2 select * from t", schema);
    ASSERT_EQ(i.size(), 2u);
    EXPECT_EQ(i[0].sql, "INSERT INTO t (a) SELECT 1 UNION ALL SELECT 2");
    EXPECT_TRUE(ado::tsql::Translate("  ; -- nothing\n /* at all */ ", schema).empty());
}

TEST(Translate, IfNotExistsBeforeAnInsertOfOneRowBecomesItsCondition)
{
    TestDb db;
    std::string tsql = "IF NOT EXISTS (select 1 from ustawienia where co = 'x') insert into ustawienia (co, wartosc) values ('x', '1')";
    Batch b = db.Translate(tsql);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_FALSE(b[0].guard);
    EXPECT_EQ(b[0].sql,
              "INSERT INTO ustawienia (co, wartosc) SELECT 'x', '1' WHERE NOT EXISTS (SELECT 1 FROM ustawienia WHERE co = 'x')");
    db.Run(tsql);
    db.Run(tsql);
    EXPECT_EQ(db.Native("select count(*) from ustawienia where co = 'x'"), Rows({"1"}));
}

TEST(Translate, OtherGuardedStatementsGetAGuard)
{
    TestDb db;
    std::string del = "if exists (select * from sesja where id_u = 6) delete from sesja where id_u = 5";
    Batch b = db.Translate(del);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_TRUE(b[0].guard);
    EXPECT_TRUE(b[0].guard->runWhenExists);
    EXPECT_EQ(b[0].guard->sql, "SELECT EXISTS (SELECT * FROM sesja WHERE id_u = 6)");
    EXPECT_EQ(b[0].sql, "DELETE FROM sesja WHERE id_u = 5");

    // only the statement right after IF is guarded
    db.Run("if not exists (select * from sesja where id_u = 6) delete from sesja where id_u = 5 delete from sesja where id_u = 6");
    EXPECT_EQ(db.Native("select count(*) from sesja where id_u = 5"), Rows({"4"}));
    EXPECT_EQ(db.Native("select count(*) from sesja where id_u = 6"), Rows({"0"}));
    db.Run(del);
    EXPECT_EQ(db.Native("select count(*) from sesja where id_u = 5"), Rows({"4"}));
    db.Run("if not exists (select * from sesja where id_u = 6) insert into sesja values ('a', 1, 8), ('b', 2, 8)");
    EXPECT_EQ(db.Native("select count(*) from sesja where id_u = 8"), Rows({"2"}));
}

TEST(Translate, PositionalParametersAreMappedThroughSplitsAndMoves)
{
    TestDb db;
    Batch b = db.Translate("select top (?) id_ from sesja where id_u = ? and nazwa_dll = :dll order by id_");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].sql, "SELECT id_ FROM sesja WHERE id_u = ? AND nazwa_dll = :dll ORDER BY id_ COLLATE PL LIMIT ?");
    EXPECT_EQ(b[0].positional, std::vector<int>({1, 0}));
    EXPECT_EQ(db.RunBatch(b, {{"dll", std::string("wirsaki.dll")}}, {2LL, 5LL}), Rows({"0", "12"}));

    std::string guarded = "IF NOT EXISTS (select 1 from ustawienia where co = ?) insert into ustawienia (co, id_u) values (?, ?)"
                          " select co, id_u from ustawienia where id_u = ?";
    Batch g = db.Translate(guarded);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].positional, std::vector<int>({1, 2, 0}));
    EXPECT_EQ(g[1].positional, std::vector<int>({3}));
    std::vector<Value> values = {std::string("q"), std::string("q"), 9LL, 9LL};
    EXPECT_EQ(db.RunBatch(g, {}, values), Rows({"q|9"}));
    EXPECT_EQ(db.RunBatch(g, {}, values), Rows({"q|9"}));

    Batch d = db.Translate("if exists (select 1 from sesja where id_u = ?) delete from sesja where id_u = ?");
    ASSERT_TRUE(d[0].guard);
    EXPECT_EQ(d[0].guard->positional, std::vector<int>({0}));
    EXPECT_EQ(d[0].positional, std::vector<int>({1}));
}

TEST(Translate, InsertWithoutAColumnListFillsTheColumnsButTheIdentity)
{
    TestDb db;
    db.Run("insert into sesja values ('x.dll', 3, 9)");
    EXPECT_EQ(db.Native("select nazwa_dll, id_, id_u from sesja where id_u = 9"), Rows({"x.dll|3|9"}));
    EXPECT_THROW(db.Run("insert into sesja values ('x.dll', 3)"), SqlError);
}

TEST(Translate, OrderByUsesThePolishCollationAlsoForComputedTexts)
{
    TestDb db;
    EXPECT_EQ(db.Run("select miasto + '' as m from miasto where id in (1, 2, 3, 4) order by m"),
              Rows({"Berlin", "Łódź", "Poznań", "Warszawa"}));
    EXPECT_EQ(db.Run("select miasto from miasto where id in (1, 4) union select 'Lublin' order by miasto"),
              Rows({"Lublin", "Łódź", "Poznań"}));
    EXPECT_EQ(db.Run("select id from miasto where id < 4 order by 1 desc"), Rows({"3", "2", "1"}));
}

struct Refused {
    const char* tsql;
    const char* construct;
    int line;
    int column;
};
std::ostream& operator<<(std::ostream& os, const Refused& r) { return os << r.tsql; }

class TranslateRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(TranslateRefuses, NamingTheConstructAndWhere)
{
    const Refused& r = GetParam();
    try {
        ado::tsql::Translate(r.tsql, TestSchema());
        ADD_FAILURE() << "translated: " << r.tsql;
    } catch (const TranslateError& e) {
        EXPECT_EQ(e.Construct(), r.construct) << e.what();
        EXPECT_EQ(e.Line(), r.line) << e.what();
        EXPECT_EQ(e.Column(), r.column) << e.what();
        std::string where = "at line " + std::to_string(r.line) + ", column " + std::to_string(r.column);
        EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(r.construct), std::string::npos) << e.what();
        EXPECT_EQ(e.ClassName(), "TranslateError");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Unknown, TranslateRefuses,
    ::testing::Values(
        Refused{"exec PUsunW 1", "EXEC", 1, 1},
        Refused{"execute PUsunW", "EXECUTE", 1, 1},
        Refused{"select 1\ndeclare @x int", "DECLARE", 2, 1},
        Refused{"goto koniec", "GOTO", 1, 1},
        Refused{"while 1 = 1 select 1", "WHILE", 1, 1},
        Refused{"begin tran", "BEGIN", 1, 1},
        Refused{"select 1 commit", "COMMIT", 1, 10},
        Refused{"set nocount on", "SET", 1, 1},
        Refused{"create table x (a int)", "CREATE", 1, 1},
        Refused{"with c as (select 1 a) select * from c", "WITH", 1, 1},
        Refused{"koniec: select 1", "koniec (not a statement)", 1, 1},
        Refused{"select * into kopia from t", "SELECT ... INTO", 1, 10},
        Refused{"select top (10) percent * from t", "TOP ... PERCENT", 1, 17},
        Refused{"select top 10 with ties * from t order by a", "TOP ... WITH TIES", 1, 15},
        Refused{"select top x from t", "TOP x", 1, 12},
        Refused{"select a from t union select top 1 b from u", "TOP", 1, 30},
        Refused{"select top 1 a from t union select b from u", "TOP", 1, 8},
        Refused{"select convert(datetime, '05.03.2024', 104)", "CONVERT style 104", 1, 40},
        Refused{"select convert(datetime, '2024-03-05')", "CONVERT to datetime without a style (depends on the server's language)", 1, 8},
        Refused{"select convert(varchar(10), d, 120) from t", "CONVERT to varchar(10)", 1, 16},
        Refused{"select cast(a as int) from t", "CAST to int", 1, 18},
        Refused{"select cast(a as real) from t", "CAST to real", 1, 18},
        Refused{"select len(a) from t", "function len", 1, 8},
        Refused{"select datediff(day, a, b) from t", "function datediff", 1, 8},
        Refused{"select avg(km) from t", "function avg", 1, 8},
        Refused{"select dbo.f(a) from t", "function dbo.f", 1, 8},
        Refused{"select row_number() over (order by a) from t", "function row_number", 1, 8},
        Refused{"select count(*) over () from t", "OVER (window function)", 1, 17},
        Refused{"select IsNull(a) from t", "IsNull with 1 argument(s)", 1, 8},
        Refused{"select current_timestamp", "CURRENT_TIMESTAMP", 1, 8},
        Refused{"select a from t with (nolock)", "table hint WITH (...)", 1, 17},
        Refused{"select a from t (nolock)", "table hint or table-valued function", 1, 17},
        Refused{"select a from t cross apply f(a) x", "CROSS APPLY", 1, 17},
        Refused{"select a from sys.objects", "schema sys", 1, 15},
        Refused{"select a from other.dbo.t", "database other", 1, 15},
        Refused{"select a from s.d.dbo.t", "four-part name (linked server)", 1, 15},
        Refused{"select @x", "@x", 1, 8},
        Refused{"select * from #tmp", "#tmp", 1, 15},
        Refused{"select 0x1F", "0x1F", 1, 8},
        Refused{"select a & 1 from t", "bitwise operator &", 1, 10},
        Refused{"select a from t where (b = 1) + 1", "condition used as a value", 1, 23},
        Refused{"select a = 1 from t where b = 1 = 1", "=", 1, 33},
        Refused{"select ~a from t", "bitwise operator ~", 1, 8},
        Refused{"select a from t where b = any (select c from u)", "ANY (subquery)", 1, 27},
        Refused{"update t set a = 1 from t join u on u.x = t.x", "UPDATE ... FROM", 1, 20},
        Refused{"update top (1) t set a = 1", "UPDATE TOP", 1, 8},
        Refused{"delete from t from t join u on u.x = t.x", "DELETE ... FROM ... FROM", 1, 15},
        Refused{"insert into t (a) output inserted.a values (1)", "OUTPUT", 1, 19},
        Refused{"insert into t exec p", "INSERT ... EXEC", 1, 15},
        Refused{"IF 1 = 1 select 1", "IF with a condition other than [NOT] EXISTS (...)", 1, 1},
        Refused{"IF EXISTS (select 1) BEGIN select 2 END", "IF ... BEGIN ... END block", 1, 22},
        Refused{"IF EXISTS (select 1) select 2 ELSE select 3", "IF ... ELSE", 1, 31},
        Refused{"IF EXISTS (select 1) IF EXISTS (select 2) select 3", "nested IF", 1, 22},
        Refused{"use master", "USE master (another database)", 1, 1},
        Refused{"select a from t where b = 1 order by a offset 5 rows", "offset (not a statement)", 1, 40},
        Refused{"select 'abc", "'", 1, 8},
        Refused{"select [abc", "[", 1, 8},
        Refused{"select 1 /* open", "/*", 1, 10},
        Refused{"select a from t where\n  b = 1 and c = `x`", "`", 2, 17},
        Refused{"select 'a\x01'", "control character", 1, 10},
        Refused{"select a from t where b = :", ":", 1, 27},
        Refused{"select a from t order by a collate Polish_CI_AS", "COLLATE", 1, 28},
        Refused{"select a from t for xml auto", "FOR XML", 1, 17},
        Refused{"select a from t option (maxdop 1)", "OPTION (query hints)", 1, 17}));

struct BadSyntax {
    const char* tsql;
    const char* found;
};
std::ostream& operator<<(std::ostream& os, const BadSyntax& b) { return os << b.tsql; }

class TranslateSyntax : public ::testing::TestWithParam<BadSyntax> {};

TEST_P(TranslateSyntax, IsRefusedNamingWhatWasFound)
{
    try {
        ado::tsql::Translate(GetParam().tsql, TestSchema());
        ADD_FAILURE() << "translated: " << GetParam().tsql;
    } catch (const TranslateError& e) {
        EXPECT_EQ(e.Construct(), GetParam().found) << e.what();
        EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TranslateSyntax,
    ::testing::Values(BadSyntax{"select from t", "from"}, BadSyntax{"select (1", "end of text"},
                      BadSyntax{"select 1 +", "end of text"}, BadSyntax{"insert into t", "end of text"},
                      BadSyntax{"delete from", "end of text"}, BadSyntax{"select a = from t", "from"},
                      BadSyntax{"select a from t where b", "b"}, BadSyntax{"select a from t where b = 1 = 2", "="},
                      BadSyntax{"select 1 )", ")"},
                      BadSyntax{"update t set a += 1", "+"}, BadSyntax{"select a, from t", "from"},
                      BadSyntax{"select * from t join u", "end of text"}, BadSyntax{"select a from t where a not b", "a"}));

TEST(Translate, DeepNestingIsRefusedNotOverflowed)
{
    std::string deep = "select " + std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_THROW(ado::tsql::Translate(deep, TestSchema()), TranslateError);
    std::string minus = "select " + std::string(5000, '-') + "1";
    EXPECT_THROW(ado::tsql::Translate(minus, TestSchema()), TranslateError);
    std::string nots = "select 1 where " + std::string(0, ' ');
    for (int i = 0; i < 3000; ++i)
        nots += "not ";
    EXPECT_THROW(ado::tsql::Translate(nots + "1 = 1", TestSchema()), TranslateError);
    // a long flat chain is no nesting of the T-SQL text
    std::string chain = "select 1";
    for (int i = 0; i < 2000; ++i)
        chain += " + 1";
    EXPECT_NO_THROW(ado::tsql::Translate(chain, TestSchema()));
}

TEST(Translate, DatabaseNameComesFromTheSchema)
{
    class Other : public TestSchema {
    public:
        bool IsCurrentDatabase(std::string_view name) const override { return name == "Probe"; }
    };
    EXPECT_TRUE(ado::tsql::Translate("use Probe", Other()).empty());
    EXPECT_THROW(ado::tsql::Translate("use [MarvexMDF]", Other()), TranslateError);
    EXPECT_TRUE(ado::tsql::Translate("use [MarvexMDF]", ado::tsql::NoSchema()).empty());
    EXPECT_EQ(ado::tsql::Translate("insert into sesja values (1)", ado::tsql::NoSchema())[0].sql, "INSERT INTO sesja VALUES (1)");
}

TEST(ProcedureName, IsTheNameWithoutSchemaAndGroup)
{
    EXPECT_EQ(ado::tsql::ProcedureName("PUsunW;1"), "PUsunW");
    EXPECT_EQ(ado::tsql::ProcedureName("[dbo].[PZapSzablTrasy];1"), "PZapSzablTrasy");
    EXPECT_EQ(ado::tsql::ProcedureName(" PPobTlumacz "), "PPobTlumacz");
    EXPECT_EQ(ado::tsql::ProcedureName("dbo.PCanDel ; 1"), "PCanDel");
    for (const char* bad : {"PUsunW;2", "PUsunW;", "exec PUsunW", "PUsunW;1 x", "sys.p;1", "", "a.b.c", "select"})
        EXPECT_THROW(ado::tsql::ProcedureName(bad), TranslateError) << bad;
}

}  // namespace
