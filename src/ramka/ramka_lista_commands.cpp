// Keeping the tool buttons, popup items and shortcuts in step with the list's state.
#include "ramka/ramka_lista_fr.h"

namespace {

// A frame on a tab sheet, or on no parent at all, is bound by the delete switch. The list windows
// of other modules that were bound as well are not windows of this module and are left out.
bool DeleteRightApplies(TWinControl* parent)
{
    return !parent || parent->ClassName() == "TTabSheet";
}

}  // namespace

// Works in passes: the buttons get their state from the list, later conditions only narrow it, and
// the popup items copy the result. With manageCommands off, nowy is simply enabled and the other
// buttons keep their state up to the steps after that block, which run in either case.
void Tramka_lista_frame::UpdateCommandState()
{
    const bool notEmpty = !Lista->IsEmpty();
    const bool gridEnabled = ListaGrid->Enabled();
    const bool writing = accessMode != 0;

    nowy->SetEnabled(true);
    if (manageCommands) {
        edycja->SetEnabled(notEmpty && gridEnabled && !editLocked);
        usun->SetEnabled(notEmpty && gridEnabled);
        zapisz->SetEnabled(notEmpty && gridEnabled && fullyLoaded);
        podglad->SetEnabled(notEmpty && gridEnabled);
        reset->SetEnabled(fullyLoaded);
        dostosuj_szerokosc->SetEnabled(fullyLoaded);

        // Each button is combined with its own current state, so read-only access can switch it
        // off but never back on.
        nowy->SetEnabled(nowy->Enabled() && writing);
        usun->SetEnabled(usun->Enabled() && writing);

        tbImportZPliku->SetEnabled(writing && fullyLoaded && Lista->Active());
        tbExportDoPliku->SetEnabled(fullyLoaded && Lista->Active());

        // The switch can only take the right away; a button already off stays off whatever it
        // says.
        if (!hideListTools && DeleteRightApplies(Parent()))
            usun->SetEnabled(usun->Enabled() && GetSwitch("upr_usun_rekord", "Yrb"));

        // The copies come after the last narrowing above; made earlier, the popup would offer
        // commands the toolbar refuses.
        pnowy->SetEnabled(nowy->Enabled());
        pedycja->SetEnabled(edycja->Enabled());
        pusun->SetEnabled(usun->Enabled());
        pzapisz->SetEnabled(zapisz->Enabled());
        ppodglad->SetEnabled(podglad->Enabled());
        pwidoczne->SetEnabled(widoczne->Enabled());

        pZaznaczAll->SetEnabled(notEmpty && gridEnabled);
        pOdznaczAll->SetEnabled(notEmpty && gridEnabled);

        nkopiowanie->SetEnabled(nowy->Enabled() && edycja->Enabled());
        pKopiowanie->SetEnabled(nkopiowanie->Enabled());
    }

    // The count is tested first so that element 0 is not read from an empty list. The mark
    // commands show only when the row mark field is the first check box column.
    const bool marksShown =
        checkBoxColumns.Count() > 0 && checkBoxColumns[0] == kRowMarkField && rowMarksEnabled;
    pZaznaczAll->SetVisible(marksShown);
    pOdznaczAll->SetVisible(marksShown);
    NZaznaczKreska->SetVisible(marksShown);

    // A disabled grid switches off the tool buttons except those sitting directly on ToolBar1. The
    // popup items were copied before this, which is why their click handlers test the button
    // again.
    if (!gridEnabled)
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* component = Components(i);
            // The exact class name is what makes the static_cast below valid.
            if (component->ClassName() != "TToolButton")
                continue;
            auto* button = static_cast<TToolButton*>(component);
            if (!(button->Parent() && button->Parent()->Name() == "ToolBar1"))
                button->SetEnabled(false);
        }

    DropHiddenShortcuts();
    CheckSystemRowDelete();
    // Has to follow the enabling above, because the automatic fit does nothing while
    // dostosuj_szerokosc is disabled.
    FitColumnWidthsOnce();
}

void Tramka_lista_frame::DropHiddenShortcuts()
{
    for (TMenuItem* item : {pzapisz, ppodglad})
        if ((!item->Visible() || !item->Enabled()) && item->ShortCut() != 0)
            item->SetShortCut(0);
}

void Tramka_lista_frame::CheckSystemRowDelete()
{
    // The flag is tested before the field is read: FieldByName raises an exception on a list
    // without a "system" column.
    if (!hasSystemRows || Lista->IsEmpty())
        return;
    if (Lista->FieldByName("system")->AsString() == "1") {
        usun->SetEnabled(false);
        pusun->SetEnabled(false);
    } else {
        usun->SetEnabled(accessMode != 0);
        pusun->SetEnabled(accessMode != 0);
    }
}

// The popup handlers run the command through its tool button and ask that button's state at the
// moment of the click, so an item left enabled does not start a command whose button is off.
void Tramka_lista_frame::pnowyClick(TObject*)
{
    if (nowy->Enabled() && nowy->Visible())
        nowy->Click();
}

void Tramka_lista_frame::pedycjaClick(TObject*)
{
    if (edycja->Enabled())
        edycja->Click();
}

void Tramka_lista_frame::pusunClick(TObject*)
{
    if (usun->Enabled())
        usun->Click();
}

void Tramka_lista_frame::pzapiszClick(TObject*)
{
    if (zapisz->Enabled())
        zapisz->Click();
}

void Tramka_lista_frame::ppodgladClick(TObject*)
{
    if (podglad->Enabled())
        podglad->Click();
}

void Tramka_lista_frame::pwidoczneClick(TObject*)
{
    if (widoczne->Enabled() && pwidoczne->Visible())
        widoczne->Click();
}
