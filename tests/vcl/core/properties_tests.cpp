// Published properties by name, read and written as text.
#include <gtest/gtest.h>

#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/typinfo.h"

namespace {

enum class Outcome { Set, NoProperty, BadValue };

struct PropertyCase {
    const char* property;
    const char* text;
    Outcome outcome;
    const char* readBack;  // the value read afterwards, when set
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.property << "=" << c.text; }

class FormPropertyTest : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(FormPropertyTest, SetsFromTextOrFailsWithTheRightKind)
{
    const PropertyCase& c = GetParam();
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);  // client size equals size
    switch (c.outcome) {
    case Outcome::Set:
        SetPropValue(form.get(), c.property, c.text);
        EXPECT_EQ(GetPropValue(form.get(), c.property), c.readBack);
        break;
    case Outcome::NoProperty:
        EXPECT_THROW(SetPropValue(form.get(), c.property, c.text), EPropertyError);
        break;
    case Outcome::BadValue:
        try {
            SetPropValue(form.get(), c.property, c.text);
            ADD_FAILURE() << "no error";
        } catch (const EPropertyError&) {
            ADD_FAILURE() << "a conversion failure must not look like a missing property";
        } catch (const EConvertError&) {
        } catch (const EPropertyConvertError&) {
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormPropertyTest,
    ::testing::Values(PropertyCase{"Caption", "Lista tras", Outcome::Set, "Lista tras"},
                      PropertyCase{"caption", "małe litery", Outcome::Set, "małe litery"},
                      PropertyCase{"Left", "120", Outcome::Set, "120"},
                      PropertyCase{"Width", "-5", Outcome::Set, "0"},
                      PropertyCase{"Height", "abc", Outcome::BadValue, nullptr},
                      PropertyCase{"Visible", "True", Outcome::Set, "True"},
                      PropertyCase{"Visible", "false", Outcome::Set, "False"},
                      PropertyCase{"Visible", "tak", Outcome::BadValue, nullptr},
                      PropertyCase{"ClientWidth", "377", Outcome::Set, "377"},
                      PropertyCase{"ClientHeight", "111", Outcome::Set, "111"},
                      PropertyCase{"Color", "clWhite", Outcome::Set, "clWhite"},
                      PropertyCase{"Color", "$00FF8000", Outcome::Set, "$00FF8000"},
                      PropertyCase{"Color", "16777215", Outcome::Set, "clWhite"},
                      PropertyCase{"Color", "zielony", Outcome::BadValue, nullptr},
                      PropertyCase{"FormStyle", "fsMDIChild", Outcome::Set, "fsMDIChild"},
                      PropertyCase{"FormStyle", "fsNieznany", Outcome::BadValue, nullptr},
                      PropertyCase{"Align", "alClient", Outcome::Set, "alClient"},
                      PropertyCase{"Tag", "42", Outcome::Set, "42"},
                      PropertyCase{"Text", "x", Outcome::NoProperty, nullptr},
                      PropertyCase{"Nieistniejaca", "1", Outcome::NoProperty, nullptr},
                      PropertyCase{"Font", "Arial", Outcome::NoProperty, nullptr}));

TEST(Properties, EnumeratedPropertiesReadAsOrdinals)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    EXPECT_EQ(GetOrdProp(form.get(), "FormStyle"), 0);
    form->SetFormStyle(fsMDIChild);
    EXPECT_EQ(GetOrdProp(form.get(), "FormStyle"), 1);
    EXPECT_EQ(GetOrdProp(form.get(), "Visible"), 1);
    EXPECT_THROW(GetOrdProp(form.get(), "Caption"), EPropertyError);
}

TEST(Properties, ObjectPropertiesAnswerTheirObject)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TPopupMenu* menu = New<TPopupMenu>(form.get());
    menu->SetName("Menu1");
    form->SetPopupMenu(menu);
    EXPECT_EQ(GetObjectProp(form.get(), "PopupMenu"), menu);
    EXPECT_EQ(GetPropValue(form.get(), "PopupMenu"), "Menu1");
    EXPECT_EQ(GetObjectProp(form.get(), "Font"), form->Font());
    EXPECT_TRUE(IsPublishedProp(form.get(), "font"));
    EXPECT_FALSE(IsPublishedProp(form.get(), "BoundLabel"));
}

TEST(Properties, MenuItemsPublishTheirTexts)
{
    TOwned<TMenuItem> item(New<TMenuItem>(nullptr));
    SetPropValue(item.get(), "Caption", "Nowy");
    SetPropValue(item.get(), "Enabled", "False");
    EXPECT_EQ(item->Caption(), "Nowy");
    EXPECT_FALSE(item->Enabled());
}

TEST(Properties, AReadOnlyPropertyCannotBeSet)
{
    class TProbe : public TComponent {
        KYV_CLASS(TProbe, TComponent)
    public:
        using TComponent::TComponent;
        int Count() const { return 3; }
    };
    TPublisher<TProbe>("TProbe").Int("Count", &TProbe::Count);
    TOwned<TProbe> probe(New<TProbe>(nullptr));
    EXPECT_EQ(GetPropValue(probe.get(), "Count"), "3");
    EXPECT_THROW(SetPropValue(probe.get(), "Count", "4"), EPropertyError);
}

}  // namespace
