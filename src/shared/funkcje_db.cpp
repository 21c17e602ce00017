// Database access through the host's connection: guarded open and execute with their result
// codes, deadlock retry, reconnect, the connection-lost dialog, and ending the host.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>

#include "Conn_err_unit.h"
#include "hostapi/siblings.h"
#include "shared/funkcje.h"
#include "vcl/threads.h"

namespace {

enum class Operation { Open, ExecQuery, ExecProc };

String LogTime() { return FormatDateTime("dd-MM-yyyy hh:nn", Now()); }

// A log line that cannot be written must not change what the operation answers: the module
// never creates the "Logs" folder, and a missing folder would otherwise turn a deadlock or a
// lost server into an exception.
void LogSafely(const String& line)
{
    try {
        LogConnectionError(line);
    } catch (const std::exception&) {
    }
}

TADOConnection* ConnectionOf(TComponent* component)
{
    if (auto* ds = dynamic_cast<TCustomADODataSet*>(component))
        return ds->Connection();
    return nullptr;
}

// Runs on the GUI thread: the connection-lost dialog of a worker's failure is shown there.
template <class F>
auto OnGuiThread(F&& f) -> decltype(f())
{
    if (!Application || Application->IsGuiThread())
        return f();
    decltype(f()) result{};
    TThread::Synchronize(nullptr, [&] { result = f(); });
    return result;
}

// The connection-lost dialog for an open: the one shared window of the host process.
int ShowSharedConnErrWindow(TADOConnection* connection)
{
    return OnGuiThread([&]() -> int {
        TForm* window = GetHostConnErrWindow();
        if (!window) {
            window = New<Tconn_err_form>(nullptr, connection);
            SetHostConnErrWindow(window);
        }
        if (window->Tag != 0) {
            // Already showing: this open keeps trying, and the dialog's timer and buttons keep
            // working meanwhile.
            Application->ProcessMessages();
            Sleep(250);
            return 0;
        }
        if (window->ShowModal() == 2) {
            KillHostProcess();
            return -1;
        }
        return 0;
    });
}

// The connection-lost dialog for an execute: a new window for each failure.
int ShowOwnConnErrWindow(TADOConnection* connection)
{
    return OnGuiThread([&]() -> int {
        TOwned<Tconn_err_form> window(New<Tconn_err_form>(nullptr, connection));
        if (window->ShowModal() == 2) {
            KillHostProcess();
            return -1;
        }
        return 0;
    });
}

// Opens the connection again and the data set on it; every failure swallowed.
void Reconnect(TADOConnection* connection, TDataSet* dataSet)
{
    try {
        connection->Errors()->Clear();
        connection->Close();
        connection->Open();
        if (!connection->Connected())
            return;
        dataSet->Close();
        dataSet->Open();
        TForm* window = GetHostConnErrWindow();
        if (window && window->Tag == 1) {
            if (auto* restart = dynamic_cast<TControl*>(window->FindComponent("uruchom")))
                restart->SetEnabled(true);
            window->Repaint();
            Application->ProcessMessages();
        }
    } catch (...) {
    }
}

// Classifies a class-library failure of an operation on a component; answers the result code, or
// 0 when the operation should be tried again.
int HandleFailure(Operation op, TComponent* component, const Exception& e, bool timeoutAsCode)
{
    TADOConnection* connection = ConnectionOf(component);
    String name = component->Name();
    if (!connection) {
        LogSafely(LogTime() + "\t" + e.Message());
        return -2;
    }
    if (IsServerReachable(connection)) {
        TADOErrors* errors = connection->Errors();
        int result = 0;
        const TADOErrorInfo* connectionLevel = nullptr;
        for (int i = errors->Count() - 1; i >= 0; --i)
            if (errors->Item(i).NativeError == 0) {
                connectionLevel = &errors->Item(i);
                break;
            }
        if (connectionLevel) {
            if (timeoutAsCode && connectionLevel->SQLState == "HYT00")
                return -1205;
            String text = e.Message() + " (" + name + ")";
            if (op == Operation::ExecProc)
                AppMessageBox(text, MB_OK);
            LogSafely(LogTime() + "\t" + text);
            result = -3;
        } else if (errors->Count() > 0 && errors->Item(0).NativeError == 1205) {
            result = 1205;
        } else {
            LogSafely(LogTime() + "\t" + e.Message());
            if (op == Operation::ExecProc)
                AppMessageBox(e.Message(), MB_OK);
            result = -2;
        }
        // Closing the host's shared connection closes every window's data sets, so only a
        // connection-level failure, or a connection that is no longer open, is cured this way; an
        // open transaction is never thrown away by it.
        if (op == Operation::Open && (result == -3 || !connection->Connected()) && !connection->InTransaction())
            Reconnect(connection, static_cast<TDataSet*>(component));
        return result;
    }
    LogSafely(LogTime() + "\t" + (op == Operation::ExecProc ? "Brak połączenia na procedurze: " : "Brak połączenia na kwerendzie: ") +
              name);
    return op == Operation::Open ? ShowSharedConnErrWindow(connection) : ShowOwnConnErrWindow(connection);
}

template <class Run>
int Guarded(Operation op, TComponent* component, bool timeoutAsCode, Run&& run)
{
    for (;;) {
        try {
            run();
            return 1;
        } catch (const Exception& e) {
            int result = HandleFailure(op, component, e, timeoutAsCode);
            if (result != 0)
                return result;
        }
    }
}

std::mutex randomMutex;
int RandomBelow(int n)
{
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard g(randomMutex);
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

// Calls a guarded operation, then again after a growing random wait while it answers a deadlock:
// at most 7 retries, the i-th after 500*i + 0..499 ms. Inside a transaction a deadlock is not
// retried: the victim's transaction is gone, and its owner must hear of it.
template <class Attempt>
int WithRetry(TADOConnection* connection, Attempt&& attempt)
{
    bool inTransaction = connection && connection->InTransaction();
    int result = attempt();
    for (int i = 1; std::abs(result) == 1205 && i <= 7 && !inTransaction; ++i) {
        Sleep(static_cast<DWORD>(RandomBelow(500) + 500 * i));
        result = attempt();
    }
    return result;
}

}  // namespace

TADOConnection* GetHostConnection()
{
    TSiblingModule vorne("vorne.dll");
    auto baza = vorne.Find<decltype(&_Baza)>("_Baza");
    return baza ? baza() : nullptr;
}

TADOConnection* GetHostConnectionNoThrow()
{
    try {
        return GetHostConnection();
    } catch (...) {
        return nullptr;
    }
}

TADOConnection* NewProbeConnection(TADOConnection* connection)
{
    TADOConnection* probe = New<TADOConnection>(nullptr);
    probe->SetLoginPrompt(false);
    probe->SetConnectionTimeout(5);
    probe->SetDefaultDatabase("MarvexMDF");
    probe->SetIsolationLevel(ilReadCommitted);
    probe->SetProvider("SQLOLEDB.1");
    probe->SetConnectionString(connection ? connection->ConnectionString() : String());
    return probe;
}

bool IsServerReachable(TADOConnection* connection)
{
    try {
        TOwned<TADOConnection> probe(NewProbeConnection(connection));
        try {
            probe->Open();
        } catch (...) {
        }
        if (!probe->Connected())
            return false;
        probe->Close();
        return true;
    } catch (...) {
        return false;
    }
}

int OpenDataSetGuarded(TDataSet* dataSet, bool timeoutAsCode)
{
    return Guarded(Operation::Open, dataSet, timeoutAsCode, [&] {
        if (dataSet->Active())
            dataSet->Close();
        dataSet->Open();
    });
}

int ExecQueryGuarded(TADOQuery* query, bool timeoutAsCode)
{
    return Guarded(Operation::ExecQuery, query, timeoutAsCode, [&] { query->ExecSQL(); });
}

int ExecProcGuarded(TADOStoredProc* procedure, bool timeoutAsCode)
{
    return Guarded(Operation::ExecProc, procedure, timeoutAsCode, [&] { procedure->ExecProc(); });
}

int OpenDataSetWithRetry(TDataSet* dataSet, bool timeoutAsCode)
{
    int result = WithRetry(ConnectionOf(dataSet), [&] { return OpenDataSetGuarded(dataSet, timeoutAsCode); });
    if (result == 1205)
        LogSafely(LogTime() + "\tDEADLOCK");
    else if (result == -1205)
        LogSafely(LogTime() + "\tTIMEOUT");
    return result;
}

int ExecQueryWithRetry(TADOQuery* query, bool timeoutAsCode)
{
    int result = WithRetry(query->Connection(), [&] { return ExecQueryGuarded(query, timeoutAsCode); });
    if (result == 1205)
        LogSafely(LogTime() + "\tDEADLOCK:" + query->SQL()->Text());
    else if (result == -1205)
        LogSafely(LogTime() + "\tTIMEOUT:" + query->SQL()->Text());
    return result;
}

int ExecProcWithRetry(TADOStoredProc* procedure, bool timeoutAsCode)
{
    const String& text = procedure->ProcedureName();
    std::size_t semicolon = text.find(';');
    String name = semicolon == String::npos ? String() : text.substr(0, semicolon);
    if (name != "PZapUst" && name != "PZapDgtIw")
        return ExecProcGuarded(procedure, timeoutAsCode);
    int result = WithRetry(procedure->Connection(), [&] { return ExecProcGuarded(procedure, timeoutAsCode); });
    if (std::abs(result) == 1205) {
        String line = LogTime() + "\t" + (result == 1205 ? "DEADLOCK:" : "TIMEOUT:") + text;
        LogSafely(line);
        AppMessageBox(line, MB_OK);
    }
    return result;
}

int KillProcessByName(const String& exeName)
{
    std::u16string wide = win::Utf8ToUtf16(exeName);
    if (wide.empty() || wide.size() > 260)
        return 7;
    String wanted = AnsiUpperCase(exeName);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version))
        return 5;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        HMODULE psapi = LoadLibraryW(u"PSAPI.DLL");
        if (!psapi)
            return 3;
        auto enumProcesses = win::GetProc<decltype(&EnumProcesses)>(psapi, "EnumProcesses");
        auto enumModules = win::GetProc<decltype(&EnumProcessModules)>(psapi, "EnumProcessModules");
        auto baseName = win::GetProc<decltype(&GetModuleBaseNameW)>(psapi, "GetModuleBaseNameW");
        if (!enumProcesses || !enumModules || !baseName) {
            FreeLibrary(psapi);
            return 8;
        }
        DWORD ids[1000];
        DWORD needed = 0;
        if (!enumProcesses(ids, sizeof ids, &needed)) {
            FreeLibrary(psapi);
            return 9;
        }
        int status = 1;
        DWORD count = std::min<DWORD>(needed / sizeof(DWORD), 1000);
        for (DWORD i = 0; i < count && status == 1; ++i) {
            HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
            String name = "Unknown";
            if (process) {
                HMODULE first = nullptr;
                DWORD got = 0;
                char16_t buffer[MAX_PATH] = {};
                if (enumModules(process, &first, sizeof first, &got) && baseName(process, first, buffer, MAX_PATH))
                    name = win::Utf16ToUtf8(buffer);
                CloseHandle(process);
            }
            if (AnsiUpperCase(name) != wanted)
                continue;
            HANDLE target = OpenProcess(PROCESS_TERMINATE, FALSE, ids[i]);
            if (!target) {
                status = 2;
                break;
            }
            status = TerminateProcess(target, 0) ? 0 : 4;
            CloseHandle(target);
        }
        FreeLibrary(psapi);
        return status;
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        HMODULE kernel = LoadLibraryW(u"Kernel32.DLL");
        if (!kernel)
            return 10;
        auto snapshot = win::GetProc<decltype(&CreateToolhelp32Snapshot)>(kernel, "CreateToolhelp32Snapshot");
        auto first = win::GetProc<decltype(&Process32FirstW)>(kernel, "Process32FirstW");
        auto next = win::GetProc<decltype(&Process32NextW)>(kernel, "Process32NextW");
        if (!snapshot || !first || !next) {
            FreeLibrary(kernel);
            return 12;
        }
        HANDLE snap = snapshot(TH32CS_SNAPPROCESS, 0);
        if (snap == INVALID_HANDLE_VALUE || !snap) {
            FreeLibrary(kernel);
            return 13;
        }
        int status = 1;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = first(snap, &entry); more && status == 1; more = next(snap, &entry)) {
            if (AnsiUpperCase(ExtractFileName(win::Utf16ToUtf8(entry.szExeFile))) != wanted)
                continue;
            HANDLE target = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
            if (!target) {
                status = 2;
                break;
            }
            status = TerminateProcess(target, 0) ? 0 : 4;
            CloseHandle(target);
        }
        CloseHandle(snap);
        FreeLibrary(kernel);
        return status;
    }
    return 6;
}

int KillHostProcess()
{
    // The module runs inside the host: it ends the process it runs in, not whichever process of
    // that name the system lists first. Only the report runner ends the host by name.
    int status;
    if (SameText(ExtractFileName(Application->ExeName()), "StartKYV.exe"))
        status = TerminateProcess(GetCurrentProcess(), 0) ? 0 : 4;
    else
        status = KillProcessByName("StartKYV.exe");
    if (status != 0)
        WriteDebugLog(__FILE__, "KillHostProcess", __LINE__, "Nie zakończono programu StartKYV.exe: " + IntToStr(status));
    return status;
}
