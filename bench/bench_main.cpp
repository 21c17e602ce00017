// Times the data access layer against the same work done with SQLite directly, and the list
// frame's open against the data access layer's, alternating the two sides in one process and
// keeping the best of several runs, and prints one line per measurement:
// "<name> ratio <value> goal <value>".
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include <sqlite3.h>

#include "ado/adodb.h"
#include "ado/sqlite_ext.h"
#include "bench_timing.h"
#include "list_frame_bench.h"
#include "vcl/collation.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

using bench::Ratio;
using bench::Report;

std::string MakeDatabase(const std::filesystem::path& folder)
{
    std::string path = (folder / "bench.db").string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    ado::RegisterSqliteExtensions(db);
    sqlite3_exec(db,
                 "create table trasa (id integer primary key, nazwa nvarchar(100) collate PL, km int, "
                 "czas float, data datetime);"
                 "create view VTrasy as select id, nazwa, km, czas, data from trasa;",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into trasa (nazwa, km, czas, data) values (?, ?, ?, ?)", -1, &insert, nullptr);
    const char* places[] = {"Warszawa", "Kraków", "Łódź", "Gdańsk", "Poznań", "Wrocław", "Zielona Góra", "Ełk"};
    for (int i = 0; i < kRows; ++i) {
        std::string name = std::string(places[(i * 7) % 8]) + " - " + places[(i * 3 + 1) % 8] + " " +
                           std::to_string((i * 7919) % kRows);
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, i % 900);
        sqlite3_bind_double(insert, 3, (i % 48) / 48.0);
        sqlite3_bind_double(insert, 4, 45000 + i % 365);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// Reads every row of the view into memory, as a program would keep it.
std::vector<std::vector<Variant>> ReadDirect(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ado::RegisterSqliteExtensions(db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from VTrasy", -1, &stmt, nullptr);
    std::vector<std::vector<Variant>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<Variant> row;
        row.reserve(5);
        row.push_back(Variant(sqlite3_column_int(stmt, 0)));
        row.push_back(Variant(String(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))));
        row.push_back(Variant(sqlite3_column_int(stmt, 2)));
        row.push_back(Variant(sqlite3_column_double(stmt, 3)));
        row.push_back(Variant(TDateTime(sqlite3_column_double(stmt, 4) + 2)));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The data access layer against SQLite used directly, on a database of its own.
void RunDataAccessBench()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv-bench";
    std::filesystem::create_directories(folder);
    std::string path = MakeDatabase(folder);

    TOwned<TADOConnection> connection(New<TADOConnection>(nullptr));
    connection->SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + path);
    connection->SetLoginPrompt(false);
    connection->Open();
    TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
    query->SetConnection(connection.get());
    query->SQL()->SetText("select * from VTrasy");

    Report("open_100k_rows",
           Ratio(kRuns, [&] { query->Close(); query->Open(); }, [&] { auto rows = ReadDirect(path); }), 1.5);

    query->Open();
    std::vector<std::vector<Variant>> rows = ReadDirect(path);
    int lastId = rows.back()[0].AsInteger();
    Report("locate_last_row",
           Ratio(kRuns, [&] { query->First(); query->Locate("id", Variant(lastId), TLocateOptions()); },
                 [&] {
                     for (const auto& r : rows)
                         if (r[0].AsInteger() == lastId)
                             break;
                 }),
           2.0);

    Report("sort_100k_by_text",
           Ratio(kRuns, [&] { query->SetSort(""); query->SetSort("nazwa ASC"); },
                 [&] {
                     std::vector<std::vector<Variant>> copy = rows;
                     std::stable_sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
                         return vcl::CollateCompare(a[1].AsString(), b[1].AsString(), true) < 0;
                     });
                 }),
           2.0);
    query.reset();
    connection.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace

int main()
{
    RunDataAccessBench();

    try {
        bench::RunListFrameBench();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "list frame open failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
