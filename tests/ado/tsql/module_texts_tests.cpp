// Every SQL text of the module, translated and run on the test database, with its result checked.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "module_texts.h"
#include "tsql_test_db.h"

using namespace tsqltest;

namespace {

std::vector<std::string> Column(const Rows& rows, std::size_t index)
{
    std::vector<std::string> out;
    for (const std::string& r : rows) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < index; ++i)
            start = r.find('|', start) + 1;
        out.push_back(r.substr(start, r.find('|', start) - start));
    }
    return out;
}

Rows Sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

class ModuleTexts : public ::testing::Test {
protected:
    TestDb db;
};

TEST_F(ModuleTexts, EveryTextTranslatesAndPrepares)
{
    for (const ModuleText& t : AllModuleTexts()) {
        SCOPED_TRACE(t.where + ": " + t.sql);
        ado::tsql::Batch batch;
        ASSERT_NO_THROW(batch = db.Translate(t.sql));
        for (const ado::tsql::Statement& s : batch) {
            EXPECT_EQ(s.sql.find('\x01'), std::string::npos);
            sqlite3_finalize(db.Prepare(s.sql));
            if (s.guard)
                sqlite3_finalize(db.Prepare(s.guard->sql));
        }
    }
}

TEST_F(ModuleTexts, CurrentUserLogin)
{
    EXPECT_EQ(db.Run(CurrentUserLoginSql(), {{"id_u", 2LL}}), Rows({"2|jkowalski|Kowalski Jan (jkowalski)"}));
    EXPECT_EQ(db.Run(CurrentUserLoginSql(), {{"id_u", 9LL}}), Rows());
}

TEST_F(ModuleTexts, RightsQueryWithItsFourthLine)
{
    Params user{{"id_u", 2LL}};
    EXPECT_EQ(db.Run(RightsSql(RightsLine("urbis.dll")), user), Rows({"1|urbis.dll|U1"}));
    EXPECT_EQ(db.Run(RightsSql(RightsLine("QJ_SKANBUF")), user), Rows({"7|skanbuf.dll|QJ_SKANBUF"}));
    EXPECT_EQ(Sorted(db.Run(RightsSql(""), user)),
              Rows({"1|urbis.dll|U1", "3|wirsaki.dll|W1", "7|skanbuf.dll|QJ_SKANBUF"}));
}

TEST_F(ModuleTexts, CompanyAndControlPeriod)
{
    EXPECT_EQ(db.Run(CompanyNameSql(3)), Rows({"Przedsiębiorstwo Transportowe Łódź|PT-Łódź"}));
    EXPECT_EQ(db.Run(CompanyNameSql(4)), Rows({"Inna|NULL"}));
    EXPECT_EQ(db.Run(ControlPeriodSql(3)), Rows({"45290.0|45655.99999"}));
    EXPECT_EQ(db.Run(ControlPeriodSql(5)), Rows());
}

TEST_F(ModuleTexts, TranslatedFormsMatchTheModuleNameInAnyCase)
{
    Rows two = {"Tedycja_wirsaka_form", "Tlista_wirsaki_form"};
    EXPECT_EQ(Sorted(db.Run(TranslatedFormsSql("wirsaki.dll"))), two);
    // the row stored as "WIRSAKI.DLL" matches too, and distinct keeps its form once
    EXPECT_EQ(db.Run("select count(*) from element where nazwa_dll like 'wirsaki.dll'"), Rows({"3"}));
    EXPECT_EQ(Sorted(db.Run(TranslatedFormsSql("Wirsaki.DLL"))), two);
    EXPECT_EQ(db.Run(TranslatedFormsSql("urbis.dll")), Rows({"Tkolumny_form"}));
    EXPECT_EQ(db.Run(TranslatedFormsSql("lexoni.dll")), Rows());
}

TEST_F(ModuleTexts, UseOfTheHostDatabaseIsNoStatement)
{
    EXPECT_TRUE(db.Translate(UseSql()).empty());
    EXPECT_TRUE(db.Translate("USE MarvexMDF").empty());
    EXPECT_TRUE(db.Translate("use [marvexmdf];").empty());
}

TEST_F(ModuleTexts, LinkedFilesOfARecord)
{
    EXPECT_EQ(db.Run(LinkedFilesSql(), {{"tabela", 5LL}, {"id_", 7LL}}), Rows({"1|5|7|PT\\a.pdf|NULL|2"}));
    EXPECT_EQ(db.Run(LinkedFilesSql(), {{"tabela", 5LL}, {"id_", 9LL}}), Rows());
}

// The user id is followed directly by "AND": "...id_u = 5AND typ in (...".
TEST_F(ModuleTexts, SettingsResetWithTheNumberGluedToAnd)
{
    std::string sql = ResetSettingsSql(5, "Tlista_wirsaki_form", "YRB_wirsaki", "frame_list");
    ASSERT_NE(sql.find("5AND"), std::string::npos);
    db.Run(sql);
    EXPECT_EQ(db.Native("select typ, menu from ust_form where id_u = 5 order by typ"),
              Rows({"TColumn|frame_other", "TDateTimePicker|frame_list"}));
    EXPECT_EQ(db.Native("select count(*) from ust_form where id_u = 6"), Rows({"1"}));
}

TEST_F(ModuleTexts, SessionRowsOfTheList)
{
    EXPECT_EQ(db.Run(SessionIdsSql(5, "wirsaki.dll")), Rows({"0", "12", "14"}));
    EXPECT_EQ(db.Run(SessionOwnRowSql(5, "wirsaki.dll")), Rows({"1"}));
    EXPECT_EQ(db.Run(SessionOwnRowSql(7, "wirsaki.dll")), Rows());
    EXPECT_EQ(db.Run(SessionAnySql(5, "urbis.dll")), Rows({"4"}));

    // three values into a table whose identity column the server numbers
    db.Run(SessionInsertSql("wirsaki.dll", 0, 7));
    EXPECT_EQ(db.Native("select id_sesji, nazwa_dll, id_, id_u from sesja where id_u = 7"), Rows({"6|wirsaki.dll|0|7"}));
    EXPECT_EQ(db.Run(SessionOwnRowSql(7, "wirsaki.dll")), Rows({"6"}));

    db.Run(SessionDeleteSql(5, "wirsaki.dll"));
    EXPECT_EQ(db.Native("select nazwa_dll, id_u from sesja where id_u in (5, 6) order by id_sesji"),
              Rows({"urbis.dll|5", "wirsaki.dll|6"}));
}

TEST_F(ModuleTexts, SessionDeleteOfTheTachographListKeepsEditorRows)
{
    db.Exec("INSERT INTO sesja (nazwa_dll, id_, id_u) VALUES ('mirnel.dll', 0, 5), ('mirnel.dll', 3, 5)");
    db.Run(SessionDeleteSql(5, "mirnel.dll"));
    EXPECT_EQ(db.Native("select id_ from sesja where nazwa_dll = 'mirnel.dll'"), Rows({"3"}));
}

TEST_F(ModuleTexts, SessionRowsOfAnEditor)
{
    EXPECT_EQ(db.Run(EditorSessionSql(5, "wirsaki.dll", 12)), Rows({"2"}));
    EXPECT_EQ(db.Run(EditorSessionSql(5, "wirsaki.dll", 21)), Rows());
    db.Run(SessionInsertSql("wirsaki.dll", 21, 5));
    EXPECT_EQ(db.Run(EditorSessionSql(5, "wirsaki.dll", 21)), Rows({"6"}));
    db.Run(EditorSessionDeleteSql(5, "wirsaki.dll", 12));
    EXPECT_EQ(db.Run(SessionIdsSql(5, "wirsaki.dll")), Rows({"0", "14", "21"}));
}

TEST_F(ModuleTexts, DateFilteredListWithItsTokensReplaced)
{
    TDateTime from = EncodeDate(2024, 3, 4);
    TDateTime to = EncodeDate(2024, 3, 15) + 0.99999;
    std::string upper = FormatSqlDateTime(to);
    EXPECT_EQ(upper, " convert(datetime,'2024-03-15 23:59:59',120) ");
    std::string sql = WithDateTokens(DateListTemplate(), from, upper);
    EXPECT_NE(sql.find(">= 45353 "), std::string::npos);

    EXPECT_EQ(Column(db.Run(WithDateTokens(DateListTemplate(), from, "65535")), 0), Rows({"1", "3", "2"}));
    EXPECT_EQ(Column(db.Run(WithDateTokens(DateListTemplate(), from, "1000000")), 0), Rows({"1", "3", "2"}));
    EXPECT_EQ(Column(db.Run(sql), 0), Rows({"1", "3"}));
    EXPECT_EQ(Column(db.Run(WithDateTokens(SwitchedDateListTemplate(), from, upper)), 0), Rows({"2", "3"}));
}

TEST_F(ModuleTexts, FitDoneMarker)
{
    EXPECT_EQ(db.Run(FitDoneQuerySql("lista_wirsaki_form_", 5)), Rows({"1"}));
    EXPECT_EQ(db.Run(FitDoneQuerySql("lista_wirsaki_form_", 6)), Rows());
    db.Run(FitDoneInsertSql("lista_wirsaki_form_", 6));
    EXPECT_EQ(db.Native("select co, wartosc, kod, id_u, id_f from ustawienia where id_u = 6"),
              Rows({"lista_wirsaki_form_|1|ramka_lista_fr|6|NULL"}));
    EXPECT_EQ(db.Run(FitDoneQuerySql("lista_wirsaki_form_", 6)), Rows({"1"}));
}

TEST_F(ModuleTexts, SummaryOfTheRouteListWithAPhrase)
{
    std::string condition = PhraseCondition({"nazwa", "#id"}, "KRAKÓW", false);
    EXPECT_EQ(condition, "(nazwa like '%KRAKÓW%' )");
    std::string sql = BuildSummarySql(RouteListSql(), {"km"}, condition);
    EXPECT_EQ(sql,
              "select sum(km) as km from VListaSzablTras\r\nwhere id_m_skad is not null and czy_duza = 0\r\n and ((nazwa like "
              "'%KRAKÓW%' )) ");
    // "Warszawa - Kraków" only: like folds case of Polish letters too
    EXPECT_EQ(db.Run(sql), Rows({"295"}));
    EXPECT_EQ(db.Run(BuildSummarySql(RouteListSql(), {"km"}, "")), Rows({"845"}));
}

TEST_F(ModuleTexts, SummaryOfTheExampleList)
{
    std::string sql = BuildSummarySql("select * from VListaZlecen order by nazwa", {"km"}, "id > 5");
    EXPECT_EQ(sql, "select sum(km) as km from VListaZlecen  where id > 5 ");
    EXPECT_EQ(db.Run(sql), Rows({"NULL"}));
    EXPECT_EQ(db.Run(BuildSummarySql("select * from VListaZlecen order by nazwa", {"km"}, "id > 1")), Rows({"297"}));
    std::string numeric = BuildSummarySql("select * from VListaZlecen", {"km"}, PhraseCondition({"nazwa", "#id"}, "2", true));
    EXPECT_EQ(numeric, "select sum(km) as km from VListaZlecen where (nazwa like '%2%'  or id=2) ");
    EXPECT_EQ(db.Run(numeric), Rows({"250"}));
}

TEST_F(ModuleTexts, SummaryWithADurationColumn)
{
    std::string sql = BuildSummarySql(WithDateTokens(DateListTemplate(), EncodeDate(2024, 3, 4), "65535"), {"km", "czas_trw"}, "");
    const std::string columns = "select cast(sum(cast(czas_trw as float)) as datetime) as czas_trw ,sum(km) as km from ";
    EXPECT_EQ(sql.substr(0, columns.size()), columns);
    Rows rows = db.Run(sql);
    ASSERT_EQ(rows.size(), 1u);
    // 1 h 20 min + 2 h 50 min (+ NULL) = 4 h 10 min
    EXPECT_NEAR(std::stod(Column(rows, 0)[0]), (4 * 60 + 10) / 1440.0, 1e-12);
    EXPECT_EQ(Column(rows, 1)[0], "390");
}

TEST_F(ModuleTexts, LeasingAndTableNumber)
{
    EXPECT_EQ(db.Run(LeasingSql(7)), Rows({"11"}));
    EXPECT_EQ(db.Run(LeasingSql(8)), Rows());
    EXPECT_EQ(db.Run(TableNumberSql("samochod")), Rows({"8"}));
    EXPECT_EQ(db.Run(TableNumberSql("SAMOCHOD")), Rows({"8"}));
    EXPECT_EQ(db.Run(TableNumberSql("kierowca")), Rows({"5"}));
}

TEST_F(ModuleTexts, PrintColumnSetStoreReadAndForget)
{
    const std::string o = "frame_list", u = "5";
    EXPECT_EQ(db.Run(PrintColumnsSql(o, u)), Rows());

    db.Run(StorePrintColumnsSql(o, u, {{"nazwa", "120", "0"}, {"km", "40", "1"}}));
    EXPECT_EQ(db.Run(PrintColumnsSql(o, u)), Rows({"nazwa|120", "km|40"}));
    // quoted numbers land as numbers in the integer columns
    EXPECT_EQ(db.Native("select typeof(kolejnosc), typeof(id_u) from ust_form where typ = 'columns' and nazwa = 'km'"),
              Rows({"integer|integer"}));

    db.Run(StorePrintColumnsSql(o, u, {{"km", "50", "0"}, {"opis", "200", "1"}, {"nazwa", "90", "2"}}));
    EXPECT_EQ(db.Run(PrintColumnsSql(o, u)), Rows({"km|50", "opis|200", "nazwa|90"}));
    EXPECT_EQ(db.Native("select count(*) from ust_form where nazwa = 'check' and typ = 'columns'"), Rows({"1"}));

    db.Run(StorePrintColumnsSql(o, u, {}));
    EXPECT_EQ(db.Run(PrintColumnsSql(o, u)), Rows());
    EXPECT_EQ(db.Native("select nazwa, formularz, id_u from ust_form where typ = 'columns'"), Rows({"check|frame_list|5"}));

    db.Run(StorePrintColumnsSql(o, "6", {{"km", "40", "0"}}));
    db.Run(ForgetPrintColumnsSql(o, u));
    EXPECT_EQ(db.Native("select count(*) from ust_form where typ = 'columns' and id_u = 5"), Rows({"0"}));
    EXPECT_EQ(db.Run(PrintColumnsSql(o, "6")), Rows({"km|40"}));
}

TEST_F(ModuleTexts, PrintColumnStoreBatchShape)
{
    ado::tsql::Batch b = db.Translate(StorePrintColumnsSql("f", "5", {{"a", "1", "0"}, {"b", "2", "1"}}));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].kind, ado::tsql::StatementKind::Insert);
    EXPECT_FALSE(b[0].guard);  // folded into the INSERT
    EXPECT_EQ(b[0].sql,
              "INSERT INTO ust_form (nazwa, typ, formularz, id_u) SELECT 'check', 'columns', 'f', '5' WHERE NOT EXISTS (SELECT "
              "nazwa FROM ust_form WHERE nazwa = 'check' AND typ = 'columns' AND formularz = 'f' AND id_u = '5')");
    EXPECT_EQ(b[1].kind, ado::tsql::StatementKind::Delete);
    EXPECT_EQ(b[2].sql,
              "INSERT INTO ust_form (nazwa, napis, typ, formularz, kolejnosc, id_u) SELECT 'a', '1', 'columns', 'f', '0', '5' "
              "UNION ALL SELECT 'b', '2', 'columns', 'f', '1', '5'");
}

TEST_F(ModuleTexts, UserNames)
{
    EXPECT_EQ(db.Run(UserNamesSql()), Rows({"Standard User ((StandardUser))", "Kowalski Jan (jkowalski)"}));
}

TEST_F(ModuleTexts, DocumentsCheckTakesOneRow)
{
    EXPECT_EQ(db.Run(DocumentsCheckSql("tabela = 5", 7)), Rows({"1|PT\\a.pdf|5|7"}));
    EXPECT_EQ(db.Run(DocumentsCheckSql("tabela = 5", 9)), Rows());
    EXPECT_EQ(db.Run(DocumentsCheckSql("(tabela=8 or tabela=0)", 7)), Rows({"3|PT\\c.pdf|8|7"}));
}

TEST_F(ModuleTexts, FilesOfARecord)
{
    EXPECT_EQ(Column(db.Run(FilesSql(false), {{"tabela", 5LL}, {"id_", 7LL}}), 0), Rows({"1"}));
    EXPECT_EQ(Column(db.Run(FilesSql(true), {{"tabela", 8LL}, {"id_", 7LL}}), 0), Rows({"3", "4"}));
}

TEST_F(ModuleTexts, RouteListInPolishOrder)
{
    Rows rows = db.Run(RouteListSql());
    EXPECT_EQ(Column(rows, 1), Rows({"Berlin - Poznań", "Lublin - Radom", "Łódź - Gdańsk", "Mława - Płock", "Warszawa - Kraków"}));
    EXPECT_EQ(Column(rows, 0), Rows({"2", "6", "5", "7", "1"}));
}

TEST_F(ModuleTexts, CityListBuildsItsCaptionWithPlus)
{
    EXPECT_EQ(db.Run(CityListSql(1, false)), Rows({"Berlin (D, 10115)|2|2|10115|Berlin|Berlin",
                                                   "Łódź (PL, 90-001)|4|1|90-001|Łódź|Łódź",
                                                   "Poznań (PL, 60-001)|1|1|60-001|Poznań|Poznań",
                                                   "Warszawa (PL)|3|1|NULL|Warszawa|Warszawa"}));
    EXPECT_EQ(Column(db.Run(CityListSql(1, true)), 0),
              Rows({"Berlin (D, 10115)", "Łódź (PL, 90001)", "Poznań (PL, 60001)", "Warszawa (PL)"}));
    EXPECT_EQ(Column(db.Run(CityListSql(2, false)), 0), Rows({"Posen (PL, 60-001)"}));
}

TEST_F(ModuleTexts, GpsObjectsWithTheCommentAtTheEndOfTheFirstLine)
{
    EXPECT_EQ(Column(db.Run(GpsObjectsSql(), {{"id_jezyka", 1LL}}), 1), Rows({"Autostrada A2", "Baza Łódź", "Parking Stryków"}));
    EXPECT_EQ(Column(db.Run(GpsObjectsSql(), {{"id_jezyka", 2LL}}), 0), Rows({"4"}));
}

TEST_F(ModuleTexts, PlacesReadAndTrimmed)
{
    EXPECT_EQ(db.Run(PlacesSql(), {{"id", 1LL}}), Rows({"3|11|0", "1|50|1", "5|11|2"}));
    db.Run(TrimPlacesSql(), {{"id", 1LL}, {"numer", 0LL}});
    EXPECT_EQ(db.Run(PlacesSql(), {{"id", 1LL}}), Rows({"3|11|0"}));
    EXPECT_EQ(db.Run(PlacesSql(), {{"id", 2LL}}).size(), 2u);
}

}  // namespace
