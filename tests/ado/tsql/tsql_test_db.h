// An in-memory SQLite database with small tables under the names the module's SQL uses, and a
// runner that executes a translated batch the way the connection will: guards first, ":name"
// parameters by name, "?" through the statement's positional list.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <sqlite3.h>

#include "ado/sqlite_ext.h"
#include "ado/tsql.h"

namespace tsqltest {

using Value = std::variant<std::monostate, long long, double, std::string>;
using Params = std::map<std::string, Value>;
// A row as "a|b|NULL", cells as SQLite writes them as text.
using Rows = std::vector<std::string>;

class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Tables with an identity column, and the other columns in table order.
class TestSchema : public ado::tsql::Schema {
public:
    std::optional<std::vector<std::string>> InsertColumns(std::string_view table) const override
    {
        std::string t(table);
        for (char& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (t == "sesja")
            return std::vector<std::string>{"nazwa_dll", "id_", "id_u"};
        if (t == "dokument_plik")
            return std::vector<std::string>{"tabela", "id_", "sciezka", "podkatalog", "id_u"};
        return std::nullopt;
    }
};

inline const char* kSchemaSql = R"SQL(
CREATE TABLE uzytkownik (uid INTEGER PRIMARY KEY, uzytkownik TEXT COLLATE PL, nazwisko TEXT COLLATE PL,
                         imie TEXT COLLATE PL);
CREATE VIEW VListaU AS
  SELECT uid, uzytkownik, nazwisko || ' ' || imie || ' (' || uzytkownik || ')' AS nazwisko_imie_login FROM uzytkownik;
CREATE TABLE prawa (id_u INTEGER, nazwa_dll TEXT COLLATE PL, kod TEXT COLLATE PL, fl INTEGER);
CREATE TABLE firma (id_f INTEGER PRIMARY KEY, nazwa TEXT COLLATE PL, skrot TEXT COLLATE PL);
CREATE TABLE kontrola (id_f INTEGER, data_od REAL, data_do REAL);
CREATE TABLE element (formularz TEXT COLLATE PL, nazwa_dll TEXT COLLATE PL);
CREATE TABLE dokument_plik (id_dp INTEGER PRIMARY KEY, tabela INTEGER, id_ INTEGER, sciezka TEXT COLLATE PL,
                            podkatalog TEXT COLLATE PL, id_u INTEGER);
CREATE VIEW VListaDokPlik AS SELECT id_dp AS id, sciezka, tabela, id_ FROM dokument_plik;
CREATE TABLE definicja_tabela (tabela INTEGER, tabela_slownie TEXT COLLATE PL);
CREATE TABLE ust_form (id_u INTEGER, formularz TEXT COLLATE PL, kod_dll TEXT COLLATE PL, typ TEXT COLLATE PL,
                       nazwa TEXT COLLATE PL, menu TEXT COLLATE PL, napis TEXT COLLATE PL, filtr TEXT COLLATE PL,
                       kolejnosc INTEGER, szerokosc INTEGER, czy_widoczny INTEGER, wyrownanie INTEGER,
                       data_od REAL, data_do REAL);
CREATE TABLE sesja (id_sesji INTEGER PRIMARY KEY, nazwa_dll TEXT COLLATE PL, id_ INTEGER, id_u INTEGER);
CREATE TABLE ustawienia (co TEXT COLLATE PL, wartosc TEXT COLLATE PL, kod TEXT COLLATE PL, id_u INTEGER, id_f INTEGER);
CREATE TABLE flota_leasing (id_leasing INTEGER PRIMARY KEY, id_koszt INTEGER);
CREATE TABLE szablon_trasy (id_sztr INTEGER PRIMARY KEY, nazwa TEXT COLLATE PL, czas_jazdy REAL,
                            czas_przejazdu REAL, km INTEGER, km_zagr INTEGER, wsp_trasy REAL, kolor INTEGER,
                            czy_duza INTEGER, opis TEXT COLLATE PL, koszt_trasy REAL);
CREATE TABLE szablon_trasy_miejsce (id_sztr INTEGER, id_ INTEGER, tabela INTEGER, numer INTEGER,
                                    UNIQUE (id_sztr, numer));
CREATE VIEW VListaSzablTras AS
  SELECT s.id_sztr AS id, s.nazwa, s.km, s.km_zagr, s.wsp_trasy, s.kolor, s.czas_jazdy, s.czas_przejazdu,
         s.opis, s.czy_duza,
         (SELECT m.id_ FROM szablon_trasy_miejsce m WHERE m.id_sztr = s.id_sztr AND m.numer = 0) AS id_m_skad
  FROM szablon_trasy s;
CREATE TABLE panstwo (id_p INTEGER PRIMARY KEY, sam TEXT COLLATE PL);
CREATE TABLE miasto (id INTEGER PRIMARY KEY, miasto TEXT COLLATE PL, kod_pocz TEXT COLLATE PL, id_panstwa INTEGER,
                     widoczne INTEGER, id_jezyka INTEGER);
CREATE VIEW VListaMiast AS
  SELECT m.id, m.miasto, m.kod_pocz, m.id_panstwa, m.widoczne, m.id_jezyka, m.miasto AS panstwo_miasto FROM miasto m;
CREATE TABLE gpsobiekt (id INTEGER PRIMARY KEY, nazwa TEXT COLLATE PL, id_jezyka INTEGER, tabela INTEGER);
CREATE VIEW Vgpsobiekt AS SELECT id, nazwa, id_jezyka, tabela FROM gpsobiekt;
CREATE TABLE zlecenie (id INTEGER PRIMARY KEY, nazwa TEXT COLLATE PL, data REAL, data_zl REAL, km INTEGER,
                       czas_trw REAL);
CREATE VIEW VListaZlecen AS SELECT id, nazwa, data, data_zl, km, czas_trw FROM zlecenie;

INSERT INTO uzytkownik VALUES (1, '(StandardUser)', 'Standard', 'User'), (2, 'jkowalski', 'Kowalski', 'Jan');
INSERT INTO prawa VALUES (2, 'urbis.dll', 'U1', 1), (2, 'wirsaki.dll', 'W1', 3), (2, 'skanbuf.dll', 'QJ_SKANBUF', 7),
                         (1, 'urbis.dll', 'U1', 0);
INSERT INTO firma VALUES (3, 'Przedsiębiorstwo Transportowe Łódź', 'PT-Łódź'), (4, 'Inna', NULL);
INSERT INTO kontrola VALUES (3, 45290, 45655.99999);
INSERT INTO element VALUES ('Tedycja_wirsaka_form', 'wirsaki.dll'), ('Tlista_wirsaki_form', 'wirsaki.dll'),
                           ('Tedycja_wirsaka_form', 'WIRSAKI.DLL'), ('Tkolumny_form', 'urbis.dll');
INSERT INTO dokument_plik VALUES (1, 5, 7, 'PT\a.pdf', NULL, 2), (2, 5, 8, 'PT\b.pdf', NULL, 2),
                                 (3, 8, 7, 'PT\c.pdf', NULL, 2), (4, 0, 7, 'PT\d.pdf', NULL, 2);
INSERT INTO definicja_tabela VALUES (8, 'samochod'), (5, 'kierowca');
INSERT INTO ust_form (id_u, formularz, kod_dll, typ, nazwa, menu, napis, kolejnosc) VALUES
  (5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TColumn', 'nazwa', 'frame_list', 'Nazwa', 0),
  (5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TFilterCollector', 'filtr_sortowania', 'frame_list', 'nazwa', 1),
  (5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TDateTimePicker', 'okres', 'frame_list', NULL, 0),
  (5, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TColumn', 'km', 'frame_other', 'Km', 1),
  (6, 'Tlista_wirsaki_form', 'YRB_wirsaki', 'TColumn', 'nazwa', 'frame_list', 'Nazwa', 0);
INSERT INTO sesja (nazwa_dll, id_, id_u) VALUES ('wirsaki.dll', 0, 5), ('wirsaki.dll', 12, 5), ('wirsaki.dll', 14, 5),
                                               ('urbis.dll', 0, 5), ('wirsaki.dll', 0, 6);
INSERT INTO ustawienia VALUES ('lista_wirsaki_form_', '1', 'ramka_lista_fr', 5, NULL);
INSERT INTO flota_leasing VALUES (11, 7);
INSERT INTO szablon_trasy (id_sztr, nazwa, czas_jazdy, czas_przejazdu, km, km_zagr, wsp_trasy, kolor, czy_duza) VALUES
  (1, 'Warszawa - Kraków', 0.2, 0.25, 295, NULL, 1.1, 255, 0),
  (2, 'Berlin - Poznań', 0.15, 0.2, NULL, 270, 1.0, 65280, 0),
  (3, 'Duża trasa', 1.0, 1.5, 1000, NULL, 1.0, 0, 1),
  (4, 'Bez miejsc', 0.1, 0.1, 10, NULL, 1.0, 0, 0),
  (5, 'Łódź - Gdańsk', 0.14, 0.2, 340, NULL, 1.0, 0, 0),
  (6, 'Lublin - Radom', 0.05, 0.1, 120, NULL, 1.0, 0, 0),
  (7, 'Mława - Płock', 0.04, 0.05, 90, NULL, 1.0, 0, 0);
INSERT INTO szablon_trasy_miejsce VALUES (1, 3, 11, 0), (1, 1, 50, 1), (1, 5, 11, 2), (2, 2, 11, 0), (2, 1, 11, 1),
  (3, 3, 11, 0), (3, 2, 11, 1), (5, 4, 11, 0), (5, 3, 11, 1), (6, 3, 11, 0), (6, 3, 11, 1), (7, 4, 11, 0), (7, 4, 11, 1);
INSERT INTO panstwo VALUES (1, 'PL'), (2, 'D');
INSERT INTO miasto VALUES (1, 'Poznań', '60-001', 1, 1, 1), (2, 'Berlin', '10115', 2, 1, 1), (3, 'Warszawa', NULL, 1, 1, 1),
  (4, 'Łódź', '90-001', 1, 1, 1), (5, 'Kraków', '30-001', 1, 0, 1), (6, 'Posen', '60-001', 1, 1, 2);
INSERT INTO gpsobiekt VALUES (1, 'Parking Stryków', 1, 50), (2, 'Baza Łódź', 1, NULL), (3, 'Miasto X', 1, 11),
  (4, 'Parkplatz', 2, 50), (5, 'Autostrada A2', 1, 50);
INSERT INTO zlecenie VALUES (1, 'Z1', 45353.5, 45300, 100, 0.05555555555555555),
  (2, 'Z2', 45365.75, 45360, 250, 0.11805555555555555), (3, 'Z3', 45361.99999, 45361, 40, NULL),
  (4, 'Z4', 45340, 45340, 7, 0.5);
)SQL";

inline std::string Cell(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return "NULL";
    return reinterpret_cast<const char*>(sqlite3_column_text(st, i));
}

class TestDb {
public:
    TestDb()
    {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
            throw SqlError("cannot open");
        ado::RegisterSqliteExtensions(db_);
        Exec(kSchemaSql);
    }
    ~TestDb() { sqlite3_close(db_); }
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    sqlite3* db() const { return db_; }

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "?";
            sqlite3_free(error);
            throw SqlError(message + " in: " + sql);
        }
    }

    // Plain SQLite, for checking what a statement did.
    Rows Native(const std::string& sql) { return Step(Prepare(sql), nullptr, {}, {}); }

    ado::tsql::Batch Translate(const std::string& tsql) const { return ado::tsql::Translate(tsql, schema_); }

    // Translates and runs the batch; answers the rows of its last SELECT that ran.
    Rows Run(const std::string& tsql, const Params& named = {}, const std::vector<Value>& positional = {})
    {
        return RunBatch(Translate(tsql), named, positional);
    }

    Rows RunBatch(const ado::tsql::Batch& batch, const Params& named = {}, const std::vector<Value>& positional = {})
    {
        Rows last;
        for (const ado::tsql::Statement& s : batch) {
            if (s.guard) {
                Rows g = Step(Prepare(s.guard->sql), &named, s.guard->positional, positional);
                if (g.size() != 1)
                    throw SqlError("guard without one row: " + s.guard->sql);
                if ((g[0] != "0") != s.guard->runWhenExists)
                    continue;
            }
            Rows rows = Step(Prepare(s.sql), &named, s.positional, positional);
            if (s.kind == ado::tsql::StatementKind::Select)
                last = std::move(rows);
        }
        return last;
    }

    // One value of a one-row, one-column SELECT, as SQLite gives it.
    double Double(const std::string& tsql)
    {
        ado::tsql::Batch b = Translate(tsql);
        sqlite3_stmt* st = Prepare(b.at(0).sql);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            throw SqlError(message);
        }
        double v = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    sqlite3_stmt* Prepare(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            throw SqlError(message + " in: " + sql);
        }
        return st;
    }

private:
    void Bind(sqlite3_stmt* st, int index, const Value& v)
    {
        if (std::holds_alternative<long long>(v))
            sqlite3_bind_int64(st, index, std::get<long long>(v));
        else if (std::holds_alternative<double>(v))
            sqlite3_bind_double(st, index, std::get<double>(v));
        else if (std::holds_alternative<std::string>(v))
            sqlite3_bind_text(st, index, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, index);
    }

    Rows Step(sqlite3_stmt* st, const Params* named, const std::vector<int>& map, const std::vector<Value>& positional)
    {
        std::size_t next = 0;
        for (int i = 1; named && i <= sqlite3_bind_parameter_count(st); ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            if (!name) {
                int n = map.at(next++);
                Bind(st, i, positional.at(static_cast<std::size_t>(n)));
            } else if (auto it = named->find(name + 1); it != named->end()) {
                Bind(st, i, it->second);
            }
        }
        Rows rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row += (i ? "|" : "") + Cell(st, i);
            rows.push_back(row);
        }
        if (rc != SQLITE_DONE) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            throw SqlError(message);
        }
        sqlite3_finalize(st);
        return rows;
    }

    sqlite3* db_ = nullptr;
    TestSchema schema_;
};

}  // namespace tsqltest
