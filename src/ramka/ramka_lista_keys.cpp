// The grid's keys (navigation, Enter to open, Ctrl and Shift for the mouse rules, column
// selection with the arrows, Ctrl+Up/Down to sort), the type-ahead search on the selected column,
// the hint panel, and the window procedure that changes how the grid scrolls and takes mouse
// presses; the frame's resize, the calculated text copies and the column chooser.
#include <algorithm>

#include "ramka/ramka_dostosuj_form.h"
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

// Stored in key once a press has been dealt with. It equals no code tested here, so an arrow press
// refused at the first or last row also misses the UncheckAll test at the end of ListaGridKeyDown
// and the marks stay.
constexpr WORD kNoKey = 65535;
// Scan codes of Up and Down with the extended-key flag, as a real key press carries them.
constexpr LPARAM kWheelUpKeyData = 21495808;
constexpr LPARAM kWheelDownKeyData = 22020096;

// The last character of a UTF-8 text, whatever its length in bytes.
void DropLastCharacter(String& text)
{
    // Bytes are taken off the end until one that is not a UTF-8 continuation byte (10xxxxxx) has
    // gone. For "ą", stored as C4 85, 85 is removed and the loop goes on, then C4 is removed and
    // it stops. An empty text is left as it is.
    while (!text.empty()) {
        const unsigned char byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80)
            break;
    }
}

}  // namespace

// A true result makes ListaGridKeyDown abort before it does anything of its own; this body claims
// no key.
bool Tramka_lista_frame::HandleGridKeyDown(WORD&, TShiftState) { return false; }
// A true result would make ListaGridKeyPress return before it touches the type-ahead text.
bool Tramka_lista_frame::SkipIncrementalSearch() { return false; }
String Tramka_lista_frame::GetCellHint(int, int) { return String(); }

void Tramka_lista_frame::ListaGridKeyDown(TObject*, WORD& key, TShiftState shift)
{
    // Abort leaves by exception, so nothing below runs for a key that the hook has claimed, not
    // even the update of lastKeyTime.
    if (HandleGridKeyDown(key, shift))
        Abort();
    lastKeyTime = Now();

    // Enter is swallowed whenever edycja is visible, but the record opens only if it is also
    // enabled. The key has to be replaced before the calls below, because Abort does not come back
    // here.
    if (key == VK_RETURN && edycja->Visible()) {
        key = kNoKey;
        if (edycja->Enabled())
            OpenCurrentRecord();
        Abort();
    }
    // Ctrl is tested first, so Ctrl+Shift sets only ctrlHeld. Both branches return before the row
    // limits and the column selection, and the flags stay set until ListaGridKeyUp clears them.
    // Sorting with Ctrl+Up or Ctrl+Down also waits for the key's release.
    if (shift & ssCtrl) {
        ctrlHeld = true;
        return;
    }
    if (shift & ssShift) {
        shiftHeld = true;
        return;
    }

    // Moving to another row or column ends the current search; otherwise the next character typed
    // would be added to text meant for the old place.
    switch (key) {
    case VK_RIGHT:
    case VK_LEFT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: typeAheadText.clear(); break;
    default: break;
    }

    const bool active = Lista->Active();
    switch (key) {
    case VK_PRIOR:
    case VK_UP:
        // Bof becomes true only after a move has tried to pass the first row, so the RecNo test is
        // needed to stop the key when the list already stands on that row.
        if (!active || Lista->Bof() || Lista->RecNo() <= 1)
            key = kNoKey;
        break;
    case VK_NEXT:
    case VK_DOWN:
        // The mirror of the Up case: a closed list, or one standing on its last record, swallows
        // the key.
        if (!active || Lista->Eof() || Lista->RecNo() >= Lista->RecordCount())
            key = kNoKey;
        break;
    case VK_END:
        // Home and End move the data set directly, and the key is replaced even when no move was
        // needed, so the grid gets no Home or End to act on.
        if (active && !Lista->Eof())
            Lista->Last();
        key = kNoKey;
        break;
    case VK_HOME:
        if (active && !Lista->Bof())
            Lista->First();
        key = kNoKey;
        break;
    case VK_RIGHT:
    case VK_LEFT: {
        TDBGridColumns* columns = ListaGrid->Columns();
        const int count = columns->Count();
        // The flags are indexed by column below, so the vector must first reach the column count;
        // entries added here start unselected.
        if (static_cast<int>(selectedColumns.size()) < count)
            selectedColumns.resize(static_cast<std::size_t>(count), 0);
        // All old selections are cleared and their titles redrawn first, so the arrow leaves at
        // most one column selected.
        for (int i = 0; i < count; ++i)
            if (selectedColumns[static_cast<std::size_t>(i)]) {
                selectedColumns[static_cast<std::size_t>(i)] = 0;
                DrawColumnTitle(i);
            }
        const int selected = ListaGrid->SelectedIndex();
        if (selected < 0)
            break;
        // The column the grid moves to with this key.
        const int step = key == VK_RIGHT ? 1 : -1;
        int found = selected;
        // Hidden columns are stepped over. With columns 0 to 3, column 2 hidden and 1 selected,
        // Right tries 2, then settles on 3. If no visible column lies that way, found keeps the
        // current index and the same column is selected again.
        for (int i = selected + step; i >= 0 && i < count; i += step)
            if (columns->Items(i)->Visible()) {
                found = i;
                break;
            }
        if (!columns->Items(found)->Visible())
            found = selected;
        selectedColumns[static_cast<std::size_t>(found)] = 1;
        DrawColumnTitle(found);
        break;
    }
    default: break;
    }

    // Moving with the arrows drops the multiple selection.
    if (!marksByCheckBoxOnly && (key == VK_UP || key == VK_DOWN))
        rowMarks.UncheckAll();
}

void Tramka_lista_frame::ListaGridKeyPress(TObject*, char16_t& key)
{
    TField* field = ListaGrid->SelectedField();
    if (SkipIncrementalSearch() || !field || ListaGrid->SelectedIndex() < 0)
        return;
    switch (key) {
    case 8:
        if (!typeAheadText.empty()) {
            DropLastCharacter(typeAheadText);
            // Once the last character is gone the method returns below without a search, so the
            // repaint has to happen here.
            if (typeAheadText.empty())
                ListaGrid->Repaint();
        }
        break;
    case 27: typeAheadText.clear(); break;
    case 13: break;
    // One typed character may add several bytes, which is why removal goes through
    // DropLastCharacter and not a plain pop_back.
    default: typeAheadText += Narrow(std::u16string(1, key)); break;
    }
    if (typeAheadText.empty())
        return;
    typeAheadStart = 1;
    // The text is kept only as long as some row begins with it. If "ab" has a match and "abx" has
    // none, the x is dropped again and the search stays at "ab".
    if (Lista->Locate(field->FieldName(), Variant(typeAheadText), loPartialKey))
        ListaGrid->SelectedRows()->Clear();
    else
        DropLastCharacter(typeAheadText);
}

void Tramka_lista_frame::ListaGridKeyUp(TObject*, WORD& key, TShiftState shift)
{
    // Releasing a key, whichever it is, ends both modifier states set in ListaGridKeyDown.
    ctrlHeld = shiftHeld = false;
    if ((key == VK_UP || key == VK_DOWN) && (shift & ssCtrl)) {
        // The direction is set before the title handler runs, since that call passes only the
        // column: Up gives 1, Down gives 0.
        sortDirection = key == VK_UP ? 1 : 0;
        const int selected = ListaGrid->SelectedIndex();
        if (selected >= 0)
            ListaGridTitleClick(ListaGrid->Columns()->Items(selected));
    }
    if (key == VK_LEFT || key == VK_RIGHT)
        FindRightEdgeColumn(2);
    Lista->EnableControls();
    busy = false;
}

void Tramka_lista_frame::ListaGridMouseMove(TObject*, TShiftState, int x, int y)
{
    try {
        // IsOverFunnel and ShowHintPanel take the pointer position from these two fields, so they
        // must be stored before either is called.
        lastMouseX = x;
        lastMouseY = y;
        const TGridCoord cell = ListaGrid->MouseCoord(x, y);
        const int dropDown = OpenDropDownIndex();
        // Fixed columns have no data column, so they become -1 and fall through to the overflow
        // hint branch.
        const int column = cell.X >= ListaGrid->FixedCols() ? ListaGrid->RawToDataColumn(cell.X) : -1;
        if (cell.Y == 0 && column >= 0 && column < ListaGrid->Columns()->Count() && dropDown == -1) {
            String text = ListaGrid->Columns()->Items(column)->Title()->Caption();
            if (HasFilterIcon(column)) {
                if (IsOverFunnel(column) && !columnBorderDrag) {
                    ListaGrid->SetCursor(crHandPoint);
                    text = filterCaptionText;
                } else {
                    ListaGrid->SetCursor(crDefault);
                }
            }
            ShowHintPanel(text, true);
        } else {
            // Data-cell hints from GetCellHint belong to windows of other modules only.
            const String hint = GetOverflowHint(ListaGrid, x, y);
            if (!hint.empty())
                ShowHintPanel(hint, false);
            else
                nh_sh_panel->Hide();
            ListaGrid->SetCursor(crDefault);
        }
        if (dropDown != -1) {
            TComboFiltr* filter = filterCollector->filters[static_cast<std::size_t>(dropDown)];
            if (filter->dropDownPanel)
                filter->dropDownPanel->Repaint();
        }
    } catch (const std::exception&) {
        // An exception raised while working out the hint ends here, leaving no stale panel or hand
        // cursor behind.
        nh_sh_panel->Hide();
        ListaGrid->SetCursor(crDefault);
    }
}

void Tramka_lista_frame::ListaGridMouseLeave(TObject*)
{
    columnBorderDrag = false;
    nh_sh_panel->Hide();
    ListaGrid->SetCursor(crDefault);
}

int Tramka_lista_frame::OpenDropDownIndex()
{
    const auto& filters = filterCollector->filters;
    // Empty entries are skipped, and the first open drop-down wins; -1 tells the callers that none
    // is open.
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (filters[i] && filters[i]->DropDownVisible())
            return static_cast<int>(i);
    return -1;
}

bool Tramka_lista_frame::IsOverFunnel(int columnIndex)
{
    TDBGridColumns* columns = ListaGrid->Columns();
    int sum = 0;
    for (int i = std::max(firstPaintedColumn, 0); i <= columnIndex && i < columns->Count(); ++i)
        if (columns->Items(i)->Visible())
            sum += columns->Items(i)->Width() + 1;
    // The funnel takes up the last pixels of the column. With visible widths 100 and 80 from the
    // first painted column, sum is 101 + 81 = 182, and x from 167 to 181 counts as a hit for the
    // second.
    return sum - 16 < lastMouseX && lastMouseX < sum;
}

String Tramka_lista_frame::GetOverflowHint(TQVRDBGrid* grid, int x, int y)
{
    const TGridCoord cell = grid->MouseCoord(x, y);
    const int column = cell.X - grid->FixedCols();
    const int row = cell.Y - grid->FixedRows();
    TGridDataLink* link = grid->DataLink();
    TDBGridColumns* columns = grid->Columns();
    if (!link->Active() || cell.X < 0 || cell.Y < 0 || column < 0 || row < 0 || column >= columns->Count() ||
        row >= link->RecordCount())
        return String();
    const int saved = link->ActiveRecord();
    // The link is pointed at the row under the mouse so that DisplayText reads that row's value.
    // The guard below puts the old row back on each way out, unless the link has closed meanwhile.
    link->SetActiveRecord(row);
    TScopeExit restore([&] {
        if (link->Active())
            link->SetActiveRecord(saved);
    });
    // Room from the column's left edge to the grid's right edge. With a client width of 500 and
    // columns of 200 and 150 before it, 150 is left, so a 145-pixel text gets a hint even in a
    // 300-pixel column.
    int spaceLeft = grid->ClientWidth();
    for (int i = grid->RawToDataColumn(grid->LeftCol()); i < column; ++i)
        if (columns->Items(i)->Visible())
            spaceLeft -= columns->Items(i)->Width();
    TColumn* shown = columns->Items(column);
    TField* field = shown->Field();
    if (!field)
        return String();
    const String text = field->DisplayText();
    const int width = TextWidthOf(*shown->Font(), text);
    if (width > shown->Width() - 10 || width > spaceLeft - 10)
        return text;
    return String();
}

void Tramka_lista_frame::ShowHintPanel(const String& text, bool titleMode)
{
    if (hintsOff)
        return;
    TCanvas* canvas = measureBox->Canvas();
    canvas->Font()->Assign(nh_re_hint->Font());
    const int textWidth = canvas->TextWidth(text);
    re_tmp->SetFont(nh_re_hint->Font());
    // re_tmp only measures how the text wraps. Texts under 1000 pixels wrap at 200; longer ones at
    // a fifth of their length, so 1500 gives 300, while 4000 would give 800 and is held to 600.
    re_tmp->SetWidth(textWidth < 1000 ? 200 : std::min(textWidth / 5, 600));
    re_tmp->SetText(text);
    TStrings* lines = re_tmp->Lines();
    int widest = 0;
    for (int i = 0; i < lines->Count(); ++i)
        widest = std::max(widest, canvas->TextWidth(lines->Strings(i)));
    nh_sh_panel->SetHeight(canvas->TextHeight("A") * lines->Count() + 5);
    nh_sh_panel->SetWidth(widest + 9);
    nh_re_hint->SetText(text);

    const int x = ListaGrid->Left() + lastMouseX;
    const int panelWidth = nh_sh_panel->Width();
    const int panelHeight = nh_sh_panel->Height();
    // The panel goes to the left of the pointer when it would pass the right edge. With x at 700,
    // a panel of 200 and a grid of 800, 916 is too far, so it starts at 500.
    nh_sh_panel->SetLeft(x + panelWidth + 16 > ListaGrid->Width() ? x - panelWidth : x + 16);
    int top = ListaGrid->Top() + lastMouseY + 16 + (titleMode ? 9 : 0);
    if (top + panelHeight > ListaGrid->Top() + ListaGrid->Height())
        top = ListaGrid->Top() + ListaGrid->Height() - panelHeight;
    nh_sh_panel->SetTop(top);
    // While a column border is being dragged the panel is still measured and placed, but not
    // brought up.
    if (!columnBorderDrag) {
        nh_sh_panel->Show();
        nh_sh_panel->BringToFront();
    }
}

void Tramka_lista_frame::GridWindowProc(TMessage& message)
{
    switch (message.Msg) {
    case kLocatePendingRecordMessage:
        odswiezClick(nullptr);
        LocateById(Lista, static_cast<int>(message.WParam), "id");
        return;
    case WM_VSCROLL:
        // The list follows the thumb while it is dragged.
        if (LOWORD(message.WParam) == SB_THUMBTRACK)
            message.WParam = (message.WParam & ~WPARAM(0xFFFF)) | SB_THUMBPOSITION;
        gridWindowProc(message);
        return;
    case WM_MOUSEWHEEL: {
        // Each notch is an arrow key, so a turn moves and drops marks exactly as the keys do.
        int notches = static_cast<short>(HIWORD(message.WParam)) / 120;
        WORD key = VK_UP;
        LPARAM keyData = kWheelUpKeyData;
        if (notches <= 0) {
            key = VK_DOWN;
            keyData = kWheelDownKeyData;
            notches = -notches;
        }
        for (int i = 0; i < notches; ++i) {
            TMessage keyDown{WM_KEYDOWN, key, keyData, 0};
            gridWindowProc(keyDown);
        }
        return;
    }
    case WM_HSCROLL: {
        // Open filter lists are closed before the columns move from under them.
        CloseFilterDropDowns();
        firstPaintedColumn = 99;
        ListaGrid->Repaint();
        gridWindowProc(message);
        // The paint above still saw the columns from before the scroll.
        firstPaintedColumn = 99;
        ListaGrid->Repaint();
        // Codes up to 3 are the line and page steps; thumb movements skip this call.
        if (LOWORD(message.WParam) <= 3)
            FindRightEdgeColumn(2);
        return;
    }
    case WM_LBUTTONDOWN: {
        const TPoint p = LParamToPoint(message.LParam);
        TDBGridColumns* columns = ListaGrid->Columns();
        int sum = 0;
        for (int i = std::max(firstPaintedColumn, 0); i < columns->Count(); ++i) {
            if (!columns->Items(i)->Visible())
                continue;
            sum += columns->Items(i)->Width() + 1;
            // A press from 4 pixels before to 3 pixels after a column's right edge counts as a
            // border drag: a first column of 100 gives sum 101, hence x from 97 to 104. The flag
            // holds back hints and the funnel cursor, and the press still reaches the grid below.
            if (sum - 4 <= p.X && p.X <= sum + 3) {
                columnBorderDrag = true;
                CloseFilterDropDowns();
                break;
            }
        }
        gridWindowProc(message);
        return;
    }
    case WM_RBUTTONDOWN:
        // Never the grid's: a press on the titles opens the column chooser instead.
        if (LParamToPoint(message.LParam).Y <= ListaGrid->RowHeights(0) - 4)
            pwidoczneClick(nullptr);
        return;
    default: gridWindowProc(message);
    }
}

void Tramka_lista_frame::FrameResize(TObject*)
{
    FindRightEdgeColumn(2);
    highlightTop = highlightBottom = 0;
    if (!asyncLoading)
        ListaGrid->Repaint();
    CancelOpenDropDowns();
}

void Tramka_lista_frame::ListaCalcFields(TDataSet* dataSet)
{
    // For each listed name the data set must have both the field and a second one with "_string"
    // added, which receives the text form.
    for (int i = 0; i < stringCopyFields.Count(); ++i) {
        const String& name = stringCopyFields[i];
        dataSet->FieldByName(name + "_string")->SetValue(Variant(dataSet->FieldByName(name)->AsString()));
    }
}

void Tramka_lista_frame::widoczneClick(TObject*)
{
    CloseFilterDropDowns();
    typeAheadText.clear();
    {
        // The inner block destroys the chooser before the search columns are rebuilt, and the
        // rebuild runs however the dialog was closed.
        TOwned<Tramka_dostosuj_form> chooser(New<Tramka_dostosuj_form>(this, Ramka()));
        chooser->ShowModal();
    }
    RebuildSearchColumns();
    if (pPanelFiltry->Visible()) {
        BuildPhraseColumnMenu();
        if (!szukany_tekst->Text().empty())
            ApplyPhraseSearch();
    }
}
