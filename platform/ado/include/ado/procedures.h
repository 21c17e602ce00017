// The process-wide stored-procedure registry. The engine has no stored procedures: each is a C++
// function registered by name (without its ";1" group number). It runs on the caller's
// connection, inside the caller's transaction (and a savepoint of its own, so that a failure
// leaves nothing half-written), reads its input parameters and sets its return value, output
// parameters and an optional result set.
#pragma once

#include <functional>

#include "ado/connection.h"
#include "ado/parameters.h"

class TProcedureCall {
public:
    TProcedureCall(TADOConnection* connection, TParameters* parameters)
        : connection_(connection), parameters_(parameters)
    {
    }

    TADOConnection* Connection() const { return connection_; }
    TParameters* Parameters() const { return parameters_; }
    // The value of a parameter by name ("@id"); Null when the caller has no such parameter.
    Variant Param(const String& name) const;
    bool HasParam(const String& name) const;
    // Sets an output or input-output parameter; nothing for an input parameter or when the caller
    // has none of that name.
    void SetParam(const String& name, const Variant& value);
    void SetReturnValue(int code);
    int ReturnValue() const { return returnValue_; }
    // The rows the procedure answers (for a procedure opened as a data set).
    void SetResult(TSqlResult rows) { result_ = std::move(rows); }
    TSqlResult& Result() { return result_; }

    // SQLite SQL on the caller's connection, parameters bound in order.
    TSqlResult Query(const String& sql, const std::vector<Variant>& params = {}) const
    {
        return connection_->RunNative(sql, params);
    }
    int Exec(const String& sql, const std::vector<Variant>& params = {}) const
    {
        return connection_->RunNative(sql, params).changes;
    }
    std::int64_t LastInsertId() const { return connection_->LastInsertRowId(); }

private:
    TADOConnection* connection_;
    TParameters* parameters_;
    int returnValue_ = 0;
    TSqlResult result_;
};

using TStoredProcedure = std::function<void(TProcedureCall& call)>;

namespace ado {

// Registers a procedure under its name without the group number ("PUsunW"); names compare
// without regard to case. A later registration replaces an earlier one.
void RegisterStoredProcedure(const String& name, TStoredProcedure procedure);
void UnregisterStoredProcedure(const String& name);
bool IsStoredProcedureRegistered(const String& name);

// Runs the procedure a command text names ("PUsunW;1") on the connection with the parameters:
// the return value goes to the "@RETURN_VALUE" parameter when there is one. An unknown procedure
// raises EOleException with native error 2812.
TSqlResult CallStoredProcedure(TADOConnection* connection, const String& commandText, TParameters* parameters);

}  // namespace ado
