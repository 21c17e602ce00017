// The host's schema and demo data: they load, they follow the conventions the data access layer
// reads them by, and the views answer the module's SQL as the module expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cctype>
#include <set>

#include "test_db.h"

using namespace hostdb_test;

namespace {

std::vector<std::string> Objects(Db& db, const char* type)
{
    return db.Query("select name from sqlite_master where type = :t and name not like 'sqlite_%' order by name",
                    {{":t", std::string(type)}})
        .Texts("name");
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The schema's type names: int, INTEGER (identities), smallint, bit, float, datetime,
// nvarchar(n), varchar(n).
bool KnownType(const std::string& declared)
{
    std::string t = Lower(declared);
    if (t == "int" || t == "integer" || t == "smallint" || t == "bit" || t == "float" || t == "datetime")
        return true;
    for (std::string prefix : {"nvarchar(", "varchar("}) {
        if (t.rfind(prefix, 0) != 0 || t.size() < prefix.size() + 2 || t.back() != ')')
            continue;
        std::string digits = t.substr(prefix.size(), t.size() - prefix.size() - 1);
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return false;
}

bool IsTextType(const std::string& declared) { return Lower(declared).find("char") != std::string::npos; }

const std::string kListSql = Lines({"select * from VListaSzablTras",
                                    "where id_m_skad is not null and czy_duza = 0",
                                    "order by  nazwa ASC"});

}  // namespace

// --- Loading -------------------------------------------------------------------------------------

TEST(HostDatabaseLoad, ScriptsLoadIntoFreshDatabaseConsistently)
{
    for (bool foreignKeys : {false, true}) {
        SCOPED_TRACE(foreignKeys ? "foreign keys on" : "foreign keys off");
        Db db(true, foreignKeys);
        EXPECT_TRUE(db.Query("PRAGMA foreign_key_check").rows.empty());
        EXPECT_EQ(db.Query("PRAGMA integrity_check").rows.at(0).at(0).Text(), "ok");
        // The demo script's staging table is gone.
        EXPECT_TRUE(db.Query("select name from sqlite_temp_master").rows.empty());
    }
}

TEST(HostDatabaseLoad, SchemaAloneGivesEmptyTablesAndItsMetadata)
{
    Db db(false);
    EXPECT_EQ(db.Query("select count(*) from szablon_trasy").rows[0][0].Int(), 0);
    EXPECT_GT(db.Query("select count(*) from kyv_identity").rows[0][0].Int(), 0);
    EXPECT_GT(db.Query("select count(*) from kyv_column_types").rows[0][0].Int(), 0);
}

TEST(HostDatabaseLoad, SchemaNeedsThePolishCollationRegisteredFirst)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    char* error = nullptr;
    std::string schema = ReadFile(KYV_HOST_SCHEMA);
    EXPECT_NE(sqlite3_exec(raw, schema.c_str(), nullptr, nullptr, &error), SQLITE_OK);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("PL"), std::string::npos) << error;
    sqlite3_free(error);
    sqlite3_close(raw);
}

// --- Conventions ---------------------------------------------------------------------------------

TEST(HostDatabaseConventions, TableColumnsUseKnownTypesAndTextIsCollatedPolish)
{
    Db db;
    for (const auto& table : Objects(db, "table")) {
        for (const auto& column : db.Query("select name from pragma_table_info(:t)", {{":t", table}}).Texts("name")) {
            SCOPED_TRACE(table + "." + column);
            const char* type = nullptr;
            const char* collation = nullptr;
            ASSERT_EQ(sqlite3_table_column_metadata(db.Handle(), "main", table.c_str(), column.c_str(), &type,
                                                    &collation, nullptr, nullptr, nullptr),
                      SQLITE_OK);
            ASSERT_NE(type, nullptr);
            EXPECT_TRUE(KnownType(type)) << type;
            if (IsTextType(type)) {
                EXPECT_STREQ(collation, "PL");
            }
        }
    }
}

TEST(HostDatabaseConventions, IdentityTableListsExactlyTheAutoNumberedKeys)
{
    Db db;
    std::map<std::string, std::string> listed;
    for (const auto& row : db.Query("select tabela, kolumna from kyv_identity").rows)
        listed[row[0].Text()] = row[1].Text();

    std::map<std::string, std::string> autoNumbered;
    for (const auto& table : Objects(db, "table")) {
        std::string sql = db.Query("select sql from sqlite_master where name = :t", {{":t", table}}).rows[0][0].Text();
        if (sql.find("AUTOINCREMENT") == std::string::npos)
            continue;
        auto key = db.Query("select name, type from pragma_table_info(:t) where pk = 1", {{":t", table}});
        ASSERT_EQ(key.rows.size(), 1u) << table;
        EXPECT_EQ(key.rows[0][1].Text(), "INTEGER") << table;
        autoNumbered[table] = key.rows[0][0].Text();
    }
    EXPECT_EQ(listed, autoNumbered);
}

TEST(HostDatabaseConventions, ComputedViewColumnsAndOnlyThoseHaveTypeRows)
{
    Db db;
    std::map<std::pair<std::string, std::string>, std::string> listed;
    std::map<std::string, std::set<std::string>> typesByColumn;
    for (const auto& row : db.Query("select obiekt, kolumna, typ from kyv_column_types").rows) {
        listed[{row[0].Text(), row[1].Text()}] = row[2].Text();
        typesByColumn[row[1].Text()].insert(row[2].Text());
        EXPECT_TRUE(KnownType(row[2].Text())) << row[2].Text();
    }
    for (const auto& [column, types] : typesByColumn)
        EXPECT_EQ(types.size(), 1u) << column << " has several types";

    std::set<std::pair<std::string, std::string>> untyped;
    for (const auto& view : Objects(db, "view")) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.Handle(), ("select * from " + view).c_str(), -1, &stmt, nullptr), SQLITE_OK);
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const char* declared = sqlite3_column_decltype(stmt, c);
            if (!declared)
                untyped.insert({view, sqlite3_column_name(stmt, c)});
            else
                EXPECT_TRUE(KnownType(declared)) << view << "." << sqlite3_column_name(stmt, c) << ": " << declared;
        }
        sqlite3_finalize(stmt);
    }
    std::set<std::pair<std::string, std::string>> listedKeys;
    for (const auto& [key, type] : listed)
        listedKeys.insert(key);
    EXPECT_EQ(listedKeys, untyped);
}

TEST(HostDatabaseConventions, ColumnlessInsertGetsTheNonIdentityColumns)
{
    Db db;
    // What the data access layer does with "insert into sesja values (...)": the table's columns
    // without its identity, in declared order.
    std::string identity =
        db.Query("select kolumna from kyv_identity where tabela = 'sesja'").rows.at(0).at(0).Text();
    std::string list;
    for (const auto& column : db.Query("select name from pragma_table_info('sesja') order by cid").Texts("name"))
        if (column != identity)
            list += (list.empty() ? "" : ", ") + column;
    EXPECT_EQ(list, "nazwa_dll, id_, id_u");

    db.Exec("insert into sesja (" + list + ") values ('wirsaki.dll', 0, 1)");
    db.Exec("insert into sesja (" + list + ") values ('wirsaki.dll', 7, 1)");
    auto rows = db.Query("select id_sesji, id_ from sesja order by id_sesji");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_LT(rows.rows[0][0].Int(), rows.rows[1][0].Int());
    EXPECT_EQ(rows.rows[1][1].Int(), 7);
}

TEST(HostDatabaseConventions, DateColumnsHoldServerDayNumbers)
{
    Db db;
    // 2024-01-01 is TDateTime 45292, day 45290 of SQL Server.
    auto period = db.Query("select data_od, data_do from kontrola where id_f = 1");
    ASSERT_EQ(period.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(period.At(0, "data_od").Float(), 45290);
    EXPECT_DOUBLE_EQ(period.At(0, "data_do").Float(), 45655);
    // The module's open bounds compare on the same scale.
    EXPECT_EQ(db.Query("select count(*) from kontrola where data_od >= 45290 and data_do < 65535").rows[0][0].Int(), 2);
    EXPECT_EQ(db.Query("select count(*) from dokument_plik where data_dodania < 1000000").rows[0][0].Int(), 3);
}

// --- Route segment list --------------------------------------------------------------------------

TEST(HostDatabaseRouteList, ListSqlGivesListedSegmentsInPolishNameOrder)
{
    Db db;
    auto list = db.Query(kListSql);
    auto names = list.Texts("nazwa");
    EXPECT_EQ(names.size(), 32u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return vcl::CollateCompare(a, b, true) < 0;
    }));
    // Polish order, not byte order: "Ł" between "L" and "M".
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Lublin - Warszawa"), at("Łódź - Wrocław"));
    EXPECT_LT(at("Łódź - Wrocław"), at("Magazyn Stryków - Toruń - Terminal kontenerowy Gdynia"));
    // A large-route segment and a segment without places are not listed.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Warszawa - Łódź (trasa duża)"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Szkic trasy bez miejsc"), 0);
    // The list's persistent fields, in their order, lead the view's columns.
    std::vector<std::string> fields = {"id",         "nazwa",      "km",     "km_zagr",  "wsp_trasy",
                                       "kolor",      "czas_jazdy", "czas_przejazdu", "czas_j", "czas_p",
                                       "opis",       "czy_duza",   "skad",   "dokad"};
    EXPECT_EQ(std::vector<std::string>(list.columns.begin(), list.columns.begin() + fields.size()), fields);
}

TEST(HostDatabaseRouteList, RowsShowEndPlacesDistancesAndTimes)
{
    Db db;
    auto list = db.Query(kListSql);
    std::map<std::int64_t, size_t> byId;
    for (size_t r = 0; r < list.rows.size(); ++r)
        byId[list.At(r, "id").Int()] = r;

    struct Case {
        std::int64_t id;
        const char* nazwa;
        const char* skad;
        const char* dokad;
        std::int64_t km;       // -1: NULL
        std::int64_t kmZagr;   // -1: NULL
        const char* czasJ;
        const char* czasP;
    };
    const Case cases[] = {
        {1, "Warszawa - Kraków", "Warszawa", "Kraków", 295, -1, "04:30", "05:30"},
        {4, "Poznań - Berlin", "Poznań", "Berlin", -1, 270, "03:00", "03:45"},
        // GPS objects share ids with cities: 1 is Warszawa and also Baza Warszawa-Okęcie.
        {21, "Baza Warszawa-Okęcie - Magazyn Stryków", "Baza Warszawa-Okęcie", "Magazyn Stryków", 130, -1, "01:45", "02:15"},
        {22, "Magazyn Stryków - Toruń - Terminal kontenerowy Gdynia", "Magazyn Stryków", "Terminal kontenerowy Gdynia", 330, -1, "04:15", "05:15"},
        {23, "Warszawa - Przejście graniczne Świecko - Berlin", "Warszawa", "Berlin", -1, 575, "06:15", "08:00"},
        {29, "Gdańsk - Bydgoszcz - Toruń - Łódź - Częstochowa - Katowice", "Gdańsk", "Katowice", 520, -1, "06:30", "07:45"},
        // One place row: start and destination are the same place.
        {32, "Objazd Warszawy", "Warszawa", "Warszawa", 60, -1, "01:00", "01:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nazwa);
        ASSERT_TRUE(byId.count(c.id));
        size_t r = byId[c.id];
        EXPECT_EQ(list.At(r, "nazwa").Text(), c.nazwa);
        EXPECT_EQ(list.At(r, "skad").Text(), c.skad);
        EXPECT_EQ(list.At(r, "dokad").Text(), c.dokad);
        EXPECT_EQ(list.At(r, "km").IsNull(), c.km < 0);
        if (c.km >= 0) {
            EXPECT_EQ(list.At(r, "km").Int(), c.km);
        }
        EXPECT_EQ(list.At(r, "km_zagr").IsNull(), c.kmZagr < 0);
        if (c.kmZagr >= 0) {
            EXPECT_EQ(list.At(r, "km_zagr").Int(), c.kmZagr);
        }
        EXPECT_EQ(list.At(r, "czas_j").Text(), c.czasJ);
        EXPECT_EQ(list.At(r, "czas_p").Text(), c.czasP);
        EXPECT_EQ(list.At(r, "czy_duza").Int(), 0);
    }
    size_t w = byId[1];
    EXPECT_EQ(list.At(w, "kolor").Int(), 0x000000FF);
    EXPECT_EQ(list.At(w, "opis").Text(), "Przez Kielce, drogą S7.");
}

TEST(HostDatabaseRouteList, PlaceQueryGivesWarszawaKrakowThroughOneViaPlace)
{
    Db db;
    auto places = db.Query(Lines({"select id_, tabela, numer", "from szablon_trasy_miejsce ", "where id_sztr = :id",
                                  "order by numer"}),
                           {{":id", std::int64_t{1}}});
    ASSERT_EQ(places.rows.size(), 3u);
    auto city = [&](std::int64_t id) {
        return db.Query("select nazwa from miasto where id_m = :id", {{":id", id}}).rows.at(0).at(0).Text();
    };
    const char* expected[] = {"Warszawa", "Kielce", "Kraków"};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(places.At(r, "numer").Int(), static_cast<std::int64_t>(r));
        EXPECT_EQ(places.At(r, "tabela").Int(), 11);
        EXPECT_EQ(city(places.At(r, "id_").Int()), expected[r]);
    }
}

TEST(HostDatabaseRouteList, TimeTextsRoundToMinutesAndGoPastADay)
{
    Db db;
    struct Case {
        const char* value;  // SQL expression for the days
        const char* text;   // NULL: no text
    };
    const Case cases[] = {
        {"0", "00:00"},          {"45 / 1440.0", "00:45"},   {"1.5", "36:00"},
        {"0.99999", "24:00"},    {"(59.6) / 1440.0", "01:00"}, {"NULL", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        db.Exec(std::string("update szablon_trasy set czas_jazdy = ") + c.value + ", czas_przejazdu = " + c.value +
                " where id_sztr = 1");
        auto row = db.Query("select czas_j, czas_p from VListaSzablTras where id = 1");
        EXPECT_EQ(row.At(0, "czas_j").IsNull(), c.text == nullptr);
        EXPECT_EQ(row.At(0, "czas_p").IsNull(), c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(row.At(0, "czas_j").Text(), c.text);
            EXPECT_EQ(row.At(0, "czas_p").Text(), c.text);
        }
    }
}

TEST(HostDatabaseRouteList, DeletingSegmentTakesItsPlacesWithOrWithoutForeignKeys)
{
    for (bool foreignKeys : {false, true}) {
        SCOPED_TRACE(foreignKeys ? "foreign keys on" : "foreign keys off");
        Db db(true, foreignKeys);
        db.Exec("delete from szablon_trasy where id_sztr = 29");
        EXPECT_EQ(db.Query("select count(*) from szablon_trasy_miejsce where id_sztr = 29").rows[0][0].Int(), 0);
        EXPECT_GT(db.Query("select count(*) from szablon_trasy_miejsce where id_sztr = 1").rows[0][0].Int(), 0);
    }
}

TEST(HostDatabaseRouteList, OnePlaceRowPerSegmentAndPosition)
{
    Db db;
    EXPECT_THROW(db.Exec("insert into szablon_trasy_miejsce (id_sztr, id_, tabela, numer) values (1, 5, 11, 1)"),
                 std::runtime_error);
    EXPECT_NO_THROW(db.Exec("insert into szablon_trasy_miejsce (id_sztr, id_, tabela, numer) values (2, 5, 11, 2)"));
}

// --- Cities and GPS objects ----------------------------------------------------------------------

namespace {

// The editor's city query with T-SQL's "+" and IsNull written out for SQLite.
std::string CityQuery(bool postCodeWithoutHyphen, int languageId)
{
    std::string postCode = postCodeWithoutHyphen ? "ifnull(Replace(', ' || kod_pocz,'-',''),'')" : "ifnull(', '|| kod_pocz,'')";
    return "select miasto || ' (' || ifnull(p.sam,'') || " + postCode +
           "  || ')' as miasto,  id, id_panstwa, kod_pocz, miasto,panstwo_miasto from VListaMiast v join panstwo p "
           "on v.id_panstwa = p.id_p where widoczne = 1 and id_jezyka = " +
           std::to_string(languageId) + " order by miasto  ASC";
}

}  // namespace

TEST(HostDatabaseCities, CityQueryNamesCitiesWithCountryAndPostCode)
{
    Db db;
    struct Case {
        bool withoutHyphen;
        int language;
        std::int64_t id;
        const char* shown;
        const char* raw;
    };
    const Case cases[] = {
        {false, 2, 3, "Poznań (PL, 60-001)", "Poznań"},
        {false, 2, 24, "Berlin (D, 10115)", "Berlin"},
        {false, 2, 29, "Praha (CZ)", "Praha"},
        {true, 2, 3, "Poznań (PL, 60001)", "Poznań"},
        {true, 2, 31, "Vilnius (LT, LT01001)", "Vilnius"},
        {true, 2, 30, "Brno (CZ, 602 00)", "Brno"},
        {false, 1, 1, "Warsaw (PL, 00-001)", "Warsaw"},
        {false, 1, 3, "Poznań (PL, 60-001)", "Poznań"},  // no English name: the Polish one
        {false, 1, 29, "Prague (CZ)", "Prague"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        auto cities = db.Query(CityQuery(c.withoutHyphen, c.language));
        EXPECT_EQ(cities.rows.size(), 33u);  // every city but the hidden one, in each language
        auto row = std::find_if(cities.rows.begin(), cities.rows.end(),
                                [&](const auto& r) { return r[cities.Col("id")].Int() == c.id; });
        ASSERT_NE(row, cities.rows.end());
        EXPECT_EQ((*row)[0].Text(), c.shown);  // the first "miasto" is the one the combo reads
        EXPECT_EQ((*row)[4].Text(), c.raw);
        EXPECT_EQ(cities.columns[4], "miasto");
    }
    auto shown = db.Query(CityQuery(false, 2)).Texts("miasto");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Sulejówek (PL, 05-070)"), 0);
}

TEST(HostDatabaseCities, GpsObjectQueryLeavesOutCityObjects)
{
    Db db;
    const std::string sql = Lines({"select * from Vgpsobiekt where id_jezyka = :id_jezyka and (tabela <> 11 or tabela is null) --'miasto'",
                                   "order by nazwa"});
    for (std::int64_t language : {1, 2}) {
        SCOPED_TRACE(language);
        auto objects = db.Query(sql, {{":id_jezyka", language}});
        auto names = objects.Texts("nazwa");
        EXPECT_EQ(names.size(), 8u);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Strefa miejska Kraków"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Hurtownia Ziębice"), 1);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return vcl::CollateCompare(a, b, true) < 0;
        }));
    }
    EXPECT_TRUE(db.Query(sql, {{":id_jezyka", std::int64_t{3}}}).rows.empty());
}
