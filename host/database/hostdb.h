// The host's database (MarvexMDF) as an SQLite file: creating it from its scripts, its stored
// procedures in the data access layer's registry, and the data access objects that the host's
// sibling stand-ins hand out on it. The procedures' contract is procedures.md beside this file.
#pragma once

#include <string_view>
#include <vector>

#include "ado/adodb.h"

namespace hostdb {

// The database file relative to the host folder when host.ini names none.
inline constexpr const char* kDefaultDatabaseFile = "baza\\marvex.db";

// schema.sql and demo_data.sql, embedded into the library when it is built, so that an
// installed host needs no source tree.
std::string_view SchemaScript();
std::string_view DemoDataScript();

// Writes a new database file at `path` (Windows separators allowed): the Polish collation and
// the layer's functions registered, then the schema and the demo data (or the schema alone) in
// one transaction. The file is built beside the target and renamed over it, so an existing
// file is replaced only by a complete database. Raises Exception on failure.
void CreateDatabase(const String& path, bool withDemoData = true);

// Registers every procedure of procedures.md in the layer's registry (again: replaces them).
void RegisterProcedures();
// The registered names, without their group number.
std::vector<String> ProcedureNames();

// The full path of the database file that host.ini names (`relative` is the [Baza] plik value):
// relative to the host folder unless it is absolute.
String DatabasePath(const String& hostFolder, const String& relative);
// The connection string of the host's connection on that file.
String ConnectionStringFor(const String& databasePath);
// A connection on the file with the host's settings (login prompt off), opened when the file can
// be opened. A missing or broken file leaves it closed: opening it then fails as an unreachable
// server does (native error 0), and the connection-lost handling has something to reconnect.
TADOConnection* NewHostConnection(const String& databasePath, TComponent* owner = nullptr);

// A stored-procedure template that vorne.dll's _Procedura hands out, on `connection`: "zap_ust"
// ("PZapUst;1") or "pob_ust2" ("PPobUst2;1"), named after the template, with the contract's
// parameters (types, directions, sizes, nullable) all NULL. Null for any other name (compared
// without regard to case, as components are found by name).
TADOStoredProc* CreateProcedureTemplate(const String& templateName, TADOConnection* connection,
                                        TComponent* owner = nullptr);

// The host's rights query (Kelmont.dll GetDane) on `connection`: four SQL lines, the fourth
// empty for the caller's filter, and the integer input parameter "id_u" (NULL).
TADOQuery* CreateRightsQuery(TADOConnection* connection, TComponent* owner = nullptr);

// What urbis.dll's _NewRecord does without asking the user: adds a visible Polish city
// "Nowe miasto <n>" (n: the next number not yet taken) and answers its id. Runs on `connection`, inside
// its transaction when one is open.
int AddDemoCity(TADOConnection* connection);

}  // namespace hostdb
