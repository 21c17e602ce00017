// Objects and components: class names, construction and destruction order, the owner chain.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/forms.h"

namespace {

std::vector<std::string> journal;

class TBaseForm : public TForm {
    KYV_CLASS(TBaseForm, TForm)
public:
    explicit TBaseForm(TComponent* owner) : TForm(owner)
    {
        journal.push_back("TBaseForm()");
        OnCreate = [this](TObject*) {
            journal.push_back("OnCreate");
            AfterCreate();
        };
        OnDestroy = [](TObject*) { journal.push_back("OnDestroy"); };
    }
    ~TBaseForm() override { journal.push_back("~TBaseForm"); }

protected:
    virtual void AfterCreate() { journal.push_back("TBaseForm::AfterCreate"); }
};

class TDerivedForm : public TBaseForm {
    KYV_CLASS(TDerivedForm, TBaseForm)
public:
    explicit TDerivedForm(TComponent* owner) : TBaseForm(owner) { journal.push_back("TDerivedForm()"); }
    ~TDerivedForm() override { journal.push_back("~TDerivedForm"); }

protected:
    void AfterCreate() override { journal.push_back("TDerivedForm::AfterCreate"); }
};

class TNoted : public TComponent {
    KYV_CLASS(TNoted, TComponent)
public:
    TNoted(TComponent* owner, std::string tag) : TComponent(owner), tag_(std::move(tag)) {}
    ~TNoted() override { journal.push_back("~" + tag_); }

private:
    std::string tag_;
};

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
};

TEST_F(ComponentTest, ADerivedOverrideRunsWhenTheBaseCallsItDuringCreation)
{
    TDerivedForm* form = New<TDerivedForm>(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"TBaseForm()", "TDerivedForm()", "OnCreate",
                                                 "TDerivedForm::AfterCreate"}));
    journal.clear();
    form->Free();
    // OnDestroy comes before any destructor.
    EXPECT_EQ(journal, (std::vector<std::string>{"OnDestroy", "~TDerivedForm", "~TBaseForm"}));
}

TEST_F(ComponentTest, ClassNamesAndAncestorsAreTheClassLibrarys)
{
    TOwned<TDerivedForm> form(New<TDerivedForm>(nullptr));
    EXPECT_EQ(form->ClassName(), "TDerivedForm");
    EXPECT_EQ(form->ClassParentName(), "TBaseForm");
    EXPECT_TRUE(form->InheritsFrom("TForm"));
    EXPECT_TRUE(form->InheritsFrom("tcustomform"));
    EXPECT_TRUE(form->InheritsFrom("TComponent"));
    EXPECT_FALSE(form->InheritsFrom("TFrame"));
    EXPECT_TRUE(form->Is<TCustomForm>());
    EXPECT_EQ(TObject::StaticClassInfo()->parent, nullptr);
}

TEST_F(ComponentTest, AnOwnerFreesWhatItOwnsTheLastFirstAfterItsOwnDestructorBody)
{
    TComponent* owner = New<TNoted>(nullptr, "owner");
    New<TNoted>(owner, "first");
    TComponent* second = New<TNoted>(owner, "second");
    New<TNoted>(second, "grandchild");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), second);
    EXPECT_EQ(second->ComponentIndex(), 1);
    owner->Free();
    EXPECT_EQ(journal, (std::vector<std::string>{"~owner", "~second", "~grandchild", "~first"}));
}

TEST_F(ComponentTest, AComponentFreedOnItsOwnLeavesItsOwner)
{
    TOwned<TComponent> owner(New<TComponent>(nullptr));
    TComponent* child = New<TComponent>(owner.get());
    child->SetName("Child");
    EXPECT_EQ(owner->FindComponent("child"), child);
    child->Free();
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_EQ(owner->FindComponent("Child"), nullptr);
}

TEST_F(ComponentTest, NamesAreIdentifiersAndUniqueUnderTheirOwner)
{
    TOwned<TComponent> owner(New<TComponent>(nullptr));
    TComponent* a = New<TComponent>(owner.get());
    TComponent* b = New<TComponent>(owner.get());
    a->SetName("Przycisk1");
    EXPECT_THROW(b->SetName("PRZYCISK1"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    EXPECT_THROW(b->SetName("a b"), EComponentError);
    b->SetName("_ok2");
    EXPECT_EQ(b->Name(), "_ok2");
    b->SetName("");  // unnamed components are allowed
    EXPECT_EQ(owner->FindComponent(""), nullptr);
}

TEST_F(ComponentTest, AnExceptionInAfterConstructionFreesTheObject)
{
    struct TFailing : TNoted {
        using TNoted::TNoted;
        void AfterConstruction() override { throw EAbort("no"); }
    };
    TOwned<TComponent> owner(New<TComponent>(nullptr));
    EXPECT_THROW(New<TFailing>(owner.get(), "failing"), EAbort);
    EXPECT_EQ(journal, std::vector<std::string>{"~failing"});
    EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST_F(ComponentTest, FreeNotificationTellsAboutAFreedComponent)
{
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        TComponent* removed = nullptr;
        void Notification(TComponent* c, TOperation op) override
        {
            TComponent::Notification(c, op);
            if (op == opRemove)
                removed = c;
        }
    };
    TOwned<TWatcher> watcher(New<TWatcher>(nullptr));
    TComponent* watched = New<TComponent>(nullptr);
    watcher->FreeNotification(watched);
    watched->Free();
    EXPECT_EQ(watcher->removed, watched);
}

TEST_F(ComponentTest, TagHoldsAPointer)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TOwned<TComponent> c(New<TComponent>(nullptr));
    c->Tag = reinterpret_cast<NativeInt>(form.get());
    EXPECT_EQ(reinterpret_cast<TForm*>(c->Tag), form.get());
}

}  // namespace
