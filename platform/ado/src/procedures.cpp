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
    TParameter* p = parameters_ ? parameters_->FindParam(name) : nullptr;
    if (p && (p->Direction() == pdOutput || p->Direction() == pdInputOutput))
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
    connection->RunNative("SAVEPOINT kyv_procedura");
    if (!procedure) {
        connection->RunNative("RELEASE kyv_procedura");
        connection->FailWith({EngineError(2812, "Could not find stored procedure '" + name + "'.")},
                             "Could not find stored procedure '" + name + "'.");
    }
    TProcedureCall call(connection, parameters);
    try {
        procedure(call);
    } catch (...) {
        // A deadlock victim's transaction is already gone, and its savepoint with it; the
        // provider errors of the failure must survive the clean-up.
        if (connection->InEngineTransaction()) {
            std::vector<TADOErrorInfo> errors;
            for (int i = 0; i < connection->Errors()->Count(); ++i)
                errors.push_back(connection->Errors()->Item(i));
            try {
                connection->RunNative("ROLLBACK TO kyv_procedura");
                connection->RunNative("RELEASE kyv_procedura");
            } catch (...) {
            }
            connection->Errors()->Set(std::move(errors));
        }
        throw;
    }
    connection->RunNative("RELEASE kyv_procedura");
    if (parameters)
        for (int i = 0; i < parameters->Count(); ++i)
            if (parameters->Items(i)->Direction() == pdReturnValue)
                parameters->Items(i)->SetValue(Variant(call.ReturnValue()));
    return std::move(call.Result());
}

}  // namespace ado
