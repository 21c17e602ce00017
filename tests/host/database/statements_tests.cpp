// The module's SQL texts on the host's schema (with T-SQL-only constructs written out for SQLite
// by hand), and the statements that procedures.md gives the host's stored procedures.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "test_db.h"

using namespace hostdb_test;

namespace {

std::int64_t Count(Db& db, const std::string& sql, const std::vector<Bind>& binds = {})
{
    return db.Query(sql, binds).rows.at(0).at(0).Int();
}

}  // namespace

// --- Users, rights, companies, costs -------------------------------------------------------------

TEST(HostDatabaseUsers, UserQueryByUidGivesLoginAndDisplayName)
{
    Db db;
    struct Case {
        std::int64_t uid;
        const char* login;
        const char* name;
    };
    const Case cases[] = {{1, "admin", "Kowalski Jan (admin)"}, {2, "(StandardUser)", "(StandardUser)"}};
    for (const auto& c : cases) {
        auto user = db.Query("select * from VListaU where uid=:id_u", {{":id_u", c.uid}});
        ASSERT_EQ(user.rows.size(), 1u);
        EXPECT_EQ(user.At(0, "uzytkownik").Text(), c.login);
        EXPECT_EQ(user.At(0, "nazwisko_imie_login").Text(), c.name);
        EXPECT_EQ(user.At(0, "id").Int(), c.uid);
    }
    EXPECT_TRUE(db.Query("select * from VListaU where uid=:id_u", {{":id_u", std::int64_t{99}}}).rows.empty());
    EXPECT_EQ(db.Query("select nazwisko_imie_login from vlistau ").rows.size(), 2u);
}

TEST(HostDatabaseUsers, RightsQueryAnswersByModuleOrByCode)
{
    Db db;
    struct Case {
        std::int64_t user;
        const char* line3;
        int rows;
        std::int64_t fl;
    };
    const Case cases[] = {
        {1, "and nazwa_dll='urbis.dll'", 1, 1}, {2, "and nazwa_dll='urbis.dll'", 1, 0},
        {1, "and kod='QJ_SKANBUF'", 1, 1},      {2, "and kod='QJ_SKANBUF'", 0, 0},
        {1, "and nazwa_dll='WIRSAKI.DLL'", 1, 1}, {1, "", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line3);
        auto rights = db.Query(Lines({"select nazwa_dll, kod, fl", "from uprawnienia", "where id_u = :id_u", c.line3}),
                               {{":id_u", c.user}});
        ASSERT_EQ(rights.rows.size(), static_cast<size_t>(c.rows));
        if (c.rows == 1) {
            EXPECT_EQ(rights.At(0, "fl").Int(), c.fl);
        }
    }
}

TEST(HostDatabaseUsers, CompanyNamesAndLeasingOfACost)
{
    Db db;
    auto kyv = db.Query("Select nazwa, skrot from firma where id_f = 1");
    EXPECT_EQ(kyv.At(0, "skrot").Text(), "KYV");
    auto noShortName = db.Query("Select nazwa, skrot from firma where id_f = 3");
    EXPECT_TRUE(noShortName.At(0, "skrot").IsNull());
    EXPECT_GT(noShortName.At(0, "nazwa").Text().size(), 30u);

    EXPECT_EQ(Count(db, "select id_leasing from flota_leasing where id_koszt = 1"), 1);
    EXPECT_TRUE(db.Query("select id_leasing from flota_leasing where id_koszt = 2").rows.empty());
}

// --- Sessions, placement flags, list settings ----------------------------------------------------

TEST(HostDatabaseSettings, SessionStatementsRegisterFindAndClearRows)
{
    Db db;
    // "insert into sesja values (...)" with the column list the layer adds, "top 1" as "limit 1".
    const std::string insert = "insert into sesja (nazwa_dll, id_, id_u) values ";
    const std::string registered =
        "select id_sesji from sesja where id_u = 1 and nazwa_dll = 'wirsaki.dll' and id_ = 0  limit 1";
    EXPECT_TRUE(db.Query(registered).rows.empty());
    db.Exec(insert + "('wirsaki.dll', 0, 1)");
    db.Exec(insert + "('wirsaki.dll', 12, 1)");
    db.Exec(insert + "('wirsaki.dll', 0, 2)");
    db.Exec(insert + "('mirnel.dll', 0, 1)");
    db.Exec(insert + "('mirnel.dll', 5, 1)");
    EXPECT_EQ(db.Query(registered).rows.size(), 1u);
    auto ids = db.Query("select id_ from sesja where id_u = 1 and nazwa_dll = 'wirsaki.dll'").Texts("id_");
    EXPECT_EQ(std::multiset<std::string>(ids.begin(), ids.end()), (std::multiset<std::string>{"0", "12"}));

    db.Exec("delete from sesja where id_u = 1 and nazwa_dll = 'wirsaki.dll'");
    db.Exec("delete from sesja where id_u = 1 and nazwa_dll = 'mirnel.dll' and id_ = 0");
    auto left = db.Query("select nazwa_dll, id_, id_u from sesja order by nazwa_dll, id_u");
    ASSERT_EQ(left.rows.size(), 2u);
    EXPECT_EQ(left.At(0, "nazwa_dll").Text(), "mirnel.dll");
    EXPECT_EQ(left.At(0, "id_").Int(), 5);
    EXPECT_EQ(left.At(1, "id_u").Int(), 2);
}

TEST(HostDatabaseSettings, PlacementFlagIsWrittenOnceAndReadBack)
{
    Db db;
    const std::string read =
        "select wartosc from ustawienia where co='lista_wirsaki_form_' and kod='ramka_lista_fr' and id_u=1";
    EXPECT_TRUE(db.Query(read).rows.empty());
    db.Exec("insert into ustawienia (co, wartosc, kod, id_u, id_f) values('lista_wirsaki_form_', '1', "
            "'ramka_lista_fr', 1, NULL)");
    EXPECT_EQ(db.Query(read).At(0, "wartosc").Text(), "1");
}

TEST(HostDatabaseSettings, PrintColumnBatchStoresQuotedPositionsAsNumbers)
{
    Db db;
    // The print column chooser's batch, "IF NOT EXISTS (...) INSERT" and "[dbo]." written out.
    const std::string keep =
        "INSERT INTO ust_form(nazwa,typ,formularz,id_u) SELECT 'check','columns','frame_list','1' WHERE NOT EXISTS "
        "(SELECT nazwa FROM ust_form WHERE nazwa = 'check' AND typ = 'columns' AND formularz = 'frame_list' AND "
        "id_u = '1')";
    const std::string clear =
        "DELETE FROM ust_form WHERE nazwa <> 'check' AND typ = 'columns' AND formularz = 'frame_list' AND id_u = '1'";
    const std::string read =
        "SELECT nazwa, napis FROM ust_form WHERE nazwa <> 'check' AND typ = 'columns' AND formularz = 'frame_list' "
        "AND id_u = '1' ORDER BY kolejnosc";
    for (int save = 0; save < 2; ++save) {
        db.Exec(keep);
        db.Exec(clear);
        db.Exec(" INSERT INTO ust_form(nazwa,napis,typ,formularz,kolejnosc,id_u)"
                " SELECT 'km','60','columns','frame_list','10','1' UNION ALL"
                " SELECT 'nazwa','200','columns','frame_list','2','1' UNION ALL"
                " SELECT 'skad','100','columns','frame_list','1','1'");
    }
    EXPECT_EQ(Count(db, "select count(*) from ust_form where nazwa = 'check'"), 1);
    auto columns = db.Query(read);
    EXPECT_EQ(columns.Texts("nazwa"), (std::vector<std::string>{"skad", "nazwa", "km"}));
    EXPECT_EQ(columns.Texts("napis"), (std::vector<std::string>{"100", "200", "60"}));
    EXPECT_TRUE(db.Query("select kod_dll, menu from ust_form where nazwa = 'km'").At(0, "kod_dll").IsNull());

    db.Exec("DELETE FROM ust_form WHERE typ = 'columns' AND formularz = 'frame_list' AND id_u = '1'");
    EXPECT_EQ(Count(db, "select count(*) from ust_form"), 0);
}

namespace {

// The statements of "PZapUst;1" and "PPobUst2;1" as procedures.md gives them.
const char* kZapUstDelete =
    "delete from ust_form where id_u is :id_u and formularz is :form and kod_dll is :kod_dll and typ = :typ and "
    "nazwa = :nazwa and (typ = 'TDateTimePicker' or menu is :menu)";
const char* kZapUstInsert =
    "insert into ust_form (id_u, formularz, kod_dll, typ, nazwa, menu, napis, filtr, kolejnosc, szerokosc, "
    "czy_widoczny, wyrownanie, data_od, data_do) values (:id_u, :form, :kod_dll, :typ, :nazwa, :menu, :napis, "
    ":filtr, :kolejnosc, :szer, :czy_widoczny, :wyrownanie, :data_od, :data_do)";
const char* kPobUst2 =
    "select * from ust_form where formularz is :form and kod_dll is :kod_dll and id_u is :id_u order by typ, "
    "kolejnosc, id_uf";

struct UstRow {
    const char* typ;
    const char* nazwa;
    Bind::second_type menu;
    Bind::second_type napis;
    Bind::second_type kolejnosc;
    Bind::second_type szer;
};

void ZapUst(Db& db, const UstRow& r, const char* form = "lista_wirsaki_form")
{
    std::vector<Bind> binds = {{":id_u", std::int64_t{1}}, {":form", std::string(form)},
                               {":kod_dll", std::string("YRB_wirsaki")}, {":typ", std::string(r.typ)},
                               {":nazwa", std::string(r.nazwa)}, {":menu", r.menu}};
    db.Query(kZapUstDelete, binds);
    binds.insert(binds.end(), {{":napis", r.napis}, {":filtr", nullptr}, {":kolejnosc", r.kolejnosc},
                               {":szer", r.szer}, {":czy_widoczny", std::int64_t{1}}, {":wyrownanie", std::int64_t{0}},
                               {":data_od", nullptr}, {":data_do", nullptr}});
    db.Query(kZapUstInsert, binds);
}

}  // namespace

TEST(HostDatabaseSettings, SettingsRowsReplaceTheirPredecessorAndReadBackInPositionOrder)
{
    Db db;
    const std::string frame = "frame_list";
    for (int save = 0; save < 2; ++save) {
        std::int64_t width = save == 0 ? 100 : 150;
        ZapUst(db, {"TFilterCollector", "filtr_sortowania", frame, std::string("nazwa ASC,id  ASC"), std::int64_t{0}, nullptr});
        ZapUst(db, {"TColumn", "skad", frame, std::string("Resstrings_IDS_ListaTrSkad"), std::int64_t{2}, width});
        ZapUst(db, {"TColumn", "nazwa", frame, std::string("Resstrings_IDS_nazwa"), std::int64_t{0}, width});
        ZapUst(db, {"TColumn", "dokad", frame, std::string("Resstrings_IDS_ListaTrDokad"), std::int64_t{1}, width});
        // The date row carries whatever @menu the save left in it.
        ZapUst(db, {"TDateTimePicker", "okres", save == 0 ? Bind::second_type(frame) : nullptr, nullptr,
                    std::int64_t{12}, nullptr});
    }
    // Another frame's column of the same field, and another window, stay apart.
    ZapUst(db, {"TColumn", "skad", std::string("frame_inna"), nullptr, std::int64_t{0}, std::int64_t{80}});
    ZapUst(db, {"TColumn", "skad", frame, nullptr, std::int64_t{0}, std::int64_t{80}}, "inne_okno_form");

    auto rows = db.Query(kPobUst2, {{":form", std::string("lista_wirsaki_form")},
                                    {":kod_dll", std::string("YRB_wirsaki")}, {":id_u", std::int64_t{1}}});
    EXPECT_EQ(rows.rows.size(), 6u);  // sort, three columns, date, the other frame's column
    std::vector<std::string> columns;
    for (size_t r = 0; r < rows.rows.size(); ++r)
        if (rows.At(r, "typ").Text() == "TColumn" && rows.At(r, "menu").Text() == frame) {
            columns.push_back(rows.At(r, "nazwa").Text());
            EXPECT_EQ(rows.At(r, "szerokosc").Int(), 150);
        }
    EXPECT_EQ(columns, (std::vector<std::string>{"nazwa", "dokad", "skad"}));
    EXPECT_EQ(Count(db, "select count(*) from ust_form where typ = 'TDateTimePicker'"), 1);

    // The reset of the list (with the blank the translator puts between the number and "AND").
    db.Exec("delete from ust_form where id_u = 1 AND typ in ('TColumn', 'TFilterCollector') AND formularz = "
            "'lista_wirsaki_form' AND kod_dll = 'YRB_wirsaki' and menu = 'frame_list'");
    EXPECT_EQ(Count(db, "select count(*) from ust_form where formularz = 'lista_wirsaki_form'"), 2);  // date, frame_inna
}

// --- Attached documents --------------------------------------------------------------------------

TEST(HostDatabaseDocuments, DocumentQueriesFindRowsOfARecord)
{
    Db db;
    EXPECT_EQ(Count(db, "select tabela from definicja_tabela where tabela_slownie = 'samochod'"), 8);
    EXPECT_EQ(Count(db, "select tabela from definicja_tabela where tabela_slownie = 'Samochod'"), 8);

    auto files = db.Query(Lines({"select * from dokument_plik ", "where tabela = :tabela and id_ = :id_"}),
                          {{":tabela", std::int64_t{8}}, {":id_", std::int64_t{5}}});
    ASSERT_EQ(files.rows.size(), 1u);
    EXPECT_EQ(files.At(0, "sciezka").Text(), "KYV\\umowa_leasingu_DW12345.pdf");

    auto withTableZero = db.Query(Lines({"select * from VListaDokPlik", "where (tabela = :tabela or tabela = 0) and id_ = :id_"}),
                                  {{":tabela", std::int64_t{8}}, {":id_", std::int64_t{5}}});
    EXPECT_EQ(withTableZero.rows.size(), 2u);
    EXPECT_EQ(db.Query("select * from VListaDokPlik where (tabela=8 or tabela=0) and id_ = 5 limit 1").rows.size(), 1u);

    // "PZapDokPlik;1" registers a file; the view shows it with its key as "id".
    db.Query("insert into dokument_plik (tabela, id_, sciezka, podkatalog, id_u, data_dodania) values (:T, :id_, "
             ":sciezka, :podkatalog, :id_u, :now)",
             {{":T", std::int64_t{62}}, {":id_", std::int64_t{1}}, {":sciezka", std::string("KYV\\mapa.png")},
              {":podkatalog", nullptr}, {":id_u", std::int64_t{1}}, {":now", 45400.5}});
    std::int64_t id = db.LastId();
    EXPECT_EQ(db.Query("select sciezka from VListaDokPlik where id = :id", {{":id", id}}).At(0, "sciezka").Text(),
              "KYV\\mapa.png");
}

// --- Window translation --------------------------------------------------------------------------

TEST(HostDatabaseTranslation, WindowsOfAModuleAndTheirRowsByLanguage)
{
    Db db;
    auto windows = [&](const char* module) {
        auto rows = db.Query(std::string("select distinct formularz from element where nazwa_dll like '") + module + "'");
        auto names = rows.Texts("formularz");
        return std::set<std::string>(names.begin(), names.end());
    };
    EXPECT_EQ(windows("wirsaki.dll"),
              (std::set<std::string>{"lista_wirsaki_form", "edycja_wirsaka_form", "szablon_edycja_form"}));
    EXPECT_EQ(windows("urbis.dll"), (std::set<std::string>{"lista_wirsaki_frame", "ramka_lista_frame"}));

    const char* rowsSql =
        "select formularz, komponent, tresc, wlasciwosc, left_, top_, height_, width_, visible_ from VTlumaczenie "
        "where id_jezyka = :id_jezyka and nazwa_dll = :nazwa_dll order by formularz, id_el";
    auto english = db.Query(rowsSql, {{":id_jezyka", std::int64_t{1}}, {":nazwa_dll", std::string("wirsaki.dll")}});
    EXPECT_EQ(english.columns, (std::vector<std::string>{"formularz", "komponent", "tresc", "wlasciwosc", "left_",
                                                         "top_", "height_", "width_", "visible_"}));
    EXPECT_EQ(english.rows.size(),
              db.Query(rowsSql, {{":id_jezyka", std::int64_t{1}}, {":nazwa_dll", std::string("WIRSAKI.DLL")}}).rows.size());
    EXPECT_TRUE(db.Query(rowsSql, {{":id_jezyka", std::int64_t{2}}, {":nazwa_dll", std::string("wirsaki.dll")}}).rows.empty());
    EXPECT_TRUE(db.Query(rowsSql, {{":id_jezyka", nullptr}, {":nazwa_dll", std::string("wirsaki.dll")}}).rows.empty());

    std::map<std::string, size_t> byKey;
    for (size_t r = 0; r < english.rows.size(); ++r)
        byKey[english.At(r, "komponent").Text() + "." + english.At(r, "wlasciwosc").Text()] = r;
    size_t own = byKey.at("edycja_wirsaka_form.Caption");
    EXPECT_EQ(english.At(own, "width_").Int(), 520);
    EXPECT_TRUE(english.At(own, "left_").IsNull());
    EXPECT_EQ(english.At(byKey.at("Label8.Caption"), "tresc").Text(), "Driving%stime");
    EXPECT_EQ(english.At(byKey.at("kolor.Hint"), "tresc").Text(), "Click to choose%nthe colour");
    EXPECT_EQ(english.At(byKey.at("Label6.Caption"), "visible_").Int(), 0);

    auto frame = db.Query(rowsSql, {{":id_jezyka", std::int64_t{1}}, {":nazwa_dll", std::string("urbis.dll")}});
    std::set<std::string> frameWindows;
    for (const auto& f : frame.Texts("formularz"))
        frameWindows.insert(f);
    EXPECT_EQ(frameWindows, windows("urbis.dll"));
}

// --- The route segment procedures' statements ----------------------------------------------------

namespace {

const char* kSegmentInsert =
    "insert into szablon_trasy (nazwa, czas_jazdy, czas_przejazdu, km, km_zagr, wsp_trasy, kolor, czy_duza, opis, "
    "koszt_trasy) values (:nazwa, :czas_jazdy, :czas_przejazdu, :km, :km_zagr, :wsp_trasy, :kolor, "
    "coalesce(:czy_duza, 0), :opis, :koszt_trasy)";
const char* kSegmentUpdate =
    "update szablon_trasy set nazwa = :nazwa, czas_jazdy = :czas_jazdy, czas_przejazdu = :czas_przejazdu, km = :km, "
    "km_zagr = :km_zagr, wsp_trasy = :wsp_trasy, kolor = :kolor, czy_duza = coalesce(:czy_duza, czy_duza), opis = "
    "coalesce(:opis, opis), koszt_trasy = coalesce(:koszt_trasy, koszt_trasy) where id_sztr = :id";

std::vector<Bind> SegmentParameters(const std::string& name, Bind::second_type km, Bind::second_type kmZagr)
{
    return {{":nazwa", name},          {":czas_jazdy", 0.25}, {":czas_przejazdu", 0.3125}, {":km", km},
            {":km_zagr", kmZagr},      {":wsp_trasy", 0.0},   {":kolor", std::int64_t{0x00969CFF}},
            {":czy_duza", std::int64_t{0}}, {":opis", nullptr}, {":koszt_trasy", nullptr}};
}

// "PZapSzablTrasyM;1": replace the place at that position, or add it.
void StorePlace(Db& db, std::int64_t segment, std::int64_t id, std::int64_t table, std::int64_t position)
{
    std::vector<Bind> binds = {{":id_sztr", segment}, {":id_", id}, {":tabela", table}, {":numer", position}};
    db.Query("update szablon_trasy_miejsce set id_ = :id_, tabela = :tabela where id_sztr = :id_sztr and numer = :numer",
             binds);
    if (db.Changes() == 0)
        db.Query("insert into szablon_trasy_miejsce (id_sztr, id_, tabela, numer) values (:id_sztr, :id_, :tabela, :numer)",
                 binds);
}

const std::string kListSql = Lines({"select * from VListaSzablTras", "where id_m_skad is not null and czy_duza = 0",
                                    "order by  nazwa ASC"});

}  // namespace

TEST(HostDatabaseProcedures, SavedSegmentAppearsInTheListOnceItsPlacesAreWritten)
{
    Db db;
    db.Exec("BEGIN");
    db.Query(kSegmentInsert, SegmentParameters("Poznań - Berlin (nowa)", nullptr, std::int64_t{270}));
    std::int64_t id = db.LastId();
    EXPECT_GT(id, 34);
    auto listed = [&] {
        auto list = db.Query(kListSql);
        for (size_t r = 0; r < list.rows.size(); ++r)
            if (list.At(r, "id").Int() == id)
                return std::make_pair(list.At(r, "skad").Text(), list.At(r, "dokad").Text());
        return std::make_pair(std::string("-"), std::string("-"));
    };
    EXPECT_EQ(listed().first, "-");  // no start place yet

    db.Query("delete from szablon_trasy_miejsce\r\nwhere id_sztr = :id and numer > :numer\r\n",
             {{":id", id}, {":numer", std::int64_t{2}}});
    StorePlace(db, id, 3, 11, 0);
    StorePlace(db, id, 5, 50, 1);  // Parking TIR Września
    StorePlace(db, id, 24, 11, 2);
    EXPECT_EQ(listed(), std::make_pair(std::string("Poznań"), std::string("Berlin")));

    // A second save with the via place removed: the destination moves to position 1.
    db.Query("delete from szablon_trasy_miejsce\r\nwhere id_sztr = :id and numer > :numer\r\n",
             {{":id", id}, {":numer", std::int64_t{1}}});
    StorePlace(db, id, 3, 11, 0);
    StorePlace(db, id, 24, 11, 1);
    EXPECT_EQ(Count(db, "select count(*) from szablon_trasy_miejsce where id_sztr = :id", {{":id", id}}), 2);
    EXPECT_EQ(listed(), std::make_pair(std::string("Poznań"), std::string("Berlin")));

    db.Exec("ROLLBACK");
    EXPECT_EQ(Count(db, "select count(*) from szablon_trasy where id_sztr = :id", {{":id", id}}), 0);
    EXPECT_EQ(Count(db, "select count(*) from szablon_trasy_miejsce where id_sztr = :id", {{":id", id}}), 0);
}

TEST(HostDatabaseProcedures, UpdateKeepsDescriptionAndCostAndMovesTheDistance)
{
    Db db;
    auto update = [&](Bind::second_type km, Bind::second_type kmZagr) {
        auto binds = SegmentParameters("Warszawa - Kraków", km, kmZagr);
        binds.push_back({":id", std::int64_t{1}});
        db.Query(kSegmentUpdate, binds);
        return db.Query("select km, km_zagr, opis, koszt_trasy, czy_duza from szablon_trasy where id_sztr = 1");
    };
    auto foreign = update(nullptr, std::int64_t{300});
    EXPECT_TRUE(foreign.At(0, "km").IsNull());
    EXPECT_EQ(foreign.At(0, "km_zagr").Int(), 300);
    EXPECT_EQ(foreign.At(0, "opis").Text(), "Przez Kielce, drogą S7.");
    EXPECT_DOUBLE_EQ(foreign.At(0, "koszt_trasy").Float(), 850.0);

    auto domestic = update(std::int64_t{300}, nullptr);
    EXPECT_EQ(domestic.At(0, "km").Int(), 300);
    EXPECT_TRUE(domestic.At(0, "km_zagr").IsNull());
    EXPECT_EQ(domestic.At(0, "opis").Text(), "Przez Kielce, drogą S7.");

    // An update of a segment that is gone changes nothing: the procedure answers 101.
    auto binds = SegmentParameters("x", std::int64_t{1}, nullptr);
    binds.push_back({":id", std::int64_t{999}});
    db.Query(kSegmentUpdate, binds);
    EXPECT_EQ(db.Changes(), 0);
}

namespace {

// "PCanDel;1": the entries and the answer built from them.
std::string CanDelAnswer(Db& db, std::int64_t id, bool forced, std::int64_t language = 2)
{
    auto rows = db.Query("select blokuje, tresc from kyv_powiazanie where tabela = :tabela and id_rek = :id and "
                         "(id_jezyka is null or id_jezyka = :id_jezyka) and (:forced = 0 or (blokuje = 1 and "
                         "wymuszenie_usuwa = 0)) order by id_pw",
                         {{":tabela", std::string("szablon_trasy")}, {":id", id}, {":id_jezyka", language},
                          {":forced", std::int64_t{forced ? 1 : 0}}});
    std::string blocking, warning;
    for (const auto& r : rows.rows) {
        std::string& part = r[0].Int() ? blocking : warning;
        part += (part.empty() ? "" : ";") + r[1].Text();
    }
    return blocking.empty() && warning.empty() ? "" : blocking + "^" + warning;
}

}  // namespace

TEST(HostDatabaseProcedures, DemoReferencesGiveTheThreeKindsOfAnswer)
{
    Db db;
    struct Case {
        std::int64_t id;
        bool forced;
        const char* answer;
    };
    const Case cases[] = {
        {1, false, ""},
        {6, false, "^Zlecenia transportowe-ZT/0042/2024"},
        {6, true, ""},
        {9, false, "Rozliczenia kierowców-RK/2024/03^"},
        {9, true, ""},
        {11, false, "Faktury sprzedaży-FV/0007/2024^"},
        {11, true, "Faktury sprzedaży-FV/0007/2024^"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanDelAnswer(db, c.id, c.forced), c.answer) << c.id << (c.forced ? " forced" : "");

    db.Exec("insert into kyv_powiazanie (tabela, id_rek, id_jezyka, blokuje, wymuszenie_usuwa, tresc) values "
            "('szablon_trasy', 1, 1, 0, 1, 'Transport orders-TO/1'), ('SZABLON_TRASY', 1, NULL, 1, 1, 'A'), "
            "('szablon_trasy', 1, NULL, 1, 1, 'B')");
    EXPECT_EQ(CanDelAnswer(db, 1, false, 2), "A;B^");
    EXPECT_EQ(CanDelAnswer(db, 1, false, 1), "A;B^Transport orders-TO/1");
}

TEST(HostDatabaseProcedures, ForcedDeletionTakesRemovableReferencesAndIsLogged)
{
    Db db;
    for (std::int64_t segment : {9, 11}) {
        db.Query("delete from szablon_trasy where id_sztr = :id", {{":id", segment}});
        std::int64_t deleted = db.Changes();
        db.Query("delete from kyv_powiazanie where tabela = :T and id_rek = :id and wymuszenie_usuwa = 1",
                 {{":T", std::string("szablon_trasy")}, {":id", segment}});
        db.Query("insert into kyv_dziennik_usuniec (tabela, nazwa_id, id_rek, id_u, czy_wymuszenie, usunieto, data) "
                 "values (:T, :K, :id, :id_u, :czy_wymuszenie, :n, :now)",
                 {{":T", std::string("szablon_trasy")}, {":K", std::string("id_sztr")}, {":id", segment},
                  {":id_u", std::int64_t{1}}, {":czy_wymuszenie", std::int64_t{1}}, {":n", deleted}, {":now", 45400.25}});
    }
    // Segment 9's reference went with it; segment 11's cannot be removed and stays.
    EXPECT_EQ(Count(db, "select count(*) from kyv_powiazanie where id_rek = 9"), 0);
    EXPECT_EQ(Count(db, "select count(*) from kyv_powiazanie where id_rek = 11"), 1);
    EXPECT_EQ(Count(db, "select count(*) from kyv_dziennik_usuniec where usunieto = 1 and id_u = 1"), 2);
}
