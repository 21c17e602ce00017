// The sibling stand-ins' answers from the host's database, reached as the module reaches them:
// the copied library loaded with LoadLibraryW from a host folder with the demo database, its
// export found with GetProcAddress and called through the shared declaration.
#include <gtest/gtest.h>

#include <algorithm>

#include "ado/adodb.h"
#include "host_folder.h"
#include "hostapi/siblings.h"
#include "hostdb.h"
#include "win/modules.h"

namespace {

class Library {
public:
    Library(const kyvtest::HostFolder& host, const std::string& file)
        : handle_(LoadLibraryW(UnicodeString(host.File(file)).c_str()))
    {
    }
    ~Library()
    {
        if (handle_)
            FreeLibrary(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    template <class F>
    F Export(const char* name) const
    {
        F f = handle_ ? win::GetProc<F>(handle_, name) : nullptr;
        if (!f)
            ADD_FAILURE() << "no export " << name;
        return f;
    }

private:
    HMODULE handle_;
};

// The host connection of a host folder's vorne.dll.
TADOConnection* HostConnection(const kyvtest::HostFolder& host)
{
    Library vorne(host, "vorne.dll");
    auto baza = vorne.Export<decltype(&_Baza)>("_Baza");
    return baza ? baza() : nullptr;
}

int CanDelAnswerCount(TADOConnection* connection, int id, String* answer)
{
    TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
    proc->SetConnection(connection);
    proc->SetProcedureName("PCanDel;1");
    proc->Parameters()->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
    proc->Parameters()->CreateParameter("@id", ftInteger, pdInput, 0, Variant(id));
    proc->Parameters()->CreateParameter("@tabela", ftString, pdInput, 50, Variant("szablon_trasy"));
    proc->Parameters()->CreateParameter("@odp", ftWideString, pdInputOutput, 4000, Variant::Null());
    proc->ExecProc();
    *answer = proc->Parameters()->ParamByName("@odp")->Value().AsString();
    return proc->Parameters()->ParamByName("@RETURN_VALUE")->Value().AsInteger();
}

// The list frame's clone of a template (everything but the values).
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

void Set(TADOStoredProc* proc, std::initializer_list<std::pair<const char*, Variant>> values)
{
    for (const auto& [name, value] : values)
        proc->Parameters()->ParamByName(name)->SetValue(value);
}

class DatabaseSiblingTest : public ::testing::Test {
protected:
    void SetUp() override { database = host.UseDemoDatabase(); }
    kyvtest::HostFolder host;
    std::string database;
};

TEST_F(DatabaseSiblingTest, VorneOpensTheSharedConnectionOnTheDemoDatabaseWithTheProcedures)
{
    for (const String& name : hostdb::ProcedureNames())
        ado::UnregisterStoredProcedure(name);
    Library vorne(host, "vorne.dll");
    auto baza = vorne.Export<decltype(&_Baza)>("_Baza");
    ASSERT_NE(baza, nullptr);
    TADOConnection* connection = baza();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(baza(), connection);  // one connection for the process
    EXPECT_FALSE(connection->LoginPrompt());
    EXPECT_EQ(connection->ConnectionString(),
              "Data Source=" + database + ";Provider=SQLOLEDB.1;Initial Catalog=MarvexMDF");
    EXPECT_EQ(connection->ConnectionStringValue("Initial Catalog"), "MarvexMDF");
    for (const String& name : hostdb::ProcedureNames())
        EXPECT_TRUE(ado::IsStoredProcedureRegistered(name)) << name;
    String answer;
    EXPECT_EQ(CanDelAnswerCount(connection, 6, &answer), 0);
    EXPECT_EQ(answer, "^Zlecenia transportowe-ZT/0042/2024");
    EXPECT_EQ(connection->RunNative("select count(*) from VListaSzablTras").rows[0][0].AsInteger(), 34);
}

TEST_F(DatabaseSiblingTest, TheSharedConnectionOutlivesTheLibrarysLastReference)
{
    TADOConnection* connection = HostConnection(host);
    ASSERT_NE(connection, nullptr);
    // The library was freed again; what it handed out stays valid and is handed out again.
    EXPECT_EQ(connection->RunNative("select nazwa from szablon_trasy where id_sztr = 1").rows[0][0].AsString(),
              "Warszawa - Kraków");
    EXPECT_EQ(HostConnection(host), connection);
}

TEST_F(DatabaseSiblingTest, VorneSpeedConnectionIsASecondConnectionOnTheSameFile)
{
    Library vorne(host, "vorne.dll");
    TADOConnection* main = vorne.Export<decltype(&_Baza)>("_Baza")();
    auto speed = vorne.Export<decltype(&_BazaSpeed)>("_BazaSpeed");
    TADOConnection* second = speed();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, main);
    EXPECT_EQ(speed(), second);
    EXPECT_TRUE(second->Connected());
    EXPECT_EQ(second->ConnectionString(), main->ConnectionString());
    EXPECT_FALSE(second->LoginPrompt());
    // Committed on one, seen on the other.
    main->RunNative("update szablon_trasy set nazwa = 'Zmieniona' where id_sztr = 2");
    EXPECT_EQ(second->RunNative("select nazwa from szablon_trasy where id_sztr = 2").rows[0][0].AsString(),
              "Zmieniona");
}

TEST_F(DatabaseSiblingTest, VorneOpensTheFileTheSettingsName)
{
    host.Copy(database, "dane/inna.db");
    host.Remove("baza/marvex.db");
    host.WriteSettings("[Baza]\nplik=dane\\inna.db\n");
    TADOConnection* connection = HostConnection(host);
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(connection->ConnectionStringValue("Data Source"), host.File("dane/inna.db"));
}

TEST(VorneWithoutDatabase, AnswersAClosedConnectionThatOpensOnceTheFileIsThere)
{
    kyvtest::HostFolder host;
    Library vorne(host, "vorne.dll");
    TADOConnection* connection = vorne.Export<decltype(&_Baza)>("_Baza")();
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->ConnectionStringValue("Data Source"), host.File("baza/marvex.db"));
    EXPECT_FALSE(host.Exists("baza/marvex.db"));  // never created by opening
    try {
        connection->Open();
        ADD_FAILURE() << "opened a missing database";
    } catch (const EOleException&) {
        ASSERT_EQ(connection->Errors()->Count(), 1);
        EXPECT_EQ(connection->Errors()->Item(0).NativeError, 0);
    }
    TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
    query->SetConnection(connection);
    query->SQL()->SetText("select * from VListaSzablTras");
    EXPECT_THROW(query->Open(), EOleException);

    // The file comes back: the module's reconnect opens the same connection, procedures and all.
    host.UseDemoDatabase();
    connection->Open();
    EXPECT_TRUE(connection->Connected());
    String answer;
    EXPECT_EQ(CanDelAnswerCount(connection, 9, &answer), 0);
    EXPECT_EQ(answer, "Rozliczenia kierowców-RK/2024/03^");
    EXPECT_TRUE(vorne.Export<decltype(&_Procedura)>("_Procedura")(UnicodeString("zap_ust")) != nullptr);
}

TEST_F(DatabaseSiblingTest, VorneHandsOutTheSettingsTemplatesOnTheSharedConnection)
{
    Library vorne(host, "vorne.dll");
    TADOConnection* connection = vorne.Export<decltype(&_Baza)>("_Baza")();
    auto procedura = vorne.Export<decltype(&_Procedura)>("_Procedura");
    TADOStoredProc* zapUst = procedura(UnicodeString("zap_ust"));
    TADOStoredProc* pobUst = procedura(UnicodeString("pob_ust2"));
    ASSERT_NE(zapUst, nullptr);
    ASSERT_NE(pobUst, nullptr);
    EXPECT_EQ(zapUst->ProcedureName(), "PZapUst;1");
    EXPECT_EQ(pobUst->ProcedureName(), "PPobUst2;1");
    EXPECT_EQ(zapUst->Connection(), connection);
    EXPECT_EQ(pobUst->Connection(), connection);
    EXPECT_EQ(zapUst->Parameters()->Count(), 15);
    EXPECT_EQ(pobUst->Parameters()->Count(), 4);
    EXPECT_EQ(procedura(UnicodeString("zap_ust")), zapUst);
    for (const char* other : {"spZapisz", "zap_ust ", "", "PZapUst;1"})
        EXPECT_EQ(procedura(UnicodeString(other)), nullptr) << other;

    // A save and a read through clones, as the list frame does them.
    TOwned<TADOStoredProc> save = CloneTemplate(zapUst);
    Set(save.get(), {{"@form", Variant("lista_wirsaki_form")}, {"@id_u", Variant(1)}, {"@kod_dll", Variant("YRB_wirsaki")},
                     {"@typ", Variant("TFilterCollector")}, {"@nazwa", Variant("filtr_sortowania")},
                     {"@menu", Variant("lista_wirsaki_frame")}, {"@kolejnosc", Variant(1)},
                     {"@napis", Variant("nazwa ASC,id  ASC")}, {"@filtr", Variant("nazwa")}});
    save->ExecProc();
    EXPECT_EQ(save->Parameters()->ParamByName("@RETURN_VALUE")->Value().AsInteger(), 0);
    TOwned<TADOStoredProc> read = CloneTemplate(pobUst);
    Set(read.get(), {{"@form", Variant("lista_wirsaki_form")}, {"@kod_dll", Variant("YRB_wirsaki")}, {"@id_u", Variant(1)}});
    read->Open();
    ASSERT_EQ(read->RecordCount(), 1);
    EXPECT_EQ(read->FieldByName("napis")->AsString(), "nazwa ASC,id  ASC");
    EXPECT_EQ(read->FieldByName("filtr")->AsString(), "nazwa");
    // The template itself kept its NULL values.
    for (int i = 0; i < zapUst->Parameters()->Count(); ++i)
        EXPECT_TRUE(zapUst->Parameters()->Items(i)->Value().IsNull()) << zapUst->Parameters()->Items(i)->Name();
}

TEST_F(DatabaseSiblingTest, KelmontsRightsQueryRunsOnTheHostConnection)
{
    Library kelmont(host, "Kelmont.dll");
    auto getDane = kelmont.Export<decltype(&GetDane)>("GetDane");
    THostSharedRecord* record = getDane();
    ASSERT_NE(record, nullptr);
    TADOQuery* rights = record->RightsQuery;
    ASSERT_NE(rights, nullptr);
    EXPECT_EQ(getDane()->RightsQuery, rights);
    EXPECT_EQ(rights->Connection(), HostConnection(host));
    ASSERT_EQ(rights->SQL()->Count(), 4);
    EXPECT_EQ(rights->SQL()->Strings(3), "");

    // The module's use of it.
    rights->Parameters()->ParamByName("id_u")->SetValue(Variant(1));
    rights->SQL()->Put(3, "and nazwa_dll='urbis.dll'");
    rights->Open();
    ASSERT_FALSE(rights->IsEmpty());
    EXPECT_EQ(rights->FieldByName("fl")->AsInteger(), 1);
    rights->Close();
    rights->Parameters()->ParamByName("id_u")->SetValue(Variant(2));
    rights->Open();
    EXPECT_EQ(rights->FieldByName("fl")->AsInteger(), 0);
    rights->Close();
    rights->SQL()->Put(3, "");
}

TEST(KelmontWithoutVorne, SharesARecordWithoutRightsQuery)
{
    std::vector<std::string> files = kyvtest::HostFolder::StandardFiles();
    files.erase(std::remove(files.begin(), files.end(), "vorne.dll"), files.end());
    kyvtest::HostFolder host(files);
    Library kelmont(host, "Kelmont.dll");
    THostSharedRecord* record = kelmont.Export<decltype(&GetDane)>("GetDane")();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->RightsQuery, nullptr);
}

TEST_F(DatabaseSiblingTest, UrbisAddsAVisibleCityAndAnswersItsId)
{
    Library urbis(host, "urbis.dll");
    auto newRecord = urbis.Export<decltype(&_NewRecord)>("_NewRecord");
    int first = newRecord(nullptr, nullptr);
    int second = newRecord(nullptr, nullptr);
    EXPECT_GT(first, 34);
    EXPECT_EQ(second, first + 1);
    TOwned<TADOQuery> cities(New<TADOQuery>(nullptr));
    cities->SetConnection(HostConnection(host));
    cities->SQL()->SetText("select id, miasto, widoczne from VListaMiast\r\nwhere id_jezyka = 2 and widoczne = 1 "
                           "and miasto like 'Nowe miasto%'\r\norder by id");
    cities->Open();
    ASSERT_EQ(cities->RecordCount(), 2);
    EXPECT_EQ(cities->FieldByName("id")->AsInteger(), first);
    EXPECT_EQ(cities->FieldByName("miasto")->AsString(), "Nowe miasto 1");
    cities->Next();
    EXPECT_EQ(cities->FieldByName("miasto")->AsString(), "Nowe miasto 2");
    EXPECT_EQ(host.Read("host_actions.log"),
              "new city " + std::to_string(first) + "\nnew city " + std::to_string(second) + "\n");
}

TEST(UrbisWithoutDatabase, AddsNoCity)
{
    kyvtest::HostFolder host;
    Library urbis(host, "urbis.dll");
    EXPECT_EQ(urbis.Export<decltype(&_NewRecord)>("_NewRecord")(nullptr, nullptr), 0);
    EXPECT_EQ(host.Read("host_actions.log"), "new city 0\n");
}

}  // namespace
