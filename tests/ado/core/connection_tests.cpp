// Connections: opening on a database file, the lost server, transactions, deadlocks, injected
// failures, batches.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ado_test_db.h"
#include "win/clock.h"

namespace {

using adotest::TestDatabase;

int NativeOf(TADOConnection* c) { return c->Errors()->Count() ? c->Errors()->Item(0).NativeError : -1; }

TEST(Connection, OpeningNeverCreatesTheFileAndAMissingFileIsAnUnreachableServer)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(New<TADOConnection>(nullptr));
    c->SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + db.Folder() + "/nie_ma.db");
    EXPECT_THROW(c->Open(), EOleException);
    EXPECT_FALSE(c->Connected());
    EXPECT_EQ(NativeOf(c.get()), 0);
    EXPECT_FALSE(std::filesystem::exists(db.Folder() + "/nie_ma.db"));

    // A file that is not a database is no server either.
    {
        std::ofstream f(db.Folder() + "/tekst.db");
        f << "to nie jest baza danych, tylko zwykły tekst, dość długi, aby nie był pustym plikiem\n";
    }
    c->SetConnectionString("Data Source=" + db.Folder() + "/tekst.db");
    EXPECT_THROW(c->Open(), EOleException);
    EXPECT_EQ(NativeOf(c.get()), 0);

    c->SetConnectionString(db.ConnectionString());
    c->Open();
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(c->ConnectionStringValue("data source"), db.Path());
    EXPECT_EQ(c->Provider(), "SQLOLEDB.1");
}

TEST(Connection, AMovedFileBreaksTheConnectionUntilItIsOpenedAgain)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(db.Connect());
    EXPECT_EQ(c->Run("select count(*) from miasto").rows[0][0].AsInteger(), 5);
    std::filesystem::rename(db.Path(), db.Path() + ".gdzie");
    EXPECT_THROW(c->Run("select count(*) from miasto"), EOleException);
    EXPECT_EQ(NativeOf(c.get()), 0);
    EXPECT_EQ(c->Errors()->Item(0).SQLState, "08S01");
    // It stays broken even when the file is back.
    std::filesystem::rename(db.Path() + ".gdzie", db.Path());
    EXPECT_THROW(c->Run("select 1"), EOleException);
    c->Close();
    c->Open();
    EXPECT_EQ(c->Run("select count(*) from miasto").rows[0][0].AsInteger(), 5);
}

TEST(Connection, ClosingInsideATransactionIsRefusedAndClosingClosesTheDataSets)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(db.Connect());
    TOwned<TADOQuery> q(New<TADOQuery>(nullptr));
    q->SetConnection(c.get());
    q->SQL()->SetText("select * from miasto");
    q->Open();
    c->BeginTrans();
    EXPECT_TRUE(c->InTransaction());
    EXPECT_THROW(c->Close(), EOleException);
    EXPECT_TRUE(q->Active());
    c->RollbackTrans();
    c->Close();
    EXPECT_FALSE(q->Active());
}

TEST(Connection, EveryDataSetOnTheConnectionSeesItsUncommittedRows)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(db.Connect());
    TOwned<TADOConnection> other(db.Connect());
    other->SetLockWait(0);
    c->BeginTrans();
    c->Execute("insert into miasto (nazwa) values ('Opole')");
    EXPECT_EQ(c->Run("select count(*) from miasto").rows[0][0].AsInteger(), 6);
    c->RollbackTrans();
    EXPECT_EQ(c->Run("select count(*) from miasto").rows[0][0].AsInteger(), 5);
    EXPECT_EQ(other->Run("select count(*) from miasto").rows[0][0].AsInteger(), 5);
}

TEST(Connection, ALockHeldTooLongMakesTheOtherTheDeadlockVictimAfterTheLockWaitOnTheClock)
{
    auto clock = win::UseManualClock();
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> holder(db.Connect());
    TOwned<TADOConnection> victim(db.Connect());
    holder->RunNative("BEGIN EXCLUSIVE");
    std::uint64_t before = clock->TickMs();
    // A reader waits for the writer, as the server's readers wait for writers' locks.
    EXPECT_THROW(victim->Run("select count(*) from miasto"), EOleException);
    EXPECT_EQ(NativeOf(victim.get()), 1205);
    EXPECT_GE(clock->TickMs() - before, static_cast<std::uint64_t>(victim->LockWait()));

    // Inside a transaction the victim's transaction is rolled back.
    victim->BeginTrans();
    EXPECT_THROW(victim->Execute("insert into miasto (nazwa) values ('Opole')"), EOleException);
    EXPECT_EQ(NativeOf(victim.get()), 1205);
    EXPECT_FALSE(victim->InTransaction());
    holder->RunNative("COMMIT");
    EXPECT_EQ(victim->Run("select count(*) from miasto").rows[0][0].AsInteger(), 5);
    win::SetClock(nullptr);
}

TEST(Connection, InjectedFailuresCarryTheirProviderErrors)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(db.Connect());
    c->InjectFailure({ado::DeadlockError(), ado::ConnectionBrokenError()}, "wstrzyknięty błąd");
    try {
        c->Run("select 1");
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), "wstrzyknięty błąd");
    }
    ASSERT_EQ(c->Errors()->Count(), 2);
    EXPECT_EQ(c->Errors()->Item(1).NativeError, 0);
    c->InjectTimeout();
    EXPECT_THROW(c->Run("select 1"), EOleException);
    EXPECT_EQ(c->Errors()->Item(0).SQLState, "HYT00");
    // Only the next command fails.
    EXPECT_EQ(c->Run("select 1 as x").rows[0][0].AsInteger(), 1);
}

TEST(Connection, EngineErrorsCarryANonZeroNativeErrorAndTheMessage)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(db.Connect());
    EXPECT_THROW(c->Run("select * from nie_ma_tabeli"), EOleException);
    EXPECT_NE(NativeOf(c.get()), 0);
    EXPECT_NE(c->Errors()->Item(0).Description.find("nie_ma_tabeli"), String::npos);
    EXPECT_THROW(c->Run("exec PCos"), EOleException);  // not translated: refused by name
    EXPECT_NE(NativeOf(c.get()), 0);
}

TEST(Connection, ABatchRunsWholeOrNotAtAllAndInsertsWithoutAColumnListSkipTheIdentity)
{
    TestDatabase db(adotest::kSchema);
    TOwned<TADOConnection> c(db.Connect());
    c->Run("insert into miasto values ('Opole', '45-001', 45010, 128000, 1.1, 1)");
    EXPECT_EQ(c->Run("select id_m from miasto where nazwa = 'Opole'").rows[0][0].AsInteger(), 6);
    EXPECT_THROW(c->Run("insert into miasto (nazwa) values ('Radom') insert into nie_ma (x) values (1)"), EOleException);
    EXPECT_EQ(c->Run("select count(*) from miasto where nazwa = 'Radom'").rows[0][0].AsInteger(), 0);
    c->Run("IF NOT EXISTS (select 1 from miasto where nazwa = 'Opole') insert into miasto (nazwa) values ('Opole')");
    EXPECT_EQ(c->Run("select count(*) from miasto where nazwa = 'Opole'").rows[0][0].AsInteger(), 1);
    c->Execute("use [MarvexMDF]");
}

TEST(Connection, FreeingTheConnectionDetachesItsDataSets)
{
    TestDatabase db(adotest::kSchema);
    TADOConnection* c = db.Connect();
    TOwned<TADOQuery> q(New<TADOQuery>(nullptr));
    q->SetConnection(c);
    q->SQL()->SetText("select * from miasto");
    q->Open();
    c->Free();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->Connection(), nullptr);
    EXPECT_THROW(q->Open(), EDatabaseError);
}

}  // namespace
