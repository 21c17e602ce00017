// The locale stand-in and the keyboard state.
#include <gtest/gtest.h>

#include "core_support.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/locale.h"

using namespace core_test;

namespace {
std::string Info(LCTYPE type)
{
    WCHAR buffer[80];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 80);
    return n > 0 ? win::Utf16ToUtf8(std::u16string_view(buffer, n - 1)) : std::string("<failed>");
}
}  // namespace

TEST(WinLocale, PolishLocaleByDefault)
{
    EXPECT_EQ(Info(LOCALE_SDECIMAL), ",");
    EXPECT_EQ(Info(LOCALE_STHOUSAND), "\u00A0");
    EXPECT_EQ(Info(LOCALE_SDATE), ".");
    EXPECT_EQ(Info(LOCALE_STIME), ":");
    EXPECT_EQ(Info(LOCALE_SSHORTDATE), "dd.MM.yyyy");
    EXPECT_EQ(Info(LOCALE_IDEFAULTANSICODEPAGE), "1250");
    EXPECT_EQ(GetUserDefaultLCID(), 0x0415u);
}

TEST(WinLocale, BufferSizeQueryAndTooSmallBuffers)
{
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 11);
    WCHAR small[4];
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinLocale, TestsCanSwitchTheLocale)
{
    win::LocaleSettings english = win::PolishLocale();
    english.decimalSeparator = ".";
    english.thousandSeparator = ",";
    english.shortDateFormat = "M/d/yyyy";
    win::SetLocale(english);
    EXPECT_EQ(Info(LOCALE_SDECIMAL), ".");
    EXPECT_EQ(Info(LOCALE_SSHORTDATE), "M/d/yyyy");
    EXPECT_EQ(win::CurrentLocale().thousandSeparator, ",");
    win::SetLocale(win::PolishLocale());
    EXPECT_EQ(Info(LOCALE_SDECIMAL), ",");
}

TEST(WinKeyboard, KeyStateHasTheDownBitAndAToggleBitPerPress)
{
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    win::SetKeyDown(VK_CONTROL, true);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    short toggled = GetKeyState(VK_CONTROL) & 1;
    win::SetKeyDown(VK_CONTROL, true);  // held, not pressed again
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, toggled);
    win::SetKeyDown(VK_CONTROL, false);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, toggled);
    win::SetKeyDown(VK_CONTROL, true);
    win::SetKeyDown(VK_CONTROL, false);
    EXPECT_NE(GetKeyState(VK_CONTROL) & 1, toggled);

    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(256), 0);
    win::SetKeyDown(999, true);  // ignored
}

TEST(WinKeyboard, CharacterOfKeyFollowsShift)
{
    EXPECT_EQ(win::CharacterOfKey('Q'), u'q');
    EXPECT_EQ(win::CharacterOfKey(0xBD), u'-');
    win::SetKeyDown(VK_SHIFT, true);
    EXPECT_EQ(win::CharacterOfKey('Q'), u'Q');
    EXPECT_EQ(win::CharacterOfKey(0xBD), u'_');
    win::SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(win::CharacterOfKey(VK_DELETE), 0);
}

TEST(WinMouse, CursorPositionIsWhatWasSet)
{
    ASSERT_TRUE(SetCursorPos(120, -4));
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, -4);
    EXPECT_FALSE(GetCursorPos(nullptr));
}
