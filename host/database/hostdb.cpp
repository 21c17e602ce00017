#include "hostdb.h"

#include <cstdio>
#include <filesystem>

#include <sqlite3.h>

#include "ado/sqlite_ext.h"
#include "win/paths.h"

namespace hostdb {
namespace {

void ExecScript(sqlite3* db, std::string_view script, const char* what)
{
    std::string sql(script);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        String message = String(what) + ": " + (error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw Exception(message);
    }
}

// ---- the templates of vorne.dll's _Procedura ----

struct ParameterDef {
    const char* name;
    TFieldType type;
    int size;
    TParameterDirection direction;
};

struct TemplateDef {
    const char* name;
    const char* procedure;
    std::vector<ParameterDef> parameters;  // after "@RETURN_VALUE"; every one nullable
};

const TemplateDef kTemplates[] = {
    {"zap_ust",
     "PZapUst;1",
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
    {"pob_ust2",
     "PPobUst2;1",
     {{"@form", ftWideString, 100, pdInput},
      {"@kod_dll", ftWideString, 50, pdInput},
      {"@id_u", ftInteger, 0, pdInput}}},
};

// The precision a server reports for an int parameter.
constexpr int kIntegerPrecision = 10;

void AddParameter(TParameters* parameters, const char* name, TFieldType type, int size,
                  TParameterDirection direction, TParameterAttributes attributes)
{
    TParameter* p = parameters->AddParameter();
    p->SetName(name);
    p->SetDataType(type);
    p->SetDirection(direction);
    p->SetSize(size);
    if (type == ftInteger)
        p->SetPrecision(kIntegerPrecision);
    p->SetAttributes(attributes);
    p->SetValue(Variant::Null());
}

}  // namespace

void CreateDatabase(const String& path, bool withDemoData)
{
    std::filesystem::path target = win::NativePath(path);
    if (target.empty())
        throw Exception("Cannot create the database '" + path + "': the path names no folder");
    std::filesystem::path building = target;
    building += ".new";
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::remove(building, ec);

    sqlite3* db = nullptr;
    try {
        if (sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw Exception(String("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
        ado::RegisterSqliteExtensions(db);
        ExecScript(db, "BEGIN", "begin");
        ExecScript(db, SchemaScript(), "schema.sql");
        if (withDemoData)
            ExecScript(db, DemoDataScript(), "demo_data.sql");
        ExecScript(db, "COMMIT", "commit");
        if (sqlite3_close(db) != SQLITE_OK)
            throw Exception(String("cannot close: ") + sqlite3_errmsg(db));
        db = nullptr;
        std::filesystem::rename(building, target);
    } catch (const std::exception& e) {
        if (db)
            sqlite3_close_v2(db);
        std::filesystem::remove(building, ec);
        throw Exception("Cannot create the database '" + path + "': " + e.what());
    }
}

String DatabasePath(const String& hostFolder, const String& relative)
{
    String file = Trim(relative).empty() ? String(kDefaultDatabaseFile) : Trim(relative);
    bool absolute = file[0] == '\\' || file[0] == '/' || (file.size() >= 2 && file[1] == ':');
    if (absolute)
        return win::MapSeparators(file);
    String folder = hostFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return win::MapSeparators(folder + file);
}

String ConnectionStringFor(const String& databasePath)
{
    return "Data Source=" + databasePath + ";Provider=SQLOLEDB.1;Initial Catalog=MarvexMDF";
}

TADOConnection* NewHostConnection(const String& databasePath, TComponent* owner)
{
    TADOConnection* connection = New<TADOConnection>(owner);
    connection->SetConnectionString(ConnectionStringFor(databasePath));
    connection->SetLoginPrompt(false);
    try {
        connection->Open();
    } catch (const EOleException&) {
        // Left closed: whoever uses it meets the unreachable server.
    }
    return connection;
}

TADOStoredProc* CreateProcedureTemplate(const String& templateName, TADOConnection* connection, TComponent* owner)
{
    for (const TemplateDef& def : kTemplates) {
        if (!SameText(templateName, def.name))
            continue;
        TADOStoredProc* proc = New<TADOStoredProc>(owner);
        try {
            proc->SetName(def.name);
            proc->SetConnection(connection);
            proc->SetProcedureName(def.procedure);
            TParameters* parameters = proc->Parameters();
            AddParameter(parameters, "@RETURN_VALUE", ftInteger, 0, pdReturnValue, 0);
            for (const ParameterDef& p : def.parameters)
                AddParameter(parameters, p.name, p.type, p.size, p.direction, paNullable);
        } catch (...) {
            proc->Free();
            throw;
        }
        return proc;
    }
    return nullptr;
}

TADOQuery* CreateRightsQuery(TADOConnection* connection, TComponent* owner)
{
    TADOQuery* query = New<TADOQuery>(owner);
    query->SetConnection(connection);
    TStrings* sql = query->SQL();
    sql->Add("select nazwa_dll, kod, fl");
    sql->Add("from uprawnienia");
    sql->Add("where id_u = :id_u");
    sql->Add("");
    TParameter* userId = query->Parameters()->ParamByName("id_u");
    userId->SetDataType(ftInteger);
    userId->SetDirection(pdInput);
    userId->SetPrecision(kIntegerPrecision);
    userId->SetValue(Variant::Null());
    return query;
}

int AddDemoCity(TADOConnection* connection)
{
    connection->EnsureOpen();
    TSqlResult poland = connection->RunNamed("select id_p from panstwo where sam = 'PL' order by id_p", {});
    if (poland.rows.empty())
        throw Exception("The database has no country 'PL' for a new city");
    int count = connection->RunNamed("select count(*) from miasto where nazwa like 'Nowe miasto %'", {})
                    .rows[0][0]
                    .AsInteger();
    String name;
    for (int n = count + 1;; ++n) {
        name = "Nowe miasto " + IntToStr(n);
        if (connection->RunNamed("select 1 from miasto where nazwa = :nazwa", {{"nazwa", Variant(name)}}).rows.empty())
            break;
    }
    connection->RunNamed("insert into miasto (nazwa, kod_pocz, id_panstwa, widoczne)\n"
                         "values (:nazwa, NULL, :id_panstwa, 1)",
                         {{"nazwa", Variant(name)}, {"id_panstwa", poland.rows[0][0]}});
    return static_cast<int>(connection->LastInsertRowId());
}

}  // namespace hostdb
