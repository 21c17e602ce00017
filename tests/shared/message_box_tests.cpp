// The message-box wrappers: flags, owner and caption of each, the answer passed back, and the
// save-error message built from the host's texts. (The report-runner hand-over of every box is
// tested with the version information.)
#include <functional>

#include "services_fixture.h"

namespace {

using sharedtest::ServicesTest;

class MessageBoxTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->Write("teksty.txt",
                    "Resstrings_IDS_ZapisZmianBlad2=Błąd zapisu zmian w programie Marvex.\n"
                    "Resstrings_IDS_NrBledu=Numer błędu:\n");
        owner.reset(New<TForm>(nullptr));
    }
    void TearDown() override
    {
        owner.reset();
        ServicesTest::TearDown();
    }
    TOwned<TForm> owner;
};

struct WrapperCase {
    const char* name;
    std::function<int(HWND owner)> show;  // shows "Tekst" with the owner where it takes one
    UINT flags;
    bool ownerPassed;  // else the application window
};

TEST_F(MessageBoxTest, EachWrapperFixesItsFlagsAndOwner)
{
    const WrapperCase cases[] = {
        {"AppMessageBox", [](HWND o) { return AppMessageBox("Tekst", MB_YESNO | MB_ICONQUESTION, o); }, 0x24, true},
        {"AppMessageBox without owner", [](HWND) { return AppMessageBox("Tekst", MB_OK, nullptr); }, 0, false},
        {"AppMessageBoxHwnd", [](HWND o) { return AppMessageBoxHwnd(o, "Tekst", MB_OKCANCEL); }, 1, true},
        {"AppMessageBoxHwnd with owner 0", [](HWND) { return AppMessageBoxHwnd(nullptr, "Tekst", MB_OK); }, 0, false},
        {"AppMessageBoxTopmost", [](HWND) { return AppMessageBoxTopmost("Tekst", MB_YESNO); }, 0x40004, false},
        {"AppMessageBoxTopmost keeps a topmost flag", [](HWND) { return AppMessageBoxTopmost("Tekst", MB_TOPMOST); },
         0x40000, false},
        {"ShowErrorMessage", [](HWND) { return ShowErrorMessage("Tekst"); }, 0x40010, false},
        {"ShowWarningMessage", [](HWND) { return ShowWarningMessage("Tekst"); }, 0x40030, false},
        {"ShowInfoMessage", [](HWND o) { return ShowInfoMessage(o, "Tekst"); }, 0x40040, true},
        {"ShowInfoMessage with owner 0", [](HWND) { return ShowInfoMessage(nullptr, "Tekst"); }, 0x40040, false},
    };
    Application->SetTitle("Marvex Flota");
    for (const WrapperCase& c : cases) {
        SCOPED_TRACE(c.name);
        driver->Clear();
        driver->AnswerBox(IDCANCEL);
        EXPECT_EQ(c.show(owner->Handle()), IDCANCEL);
        auto boxes = driver->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Tekst");
        EXPECT_EQ(boxes[0].caption, "Marvex Flota");
        EXPECT_EQ(boxes[0].flags, c.flags);
        EXPECT_EQ(boxes[0].owner, c.ownerPassed ? owner->Handle() : Application->Handle());
    }
}

TEST_F(MessageBoxTest, TheSaveErrorMessageJoinsTheTwoTextsAndTheCodeWithSingleBlanks)
{
    Application->SetTitle("Flota");
    EXPECT_EQ(FormatSaveErrorMessage(547), "Błąd zapisu zmian w programie Flota. Numer błędu: 547");
    EXPECT_EQ(FormatSaveErrorMessage(-3), "Błąd zapisu zmian w programie Flota. Numer błędu: -3");
    EXPECT_EQ(ShowSaveErrorMessage(547), IDOK);
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Błąd zapisu zmian w programie Flota. Numer błędu: 547");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(boxes[0].owner, Application->Handle());
    EXPECT_EQ(boxes[0].caption, "Flota");
}

TEST_F(MessageBoxTest, WithoutTheHostsTextsTheSaveErrorMessageShowsTheKeys)
{
    host->Remove("vorne.dll");
    EXPECT_EQ(FormatSaveErrorMessage(547), "Resstrings_IDS_ZapisZmianBlad2 Resstrings_IDS_NrBledu 547");
}

TEST_F(MessageBoxTest, AnEmptyTextShowsAnEmptyBox)
{
    ShowWarningMessage("");
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "");
}

}  // namespace
