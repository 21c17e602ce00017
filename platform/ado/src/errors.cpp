#include "ado/errors.h"

namespace ado {

TADOErrorInfo ServerUnreachableError()
{
    TADOErrorInfo e;
    e.NativeError = 0;
    e.SQLState = "08001";
    e.Description = "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied.";
    e.Number = static_cast<int>(0x80004005);
    return e;
}

TADOErrorInfo ConnectionBrokenError()
{
    TADOErrorInfo e;
    e.NativeError = 0;
    e.SQLState = "08S01";
    e.Description = "[DBNETLIB][ConnectionWrite (send()).]General network error. Check your network documentation.";
    e.Number = static_cast<int>(0x80004005);
    return e;
}

TADOErrorInfo DeadlockError()
{
    TADOErrorInfo e;
    e.NativeError = 1205;
    e.SQLState = "40001";
    e.Description =
        "Transaction was deadlocked on lock resources with another process and has been chosen as the deadlock "
        "victim. Rerun the transaction.";
    e.Number = static_cast<int>(0x80004005);
    return e;
}

TADOErrorInfo TimeoutError()
{
    TADOErrorInfo e;
    e.NativeError = 0;
    e.SQLState = "HYT00";
    e.Description = "Query timeout expired";
    e.Number = static_cast<int>(0x80040E31);
    return e;
}

TADOErrorInfo EngineError(int sqliteCode, const String& message)
{
    TADOErrorInfo e;
    e.NativeError = sqliteCode == 0 ? 50000 : sqliteCode;
    e.SQLState = "42000";
    e.Description = message;
    e.Number = static_cast<int>(0x80040E14);
    return e;
}

}  // namespace ado
