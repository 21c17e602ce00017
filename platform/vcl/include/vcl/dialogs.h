// The common dialogs (open, save, colour, and the shell's folder browser as a dialog object) and
// the simple message dialogs. Nothing is drawn: Execute asks the interaction driver
// (vcl/driver.h), which fills the dialog's fields as the user's answer; message dialogs are
// message boxes (win/msgbox.h), which the driver answers as well.
//
// The file dialogs check the answer as Windows' dialogs do: a name without an extension gets the
// default one, ofFileMustExist / ofPathMustExist / ofCreatePrompt / ofOverwritePrompt ask or warn
// in a message box titled with the dialog's title, and a refused answer asks the user again.
#pragma once

#include <initializer_list>

#include "vcl/forms.h"
#include "vcl/graphics.h"

class TCommonDialog : public TComponent {
    KYV_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* owner);
    ~TCommonDialog() override;

    // Shows the dialog modally (OnShow, the user's answer, OnClose); true when the user confirmed,
    // with the dialog's fields holding the answer.
    bool Execute();
    // The title the dialog shows: its own, else the system's default for its kind.
    virtual String DialogTitle() const { return ""; }

    int HelpContext = 0;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // What the dialog does while it is up; the default asks the driver once.
    virtual bool Run();
    // One question to the interaction driver.
    bool AskUser();
};

enum TOpenOption {
    ofReadOnly = 1 << 0,
    ofOverwritePrompt = 1 << 1,
    ofHideReadOnly = 1 << 2,
    ofNoChangeDir = 1 << 3,
    ofShowHelp = 1 << 4,
    ofNoValidate = 1 << 5,
    ofAllowMultiSelect = 1 << 6,
    ofExtensionDifferent = 1 << 7,
    ofPathMustExist = 1 << 8,
    ofFileMustExist = 1 << 9,
    ofCreatePrompt = 1 << 10,
    ofShareAware = 1 << 11,
    ofNoReadOnlyReturn = 1 << 12,
    ofNoTestFileCreate = 1 << 13,
    ofNoNetworkButton = 1 << 14,
    ofNoLongNames = 1 << 15,
    ofOldStyleDialog = 1 << 16,
    ofNoDereferenceLinks = 1 << 17,
    ofEnableIncludeNotify = 1 << 18,
    ofEnableSizing = 1 << 19,
    ofDontAddToRecent = 1 << 20,
    ofForceShowHidden = 1 << 21
};
using TOpenOptions = int;  // a set of TOpenOption bits

class TOpenDialog : public TCommonDialog {
    KYV_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;

    // The chosen file (full path after Execute); before Execute, the name the dialog proposes.
    const String& FileName() const { return fileName_; }
    void SetFileName(const String& name) { fileName_ = name; }
    // With ofAllowMultiSelect every chosen file; otherwise FileName alone.
    TStrings* Files() const { return files_.get(); }
    // Without the dot: "csv".
    const String& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const String& ext);
    // Pairs of description and patterns: "Text (csv)|*.csv|Web page (html)|*.html".
    const String& Filter() const { return filter_; }
    void SetFilter(const String& filter) { filter_ = filter; }
    // 1-based index of the chosen filter pair.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const String& InitialDir() const { return initialDir_; }
    void SetInitialDir(const String& dir) { initialDir_ = dir; }
    const String& Title() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions options) { options_ = options; }

    String DialogTitle() const override;
    // The patterns of filter pair `index` (1-based), "" when there is no such pair.
    String FilterPatterns(int index) const;

protected:
    bool Run() override;
    // Checks one answer; false asks the user again.
    virtual bool AcceptAnswer();
    // Completes a name as the dialog does: the folder shown, the default extension.
    String CompleteName(const String& name) const;
    // Whether the dialog saves (the overwrite check) or opens (the existence checks).
    virtual bool Saving() const { return false; }

private:
    String fileName_;
    std::unique_ptr<TStringList> files_;
    String defaultExt_;
    String filter_;
    int filterIndex_ = 1;
    String initialDir_;
    String title_;
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
    KYV_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    String DialogTitle() const override;

protected:
    bool Saving() const override { return true; }
};

enum TColorDialogOption { cdFullOpen = 1, cdPreventFullOpen = 2, cdShowHelp = 4, cdSolidColor = 8, cdAnyColor = 16 };
using TColorDialogOptions = int;

class TColorDialog : public TCommonDialog {
    KYV_CLASS(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* owner);
    ~TColorDialog() override;
    // The colour proposed before Execute, the colour chosen after.
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions options) { options_ = options; }
    // "ColorA=$00FF8000" lines, as the dialog keeps its custom colours.
    TStrings* CustomColors() const { return customColors_.get(); }
    String DialogTitle() const override { return "Color"; }

private:
    TColor color_ = clBlack;
    TColorDialogOptions options_ = 0;
    std::unique_ptr<TStringList> customColors_;
};

// The shell's folder browser as the driver sees it (SHBrowseForFolderW of win/shell.h asks the
// user through one of these): the title, the browser's flags, the folder preselected; the driver
// sets Folder to the user's choice, and FileSystemPath false for a folder outside the file system.
class TBrowseForFolderDialog : public TCommonDialog {
    KYV_CLASS(TBrowseForFolderDialog, TCommonDialog)
public:
    using TCommonDialog::TCommonDialog;
    const String& Title() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }
    const String& Folder() const { return folder_; }
    void SetFolder(const String& folder) { folder_ = folder; }
    String DialogTitle() const override { return title_.empty() ? String("Browse For Folder") : title_; }

    UINT Flags = 0;
    HWND OwnerWindow = nullptr;
    bool FileSystemPath = true;

private:
    String title_;
    String folder_;
};

// ---- message dialogs ----

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = int;  // a set of TMsgDlgBtn bits

constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons)
        set |= 1 << b;
    return set;
}
constexpr TMsgDlgButtons mbOKCancel = MsgDlgButtons({mbOK, mbCancel});
constexpr TMsgDlgButtons mbYesNoCancel = MsgDlgButtons({mbYes, mbNo, mbCancel});
constexpr TMsgDlgButtons mbAbortRetryIgnore = MsgDlgButtons({mbAbort, mbRetry, mbIgnore});

// The class library's simple message dialog: the text in a box titled with the application's
// title, with an OK button.
void ShowMessage(const String& message);
// A message box titled by its type ("Warning", "Error", "Information", "Confirm"; the
// application's title for mtCustom) with its type's icon; answers the button pressed as a modal
// result (mrYes, ...). The buttons must be a set a message box has (OK; OK, Cancel; Yes, No;
// Yes, No, Cancel; Abort, Retry, Ignore; Retry, Cancel; each optionally with Help), else
// EInvalidOperation.
int MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
