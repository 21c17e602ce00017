// The clipboard: the class library's text round trip, the Windows calls under it, one thread at
// a time, the text formats converted into each other, blocks freed with the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "vcl/clipbrd.h"
#include "win/errors.h"
#include "win/strings.h"

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::ResetClipboard();
        blocks = win::GlobalBlockCount();
    }
    void TearDown() override
    {
        win::ResetClipboard();
        EXPECT_EQ(win::GlobalBlockCount(), blocks);
    }
    int blocks = 0;
};

TEST_F(ClipboardTest, TextPutOnTheClipboardIsReadBack)
{
    EXPECT_EQ(Clipboard()->AsText(), "");
    EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
    Clipboard()->SetAsText("Suma: 1\u00A0234,50 zł");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->AsText(), "Suma: 1\u00A0234,50 zł");
    Clipboard()->SetTextBuf(u"Łódź");
    EXPECT_EQ(Clipboard()->AsText(), "Łódź");
    char16_t buffer[4];
    EXPECT_EQ(Clipboard()->GetTextBuf(buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"Łód");
    Clipboard()->Clear();
    EXPECT_EQ(Clipboard()->AsText(), "");
    EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST_F(ClipboardTest, TheWindowsCallsNeedTheClipboardOpenAndItTakesTheBlock)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(block), u"ab", 6);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());

    HWND owner = reinterpret_cast<HWND>(0x1234);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
    // The ANSI text is made from the UTF-16 text on request, in the ANSI code page.
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "ab");
    GlobalUnlock(ansi);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(CountClipboardFormats(), 2);
}

TEST_F(ClipboardTest, AnsiTextBecomesUnicodeText)
{
    std::string bytes = win::Utf8ToCodePage("zażółć", CP_ACP);
    HGLOBAL block = GlobalAlloc(GHND, bytes.size() + 1);
    std::memcpy(GlobalLock(block), bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "zażółć");
}

TEST_F(ClipboardTest, AnotherThreadCannotOpenTheClipboardWhileItIsOpen)
{
    Clipboard()->Open();
    BOOL opened = TRUE;
    DWORD error = 0;
    std::thread other([&] {
        opened = OpenClipboard(nullptr);
        error = GetLastError();
    });
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // Opens nest: the clipboard stays open until the last Close.
    Clipboard()->Open();
    Clipboard()->SetAsText("x");
    Clipboard()->Close();
    std::thread again([&] { opened = OpenClipboard(nullptr); });
    again.join();
    EXPECT_FALSE(opened);
    Clipboard()->Close();
    std::thread last([&] {
        opened = OpenClipboard(nullptr);
        std::string text;
        if (HANDLE h = GetClipboardData(CF_TEXT))
            text = static_cast<const char*>(GlobalLock(h));
        EXPECT_EQ(text, "x");
        CloseClipboard();
    });
    last.join();
    EXPECT_TRUE(opened);
}

TEST_F(ClipboardTest, GlobalBlocksAreCheckedHandles)
{
    HGLOBAL block = GlobalAlloc(GPTR, 3);
    EXPECT_EQ(GlobalSize(block), 3u);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(p[0] | p[1] | p[2], 0);
    EXPECT_TRUE(GlobalLock(block) != nullptr);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(block), nullptr);
}

}  // namespace
