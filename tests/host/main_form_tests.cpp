// The host's main form: it records what the module sends and posts, and reacts as a host does.
#include <gtest/gtest.h>

#include "host_app.h"
#include "vcl/graphics.h"

namespace {

TEST(HostMainForm, RecordsPostedMessagesWhenTheQueueIsDrainedAndSentOnesAtOnce)
{
    host::THostMainForm* main = host::StartHostApplication();
    main->ClearReceived();
    HWND h = main->Handle();
    PostMessageW(h, host::WM_HOST_CHILD_CREATED, 11, 0);
    SendMessageW(h, host::WM_HOST_FORM_READY, 12, 0);
    ASSERT_EQ(main->Received().size(), 1u);
    EXPECT_EQ(main->Received()[0].message, host::WM_HOST_FORM_READY);
    Application->ProcessMessages();
    auto all = main->Received();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].message, host::WM_HOST_CHILD_CREATED);
    EXPECT_EQ(all[1].wParam, 11u);
    SendMessageW(h, host::WM_HOST_RELEASE_MODULE, 7, 0);
    EXPECT_EQ(main->Received(host::WM_HOST_RELEASE_MODULE).at(0).wParam, 7u);
}

TEST(HostMainForm, ClosesTheContainerThatAsksToBeClosed)
{
    host::THostMainForm* main = host::StartHostApplication();
    TForm* container = New<TForm>(Application);
    container->SetName("pustak_child_form");
    bool closed = false;
    container->OnClose = [&](TObject*, TCloseAction& action) {
        closed = true;
        action = caFree;
    };
    container->Show();
    PostMessageW(main->Handle(), host::WM_HOST_CLOSE_CONTAINER, reinterpret_cast<WPARAM>(container->Handle()), 0);
    Application->ProcessMessages();
    EXPECT_TRUE(closed);
    EXPECT_EQ(Application->FindComponent("pustak_child_form"), nullptr);
}

TEST(HostMainForm, CarriesTheImageListsModulesAskForByName)
{
    host::THostMainForm* main = host::StartHostApplication();
    for (const char* name : {"ilToBaGlownyStd", "ilToBaGlownySzare", "ilToBaGlownyAktyw", "ilToBaDodatkStd",
                             "ilToBaDodatkSzare", "ilToBaDodatkAktyw", "ilToBaFiltrStd", "ilToBaFiltrSzare",
                             "ilToBaFiltrAktyw", "ilObrazkiDoLejkow", "ilToBaSzEdycjiNewStd",
                             "ilToBaSzEdycjiNewSzare", "ilToBaSzEdycjiNewAktyw", "SmallButtonsImageList",
                             "ilBlueSpeedButtons"}) {
        auto* list = dynamic_cast<TCustomImageList*>(Application->MainForm()->FindComponent(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_GT(list->Count(), 0) << name;
    }
    auto* funnels = dynamic_cast<TCustomImageList*>(main->FindComponent("ilObrazkiDoLejkow"));
    EXPECT_EQ(funnels->Count(), 3);
    EXPECT_GE(dynamic_cast<TCustomImageList*>(main->FindComponent("SmallButtonsImageList"))->Count(), 11);
    EXPECT_EQ(Application->Title(), "Marvex");
}

}  // namespace
