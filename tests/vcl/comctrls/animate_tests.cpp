// The animation control reading its clip from a copy of the host executable, as the progress
// dialog plays "ANIMATE_PROGRESS" of the host's module; a counted run ends on the clock.
#include <gtest/gtest.h>

#include "host_folder.h"
#include "vcl/comctrls.h"
#include "vcl/scripted_driver.h"
#include "vcl/typinfo.h"
#include "win/clock.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/strings.h"

namespace {

class AnimateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        clock = win::UseManualClock();
        host = std::make_unique<kyvtest::HostFolder>(std::vector<std::string>{"StartKYV.exe"});
        // The process's own module exists from its start, as on Windows.
        GetModuleHandleW(nullptr);
        form = New<TForm>(nullptr);
        animate = New<TAnimate>(form);
        animate->SetParent(form);
        animate->SetAlign(alTop);
        animate->SetHeight(48);
        animate->OnStart = [this](TObject*) { events.push_back("start"); };
        animate->OnStop = [this](TObject*) { events.push_back("stop"); };
    }
    void TearDown() override
    {
        form->Free();
        host.reset();
        win::SetClock(nullptr);
        SetInteractionDriver(nullptr);
    }
    // The module of the host executable: the module named by the application's file name.
    HMODULE HostModule() const
    {
        return GetModuleHandleW(win::Utf8ToUtf16(ExtractFileName(Application->ExeName())).c_str());
    }

    std::shared_ptr<TScriptedDriver> driver;
    std::shared_ptr<win::ManualClock> clock;
    std::unique_ptr<kyvtest::HostFolder> host;
    TForm* form = nullptr;
    TAnimate* animate = nullptr;
    std::vector<String> events;
};

TEST_F(AnimateTest, TheProgressClipOfTheHostExecutablePlaysAndStops)
{
    HMODULE module = HostModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(FindResourceW(module, u"ANIMATE_PROGRESS", u"AVI"), nullptr);
    animate->SetStopFrame(9);
    animate->SetResHandle(module);
    animate->SetResName("ANIMATE_PROGRESS");
    EXPECT_FALSE(animate->Open());
    animate->SetActive(true);
    EXPECT_TRUE(animate->Open());
    EXPECT_TRUE(animate->Active());
    EXPECT_EQ(animate->StartFrame(), 1);
    EXPECT_EQ(animate->StopFrame(), 9);
    // The clip plays until stopped; the clock moving changes nothing.
    clock->Advance(60000);
    Application->ProcessMessages();
    EXPECT_TRUE(animate->Active());
    animate->Stop();
    EXPECT_FALSE(animate->Active());
    animate->Play(1, 9, 0);
    animate->SetActive(false);
    EXPECT_EQ(events, (std::vector<String>{"start", "stop", "start", "stop"}));
    // The designed height stays: the clip's header gives no frame size.
    EXPECT_EQ(animate->Height(), 48);
    EXPECT_EQ(animate->FrameCount(), 0);
}

TEST_F(AnimateTest, ACountedRunEndsWhenItsFramesHaveAllBeenShown)
{
    animate->SetResHandle(HostModule());
    animate->SetResName("ANIMATE_PROGRESS");
    // Nine frames at the default frame time of 100 ms, twice.
    animate->Play(1, 9, 2);
    clock->Advance(1799);
    Application->ProcessMessages();
    EXPECT_TRUE(animate->Active());
    clock->Advance(1);
    Application->ProcessMessages();
    EXPECT_FALSE(animate->Active());
    EXPECT_EQ(events, (std::vector<String>{"start", "stop"}));
}

TEST_F(AnimateTest, AClipThatIsMissingOrNotAnAviCannotBeOpened)
{
    struct Case {
        const char* name;
    } cases[] = {{"NO_SUCH_CLIP"}, {"THE_GIF"}};
    for (const Case& c : cases) {
        TOwned<TAnimate> a(New<TAnimate>(nullptr));
        a->SetResHandle(HostModule());
        a->SetResName(c.name);
        try {
            a->SetActive(true);
            ADD_FAILURE() << c.name << " opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot open AVI") << c.name;
        }
        EXPECT_FALSE(a->Active());
        EXPECT_FALSE(a->Open());
    }
    // "THE_GIF" is there, as raw data, not as a clip.
    EXPECT_NE(FindResourceW(HostModule(), u"THE_GIF", RT_RCDATA), nullptr);
    TOwned<TAnimate> none(New<TAnimate>(nullptr));
    EXPECT_THROW(none->Play(1, 0, 0), Exception);
}

TEST_F(AnimateTest, ChangingTheClipReopensItAndPropertiesAreSetByName)
{
    animate->SetResHandle(HostModule());
    SetPropValue(animate, "ResName", "ANIMATE_PROGRESS");
    SetPropValue(animate, "StopFrame", "9");
    animate->SetOpen(true);
    int opens = 0, closes = 0;
    animate->OnOpen = [&](TObject*) { ++opens; };
    animate->OnClose = [&](TObject*) { ++closes; };
    EXPECT_THROW(animate->SetResName("NO_SUCH_CLIP"), Exception);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(animate->Open());
    animate->SetResName("ANIMATE_PROGRESS");
    animate->SetOpen(true);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(GetPropValue(animate, "StopFrame"), "9");
    EXPECT_EQ(GetPropValue(animate, "Active"), "False");
}

}  // namespace
