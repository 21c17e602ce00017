#include <gtest/gtest.h>

#include "db_test_support.h"

namespace {

const String nb = "\u00A0";

// One row of every kind of field the module reads.
class FieldsTest : public PolishFormatSettings {
protected:
    void SetUp() override
    {
        PolishFormatSettings::SetUp();
        ds = New<TMemDataSet>(nullptr);
        auto* defs = ds->FieldDefs();
        defs->Add("id", ftInteger);
        defs->Add("kod", ftString, 10);
        defs->Add("nazwa", ftWideString, 40);
        defs->Add("kwota", ftFloat);
        defs->Add("cena", ftBCD);
        defs->Add("data", ftDateTime);
        defs->Add("dzien", ftDate);
        defs->Add("aktywny", ftBoolean);
        defs->Add("uwagi", ftWideMemo);
        defs->Add("licznik", ftLargeint);
        defs->Add("maly", ftSmallint);
        defs->Add("guid", ftGuid, 38);
        defs->Add("pusty", ftFloat);
        ds->AppendRecord({Variant(1234567), Variant("12"), Variant("Łódź Kaliska"), Variant(1234.5), Variant(99.995),
                          Variant(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), Variant(EncodeDate(2024, 12, 31)),
                          Variant(true), Variant("linia 1\r\nlinia 2"), Variant(9000000000LL), Variant(short(-7)),
                          Variant("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), Variant::Null()});
        ds->Open();
    }
    void TearDown() override
    {
        ds->Free();
        PolishFormatSettings::TearDown();
    }
    TField* F(const char* name) { return ds->FieldByName(name); }

    TMemDataSet* ds = nullptr;
};

TEST_F(FieldsTest, DefinitionsGiveTheirFieldKinds)
{
    std::vector<std::pair<const char*, const char*>> expected = {
        {"id", "TIntegerField"},     {"kod", "TStringField"},      {"nazwa", "TWideStringField"},
        {"kwota", "TFloatField"},    {"cena", "TBCDField"},        {"data", "TDateTimeField"},
        {"dzien", "TDateField"},     {"aktywny", "TBooleanField"}, {"uwagi", "TWideMemoField"},
        {"licznik", "TLargeintField"}, {"maly", "TSmallintField"}, {"guid", "TGuidField"}};
    for (auto [name, cls] : expected)
        EXPECT_EQ(F(name)->ClassName(), cls) << name;
    EXPECT_TRUE(F("cena")->InheritsFrom("TNumericField"));
    EXPECT_FALSE(F("uwagi")->InheritsFrom("TStringField"));
    EXPECT_EQ(F("kod")->Size(), 10);
    EXPECT_EQ(F("id")->DataType(), ftInteger);
    EXPECT_EQ(F("id")->Alignment(), taRightJustify);
    EXPECT_EQ(F("nazwa")->Alignment(), taLeftJustify);
    EXPECT_EQ(F("nazwa")->DisplayLabel(), "nazwa");
    EXPECT_EQ(F("kwota")->FieldKind(), fkData);
    EXPECT_EQ(F("aktywny")->Index(), 7);
}

struct DisplayCase {
    const char* field;
    const char* format;  // DisplayFormat, or DisplayValues for the boolean
    String expected;
};

class DisplayTextTest : public FieldsTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTextTest, UsesTheDisplayFormat)
{
    const DisplayCase& c = GetParam();
    TField* f = F(c.field);
    if (auto* n = dynamic_cast<TNumericField*>(f))
        n->SetDisplayFormat(c.format);
    else if (auto* d = dynamic_cast<TDateTimeField*>(f))
        d->SetDisplayFormat(c.format);
    else if (auto* b = dynamic_cast<TBooleanField*>(f); b && *c.format)
        b->SetDisplayValues(c.format);
    EXPECT_EQ(f->DisplayText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DisplayTextTest,
    ::testing::Values(DisplayCase{"kwota", ",0.00", "1" + nb + "234,50"}, DisplayCase{"kwota", "#0.00", "1234,50"},
                      DisplayCase{"kwota", ",0.0000", "1" + nb + "234,5000"}, DisplayCase{"kwota", "", "1234,5"},
                      DisplayCase{"cena", ",0.00", "100,00"}, DisplayCase{"cena", "0.000", "99,995"},
                      DisplayCase{"id", ",0", "1" + nb + "234" + nb + "567"}, DisplayCase{"id", "", "1234567"},
                      DisplayCase{"licznik", ",0", "9" + nb + "000" + nb + "000" + nb + "000"},
                      DisplayCase{"maly", "0.0", "-7,0"}, DisplayCase{"pusty", ",0.00", ""},
                      DisplayCase{"data", "dd-MM-yyyy hh:nn", "05-03-2024 14:07"},
                      DisplayCase{"data", "yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
                      DisplayCase{"data", "hh:nn", "14:07"}, DisplayCase{"data", "", "05.03.2024 14:07:09"},
                      DisplayCase{"dzien", "", "31.12.2024"}, DisplayCase{"dzien", "dd-MM-yyy", "31-12-2024"},
                      DisplayCase{"aktywny", "", "True"}, DisplayCase{"aktywny", "Tak;Nie", "Tak"},
                      DisplayCase{"nazwa", "", "Łódź Kaliska"}, DisplayCase{"uwagi", "", "(WIDEMEMO)"}));

TEST_F(FieldsTest, ConversionsFollowTheFieldKind)
{
    EXPECT_EQ(F("id")->AsString(), "1234567");
    EXPECT_DOUBLE_EQ(F("id")->AsFloat(), 1234567.0);
    EXPECT_EQ(F("kod")->AsInteger(), 12);
    EXPECT_DOUBLE_EQ(F("kod")->AsFloat(), 12.0);
    EXPECT_EQ(F("kwota")->AsString(), "1234,5");
    EXPECT_EQ(F("kwota")->AsInteger(), 1234);  // 1234.5 rounds half to even
    EXPECT_EQ(F("data")->AsString(), "05.03.2024 14:07:09");
    EXPECT_DOUBLE_EQ(F("data")->AsFloat(), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0).Val());
    EXPECT_TRUE(F("aktywny")->AsBoolean());
    EXPECT_EQ(F("aktywny")->AsInteger(), 1);
    EXPECT_EQ(F("uwagi")->AsString(), "linia 1\r\nlinia 2");
    EXPECT_EQ(F("licznik")->AsLargeInt(), 9000000000LL);
    EXPECT_THROW(F("licznik")->AsInteger(), EConvertError);
    EXPECT_EQ(static_cast<TGuidField*>(F("guid"))->AsGuid(),
              StringToGUID("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    EXPECT_TRUE(F("pusty")->IsNull());
    EXPECT_DOUBLE_EQ(F("pusty")->AsFloat(), 0.0);
    EXPECT_EQ(F("pusty")->AsString(), "");
    EXPECT_FALSE(F("kod")->AsBoolean());
}

TEST_F(FieldsTest, ValuesAreVariantsOfTheFieldsType)
{
    std::vector<std::pair<const char*, TVarType>> expected = {
        {"id", varInteger},      {"kod", varString},    {"nazwa", varUString}, {"kwota", varDouble},
        {"data", varDate},       {"aktywny", varBoolean}, {"uwagi", varUString}, {"licznik", varInt64},
        {"maly", varSmallint},   {"pusty", varNull}};
    for (auto [name, type] : expected)
        EXPECT_EQ(VarType(F(name)->Value()), type) << name;
    EXPECT_EQ(F("kod")->AsVariant().AsString(), "12");
}

struct AccessCase {
    const char* field;
    const char* type;
};

TEST_F(FieldsTest, AKindThatCannotGiveATypeSaysSo)
{
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return String("no error");
    };
    EXPECT_EQ(message([&] { F("id")->AsBoolean(); }), "Cannot access field 'id' as type Boolean");
    EXPECT_EQ(message([&] { F("data")->AsInteger(); }), "Cannot access field 'data' as type Integer");
    EXPECT_EQ(message([&] { F("kwota")->AsDateTime(); }), "Cannot access field 'kwota' as type TDateTime");
    F("data")->SetDisplayLabel("Data wpisu");
    EXPECT_EQ(message([&] { F("data")->AsBoolean(); }), "Cannot access field 'Data wpisu' as type Boolean");
    // Texts that are no numbers raise the conversion error.
    ds->Edit();
    F("kod")->SetAsString("abc");
    EXPECT_THROW(F("kod")->AsInteger(), EConvertError);
    EXPECT_THROW(F("id")->SetAsString("12a"), EConvertError);
    EXPECT_THROW(F("aktywny")->SetAsString("może"), EDatabaseError);
    ds->Cancel();
}

TEST_F(FieldsTest, SettersConvertAndAnEmptyTextIsNull)
{
    ds->Edit();
    F("id")->SetAsString(" 42 ");
    EXPECT_EQ(F("id")->AsInteger(), 42);
    F("id")->SetAsString("");
    EXPECT_TRUE(F("id")->IsNull());
    F("id")->SetAsFloat(2.5);
    EXPECT_EQ(F("id")->AsInteger(), 2);
    F("id")->SetAsFloat(3.5);
    EXPECT_EQ(F("id")->AsInteger(), 4);
    F("kwota")->SetAsString("1,25");
    EXPECT_DOUBLE_EQ(F("kwota")->AsFloat(), 1.25);
    F("kwota")->SetValue(Variant("2,5"));
    EXPECT_DOUBLE_EQ(F("kwota")->AsFloat(), 2.5);
    F("data")->SetAsString("01.02.2023 10:30:00");
    EXPECT_EQ(F("data")->AsDateTime().Val(), EncodeDateTime(2023, 2, 1, 10, 30, 0, 0).Val());
    static_cast<TBooleanField*>(F("aktywny"))->SetDisplayValues("Tak;Nie");
    F("aktywny")->SetAsString("nie");
    EXPECT_FALSE(F("aktywny")->AsBoolean());
    EXPECT_EQ(F("aktywny")->AsString(), "Nie");
    F("aktywny")->SetAsString("True");
    EXPECT_TRUE(F("aktywny")->AsBoolean());
    F("nazwa")->SetAsInteger(7);
    EXPECT_EQ(F("nazwa")->AsString(), "7");
    F("uwagi")->Clear();
    EXPECT_EQ(F("uwagi")->DisplayText(), "(WideMemo)");
    ds->Post();
    EXPECT_EQ(F("id")->AsInteger(), 4);
}

TEST_F(FieldsTest, OnGetTextGivesBothTextsButNotAsString)
{
    std::vector<bool> asked;
    F("kwota")->OnGetText = [&](TField* sender, String& text, bool displayText) {
        asked.push_back(displayText);
        EXPECT_EQ(text, "");
        text = "[" + sender->AsString() + "]";
    };
    EXPECT_EQ(F("kwota")->DisplayText(), "[1234,5]");
    EXPECT_EQ(F("kwota")->Text(), "[1234,5]");
    EXPECT_EQ(F("kwota")->AsString(), "1234,5");
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    // The memo's text itself through OnGetText, as lists show it.
    F("uwagi")->OnGetText = [](TField* sender, String& text, bool) { text = sender->AsString(); };
    EXPECT_EQ(F("uwagi")->DisplayText(), "linia 1\r\nlinia 2");
}

TEST_F(FieldsTest, FieldLookupByNameAndNumber)
{
    EXPECT_EQ(ds->FindField("KWOTA"), F("kwota"));
    EXPECT_EQ(ds->FindField("nic"), nullptr);
    try {
        ds->FieldByName("nic");
        FAIL() << "found";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'nic' not found");
    }
    EXPECT_EQ(ds->Fields()->FieldByNumber(4), F("kwota"));
    EXPECT_THROW(ds->Fields()->Fields(13), EListError);
    TOwned<TStringList> names(New<TStringList>());
    ds->GetFieldNames(names.get());
    EXPECT_EQ(names->Count(), 13);
    EXPECT_EQ(names->Strings(2), "nazwa");
    EXPECT_EQ(ds->FieldDefs()->Find("DATA")->FieldNo(), 6);
    EXPECT_THROW(ds->FieldDefs()->Find("nic"), EDatabaseError);
}

TEST_F(FieldsTest, MovingAFieldChangesTheOrderAndTellsTheLinks)
{
    TOwned<TDataSource> source(New<TDataSource>(nullptr));
    int changes = 0;
    source->OnDataChange = [&](TObject*, TField*) { ++changes; };
    source->SetDataSet(ds);
    changes = 0;
    F("kwota")->SetIndex(0);
    EXPECT_EQ(ds->Fields()->Fields(0)->FieldName(), "kwota");
    EXPECT_EQ(F("id")->Index(), 1);
    EXPECT_EQ(changes, 1);
    F("kwota")->SetVisible(false);
    EXPECT_EQ(changes, 2);
    source->SetDataSet(nullptr);
}

}  // namespace
