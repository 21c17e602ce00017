// Column value filters and the sort order, through the filter collector: re-applying them and
// refreshing what depends on the visible rows, switching the column filters off, the default
// sort column.
#include "ramka/ramka_lista_fr.h"

#include <algorithm>

// Not built yet: no column gets a value filter (the drop-downs do not exist).
void Tramka_lista_frame::CreateColumnFilters() {}

void Tramka_lista_frame::ApplyColumnFilters()
{
    filterCollector->Apply();
    if (!filterCollector->AnyFilterActive()) {
        ListaGrid->SetHeight(ListaGrid->Height() + 1);
        ListaGrid->SetHeight(ListaGrid->Height() - 1);
    }
    if (!fullyLoaded)
        rowMarks.Clear();
    UpdateCommandState();
    typeAheadText.clear();
    ShowRecordCount();
    if (UsesClientSummaries())
        CalculateSummaries();
}

void Tramka_lista_frame::usunfiltryClick(TObject*)
{
    filterCollector->ClearAll();
    if (Lista->Active()) {
        ApplyColumnFilters();
        ListaGrid->Repaint();
    }
}

void Tramka_lista_frame::SetDefaultSortColumn()
{
    if (!defaultSortOn)
        return;
    std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
    TDBGridColumns* columns = ListaGrid->Columns();
    int index = -1;
    for (int i = 0; i < columns->Count() && index < 0; ++i) {
        TColumn* column = columns->Items(i);
        if (defaultSortField.empty() ? column->Visible() : column->FieldName() == defaultSortField)
            index = i;
    }
    if (index < 0)
        return;
    const String fieldName = columns->Items(index)->FieldName();
    sortDirection = 1;
    filterCollector->sortText = BuildSortText(fieldName);
    filterCollector->sortField = fieldName;
    sortColumnIndex = index;
    if (index < static_cast<int>(selectedColumns.size()))
        selectedColumns[static_cast<std::size_t>(index)] = 1;
}

// Belongs with the title-click sorting of the grid, whose other operations are not built yet.
String Tramka_lista_frame::BuildSortText(const String& fieldName)
{
    const String direction = sortDirection != 0 ? " ASC" : " DESC";
    String text;
    bool matched = false;
    for (int i = 0; i < sortExpressions.Count(); ++i) {
        // "field;expression": exactly two lines once ";" becomes a line break.
        std::vector<String> lines;
        String rest = sortExpressions[i];
        for (std::size_t at; (at = rest.find(';')) != String::npos; rest.erase(0, at + 1))
            lines.push_back(rest.substr(0, at));
        if (!rest.empty())
            lines.push_back(rest);
        if (lines.size() != 2 || lines[0] != fieldName)
            continue;
        text = (matched ? text + ", " + lines[1] : lines[1]) + direction;
        matched = true;
    }
    if (!matched)
        text = fieldName + direction;
    sortDirection = sortDirection != 0 ? 0 : 1;
    return text + ",id " + direction;
}

bool Tramka_lista_frame::HasOwnerNamed(TComponent* component, const String& name)
{
    auto* control = dynamic_cast<TControl*>(component);
    for (TWinControl* parent = control ? control->Parent() : nullptr; parent; parent = parent->Parent())
        if (SameText(parent->Name(), name))
            return true;
    return false;
}
