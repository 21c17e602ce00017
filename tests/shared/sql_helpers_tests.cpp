// The SQL helpers and data-set utilities: wiring a window's ADO components, the one-shot
// statements, SQL date literals, locating a row, copying data-set definitions and the company
// look-ups, against the host folder's demo database.
#include <functional>

#include "bridge_fixture.h"

namespace {

using bridgetest::BridgeTest;
using bridgetest::Fixture;
using bridgetest::HostSettings;

// A query class of the module's own: wired by the module itself, never by class name.
class TKwerendaWlasna : public TADOQuery {
    KYV_CLASS(TKwerendaWlasna, TADOQuery)
public:
    using TADOQuery::TADOQuery;
};

class SqlHelpersTest : public BridgeTest {
protected:
    // A connection of the test's own on a copy of the demo database.
    TOwned<TADOConnection> OwnConnection(const std::string& file = "baza/inna.db")
    {
        host->Copy(host->File("baza/marvex.db"), file);
        TOwned<TADOConnection> connection(New<TADOConnection>(nullptr));
        connection->SetLoginPrompt(false);
        connection->SetConnectionString("Data Source=" + host->File(file) + ";Provider=SQLOLEDB.1");
        connection->Open();
        return connection;
    }
    // A query on the host's connection, open.
    TOwned<TADOQuery> Open(const String& sql, TComponent* owner = nullptr)
    {
        TOwned<TADOQuery> query(New<TADOQuery>(owner));
        query->SetConnection(MainConnection());
        query->SQL()->SetText(sql);
        query->Open();
        return query;
    }
};

// ---- wiring a window's components ----

enum class Wired { Main, Speed, None };

TADOConnection* ConnectionOf(TComponent* component)
{
    if (auto* dataSet = dynamic_cast<TCustomADODataSet*>(component))
        return dataSet->Connection();
    if (auto* command = dynamic_cast<TADOCommand*>(component))
        return command->Connection();
    return nullptr;
}

// A window as the module designs one: data components of every kind, a frame with a frame inside,
// a panel that owns a query, and the maker's string trees whose search edits get hints.
struct Window {
    struct Entry {
        TComponent* component;
        Wired wired;
    };
    TOwned<TForm> form{New<TForm>(nullptr)};
    TFrame* frame = nullptr;
    TFrame* inner = nullptr;
    TQVRVirtualStringTree* formTree = nullptr;
    TQVRVirtualStringTree* frameTree = nullptr;
    std::vector<Entry> entries;

    Window()
    {
        form->SetName("okno_form");
        frame = New<TFrame>(form.get());
        frame->SetName("ramka");
        inner = New<TFrame>(frame);
        inner->SetName("wewnetrzna");
        auto* panel = New<TPanel>(form.get());
        panel->SetName("panel");
        formTree = New<TQVRVirtualStringTree>(form.get());
        frameTree = New<TQVRVirtualStringTree>(frame);
        Add<TADOQuery>(form.get(), "kwerkaSpeedLista", Wired::Speed);
        Add<TADOQuery>(form.get(), "kwerkaSpeed", Wired::Speed);
        Add<TADOQuery>(form.get(), "kwerkaSpee", Wired::Main);  // the first ten characters only
        Add<TADOQuery>(form.get(), "kwerkaSpeeLista", Wired::Main);
        Add<TADOQuery>(form.get(), "KwerkaSpeedInna", Wired::Main);  // the prefix is compared exactly
        Add<TADOQuery>(form.get(), "Lista", Wired::Main);
        Add<TADOStoredProc>(form.get(), "zapisz", Wired::Main);
        Add<TADODataSet>(form.get(), "dane", Wired::Main);
        Add<TQVRADODataSet>(form.get(), "lista_qvr", Wired::Main);
        Add<TADOCommand>(form.get(), "polecenie", Wired::Main);
        Add<TADOTable>(form.get(), "tabela", Wired::None);
        Add<TKwerendaWlasna>(form.get(), "kwerkaSpeedWlasna", Wired::None);
        Add<TADOQuery>(panel, "kwerkaPanelu", Wired::None);  // a panel is no frame
        Add<TADOQuery>(frame, "kwerkaSpeedRamki", Wired::Speed);
        Add<TADOStoredProc>(frame, "procRamki", Wired::Main);
        Add<TADOCommand>(inner, "polecenieWewnatrz", Wired::Main);
        Add<TKwerendaWlasna>(inner, "wlasnaWewnatrz", Wired::None);
    }
    template <class T>
    void Add(TComponent* owner, const char* name, Wired wired)
    {
        T* component = New<T>(owner);
        component->SetName(name);
        entries.push_back({component, wired});
    }
};

TEST_F(SqlHelpersTest, ComponentsAreWiredByExactClassNameAndTheSpeedPrefix)
{
    Configure(HostSettings{1, 4, "1", true});
    Window w;
    TADOConnection* main = MainConnection();
    TADOConnection* speed = SpeedConnection();
    ASSERT_TRUE(main && speed && main != speed);

    EXPECT_EQ(AttachDataComponents(w.form.get()), 0);
    for (const Window::Entry& e : w.entries) {
        SCOPED_TRACE(e.component->ClassName() + " " + e.component->Name());
        TADOConnection* expected = e.wired == Wired::Main ? main : e.wired == Wired::Speed ? speed : nullptr;
        EXPECT_EQ(ConnectionOf(e.component), expected);
    }
    // Restyled: the form and, through the recursion, the frame's own trees.
    EXPECT_EQ(w.form->Color(), static_cast<TColor>(0x00FF00));
    EXPECT_EQ(w.formTree->FLabelHint(), "Wyszukiwanie wg frazy");
    EXPECT_EQ(w.frameTree->FLabelHint(), "Wyszukiwanie wg frazy");
}

TEST_F(SqlHelpersTest, TheCallersConnectionIsTheMainOneAndTheAddressGetsItBack)
{
    TOwned<TADOConnection> own = OwnConnection();
    {
        Window w;
        TADOConnection* conn = own.get();
        EXPECT_EQ(AttachDataComponents(w.form.get(), &conn), 0);
        EXPECT_EQ(conn, own.get());
        EXPECT_EQ(ConnectionOf(w.entries[5].component), own.get());  // "Lista"
        EXPECT_EQ(ConnectionOf(w.entries[0].component), SpeedConnection());
    }
    {
        Window w;
        TADOConnection* conn = nullptr;
        EXPECT_EQ(AttachDataComponents(w.form.get(), &conn), 0);
        EXPECT_EQ(conn, MainConnection());
    }
}

TEST_F(SqlHelpersTest, TheCallersConnectionSparesTheCallOfTheHost)
{
    // `_Baza` would raise here; the host has no second connection, so the speed queries lose theirs.
    host->Copy(Fixture("fx_vorne_baza_throws.dll"), "vorne.dll");
    TOwned<TADOConnection> own = OwnConnection();
    Window w;
    static_cast<TADOQuery*>(w.entries[0].component)->SetConnection(own.get());
    TADOConnection* conn = own.get();
    EXPECT_EQ(AttachDataComponents(w.form.get(), &conn), 0);
    EXPECT_EQ(ConnectionOf(w.entries[0].component), nullptr);
    EXPECT_EQ(ConnectionOf(w.entries[6].component), own.get());  // "zapisz"
}

TEST_F(SqlHelpersTest, WithoutTheHostsConnectionNothingIsWired)
{
    struct Case {
        const char* what;
        std::function<void(kyvtest::HostFolder&)> prepare;
        int result;
    };
    const Case cases[] = {
        {"no data module", [](kyvtest::HostFolder& h) { h.Remove("vorne.dll"); }, -1},
        {"a data module without the connections", [](kyvtest::HostFolder& h) { h.Copy("revlin.dll", "vorne.dll"); }, 1},
        // The fixture sets the system's last error to 1234 before it raises.
        {"a data module that raises", [](kyvtest::HostFolder& h) { h.Copy(Fixture("fx_vorne_baza_throws.dll"), "vorne.dll"); },
         1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewHostFolder();
        c.prepare(*host);
        Window w;
        TADOConnection* conn = nullptr;
        EXPECT_EQ(AttachDataComponents(w.form.get(), &conn), c.result);
        EXPECT_EQ(conn, nullptr);
        for (const Window::Entry& e : w.entries)
            EXPECT_EQ(ConnectionOf(e.component), nullptr) << e.component->Name();
        // Restyled before the data module is asked, with the key itself for want of its text.
        EXPECT_EQ(w.formTree->FLabelHint(), "Resstrings_IDS_urbis__ramka_lista_fr__szukany_tekstl");
    }
}

// ---- one-shot statements ----

TEST_F(SqlHelpersTest, SelectIntAnswersZeroForNullAndForEveryFailure)
{
    struct Case {
        const char* sql;
        const char* field;
        int value;
    };
    const Case cases[] = {
        {"select count(*) as n from firma", "n", 3},
        {"select id_f from firma where skrot = 'Trans-Pol'", "id_f", 2},
        {"select skrot as n from firma where id_f = 3", "n", 0},  // Null
        {"select id_f as n from firma where id_f = 99", "n", 0},  // no row
        {"select count(*) as n from firma", "brak", 0},
        {"select count(*) as n from brak", "n", 0},
        {"select nazwa as n from firma where id_f = 1", "n", 0},  // not a number
        {"select count(*) as n from firma where nip like '%:%'", "n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(SelectInt(c.sql, c.field), c.value);
    }
}

TEST_F(SqlHelpersTest, SelectTextAnswersTheTextAndZeroForAFailingStatement)
{
    struct Case {
        const char* sql;
        const char* field;
        const char* text;
    };
    const Case cases[] = {
        {"select skrot from firma where id_f = 2", "skrot", "Trans-Pol"},
        {"select skrot from firma where id_f = 3", "skrot", ""},
        {"select '12:30' + skrot as t from firma where id_f = 1", "t", "12:30KYV"},
        {"select skrot from brak", "skrot", "0"},
        {"select skrot frm firma", "skrot", "0"},
        {"select skrot from firma where id_f = 1", "nazwa", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(SelectText(c.sql, c.field), c.text);
    }
}

TEST_F(SqlHelpersTest, ExecuteSqlAnswersTheRetryLayersCode)
{
    EXPECT_EQ(ExecuteSql("update firma set nip = '12:30' where id_f = 2"), 1);
    EXPECT_EQ(SelectText("select nip from firma where id_f = 2", "nip"), "12:30");
    EXPECT_EQ(ExecuteSql("update brak set x = 1"), -2);
    EXPECT_NE(host->Read("Logs/ConnErr.log").find("brak"), std::string::npos);
}

TEST_F(SqlHelpersTest, AGivenConnectionIsUsedInsteadOfTheHosts)
{
    TOwned<TADOConnection> own = OwnConnection();
    EXPECT_EQ(ExecuteSql("update firma set skrot = 'INNA' where id_f = 1", own.get()), 1);
    EXPECT_EQ(SelectText("select skrot from firma where id_f = 1", "skrot", own.get()), "INNA");
    EXPECT_EQ(SelectText("select skrot from firma where id_f = 1", "skrot"), "KYV");
    EXPECT_EQ(SelectInt("select count(*) as n from firma where skrot = 'INNA'", "n", own.get()), 1);
    EXPECT_EQ(SelectInt("select count(*) as n from firma where skrot = 'INNA'", "n"), 0);

    // Time-outs told apart or not, as the caller asks: told apart, the retry layer tries again.
    own->InjectTimeout();
    EXPECT_EQ(ExecuteSql("update firma set nip = '1' where id_f = 1", own.get(), false), -3);
    own->InjectTimeout();
    EXPECT_EQ(ExecuteSql("update firma set nip = '1' where id_f = 1", own.get(), true), 1);
}

TEST_F(SqlHelpersTest, WithoutTheHostTheStatementsAnswerTheirDefaults)
{
    host->Remove("vorne.dll");
    EXPECT_EQ(ExecuteSql("update firma set nip = '1' where id_f = 1"), 0);
    EXPECT_EQ(SelectInt("select count(*) as n from firma", "n"), 0);
    EXPECT_EQ(SelectText("select skrot from firma where id_f = 1", "skrot"), "0");
    EXPECT_EQ(host->Read("Logs/ConnErr.log"), "");
}

// ---- SQL date literals ----

TEST_F(SqlHelpersTest, FormatSqlDateTimeGivesTheServersLiteral)
{
    struct Case {
        TDateTime value;
        const char* text;
    };
    const Case cases[] = {
        {EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), " convert(datetime,'2024-03-05 14:07:09',120) "},
        {EncodeDate(2024, 11, 10) + EncodeTime(9, 5, 0, 0), " convert(datetime,'2024-11-10 09:05:00',120) "},
        {EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0), " convert(datetime,'1999-12-31 23:59:59',120) "},
        {EncodeDate(2024, 1, 1), " convert(datetime,'2024-01-01 00:00:00',120) "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSqlDateTime(c.value), c.text);
    // The server's style 120 whatever the user's time separator.
    const char16_t separator = FormatSettings().TimeSeparator;
    FormatSettings().TimeSeparator = u'.';
    const String dotted = FormatSqlDateTime(cases[0].value);
    FormatSettings().TimeSeparator = separator;
    EXPECT_EQ(dotted, cases[0].text);

    // Pasted into SQL it compares with the server's date columns (company 1's period starts on
    // 2024-01-01).
    const String sql = "select count(*) as n from kontrola where id_f = 1 and data_od >=";
    EXPECT_EQ(SelectInt(sql + FormatSqlDateTime(EncodeDate(2024, 1, 1)), "n"), 1);
    EXPECT_EQ(SelectInt(sql + FormatSqlDateTime(EncodeDate(2024, 1, 1) + EncodeTime(0, 0, 1, 0)), "n"), 0);
}

// ---- locating a row ----

class LocateTest : public SqlHelpersTest {
protected:
    static constexpr const char* kRows =
        "select 1 as id, '{11111111-1111-1111-1111-111111111111}' as guid union all "
        "select 2, '{22222222-2222-2222-2222-222222222222}' union all select 3, null";

    void SetUp() override
    {
        SqlHelpersTest::SetUp();
        rows = Open(kRows);
        rows->BeforeScroll = [this](TDataSet*) { ++scrolls; };
    }
    void TearDown() override
    {
        rows.reset();
        SqlHelpersTest::TearDown();
    }
    static SCheck Key(int id, const char* guid = nullptr)
    {
        SCheck key(id);
        if (guid)
            key.guid = StringToGUID(guid);
        return key;
    }

    TOwned<TADOQuery> rows;
    int scrolls = 0;
};

TEST_F(LocateTest, ByKeyWithItsIdOrItsGuid)
{
    const char* g1 = "{11111111-1111-1111-1111-111111111111}";
    const char* g2 = "{22222222-2222-2222-2222-222222222222}";
    const char* unknown = "{33333333-3333-3333-3333-333333333333}";
    struct Case {
        const char* what;
        int start;
        SCheck key;
        bool found;
        int row;
        bool moved;
    };
    const Case cases[] = {
        {"another id", 1, Key(2), true, 2, true},
        {"the current id", 2, Key(2), true, 2, false},
        {"an id that is not there", 1, Key(99), false, 1, true},
        {"the id wins over the GUID", 1, Key(3, g2), true, 3, true},
        {"id 0 and the zero GUID", 2, Key(0), true, 2, false},
        {"id 0 and another row's GUID", 2, Key(0, g1), true, 1, true},
        {"id 0 and the current row's GUID", 2, Key(0, g2), true, 2, false},
        {"id 0 and a GUID that is not there", 1, Key(0, unknown), false, 1, true},
        {"id 0 from a row without a GUID", 3, Key(0, g2), true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows->SetRecNo(c.start);
        scrolls = 0;
        EXPECT_EQ(LocateByKey(rows.get(), c.key, "id"), c.found);
        EXPECT_EQ(rows->RecNo(), c.row);
        EXPECT_EQ(scrolls > 0, c.moved);
    }
    rows->Close();
    EXPECT_TRUE(LocateByKey(rows.get(), Key(99), "id"));
    EXPECT_TRUE(LocateByKey(rows.get(), Key(0, unknown), "id"));
}

TEST_F(LocateTest, ByKeyOnAnEmptyDataSet)
{
    TOwned<TADOQuery> empty = Open(String("select * from (") + kRows + ") x where id > 5");
    ASSERT_TRUE(empty->IsEmpty());
    EXPECT_FALSE(LocateByKey(empty.get(), Key(5), "id"));
    EXPECT_FALSE(LocateByKey(empty.get(), Key(0, "{11111111-1111-1111-1111-111111111111}"), "id"));
    EXPECT_TRUE(LocateByKey(empty.get(), Key(0), "id"));
    EXPECT_FALSE(LocateById(empty.get(), 5, "id"));
}

TEST_F(LocateTest, ById)
{
    rows->SetRecNo(1);
    EXPECT_TRUE(LocateById(rows.get(), 1, "id"));
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(LocateById(rows.get(), 3, "id"));
    EXPECT_EQ(rows->RecNo(), 3);
    EXPECT_FALSE(LocateById(rows.get(), 7, "id"));
    EXPECT_EQ(rows->RecNo(), 3);
    rows->Close();
    EXPECT_TRUE(LocateById(rows.get(), 7, "id"));
}

// ---- parameters and data-set definitions ----

TEST_F(SqlHelpersTest, HasParameterComparesNamesExactly)
{
    TParameters params;
    EXPECT_FALSE(HasParameter(&params, "okres_od"));
    params.CreateParameter("okres_od", ftDateTime, pdInput, 0, Variant());
    params.CreateParameter("@nazwa", ftWideString, pdInput, 50, Variant());
    struct Case {
        const char* name;
        bool has;
    };
    const Case cases[] = {{"okres_od", true}, {"OKRES_OD", false}, {"okres_od1", false},
                          {"@nazwa", true},   {"nazwa", false},    {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasParameter(&params, c.name), c.has) << c.name;
}

TEST_F(SqlHelpersTest, CloneCopiesTheDefinitionButNoValue)
{
    TOwned<TADOStoredProc> source(New<TADOStoredProc>(nullptr));
    source->SetConnection(MainConnection());
    source->SetCursorType(ctStatic);
    source->SetLockType(ltBatchOptimistic);
    source->SetProcedureName("PPobUst2;1");
    source->Parameters()->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
    source->Parameters()->CreateParameter("@form", ftWideString, pdInput, 100, Variant("lista_wirsaki_form"));
    TParameter* user = source->Parameters()->CreateParameter("@id_u", ftInteger, pdInputOutput, 0, Variant(1));
    user->SetPrecision(10);

    TOwned<TADOStoredProc> target(New<TADOStoredProc>(nullptr));
    EXPECT_EQ(CloneAdoDataSet(target.get(), source.get()), 0);
    EXPECT_EQ(target->Connection(), MainConnection());
    EXPECT_EQ(target->CursorType(), ctStatic);
    EXPECT_EQ(target->LockType(), ltBatchOptimistic);
    EXPECT_EQ(target->ProcedureName(), "PPobUst2;1");
    ASSERT_EQ(target->Parameters()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        TParameter* from = source->Parameters()->Items(i);
        TParameter* to = target->Parameters()->Items(i);
        SCOPED_TRACE(from->Name());
        EXPECT_EQ(to->Name(), from->Name());
        EXPECT_EQ(to->DataType(), from->DataType());
        EXPECT_EQ(to->Direction(), from->Direction());
        EXPECT_EQ(to->Precision(), from->Precision());
        EXPECT_EQ(to->Size(), from->Size());
        EXPECT_TRUE(to->Value().IsEmpty() || to->Value().IsNull());
    }
}

TEST_F(SqlHelpersTest, AModuleProcedureIsMadeFromItsTemplate)
{
    TOwned<TForm> owner(New<TForm>(nullptr));
    HMODULE vorne = GetHostModuleHandle(HostPath("vorne.dll"));
    ASSERT_NE(vorne, nullptr);
    TADOStoredProc* made = nullptr;
    ASSERT_EQ(CreateModuleProcedure(&vorne, "pob_ust2", owner.get(), &made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), owner.get());
    auto procedura = win::GetProc<decltype(&_Procedura)>(vorne, "_Procedura");
    TADOStoredProc* templ = procedura(UnicodeString(String("pob_ust2")));
    EXPECT_NE(made, templ);
    EXPECT_EQ(made->ProcedureName(), "PPobUst2;1");
    EXPECT_EQ(made->Connection(), templ->Connection());
    ASSERT_EQ(made->Parameters()->Count(), templ->Parameters()->Count());
    for (int i = 0; i < templ->Parameters()->Count(); ++i)
        EXPECT_EQ(made->Parameters()->Items(i)->Name(), templ->Parameters()->Items(i)->Name());
    // It runs as the list frame runs it.
    made->Parameters()->ParamByName("@form")->SetValue(Variant("lista_wirsaki_form"));
    made->Parameters()->ParamByName("@kod_dll")->SetValue(Variant("YRB_wirsaki"));
    made->Parameters()->ParamByName("@id_u")->SetValue(Variant(1));
    EXPECT_EQ(OpenDataSetWithRetry(made), 1);
}

TEST_F(SqlHelpersTest, AModuleProcedureWithoutAModuleOrATemplate)
{
    TOwned<TForm> owner(New<TForm>(nullptr));
    TOwned<TADOStoredProc> earlier(New<TADOStoredProc>(nullptr));
    TADOStoredProc* made = earlier.get();

    EXPECT_EQ(CreateModuleProcedure(nullptr, "zap_ust", owner.get(), &made), 1);
    EXPECT_EQ(made, nullptr);
    HMODULE none = nullptr;
    made = earlier.get();
    EXPECT_EQ(CreateModuleProcedure(&none, "zap_ust", owner.get(), &made), 1);
    EXPECT_EQ(made, nullptr);

    HMODULE revlin = GetHostModuleHandle(HostPath("revlin.dll"));  // no `_Procedura`
    made = earlier.get();
    EXPECT_EQ(CreateModuleProcedure(&revlin, "zap_ust", owner.get(), &made), 0);
    EXPECT_EQ(made, nullptr);

    HMODULE vorne = GetHostModuleHandle(HostPath("vorne.dll"));
    SetLastError(4242);
    made = earlier.get();
    EXPECT_EQ(CreateModuleProcedure(&vorne, "brak", owner.get(), &made), 4242);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST_F(SqlHelpersTest, DisplayFormatsGoToTheSameNamedNumericFields)
{
    TOwned<TQVRADODataSet> source(New<TQVRADODataSet>(nullptr));
    source->SetConnection(MainConnection());
    source->SetCommandText("select 1 as a, 2.5 as b, 'x' as c, 3 as d, 4.5 as e, 6 as g");
    source->Open();
    auto numeric = [](TDataSet* ds, const char* name) { return dynamic_cast<TNumericField*>(ds->FieldByName(name)); };
    numeric(source.get(), "a")->SetDisplayFormat("#,##0 szt");
    numeric(source.get(), "b")->SetDisplayFormat("0.00");
    numeric(source.get(), "e")->SetDisplayFormat("0.0");
    numeric(source.get(), "g")->SetDisplayFormat("0 km");

    TOwned<TADOQuery> target = Open("select 10 as a, 20.5 as b, 'y' as c, 30 as d, 'tekst' as e, 7 as f");
    numeric(target.get(), "d")->SetDisplayFormat("000");
    numeric(target.get(), "f")->SetDisplayFormat("0.0000");

    EXPECT_EQ(CopyDisplayFormats(target.get(), source.get()), 0);
    EXPECT_EQ(numeric(target.get(), "a")->DisplayFormat(), "#,##0 szt");
    EXPECT_EQ(numeric(target.get(), "b")->DisplayFormat(), "0.00");
    EXPECT_EQ(numeric(target.get(), "d")->DisplayFormat(), "000");     // the source has none
    EXPECT_EQ(target->FieldByName("e")->DisplayText(), "tekst");       // a text field: skipped
    EXPECT_EQ(numeric(target.get(), "f")->DisplayFormat(), "0.0000");  // not in the source
    EXPECT_EQ(target->FindField("g"), nullptr);
}

// ---- company look-ups ----

TEST_F(SqlHelpersTest, CompanyShortNameNamesTheDocumentsFolder)
{
    struct Case {
        int variant;
        int id;
        const char* name;
    };
    const Case cases[] = {
        {4, 1, "KYV"},
        {4, 2, "TransPol"},
        {2, 2, "Trans-Pol"},  // variant 2 keeps the dash
        // No short name: the first 30 characters of the name, "Przedsiębiorstwo Handlowo-Usłu".
        {4, 3, "PrzedsiebiorstwoHandlowoUslu"},
        {2, 3, "PrzedsiebiorstwoHandlowo-Uslu"},
        {4, 99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.id));
        Configure(HostSettings{1, c.variant});
        EXPECT_EQ(GetCompanyShortName(c.id), c.name);
    }
    Configure(HostSettings());
    MainConnection()->RunNative("drop table firma");
    EXPECT_EQ(GetCompanyShortName(1), "");
    host->Remove("vorne.dll");
    EXPECT_EQ(GetCompanyShortName(1), "");
}

TEST_F(SqlHelpersTest, ControlPeriodOfTheActiveCompany)
{
    const TDateTime untouched = 7.0;
    struct Case {
        const char* setting;  // as host.ini holds it
        int result;
        TDateTime from;
        TDateTime to;
    };
    // The server's day numbers 45290/45655 and 45656/46020; TDateTime counts two days more.
    const Case cases[] = {
        {"1", 1, EncodeDate(2024, 1, 1), 45657.0},
        {"\"2\"", 1, 45658.0, 46022.0},  // a text holding a whole number
        {"3", 0, untouched, untouched},  // no period kept
        {"abc", 0, untouched, untouched},
        {"1 or 1=1", 0, untouched, untouched},
        {"1; delete from kontrola", 0, untouched, untouched},
        {"2.5", 0, untouched, untouched},
        {"True", 0, untouched, untouched},
        {"null", 0, untouched, untouched},
    };
    TOwned<TADOConnection> own = OwnConnection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        HostSettings settings;
        settings.activeCompany = c.setting;
        Configure(settings);
        TDateTime from = untouched, to = untouched;
        EXPECT_EQ(GetCompanyControlPeriod(from, to, own.get()), c.result);
        EXPECT_DOUBLE_EQ(from.Val(), c.from.Val());
        EXPECT_DOUBLE_EQ(to.Val(), c.to.Val());
    }
    EXPECT_EQ(SelectInt("select count(*) as n from kontrola", "n", own.get()), 2);
    EXPECT_EQ(host->Read("Logs/ConnErr.log"), "");

    host->Remove("Zoltrix.dll");
    TDateTime from = untouched, to = untouched;
    EXPECT_EQ(GetCompanyControlPeriod(from, to, own.get()), 0);
}

TEST_F(SqlHelpersTest, ControlPeriodLetsAFailingQueryRaise)
{
    TOwned<TADOConnection> own = OwnConnection();
    own->RunNative("drop table kontrola");
    TDateTime from, to;
    EXPECT_THROW(GetCompanyControlPeriod(from, to, own.get()), EDatabaseError);
}

}  // namespace
