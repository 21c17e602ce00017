// The busy lock: the main window disabled and both cursors the hourglass while it lives, all of
// it restored on every way out, and nothing done when the main window is missing or disabled.
#include <stdexcept>

#include <gtest/gtest.h>

#include "Tautoreleaselock.h"
#include "vcl/scripted_driver.h"

namespace {

class BusyLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousMain = Application->MainForm();
        previousCursor = Screen->Cursor();
        main = New<TForm>(nullptr);
        main->SetCursor(crIBeam);
        Screen->SetCursor(crHandPoint);
        Application->SetMainForm(main);
    }
    void TearDown() override
    {
        if (main)
            main->Free();
        Application->SetMainForm(previousMain);
        Screen->SetCursor(previousCursor);
        SetInteractionDriver(nullptr);
    }
    void ExpectUnlocked()
    {
        EXPECT_TRUE(main->Enabled());
        EXPECT_EQ(main->Cursor(), crIBeam);
        EXPECT_EQ(Screen->Cursor(), crHandPoint);
    }

    TForm* previousMain = nullptr;
    TCursor previousCursor = crDefault;
    TForm* main = nullptr;
};

TEST_F(BusyLockTest, DisablesTheMainWindowAndShowsTheHourglassWhileItLives)
{
    main->Show();
    {
        TAutoReleaseLock lock;
        EXPECT_TRUE(lock.Active());
        EXPECT_FALSE(main->Enabled());
        EXPECT_FALSE(IsWindowEnabled(main->Handle()));
        EXPECT_EQ(main->Cursor(), crHourGlass);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    ExpectUnlocked();
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
}

TEST_F(BusyLockTest, AnExceptionInTheGuardedBlockStillRestoresEverything)
{
    EXPECT_THROW(
        {
            TAutoReleaseLock lock;
            throw EDatabaseError("wydruk przerwany");
        },
        EDatabaseError);
    ExpectUnlocked();
    EXPECT_THROW(
        {
            TAutoReleaseLock lock;
            throw std::runtime_error("inny błąd");
        },
        std::runtime_error);
    ExpectUnlocked();
}

TEST_F(BusyLockTest, OnlyTheOutermostOfNestedLocksActs)
{
    {
        TAutoReleaseLock outer;
        {
            TAutoReleaseLock inner;
            EXPECT_FALSE(inner.Active());
        }
        // The inner one gave nothing back: the outer lock still holds.
        EXPECT_FALSE(main->Enabled());
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_EQ(main->Cursor(), crHourGlass);
    }
    ExpectUnlocked();
}

TEST_F(BusyLockTest, AMainWindowDisabledAlreadyIsLeftAlone)
{
    main->SetEnabled(false);
    {
        TAutoReleaseLock lock;
        EXPECT_FALSE(lock.Active());
        EXPECT_EQ(Screen->Cursor(), crHandPoint);
        EXPECT_EQ(main->Cursor(), crIBeam);
    }
    EXPECT_FALSE(main->Enabled());
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
}

TEST_F(BusyLockTest, InsideAModalDialogTheLockDoesNothing)
{
    main->Show();
    main->Handle();  // a shown form has its window
    auto driver = UseScriptedDriver();
    bool active = true;
    TCursor cursorInside = crDefault;
    driver->OnModal("", [&](TCustomForm* dialog) {
        TAutoReleaseLock lock;  // the dialog has disabled the main window
        active = lock.Active();
        cursorInside = Screen->Cursor();
        dialog->SetModalResult(mrOk);
        return true;
    });
    TOwned<TForm> dialog(New<TForm>(nullptr));
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(active);
    EXPECT_EQ(cursorInside, crHandPoint);
    ExpectUnlocked();
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
}

TEST_F(BusyLockTest, WithoutAMainWindowTheLockDoesNothing)
{
    Application->SetMainForm(nullptr);
    {
        TAutoReleaseLock lock;
        EXPECT_FALSE(lock.Active());
        EXPECT_EQ(Screen->Cursor(), crHandPoint);
    }
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
}

TEST_F(BusyLockTest, AMainWindowGoneBeforeTheReleaseIsNotTouched)
{
    {
        TAutoReleaseLock lock;
        EXPECT_TRUE(lock.Active());
        main->Free();
        main = nullptr;
        EXPECT_EQ(Application->MainForm(), nullptr);
    }
    // Nothing to restore without a main window; the screen cursor stays as the lock left it.
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
}

}  // namespace
