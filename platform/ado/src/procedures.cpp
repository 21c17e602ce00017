#include "ado/procedures.h"

#include <map>
#include <mutex>

#include "ado/tsql.h"

Variant TProcedureCall::Param(const String& name) const
{
    TParameter* p = parameters_ ? parameters_->FindParam(name) : nullptr;
    return p ? p->Value() : Variant::Null();
}

bool TProcedureCall::HasParam(const String& name) const { return parameters_ && parameters_->FindParam(name); }

void TProcedureCall::SetParam(const String& name, const Variant& value)
{
    if (TParameter* p = parameters_ ? parameters_->FindParam(name) : nullptr)
        p->SetValue(value);
}

void TProcedureCall::SetReturnValue(int code) { returnValue_ = code; }

namespace ado {
namespace {

std::mutex registryMutex;
std::map<String, TStoredProcedure>& Registry()
{
    static std::map<String, TStoredProcedure> registry;
    return registry;
}

String Key(const String& name) { return AnsiUpperCase(name); }

}  // namespace

void RegisterStoredProcedure(const String& name, TStoredProcedure procedure)
{
    std::lock_guard g(registryMutex);
    Registry()[Key(name)] = std::move(procedure);
}

void UnregisterStoredProcedure(const String& name)
{
    std::lock_guard g(registryMutex);
    Registry().erase(Key(name));
}

bool IsStoredProcedureRegistered(const String& name)
{
    std::lock_guard g(registryMutex);
    return Registry().count(Key(name)) > 0;
}

TSqlResult CallStoredProcedure(TADOConnection* connection, const String& commandText, TParameters* parameters)
{
    String name = tsql::ProcedureName(commandText);
    TStoredProcedure procedure;
    {
        std::lock_guard g(registryMutex);
        auto it = Registry().find(Key(name));
        if (it != Registry().end())
            procedure = it->second;
    }
    // The savepoint comes first: a broken or lost connection fails the call before anything else.
    connection->RunNative("SAVEPOINT kyv_procedure");
    if (!procedure) {
        connection->RunNative("RELEASE kyv_procedure");
        connection->FailWith({EngineError(2812, "Could not find stored procedure '" + name + "'.")},
                             "Could not find stored procedure '" + name + "'.");
    }
    TProcedureCall call(connection, parameters);
    try {
        procedure(call);
    } catch (...) {
        try {
            connection->RunNative("ROLLBACK TO kyv_procedure");
            connection->RunNative("RELEASE kyv_procedure");
        } catch (...) {
        }
        throw;
    }
    connection->RunNative("RELEASE kyv_procedure");
    if (parameters)
        for (int i = 0; i < parameters->Count(); ++i)
            if (parameters->Items(i)->Direction() == pdReturnValue)
                parameters->Items(i)->SetValue(Variant(call.ReturnValue()));
    return std::move(call.Result());
}

}  // namespace ado
