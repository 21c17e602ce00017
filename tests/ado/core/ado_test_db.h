// A database file of a test's own, made with SQLite directly (the data access layer never makes
// one), with the extensions the layer's SQL relies on.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include <sqlite3.h>

#include "ado/adodb.h"
#include "ado/sqlite_ext.h"

namespace adotest {

class TestDatabase {
public:
    explicit TestDatabase(const std::string& schemaSql)
    {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / ("kyv-ado-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "baza.db").string();
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        ado::RegisterSqliteExtensions(db);
        char* error = nullptr;
        if (sqlite3_exec(db, schemaSql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string why = error ? error : "?";
            sqlite3_free(error);
            sqlite3_close(db);
            throw std::runtime_error("schema: " + why);
        }
        sqlite3_close(db);
    }
    ~TestDatabase()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string Folder() const { return folder_.string(); }
    std::string ConnectionString() const
    {
        return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + path_ + ";Initial Catalog=MarvexMDF";
    }
    TADOConnection* Connect(TComponent* owner = nullptr) const
    {
        TADOConnection* c = New<TADOConnection>(owner);
        c->SetConnectionString(ConnectionString());
        c->SetLoginPrompt(false);
        c->Open();
        return c;
    }

private:
    std::filesystem::path folder_;
    std::string path_;
};

inline const char* kSchema = R"(
create table miasto (id_m integer primary key autoincrement, nazwa nvarchar(50) collate PL, kod_pocz varchar(10),
                     data_dod datetime, ludnosc int, wsp float, widoczne bit);
create table kyv_identity (tabela varchar(100), kolumna varchar(100));
insert into kyv_identity values ('miasto', 'id_m');
create table kyv_column_types (obiekt varchar(100), kolumna varchar(100), typ varchar(40));
insert into kyv_column_types values ('VMiasta', 'opis', 'nvarchar(80)');
create view VMiasta as select id_m as id, nazwa, nazwa || ' (' || ifnull(kod_pocz, '') || ')' as opis, data_dod,
                              ludnosc, wsp from miasto;
insert into miasto (nazwa, kod_pocz, data_dod, ludnosc, wsp, widoczne) values
  ('Warszawa', '00-001', 45000, 1800000, 1.5, 1),
  ('Łódź', '90-001', 45001.5, 670000, 1.25, 1),
  ('Kraków', '30-001', 45002, 800000, 1.0, 1),
  ('Gdańsk', NULL, NULL, 470000, 0.75, 0),
  ('Lublin', '20-001', 45003, 340000, 2.5, 1);
)";

}  // namespace adotest
