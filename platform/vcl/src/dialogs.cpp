#include "vcl/dialogs.h"

#include "vcl/driver.h"
#include "vcl/typinfo.h"
#include "win/msgbox.h"
#include "win/shell.h"
#include "win/strings.h"

namespace {

constexpr UINT MB_HELP = 0x00004000;

HWND DialogOwner() { return Application ? Application->Handle() : nullptr; }

int Box(const String& text, const String& caption, UINT flags)
{
    return MessageBoxW(DialogOwner(), win::Utf8ToUtf16(text).c_str(), win::Utf8ToUtf16(caption).c_str(), flags);
}

bool IsAbsolute(const String& name)
{
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
}

}  // namespace

// ---- TCommonDialog ----

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

TCommonDialog::~TCommonDialog() = default;

bool TCommonDialog::Execute()
{
    if (OnShow)
        OnShow(this);
    bool confirmed = false;
    try {
        confirmed = Run();
    } catch (...) {
        if (OnClose)
            OnClose(this);
        throw;
    }
    if (OnClose)
        OnClose(this);
    return confirmed;
}

bool TCommonDialog::Run() { return AskUser(); }

bool TCommonDialog::AskUser() { return GetInteractionDriver()->ExecuteDialog(this); }

// ---- TOpenDialog, TSaveDialog ----

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetDefaultExt(const String& ext)
{
    // The extension is kept without its dot, as the dialog takes it.
    defaultExt_ = !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext;
}

String TOpenDialog::DialogTitle() const { return title_.empty() ? String("Open") : title_; }

String TSaveDialog::DialogTitle() const { return Title().empty() ? String("Save As") : Title(); }

String TOpenDialog::FilterPatterns(int index) const
{
    if (index < 1)
        return {};
    // Descriptions and patterns alternate between the bars.
    std::vector<String> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = filter_.find('|', start);
        parts.push_back(filter_.substr(start, bar == String::npos ? String::npos : bar - start));
        if (bar == String::npos)
            break;
        start = bar + 1;
    }
    std::size_t at = static_cast<std::size_t>(index) * 2 - 1;
    return at < parts.size() ? parts[at] : String();
}

String TOpenDialog::CompleteName(const String& name) const
{
    String full = name;
    if (!IsAbsolute(full) && !initialDir_.empty())
        full = IncludeTrailingPathDelimiter(initialDir_) + full;
    if (ExtractFileExt(full).empty() && !defaultExt_.empty()) {
        // The chosen filter's own extension wins over the default one, when it names one.
        String ext = defaultExt_;
        String patterns = FilterPatterns(filterIndex_);
        String first = patterns.substr(0, patterns.find(';'));
        if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find_first_of("*?", 2) == String::npos)
            ext = first.substr(2);
        full += "." + ext;
    }
    return full;
}

bool TOpenDialog::AcceptAnswer()
{
    if (fileName_.empty())
        return false;
    String name = ExtractFileName(fileName_);
    if (options_ & ofNoValidate)
        return true;
    if ((options_ & ofPathMustExist) && !ExtractFileDir(fileName_).empty() &&
        !DirectoryExists(ExtractFileDir(fileName_))) {
        Box(name + "\nPath does not exist.\nCheck the path and try again.", DialogTitle(), MB_OK | MB_ICONWARNING);
        return false;
    }
    bool exists = FileExists(fileName_);
    if (Saving()) {
        if (exists && (options_ & ofOverwritePrompt))
            return Box(name + " already exists.\nDo you want to replace it?", DialogTitle(),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
        return true;
    }
    if (!exists && (options_ & ofCreatePrompt))
        return Box(name + "\nThis file does not exist.\nDo you want to create it?", DialogTitle(),
                   MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (!exists && (options_ & ofFileMustExist)) {
        Box(name + "\nFile not found.\nCheck the file name and try again.", DialogTitle(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool TOpenDialog::Run()
{
    String proposed = fileName_;
    for (;;) {
        fileName_ = proposed;
        files_->Clear();
        if (!AskUser()) {
            fileName_ = proposed;
            files_->Clear();
            return false;
        }
        if (files_->Count() > 0 && (options_ & ofAllowMultiSelect)) {
            for (int i = 0; i < files_->Count(); ++i)
                files_->Put(i, CompleteName(files_->Get(i)));
            fileName_ = files_->Get(0);
        } else {
            fileName_ = CompleteName(fileName_);
            files_->Clear();
            files_->Add(fileName_);
        }
        if (!AcceptAnswer())
            continue;
        String ext = ExtractFileExt(fileName_);
        if (!defaultExt_.empty() && !SameText(ext, "." + defaultExt_))
            options_ |= ofExtensionDifferent;
        else
            options_ &= ~ofExtensionDifferent;
        return true;
    }
}

// ---- TColorDialog ----

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), customColors_(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

// ---- message dialogs ----

void ShowMessage(const String& message) { MessageDlg(message, mtCustom, MsgDlgButtons({mbOK})); }

int MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    UINT flags = 0;
    if (buttons & (1 << mbHelp))
        flags |= MB_HELP;
    switch (buttons & ~(1 << mbHelp)) {
    case 0:
    case 1 << mbOK: flags |= MB_OK; break;
    case mbOKCancel: flags |= MB_OKCANCEL; break;
    case MsgDlgButtons({mbYes, mbNo}): flags |= MB_YESNO; break;
    case mbYesNoCancel: flags |= MB_YESNOCANCEL; break;
    case mbAbortRetryIgnore: flags |= MB_ABORTRETRYIGNORE; break;
    case MsgDlgButtons({mbRetry, mbCancel}): flags |= MB_RETRYCANCEL; break;
    default: throw EInvalidOperation("No message box has these buttons");
    }
    String caption;
    switch (type) {
    case mtWarning:
        caption = "Warning";
        flags |= MB_ICONWARNING;
        break;
    case mtError:
        caption = "Error";
        flags |= MB_ICONERROR;
        break;
    case mtInformation:
        caption = "Information";
        flags |= MB_ICONINFORMATION;
        break;
    case mtConfirmation:
        caption = "Confirm";
        flags |= MB_ICONQUESTION;
        break;
    case mtCustom: caption = Application ? Application->Title() : String(); break;
    }
    // The box's button ids and the modal results share their numbers.
    return Box(message, caption, flags);
}

// ---- published properties, and the shell's folder browser asking the driver ----

namespace {

struct DialogsInit {
    DialogsInit()
    {
        TPublisher<TOpenDialog>("TOpenDialog")
            .Text("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
            .Text("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
            .Text("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
            .Int("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex)
            .Text("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
            .Text("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
        TPublisher<TColorDialog>("TColorDialog").Color("Color", &TColorDialog::Color, &TColorDialog::SetColor);

        win::SetFolderBrowser([](const win::FolderBrowseRequest& request) {
            TOwned<TBrowseForFolderDialog> dialog(New<TBrowseForFolderDialog>(nullptr));
            dialog->SetTitle(request.title);
            dialog->SetFolder(request.selection);
            dialog->Flags = request.flags;
            dialog->OwnerWindow = request.owner;
            win::FolderBrowseAnswer answer;
            answer.chosen = dialog->Execute();
            answer.path = dialog->Folder();
            answer.fileSystem = dialog->FileSystemPath;
            return answer;
        });
    }
} dialogsInit;

}  // namespace
