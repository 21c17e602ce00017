// Column value filters and the sort order, through the filter collector: creating the filters,
// opening their drop-downs and committing them, re-applying them and refreshing what depends on
// the visible rows, switching the column filters off, the default sort column.
//
// The other modules' list windows that sort a "numer" column year first are not windows of this
// module, so no filter here sorts that way.
#include "ramka/ramka_lista_fr.h"

#include <algorithm>

namespace {

// The key code that no handler acts on: a swallowed key.
constexpr WORD kSwallowedKey = 0xFFFF;
constexpr WORD kEnter = 13;

void MarkForRefresh(TComboFiltr* filter)
{
    if (filter->refreshMode == 0)
        filter->refreshMode = filter->active ? 2 : 1;
}

}  // namespace

void Tramka_lista_frame::CreateColumnFilters()
{
    filterCollector->DeleteFilters();
    TDBGridColumns* columns = ListaGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        const String fieldName = column->FieldName();
        const bool rowMark = fieldName == kRowMarkField;
        TField* field = column->Field();
        const TFieldType type = rowMark ? ftBoolean : field ? field->DataType() : ftUnknown;
        auto* filter = new TComboFiltr(fieldName, type, ListaGrid, yesText, noText, false, filterCollector.get());
        filter->onCommit = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
            ComboFiltrMouseUp(sender, button, shift, x, y);
        };
        filter->checkBoxColumn = checkBoxColumns.IndexOf(fieldName) >= 0;
        if (!rowMark && field && (field->Calculated() || field->FieldKind() == fkLookup))
            filter->filterable = false;
        if (unfilteredColumns.IndexOf(fieldName) >= 0)
            filter->filterable = false;
        filterCollector->filters.push_back(filter);
    }
}

void Tramka_lista_frame::CloseFilterDropDowns()
{
    for (TComboFiltr* filter : filterCollector->filters)
        if (filter->DropDownVisible()) {
            filter->RollbackChecks();
            filter->HideDropDown();
        }
}

bool Tramka_lista_frame::OpenFilterDropDown(int columnIndex)
{
    auto& filters = filterCollector->filters;
    if (columnIndex < 0 || columnIndex >= static_cast<int>(filters.size()) ||
        columnIndex >= ListaGrid->Columns()->Count())
        return false;
    TComboFiltr* filter = filters[static_cast<std::size_t>(columnIndex)];
    if (!filter || !filter->filterable || !Lista->Active())
        return false;
    const bool rebuilt = filter->refreshMode == 1;
    filter->LoadValues(Lista, Ramka(), filterCollector->imageList);
    const TRect title = ListaGrid->CellRect(ListaGrid->DataToRawColumn(columnIndex), 0);
    filter->PlaceDropDown(title.Right);
    filter->ShowDropDown(!filter->DropDownVisible());
    if (rebuilt)
        filter->checkList->Perform(WM_VSCROLL, SB_TOP, 0);
    return true;
}

void Tramka_lista_frame::ComboFiltrMouseUp(TObject* sender, TMouseButton, TShiftState, int, int)
{
    auto* control = dynamic_cast<TControl*>(sender);
    if (!control)
        return;
    if (control->Parent())
        control->Parent()->Hide();
    auto& filters = filterCollector->filters;
    auto found = std::find_if(filters.begin(), filters.end(),
                              [control](const TComboFiltr* f) { return f->checkList == control; });
    if (found == filters.end())
        return;
    TComboFiltr* filter = *found;

    const std::size_t count = static_cast<std::size_t>(std::count_if(
        filter->allItems.begin(), filter->allItems.end(), [](const TComboFiltr::item* v) { return v->checked; }));
    if (count == 0 || count == filter->allItems.size()) {
        // No value or every value checked: the filter narrows nothing.
        if (filter->active) {
            filter->SetActive(false);
            const int order = filter->applyOrder;
            filter->applyOrder = 0;
            for (TComboFiltr* other : filters) {
                MarkForRefresh(other);
                if (other->applyOrder > order)
                    --other->applyOrder;
            }
        }
        if (TComboFiltr* last = filterCollector->LastAppliedFilter())
            last->SetPresentInOthers(true);
        filterCollector->Apply();
    } else {
        const int top = filterCollector->HighestApplyOrder();
        if (filter->active) {
            // Already on: it becomes the newest.
            const int order = filter->applyOrder;
            for (TComboFiltr* other : filters)
                if (other->applyOrder > order)
                    --other->applyOrder;
            filter->applyOrder = top;
        } else {
            filter->SetActive(true);
            filter->applyOrder = top + 1;
        }
        for (TComboFiltr* other : filters)
            if (other != filter)
                MarkForRefresh(other);
    }

    if (Lista->Active()) {
        ApplyColumnFilters();
        ListaGrid->SetHeight(ListaGrid->Height() + 1);
        ListaGrid->SetHeight(ListaGrid->Height() - 1);
        ListaGrid->Repaint();
    }
}

void Tramka_lista_frame::ComboFiltrClick(TObject* sender)
{
    if (auto* control = dynamic_cast<TControl*>(sender))
        control->Hide();
}

void Tramka_lista_frame::ComboFiltrExit(TObject* sender)
{
    if (auto* control = dynamic_cast<TControl*>(sender))
        control->Hide();
}

void Tramka_lista_frame::ComboFiltrKeyDown(TObject* sender, WORD& key, TShiftState)
{
    if (key != kEnter)
        return;
    key = kSwallowedKey;
    ComboFiltrMouseUp(sender, mbLeft, TShiftState(), 0, 0);
}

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

// The title-click sorting of the grid and the default sort share it.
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
