// The host's stored procedures through the real data access layer: TADOStoredProc with the
// contract's parameters on a connection to a fresh database file made by the host's library.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hostdb_fixture.h"

namespace {

using hostdbtest::HostDbTest;

std::string ReadSource(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The provider error a failed call left on the connection.
const TADOErrorInfo& LastError(TADOConnection* connection)
{
    EXPECT_EQ(connection->Errors()->Count(), 1);
    return connection->Errors()->Item(0);
}

// ---- creating the database -------------------------------------------------------------------

TEST(HostDatabaseCreate, EmbeddedScriptsAreTheSourceFiles)
{
    EXPECT_EQ(std::string(hostdb::SchemaScript()), ReadSource(KYV_HOST_SCHEMA));
    EXPECT_EQ(std::string(hostdb::DemoDataScript()), ReadSource(KYV_HOST_DEMO_DATA));
}

TEST(HostDatabaseCreate, MakesItsFolderAndReplacesAnOldFileWhole)
{
    hostdbtest::TempFolder folder;
    std::string path = folder.File("baza/marvex.db");
    hostdb::CreateDatabase(path, false);
    {
        TOwned<TADOConnection> c(hostdb::NewHostConnection(path));
        ASSERT_TRUE(c->Connected());
        EXPECT_EQ(c->RunNative("select count(*) from szablon_trasy").rows[0][0].AsInteger(), 0);
        EXPECT_EQ(c->RunNative("select count(*) from kyv_identity").rows[0][0].AsInteger(), 19);
    }
    { std::ofstream(path, std::ios::trunc) << "not a database"; }
    hostdb::CreateDatabase(path);
    TOwned<TADOConnection> c(hostdb::NewHostConnection(path));
    ASSERT_TRUE(c->Connected());
    EXPECT_EQ(c->RunNative("select count(*) from szablon_trasy").rows[0][0].AsInteger(), 34);
    // Text compares by the Polish collation.
    EXPECT_EQ(c->RunNative("select nazwa from miasto where nazwa = 'KRAKÓW'").rows.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(HostDatabaseCreate, AFailureLeavesTheOldFileAndNoHalfDatabase)
{
    hostdbtest::TempFolder folder;
    std::string path = folder.File("marvex.db");
    hostdb::CreateDatabase(path, false);
    std::filesystem::create_directories(path + ".new/blocked");  // the build file cannot be made
    EXPECT_THROW(hostdb::CreateDatabase(path), Exception);
    TOwned<TADOConnection> c(hostdb::NewHostConnection(path));
    ASSERT_TRUE(c->Connected());
    EXPECT_EQ(c->RunNative("select count(*) from szablon_trasy").rows[0][0].AsInteger(), 0);
}

TEST(HostDatabaseCreate, AMissingFileGivesAClosedConnectionThatFailsAsAnUnreachableServer)
{
    hostdbtest::TempFolder folder;
    TOwned<TADOConnection> c(hostdb::NewHostConnection(folder.File("brak.db")));
    EXPECT_FALSE(c->Connected());
    EXPECT_FALSE(c->LoginPrompt());
    EXPECT_EQ(c->ConnectionString(),
              "Data Source=" + folder.File("brak.db") + ";Provider=SQLOLEDB.1;Initial Catalog=MarvexMDF");
    EXPECT_FALSE(std::filesystem::exists(folder.File("brak.db")));
    try {
        c->Open();
        ADD_FAILURE() << "opened a missing file";
    } catch (const EOleException&) {
        EXPECT_EQ(c->Errors()->Item(0).NativeError, 0);
    }
}

TEST(HostDatabaseCreate, DatabasePathIsRelativeToTheHostFolderUnlessAbsolute)
{
    EXPECT_EQ(hostdb::DatabasePath("/opt/host/", "baza\\marvex.db"), "/opt/host/baza/marvex.db");
    EXPECT_EQ(hostdb::DatabasePath("/opt/host", "inna\\baza.db"), "/opt/host/inna/baza.db");
    EXPECT_EQ(hostdb::DatabasePath("/opt/host/", ""), "/opt/host/baza/marvex.db");
    EXPECT_EQ(hostdb::DatabasePath("/opt/host/", "/srv/dane/marvex.db"), "/srv/dane/marvex.db");
}

// ---- rules every procedure shares ------------------------------------------------------------

TEST_F(HostDbTest, EveryProcedureIsRegisteredUnderItsNameWithoutGroupNumber)
{
    std::vector<String> names = hostdb::ProcedureNames();
    EXPECT_EQ(names.size(), hostdbtest::Contract().size());
    for (const String& name : names) {
        EXPECT_TRUE(hostdbtest::Contract().count(name)) << name;
        EXPECT_TRUE(ado::IsStoredProcedureRegistered(name)) << name;
    }
    // Names compare without regard to case, with or without the group number.
    TOwned<TADOStoredProc> proc = Proc("PCanDel");
    proc->SetProcedureName("pcandel");
    EXPECT_EQ(Exec(proc.get()), 0);
    for (const char* unknown : {"PZapDgtIw;1", "PUsunU;1", "spZapisz"}) {
        proc->SetProcedureName(unknown);
        EXPECT_THROW(proc->ExecProc(), EOleException) << unknown;
        EXPECT_EQ(LastError(connection.get()).NativeError, 2812) << unknown;
    }
}

TEST_F(HostDbTest, AParameterTheProcedureHasNotFailsTheCallBeforeAnythingRuns)
{
    for (const auto& [name, parameters] : hostdbtest::Contract()) {
        TOwned<TADOStoredProc> proc = Proc(name);
        proc->Parameters()->CreateParameter("@nieznany", ftInteger, pdInput, 0, Variant(1));
        ForceResult(name, 0);  // not even the forced result is read
        std::string before = Snapshot();
        try {
            proc->ExecProc();
            ADD_FAILURE() << name << " accepted @nieznany";
        } catch (const EOleException& e) {
            EXPECT_EQ(LastError(connection.get()).NativeError, 8145) << name;
            EXPECT_EQ(e.Message(), "@nieznany is not a parameter for procedure " + name + ".");
        }
        EXPECT_EQ(Snapshot(), before) << name;
    }
}

TEST_F(HostDbTest, AParameterTheCallDoesNotCarryCountsAsNull)
{
    TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
    proc->SetConnection(connection.get());
    proc->SetProcedureName("PZapSzablTrasy;1");
    proc->Parameters()->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
    proc->Parameters()->CreateParameter("@nazwa", ftWideString, pdInput, 100, Variant("Tylko nazwa"));
    proc->Parameters()->CreateParameter("@id", ftInteger, pdInputOutput, 0, Variant::Null());
    EXPECT_EQ(Exec(proc.get()), 0);
    int id = Get(proc.get(), "@id").AsInteger();
    TSqlResult row = Sql("select km, czy_duza, opis from szablon_trasy where id_sztr = " + IntToStr(id));
    EXPECT_TRUE(row.rows[0][0].IsNull());
    EXPECT_EQ(row.rows[0][1].AsInteger(), 0);
    EXPECT_TRUE(row.rows[0][2].IsNull());
}

struct ForcedCase {
    const char* procedure;
    std::vector<std::pair<const char*, Variant>> values;
    bool opened;  // a procedure that answers rows
};

TEST_F(HostDbTest, AForcedResultWritesNothingLeavesOutputsAndAnswersTheCode)
{
    const ForcedCase cases[] = {
        {"PZapSzablTrasy", {{"@nazwa", Variant("Nowy")}, {"@id", Variant::Null()}}, false},
        {"PZapSzablTrasy", {{"@nazwa", Variant("Zmiana")}, {"@id", Variant(1)}}, false},
        {"PZapSzablTrasyM", {{"@id_sztr", Variant(1)}, {"@id_", Variant(3)}, {"@tabela", Variant(11)}, {"@numer", Variant(0)}}, false},
        {"PUsunW", {{"@tabela", Variant("szablon_trasy")}, {"@nazwa_id", Variant("id_sztr")}, {"@id", Variant(1)}}, false},
        {"PCanDel", {{"@id", Variant(9)}, {"@tabela", Variant("szablon_trasy")}, {"@odp", Variant("stare")}}, false},
        {"PPobTlumacz", {{"@id_jezyka", Variant(1)}, {"@nazwa_dll", Variant("wirsaki.dll")}}, true},
        {"PZapDokPlik", {{"@sciezka", Variant("KYV\\a.pdf")}, {"@tabela", Variant("8")}, {"@id_", Variant(5)}}, false},
        {"PZapUst", {{"@typ", Variant("TColumn")}, {"@nazwa", Variant("nazwa")}}, false},
        {"PPobUst2", {{"@form", Variant("lista_wirsaki_form")}}, true},
    };
    for (int code : {102, 101, 547}) {
        for (const ForcedCase& c : cases) {
            SCOPED_TRACE(std::string(c.procedure) + " " + std::to_string(code));
            connection->RunNative("delete from kyv_wynik_procedury");
            ForceResult(c.procedure, code);
            TOwned<TADOStoredProc> proc = Proc(c.procedure);
            for (const auto& [name, value] : c.values)
                Set(proc.get(), {{name, value}});
            std::string before = Snapshot();
            TParameter* id = proc->Parameters()->FindParam("@id");
            Variant idBefore = id ? id->Value() : Variant::Null();
            if (c.opened) {
                proc->Open();
                EXPECT_EQ(proc->RecordCount(), 0);
                proc->Close();
            } else {
                proc->ExecProc();
            }
            EXPECT_EQ(Get(proc.get(), "@RETURN_VALUE").AsInteger(), code);
            EXPECT_EQ(Snapshot(), before);
            if (id) {
                EXPECT_EQ(id->Value().IsNull(), idBefore.IsNull());
                if (!idBefore.IsNull()) {
                    EXPECT_EQ(id->Value().AsInteger(), idBefore.AsInteger());
                }
            }
            if (TParameter* odp = proc->Parameters()->FindParam("@odp")) {
                EXPECT_EQ(odp->Value().AsString(), "");
            }
        }
    }
    // A row with 0 is no forced result.
    connection->RunNative("delete from kyv_wynik_procedury");
    ForceResult("PZapSzablTrasy", 0);
    TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasy");
    Set(proc.get(), {{"@nazwa", Variant("Nowy")}});
    EXPECT_EQ(Exec(proc.get()), 0);
    EXPECT_GT(Get(proc.get(), "@id").AsInteger(), 34);
}

// ---- "PZapSzablTrasy;1" ----------------------------------------------------------------------

TEST_F(HostDbTest, SegmentSaveInsertsAndGivesTheNewNumber)
{
    TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasy");
    Set(proc.get(), {{"@nazwa", Variant("Poznań - Berlin (nowa)")},
                     {"@czas_jazdy", Variant(190 / 1440.0)},
                     {"@czas_przejazdu", Variant(230 / 1440.0)},
                     {"@km", Variant::Null()},
                     {"@km_zagr", Variant(272)},
                     {"@wsp_trasy", Variant(1.25)},
                     {"@kolor", Variant(0x00FF8040)},
                     {"@czy_duza", Variant(0)}});
    EXPECT_EQ(Exec(proc.get()), 0);
    int id = Get(proc.get(), "@id").AsInteger();
    EXPECT_EQ(id, 35);
    TSqlResult row = Sql("select nazwa, km, km_zagr, wsp_trasy, kolor, czy_duza, opis, koszt_trasy, czas_jazdy "
                         "from szablon_trasy where id_sztr = 35");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].AsString(), "Poznań - Berlin (nowa)");
    EXPECT_TRUE(row.rows[0][1].IsNull());
    EXPECT_EQ(row.rows[0][2].AsInteger(), 272);
    EXPECT_DOUBLE_EQ(row.rows[0][3].AsDouble(), 1.25);
    EXPECT_EQ(row.rows[0][4].AsInteger(), 0x00FF8040);
    EXPECT_EQ(row.rows[0][5].AsInteger(), 0);
    EXPECT_TRUE(row.rows[0][6].IsNull());
    EXPECT_TRUE(row.rows[0][7].IsNull());
    EXPECT_DOUBLE_EQ(row.rows[0][8].AsDouble(), 190 / 1440.0);

    // The next insert gets the next number; @id came back NULL-in, number-out.
    Set(proc.get(), {{"@id", Variant::Null()}});
    EXPECT_EQ(Exec(proc.get()), 0);
    EXPECT_EQ(Get(proc.get(), "@id").AsInteger(), 36);
}

TEST_F(HostDbTest, SegmentSaveWithoutNameOrWithAMalformedNumberAnswers1AndWritesNothing)
{
    const std::vector<std::pair<const char*, Variant>> cases = {
        {"@nazwa", Variant::Null()},
        {"@km", Variant("dużo")},
        {"@czas_jazdy", Variant("pół")},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasy");
        proc->Parameters()->ParamByName("@km")->SetDataType(ftWideString);  // a text can arrive
        proc->Parameters()->ParamByName("@czas_jazdy")->SetDataType(ftWideString);
        Set(proc.get(), {{"@nazwa", Variant("Nazwa")}, {"@id", Variant(1)}});
        Set(proc.get(), {{name, value}});
        std::string before = Snapshot();
        EXPECT_EQ(Exec(proc.get()), 1);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Get(proc.get(), "@id").AsInteger(), 1);
    }
    // Numbers in any numeric type, and texts of digits, are numbers.
    TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasy");
    proc->Parameters()->ParamByName("@km")->SetDataType(ftWideString);
    proc->Parameters()->ParamByName("@kolor")->SetDataType(ftFloat);
    Set(proc.get(), {{"@nazwa", Variant("Liczby")}, {"@km", Variant(" 120 ")}, {"@kolor", Variant(255.9)}});
    EXPECT_EQ(Exec(proc.get()), 0);
    TSqlResult row = Sql("select km, kolor from szablon_trasy where nazwa = 'Liczby'");
    EXPECT_EQ(row.rows[0][0].AsInteger(), 120);
    EXPECT_EQ(row.rows[0][1].AsInteger(), 255);
}

TEST_F(HostDbTest, SegmentUpdateKeepsDescriptionAndCostWhenNullAndStoresDistancesAsGiven)
{
    TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasy");
    // The editor's update of "Warszawa - Kraków" into a foreign segment: @km NULL, @opis and
    // @koszt_trasy never sent.
    Set(proc.get(), {{"@nazwa", Variant("Warszawa - Kraków")},
                     {"@czas_jazdy", Variant(280 / 1440.0)},
                     {"@km", Variant::Null()},
                     {"@km_zagr", Variant(300)},
                     {"@kolor", Variant(0x000000FF)},
                     {"@czy_duza", Variant::Null()},
                     {"@id", Variant(1)}});
    EXPECT_EQ(Exec(proc.get()), 0);
    EXPECT_EQ(Get(proc.get(), "@id").AsInteger(), 1);
    TSqlResult row = Sql("select km, km_zagr, opis, koszt_trasy, czy_duza, czas_przejazdu, wsp_trasy "
                         "from szablon_trasy where id_sztr = 1");
    EXPECT_TRUE(row.rows[0][0].IsNull());
    EXPECT_EQ(row.rows[0][1].AsInteger(), 300);
    EXPECT_EQ(row.rows[0][2].AsString(), "Przez Kielce, drogą S7.");
    EXPECT_DOUBLE_EQ(row.rows[0][3].AsDouble(), 850.0);
    EXPECT_EQ(row.rows[0][4].AsInteger(), 0);
    EXPECT_TRUE(row.rows[0][5].IsNull());  // NULL stored as given
    EXPECT_TRUE(row.rows[0][6].IsNull());

    // Back to domestic, with a new description and cost given.
    Set(proc.get(), {{"@km", Variant(295)}, {"@km_zagr", Variant::Null()}, {"@opis", Variant("Nowy opis")},
                     {"@koszt_trasy", Variant(900.5)}});
    EXPECT_EQ(Exec(proc.get()), 0);
    row = Sql("select km, km_zagr, opis, koszt_trasy from szablon_trasy where id_sztr = 1");
    EXPECT_EQ(row.rows[0][0].AsInteger(), 295);
    EXPECT_TRUE(row.rows[0][1].IsNull());
    EXPECT_EQ(row.rows[0][2].AsString(), "Nowy opis");
    EXPECT_DOUBLE_EQ(row.rows[0][3].AsDouble(), 900.5);
    // The places were not touched.
    EXPECT_EQ(Count("select count(*) from szablon_trasy_miejsce where id_sztr = 1"), 3);
}

TEST_F(HostDbTest, SegmentUpdateOfAMissingNumberAnswers101)
{
    for (int id : {999, 0}) {
        TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasy");
        Set(proc.get(), {{"@nazwa", Variant("Usunięty")}, {"@id", Variant(id)}});
        std::string before = Snapshot();
        EXPECT_EQ(Exec(proc.get()), 101) << id;
        EXPECT_EQ(Get(proc.get(), "@id").AsInteger(), id);
        EXPECT_EQ(Snapshot(), before);
    }
}

// ---- "PZapSzablTrasyM;1" and the editor's whole save -----------------------------------------

TEST_F(HostDbTest, PlaceSaveReplacesThePositionOrAddsIt)
{
    TOwned<TADOStoredProc> proc = Proc("PZapSzablTrasyM");
    auto store = [&](int segment, int place, int table, int position) {
        Set(proc.get(), {{"@id_sztr", Variant(segment)}, {"@id_", Variant(place)}, {"@tabela", Variant(table)},
                         {"@numer", Variant(position)}});
        return Exec(proc.get());
    };
    EXPECT_EQ(store(1, 4, 11, 2), 0);  // destination Kraków becomes Gdańsk
    EXPECT_EQ(store(1, 3, 50, 3), 0);  // a new destination after it: a GPS object
    TSqlResult places = Sql("select id_, tabela, numer from szablon_trasy_miejsce where id_sztr = 1 order by numer");
    ASSERT_EQ(places.rows.size(), 4u);
    EXPECT_EQ(places.rows[2][0].AsInteger(), 4);
    EXPECT_EQ(places.rows[3][0].AsInteger(), 3);
    EXPECT_EQ(places.rows[3][1].AsInteger(), 50);
    EXPECT_EQ(Scalar("select dokad from VListaSzablTras where id = 1").AsString(), "Magazyn Stryków");

    std::string before = Snapshot();
    EXPECT_EQ(store(999, 1, 11, 0), 101);
    EXPECT_EQ(store(1, 1, 11, -1), 1);
    Set(proc.get(), {{"@id_sztr", Variant(1)}, {"@id_", Variant::Null()}, {"@tabela", Variant(11)}, {"@numer", Variant(0)}});
    EXPECT_EQ(Exec(proc.get()), 1);
    EXPECT_EQ(Snapshot(), before);
}

// The route editor's save: the segment, its places, the trim of places past the destination, all
// inside the editor's transaction on the shared connection.
class EditorSaveTest : public HostDbTest {
protected:
    int SaveSegment(std::initializer_list<std::pair<int, int>> places)
    {
        TOwned<TADOStoredProc> segment = Proc("PZapSzablTrasy");
        Set(segment.get(), {{"@nazwa", Variant("Łódź - Poznań")}, {"@km", Variant(210)}, {"@czy_duza", Variant(0)},
                            {"@czas_jazdy", Variant(150 / 1440.0)}, {"@kolor", Variant(0x00969CFF)}});
        EXPECT_EQ(Exec(segment.get()), 0);
        int id = Get(segment.get(), "@id").AsInteger();
        TOwned<TADOStoredProc> place = Proc("PZapSzablTrasyM");
        int position = 0;
        for (const auto& [placeId, table] : places) {
            Set(place.get(), {{"@id_sztr", Variant(id)}, {"@id_", Variant(placeId)}, {"@tabela", Variant(table)},
                              {"@numer", Variant(position++)}});
            EXPECT_EQ(Exec(place.get()), 0);
        }
        return id;
    }
    TOwned<TADOQuery> ListRow(int id)
    {
        TOwned<TADOQuery> list(New<TADOQuery>(nullptr));
        list->SetConnection(connection.get());
        list->SQL()->SetText("select * from VListaSzablTras\r\nwhere id = :id and id_m_skad is not null");
        list->Parameters()->ParamByName("id")->SetValue(Variant(id));
        list->Open();
        return list;
    }
};

TEST_F(EditorSaveTest, TheListOnTheSameConnectionSeesTheNewSegmentBeforeTheCommit)
{
    connection->BeginTrans();
    int id = SaveSegment({{6, 11}, {5, 50}, {3, 11}});  // Łódź, Parking TIR Września, Poznań
    TOwned<TADOQuery> list = ListRow(id);
    ASSERT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(list->FieldByName("skad")->AsString(), "Łódź");
    EXPECT_EQ(list->FieldByName("dokad")->AsString(), "Poznań");
    EXPECT_EQ(list->FieldByName("czas_j")->AsString(), "02:30");
    EXPECT_EQ(list->FieldByName("km")->AsInteger(), 210);
    list->Close();
    connection->CommitTrans();
    EXPECT_EQ(Count("select count(*) from szablon_trasy_miejsce where id_sztr = " + IntToStr(id)), 3);
}

TEST_F(EditorSaveTest, ASaveRolledBackLeavesNothingBehind)
{
    std::string before = Snapshot();
    connection->BeginTrans();
    int id = SaveSegment({{1, 11}, {2, 11}});
    // An update of an existing segment and a document in the same transaction go too.
    TOwned<TADOStoredProc> update = Proc("PZapSzablTrasy");
    Set(update.get(), {{"@nazwa", Variant("Zmieniona")}, {"@id", Variant(2)}});
    EXPECT_EQ(Exec(update.get()), 0);
    TOwned<TADOStoredProc> document = Proc("PZapDokPlik");
    Set(document.get(), {{"@sciezka", Variant("KYV\\trasa.pdf")}, {"@tabela", Variant(62)}, {"@id_", Variant(id)}});
    EXPECT_EQ(Exec(document.get()), 0);
    EXPECT_EQ(ListRow(id)->RecordCount(), 1);
    connection->RollbackTrans();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ListRow(id)->RecordCount(), 0);
}

TEST_F(EditorSaveTest, AFailingProcedureInsideTheTransactionUndoesOnlyItself)
{
    connection->BeginTrans();
    int id = SaveSegment({{1, 11}});
    TOwned<TADOStoredProc> refused = Proc("PUsunW");
    Set(refused.get(), {{"@tabela", Variant("miasto")}, {"@nazwa_id", Variant("id_m")}, {"@id", Variant(1)}});
    EXPECT_THROW(refused->ExecProc(), EOleException);
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_EQ(ListRow(id)->RecordCount(), 1);
    connection->CommitTrans();
    EXPECT_EQ(Count("select count(*) from szablon_trasy where id_sztr = " + IntToStr(id)), 1);
}

// ---- "PUsunW;1" ------------------------------------------------------------------------------

struct RefusedPair {
    Variant table;
    Variant key;
    const char* message;
};

TEST_F(HostDbTest, DeletionRefusesEveryPairOutsideItsListWith50000)
{
    const RefusedPair cases[] = {
        {Variant("szablon_trasy"), Variant("id"), "PUsunW: usuwanie z tabeli 'szablon_trasy' po kolumnie 'id' jest niedozwolone"},
        {Variant("szablon_trasy "), Variant("id_sztr"),
         "PUsunW: usuwanie z tabeli 'szablon_trasy ' po kolumnie 'id_sztr' jest niedozwolone"},
        {Variant("dokument_plik"), Variant("id_sztr"),
         "PUsunW: usuwanie z tabeli 'dokument_plik' po kolumnie 'id_sztr' jest niedozwolone"},
        {Variant("miasto"), Variant("id_m"), "PUsunW: usuwanie z tabeli 'miasto' po kolumnie 'id_m' jest niedozwolone"},
        {Variant("szablon_trasy; delete from miasto"), Variant("id_sztr"),
         "PUsunW: usuwanie z tabeli 'szablon_trasy; delete from miasto' po kolumnie 'id_sztr' jest niedozwolone"},
        {Variant::Null(), Variant("id_sztr"), "PUsunW: usuwanie z tabeli 'NULL' po kolumnie 'id_sztr' jest niedozwolone"},
        {Variant("koszt"), Variant::Null(), "PUsunW: usuwanie z tabeli 'koszt' po kolumnie 'NULL' jest niedozwolone"},
    };
    ForceResult("PUsunW", 102);  // the table check comes first
    std::string before = Snapshot();
    for (const RefusedPair& c : cases) {
        TOwned<TADOStoredProc> proc = Proc("PUsunW");
        Set(proc.get(), {{"@tabela", c.table}, {"@nazwa_id", c.key}, {"@id", Variant(1)}, {"@id_u", Variant(1)},
                         {"@czy_wymuszenie", Variant(1)}});
        try {
            proc->ExecProc();
            ADD_FAILURE() << c.message;
        } catch (const EOleException& e) {
            const TADOErrorInfo& error = LastError(connection.get());
            EXPECT_EQ(error.NativeError, 50000);
            EXPECT_EQ(error.SQLState, "42000");
            EXPECT_EQ(error.Description, c.message);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

struct DeletableCase {
    const char* table;
    const char* key;
    int id;
    const char* remaining;  // a count that must drop to 0
};

TEST_F(HostDbTest, DeletionRunsTheListsOwnStatementForEachPair)
{
    const DeletableCase cases[] = {
        {"szablon_trasy", "id_sztr", 1, "select count(*) from szablon_trasy_miejsce where id_sztr = 1"},
        {"Szablon_Trasy", "ID_SZTR", 2, "select count(*) from szablon_trasy where id_sztr = 2"},
        {"dokument_plik", "id_dp", 3, "select count(*) from dokument_plik where id_dp = 3"},
        {"flota_leasing", "id_leasing", 1, "select count(*) from flota_leasing where id_leasing = 1"},
        {"koszt", "id_koszt", 1, "select count(*) from koszt where id_koszt = 1"},
    };
    for (const DeletableCase& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_GT(Count(c.remaining), 0);
        TOwned<TADOStoredProc> proc = Proc("PUsunW");
        Set(proc.get(), {{"@tabela", Variant(c.table)}, {"@nazwa_id", Variant(c.key)}, {"@id", Variant(c.id)},
                         {"@id_u", Variant(1)}, {"@czy_wymuszenie", Variant(0)}});
        EXPECT_EQ(Exec(proc.get()), 0);
        EXPECT_EQ(Count(c.remaining), 0);
    }
    // The log names each table and key in the list's spelling, with the platform clock's time.
    TSqlResult log = Sql("select tabela, nazwa_id, id_rek, id_u, czy_wymuszenie, usunieto, data "
                         "from kyv_dziennik_usuniec order by id_du");
    ASSERT_EQ(log.rows.size(), 5u);
    EXPECT_EQ(log.rows[1][0].AsString(), "szablon_trasy");
    EXPECT_EQ(log.rows[1][1].AsString(), "id_sztr");
    EXPECT_EQ(log.rows[1][2].AsInteger(), 2);
    EXPECT_EQ(log.rows[1][5].AsInteger(), 1);
    double now = EncodeDate(2026, 3, 2).Val() + EncodeTime(8, 0, 0, 0).Val() - 2;
    EXPECT_NEAR(log.rows[4][6].AsDouble(), now, 1e-6);
    // The other segments' places are still there.
    EXPECT_EQ(Count("select count(*) from szablon_trasy_miejsce where id_sztr = 3"), 2);
}

TEST_F(HostDbTest, DeletionOfAMissingKeyAnswers101AndIsLoggedAsNothingDeleted)
{
    TOwned<TADOStoredProc> proc = Proc("PUsunW");
    Set(proc.get(), {{"@tabela", Variant("szablon_trasy")}, {"@nazwa_id", Variant("id_sztr")}, {"@id", Variant(999)},
                     {"@id_u", Variant(2)}});
    EXPECT_EQ(Exec(proc.get()), 101);
    TSqlResult log = Sql("select id_rek, id_u, czy_wymuszenie, usunieto from kyv_dziennik_usuniec");
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0][0].AsInteger(), 999);
    EXPECT_EQ(log.rows[0][1].AsInteger(), 2);
    EXPECT_TRUE(log.rows[0][2].IsNull());
    EXPECT_EQ(log.rows[0][3].AsInteger(), 0);

    // Without a key: 1, and no log.
    Set(proc.get(), {{"@id", Variant::Null()}});
    EXPECT_EQ(Exec(proc.get()), 1);
    EXPECT_EQ(Count("select count(*) from kyv_dziennik_usuniec"), 1);
}

TEST_F(HostDbTest, AForcedDeletionTakesOnlyTheLinkedRecordsItMayRemove)
{
    auto remove = [&](int id, int forced) {
        TOwned<TADOStoredProc> proc = Proc("PUsunW");
        Set(proc.get(), {{"@tabela", Variant("szablon_trasy")}, {"@nazwa_id", Variant("id_sztr")}, {"@id", Variant(id)},
                         {"@id_u", Variant(1)}, {"@czy_wymuszenie", Variant(forced)}});
        return Exec(proc.get());
    };
    EXPECT_EQ(remove(6, 0), 0);   // not forced: its warning entry stays
    EXPECT_EQ(remove(9, 1), 0);   // forced: its removable entry goes
    EXPECT_EQ(remove(11, 1), 0);  // forced: an entry that even a forced deletion cannot remove stays
    EXPECT_EQ(Count("select count(*) from kyv_powiazanie where id_rek = 6"), 1);
    EXPECT_EQ(Count("select count(*) from kyv_powiazanie where id_rek = 9"), 0);
    EXPECT_EQ(Count("select count(*) from kyv_powiazanie where id_rek = 11"), 1);
    EXPECT_EQ(Count("select count(*) from kyv_dziennik_usuniec where czy_wymuszenie = 1 and usunieto = 1"), 2);
}

// ---- "PCanDel;1" -----------------------------------------------------------------------------

struct CanDelCase {
    Variant id;
    Variant table;
    Variant language;
    Variant forced;
    const char* answer;
};

TEST_F(HostDbTest, ReferenceCheckAnswersBlockingCaretWarnings)
{
    connection->RunNative(
        "insert into kyv_powiazanie (tabela, id_rek, id_jezyka, blokuje, wymuszenie_usuwa, tresc) values "
        "('szablon_trasy', 1, 1, 0, 1, 'Transport orders-TO/1'), ('SZABLON_TRASY', 1, NULL, 1, 1, 'A'), "
        "('szablon_trasy', 1, NULL, 1, 1, 'B'), ('koszt', 2, NULL, 1, 0, 'Faktura-FV/1'), "
        "('koszt', 2, NULL, 0, 1, 'Leasing-UL/2')");
    const CanDelCase cases[] = {
        {Variant(1), Variant("szablon_trasy"), Variant(2), Variant(0), "A;B^"},
        {Variant(1), Variant("szablon_trasy"), Variant(1), Variant(0), "A;B^Transport orders-TO/1"},
        {Variant(1), Variant("szablon_trasy"), Variant::Null(), Variant(0), "A;B^"},
        {Variant(1), Variant("szablon_trasy"), Variant(2), Variant(1), ""},
        {Variant(6), Variant("szablon_trasy"), Variant(2), Variant(0), "^Zlecenia transportowe-ZT/0042/2024"},
        {Variant(6), Variant("szablon_trasy"), Variant(2), Variant(1), ""},
        {Variant(9), Variant("szablon_trasy"), Variant(2), Variant(0), "Rozliczenia kierowców-RK/2024/03^"},
        {Variant(11), Variant("szablon_trasy"), Variant(2), Variant(1), "Faktury sprzedaży-FV/0007/2024^"},
        {Variant(11), Variant("szablon_trasy"), Variant(2), Variant::Null(), "Faktury sprzedaży-FV/0007/2024^"},
        {Variant(2), Variant("koszt"), Variant(2), Variant(0), "Faktura-FV/1^Leasing-UL/2"},
        {Variant(2), Variant("koszt"), Variant(2), Variant(5), "Faktura-FV/1^"},
        {Variant(3), Variant("szablon_trasy"), Variant(2), Variant(0), ""},
        {Variant::Null(), Variant("szablon_trasy"), Variant(2), Variant(0), ""},
        {Variant(9), Variant::Null(), Variant(2), Variant(0), ""},
    };
    TOwned<TADOStoredProc> proc = Proc("PCanDel");
    for (const CanDelCase& c : cases) {
        SCOPED_TRACE(c.answer);
        Set(proc.get(), {{"@id", c.id}, {"@tabela", c.table}, {"@id_jezyka", c.language},
                         {"@czy_wymuszenie", c.forced}, {"@odp", Variant("poprzednia odpowiedź")}});
        EXPECT_EQ(Exec(proc.get()), 0);
        EXPECT_EQ(Get(proc.get(), "@odp").AsString(), c.answer);
    }
    // An output-only @odp is answered too.
    proc->Parameters()->ParamByName("@odp")->SetDirection(pdOutput);
    Set(proc.get(), {{"@id", Variant(9)}, {"@tabela", Variant("szablon_trasy")}, {"@czy_wymuszenie", Variant(0)}});
    proc->ExecProc();
    EXPECT_EQ(Get(proc.get(), "@odp").AsString(), "Rozliczenia kierowców-RK/2024/03^");
}

TEST_F(HostDbTest, ReferenceCheckAnswerIsCutTo4000Characters)
{
    std::string longEntry;
    for (int i = 0; i < 999; ++i)
        longEntry += "żółw";  // 3996 characters, far more bytes
    connection->RunNamed("insert into kyv_powiazanie (tabela, id_rek, blokuje, tresc) values "
                         "('szablon_trasy', 2, 1, :t), ('szablon_trasy', 2, 0, 'Ostrzeżenie')",
                         {{"t", Variant(longEntry)}});
    TOwned<TADOStoredProc> proc = Proc("PCanDel");
    Set(proc.get(), {{"@id", Variant(2)}, {"@tabela", Variant("szablon_trasy")}, {"@czy_wymuszenie", Variant(0)}});
    EXPECT_EQ(Exec(proc.get()), 0);
    String answer = Get(proc.get(), "@odp").AsString();
    EXPECT_EQ(Length(answer), 4000);
    EXPECT_EQ(answer, longEntry + "^Ost");
}

// ---- "PPobTlumacz;1" -------------------------------------------------------------------------

TEST_F(HostDbTest, TranslationRowsOpenAsADataSetInWindowOrder)
{
    TOwned<TADOStoredProc> proc = Proc("PPobTlumacz");
    proc->Parameters()->ParamByName("@RETURN_VALUE")->SetPrecision(10);
    Set(proc.get(), {{"@id_jezyka", Variant(1)}, {"@nazwa_dll", Variant("WIRSAKI.DLL")}});
    proc->Open();
    EXPECT_EQ(Get(proc.get(), "@RETURN_VALUE").AsInteger(), 0);
    EXPECT_EQ(proc->RecordCount(),
              Count("select count(*) from VTlumaczenie where id_jezyka = 1 and nazwa_dll = 'wirsaki.dll'"));
    EXPECT_EQ(proc->FieldByName("formularz")->AsString(), "edycja_wirsaka_form");
    EXPECT_EQ(proc->FieldByName("komponent")->AsString(), "edycja_wirsaka_form");
    EXPECT_EQ(proc->FieldByName("width_")->AsInteger(), 520);
    EXPECT_EQ(proc->FieldByName("tresc")->DataType(), ftWideString);
    EXPECT_EQ(proc->FieldByName("left_")->DataType(), ftInteger);
    EXPECT_TRUE(proc->FieldByName("left_")->IsNull());
    // Rows come by window, in the order of their elements.
    String previous;
    for (proc->First(); !proc->Eof(); proc->Next()) {
        String form = proc->FieldByName("formularz")->AsString();
        EXPECT_LE(previous, form);
        previous = form;
    }
    EXPECT_EQ(previous, "szablon_edycja_form");
    proc->Close();

    for (const auto& [language, module] : std::vector<std::pair<Variant, Variant>>{
             {Variant(2), Variant("wirsaki.dll")}, {Variant::Null(), Variant("wirsaki.dll")}, {Variant(1), Variant::Null()}}) {
        Set(proc.get(), {{"@id_jezyka", language}, {"@nazwa_dll", module}});
        proc->Open();
        EXPECT_EQ(proc->RecordCount(), 0);
        EXPECT_NE(proc->FindField("tresc"), nullptr);
        proc->Close();
    }
}

// ---- "PZapDokPlik;1" -------------------------------------------------------------------------

TEST_F(HostDbTest, DocumentSaveReadsTheTableNumberFromItsText)
{
    TOwned<TADOStoredProc> proc = Proc("PZapDokPlik");
    Set(proc.get(), {{"@sciezka", Variant("KYV\\faktura.pdf")}, {"@tabela", Variant(8)}, {"@id_", Variant(7)},
                     {"@id_u", Variant(1)}});
    EXPECT_EQ(Get(proc.get(), "@tabela").AsString(), "8");
    EXPECT_EQ(Exec(proc.get()), 0);
    int id = Get(proc.get(), "@id").AsInteger();
    EXPECT_EQ(id, 4);
    TSqlResult row = Sql("select tabela, id_, sciezka, podkatalog, id_u, data_dodania from VListaDokPlik where id = 4");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].AsInteger(), 8);
    EXPECT_EQ(row.rows[0][2].AsString(), "KYV\\faktura.pdf");
    EXPECT_TRUE(row.rows[0][3].IsNull());
    double now = EncodeDate(2026, 3, 2).Val() + EncodeTime(8, 0, 0, 0).Val() - 2;
    EXPECT_NEAR(row.rows[0][5].AsDouble(), now, 1e-6);

    // An update of that row, with the table number written with blanks and a sign.
    Set(proc.get(), {{"@tabela", Variant(" -12 ")}, {"@sciezka", Variant("KYV\\faktura2.pdf")}});
    EXPECT_EQ(Exec(proc.get()), 0);
    EXPECT_EQ(Scalar("select tabela from dokument_plik where id_dp = 4").AsInteger(), -12);
    EXPECT_EQ(Count("select count(*) from dokument_plik"), 4);

    Set(proc.get(), {{"@id", Variant(999)}, {"@tabela", Variant("8")}});
    EXPECT_EQ(Exec(proc.get()), 101);

    std::string before = Snapshot();
    for (const char* table : {"8a", "", "32768", "-32769", "+8", "1.0", "- 8"}) {
        Set(proc.get(), {{"@id", Variant::Null()}, {"@tabela", Variant(table)}});
        EXPECT_EQ(Exec(proc.get()), 1) << table;
    }
    for (const char* required : {"@sciezka", "@tabela", "@id_"}) {
        TOwned<TADOStoredProc> p = Proc("PZapDokPlik");
        Set(p.get(), {{"@sciezka", Variant("a.pdf")}, {"@tabela", Variant("8")}, {"@id_", Variant(1)}});
        Set(p.get(), {{required, Variant::Null()}});
        EXPECT_EQ(Exec(p.get()), 1) << required;
    }
    EXPECT_EQ(Snapshot(), before);
    Set(proc.get(), {{"@tabela", Variant("-32768")}});
    EXPECT_EQ(Exec(proc.get()), 0);
}

// ---- the templates "zap_ust" and "pob_ust2" --------------------------------------------------

TEST_F(HostDbTest, TemplatesCarryTheContractsParametersAllNull)
{
    for (const auto& [templateName, procedure, contractName] :
         std::vector<std::tuple<String, String, std::string>>{{"zap_ust", "PZapUst;1", "PZapUst"},
                                                              {"POB_UST2", "PPobUst2;1", "PPobUst2"}}) {
        SCOPED_TRACE(templateName);
        TOwned<TADOStoredProc> t(hostdb::CreateProcedureTemplate(templateName, connection.get()));
        ASSERT_NE(t.get(), nullptr);
        EXPECT_EQ(t->Name(), LowerCase(templateName));
        EXPECT_EQ(t->ProcedureName(), procedure);
        EXPECT_EQ(t->Connection(), connection.get());
        const auto& expected = hostdbtest::Contract().at(contractName);
        ASSERT_EQ(t->Parameters()->Count(), static_cast<int>(expected.size()) + 1);
        TParameter* ret = t->Parameters()->Items(0);
        EXPECT_EQ(ret->Name(), "@RETURN_VALUE");
        EXPECT_EQ(ret->Direction(), pdReturnValue);
        EXPECT_EQ(ret->DataType(), ftInteger);
        EXPECT_EQ(ret->Attributes() & paNullable, 0);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            TParameter* p = t->Parameters()->Items(static_cast<int>(i) + 1);
            EXPECT_EQ(p->Name(), expected[i].name);
            EXPECT_EQ(p->DataType(), expected[i].type) << expected[i].name;
            EXPECT_EQ(p->Size(), expected[i].size) << expected[i].name;
            EXPECT_EQ(p->Direction(), expected[i].direction) << expected[i].name;
            EXPECT_NE(p->Attributes() & paNullable, 0) << expected[i].name;
            EXPECT_TRUE(p->Value().IsNull()) << expected[i].name;
            EXPECT_EQ(p->Precision(), expected[i].type == ftInteger ? 10 : 0) << expected[i].name;
        }
    }
    EXPECT_EQ(hostdb::CreateProcedureTemplate("zap_ust2", connection.get()), nullptr);
    EXPECT_EQ(hostdb::CreateProcedureTemplate("", connection.get()), nullptr);
}

// The list frame's way with a template: a procedure of its own with the template's parameters
// (name, type, direction, precision, size; not the value).
TOwned<TADOStoredProc> CloneTemplate(TADOStoredProc* source)
{
    TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
    proc->SetConnection(source->Connection());
    proc->SetProcedureName(source->ProcedureName());
    for (int i = 0; i < source->Parameters()->Count(); ++i) {
        TParameter* from = source->Parameters()->Items(i);
        TParameter* to = proc->Parameters()->AddParameter();
        to->SetName(from->Name());
        to->SetDataType(from->DataType());
        to->SetDirection(from->Direction());
        to->SetPrecision(from->Precision());
        to->SetSize(from->Size());
    }
    return proc;
}

class SettingsTest : public HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        zapUst.reset(hostdb::CreateProcedureTemplate("zap_ust", connection.get()));
        pobUst.reset(hostdb::CreateProcedureTemplate("pob_ust2", connection.get()));
        save = CloneTemplate(zapUst.get());
        Set(save.get(), {{"@form", Variant("lista_wirsaki_form")}, {"@id_u", Variant(1)}, {"@kod_dll", Variant("YRB_wirsaki")}});
    }
    int Column(const char* field, int position, bool visible, int width, const char* menu = "lista_wirsaki_frame")
    {
        Set(save.get(), {{"@typ", Variant("TColumn")}, {"@menu", Variant(menu)}, {"@kolejnosc", Variant(position)},
                         {"@napis", Variant(String("IDS_") + field)}, {"@nazwa", Variant(field)},
                         {"@czy_widoczny", Variant(visible)}, {"@wyrownanie", Variant(1)}, {"@szer", Variant(width)}});
        return Exec(save.get());
    }
    int DateRow(const char* menu, int preset, const Variant& from, const Variant& to)
    {
        Set(save.get(), {{"@typ", Variant("TDateTimePicker")}, {"@nazwa", Variant("okres")}, {"@menu", Variant(menu)},
                         {"@napis", Variant::Null()}, {"@filtr", Variant::Null()}, {"@czy_widoczny", Variant::Null()},
                         {"@kolejnosc", Variant(preset)}, {"@data_od", from}, {"@data_do", to}});
        return Exec(save.get());
    }
    TOwned<TADOStoredProc> Read(const Variant& form, const Variant& module, const Variant& user)
    {
        TOwned<TADOStoredProc> read = CloneTemplate(pobUst.get());
        Set(read.get(), {{"@form", form}, {"@kod_dll", module}, {"@id_u", user}});
        read->Open();
        return read;
    }
    TOwned<TADOStoredProc> zapUst, pobUst, save;
};

TEST_F(SettingsTest, ColumnRowsRoundTripInTheirPositionOrder)
{
    EXPECT_EQ(Column("nazwa", 1, true, 179), 0);
    EXPECT_EQ(Column("km", 0, false, 39), 0);
    EXPECT_EQ(Column("skad", 2, true, 99), 0);
    TOwned<TADOStoredProc> read = Read(Variant("lista_wirsaki_form"), Variant("YRB_wirsaki"), Variant(1));
    EXPECT_EQ(Get(read.get(), "@RETURN_VALUE").AsInteger(), 0);
    read->SetFilter("typ = 'TColumn' and menu = 'lista_wirsaki_frame'");
    read->SetFiltered(true);
    ASSERT_EQ(read->RecordCount(), 3);
    std::vector<String> order;
    for (read->First(); !read->Eof(); read->Next())
        order.push_back(read->FieldByName("nazwa")->AsString());
    EXPECT_EQ(order, (std::vector<String>{"km", "nazwa", "skad"}));
    read->First();
    EXPECT_EQ(read->FieldByName("szerokosc")->AsInteger(), 39);
    EXPECT_EQ(read->FieldByName("czy_widoczny")->DataType(), ftBoolean);
    EXPECT_FALSE(read->FieldByName("czy_widoczny")->AsBoolean());
    EXPECT_EQ(read->FieldByName("napis")->AsString(), "IDS_km");
    EXPECT_EQ(read->FieldByName("wyrownanie")->AsInteger(), 1);
    EXPECT_EQ(Scalar("select czy_widoczny from ust_form where nazwa = 'nazwa'").AsInteger(), 1);
}

TEST_F(SettingsTest, ARowReplacesItsPredecessorByUserWindowModuleKindItemAndMenu)
{
    EXPECT_EQ(Column("nazwa", 1, true, 179), 0);
    EXPECT_EQ(Column("nazwa", 3, true, 200), 0);                          // replaced
    EXPECT_EQ(Column("nazwa", 0, true, 100, "inna_ramka"), 0);            // another frame of the window
    Set(save.get(), {{"@id_u", Variant(2)}});
    EXPECT_EQ(Column("nazwa", 5, true, 100), 0);                          // another user
    Set(save.get(), {{"@id_u", Variant(1)}, {"@kod_dll", Variant::Null()}});
    EXPECT_EQ(Column("nazwa", 6, true, 100), 0);                          // no module code
    EXPECT_EQ(Column("nazwa", 7, true, 100), 0);                          // NULL matches NULL
    EXPECT_EQ(Count("select count(*) from ust_form where nazwa = 'nazwa'"), 4);
    EXPECT_EQ(Scalar("select kolejnosc from ust_form where nazwa = 'nazwa' and id_u = 1 and menu = "
                     "'lista_wirsaki_frame' and kod_dll = 'YRB_wirsaki'")
                  .AsInteger(),
              3);
    EXPECT_EQ(Scalar("select kolejnosc from ust_form where kod_dll is null").AsInteger(), 7);

    // The date row ignores @menu: whatever the save left in it, the row is replaced.
    Set(save.get(), {{"@kod_dll", Variant("YRB_wirsaki")}});
    TDateTime from = EncodeDate(2026, 1, 1), to = EncodeDate(2026, 3, 31);
    EXPECT_EQ(DateRow("lista_wirsaki_frame", 0, Variant(from), Variant(to)), 0);
    EXPECT_EQ(DateRow("inna_ramka", 0, Variant(from), Variant::Null()), 0);
    EXPECT_EQ(Count("select count(*) from ust_form where typ = 'TDateTimePicker'"), 1);
    TOwned<TADOStoredProc> read = Read(Variant("lista_wirsaki_form"), Variant("YRB_wirsaki"), Variant(1));
    read->SetFilter("typ = 'TDateTimePicker'");
    read->SetFiltered(true);
    ASSERT_EQ(read->RecordCount(), 1);
    EXPECT_EQ(read->FieldByName("data_od")->DataType(), ftDateTime);
    EXPECT_EQ(read->FieldByName("data_od")->AsDateTime().Val(), from.Val());
    EXPECT_TRUE(read->FieldByName("data_do")->IsNull());
    EXPECT_EQ(Scalar("select data_od from ust_form where typ = 'TDateTimePicker'").AsDouble(), from.Val() - 2);

    // Without a kind or an item: 1, nothing written.
    std::string before = Snapshot();
    Set(save.get(), {{"@typ", Variant::Null()}});
    EXPECT_EQ(Exec(save.get()), 1);
    Set(save.get(), {{"@typ", Variant("TColumn")}, {"@nazwa", Variant::Null()}});
    EXPECT_EQ(Exec(save.get()), 1);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SettingsTest, TheReadGivesOnlyTheWindowsRowsForTheUserAndModule)
{
    EXPECT_EQ(Column("nazwa", 0, true, 100), 0);
    Set(save.get(), {{"@form", Variant("inne_okno")}});
    EXPECT_EQ(Column("nazwa", 0, true, 100), 0);
    connection->RunNative("insert into ust_form (id_u, formularz, kod_dll, typ, nazwa, kolejnosc) "
                          "values (1, 'lista_wirsaki_form', NULL, 'columns', 'nazwa', 0)");
    EXPECT_EQ(Read(Variant("lista_wirsaki_form"), Variant("YRB_wirsaki"), Variant(1))->RecordCount(), 1);
    EXPECT_EQ(Read(Variant("LISTA_WIRSAKI_FORM"), Variant("yrb_wirsaki"), Variant(1))->RecordCount(), 1);
    EXPECT_EQ(Read(Variant("lista_wirsaki_form"), Variant("YRB_wirsaki"), Variant(2))->RecordCount(), 0);
    EXPECT_EQ(Read(Variant("lista_wirsaki_form"), Variant::Null(), Variant(1))->RecordCount(), 1);  // the chooser's
    TOwned<TADOStoredProc> read = Read(Variant("lista_wirsaki_form"), Variant("YRB_wirsaki"), Variant(1));
    for (const char* column : {"id_uf", "id_u", "formularz", "kod_dll", "typ", "nazwa", "menu", "napis", "filtr",
                               "kolejnosc", "szerokosc", "czy_widoczny", "wyrownanie", "data_od", "data_do"})
        EXPECT_NE(read->FindField(column), nullptr) << column;
}

// ---- the rights query and a new city ---------------------------------------------------------

TEST_F(HostDbTest, RightsQueryAnswersByModuleOrCodeThroughItsFourthLine)
{
    TOwned<TADOQuery> query(hostdb::CreateRightsQuery(connection.get()));
    ASSERT_EQ(query->SQL()->Count(), 4);
    EXPECT_EQ(query->SQL()->Strings(0), "select nazwa_dll, kod, fl");
    EXPECT_EQ(query->SQL()->Strings(1), "from uprawnienia");
    EXPECT_EQ(query->SQL()->Strings(2), "where id_u = :id_u");
    EXPECT_EQ(query->SQL()->Strings(3), "");
    EXPECT_EQ(query->Connection(), connection.get());
    TParameter* userId = query->Parameters()->ParamByName("id_u");
    EXPECT_EQ(userId->DataType(), ftInteger);
    EXPECT_EQ(userId->Direction(), pdInput);
    EXPECT_TRUE(userId->Value().IsNull());
    EXPECT_EQ(query->Parameters()->Count(), 1);

    auto right = [&](int user, const String& line) {
        query->Close();
        query->Parameters()->ParamByName("id_u")->SetValue(Variant(user));
        query->SQL()->Put(3, line);
        query->Open();
        int fl = query->IsEmpty() ? -1 : query->FieldByName("fl")->AsInteger();
        query->Close();
        query->SQL()->Put(3, "");
        return fl;
    };
    EXPECT_EQ(right(1, "and nazwa_dll='urbis.dll'"), 1);
    EXPECT_EQ(right(2, "and nazwa_dll='urbis.dll'"), 0);
    EXPECT_EQ(right(1, "and kod='QJ_SKANBUF'"), 1);
    EXPECT_EQ(right(2, "and kod='QJ_SKANBUF'"), -1);
    EXPECT_EQ(right(1, "and nazwa_dll='inny.dll'"), -1);
    query->Parameters()->ParamByName("id_u")->SetValue(Variant(1));
    query->Open();
    EXPECT_EQ(query->RecordCount(), 3);
}

TEST_F(HostDbTest, ANewDemoCityIsVisibleInEveryLanguageWithTheNextFreeNumber)
{
    connection->RunNative("insert into miasto (nazwa, id_panstwa) values ('Nowe miasto 2', 1)");
    int first = hostdb::AddDemoCity(connection.get());
    int second = hostdb::AddDemoCity(connection.get());
    EXPECT_GT(first, 35);
    EXPECT_EQ(second, first + 1);
    TOwned<TADOQuery> cities(New<TADOQuery>(nullptr));
    cities->SetConnection(connection.get());
    cities->SQL()->SetText("select * from VListaMiast where id = :id order by id_jezyka");
    cities->Parameters()->ParamByName("id")->SetValue(Variant(first));
    cities->Open();
    ASSERT_EQ(cities->RecordCount(), 2);
    EXPECT_EQ(cities->FieldByName("miasto")->AsString(), "Nowe miasto 3");
    EXPECT_EQ(cities->FieldByName("panstwo_miasto")->AsString(), "Polska");
    EXPECT_TRUE(cities->FieldByName("widoczne")->AsBoolean());
    EXPECT_TRUE(cities->FieldByName("kod_pocz")->IsNull());
    EXPECT_EQ(Scalar("select nazwa from miasto where id_m = " + IntToStr(second)).AsString(), "Nowe miasto 4");

    // Inside an open transaction the city goes with it.
    connection->BeginTrans();
    int third = hostdb::AddDemoCity(connection.get());
    connection->RollbackTrans();
    EXPECT_EQ(Count("select count(*) from miasto where id_m = " + IntToStr(third)), 0);
}

}  // namespace
