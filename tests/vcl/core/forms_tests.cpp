// Forms: showing, the close protocol, caFree through the message queue, modal runs through the
// interaction driver, timers in the modal loop, the default error handling.
#include <gtest/gtest.h>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/scripted_driver.h"
#include "win/clock.h"

namespace {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        clock = win::UseManualClock();
    }
    void TearDown() override
    {
        Application->ProcessMessages();
        win::SetClock(nullptr);
        SetInteractionDriver(nullptr);
    }
    std::shared_ptr<TScriptedDriver> driver;
    std::shared_ptr<win::ManualClock> clock;
};

TEST_F(FormTest, ShowingAFormAlreadyShownBringsItBackToTheFront)
{
    TOwned<TForm> first(New<TForm>(nullptr));
    TOwned<TForm> second(New<TForm>(nullptr));
    int shown = 0;
    first->OnShow = [&](TObject*) { ++shown; };
    first->Show();
    second->Show();
    ASSERT_EQ(Screen->ActiveForm(), second.get());
    first->Show();
    EXPECT_EQ(Screen->ActiveForm(), first.get());
    EXPECT_EQ(shown, 1) << "it was shown already";
}

TEST_F(FormTest, ShowFiresOnShowOnceAndMakesTheFormActive)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    int shown = 0;
    form->OnShow = [&](TObject*) { ++shown; };
    EXPECT_FALSE(form->Visible());
    form->Show();
    form->Show();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(Screen->ActiveForm(), form.get());
}

TEST_F(FormTest, ACloseQueryThatRefusesKeepsTheFormOpen)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    bool allow = false;
    int closes = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(closes, 0);
    allow = true;
    form->Close();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(closes, 1);
}

TEST_F(FormTest, CaFreeFreesTheFormOnlyOnceTheQueueIsDrained)
{
    TForm* form = New<TForm>(nullptr);
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    HWND handle = form->Handle();
    form->Show();
    form->Close();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(handle));
    Application->ProcessMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(FormTest, AnMdiChildIsVisibleAtOnceAndMinimisesOnClose)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetFormStyle(fsMDIChild);
    EXPECT_TRUE(form->Visible());
    form->Close();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    form->SetBorderIcons(biSystemMenu);
    TCloseAction seen = caHide;
    form->OnClose = [&](TObject*, TCloseAction& action) { seen = action; };
    form->Close();
    EXPECT_EQ(seen, caNone);
}

TEST_F(FormTest, AModalRunAnswersTheResultTheUserGave)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetName("pytanie_form");
    form->SetCaption("Pytanie");
    driver->EndModal("pytanie_form", mrOk);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Visible());
    auto shown = driver->ModalForms();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Pytanie");
    EXPECT_EQ(shown[0].modalResult, mrOk);
    EXPECT_TRUE(shown[0].scripted);
}

TEST_F(FormTest, AnUnscriptedModalFormEndsWithCancelAndIsRecorded)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_EQ(driver->ModalForms().size(), 1u);
    EXPECT_FALSE(driver->ModalForms()[0].scripted);
}

TEST_F(FormTest, TheCloseBoxEndsAModalRunWithCancelThroughTheCloseProtocol)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    int queries = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    driver->OnModal("", [](TCustomForm* f) {
        SendMessageW(f->Handle(), WM_CLOSE, 0, 0);
        return true;
    });
    driver->OnModal("", [](TCustomForm* f) {
        // Refused once: the form is still up and the user closes it again.
        EXPECT_TRUE(f->Visible());
        SendMessageW(f->Handle(), WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
}

TEST_F(FormTest, OtherFormsTakeNoInputWhileAModalFormIsUp)
{
    TOwned<TForm> main(New<TForm>(nullptr));
    main->Show();
    HWND mainHandle = main->Handle();
    TOwned<TForm> dialog(New<TForm>(nullptr));
    bool enabledDuring = true;
    driver->OnModal("", [&](TCustomForm* f) {
        enabledDuring = IsWindowEnabled(mainHandle) != FALSE;
        f->SetModalResult(mrOk);
        return true;
    });
    dialog->ShowModal();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(mainHandle));
}

TEST_F(FormTest, TimersFireInsideTheModalLoopOnTheManualClock)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TTimer* timer = New<TTimer>(form.get());
    timer->SetInterval(5000);
    int ticks = 0;
    timer->SetOnTimer([&](TObject*) {
        if (++ticks == 2)
            form->SetModalResult(mrRetry);
    });
    driver->LetRun("");
    std::uint64_t before = clock->TickMs();
    EXPECT_EQ(form->ShowModal(), mrRetry);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(clock->TickMs() - before, 10000u);
}

TEST_F(FormTest, ATimerWithoutAHandlerOrDisabledDoesNotRun)
{
    TOwned<TTimer> timer(New<TTimer>(nullptr));
    timer->SetInterval(100);
    int ticks = 0;
    clock->Advance(500);
    Application->ProcessMessages();
    timer->SetOnTimer([&](TObject*) { ++ticks; });
    timer->SetEnabled(false);
    clock->Advance(500);
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 0);
    timer->SetEnabled(true);
    clock->Advance(100);
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 1);
}

TEST_F(FormTest, AnExceptionEscapingAHandlerIsShownWithTheApplicationsTitleAndTheSilentAbortIsNot)
{
    Application->SetTitle("Marvex");
    TOwned<TForm> form(New<TForm>(nullptr));
    struct TRaising : TForm {
        using TForm::TForm;
        bool silent = false;
        void WndProc(TMessage& m) override
        {
            if (m.Msg == WM_USER + 7) {
                if (silent)
                    Abort();
                throw EConvertError("'x' is not a valid integer value");
            }
            TForm::WndProc(m);
        }
    };
    TOwned<TRaising> raising(New<TRaising>(nullptr));
    SendMessageW(raising->Handle(), WM_USER + 7, 0, 0);
    raising->silent = true;
    SendMessageW(raising->Handle(), WM_USER + 7, 0, 0);
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(boxes[0].caption, "Marvex");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
}

TEST_F(FormTest, TheClientAreaLiesInsideTheBorderAndCaption)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBorderStyle(bsSingle);
    form->SetClientWidth(377);
    form->SetClientHeight(111);
    EXPECT_EQ(form->ClientWidth(), 377);
    EXPECT_EQ(form->ClientHeight(), 111);
    EXPECT_GT(form->Width(), 377);
    EXPECT_GT(form->Height(), 111 + 10);
    form->SetBorderStyle(bsNone);
    EXPECT_EQ(form->ClientRect(), Rect(0, 0, form->Width(), form->Height()));
}

TEST_F(FormTest, TheMainFormPointerForgetsAFreedForm)
{
    TForm* previous = Application->MainForm();
    TForm* form = New<TForm>(nullptr);
    Application->SetMainForm(form);
    form->Free();
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->SetMainForm(previous);
}

}  // namespace
