// Data sets: fields and their types, parameters, client-side filter and sort, stored procedures.
#include <gtest/gtest.h>

#include "ado_test_db.h"

namespace {

using adotest::TestDatabase;

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.reset(db.Connect());
        query.reset(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
    }
    void Select(const String& sql)
    {
        query->Close();
        query->SQL()->SetText(sql);
        query->Open();
    }
    TestDatabase db{adotest::kSchema};
    TOwned<TADOConnection> connection;
    TOwned<TADOQuery> query;
};

TEST_F(DataSetTest, FieldTypesComeFromDeclarationsTheColumnTypeTableOrTheValues)
{
    Select("select id, nazwa, opis, data_dod, ludnosc, wsp, 1 + 1 as dwa from VMiasta order by id");
    EXPECT_EQ(query->FieldByName("nazwa")->DataType(), ftWideString);
    EXPECT_EQ(query->FieldByName("opis")->DataType(), ftWideString);  // the column-type table
    EXPECT_EQ(query->FieldByName("data_dod")->DataType(), ftDateTime);
    EXPECT_EQ(query->FieldByName("ludnosc")->DataType(), ftInteger);
    EXPECT_EQ(query->FieldByName("wsp")->DataType(), ftFloat);
    EXPECT_EQ(query->FieldByName("dwa")->DataType(), ftInteger);
    EXPECT_EQ(query->RecordCount(), 5);
    EXPECT_EQ(query->FieldByName("opis")->AsString(), "Warszawa (00-001)");
    // The server's day 45000 is the class library's 45002.
    EXPECT_EQ(query->FieldByName("data_dod")->AsDateTime().Val(), 45002.0);
    query->Next();
    EXPECT_EQ(query->FieldByName("data_dod")->AsDateTime().Val(), 45003.5);
    query->Last();
    EXPECT_TRUE(query->FieldByName("data_dod")->IsNull() == false);
    EXPECT_THROW(query->FieldByName("brak"), EDatabaseError);
    EXPECT_EQ(query->FindField("brak"), nullptr);
}

TEST_F(DataSetTest, DuplicateColumnNamesLeaveTheFirstUnderTheName)
{
    Select("select nazwa + ' *' as nazwa, id_m, nazwa from miasto order by id_m");
    EXPECT_EQ(query->FieldByName("nazwa")->AsString(), "Warszawa *");
    EXPECT_EQ(query->FieldByName("nazwa_1")->AsString(), "Warszawa");
}

TEST_F(DataSetTest, ParametersAreParsedFromTheTextAndBoundByName)
{
    query->SQL()->SetText("select nazwa from miasto\r\nwhere ludnosc > :ile and nazwa <> ':nie' -- :komentarz\r\n"
                          "and wsp < :ile2 order by nazwa");
    ASSERT_EQ(query->Parameters()->Count(), 2);
    query->Parameters()->ParamByName("ile")->SetValue(Variant(500000));
    query->Parameters()->ParamByName("ile2")->SetValue(Variant(1.4));
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_EQ(query->FieldByName("nazwa")->AsString(), "Kraków");
    EXPECT_THROW(query->Parameters()->ParamByName("komentarz"), EADOError);

    // Off: the colon is text.
    TOwned<TADOQuery> literal(New<TADOQuery>(nullptr));
    literal->SetConnection(connection.get());
    literal->SetParamCheck(false);
    literal->SQL()->SetText("select ':x' as t");
    EXPECT_EQ(literal->Parameters()->Count(), 0);
    literal->Open();
    EXPECT_EQ(literal->FieldByName("t")->AsString(), ":x");
}

TEST_F(DataSetTest, ADateParameterBindsAsTheServersDayNumber)
{
    query->SQL()->SetText("select count(*) as n from miasto where data_dod >= :od");
    query->Parameters()->ParamByName("od")->SetDataType(ftDateTime);
    query->Parameters()->ParamByName("od")->SetValue(Variant(TDateTime(45003.0)));
    query->Open();
    EXPECT_EQ(query->FieldByName("n")->AsInteger(), 3);
}

TEST_F(DataSetTest, TheFilterNarrowsTheLoadedRowsWithAdosSyntax)
{
    Select("select * from miasto order by id_m");
    struct Case {
        const char* filter;
        int count;
    };
    for (const Case& c : {Case{"nazwa = 'kraków'", 1}, Case{"id_m < 0 and id_m > 0", 0}, Case{"(id_m=2)", 1},
                          Case{"(nazwa like '%a%'  or id_m=2)", 4}, Case{"nazwa like 'Kra*'", 1},
                          Case{"kod_pocz = NULL", 1}, Case{"kod_pocz <> NULL and ludnosc >= 800000", 2},
                          Case{"nazwa = 'O''Neill'", 0}, Case{"[nazwa]>='L'", 3}}) {
        SCOPED_TRACE(c.filter);
        query->SetFilter(c.filter);
        query->SetFiltered(true);
        EXPECT_EQ(query->RecordCount(), c.count);
    }
    query->SetFiltered(false);
    EXPECT_EQ(query->RecordCount(), 5);
    EXPECT_THROW(query->SetFilter("nazwa = "), EADOError);
    EXPECT_THROW(query->SetFilter("brak = 1"), EADOError);
    // A filter set while closed applies at the next open.
    query->Close();
    query->SetFilter("widoczne = 0");
    query->SetFiltered(true);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName("nazwa")->AsString(), "Gdańsk");
}

TEST_F(DataSetTest, TheSortOrdersTheLoadedRowsInPolishOrderAndRaisesOnUnknownFields)
{
    Select("select * from miasto");
    query->SetSort("nazwa ASC,id_m  ASC");
    std::vector<String> names;
    for (query->First(); !query->Eof(); query->Next())
        names.push_back(query->FieldByName("nazwa")->AsString());
    EXPECT_EQ(names, (std::vector<String>{"Gdańsk", "Kraków", "Lublin", "Łódź", "Warszawa"}));
    query->SetSort("wsp DESC");
    query->First();
    EXPECT_EQ(query->FieldByName("nazwa")->AsString(), "Lublin");
    EXPECT_THROW(query->SetSort("brak ASC"), EADOError);
    EXPECT_THROW(query->SetSort("nazwa UP"), EADOError);
    EXPECT_EQ(query->Sort(), "wsp DESC");
    // A bookmark survives a new order.
    TBookmark b = query->GetBookmark();
    query->SetSort("nazwa");
    query->GotoBookmark(b);
    EXPECT_EQ(query->FieldByName("nazwa")->AsString(), "Lublin");
}

TEST_F(DataSetTest, AStoredProcedureRunsOnTheCallersConnectionAndSetsItsOutputs)
{
    ado::RegisterStoredProcedure("PTestDodaj", [](TProcedureCall& call) {
        if (call.Param("@nazwa").IsNull()) {
            call.SetReturnValue(1);
            return;
        }
        call.Exec("insert into miasto (nazwa) values (?)", {call.Param("@nazwa")});
        call.SetParam("@id", Variant(static_cast<int>(call.LastInsertId())));
        if (call.Param("@nazwa").AsString() == "Zły")
            throw EDatabaseError("odmowa");
    });
    TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
    proc->SetConnection(connection.get());
    proc->SetProcedureName("PTestDodaj;1");
    proc->Parameters()->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant());
    proc->Parameters()->CreateParameter("@nazwa", ftWideString, pdInput, 50, Variant("Opole"));
    proc->Parameters()->CreateParameter("@id", ftInteger, pdInputOutput, 0, Variant::Null());
    proc->ExecProc();
    EXPECT_EQ(proc->Parameters()->ParamByName("@RETURN_VALUE")->Value().AsInteger(), 0);
    EXPECT_EQ(proc->Parameters()->ParamByName("@id")->Value().AsInteger(), 6);
    proc->Parameters()->ParamByName("@nazwa")->SetValue(Variant::Null());
    proc->ExecProc();
    EXPECT_EQ(proc->Parameters()->ParamByName("@RETURN_VALUE")->Value().AsInteger(), 1);

    // A failing procedure leaves nothing behind, inside the caller's transaction too.
    connection->BeginTrans();
    proc->Parameters()->ParamByName("@nazwa")->SetValue(Variant("Zły"));
    EXPECT_THROW(proc->ExecProc(), EDatabaseError);
    EXPECT_TRUE(connection->InTransaction());
    connection->CommitTrans();
    EXPECT_EQ(connection->Run("select count(*) from miasto where nazwa = 'Zły'").rows[0][0].AsInteger(), 0);

    proc->SetProcedureName("PNieMa;1");
    EXPECT_THROW(proc->ExecProc(), EOleException);
    EXPECT_EQ(connection->Errors()->Item(0).NativeError, 2812);
    ado::UnregisterStoredProcedure("PTestDodaj");
}

TEST_F(DataSetTest, BeforeOpenMayChangeTheCommandForThisOpen)
{
    TOwned<TADODataSet> ds(New<TADODataSet>(nullptr));
    ds->SetConnection(connection.get());
    ds->SetCommandText("select * from miasto");
    ds->BeforeOpen = [&](TDataSet*) { ds->SetCommandText("select * from miasto where widoczne = 1"); };
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(DataSetTest, ACommandRunsWithItsParameters)
{
    TOwned<TADOCommand> cmd(New<TADOCommand>(nullptr));
    cmd->SetConnection(connection.get());
    cmd->SetCommandText("update miasto set wsp = :w where nazwa = :n");
    cmd->Parameters()->ParamByName("w")->SetValue(Variant(9.5));
    cmd->Parameters()->ParamByName("n")->SetValue(Variant("Łódź"));
    EXPECT_EQ(cmd->Execute(), 1);
    EXPECT_EQ(connection->Run("select wsp from miasto where id_m = 2").rows[0][0].AsDouble(), 9.5);
}

}  // namespace
