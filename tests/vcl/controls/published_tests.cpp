// Published properties of the controls, set by name from text as window translation and the
// styling probes use them: a value that does not convert and a property that does not exist are
// two different failures.
#include <gtest/gtest.h>

#include <functional>

#include "controls_fixture.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/qvr.h"
#include "vcl/typinfo.h"

namespace {

enum class Outcome { Set, NoProperty, BadValue };

struct PropertyCase {
    const char* className;
    const char* property;
    const char* text;
    Outcome outcome;
    const char* readBack;  // GetPropValue after a successful set
};

using Factory = std::function<TControl*(TComponent* owner)>;

Factory FactoryFor(const String& className)
{
    static const std::vector<std::pair<String, Factory>> factories = {
        {"TLabel", [](TComponent* o) -> TControl* { return New<TLabel>(o); }},
        {"TEdit", [](TComponent* o) -> TControl* { return New<TEdit>(o); }},
        {"TMemo", [](TComponent* o) -> TControl* { return New<TMemo>(o); }},
        {"TButton", [](TComponent* o) -> TControl* { return New<TButton>(o); }},
        {"TCheckBox", [](TComponent* o) -> TControl* { return New<TCheckBox>(o); }},
        {"TComboBox", [](TComponent* o) -> TControl* { return New<TComboBox>(o); }},
        {"TListBox", [](TComponent* o) -> TControl* { return New<TListBox>(o); }},
        {"TPanel", [](TComponent* o) -> TControl* { return New<TPanel>(o); }},
        {"TSpeedButton", [](TComponent* o) -> TControl* { return New<TSpeedButton>(o); }},
        {"TQVREdit", [](TComponent* o) -> TControl* { return New<TQVREdit>(o); }},
        {"TQVRComboBox", [](TComponent* o) -> TControl* { return New<TQVRComboBox>(o); }},
        {"TQVRMaskEdit", [](TComponent* o) -> TControl* { return New<TQVRMaskEdit>(o); }},
        {"TQVRSpinEdit", [](TComponent* o) -> TControl* { return New<TQVRSpinEdit>(o); }},
    };
    for (auto& [name, f] : factories)
        if (name == className)
            return f;
    ADD_FAILURE() << "no factory for " << className;
    return nullptr;
}

class PublishedTest : public ControlsTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PublishedTest, SetsByNameOrFailsWithTheRightKind)
{
    const PropertyCase& c = GetParam();
    TControl* control = FactoryFor(c.className)(form);
    control->SetParent(form);
    Outcome outcome = Outcome::Set;
    try {
        SetPropValue(control, c.property, c.text);
    } catch (const EPropertyError&) {
        outcome = Outcome::NoProperty;
    } catch (const EPropertyConvertError&) {
        outcome = Outcome::BadValue;
    } catch (const EConvertError&) {
        outcome = Outcome::BadValue;
    }
    ASSERT_EQ(outcome, c.outcome);
    if (outcome == Outcome::Set) {
        EXPECT_EQ(GetPropValue(control, c.property), c.readBack);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublishedTest,
    ::testing::Values(PropertyCase{"TLabel", "Caption", "Nazwa", Outcome::Set, "Nazwa"},
                      PropertyCase{"TLabel", "caption", "lower case name", Outcome::Set, "lower case name"},
                      PropertyCase{"TLabel", "Alignment", "taCenter", Outcome::Set, "taCenter"},
                      PropertyCase{"TLabel", "Alignment", "taMiddle", Outcome::BadValue, ""},
                      PropertyCase{"TLabel", "WordWrap", "True", Outcome::Set, "True"},
                      PropertyCase{"TLabel", "Text", "x", Outcome::NoProperty, ""},
                      PropertyCase{"TEdit", "Text", "abc", Outcome::Set, "abc"},
                      PropertyCase{"TEdit", "Caption", "abc", Outcome::NoProperty, ""},
                      PropertyCase{"TEdit", "MaxLength", "12", Outcome::Set, "12"},
                      PropertyCase{"TEdit", "MaxLength", "twelve", Outcome::BadValue, ""},
                      PropertyCase{"TEdit", "Left", "17", Outcome::Set, "17"},
                      PropertyCase{"TEdit", "Visible", "False", Outcome::Set, "False"},
                      PropertyCase{"TEdit", "Hint", "Podpowiedź", Outcome::Set, "Podpowiedź"},
                      PropertyCase{"TMemo", "Text", "x", Outcome::NoProperty, ""},
                      PropertyCase{"TMemo", "ScrollBars", "ssVertical", Outcome::Set, "ssVertical"},
                      PropertyCase{"TButton", "Caption", "Zapisz", Outcome::Set, "Zapisz"},
                      PropertyCase{"TButton", "ModalResult", "1", Outcome::Set, "1"},
                      PropertyCase{"TCheckBox", "Checked", "yes", Outcome::BadValue, ""},
                      PropertyCase{"TCheckBox", "State", "cbGrayed", Outcome::Set, "cbGrayed"},
                      PropertyCase{"TComboBox", "Style", "csDropDownList", Outcome::Set, "csDropDownList"},
                      PropertyCase{"TComboBox", "DropDownCount", "9", Outcome::Set, "9"},
                      PropertyCase{"TListBox", "MultiSelect", "True", Outcome::Set, "True"},
                      PropertyCase{"TPanel", "Caption", "Panel", Outcome::Set, "Panel"},
                      PropertyCase{"TPanel", "Color", "clRed", Outcome::Set, "clRed"},
                      PropertyCase{"TPanel", "Color", "13679786", Outcome::Set, "$00D0BCAA"},
                      PropertyCase{"TPanel", "Color", "reddish", Outcome::BadValue, ""},
                      PropertyCase{"TPanel", "BevelOuter", "bvNone", Outcome::Set, "bvNone"},
                      PropertyCase{"TPanel", "ParentBackground", "False", Outcome::Set, "False"},
                      PropertyCase{"TPanel", "BoundLabel", "x", Outcome::NoProperty, ""},
                      PropertyCase{"TSpeedButton", "Flat", "True", Outcome::Set, "True"},
                      PropertyCase{"TSpeedButton", "NumGlyphs", "2", Outcome::Set, "2"},
                      PropertyCase{"TQVREdit", "Text", "abc", Outcome::Set, "abc"},
                      PropertyCase{"TQVREdit", "ShowHintInside", "False", Outcome::Set, "False"},
                      PropertyCase{"TQVREdit", "BoundLabel", "Label1", Outcome::NoProperty, ""},
                      PropertyCase{"TQVRComboBox", "ItemIndex", "-1", Outcome::Set, "-1"},
                      PropertyCase{"TQVRMaskEdit", "EditMask", "!999:99;1;_", Outcome::Set, "!999:99;1;_"},
                      PropertyCase{"TQVRSpinEdit", "Value", "x", Outcome::BadValue, ""}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) {
        return std::string(info.param.className) + "_" + info.param.property + "_" + std::to_string(info.index);
    });

using ProbeTest = ControlsTest;

TEST_F(ProbeTest, TheStylingProbesFindBoundLabelAndBorderColors)
{
    auto* edit = Make<TQVREdit>();
    auto* label = Make<TLabel>();
    label->SetName("Label2");
    edit->SetBoundLabel(label);
    for (TControl* c : std::initializer_list<TControl*>{edit, Make<TQVRComboBox>(), Make<TQVRComboBoxnew>(),
                                                         Make<TQVRMemo>(), Make<TQVRDateTimePickerEdit>(),
                                                         Make<TQVRMaskEdit>(), Make<TQVRFloatEdit>()}) {
        EXPECT_TRUE(IsPublishedProp(c, "BoundLabel")) << c->ClassName();
        EXPECT_TRUE(IsPublishedProp(c, "BorderColors")) << c->ClassName();
    }
    EXPECT_FALSE(IsPublishedProp(Make<TEdit>(), "BoundLabel"));
    EXPECT_FALSE(IsPublishedProp(Make<TComboBox>(), "BorderColors"));
    EXPECT_EQ(GetObjectProp(edit, "BoundLabel"), label);
    EXPECT_EQ(GetPropValue(edit, "BoundLabel"), "Label2");
    EXPECT_EQ(GetObjectProp(Make<TQVREdit>(), "BoundLabel"), nullptr);
    // The border colours are an object with published colours of their own.
    TObject* colors = GetObjectProp(edit, "BorderColors");
    ASSERT_EQ(colors, edit->BorderColors());
    SetPropValue(colors, "RequiredColor", "0");
    SetPropValue(colors, "ErrorColor", "$0000FFFF");
    EXPECT_EQ(edit->BorderColors()->RequiredColor(), 0x000000);
    EXPECT_EQ(edit->BorderColors()->ErrorColor(), 0x00FFFF);
    EXPECT_EQ(GetOrdProp(colors, "ErrorColor"), 0x00FFFF);
    // The bound label's font is the label's.
    static_cast<TLabel*>(GetObjectProp(edit, "BoundLabel"))->Font()->SetColor(0x2B0CCA);
    EXPECT_EQ(label->Font()->Color(), 0x2B0CCA);
}

}  // namespace
