// Provider errors, as ADO reports them: a failure raises EOleException, and the connection's Errors
// collection holds the provider's errors of that failure (native error, SQL state, description).
//
// Native error 0 is a connection-level failure (the database file gone, moved or unreadable, or a
// command time-out with SQL state "HYT00"); 1205 is the deadlock victim (a lock that could not be
// had within the lock wait); every other failure carries the SQLite error code as its native
// error.
#pragma once

#include <vector>

#include "vcl/sysutils.h"

struct TADOErrorInfo {
    int NativeError = 0;
    String SQLState;
    String Description;
    int Number = 0;  // the HRESULT-like error number ADO gives
    String Source = "Microsoft OLE DB Provider for SQL Server";
};

// The Errors collection of a connection.
class TADOErrors {
public:
    int Count() const { return static_cast<int>(errors_.size()); }
    const TADOErrorInfo& Item(int index) const { return errors_.at(static_cast<std::size_t>(index)); }
    const TADOErrorInfo& operator[](int index) const { return Item(index); }
    void Clear() { errors_.clear(); }
    void Set(std::vector<TADOErrorInfo> errors) { errors_ = std::move(errors); }
    void Add(TADOErrorInfo error) { errors_.push_back(std::move(error)); }

private:
    std::vector<TADOErrorInfo> errors_;
};

// The class library's exception for a failed OLE call; ADO raises it for provider failures.
class EOleException : public Exception {
public:
    EOleException(String message, long errorCode, String source = "Microsoft OLE DB Provider for SQL Server")
        : Exception(std::move(message)), ErrorCode(errorCode), Source(std::move(source))
    {
    }
    String ClassName() const override { return "EOleException"; }
    long ErrorCode;
    String Source;
};

class EADOError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    String ClassName() const override { return "EADOError"; }
};

namespace ado {

// The provider's errors for the usual failures.
TADOErrorInfo ServerUnreachableError();
TADOErrorInfo ConnectionBrokenError();
TADOErrorInfo DeadlockError();
TADOErrorInfo TimeoutError();
TADOErrorInfo EngineError(int sqliteCode, const String& message);

}  // namespace ado
