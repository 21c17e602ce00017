// The record key: emptiness and the left-decided equality as tables.
#include <gtest/gtest.h>

#include "shared/funkcje.h"
#include "vcl/db.h"

namespace {

const TGUID G = StringToGUID("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
const TGUID H = StringToGUID("{6F9619FF-8B86-D011-B42D-00C04FC96500}");

SCheck Key(int id, const TGUID& guid = GUID_NULL)
{
    SCheck k(id);
    k.guid = guid;
    return k;
}

struct EmptyCase {
    const char* name;
    SCheck key;
    bool empty;
};

TEST(SCheck, IsEmptyWithoutAPositiveIdAndWithoutAGuid)
{
    const EmptyCase cases[] = {
        {"default", SCheck(), true},
        {"id 0", SCheck(0), true},
        {"id -1 (the list's no-row key)", SCheck(-1), true},
        {"id 1", SCheck(1), false},
        {"guid only", Key(0, G), false},
        {"negative id and guid", Key(-1, G), false},
        {"both", Key(5, G), false},
    };
    for (const EmptyCase& c : cases)
        EXPECT_EQ(c.key.IsEmpty(), c.empty) << c.name;
    EXPECT_EQ(SCheck().id, 0);
    EXPECT_TRUE(SCheck().guid.IsEmpty());
}

struct EqualCase {
    const char* name;
    SCheck left, right;
    bool equal;
};

TEST(SCheck, EqualityIsDecidedByTheLeftKey)
{
    const EqualCase cases[] = {
        {"same positive id", SCheck(7), SCheck(7), true},
        {"different ids", SCheck(7), SCheck(8), false},
        {"two keys of id 0", SCheck(0), SCheck(0), false},
        {"two default keys", SCheck(), SCheck(), false},
        {"two keys of id -1", SCheck(-1), SCheck(-1), false},
        {"same guid, no ids", Key(0, G), Key(0, G), true},
        {"different guids", Key(0, G), Key(0, H), false},
        {"left guid only, right id and same guid", Key(0, G), Key(7, G), true},
        {"left id and guid, right guid only", Key(7, G), Key(0, G), true},
        {"left id without guid, right guid only", Key(7), Key(0, G), false},
        {"different ids, same guid", Key(7, G), Key(8, G), true},
        {"same ids, different guids", Key(7, G), Key(7, H), true},
        {"negative left id compares by guid", Key(-1, G), Key(-1, H), false},
        {"left empty, right full", SCheck(), Key(7, G), false},
    };
    for (const EqualCase& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.name;
        EXPECT_EQ(c.left != c.right, !c.equal) << c.name;
    }
}

TEST(SCheck, ClearMakesTheDefaultKey)
{
    SCheck k = Key(9, G);
    k.Clear();
    EXPECT_TRUE(k.IsEmpty());
    EXPECT_EQ(k.id, 0);
    EXPECT_TRUE(k.guid == GUID_NULL);
}

TEST(SCheck, IsAPlainValueThatCopies)
{
    std::vector<SCheck> keys{Key(1, G), SCheck(2)};
    std::vector<SCheck> copy = keys;
    copy[0].id = 5;
    EXPECT_EQ(keys[0].id, 1);
    EXPECT_TRUE(copy[0] == Key(0, G));
}

// ---- the key of a data set's current row ----

class SCheckFromFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.reset(New<TMemDataSet>(nullptr));
        data->FieldDefs()->Add("id", ftInteger);
        data->FieldDefs()->Add("guid", ftGuid, 38);
        data->Open();
    }
    SCheck Current() const { return SCheck(data->FieldByName("id"), data->FindField("guid")); }
    TOwned<TMemDataSet> data;
};

TEST_F(SCheckFromFields, ReadsTheIdAndTheGuidUnlessNull)
{
    data->AppendRecord({Variant(7), Variant(GUIDToString(G))});
    data->AppendRecord({Variant::Null(), Variant(GUIDToString(G))});
    data->AppendRecord({Variant(3), Variant::Null()});
    data->AppendRecord({Variant::Null(), Variant::Null()});
    data->First();
    SCheck both = Current();
    EXPECT_EQ(both.id, 7);
    EXPECT_TRUE(both.guid == G);

    data->Next();
    SCheck guidOnly = Current();
    EXPECT_EQ(guidOnly.id, 0);
    EXPECT_FALSE(guidOnly.IsEmpty());
    EXPECT_TRUE(guidOnly == Key(12, G));
    EXPECT_TRUE(guidOnly == both);

    data->Next();
    SCheck idOnly = Current();
    EXPECT_EQ(idOnly.id, 3);
    EXPECT_TRUE(idOnly.guid.IsEmpty());

    data->Next();
    EXPECT_TRUE(Current().IsEmpty());
}

TEST_F(SCheckFromFields, AViewWithoutAGuidColumnGivesTheIdAlone)
{
    data->AppendRecord({Variant(5), Variant(GUIDToString(G))});
    data->First();
    SCheck k(data->FieldByName("id"), nullptr);
    EXPECT_EQ(k.id, 5);
    EXPECT_TRUE(k.guid.IsEmpty());
    SCheck none(nullptr, nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(SCheckFromFields, AGuidTextNotInTheBracedFormRaisesTheConversionError)
{
    TOwned<TMemDataSet> text(New<TMemDataSet>(nullptr));
    text->FieldDefs()->Add("id", ftInteger);
    text->FieldDefs()->Add("guid", ftString, 40);
    text->Open();
    text->AppendRecord({Variant(1), Variant("6F9619FF-8B86-D011-B42D-00C04FC964FF")});
    text->First();
    EXPECT_THROW(SCheck(text->FieldByName("id"), text->FindField("guid")), EConvertError);
}

}  // namespace
