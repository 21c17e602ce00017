// Every SQL text the module sends, as the texts tests compose it, translated and run on a fresh
// copy of the real host database (schema and demo data), with its answer checked where that is
// cheap. The texts tests wrote them against a small fixture database; this is where a text, the
// translator or the schema would show that they do not fit the host the module really runs on.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "hostdb_fixture.h"
#include "module_texts.h"

using namespace tsqltest;

namespace {

using Params = std::map<std::string, Variant>;
using Rows = std::vector<std::string>;

// Objects of the texts tests' fixture that the host's database does not have, and why. The texts
// that name them are run in the real host's form by their own tests below.
const std::map<std::string, std::string>& FixtureOnlyObjects()
{
    static const std::map<std::string, std::string> objects = {
        // The module writes only the rights query's fourth line; the first three are the host's,
        // which selects from "uprawnienia".
        {"prawa", "the host's rights query"},
        // The list frame's date tokens and summaries on the fixture's own list; the route segment
        // list has neither date tokens nor summary columns.
        {"VListaZlecen", "a list of the fixture"},
    };
    return objects;
}

// The fixture-only object a text names after "from", "" when none.
std::string FixtureOnlyObjectOf(const std::string& sql)
{
    for (const auto& [object, reason] : FixtureOnlyObjects())
        if (sql.find("from " + object + "\r\n") != std::string::npos || sql.find("from " + object + " ") != std::string::npos)
            return object;
    return "";
}

// A value as the texts tests print it: integers plainly, Null as "NULL".
std::string Text(const Variant& v)
{
    if (v.IsNull() || v.IsEmpty())
        return "NULL";
    return v.AsString();
}

class ModuleTextsOnHostSchema : public hostdbtest::HostDbTest {
protected:
    // A module text through the translator, its ":name" parameters bound by name (a name the
    // map lacks binds Null, as an unset parameter does).
    TSqlResult Run(const std::string& sql, const Params& params = {})
    {
        TParameters scratch;
        std::vector<String> names;
        String text = scratch.ParseSQL(sql, false, &names);
        std::vector<Variant> values;
        for (const String& name : names) {
            auto it = params.find(name);
            values.push_back(it == params.end() ? Variant::Null() : it->second);
        }
        return connection->Run(text, values);
    }
    // The rows, each as its values joined with "|".
    Rows Answer(const std::string& sql, const Params& params = {})
    {
        Rows rows;
        for (const auto& row : Run(sql, params).rows) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i)
                line += (i ? "|" : "") + Text(row[i]);
            rows.push_back(line);
        }
        return rows;
    }
    Rows Column(const std::string& sql, const std::string& column, const Params& params = {})
    {
        TSqlResult r = Run(sql, params);
        Rows out;
        for (std::size_t c = 0; c < r.columns.size(); ++c)
            if (r.columns[c] == column) {
                for (const auto& row : r.rows)
                    out.push_back(Text(row[c]));
                return out;
            }
        ADD_FAILURE() << "no column " << column << " in " << sql;
        return out;
    }
    // The same question asked without the translator, as SQLite SQL.
    Rows Native(const std::string& sql)
    {
        Rows rows;
        for (const auto& row : connection->RunNative(sql).rows) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i)
                line += (i ? "|" : "") + Text(row[i]);
            rows.push_back(line);
        }
        return rows;
    }
};

// Parameter values for the texts that have parameters: a user, a vehicle's documents, a
// language, a route segment.
const Params& TypicalParameters()
{
    static const Params params = {{"id_u", Variant(1)}, {"tabela", Variant(8)},  {"id_", Variant(5)},
                                  {"id_jezyka", Variant(1)}, {"id", Variant(1)}, {"numer", Variant(2)}};
    return params;
}

TEST_F(ModuleTextsOnHostSchema, EveryTextRunsUnlessItNamesAFixtureOnlyObject)
{
    std::set<std::string> met;
    for (const ModuleText& t : AllModuleTexts()) {
        SCOPED_TRACE(t.where + ": " + t.sql);
        const std::string object = FixtureOnlyObjectOf(t.sql);
        connection->BeginTrans();
        if (!object.empty()) {
            met.insert(object);
            // Kept honest: once the host has the object, the text belongs to the other arm.
            EXPECT_THROW(Run(t.sql, TypicalParameters()), EOleException);
        } else {
            EXPECT_NO_THROW(Run(t.sql, TypicalParameters()));
        }
        if (connection->InTransaction())
            connection->RollbackTrans();
    }
    for (const auto& [object, reason] : FixtureOnlyObjects())
        EXPECT_TRUE(met.count(object)) << object << " (" << reason << ") is named by no module text any more";
}

// ---- function library ----

TEST_F(ModuleTextsOnHostSchema, CurrentUserLoginAndName)
{
    struct Case {
        int user;
        Rows login;
        Rows name;
    };
    const Case cases[] = {{1, {"admin"}, {"Kowalski Jan (admin)"}},
                          {2, {"(StandardUser)"}, {"(StandardUser)"}},
                          {99, {}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(Column(CurrentUserLoginSql(), "uzytkownik", {{"id_u", Variant(c.user)}}), c.login);
        EXPECT_EQ(Column(CurrentUserLoginSql(), "nazwisko_imie_login", {{"id_u", Variant(c.user)}}), c.name);
    }
}

// The host's own rights query object with the module's fourth line, opened as the module opens it.
TEST_F(ModuleTextsOnHostSchema, RightsQueryOfTheHostWithTheModulesFourthLine)
{
    TOwned<TADOQuery> rights(hostdb::CreateRightsQuery(connection.get()));
    ASSERT_EQ(rights->SQL()->Count(), 4);
    EXPECT_EQ(rights->SQL()->Strings(3), "");
    struct Case {
        int user;
        std::string name;
        Rows fl;
    };
    const Case cases[] = {
        {1, "urbis.dll", {"1"}}, {2, "urbis.dll", {"0"}},   {1, "QJ_SKANBUF", {"1"}},
        {2, "QJ_SKANBUF", {}},   {1, "WIRSAKI.DLL", {"1"}}, {1, "brak.dll", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " " + c.name);
        rights->Close();
        rights->Parameters()->ParamByName("id_u")->SetValue(Variant(c.user));
        rights->SQL()->Put(3, RightsLine(c.name));
        rights->Open();
        Rows fl;
        for (rights->First(); !rights->Eof(); rights->Next())
            fl.push_back(rights->FieldByName("fl")->AsString());
        EXPECT_EQ(fl, c.fl);
    }
    rights->Close();
    rights->SQL()->Put(3, "");
    rights->Open();
    EXPECT_EQ(rights->RecordCount(), 3);
}

TEST_F(ModuleTextsOnHostSchema, CompanyNameAndControlPeriod)
{
    EXPECT_EQ(Answer(CompanyNameSql(1)), Rows({"KYV Systemy Transportowe Sp. z o.o.|KYV"}));
    EXPECT_EQ(Answer(CompanyNameSql(3)), Rows({"Przedsiębiorstwo Handlowo-Usługowe Zielony Gaj Spółka Jawna|NULL"}));
    EXPECT_EQ(Answer(CompanyNameSql(99)), Rows());
    // Day numbers of the server: 45290 is 2024-01-01.
    TSqlResult period = Run(ControlPeriodSql(1));
    ASSERT_EQ(period.rows.size(), 1u);
    EXPECT_EQ(period.declaredTypes, (std::vector<String>{"datetime", "datetime"}));
    EXPECT_DOUBLE_EQ(period.rows[0][0].AsDouble(), 45290);
    EXPECT_DOUBLE_EQ(period.rows[0][1].AsDouble(), 45655);
    EXPECT_EQ(Answer(ControlPeriodSql(3)), Rows());
}

TEST_F(ModuleTextsOnHostSchema, TranslatedWindowsOfAModuleInAnyCase)
{
    Rows windows = Column(TranslatedFormsSql("wirsaki.dll"), "formularz");
    std::set<std::string> distinct(windows.begin(), windows.end());
    EXPECT_EQ(distinct.size(), windows.size());
    EXPECT_TRUE(distinct.count("lista_wirsaki_form"));
    Rows upper = Column(TranslatedFormsSql("WIRSAKI.DLL"), "formularz");
    EXPECT_EQ(std::set<std::string>(upper.begin(), upper.end()), distinct);
    EXPECT_EQ(Answer(TranslatedFormsSql("lexoni.dll")), Rows());
}

TEST_F(ModuleTextsOnHostSchema, UseOfTheHostDatabaseIsNoStatement)
{
    EXPECT_EQ(Answer(UseSql()), Rows());
}

// ---- list frame ----

TEST_F(ModuleTextsOnHostSchema, LinkedFilesOfAVehicle)
{
    EXPECT_EQ(Column(LinkedFilesSql(), "sciezka", {{"tabela", Variant(8)}, {"id_", Variant(5)}}),
              Rows({"KYV\\umowa_leasingu_DW12345.pdf"}));
    EXPECT_EQ(Answer(LinkedFilesSql(), {{"tabela", Variant(8)}, {"id_", Variant(7)}}), Rows());
}

TEST_F(ModuleTextsOnHostSchema, SettingsResetWithTheNumberGluedToAnd)
{
    connection->RunNative(
        "insert into ust_form (id_u, formularz, kod_dll, typ, nazwa, menu) values "
        "(5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TColumn', 'km', 'frame_list'), "
        "(5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TFilterCollector', 'filtr_sortowania', 'frame_list'), "
        "(5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TDateTimePicker', 'okres', 'frame_list'), "
        "(5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TColumn', 'km', 'frame_other'), "
        "(6, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TColumn', 'km', 'frame_list')");
    Run(ResetSettingsSql(5, "Tlista_wirsaki_form", "YRB_wirsaki", "frame_list"));
    EXPECT_EQ(Native("select id_u, typ, menu from ust_form order by id_u, typ"),
              Rows({"5|TColumn|frame_other", "5|TDateTimePicker|frame_list", "6|TColumn|frame_list"}));
}

TEST_F(ModuleTextsOnHostSchema, SessionRowsOfTheListAndOfAnEditor)
{
    EXPECT_EQ(Answer(SessionIdsSql(5, "wirsaki.dll")), Rows());
    Run(SessionInsertSql("wirsaki.dll", 0, 5));
    Run(SessionInsertSql("wirsaki.dll", 12, 5));
    Run(SessionInsertSql("mirnel.dll", 0, 5));
    Run(SessionInsertSql("mirnel.dll", 3, 5));
    EXPECT_EQ(Answer(SessionIdsSql(5, "wirsaki.dll")), Rows({"0", "12"}));
    EXPECT_EQ(Answer(SessionOwnRowSql(5, "wirsaki.dll")), Rows({"1"}));
    EXPECT_EQ(Answer(SessionAnySql(5, "mirnel.dll")), Rows({"3"}));
    EXPECT_EQ(Answer(EditorSessionSql(5, "wirsaki.dll", 12)), Rows({"2"}));
    EXPECT_EQ(Answer(EditorSessionSql(5, "wirsaki.dll", 21)), Rows());

    Run(EditorSessionDeleteSql(5, "wirsaki.dll", 12));
    EXPECT_EQ(Answer(SessionIdsSql(5, "wirsaki.dll")), Rows({"0"}));
    Run(SessionDeleteSql(5, "mirnel.dll"));  // the tachograph list keeps its editors' rows
    Run(SessionDeleteSql(5, "wirsaki.dll"));
    EXPECT_EQ(Native("select nazwa_dll, id_ from sesja"), Rows({"mirnel.dll|3"}));
}

TEST_F(ModuleTextsOnHostSchema, FitDoneMarker)
{
    EXPECT_EQ(Answer(FitDoneQuerySql("lista_wirsaki_form_", 1)), Rows());
    Run(FitDoneInsertSql("lista_wirsaki_form_", 1));
    EXPECT_EQ(Answer(FitDoneQuerySql("lista_wirsaki_form_", 1)), Rows({"1"}));
    EXPECT_EQ(Native("select co, wartosc, kod, id_u, id_f from ustawienia where co = 'lista_wirsaki_form_'"),
              Rows({"lista_wirsaki_form_|1|ramka_lista_fr|1|NULL"}));
}

// The date tokens' composition on a real table with a date column (costs are dated 2024-03-15).
TEST_F(ModuleTextsOnHostSchema, DateTokensOnARealDatedTable)
{
    const std::string list = JoinLines({"select * from koszt z", "where z.data >= :okres_od and z.data <= :okres_do", "order by z.data"});
    const TDateTime from = EncodeDate(2024, 3, 4);
    struct Case {
        std::string upper;
        Rows ids;
    };
    const Case cases[] = {
        {"65535", {"1", "2"}},
        {"1000000", {"1", "2"}},
        {FormatSqlDateTime(EncodeDate(2024, 3, 15) + 0.99999), {"1", "2"}},
        {FormatSqlDateTime(EncodeDate(2024, 3, 14) + 0.99999), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        EXPECT_EQ(Column(WithDateTokens(list, from, c.upper), "id_koszt"), c.ids);
    }
    EXPECT_EQ(Column(WithDateTokens(list, EncodeDate(2024, 3, 16), "65535"), "id_koszt"), Rows());
}

// The summary builder over the real route list: the server's total equals SQLite's own.
TEST_F(ModuleTextsOnHostSchema, SummariesOfTheRouteList)
{
    struct Case {
        std::string sql;
        std::string native;
    };
    const Case cases[] = {
        {BuildSummarySql(RouteListSql(), {"km"}, PhraseCondition({"nazwa", "#id"}, "KRAKÓW", false)),
         "select sum(km) from VListaSzablTras where id_m_skad is not null and czy_duza = 0 and nazwa like '%kraków%'"},
        {BuildSummarySql(RouteListSql(), {"km"}, ""),
         "select sum(km) from VListaSzablTras where id_m_skad is not null and czy_duza = 0"},
        {BuildSummarySql("select * from VListaSzablTras order by nazwa", {"km", "km_zagr"}, "id > 5"),
         "select sum(km_zagr), sum(km) from VListaSzablTras where id > 5"},
        {BuildSummarySql("select * from VListaSzablTras", {"km"}, PhraseCondition({"nazwa", "#id"}, "2", true)),
         "select sum(km) from VListaSzablTras where nazwa like '%2%' or id = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Rows total = Answer(c.sql);
        EXPECT_EQ(total, Native(c.native));
        ASSERT_EQ(total.size(), 1u);
        EXPECT_NE(total[0], "NULL");
    }
}

TEST_F(ModuleTextsOnHostSchema, LeasingOfACostAndTableNumbers)
{
    EXPECT_EQ(Answer(LeasingSql(1)), Rows({"1"}));
    EXPECT_EQ(Answer(LeasingSql(2)), Rows());
    EXPECT_EQ(Answer(TableNumberSql("samochod")), Rows({"8"}));
    EXPECT_EQ(Answer(TableNumberSql("SAMOCHOD")), Rows({"8"}));
    EXPECT_EQ(Answer(TableNumberSql("kierowca")), Rows());
}

// ---- print column set ----

TEST_F(ModuleTextsOnHostSchema, PrintColumnSetStoreReadAndForget)
{
    const std::string o = "frame_list", u = "1";
    EXPECT_EQ(Answer(PrintColumnsSql(o, u)), Rows());
    Run(StorePrintColumnsSql(o, u, {{"nazwa", "120", "0"}, {"km", "40", "1"}}));
    Run(StorePrintColumnsSql(o, u, {{"km", "50", "0"}, {"opis", "200", "1"}, {"nazwa", "90", "2"}}));
    EXPECT_EQ(Answer(PrintColumnsSql(o, u)), Rows({"km|50", "opis|200", "nazwa|90"}));
    EXPECT_EQ(Native("select count(*) from ust_form where nazwa = 'check' and typ = 'columns'"), Rows({"1"}));
    EXPECT_EQ(Native("select typeof(kolejnosc), typeof(id_u) from ust_form where nazwa = 'km'"), Rows({"integer|integer"}));
    Run(StorePrintColumnsSql(o, u, {}));
    EXPECT_EQ(Answer(PrintColumnsSql(o, u)), Rows());
    Run(ForgetPrintColumnsSql(o, u));
    EXPECT_EQ(Native("select count(*) from ust_form"), Rows({"0"}));
}

TEST_F(ModuleTextsOnHostSchema, UserNames)
{
    EXPECT_EQ(Answer(UserNamesSql()), Rows({"Kowalski Jan (admin)", "(StandardUser)"}));
}

// ---- edit-form template ----

TEST_F(ModuleTextsOnHostSchema, DocumentsOfAVehicleWithTheSharedTableZero)
{
    EXPECT_EQ(Answer(DocumentsCheckSql("tabela = 8", 6)).size(), 1u);
    EXPECT_EQ(Answer(DocumentsCheckSql("tabela = 8", 7)), Rows());
    EXPECT_EQ(Answer(DocumentsCheckSql("(tabela=8 or tabela=0)", 5)).size(), 1u);
    EXPECT_EQ(Column(FilesSql(false), "id", {{"tabela", Variant(8)}, {"id_", Variant(5)}}), Rows({"1"}));
    EXPECT_EQ(Column(FilesSql(true), "id", {{"tabela", Variant(8)}, {"id_", Variant(5)}}), Rows({"1", "2"}));
}

// ---- route segment module ----

TEST_F(ModuleTextsOnHostSchema, RouteListInPolishOrder)
{
    Rows names = Column(RouteListSql(), "nazwa");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names, Column("select nazwa from VListaSzablTras where id_m_skad is not null and czy_duza = 0 order by nazwa",
                            "nazwa"));
    // "Ł" sorts after "L", not after "Z".
    auto position = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(position("Lublin - Warszawa"), position("Łódź - Wrocław"));
    EXPECT_LT(position("Łódź - Wrocław"), position("Poznań - Berlin"));
}

TEST_F(ModuleTextsOnHostSchema, CityListCaptionsWithAndWithoutTheDash)
{
    const std::string warsaw = "Warszawa (PL, 00-001)";
    Rows polish = Column(CityListSql(2, false), "miasto");
    EXPECT_NE(std::find(polish.begin(), polish.end(), warsaw), polish.end());
    EXPECT_NE(std::find(polish.begin(), polish.end(), "Praha (CZ)"), polish.end());
    EXPECT_EQ(std::find(polish.begin(), polish.end(), "Sulejówek (PL, 05-070)"), polish.end());  // hidden
    Rows noDash = Column(CityListSql(2, true), "miasto");
    EXPECT_NE(std::find(noDash.begin(), noDash.end(), "Warszawa (PL, 00001)"), noDash.end());
    Rows english = Column(CityListSql(1, false), "miasto");
    EXPECT_NE(std::find(english.begin(), english.end(), "Warsaw (PL, 00-001)"), english.end());
    EXPECT_EQ(polish.size(), english.size());
}

TEST_F(ModuleTextsOnHostSchema, GpsObjectsWithoutCities)
{
    Rows names = Column(GpsObjectsSql(), "nazwa", {{"id_jezyka", Variant(2)}});
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(std::find(names.begin(), names.end(), "Strefa miejska Kraków"), names.end());  // table 11
    EXPECT_NE(std::find(names.begin(), names.end(), "Hurtownia Ziębice"), names.end());
    EXPECT_EQ(names.front(), "Baza Warszawa-Okęcie");
}

TEST_F(ModuleTextsOnHostSchema, PlacesReadAndTrimmed)
{
    EXPECT_EQ(Answer(PlacesSql(), {{"id", Variant(1)}}), Rows({"1|11|0", "17|11|1", "2|11|2"}));
    Run(TrimPlacesSql(), {{"id", Variant(1)}, {"numer", Variant(0)}});
    EXPECT_EQ(Answer(PlacesSql(), {{"id", Variant(1)}}), Rows({"1|11|0"}));
    EXPECT_EQ(Answer(PlacesSql(), {{"id", Variant(2)}}).size(), 2u);
}

}  // namespace
