// A fresh in-memory database built from the host's scripts, with the Polish collation registered
// the way the data access layer registers it, and just enough of SQLite's API to run the
// module's statements and read their rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vcl/collation.h"

namespace hostdb_test {

struct Cell {
    int type = SQLITE_NULL;
    std::int64_t i = 0;
    double d = 0;
    std::string s;

    bool IsNull() const { return type == SQLITE_NULL; }
    std::int64_t Int() const { return type == SQLITE_INTEGER ? i : static_cast<std::int64_t>(d); }
    double Float() const { return type == SQLITE_INTEGER ? static_cast<double>(i) : d; }
    const std::string& Text() const { return s; }
};

struct Result {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;

    int Col(const std::string& name) const
    {
        // The first of duplicate names wins, as the data sets' FieldByName does.
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c] == name)
                return static_cast<int>(c);
        throw std::runtime_error("no column " + name);
    }
    const Cell& At(size_t row, const std::string& name) const { return rows.at(row).at(Col(name)); }
    std::vector<std::string> Texts(const std::string& name) const
    {
        std::vector<std::string> out;
        int c = Col(name);
        for (const auto& r : rows)
            out.push_back(r[c].s);
        return out;
    }
};

using Bind = std::pair<std::string, std::variant<std::nullptr_t, std::int64_t, double, std::string>>;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int PolishCollation(void*, int la, const void* a, int lb, const void* b)
{
    return vcl::CollateCompare(std::string(static_cast<const char*>(a), la),
                               std::string(static_cast<const char*>(b), lb), true);
}

class Db {
public:
    explicit Db(bool withDemoData = true, bool foreignKeys = false)
    {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open an in-memory database");
        sqlite3_create_collation_v2(db_, "PL", SQLITE_UTF8, nullptr, PolishCollation, nullptr);
        if (foreignKeys)
            Exec("PRAGMA foreign_keys = ON");
        Exec(ReadFile(KYV_HOST_SCHEMA));
        if (withDemoData)
            Exec(ReadFile(KYV_HOST_DEMO_DATA));
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* Handle() const { return db_; }

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    // One statement with ":name" parameters; the rows it returns.
    Result Query(const std::string& sql, const std::vector<Bind>& binds = {})
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        for (const auto& [name, value] : binds) {
            int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) {
                sqlite3_finalize(stmt);
                throw std::runtime_error("no parameter " + name + " in: " + sql);
            }
            if (std::holds_alternative<std::int64_t>(value))
                sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(value));
            else if (std::holds_alternative<double>(value))
                sqlite3_bind_double(stmt, index, std::get<double>(value));
            else if (std::holds_alternative<std::string>(value))
                sqlite3_bind_text(stmt, index, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, index);
        }
        Result result;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            result.columns.push_back(sqlite3_column_name(stmt, c));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<Cell> row(result.columns.size());
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                Cell& cell = row[c];
                cell.type = sqlite3_column_type(stmt, c);
                if (cell.type == SQLITE_INTEGER)
                    cell.i = sqlite3_column_int64(stmt, c);
                else if (cell.type == SQLITE_FLOAT)
                    cell.d = sqlite3_column_double(stmt, c);
                if (cell.type != SQLITE_NULL) {
                    const unsigned char* text = sqlite3_column_text(stmt, c);
                    cell.s = text ? reinterpret_cast<const char*>(text) : "";
                }
            }
            result.rows.push_back(std::move(row));
        }
        std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        if (!error.empty())
            throw std::runtime_error(error + " in: " + sql);
        return result;
    }

    std::int64_t Changes() const { return sqlite3_changes64(db_); }
    std::int64_t LastId() const { return sqlite3_last_insert_rowid(db_); }

private:
    sqlite3* db_ = nullptr;
};

// The module joins SQL lines with CR LF.
inline std::string Lines(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* l : lines) {
        if (!out.empty())
            out += "\r\n";
        out += l;
    }
    return out;
}

}  // namespace hostdb_test
