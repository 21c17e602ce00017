// Window translation: the texts, positions, sizes and visibility of a window's components from
// the host's translation rows, for users whose language is not Polish.
#include "ado/adodb.h"
#include "shared/funkcje.h"
#include "vcl/typinfo.h"

namespace {

bool IsFrameClass(const TComponent* component) { return component->ClassName().find("frame") != String::npos; }

// The name a window's own rows carry: its component name without a trailing "_digits" (several
// windows of one class are told apart that way).
String OwnWindowName(const String& name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits < name.size() && digits > 0 && name[digits - 1] == '_')
        return name.substr(0, digits - 1);
    return name;
}

// A text for a client-side filter literal: the quote doubled, as the filter syntax wants. The
// window names come from the database, not from the program.
String FilterLiteral(const String& text) { return "'" + StringReplace(text, "'", "''", rfReplaceAll) + "'"; }

struct TTranslationRow {
    String component;
    String text;
    String property;
    TField* left;
    TField* top;
    TField* height;
    TField* width;
    TField* visible;
};

// A component of a row: owned by the window, else owned by one of the window's frames.
TComponent* FindRowComponent(TComponent* target, const String& name)
{
    if (TComponent* found = target->FindComponent(name))
        return found;
    for (int i = 0; i < target->ComponentCount(); ++i) {
        TComponent* owned = target->Components(i);
        if (!IsFrameClass(owned))
            continue;
        if (TComponent* found = owned->FindComponent(name))
            return found;
    }
    return nullptr;
}

bool NamesOwnedFrame(TComponent* target, const TComponent* found)
{
    for (int i = 0; i < target->ComponentCount(); ++i) {
        TComponent* owned = target->Components(i);
        if (IsFrameClass(owned) && owned->Name() == found->Name())
            return true;
    }
    return false;
}

void SetIfPresent(TComponent* component, const char* property, const TField* value)
{
    if (!value->IsNull())
        SetPropValue(component, property, value->AsString());
}

// Conversion errors and everything that is not a property error pass on and end the translation.
void ApplyRow(TComponent* target, const String& ownName, const TTranslationRow& row, bool ancestorRows)
{
    TComponent* found = row.component.empty() ? nullptr : FindRowComponent(target, row.component);
    const bool frameRow = found ? NamesOwnedFrame(target, found) : IsFrameClass(target);
    // A frame's caption belongs to the designer, never to the window.
    const bool skipText = frameRow && SameText(row.property, "Caption");
    const String text = StringReplace(StringReplace(row.text, "%n", "\n", rfReplaceAll), "%s", " ", rfReplaceAll);

    if (found) {
        if (!ancestorRows) {
            try {
                SetIfPresent(found, "Left", row.left);
                SetIfPresent(found, "Top", row.top);
                SetIfPresent(found, "Height", row.height);
                SetIfPresent(found, "Width", row.width);
                if (!row.visible->IsNull())
                    SetPropValue(found, "Visible", row.visible->AsInteger() == 1 ? "True" : "False");
            } catch (const EPropertyError&) {
            }
        }
        if (!skipText && !found->InheritsFrom("TListView")) {
            try {
                SetPropValue(found, row.property, text);
            } catch (const EPropertyError&) {
            }
        }
        return;
    }
    if (row.component != ownName)
        return;
    if (!skipText) {
        try {
            SetPropValue(target, row.property, text);
        } catch (const std::exception&) {
        }
    }
    if (frameRow || ancestorRows)
        return;
    try {
        // An MDI child takes its size from the host's main window.
        if (GetOrdProp(target, "FormStyle") != fsMDIChild) {
            SetIfPresent(target, "ClientHeight", row.height);
            SetIfPresent(target, "ClientWidth", row.width);
        }
    } catch (const EPropertyError&) {
    }
}

void Translate(const String& moduleName, TComponent* target)
{
    SetSearchEditHints(target);
    ApplyFormStyle(target);
    if (GetUserLanguageCode() == "pl")
        return;

    TOwned<TADOStoredProc> rows(New<TADOStoredProc>(nullptr));
    TOwned<TADOQuery> windows(New<TADOQuery>(nullptr));
    rows->SetParamCheck(false);
    windows->SetParamCheck(false);
    TADOConnection* connection = GetHostConnection();
    if (!connection)
        return;
    rows->SetConnection(connection);
    windows->SetConnection(connection);

    rows->SetProcedureName("PPobTlumacz;1");
    TParameters* params = rows->Parameters();
    TParameter* p = params->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
    p->SetPrecision(10);
    p = params->CreateParameter("@id_jezyka", ftInteger, pdInput, 0, Variant(GetUserLanguageId()));
    p->SetPrecision(10);
    p->SetAttributes(paNullable);
    p = params->CreateParameter("@nazwa_dll", ftWideString, pdInput, 50, Variant(moduleName));
    p->SetAttributes(paNullable);
    rows->Open();
    if (rows->IsEmpty())
        return;

    windows->SQL()->SetText("select distinct formularz from element where nazwa_dll like '" + moduleName + "'");
    windows->Open();
    const TTranslationRow fields{String(),
                                 String(),
                                 String(),
                                 rows->FieldByName("left_"),
                                 rows->FieldByName("top_"),
                                 rows->FieldByName("height_"),
                                 rows->FieldByName("width_"),
                                 rows->FieldByName("visible_")};
    const String name = target->Name();
    const String ownName = OwnWindowName(name);
    for (windows->First(); !windows->Eof(); windows->Next()) {
        const String window = windows->FieldByName("formularz")->AsString();
        const bool ancestorRows = "T" + window == target->ClassParentName();
        const bool forTarget = (!name.empty() && window.find(name) != String::npos) || ancestorRows ||
                               "T" + window == target->ClassName();
        if (!forTarget)
            continue;
        rows->SetFiltered(false);
        rows->SetFilter("formularz like " + FilterLiteral(window));
        rows->SetFiltered(true);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TTranslationRow row = fields;
            row.component = rows->FieldByName("komponent")->AsString();
            row.text = rows->FieldByName("tresc")->AsString();
            row.property = rows->FieldByName("wlasciwosc")->AsString();
            ApplyRow(target, ownName, row, ancestorRows);
        }
    }
}

}  // namespace

void TranslateForm(const String& moduleName, TComponent* target)
{
    if (!target)
        return;
    try {
        Translate(moduleName, target);
    } catch (const std::exception&) {
        // Translation never stands in a window's way: what was changed stays changed.
    }
}
