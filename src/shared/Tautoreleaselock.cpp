#include "Tautoreleaselock.h"

#include "vcl/forms.h"

namespace {

// Enabled in the class library's sense and, once it has a window, at the window level too: a
// modal dialog disables the other windows without touching their controls' state.
bool MainWindowEnabled(TForm* main)
{
    return main->Enabled() && (!main->HandleAllocated() || IsWindowEnabled(main->Handle()));
}

}  // namespace

TAutoReleaseLock::TAutoReleaseLock()
{
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || !MainWindowEnabled(main))
        return;
    savedScreenCursor_ = Screen->Cursor();
    savedMainCursor_ = main->Cursor();
    Screen->SetCursor(crHourGlass);
    main->SetCursor(crHourGlass);
    main->SetEnabled(false);
    active_ = true;
}

TAutoReleaseLock::~TAutoReleaseLock()
{
    if (!active_ || !Application)
        return;
    TForm* main = Application->MainForm();
    if (!main)
        return;
    Screen->SetCursor(savedScreenCursor_);
    main->SetCursor(savedMainCursor_);
    main->SetEnabled(true);
}
