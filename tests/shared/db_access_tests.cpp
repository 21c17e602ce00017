// Database access with retry and reconnect, the connection-lost dialog, ending the host.
#include <filesystem>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "Conn_err_unit.h"
#include "ado/sqlite_ext.h"
#include "host_folder.h"
#include "shared/funkcje.h"
#include "vcl/scripted_driver.h"
#include "vcl/threads.h"

namespace {

win::FakeProcessSystem::Process Proc(DWORD id, const std::string& exePath)
{
    win::FakeProcessSystem::Process p;
    p.id = id;
    p.exePath = exePath;
    return p;
}

// A manual clock that lets a test act when the program waits between deadlock retries.
class RetryClock : public win::ManualClock {
public:
    std::function<void(DWORD ms, int retry)> onRetryWait;
    void Sleep(DWORD ms) override
    {
        ManualClock::Sleep(ms);
        if (ms >= 500 && onRetryWait)
            onRetryWait(ms, ++retries_);
    }

private:
    int retries_ = 0;
};

std::vector<DWORD> RetryWaits(const win::ManualClock& clock)
{
    std::vector<DWORD> waits;
    for (DWORD s : clock.Sleeps())
        if (s >= 500)
            waits.push_back(s);
    return waits;
}

class DbAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<RetryClock>();
        win::SetClock(clock);
        driver = UseScriptedDriver();
        processes = win::UseFakeProcessSystem();
        processes->AddProcess(Proc(static_cast<DWORD>(::getpid()), host.File("StartKYV.exe")));
        dbPath = host.File("baza.db");
        sqlite3* db = nullptr;
        sqlite3_open(dbPath.c_str(), &db);
        ado::RegisterSqliteExtensions(db);
        sqlite3_exec(db,
                     "create table trasa (id integer primary key, nazwa nvarchar(50) collate PL);"
                     "insert into trasa (nazwa) values ('Warszawa - Kraków'), ('Gdańsk - Sopot');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connection.reset(Connect());
        query.reset(New<TADOQuery>(nullptr));
        query->SetName("Lista");
        query->SetConnection(connection.get());
        query->SQL()->SetText("select * from trasa");
    }
    void TearDown() override
    {
        query.reset();
        connection.reset();
        SetInteractionDriver(nullptr);
        win::SetProcessSystem(nullptr);
        win::SetClock(nullptr);
    }
    TADOConnection* Connect()
    {
        TADOConnection* c = New<TADOConnection>(nullptr);
        c->SetLoginPrompt(false);
        c->SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + dbPath);
        c->Open();
        return c;
    }
    std::vector<String> LogLines()
    {
        TStringList lines;
        if (host.Exists("Logs/ConnErr.log"))
            lines.LoadFromFile(host.File("Logs/ConnErr.log"));
        std::vector<String> out;
        // Lines without the time "dd-MM-yyyy hh:nn\t"; a query's SQL ends with its own line break.
        for (int i = 0; i < lines.Count(); ++i)
            if (!lines[i].empty())
                out.push_back(lines[i].substr(17));
        return out;
    }

    kyvtest::HostFolder host{{"StartKYV.exe", "Kelmont.dll", "launcherKYV.exe"}};
    std::shared_ptr<RetryClock> clock;
    std::shared_ptr<TScriptedDriver> driver;
    std::shared_ptr<win::FakeProcessSystem> processes;
    std::string dbPath;
    TOwned<TADOConnection> connection;
    TOwned<TADOQuery> query;
};

TEST_F(DbAccessTest, ASuccessfulOpenAnswersOneAndLogsNothing)
{
    EXPECT_EQ(OpenDataSetWithRetry(query.get()), 1);
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(DbAccessTest, ARealDeadlockIsRetriedSevenTimesWithGrowingWaitsAndLoggedOnce)
{
    TOwned<TADOConnection> holder(Connect());
    holder->RunNative("BEGIN EXCLUSIVE");
    EXPECT_EQ(OpenDataSetWithRetry(query.get()), 1205);
    std::vector<DWORD> waits = RetryWaits(*clock);
    ASSERT_EQ(waits.size(), 7u);
    for (std::size_t i = 0; i < waits.size(); ++i) {
        EXPECT_GE(waits[i], 500 * (i + 1));
        EXPECT_LE(waits[i], 500 * (i + 1) + 499);
    }
    EXPECT_EQ(LogLines(), std::vector<String>{"DEADLOCK"});

    TOwned<TADOQuery> write(New<TADOQuery>(nullptr));
    write->SetConnection(connection.get());
    write->SQL()->SetText("update trasa set nazwa = 'x'");
    clock->ClearSleeps();
    EXPECT_EQ(ExecQueryWithRetry(write.get()), 1205);
    EXPECT_EQ(RetryWaits(*clock).size(), 7u);
    EXPECT_EQ(LogLines().back(), "DEADLOCK:update trasa set nazwa = 'x'");
    EXPECT_NE(host.Read("Logs/ConnErr.log").find("\tDEADLOCK:update trasa set nazwa = 'x'\r\n"), std::string::npos);
    holder->RunNative("COMMIT");
}

TEST_F(DbAccessTest, ADeadlockThatEndsDuringTheRetriesLetsTheOperationSucceed)
{
    TOwned<TADOConnection> holder(Connect());
    holder->RunNative("BEGIN EXCLUSIVE");
    clock->onRetryWait = [&](DWORD, int retry) {
        if (retry == 3)
            holder->RunNative("COMMIT");
    };
    EXPECT_EQ(OpenDataSetWithRetry(query.get()), 1);
    EXPECT_EQ(RetryWaits(*clock).size(), 3u);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(DbAccessTest, InsideATransactionADeadlockIsNotRetriedAndTheTransactionIsGone)
{
    TOwned<TADOConnection> holder(Connect());
    holder->RunNative("BEGIN EXCLUSIVE");
    connection->BeginTrans();
    TOwned<TADOQuery> write(New<TADOQuery>(nullptr));
    write->SetConnection(connection.get());
    write->SQL()->SetText("update trasa set nazwa = 'x'");
    EXPECT_EQ(ExecQueryWithRetry(write.get()), 1205);
    EXPECT_TRUE(RetryWaits(*clock).empty());
    EXPECT_FALSE(connection->InTransaction());
    holder->RunNative("COMMIT");
}

struct ClassifyCase {
    const char* name;
    std::vector<TADOErrorInfo> errors;
    bool timeoutAsCode;
    int expected;
    const char* logged;  // the log line after the time, or null for none
};

TADOErrorInfo Native(int n, const char* state = "42000")
{
    TADOErrorInfo e;
    e.NativeError = n;
    e.SQLState = state;
    e.Description = "opis";
    return e;
}

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassifyTest : public DbAccessTest, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(ClassifyTest, TheProviderErrorsDecideTheResult)
{
    const ClassifyCase& c = GetParam();
    connection->InjectFailure(c.errors, "Błąd dostawcy");
    EXPECT_EQ(OpenDataSetGuarded(query.get(), c.timeoutAsCode), c.expected);
    if (c.logged)
        EXPECT_EQ(LogLines(), std::vector<String>{c.logged});
    else
        EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(driver->Boxes().empty());  // the open variant shows no box
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyTest,
    ::testing::Values(
        ClassifyCase{"ConnectionLevelWins", {Native(1205), Native(0), Native(547)}, false, -3, "Błąd dostawcy (Lista)"},
        ClassifyCase{"ConnectionLevelLast", {Native(547), Native(0)}, false, -3, "Błąd dostawcy (Lista)"},
        ClassifyCase{"DeadlockFirst", {Native(1205), Native(547)}, false, 1205, nullptr},
        ClassifyCase{"DeadlockNotFirst", {Native(547), Native(1205)}, false, -2, "Błąd dostawcy"},
        ClassifyCase{"NoErrors", {}, false, -2, "Błąd dostawcy"},
        ClassifyCase{"TimeoutToldApart", {Native(0, "HYT00")}, true, -1205, nullptr},
        ClassifyCase{"TimeoutNotToldApart", {Native(0, "HYT00")}, false, -3, "Błąd dostawcy (Lista)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbAccessTest, TheProcedureVariantShowsItsFailuresInABox)
{
    TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
    proc->SetName("spZapisz");
    proc->SetConnection(connection.get());
    proc->SetProcedureName("PNieMa;1");
    EXPECT_EQ(ExecProcGuarded(proc.get(), false), -2);
    ASSERT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(driver->Boxes()[0].text, "Could not find stored procedure 'PNieMa'.");
    EXPECT_EQ(driver->Boxes()[0].flags, static_cast<UINT>(MB_OK));
    connection->InjectFailure({Native(0)}, "Zerwane");
    EXPECT_EQ(ExecProcGuarded(proc.get(), false), -3);
    EXPECT_EQ(driver->Boxes().back().text, "Zerwane (spZapisz)");
}

TEST_F(DbAccessTest, OnlyPZapUstAndPZapDgtIwAreRetriedByName)
{
    TOwned<TADOConnection> holder(Connect());
    ado::RegisterStoredProcedure("PZapUst", [](TProcedureCall& call) { call.Exec("update trasa set nazwa = nazwa"); });
    ado::RegisterStoredProcedure("PInna", [](TProcedureCall& call) { call.Exec("update trasa set nazwa = nazwa"); });
    holder->RunNative("BEGIN EXCLUSIVE");
    TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
    proc->SetConnection(connection.get());
    struct Case {
        const char* name;
        std::size_t retries;
    };
    for (Case c : {Case{"PZapUst;1", 7}, Case{"PZapUst", 0}, Case{"PInna;1", 0}}) {
        SCOPED_TRACE(c.name);
        clock->ClearSleeps();
        driver->Clear();
        proc->SetProcedureName(c.name);
        EXPECT_EQ(ExecProcWithRetry(proc.get()), 1205);
        EXPECT_EQ(RetryWaits(*clock).size(), c.retries);
        EXPECT_EQ(driver->Boxes().size(), c.retries ? 1u : 0u);
    }
    EXPECT_EQ(LogLines(), std::vector<String>{"DEADLOCK:PZapUst;1"});
    holder->RunNative("COMMIT");
    ado::UnregisterStoredProcedure("PZapUst");
    ado::UnregisterStoredProcedure("PInna");
}

TEST_F(DbAccessTest, AnUnwritableLogNeverChangesTheResult)
{
    std::filesystem::remove_all(host.File("Logs"));
    connection->InjectFailure({Native(547)}, "Błąd");
    EXPECT_EQ(OpenDataSetGuarded(query.get(), false), -2);
    EXPECT_FALSE(host.Exists("Logs"));
}

void ClickButton(TCustomForm* f, const char* name)
{
    SendMessageW(static_cast<TWinControl*>(f->FindComponent(name))->Handle(), BM_CLICK, 0, 0);
}

bool RestartEnabled(TCustomForm* f) { return dynamic_cast<TControl*>(f->FindComponent("uruchom"))->Enabled(); }

TEST_F(DbAccessTest, TheProbeTimerOfTheSharedDialogBringsTheLostConnectionBack)
{
    query->Open();
    std::filesystem::rename(dbPath, dbPath + ".daleko");
    std::uint64_t shownAt = 0;
    driver->OnModal("Tconn_err_form", [&](TCustomForm* f) {
        EXPECT_EQ(f->Tag, 1);
        EXPECT_FALSE(RestartEnabled(f));
        EXPECT_EQ(GetHostConnErrWindow(), f);
        shownAt = clock->TickMs();
        std::filesystem::rename(dbPath + ".daleko", dbPath);
        return true;
    });
    driver->OnModal("Tconn_err_form", [&](TCustomForm* f) {
        if (!RestartEnabled(f))
            return false;  // the 5-second probe has not found the server yet
        EXPECT_EQ(f->Tag, 0);
        ClickButton(f, "mxFlatButton1");
        return true;
    });
    EXPECT_EQ(OpenDataSetGuarded(query.get(), false), -1);
    // The probe after 5 s, then 3 s before the connection is used again.
    EXPECT_GE(clock->TickMs() - shownAt, 8000u);
    ASSERT_EQ(driver->ModalForms().size(), 1u);
    EXPECT_EQ(driver->ModalForms()[0].caption, "Błąd połączenia z bazą");
    ASSERT_EQ(processes->Terminations().size(), 1u);
    EXPECT_EQ(processes->Terminations()[0].pid, static_cast<DWORD>(::getpid()));
    EXPECT_EQ(LogLines().front(), "Brak połączenia na kwerendzie: Lista");
    EXPECT_TRUE(connection->Connected());
    // The shared window is never freed; it waits for the next lost connection.
    TForm* shared = GetHostConnErrWindow();
    EXPECT_EQ(shared->Tag, 0);
    shared->Free();
    SetHostConnErrWindow(nullptr);
}

TEST_F(DbAccessTest, ASecondOpenWhileTheSharedDialogShowsDoesNotShowItAgainAndKeepsTrying)
{
    query->Open();
    std::filesystem::rename(dbPath, dbPath + ".daleko");
    int nested = 99;
    driver->OnModal("Tconn_err_form", [&](TCustomForm* f) {
        // The server comes back a little later, while a second open waits for it.
        TTimer* comeBack = New<TTimer>(f);
        comeBack->SetInterval(1000);
        comeBack->SetOnTimer([&, comeBack](TObject*) {
            comeBack->SetEnabled(false);
            std::filesystem::rename(dbPath + ".daleko", dbPath);
        });
        TOwned<TADOQuery> second(New<TADOQuery>(nullptr));
        second->SetName("Druga");
        second->SetConnection(connection.get());
        second->SQL()->SetText("select * from trasa");
        nested = OpenDataSetGuarded(second.get(), false);
        // Its reconnect cured the connection and offers the restart while the dialog shows.
        EXPECT_TRUE(RestartEnabled(f));
        EXPECT_EQ(f->Tag, 1);
        ClickButton(f, "mxFlatButton1");
        return true;
    });
    EXPECT_EQ(OpenDataSetGuarded(query.get(), false), -1);
    EXPECT_EQ(nested, -3);
    EXPECT_EQ(driver->ModalForms().size(), 1u);
    TForm* shared = GetHostConnErrWindow();
    shared->Free();
    SetHostConnErrWindow(nullptr);
}

TEST_F(DbAccessTest, AnExecuteWithTheServerDownShowsAFreshDialogEachTime)
{
    std::filesystem::rename(dbPath, dbPath + ".daleko");
    TOwned<TADOQuery> write(New<TADOQuery>(nullptr));
    write->SetName("zapis");
    write->SetConnection(connection.get());
    write->SQL()->SetText("update trasa set nazwa = 'x'");
    driver->EndModal("Tconn_err_form", mrOk);  // not closing the program: tried again
    driver->OnModal("Tconn_err_form", [&](TCustomForm*) {
        std::filesystem::rename(dbPath + ".daleko", dbPath);
        return true;  // leaves with mrCancel... which is 2, closing the program
    });
    EXPECT_EQ(ExecQueryGuarded(write.get(), false), -1);
    EXPECT_EQ(driver->ModalForms().size(), 2u);
    EXPECT_EQ(LogLines(), (std::vector<String>{"Brak połączenia na kwerendzie: zapis",
                                               "Brak połączenia na kwerendzie: zapis"}));
}

TEST_F(DbAccessTest, AWorkersLostConnectionIsShownOnTheGuiThread)
{
    std::filesystem::rename(dbPath, dbPath + ".daleko");
    DWORD gui = GetCurrentThreadId();
    DWORD shownOn = 0;
    driver->OnModal("Tconn_err_form", [&](TCustomForm* f) {
        shownOn = GetCurrentThreadId();
        f->SetModalResult(2);
        return true;
    });
    class TWorker : public TThread {
    public:
        explicit TWorker(std::string path) : TThread(true), path_(std::move(path)) {}
        int result = 0;

    protected:
        void Execute() override
        {
            TOwned<TADOConnection> c(New<TADOConnection>(nullptr));
            c->SetConnectionString("Data Source=" + path_);
            TOwned<TADOQuery> q(New<TADOQuery>(nullptr));
            q->SetConnection(c.get());
            q->SQL()->SetText("select 1");
            TOwned<TADOStoredProc> p(New<TADOStoredProc>(nullptr));
            p->SetConnection(c.get());
            p->SetProcedureName("PCos;1");
            result = ExecProcGuarded(p.get(), false);
        }

    private:
        std::string path_;
    };
    TOwned<TWorker> worker(New<TWorker>(dbPath));
    worker->Start();
    worker->WaitFor();
    EXPECT_EQ(worker->result, -1);
    EXPECT_EQ(shownOn, gui);
}

// ---- ending the host ----

struct KillCase {
    const char* name;
    std::function<void(win::FakeProcessSystem&)> arrange;
    const char* exeName;
    int expected;
};

const std::string kLongName(261, 'a');

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillTest : public ::testing::TestWithParam<KillCase> {
protected:
    void TearDown() override
    {
        win::SetProcessSystem(nullptr);
        win::RestoreBuiltinModule("PSAPI.DLL");
        win::RestoreBuiltinExports("PSAPI.DLL");
        win::RestoreBuiltinModule("Kernel32.DLL");
        win::RestoreBuiltinExports("Kernel32.DLL");
    }
};

TEST_P(KillTest, AnswersTheStatusOfItsStep)
{
    auto fake = win::UseFakeProcessSystem();
    fake->AddProcess(Proc(100, "C:\\Windows\\explorer.exe"));
    fake->AddProcess(Proc(200, "C:\\Marvex\\StartKYV.exe"));
    GetParam().arrange(*fake);
    EXPECT_EQ(KillProcessByName(GetParam().exeName), GetParam().expected);
    if (GetParam().expected == 0) {
        ASSERT_EQ(fake->Terminations().size(), 1u);
        EXPECT_EQ(fake->Terminations()[0].exePath, "C:\\Marvex\\StartKYV.exe");
        EXPECT_EQ(fake->Terminations()[0].exitCode, 0u);
    } else {
        EXPECT_TRUE(fake->Terminations().empty());
    }
    EXPECT_EQ(fake->OpenHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KillTest,
    ::testing::Values(
        KillCase{"Found", [](win::FakeProcessSystem&) {}, "startkyv.EXE", 0},
        KillCase{"NoMatch", [](win::FakeProcessSystem&) {}, "Inny.exe", 1},
        KillCase{"EmptyName", [](win::FakeProcessSystem&) {}, "", 7},
        KillCase{"LongName", [](win::FakeProcessSystem&) {}, kLongName.c_str(), 7},
        KillCase{"NoVersion", [](win::FakeProcessSystem& f) { f.SetVersionAvailable(false, false); }, "StartKYV.exe", 5},
        KillCase{"NoPsapi", [](win::FakeProcessSystem&) { win::WithdrawBuiltinModule("PSAPI.DLL"); }, "StartKYV.exe", 3},
        KillCase{"PsapiWithoutBaseNames",
                 [](win::FakeProcessSystem&) { win::WithdrawBuiltinExport("PSAPI.DLL", "GetModuleBaseNameW"); },
                 "StartKYV.exe", 8},
        KillCase{"ListFails", [](win::FakeProcessSystem& f) { f.SetListError(ERROR_ACCESS_DENIED); }, "StartKYV.exe", 9},
        KillCase{"Protected",
                 [](win::FakeProcessSystem& f) {
                     f.RemoveProcess(200);
                     win::FakeProcessSystem::Process p = Proc(200, "C:\\Marvex\\StartKYV.exe");
                     p.openError = ERROR_ACCESS_DENIED;
                     f.AddProcess(p);
                 },
                 "StartKYV.exe", 1},
        KillCase{"RefusesToEnd",
                 [](win::FakeProcessSystem& f) {
                     f.RemoveProcess(200);
                     win::FakeProcessSystem::Process p;
                     p.id = 200;
                     p.exePath = "C:\\Marvex\\StartKYV.exe";
                     p.terminateError = ERROR_ACCESS_DENIED;
                     f.AddProcess(p);
                 },
                 "StartKYV.exe", 4},
        KillCase{"Windows98", [](win::FakeProcessSystem& f) { f.SetVersion(win::FakeProcessSystem::Windows98()); },
                 "StartKYV.exe", 0},
        KillCase{"Windows98WithoutToolhelp",
                 [](win::FakeProcessSystem& f) {
                     f.SetVersion(win::FakeProcessSystem::Windows98());
                     win::WithdrawBuiltinExport("Kernel32.DLL", "Process32NextW");
                 },
                 "StartKYV.exe", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KillHost, TheHostEndsItselfAndTheReportRunnerEndsTheHostByName)
{
    auto fake = win::UseFakeProcessSystem();
    DWORD self = static_cast<DWORD>(::getpid());
    fake->AddProcess(Proc(0, "C:\\Marvex\\StartKYV.exe"));
    fake->AddProcess(Proc(self, "/opt/marvex/StartKYV.exe"));
    {
        kyvtest::HostFolder host{{"StartKYV.exe"}};
        EXPECT_EQ(KillHostProcess(), 0);
        ASSERT_EQ(fake->Terminations().size(), 1u);
        EXPECT_EQ(fake->Terminations()[0].pid, self);
    }
    {
        kyvtest::HostFolder host{{"StartKYV_rpt.exe"}, "StartKYV_rpt.exe"};
        EXPECT_EQ(KillHostProcess(), 0);
        ASSERT_EQ(fake->Terminations().size(), 2u);
        EXPECT_NE(fake->Terminations()[1].pid, self);
    }
    win::SetProcessSystem(nullptr);
}

TEST(RelaunchHost, StartsTheLauncherHiddenWithReloginWhenItIsThere)
{
    auto fake = win::UseFakeProcessSystem();
    {
        kyvtest::HostFolder host{{"launcherKYV.exe"}};
        RelaunchHost();
        ASSERT_EQ(fake->StartedProcesses().size(), 1u);
        const win::StartRequest r = fake->StartedProcesses()[0].request;
        EXPECT_EQ(r.commandLine, "\"" + host.File("launcherKYV.exe") + "\" -relogin");
        EXPECT_EQ(r.showWindow, SW_HIDE);
        EXPECT_TRUE(r.startupFlags & STARTF_USESHOWWINDOW);
    }
    {
        kyvtest::HostFolder host{kyvtest::HostFolder::NoFiles()};
        RelaunchHost();
        EXPECT_EQ(fake->StartedProcesses().size(), 1u);
    }
    win::SetProcessSystem(nullptr);
}

TEST(ConnErrForm, CarriesItsOwnTextsAndLayout)
{
    TOwned<Tconn_err_form> f(New<Tconn_err_form>(nullptr, nullptr));
    EXPECT_EQ(f->Caption(), "Błąd połączenia z bazą");
    EXPECT_EQ(f->ClientWidth(), 377);
    EXPECT_EQ(f->ClientHeight(), 111);
    EXPECT_EQ(f->Color(), clWhite);
    EXPECT_EQ(f->Label1->Caption(), "Połączenie z serwerem Marvex zostało przerwane.");
    EXPECT_FALSE(f->Label2->Visible());
    EXPECT_EQ(f->mxFlatButton1->Caption(), "Zamknij program");
    EXPECT_EQ(f->uruchom->BoundsRect(), Rect(36, 73, 173, 98));
    EXPECT_FALSE(f->uruchom->Enabled());
    EXPECT_EQ(f->check_con_timer->Interval(), 5000u);
    EXPECT_FALSE(f->check_con_timer->Enabled());
}

}  // namespace
