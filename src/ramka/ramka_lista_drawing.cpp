// Painting the grid's cells and titles. The grid's own drawing is off: every data cell and every
// title is painted here, in the list's colour scheme.
//
// Cells are painted row by row from left to right with the data set on the painted row, so the
// current-row reads below (fields, record number, bookmarks) answer for the painted row. Once a
// cell of a row has set the highlight record (highlightTop/highlightBottom), the cells after it
// in that row are painted highlighted too.
#include <algorithm>
#include <utility>

#include "ramka/flags_images.h"
#include "ramka/ramka_lista_fr.h"

namespace {

// Wingdings glyphs of the check-box columns.
const String kTickedBox = "\xEF\x83\xBE";  // U+F0FE
const String kEmptyBox = "\xEF\x81\xAF";   // U+F06F
const String kMarkArrow = "\xC3\xA8";      // character 232
const String kBlank = " ";

constexpr TColor kPureRed = 255;

bool ListedExactly(const TStringList& list, const String& name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (AnsiCompareStr(list[i], name) == 0)
            return true;
    return false;
}

bool Listed(const TStringList& list, const String& name) { return list.IndexOf(name) >= 0; }

bool ColumnSelected(const std::vector<std::uint8_t>& selectedColumns, int columnIndex)
{
    return columnIndex >= 0 && columnIndex < static_cast<int>(selectedColumns.size()) &&
           selectedColumns[static_cast<std::size_t>(columnIndex)] != 0;
}

SCheck CurrentKey(TDataSet* dataSet) { return SCheck(dataSet->FindField("id"), dataSet->FindField("guid")); }

// The painted row's key for the highlight rules. Every paint reads every visible row: a GUID
// text that does not convert must not stop the list from painting, so that row counts as not
// marked.
SCheck PaintedRowKey(TDataSet* dataSet)
{
    try {
        return CurrentKey(dataSet);
    } catch (const EConvertError&) {
        return SCheck();
    }
}

// The cell text on one line: line breaks become blanks and an ampersand is not taken as an
// accelerator prefix.
String OneLine(String text)
{
    text = StringReplace(text, "\r\n", " ", rfReplaceAll);
    text = StringReplace(text, " \n", " ", rfReplaceAll);
    text = StringReplace(text, "\n ", " ", rfReplaceAll);
    text = StringReplace(text, "\n", " ", rfReplaceAll);
    return StringReplace(text, "&", "&&", rfReplaceAll);
}

void DrawTextInto(TCanvas* canvas, const String& text, const TRect& rect, UINT flags)
{
    std::u16string wide = Wide(text);
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawTextW(canvas->Handle(), wide.c_str(), static_cast<int>(wide.size()), &r, flags);
}

// Keeps the summary row under the columns in view. Answers false for a cell that lies under the
// summary row, which is then not painted.
bool FollowSummaryRow(Tramka_lista_frame& frame, const TRect& rect, int dataCol)
{
    TQVRDBGrid* grid = frame.ListaGrid;
    TPanel* panel = frame.pPanelDoRozPodsumowania;
    const int panelTop = grid->Top() + grid->ClientHeight() - panel->Height() + 2;
    if (!frame.UsesClientSummaries()) {
        if (panel->Visible() && rect.Left == 0) {
            panel->SetWidth(grid->ClientWidth() + 1);
            panel->SetTop(panelTop);
        }
        return true;
    }
    if (!frame.scrolling) {
        THeaderSections* sections = frame.PodsumowanieHeader->Sections();
        if (rect.Left == 0 && grid->MouseCoord(frame.lastMouseX, frame.lastMouseY).X != 0) {
            panel->SetWidth(grid->ClientWidth());
            panel->SetLeft(grid->Left() + 1);
            panel->SetTop(panelTop);
            frame.PodsumowanieHeader->SetAlign(alBottom);
            for (int i = 0; i < dataCol && i < sections->Count(); ++i)
                sections->Items(i)->SetWidth(0);
            frame.ClearHiddenSummarySections();
        }
        if (dataCol >= 0 && dataCol < sections->Count())
            sections->Items(dataCol)->SetWidth(rect.Width() + 1);
        frame.FollowSummarySection(dataCol);
    }
    return rect.Bottom <= panel->Top();
}

}  // namespace

void Tramka_lista_frame::ListaGridDrawColumnCell(TObject*, const TRect& rect, int dataCol, TColumn* column,
                                                 TGridDrawState state)
{
    if (Lista->ControlsDisabled())
        return;
    TCanvas* canvas = ListaGrid->Canvas();
    if (hasSystemRows && Lista->FieldByName("system")->AsString() == "1") {
        canvas->Font()->SetStyle(fsBold);
        boldApplied = true;
    } else {
        canvas->Font()->SetStyle(0);
    }
    if (dataCol < firstPaintedColumn)
        firstPaintedColumn = dataCol;

    // Reloading inside a paint would replace the rows the grid is painting; the reload runs
    // from the message queue once the paint is over.
    if (pendingRecordId > 0) {
        const int id = std::exchange(pendingRecordId, 0);
        PostMessage(ListaGrid->Handle(), kLocatePendingRecordMessage, static_cast<WPARAM>(id), 0);
        return;
    }
    if (busy || !ListaGrid->Enabled())
        return;
    if (!FollowSummaryRow(*this, rect, dataCol))
        return;

    String text;
    if (column->FieldName() != kRowMarkField)
        if (TField* field = column->Field())
            text = OneLine(field->DisplayText());

    if (ListaGrid->SelectedRows()->CurrentRowSelected() || Lista->RecordCount() < 2 ||
        (rowMarks.IsChecked(PaintedRowKey(Lista)) && !marksByCheckBoxOnly)) {
        highlightTop = rect.Top;
        highlightBottom = rect.Bottom;
    }

    if (column->Field())
        rowBackground = !Lista->Active() || Lista->RecNo() % 2 != 0 ? listColours.rowMain : listColours.rowAlternate;

    const bool icon = Listed(iconColumns, column->FieldName());
    if (state & gdSelected) {
        highlightTop = rect.Top;
        highlightBottom = rect.Bottom;
        if (!typeAheadText.empty())
            PaintTypeAheadMatch(text, rect, ListaGrid);
        else
            PaintCellText(text, rect, column->Alignment(), icon);
    } else {
        PaintCellText(text, rect, column->Alignment(), icon);
    }

    if (!Lista->IsEmpty())
        RysujCheckBox(rect, column, ListaGrid);
    DrawColorCell(rect, column, ListaGrid);

    canvas->Brush()->SetColor(rowBackground);
    // The hint of a top-level window holding the frame would otherwise show over every cell.
    if (TWinControl* parent = Parent(); parent && !parent->Parent() && !parent->Hint().empty())
        parent->SetHint(String());
}

void Tramka_lista_frame::PaintCellText(const String& text, const TRect& rect, TAlignment alignment, bool icon)
{
    TCanvas* canvas = ListaGrid->Canvas();
    const bool marked = rowMarks.IsChecked(PaintedRowKey(Lista));
    const bool onHighlightRecord = rect.Top == highlightTop && rect.Bottom == highlightBottom;
    const bool highlighted = marksByCheckBoxOnly
                                 ? onHighlightRecord
                                 : (marked && rowMarksEnabled) ||
                                       (onHighlightRecord && (marked || rowMarks.CountChecked() == 0));
    TColor textColour = listColours.rowFont;
    if (highlighted) {
        // A red list font stays red on the selection.
        if (listColours.rowFont != kPureRed)
            textColour = listColours.rowFontSelected;
        rowBackground = listColours.rowSelected;
    }
    canvas->Font()->SetColor(textColour);
    canvas->Brush()->SetColor(rowBackground);
    canvas->FillRect(rect);

    UINT flags = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
    if (alignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (alignment == taCenter)
        flags |= DT_CENTER;
    DrawTextInto(canvas, text, Rect(rect.Left + (icon ? 22 : 8), rect.Top, rect.Right - 2, rect.Bottom), flags);

    if (icon && !text.empty()) {
        const int paren = Pos(" (", text);
        const String key = paren > 0 ? Copy(text, 1, paren - 1) : text;
        if (TPngImage* image = iconSet->GetImage(key))
            canvas->StretchDraw(Rect(rect.Left + 2, rect.Top + 3, rect.Left + 18, rect.Bottom), image);
    }
}

void Tramka_lista_frame::PaintTypeAheadMatch(const String& text, const TRect& rect, TQVRDBGrid* grid)
{
    TCanvas* canvas = grid->Canvas();
    canvas->Font()->Assign(grid->Font());
    const TColor fontColour = grid->Font()->Color();

    const std::u16string wide = Wide(text);
    const std::size_t start = std::min<std::size_t>(std::max<DWORD>(typeAheadStart, 1) - 1, wide.size());
    const std::size_t length = std::min(Wide(typeAheadText).size(), wide.size() - start);
    const String before = Narrow(wide.substr(0, start));
    const String match = Narrow(wide.substr(start, length));
    const String after = Narrow(wide.substr(start + length));
    const int y = rect.Top + 2;

    const TRect beforeRect = Rect(rect.Left, rect.Top, rect.Left + canvas->TextWidth(before) + 2, rect.Bottom);
    canvas->Brush()->SetColor(rowBackground);
    canvas->Font()->SetColor(fontColour);
    canvas->TextRect(beforeRect, beforeRect.Left + 2, y, before);

    const TRect matchRect = Rect(beforeRect.Right, rect.Top, beforeRect.Right + canvas->TextWidth(match), rect.Bottom);
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clWhite);
    canvas->TextRect(matchRect, matchRect.Left, y, match);

    const TRect afterRect = Rect(matchRect.Right, rect.Top, rect.Right, rect.Bottom);
    canvas->Brush()->SetColor(rowBackground);
    canvas->Font()->SetColor(fontColour);
    canvas->TextRect(afterRect, afterRect.Left, y, after);

    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsSolid);
}

void Tramka_lista_frame::RysujCheckBox(const TRect& rect, TColumn* column, TQVRDBGrid*)
{
    const String& fieldName = column->FieldName();
    if (!ListedExactly(checkBoxColumns, fieldName))
        return;
    String text;
    try {
        if (fieldName == kRowMarkField) {
            const SCheck key = CurrentKey(Lista);
            const bool marked = !key.IsEmpty() && rowMarks.IsChecked(key);
            if (marked)
                text = marksByCheckBoxOnly ? kTickedBox : kMarkArrow;
            else
                text = marksByCheckBoxOnly ? kEmptyBox : kBlank;
        } else {
            TField* field = column->Field() ? column->Field() : Lista->FieldByName(fieldName);
            const bool isNull = field->IsNull();
            const bool value = !isNull && field->Value().AsDouble() != 0;
            if (value)
                text = useCheckTexts ? yesText : kTickedBox;
            else if (useCheckTexts)
                text = isNull && blankForNull ? kBlank : noText;
            else
                text = kEmptyBox;
        }
    } catch (...) {
        text = kTickedBox;
        WriteDebugLog(__FILE__, "Tramka_lista_frame::RysujCheckBox", __LINE__, "CATCH");
    }
    PaintCheckGlyph(rect, column, text);
}

void Tramka_lista_frame::PaintCheckGlyph(const TRect& rect, TColumn* column, const String& text)
{
    TCanvas* canvas = ListaGrid->Canvas();
    TFont saved;
    saved.Assign(canvas->Font());
    canvas->FillRect(Rect(rect.Left, rect.Top, rect.Right - 1, rect.Bottom));
    if (column->FieldName() == kRowMarkField || !useCheckTexts) {
        canvas->Font()->SetName("Wingdings");
        canvas->Font()->SetCharset(SYMBOL_CHARSET);
        canvas->Font()->SetSize(canvas->Font()->Size() + 2);
    } else {
        const TColor colour = canvas->Font()->Color();
        canvas->Font()->Assign(ListaGrid->Font());
        canvas->Font()->SetColor(colour);
    }
    const int x = rect.Left + (rect.Width() / 2 - canvas->TextWidth(text) / 2);
    const int y = rect.Top + (rect.Height() / 2 - canvas->TextHeight(text) / 2);
    canvas->TextOut(x, y, text);
    canvas->Font()->Assign(&saved);
}

void Tramka_lista_frame::DrawColorCell(const TRect& rect, TColumn* column, TQVRDBGrid*)
{
    TCanvas* canvas = ListaGrid->Canvas();
    for (int i = 0; i < colorColumns.Count(); ++i) {
        if (colorColumns[i] != column->FieldName())
            continue;
        TField* field = column->Field() ? column->Field() : Lista->FieldByName(column->FieldName());
        canvas->Brush()->SetColor(field->AsInteger());
        canvas->FillRect(rect);
    }
}

// ---- titles ----

void Tramka_lista_frame::ListaGridDrawColumnTitle(TObject*, const TRect&, int dataCol, TColumn*)
{
    DrawColumnTitle(dataCol);
}

bool Tramka_lista_frame::HasFilterIcon(int columnIndex)
{
    const auto& filters = filterCollector->filters;
    if (!columnFiltersOn || columnIndex < 0 || columnIndex >= static_cast<int>(filters.size()))
        return false;
    const TComboFiltr* filter = filters[static_cast<std::size_t>(columnIndex)];
    if (!filter || !filter->filterable || columnIndex >= ListaGrid->Columns()->Count())
        return false;
    return ListaGrid->Columns()->Items(columnIndex)->FieldName() != "rodzaj_faktury_sl";
}

void Tramka_lista_frame::DrawColumnTitle(int columnIndex)
{
    TColumn* column = ListaGrid->Columns()->Items(columnIndex);
    const TRect rect = ListaGrid->CellRect(ListaGrid->DataToRawColumn(columnIndex), 0);
    // A column scrolled out of view (the key handler may name one) has no title cell to paint.
    if (rect.Right == 0)
        return;
    TCanvas* canvas = ListaGrid->Canvas();
    TFont saved;
    saved.Assign(canvas->Font());

    const bool selected = ColumnSelected(selectedColumns, columnIndex);
    canvas->Brush()->SetColor(selected ? listColours.headerSelected : ListaGrid->FixedColor());
    canvas->FillRect(rect);

    int offset = 2;
    if (columnIndex == sortColumnIndex) {
        DrawSortArrow(rect.Left, rect.Top, columnIndex);
        offset = 16;
    }

    canvas->Font()->Assign(column->Title()->Font());
    canvas->Font()->SetSize(canvas->Font()->Size() - 2);
    canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
    canvas->Font()->SetColor(selected ? listColours.headerFontSelected : listColours.headerFont);
    const bool funnel = HasFilterIcon(columnIndex);
    DrawTextInto(canvas, column->Title()->Caption(),
                 Rect(rect.Left + offset, rect.Top, funnel ? rect.Right - 16 : rect.Right - 1, rect.Bottom),
                 DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_LEFT);

    if (funnel) {
        const int x0 = rect.Right - widthAdjustment + 1;
        canvas->Pen()->SetWidth(1);
        TColor colour;
        if (filterCollector->filters[static_cast<std::size_t>(columnIndex)]->active) {
            if (appVersion3 && selected) {
                canvas->Brush()->SetColor(clWhite);
                canvas->FillRect(Rect(x0 + 4, 7, x0 + 16, 17));
            }
            colour = listColours.headerFilterActive;
        } else {
            colour = selected ? listColours.headerFilterInactive2 : listColours.headerFilterInactive;
        }
        canvas->Pen()->SetColor(colour);
        canvas->Brush()->SetColor(colour);
        canvas->Polygon({Point(x0 + 10, 15), Point(x0 + 10, 12), Point(x0 + 14, 8), Point(x0 + 5, 8),
                         Point(x0 + 9, 12), Point(x0 + 9, 15)});
    }
    canvas->Font()->Assign(&saved);
}

void Tramka_lista_frame::DrawSortArrow(int x, int y, int columnIndex)
{
    TCanvas* canvas = ListaGrid->Canvas();
    const bool selected = ColumnSelected(selectedColumns, columnIndex);
    const TColor colour = selected ? listColours.headerFilterInactive2 : listColours.headerFilterInactive;
    canvas->Pen()->SetColor(colour);
    canvas->Brush()->SetColor(colour);
    // sortDirection tells the next sort's direction: 0 after an ascending sort.
    if (sortDirection == 0)
        canvas->Polygon({Point(x + 8, y + 8), Point(x + 11, y + 15), Point(x + 5, y + 15)});
    else
        canvas->Polygon({Point(x + 8, y + 15), Point(x + 11, y + 8), Point(x + 5, y + 8)});
    canvas->Brush()->SetColor(selected ? listColours.headerSelected : ListaGrid->FixedColor());
}
