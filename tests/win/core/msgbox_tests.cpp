// Message boxes go to the interaction driver; the default one records them and answers the
// first button unless a test queued answers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core_support.h"
#include "win/messages.h"
#include "win/msgbox.h"
#include "win/sync.h"

using namespace core_test;

namespace {

class WinMessageBox : public ::testing::Test {
protected:
    void SetUp() override { recorder = win::RecordMessageBoxes(); }
    void TearDown() override { win::SetMessageBoxDriver(nullptr); }
    std::shared_ptr<win::MessageBoxRecorder> recorder;
};

int Box(UINT flags, const std::string& text = "Czy usunąć odcinek?", const char16_t* caption = u"Pytanie",
        HWND owner = nullptr)
{
    return MessageBoxW(owner, W(text).c_str(), caption, flags);
}

}  // namespace

TEST_F(WinMessageBox, RecordsTheBoxAndAnswersTheFirstButtonOfEachSet)
{
    struct Case {
        UINT flags;
        int answer;
        std::vector<int> buttons;
    };
    const Case cases[] = {
        {MB_OK, IDOK, {IDOK}},
        {MB_OK | MB_ICONINFORMATION, IDOK, {IDOK}},
        {MB_OKCANCEL | MB_ICONWARNING, IDOK, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, IDABORT, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDYES, {IDYES, IDNO}},
        {MB_RETRYCANCEL | MB_ICONERROR | MB_TASKMODAL, IDRETRY, {IDRETRY, IDCANCEL}},
        {MB_CANCELTRYCONTINUE | MB_TOPMOST, IDCANCEL, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Box(c.flags), c.answer) << std::hex << c.flags;
        EXPECT_EQ(win::MessageBoxButtons(c.flags), c.buttons) << std::hex << c.flags;
    }
    std::vector<win::MessageBoxRequest> shown = recorder->Shown();
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].flags, cases[i].flags);
}

TEST_F(WinMessageBox, RecordsOwnerTextCaptionFlagsAndThread)
{
    HWND owner = win::CreateWindowHandle(DefWindowProcW);
    Box(MB_YESNO | MB_ICONQUESTION, "Odcinek „Łódź – Kraków” zostanie usunięty.", u"Usuwanie", owner);
    MessageBoxW(nullptr, nullptr, nullptr, MB_OK);
    std::vector<win::MessageBoxRequest> shown = recorder->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, "Odcinek „Łódź – Kraków” zostanie usunięty.");
    EXPECT_EQ(shown[0].caption, "Usuwanie");
    EXPECT_EQ(shown[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[0].thread, GetCurrentThreadId());
    EXPECT_EQ(shown[1].owner, nullptr);
    EXPECT_EQ(shown[1].text, "");
    EXPECT_EQ(shown[1].caption, "Error");  // Windows' caption when none is given
    DestroyWindow(owner);
}

TEST_F(WinMessageBox, QueuedAnswersComeFirstInOrder)
{
    recorder->QueueAnswer(IDNO);
    recorder->QueueAnswer(IDCANCEL);
    EXPECT_EQ(Box(MB_YESNO), IDNO);
    EXPECT_EQ(Box(MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(Box(MB_YESNOCANCEL), IDYES);

    recorder->QueueAnswer(IDCANCEL);
    recorder->Clear();  // forgets the boxes and the answers
    EXPECT_TRUE(recorder->Shown().empty());
    EXPECT_EQ(Box(MB_RETRYCANCEL | MB_ICONERROR), IDRETRY);  // the first button, not the queue
    recorder->Clear();
    EXPECT_EQ(Box(MB_OKCANCEL), IDOK);
}

TEST_F(WinMessageBox, CanBeShownFromAWorkerThread)
{
    recorder->QueueAnswer(IDNO);
    std::atomic<int> answer{0};
    DWORD workerId = 0;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            *static_cast<std::atomic<int>*>(p) = Box(MB_YESNO, "Połączenie zerwane. Ponowić?");
            return 0;
        },
        &answer, 0, &workerId);
    ASSERT_NE(thread, nullptr);
    // Nobody pumps messages here: the box does not need the GUI thread.
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(answer, IDNO);
    std::vector<win::MessageBoxRequest> shown = recorder->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].thread, workerId);
    EXPECT_EQ(shown[0].text, "Połączenie zerwane. Ponowić?");
}

TEST_F(WinMessageBox, AnInstalledDriverAnswersAndNullInstallsAFreshRecorder)
{
    class Always : public win::MessageBoxDriver {
    public:
        int ShowMessageBox(const win::MessageBoxRequest& r) override
        {
            seen = r.text;
            return IDIGNORE;
        }
        std::string seen;
    };
    auto driver = std::make_shared<Always>();
    EXPECT_EQ(win::SetMessageBoxDriver(driver), driver);
    EXPECT_EQ(win::GetMessageBoxDriver(), driver);
    EXPECT_EQ(Box(MB_ABORTRETRYIGNORE, "Błąd zapisu"), IDIGNORE);
    EXPECT_EQ(driver->seen, "Błąd zapisu");
    EXPECT_TRUE(recorder->Shown().empty());

    auto fresh = std::dynamic_pointer_cast<win::MessageBoxRecorder>(win::SetMessageBoxDriver(nullptr));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, recorder);
    EXPECT_EQ(Box(MB_YESNO), IDYES);
    EXPECT_EQ(fresh->Shown().size(), 1u);
}
