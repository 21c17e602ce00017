// The grid's mouse: clicks that mark rows (plain, Ctrl, Shift ranges, the row-mark column),
// column selection, title clicks that sort or open a column's value filter, column moves, and
// double-clicks that open the record or fit a column's width.
#include <algorithm>
#include <utility>

#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

// Ctrl or Shift whose key-up went to another window counts as released after this long.
constexpr double kModifierTimeout = 2.0 / 86400;
// Title clicks above this height (client y) count as the title row.
constexpr int kTitleRowHeight = 18;

SCheck CurrentKey(TDataSet* dataSet)
{
    if (!dataSet->Active())
        return SCheck();
    return SCheck(dataSet->FindField("id"), dataSet->FindField("guid"));
}

// Moves the entry at `from` to `to`, the ones between shifting by one toward `from`, as the
// grid moved its column.
template <class T>
void MoveEntry(std::vector<T>& entries, int from, int to)
{
    const int count = static_cast<int>(entries.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    T entry = std::move(entries[static_cast<std::size_t>(from)]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(entry));
}

}  // namespace

void Tramka_lista_frame::OpenCurrentRecord() { edycja->Click(); }

void Tramka_lista_frame::ListaGridCellClick(TColumn* column)
{
    CloseFilterDropDowns();
    if (inDoubleClick)
        return;

    busy = true;
    Lista->DisableControls();
    TScopeExit idle([this] { busy = false; });
    TScopeExit enable([this] { Lista->EnableControls(); });

    // The key-up of Ctrl or Shift may have gone to another window.
    if (lastKeyTime > 0 && double(Now()) - double(lastKeyTime) > kModifierTimeout)
        ctrlHeld = shiftHeld = false;

    const SCheck key = CurrentKey(Lista);
    const bool onMarkColumn = column && column->FieldName() == kRowMarkField;
    if (!key.IsEmpty() && rowMarksEnabled && (ctrlHeld || onMarkColumn)) {
        if (!anchorKey.IsEmpty()) {
            if (!ctrlHeld) {
                rowMarks.AddIfMissing(anchorKey, false);
                rowMarks.Toggle(anchorKey);
            }
            anchorKey.Clear();
        }
        rowMarks.AddIfMissing(key, false);
        rowMarks.Toggle(key);
    }

    anchorKey = key;
    if (!anchorKey.IsEmpty() && rowMarksEnabled && !ctrlHeld && !shiftHeld && !marksByCheckBoxOnly) {
        rowMarks.UncheckAll();
        rowMarks.Mark(key);
    } else {
        anchorKey.Clear();
    }

    if (!key.IsEmpty() && rowMarksEnabled && shiftHeld) {
        if (shiftRange.Add(Lista->RecNo(), key)) {
            // The walk moves the cursor: the scroll handlers must not see it.
            TDataSetNotifyEvent beforeScroll = std::exchange(Lista->BeforeScroll, nullptr);
            TDataSetNotifyEvent afterScroll = std::exchange(Lista->AfterScroll, nullptr);
            TScopeExit reattach([&] {
                Lista->BeforeScroll = std::move(beforeScroll);
                Lista->AfterScroll = std::move(afterScroll);
            });
            TBookmark clicked = Lista->GetBookmark();
            rowMarks.UncheckAll();
            const auto [from, to] = shiftRange.OrderedEnds();
            LocateByKey(Lista, from, "id");
            TField* idField = Lista->FindField("id");
            TField* guidField = Lista->FindField("guid");
            while (!Lista->Eof()) {
                const SCheck row(idField, guidField);
                rowMarks.AddIfMissing(row, false);
                rowMarks.Toggle(row);
                Lista->Next();
                if (row == to)
                    break;
            }
            LocateByKey(Lista, key, "id");

            // Back on the clicked row so that it keeps its place on screen.
            const TGridScrollInfo scroll = ListaGrid->VertScrollInfo();
            Lista->GotoBookmark(clicked);
            if (scroll.Page > 15) {
                const int n = ((ListaGrid->ClientHeight() - 20) / 2 - lastMouseY) / (highlightBottom - highlightTop + 1);
                // Back by what was moved: near an end of the list the move stops short.
                const int moved = Lista->MoveBy(n);
                TBookmark there = Lista->GetBookmark();
                Lista->GotoBookmark(there);
                Lista->FreeBookmark(there);
                Lista->MoveBy(-moved);
            }
            Lista->FreeBookmark(clicked);
        }
    } else {
        if (!key.IsEmpty() && rowMarksEnabled && !shiftHeld) {
            shiftRange.Reset();
            shiftRange.Add(Lista->RecNo(), key);
        }
        if (!key.IsEmpty() && !rowMarksEnabled && !marksByCheckBoxOnly) {
            rowMarks.UncheckAll();
            rowMarks.Mark(key);
        }
    }

    enable.Run();
    typeAheadText.clear();

    const int count = ListaGrid->Columns()->Count();
    if (static_cast<int>(selectedColumns.size()) < count)
        selectedColumns.resize(static_cast<std::size_t>(count), 0);
    const int index = column ? column->Index() : -1;
    if (index >= 0 && index < static_cast<int>(selectedColumns.size())) {
        auto& flag = selectedColumns[static_cast<std::size_t>(index)];
        if (ctrlHeld) {
            flag = flag ? 0 : 1;
            const auto first = std::find_if(selectedColumns.begin(), selectedColumns.end(),
                                             [](std::uint8_t on) { return on != 0; });
            if (first == selectedColumns.end())
                flag = 1;
            else if (!flag && first - selectedColumns.begin() < count)
                ListaGrid->SetSelectedField(ListaGrid->Columns()->Items(static_cast<int>(first - selectedColumns.begin()))->Field());
        } else {
            std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
            flag = 1;
        }
    }

    highlightTop = highlightBottom = 0;
    idle.Run();
    ListaGrid->Repaint();
    if (fullyLoaded)
        ShowRecordCount();
}

void Tramka_lista_frame::ListaGridMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    columnBorderDrag = false;
    FindRightEdgeColumn(highlightTop + 1);
    std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
    if (rightEdgeColumn >= 0 && rightEdgeColumn < static_cast<int>(selectedColumns.size()))
        selectedColumns[static_cast<std::size_t>(rightEdgeColumn)] = 1;
}

void Tramka_lista_frame::FindRightEdgeColumn(int y)
{
    rightEdgeColumn = -1;
    for (int x = ListaGrid->ClientWidth(); x > 0; x -= 2) {
        const TGridCoord cell = ListaGrid->MouseCoord(x, y);
        if (cell.X >= ListaGrid->FixedCols()) {
            rightEdgeColumn = ListaGrid->RawToDataColumn(cell.X);
            return;
        }
    }
    const TGridCoord cell = ListaGrid->MouseCoord(2, 2);
    if (cell.X >= ListaGrid->FixedCols())
        rightEdgeColumn = ListaGrid->RawToDataColumn(cell.X);
}

void Tramka_lista_frame::ListaGridColumnMoved(TObject*, int fromIndex, int toIndex)
{
    CloseFilterDropDowns();
    columnJustMoved = true;
    typeAheadText.clear();
    MoveEntry(selectedColumns, fromIndex, toIndex);
    MoveEntry(filterCollector->filters, fromIndex, toIndex);
    int& s = sortColumnIndex;
    if (toIndex <= s && s < fromIndex)
        ++s;
    else if (fromIndex < s && s <= toIndex)
        --s;
    else if (s == fromIndex)
        s = toIndex;
}

void Tramka_lista_frame::ListaGridDblClick(TObject*)
{
    if (!edycja->Visible())
        return;
    if (lastMouseY < kTitleRowHeight) {
        clickedFunnelField.clear();
        try {
            // Counted from the first column whatever the grid's horizontal scroll; a hidden
            // column takes no room on screen.
            TDBGridColumns* columns = ListaGrid->Columns();
            int right = 0;
            String fieldName;
            for (int i = 0; i < columns->Count(); ++i) {
                TColumn* column = columns->Items(i);
                if (!column->Visible())
                    continue;
                right += column->Width();
                if (right - 1 <= lastMouseX && lastMouseX <= right + 8) {
                    fieldName = column->FieldName();
                    break;
                }
            }
            if (!fieldName.empty())
                FitColumnWidths(fieldName);
        } catch (const std::exception&) {
            WriteDebugLog(__FILE__, "Tramka_lista_frame::ListaGridDblClick", __LINE__, "CATCH");
        }
        return;
    }
    if (!edycja->Enabled())
        return;
    inDoubleClick = true;
    TScopeExit done([this] { inDoubleClick = false; });
    OpenCurrentRecord();
    Application->ProcessMessages();
}

void Tramka_lista_frame::ListaGridTitleClick(TColumn* column)
{
    if (inDoubleClick || !column)
        return;
    try {
        std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
        const int index = column->Index();
        if (index < static_cast<int>(selectedColumns.size()))
            selectedColumns[static_cast<std::size_t>(index)] = 1;
        clickedFunnelField.clear();

        // The funnel sits at the right of each title; the columns count from the first shown.
        TDBGridColumns* columns = ListaGrid->Columns();
        const TGridCoord first = ListaGrid->MouseCoord(2, 2);
        int funnelColumn = -1;
        int sum = 0;
        for (int i = first.X >= 0 ? ListaGrid->RawToDataColumn(first.X) : columns->Count(); i < columns->Count(); ++i) {
            TColumn* c = columns->Items(i);
            if (!c->Visible())
                continue;
            sum += c->Width() + 1;
            if (sum - 19 <= lastMouseX && lastMouseX <= sum - 3) {
                funnelColumn = i;
                clickedFunnelField = c->FieldName();
                break;
            }
        }

        // A second click on the funnel of an open drop-down closes it (as its Cancel does).
        const auto& filters = filterCollector->filters;
        const bool wasOpen = funnelColumn >= 0 && funnelColumn < static_cast<int>(filters.size()) &&
                             filters[static_cast<std::size_t>(funnelColumn)]->DropDownVisible();
        CloseFilterDropDowns();

        if (funnelColumn >= 0) {
            if (!wasOpen && columnFiltersOn && clickedFunnelField != "rodzaj_faktury_sl")
                OpenFilterDropDown(funnelColumn);
        } else if (!columnJustMoved && column->FieldName() != kRowMarkField) {
            const String fieldName = column->FieldName();
            if (fieldName != filterCollector->sortField)
                sortDirection = 1;
            const String text = BuildSortText(fieldName);
            TField* field = Lista->FindField(fieldName);
            if (Lista->FindField("id") && (!field || !field->OnGetText || field->Tag == 1)) {
                filterCollector->sortText = text;
                filterCollector->sortField = fieldName;
                const SCheck key = CurrentKey(Lista);
                try {
                    filterCollector->Apply();
                } catch (const std::exception&) {
                    WriteDebugLog(__FILE__, "Tramka_lista_frame::ListaGridTitleClick", __LINE__, "CATCH");
                    return;
                }
                if (!key.IsEmpty())
                    LocateByKey(Lista, key, "id");
                sortColumnIndex = index;
                typeAheadText.clear();
            }
        }
    } catch (const std::exception&) {
        WriteDebugLog(__FILE__, "Tramka_lista_frame::ListaGridTitleClick", __LINE__, "CATCH");
    }
    columnJustMoved = false;
    highlightTop = highlightBottom = 0;
}
