// A fresh host database file of a test's own, made by the host's database library, its
// procedures registered, a connection on it, and the procedures' parameters as the module's
// components declare them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ado/adodb.h"
#include "hostdb.h"
#include "win/clock.h"

namespace hostdbtest {

struct ParamSpec {
    const char* name;
    TFieldType type;
    int size;
    TParameterDirection direction;
};

// The parameters of procedures.md, besides "@RETURN_VALUE".
inline const std::map<std::string, std::vector<ParamSpec>>& Contract()
{
    static const std::map<std::string, std::vector<ParamSpec>> contract = {
        {"PZapSzablTrasy",
         {{"@nazwa", ftWideString, 100, pdInput},
          {"@czas_jazdy", ftFloat, 0, pdInput},
          {"@czas_przejazdu", ftFloat, 0, pdInput},
          {"@km", ftInteger, 0, pdInput},
          {"@km_zagr", ftInteger, 0, pdInput},
          {"@wsp_trasy", ftFloat, 0, pdInput},
          {"@kolor", ftInteger, 0, pdInput},
          {"@czy_duza", ftInteger, 0, pdInput},
          {"@opis", ftWideString, 3891, pdInput},
          {"@koszt_trasy", ftFloat, 0, pdInput},
          {"@id", ftInteger, 0, pdInputOutput}}},
        {"PZapSzablTrasyM",
         {{"@id_sztr", ftInteger, 0, pdInput},
          {"@id_", ftInteger, 0, pdInput},
          {"@tabela", ftWord, 0, pdInput},
          {"@numer", ftInteger, 0, pdInput}}},
        {"PUsunW",
         {{"@tabela", ftString, 50, pdInput},
          {"@nazwa_id", ftString, 20, pdInput},
          {"@id_u", ftInteger, 0, pdInput},
          {"@czy_wymuszenie", ftInteger, 0, pdInput},
          {"@id", ftInteger, 0, pdInput}}},
        {"PCanDel",
         {{"@id", ftInteger, 0, pdInput},
          {"@tabela", ftString, 50, pdInput},
          {"@id_jezyka", ftInteger, 0, pdInput},
          {"@czy_wymuszenie", ftInteger, 0, pdInput},
          {"@odp", ftWideString, 4000, pdInputOutput}}},
        {"PPobTlumacz", {{"@id_jezyka", ftInteger, 0, pdInput}, {"@nazwa_dll", ftWideString, 50, pdInput}}},
        {"PZapDokPlik",
         {{"@sciezka", ftString, 600, pdInput},
          {"@podkatalog", ftString, 600, pdInput},
          {"@tabela", ftString, 30, pdInput},
          {"@id_", ftInteger, 0, pdInput},
          {"@id_u", ftInteger, 0, pdInput},
          {"@id", ftInteger, 0, pdInputOutput}}},
        {"PZapUst",
         {{"@typ", ftWideString, 50, pdInput},
          {"@form", ftWideString, 100, pdInput},
          {"@nazwa", ftWideString, 100, pdInput},
          {"@menu", ftWideString, 100, pdInput},
          {"@napis", ftWideString, 1000, pdInput},
          {"@filtr", ftWideString, 255, pdInput},
          {"@kolejnosc", ftInteger, 0, pdInput},
          {"@czy_widoczny", ftBoolean, 0, pdInput},
          {"@wyrownanie", ftInteger, 0, pdInput},
          {"@szer", ftInteger, 0, pdInput},
          {"@data_od", ftDateTime, 0, pdInput},
          {"@data_do", ftDateTime, 0, pdInput},
          {"@id_u", ftInteger, 0, pdInput},
          {"@kod_dll", ftWideString, 50, pdInput}}},
        {"PPobUst2",
         {{"@form", ftWideString, 100, pdInput},
          {"@kod_dll", ftWideString, 50, pdInput},
          {"@id_u", ftInteger, 0, pdInput}}},
    };
    return contract;
}

// A folder of the test's own, removed with it.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("kyv-hostdb-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class HostDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = win::UseManualClock();
        hostdb::CreateDatabase(path);
        hostdb::RegisterProcedures();
        connection.reset(hostdb::NewHostConnection(path));
        ASSERT_TRUE(connection->Connected());
    }
    void TearDown() override
    {
        if (connection && connection->InTransaction())
            connection->RollbackTrans();
        connection.reset();
        win::SetClock(nullptr);
    }

    // A stored procedure on the connection with the contract's parameters, every value NULL.
    TOwned<TADOStoredProc> Proc(const std::string& name)
    {
        TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
        proc->SetConnection(connection.get());
        proc->SetProcedureName(name + ";1");
        proc->Parameters()->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
        for (const ParamSpec& p : Contract().at(name))
            proc->Parameters()->CreateParameter(p.name, p.type, p.direction, p.size, Variant::Null())->SetAttributes(
                paNullable);
        return proc;
    }

    static void Set(TADOStoredProc* proc, std::initializer_list<std::pair<const char*, Variant>> values)
    {
        for (const auto& [name, value] : values)
            proc->Parameters()->ParamByName(name)->SetValue(value);
    }
    static Variant Get(TADOStoredProc* proc, const char* name) { return proc->Parameters()->ParamByName(name)->Value(); }
    // Runs the procedure and answers its return value.
    static int Exec(TADOStoredProc* proc)
    {
        proc->ExecProc();
        return Get(proc, "@RETURN_VALUE").AsInteger();
    }

    TSqlResult Sql(const String& sql) { return connection->RunNative(sql); }
    Variant Scalar(const String& sql)
    {
        TSqlResult r = Sql(sql);
        return r.rows.empty() ? Variant::Null() : r.rows[0][0];
    }
    int Count(const String& sql) { return Scalar(sql).AsInteger(); }

    // Every row of every table, to show that a call left the database as it found it.
    std::string Snapshot()
    {
        std::string out;
        for (const auto& table : Sql("select name from sqlite_master where type = 'table' order by name").rows) {
            String name = table[0].AsString();
            out += "[" + name + "]\n";
            for (const auto& row : Sql("select * from \"" + name + "\"").rows) {
                for (const Variant& v : row)
                    out += (v.IsNull() ? String("NULL") : v.AsString()) + "|";
                out += "\n";
            }
        }
        return out;
    }

    // Makes the named procedure answer `code` without doing anything.
    void ForceResult(const std::string& procedure, int code)
    {
        connection->RunNamed("insert into kyv_wynik_procedury (procedura, wynik) values (:p, :w)",
                             {{"p", Variant(String(procedure))}, {"w", Variant(code)}});
    }

    std::shared_ptr<win::ManualClock> clock;
    TempFolder folder;
    std::string path = folder.File("marvex.db");
    TOwned<TADOConnection> connection;
};

}  // namespace hostdbtest
