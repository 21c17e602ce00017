#include "shared/funkcje.h"

int AppMessageBox(const String& text, UINT flags, HWND owner)
{
    String caption = Application ? Application->Title() : String("Marvex");
    HWND boxOwner = Application ? Application->Handle() : nullptr;
    if (owner)
        boxOwner = owner;

    // The unattended report runner shows nothing: the text goes to its main window.
    if (Application && Application->MainForm() && IsReportRunnerHost()) {
        std::u16string wide = win::Utf8ToUtf16(text);
        COPYDATASTRUCT data;
        data.dwData = 0;
        data.cbData = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
        data.lpData = const_cast<char16_t*>(wide.c_str());
        SendMessageW(Application->MainForm()->Handle(), WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&data));
        return 1;
    }
    return MessageBoxW(boxOwner, win::Utf8ToUtf16(text).c_str(), win::Utf8ToUtf16(caption).c_str(), flags);
}

int AppMessageBoxHwnd(HWND owner, const String& text, UINT flags) { return AppMessageBox(text, flags, owner); }

int AppMessageBoxTopmost(const String& text, UINT flags) { return AppMessageBox(text, flags | MB_TOPMOST); }

int ShowErrorMessage(const String& text) { return AppMessageBox(text, MB_TOPMOST | MB_ICONERROR); }

int ShowWarningMessage(const String& text) { return AppMessageBox(text, MB_TOPMOST | MB_ICONWARNING); }

int ShowInfoMessage(HWND owner, const String& text)
{
    return AppMessageBoxHwnd(owner, text, MB_TOPMOST | MB_ICONINFORMATION);
}

String FormatSaveErrorMessage(int code)
{
    return GetResourceText("Resstrings_IDS_ZapisZmianBlad2") + " " + GetResourceText("Resstrings_IDS_NrBledu") + " " +
           IntToStr(code);
}

int ShowSaveErrorMessage(int code)
{
    return AppMessageBoxHwnd(Application ? Application->Handle() : nullptr, FormatSaveErrorMessage(code),
                             MB_ICONWARNING);
}
