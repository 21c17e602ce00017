// TCustomDBGrid: geometry, painting, mouse, keys and scroll messages; TQVRDBGrid's title event.
#include "vcl/dbgrids.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWheelDelta = 120;
constexpr int kDragThreshold = 4;
constexpr int kBorderZone = 2;

// Restores the data link's active row to the current row, also when painting is interrupted.
class ActiveRecordGuard {
public:
    explicit ActiveRecordGuard(TDataLink* link) : link_(link) {}
    ~ActiveRecordGuard()
    {
        if (link_->Active())
            link_->SetActiveRecord(link_->CurrentRecord());
    }
    ActiveRecordGuard(const ActiveRecordGuard&) = delete;
    ActiveRecordGuard& operator=(const ActiveRecordGuard&) = delete;

private:
    TDataLink* link_;
};

void DrawCellText(TCanvas* canvas, const TRect& rect, const String& text, TAlignment alignment)
{
    RECT r{rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom};
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (alignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (alignment == taCenter)
        flags |= DT_CENTER;
    std::u16string w = Wide(text);
    DrawTextW(canvas->Handle(), w.c_str(), static_cast<int>(w.size()), &r, flags);
}

}  // namespace

TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TCustomControl(owner),
      dataLink_(std::make_unique<TGridDataLink>(this)),
      columns_(std::make_unique<TDBGridColumns>(this)),
      selectedRows_(std::make_unique<TBookmarkList>(this)),
      titleFont_(std::make_unique<TFont>())
{
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    titleFont_->OnChange = [this](TObject*) { LayoutChanged(); };
}

TCustomDBGrid::~TCustomDBGrid()
{
    titleFont_->OnChange = nullptr;
    dataLink_->grid_ = nullptr;
    dataLink_->SetDataSource(nullptr);
    columns_->grid_ = nullptr;
}

void TCustomDBGrid::SetDataSource(TDataSource* source)
{
    if (source == DataSource())
        return;
    dataLink_->SetDataSource(source);
    LayoutChanged();
}

void TCustomDBGrid::SetOptions(TDBGridOptions options)
{
    if (options == options_)
        return;
    if ((options_ & dgMultiSelect) && !(options & dgMultiSelect))
        selectedRows_->Clear();
    options_ = options;
    LayoutChanged();
}

void TCustomDBGrid::SetDefaultDrawing(bool on)
{
    defaultDrawing_ = on;
    InvalidateGrid();
}

void TCustomDBGrid::SetDrawingStyle(TGridDrawingStyle style)
{
    drawingStyle_ = style;
    InvalidateGrid();
}

void TCustomDBGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    InvalidateGrid();
}

void TCustomDBGrid::InvalidateGrid()
{
    if (!Destroying() && HandleAllocated())
        ::InvalidateRect(Handle(), nullptr, FALSE);
}

// ---- link notifications ----

void TCustomDBGrid::LinkActive(bool active)
{
    if (!active) {
        selectedRows_->items_.clear();
        anchor_ = TBookmark();
    }
    LayoutChanged();
}

void TCustomDBGrid::DataChanged()
{
    SyncDefaultColumns();
    ClampPosition();
    InvalidateGrid();
}

void TCustomDBGrid::Scroll(int) { InvalidateGrid(); }

void TCustomDBGrid::LayoutChanged()
{
    if (Destroying())
        return;
    SyncDefaultColumns();
    UpdateBufferCount();
    ClampPosition();
    InvalidateGrid();
}

void TCustomDBGrid::Resize()
{
    UpdateBufferCount();
    ClampPosition();
    InvalidateGrid();
    TCustomControl::Resize();
}

void TCustomDBGrid::ParentFontChanged()
{
    TCustomControl::ParentFontChanged();
    LayoutChanged();
}

void TCustomDBGrid::SyncDefaultColumns()
{
    if (columns_->State() != csDefault)
        return;
    std::vector<String> wanted;
    if (dataLink_->Active())
        if (TDataSet* ds = dataLink_->DataSet())
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (TField* f = ds->Fields()->Fields(i); f->Visible())
                    wanted.push_back(f->FieldName());
    bool same = static_cast<int>(wanted.size()) == columns_->Count();
    for (int i = 0; same && i < columns_->Count(); ++i)
        same = columns_->items_[static_cast<std::size_t>(i)]->FieldName() == wanted[static_cast<std::size_t>(i)];
    if (same)
        return;
    columns_->items_.clear();
    for (const String& name : wanted) {
        columns_->items_.emplace_back(New<TColumn>(columns_.get()));
        columns_->items_.back()->stored_ = false;
        columns_->items_.back()->fieldName_ = name;
    }
}

void TCustomDBGrid::UpdateBufferCount() { dataLink_->SetBufferCount(VisibleRowCount()); }

void TCustomDBGrid::ClampPosition()
{
    int count = columns_->Count();
    selectedIndex_ = count == 0 ? 0 : std::clamp(selectedIndex_, 0, count - 1);
    leftDataCol_ = std::clamp(leftDataCol_, 0, std::max(RawToDataColumn(MaxLeftCol()), 0));
}

// ---- geometry ----

int TCustomDBGrid::DefaultRowHeight() const { return TextHeightOf(*Font()) + 3; }

int TCustomDBGrid::TitleHeight() const
{
    if (!(options_ & dgTitles))
        return 0;
    int h = TextHeightOf(*titleFont_);
    for (int i = 0; i < columns_->Count(); ++i) {
        TColumn* c = columns_->items_[static_cast<std::size_t>(i)].get();
        if (c->Visible())
            h = std::max(h, TextHeightOf(*c->Title()->Font()));
    }
    return h + 4;
}

int TCustomDBGrid::RowHeights(int row) const
{
    return row == 0 && (options_ & dgTitles) ? TitleHeight() : DefaultRowHeight();
}

int TCustomDBGrid::RowPitch() const { return DefaultRowHeight() + ((options_ & dgRowLines) ? GridLineWidth() : 0); }

int TCustomDBGrid::RowCount() const { return FixedRows() + std::max(dataLink_->RecordCount(), 1); }

int TCustomDBGrid::VisibleRowCount() const
{
    int titlePitch = (options_ & dgTitles) ? TitleHeight() + ((options_ & dgRowLines) ? GridLineWidth() : 0) : 0;
    return std::max((ClientHeight() - titlePitch) / RowPitch(), 1);
}

int TCustomDBGrid::FirstColumnX() const { return (options_ & dgIndicator) ? IndicatorWidth() + ColLine() : 0; }

int TCustomDBGrid::MaxLeftCol() const
{
    int fixed = FixedCols();
    int available = ClientWidth() - FirstColumnX();
    int used = 0;
    int result = -1;
    for (int i = columns_->Count() - 1; i >= 0; --i) {
        TColumn* c = columns_->items_[static_cast<std::size_t>(i)].get();
        if (!c->Visible())
            continue;
        used += c->Width() + ColLine();
        if (used > available && result >= 0)
            break;
        result = i;
        if (used > available)
            break;
    }
    if (result < 0)
        return fixed;
    // Hidden columns before the first one that must stay shown may scroll away too.
    return DataToRawColumn(result);
}

int TCustomDBGrid::VisibleColCount() const
{
    int x = FirstColumnX();
    int n = 0;
    for (int i = leftDataCol_; i < columns_->Count(); ++i) {
        TColumn* c = columns_->items_[static_cast<std::size_t>(i)].get();
        if (!c->Visible())
            continue;
        x += c->Width() + ColLine();
        if (x - ColLine() > ClientWidth())
            break;
        ++n;
    }
    return n;
}

void TCustomDBGrid::SetLeftCol(int col)
{
    int data = std::clamp(RawToDataColumn(col), 0, std::max(RawToDataColumn(MaxLeftCol()), 0));
    if (data == leftDataCol_)
        return;
    leftDataCol_ = data;
    InvalidateGrid();
}

int TCustomDBGrid::Row() const { return FixedRows() + (dataLink_->Active() ? dataLink_->ActiveRecord() : 0); }

int TCustomDBGrid::ColumnAtX(int x) const
{
    if (x < 0 || x >= ClientWidth())
        return -1;
    if ((options_ & dgIndicator) && x < FirstColumnX())
        return 0;
    int left = FirstColumnX();
    for (int i = leftDataCol_; i < columns_->Count(); ++i) {
        TColumn* c = columns_->items_[static_cast<std::size_t>(i)].get();
        if (!c->Visible())
            continue;
        int next = left + c->Width() + ColLine();
        if (x < next)
            return DataToRawColumn(i);
        left = next;
        if (left >= ClientWidth())
            break;
    }
    return -1;
}

int TCustomDBGrid::BorderAtX(int x) const
{
    int left = FirstColumnX();
    for (int i = leftDataCol_; i < columns_->Count() && left < ClientWidth(); ++i) {
        TColumn* c = columns_->items_[static_cast<std::size_t>(i)].get();
        if (!c->Visible())
            continue;
        int right = left + c->Width();
        if (std::abs(x - right) <= kBorderZone)
            return DataToRawColumn(i);
        left = right + ColLine();
    }
    return -1;
}

TGridCoord TCustomDBGrid::MouseCoord(int x, int y) const
{
    TGridCoord none{-1, -1};
    if (y < 0 || y >= ClientHeight())
        return none;
    int col = ColumnAtX(x);
    if (col < 0)
        return none;
    int row;
    int titlePitch = TitleHeight() + ((options_ & dgRowLines) ? GridLineWidth() : 0);
    if ((options_ & dgTitles) && y < titlePitch) {
        row = 0;
    } else {
        row = FixedRows() + (y - ((options_ & dgTitles) ? titlePitch : 0)) / RowPitch();
        if (row >= RowCount())
            return none;
    }
    return TGridCoord{col, row};
}

TRect TCustomDBGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return TRect{};
    int left, width;
    if (col < FixedCols()) {
        left = 0;
        width = IndicatorWidth();
    } else {
        int data = RawToDataColumn(col);
        if (data < leftDataCol_ || !columns_->items_[static_cast<std::size_t>(data)]->Visible())
            return TRect{};
        left = FirstColumnX();
        for (int i = leftDataCol_; i < data; ++i) {
            TColumn* c = columns_->items_[static_cast<std::size_t>(i)].get();
            if (c->Visible())
                left += c->Width() + ColLine();
        }
        width = columns_->items_[static_cast<std::size_t>(data)]->Width();
    }
    if (left >= ClientWidth())
        return TRect{};
    int top, height;
    int titlePitch = TitleHeight() + ((options_ & dgRowLines) ? GridLineWidth() : 0);
    if (row < FixedRows()) {
        top = 0;
        height = TitleHeight();
    } else {
        top = ((options_ & dgTitles) ? titlePitch : 0) + (row - FixedRows()) * RowPitch();
        height = DefaultRowHeight();
    }
    if (top >= ClientHeight())
        return TRect{};
    return ::Rect(left, top, left + width, top + height);
}

TGridScrollInfo TCustomDBGrid::VertScrollInfo() const
{
    TGridScrollInfo info;
    info.Min = 1;
    info.Page = VisibleRowCount();
    TDataSet* ds = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    int count = ds ? ds->RecordCount() : 0;
    info.Max = count + info.Page - 1;
    info.Pos = ds ? std::max(ds->RecNo(), 0) : 0;
    return info;
}

// ---- selection ----

int TCustomDBGrid::SelectedIndex() const { return columns_->Count() == 0 ? -1 : selectedIndex_; }

void TCustomDBGrid::SetSelectedIndex(int index)
{
    if (columns_->Count() == 0)
        return;
    index = std::clamp(index, 0, columns_->Count() - 1);
    if (index != selectedIndex_) {
        selectedIndex_ = index;
        InvalidateGrid();
    }
    ScrollIntoView(index);
}

TField* TCustomDBGrid::SelectedField() const
{
    int i = SelectedIndex();
    return i < 0 ? nullptr : columns_->Items(i)->Field();
}

void TCustomDBGrid::SetSelectedField(TField* field)
{
    if (!field)
        return;
    for (int i = 0; i < columns_->Count(); ++i)
        if (columns_->Items(i)->Field() == field) {
            SetSelectedIndex(i);
            return;
        }
}

void TCustomDBGrid::ScrollIntoView(int dataCol)
{
    if (dataCol < 0 || dataCol >= columns_->Count() || !columns_->Items(dataCol)->Visible())
        return;
    int before = leftDataCol_;
    if (dataCol < leftDataCol_)
        leftDataCol_ = dataCol;
    while (leftDataCol_ < dataCol) {
        TRect r = CellRect(DataToRawColumn(dataCol), 0);
        if (r.Right != 0 && r.Right <= ClientWidth())
            break;
        ++leftDataCol_;
    }
    if (leftDataCol_ != before)
        InvalidateGrid();
}

int TCustomDBGrid::NextVisibleColumn(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < columns_->Count(); i += step)
        if (columns_->Items(i)->Visible())
            return i;
    return -1;
}

// ---- painting ----

bool TCustomDBGrid::HighlightCell(int, bool currentRow, TGridDrawState state) const
{
    if ((options_ & dgMultiSelect) && selectedRows_->CurrentRowSelected())
        return true;
    if (!(state & gdSelected))
        return false;
    bool shown = (options_ & dgAlwaysShowSelection) || const_cast<TCustomDBGrid*>(this)->Focused();
    return shown && (currentRow || (options_ & dgRowSelect));
}

void TCustomDBGrid::DrawTitleCell(int dataCol, const TRect& rect)
{
    TColumn* column = columns_->Items(dataCol);
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(column->Title()->Color());
    canvas->FillRect(rect);
    canvas->Font()->Assign(column->Title()->Font());
    DrawCellText(canvas, rect, column->Title()->Caption(), column->Title()->Alignment());
    DrawColumnTitle(rect, dataCol, column);
}

void TCustomDBGrid::Paint()
{
    TCanvas* canvas = Canvas();
    int width = ClientWidth();
    int height = ClientHeight();
    int rowLine = (options_ & dgRowLines) ? GridLineWidth() : 0;
    int dataTop = (options_ & dgTitles) ? TitleHeight() + rowLine : 0;
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(::Rect(0, 0, width, height));

    if (options_ & dgTitles) {
        if (options_ & dgIndicator) {
            canvas->Brush()->SetColor(fixedColor_);
            canvas->FillRect(CellRect(0, 0));
        }
        for (int i = leftDataCol_; i < columns_->Count(); ++i) {
            if (!columns_->Items(i)->Visible())
                continue;
            TRect r = CellRect(DataToRawColumn(i), 0);
            if (r.Right == 0)
                break;
            DrawTitleCell(i, r);
        }
    }

    // Rows are painted one after the other, each from left to right, with the data set's active
    // row set to the painted row: field reads, RecNo and bookmarks answer for it.
    int painted = 0;
    if (dataLink_->Active()) {
        ActiveRecordGuard guard(dataLink_.get());
        int current = dataLink_->CurrentRecord();
        bool focused = Focused();
        for (int row = 0; row < dataLink_->RecordCount() && dataTop + row * RowPitch() < height; ++row) {
            int raw = FixedRows() + row;
            dataLink_->SetActiveRecord(row);
            bool currentRow = row == current;
            if (options_ & dgIndicator) {
                TRect r = CellRect(0, raw);
                canvas->Brush()->SetColor(fixedColor_);
                canvas->FillRect(r);
                if (currentRow) {
                    int cy = (r.Top + r.Bottom) / 2;
                    canvas->Brush()->SetColor(clBlack);
                    canvas->Polygon({Point(r.Left + 3, cy - 4), Point(r.Left + 7, cy), Point(r.Left + 3, cy + 4)});
                }
            }
            for (int i = leftDataCol_; i < columns_->Count(); ++i) {
                TColumn* column = columns_->Items(i);
                if (!column->Visible())
                    continue;
                TRect r = CellRect(DataToRawColumn(i), raw);
                if (r.Right == 0)
                    break;
                TGridDrawState state = 0;
                if (currentRow && (i == selectedIndex_ || (options_ & dgRowSelect))) {
                    state |= gdSelected;
                    if (focused && i == selectedIndex_)
                        state |= gdFocused;
                }
                canvas->Font()->Assign(column->Font());
                canvas->Brush()->SetColor(column->Color());
                if (HighlightCell(i, currentRow, state)) {
                    canvas->Brush()->SetColor(clHighlight);
                    canvas->Font()->SetColor(clHighlightText);
                }
                if (defaultDrawing_)
                    DefaultDrawColumnCell(r, i, column, state);
                DrawColumnCell(r, i, column, state);
                // A handler that closed the data set ends the painting.
                if (!dataLink_->Active())
                    return;
            }
            ++painted;
        }
    }

    // Grid lines: right of every column shown, below the titles and every row shown.
    int bottom = std::min(painted > 0 ? dataTop + painted * RowPitch() - rowLine : dataTop - rowLine, height);
    canvas->Pen()->SetColor(clSilver);
    canvas->Pen()->SetWidth(1);
    if (options_ & dgColLines) {
        if (options_ & dgIndicator) {
            canvas->MoveTo(IndicatorWidth(), 0);
            canvas->LineTo(IndicatorWidth(), bottom);
        }
        int x = FirstColumnX();
        for (int i = leftDataCol_; i < columns_->Count() && x < width; ++i) {
            TColumn* c = columns_->Items(i);
            if (!c->Visible())
                continue;
            x += c->Width();
            canvas->MoveTo(x, 0);
            canvas->LineTo(x, bottom);
            x += ColLine();
        }
    }
    if (rowLine) {
        if (options_ & dgTitles) {
            canvas->MoveTo(0, TitleHeight());
            canvas->LineTo(width, TitleHeight());
        }
        for (int row = 0; row < painted; ++row) {
            int y = dataTop + row * RowPitch() + DefaultRowHeight();
            canvas->MoveTo(0, y);
            canvas->LineTo(width, y);
        }
    }
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    canvas->FillRect(rect);
    TField* f = column ? column->Field() : nullptr;
    if (f)
        DrawCellText(canvas, rect, f->DisplayText(), column->Alignment());
}

void TCustomDBGrid::DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomDBGrid::DrawColumnTitle(const TRect&, int, TColumn*) {}

void TQVRDBGrid::DrawColumnTitle(const TRect& rect, int dataCol, TColumn* column)
{
    if (OnDrawColumnTitle)
        OnDrawColumnTitle(this, rect, dataCol, column);
}

// ---- clicks ----

void TCustomDBGrid::CellClick(TColumn* column)
{
    if (OnCellClick)
        OnCellClick(column);
}

void TCustomDBGrid::TitleClick(TColumn* column)
{
    if (OnTitleClick)
        OnTitleClick(column);
}

void TCustomDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomDBGrid::MoveRows(int distance)
{
    if (distance != 0 && dataLink_->Active())
        dataLink_->MoveBy(distance);
}

void TCustomDBGrid::SelectRows(TShiftState shift)
{
    TDataSet* ds = dataLink_->DataSet();
    TBookmark here = ds->GetBookmark();
    if (shift & ssCtrl) {
        selectedRows_->SetCurrentRowSelected(!selectedRows_->CurrentRowSelected());
        anchor_ = here;
        return;
    }
    if (!(shift & ssShift) || !ds->BookmarkValid(anchor_)) {
        selectedRows_->Clear();
        anchor_ = here;
        return;
    }
    // Shift: the rows from the anchor to the clicked row, the anchor staying where it was.
    int step = ds->CompareBookmarks(anchor_, here) <= 0 ? 1 : -1;
    ds->DisableControls();
    try {
        selectedRows_->items_.clear();
        ds->GotoBookmark(anchor_);
        while (true) {
            selectedRows_->SetCurrentRowSelected(true);
            if (ds->GetBookmark() == here || ds->MoveBy(step) == 0)
                break;
        }
        ds->GotoBookmark(here);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    pressedTitle_ = pressedData_ = false;
    gridState_ = GridState::Normal;
    // The press of a double-click only completes the double-click.
    if (button == mbLeft && !(shift & ssDouble)) {
        if (!Focused() && CanFocus()) {
            try {
                SetFocus();
            } catch (const EInvalidOperation&) {
            }
        }
        TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= 0 && cell.Y >= 0) {
            if ((options_ & dgTitles) && cell.Y == 0) {
                int border = (options_ & dgColumnResize) ? BorderAtX(x) : -1;
                if (border >= 0) {
                    gridState_ = GridState::ColSizing;
                    sizingCol_ = RawToDataColumn(border);
                    sizingLeft_ = CellRect(border, 0).Left;
                } else if (cell.X >= FixedCols()) {
                    pressedTitle_ = true;
                    moveFrom_ = RawToDataColumn(cell.X);
                    moveStartX_ = x;
                    if (options_ & dgColumnResize)
                        gridState_ = GridState::ColMovePending;
                }
            } else {
                pressedData_ = true;
                if (dataLink_->Active()) {
                    MoveRows(cell.Y - FixedRows() - dataLink_->ActiveRecord());
                    if (cell.X >= FixedCols())
                        SetSelectedIndex(RawToDataColumn(cell.X));
                    if (options_ & dgMultiSelect)
                        SelectRows(shift);
                }
                InvalidateGrid();
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomDBGrid::MouseMove(TShiftState shift, int x, int y)
{
    switch (gridState_) {
    case GridState::ColSizing:
        if (sizingCol_ >= 0 && sizingCol_ < columns_->Count())
            columns_->Items(sizingCol_)->SetWidth(std::max(x - sizingLeft_, 1));
        break;
    case GridState::ColMovePending:
        if (std::abs(x - moveStartX_) >= kDragThreshold)
            gridState_ = GridState::ColMoving;
        break;
    default: break;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    GridState state = gridState_;
    gridState_ = GridState::Normal;
    bool pressedTitle = pressedTitle_;
    bool pressedData = pressedData_;
    pressedTitle_ = pressedData_ = false;
    if (state == GridState::ColMoving && moveFrom_ >= 0 && moveFrom_ < columns_->Count()) {
        int target = ColumnAtX(std::clamp(x, 0, std::max(ClientWidth() - 1, 0)));
        if (target < 0) {
            // Beyond the last column: the move goes to the last visible one.
            target = DataToRawColumn(NextVisibleColumn(columns_->Count(), -1));
        }
        if (target < FixedCols())
            target = LeftCol();
        int to = RawToDataColumn(target);
        if (to >= 0 && to != moveFrom_) {
            bool followSelection = selectedIndex_ == moveFrom_;
            columns_->Items(moveFrom_)->SetIndex(to);
            if (followSelection)
                selectedIndex_ = to;
            ColumnMoved(moveFrom_, to);
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || state == GridState::ColSizing)
        return;
    TGridCoord cell = MouseCoord(x, y);
    if (cell.X < 0 || cell.Y < 0)
        return;
    if ((options_ & dgTitles) && cell.Y == 0) {
        if (pressedTitle && cell.X >= FixedCols() && (options_ & dgTitleClick))
            TitleClick(columns_->Items(RawToDataColumn(cell.X)));
    } else if (pressedData && SelectedIndex() >= 0) {
        CellClick(columns_->Items(SelectedIndex()));
    }
}

// ---- keys, wheel and scroll bars ----

void TCustomDBGrid::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    bool active = dataLink_->Active();
    bool ctrl = shift & ssCtrl;
    switch (key) {
    case VK_UP: MoveRows(-1); break;
    case VK_DOWN: MoveRows(1); break;
    case VK_PRIOR: MoveRows(-VisibleRowCount()); break;
    case VK_NEXT: MoveRows(VisibleRowCount()); break;
    case VK_HOME:
        if (ctrl || (options_ & dgRowSelect)) {
            if (active)
                dataLink_->DataSet()->First();
        } else if (int c = NextVisibleColumn(-1, 1); c >= 0) {
            SetSelectedIndex(c);
        }
        break;
    case VK_END:
        if (ctrl || (options_ & dgRowSelect)) {
            if (active)
                dataLink_->DataSet()->Last();
        } else if (int c = NextVisibleColumn(columns_->Count(), -1); c >= 0) {
            SetSelectedIndex(c);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        int step = key == VK_RIGHT ? 1 : -1;
        if (options_ & dgRowSelect) {
            int c = NextVisibleColumn(leftDataCol_, step);
            if (c >= 0)
                SetLeftCol(DataToRawColumn(c));
        } else if (int c = NextVisibleColumn(SelectedIndex(), step); c >= 0) {
            SetSelectedIndex(c);
        }
        break;
    }
    case VK_TAB:
        if (options_ & dgTabs)
            if (int c = NextVisibleColumn(SelectedIndex(), (shift & ssShift) ? -1 : 1); c >= 0)
                SetSelectedIndex(c);
        break;
    default: break;
    }
}

bool TCustomDBGrid::DoMouseWheel(TShiftState shift, int delta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, delta, mousePos))
        return true;
    if (!dataLink_->Active())
        return false;
    wheelAccumulator_ += delta;
    while (std::abs(wheelAccumulator_) >= kWheelDelta) {
        int notch = wheelAccumulator_ > 0 ? 1 : -1;
        wheelAccumulator_ -= notch * kWheelDelta;
        MoveRows(-notch);
    }
    return true;
}

void TCustomDBGrid::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_VSCROLL: {
        message.Result = 0;
        if (!EnabledInParents() || !dataLink_->Active())
            return;
        TDataSet* ds = dataLink_->DataSet();
        switch (LOWORD(message.WParam)) {
        case SB_LINEUP: MoveRows(-1); break;
        case SB_LINEDOWN: MoveRows(1); break;
        case SB_PAGEUP: MoveRows(-VisibleRowCount()); break;
        case SB_PAGEDOWN: MoveRows(VisibleRowCount()); break;
        case SB_TOP: ds->First(); break;
        case SB_BOTTOM: ds->Last(); break;
        case SB_THUMBPOSITION: {
            int pos = HIWORD(message.WParam);
            int count = ds->RecordCount();
            if (pos <= 1)
                ds->First();
            else if (pos >= count)
                ds->Last();
            else
                ds->SetRecNo(pos);
            break;
        }
        default: break;  // the thumb being dragged moves nothing until it is let go
        }
        return;
    }
    case WM_HSCROLL: {
        message.Result = 0;
        if (!EnabledInParents())
            return;
        switch (LOWORD(message.WParam)) {
        case SB_LINEUP:
            if (int c = NextVisibleColumn(leftDataCol_, -1); c >= 0)
                SetLeftCol(DataToRawColumn(c));
            break;
        case SB_LINEDOWN:
            if (int c = NextVisibleColumn(leftDataCol_, 1); c >= 0)
                SetLeftCol(DataToRawColumn(c));
            break;
        case SB_PAGEUP: SetLeftCol(LeftCol() - std::max(VisibleColCount(), 1)); break;
        case SB_PAGEDOWN: SetLeftCol(LeftCol() + std::max(VisibleColCount(), 1)); break;
        case SB_THUMBPOSITION: SetLeftCol(DataToRawColumn(HIWORD(message.WParam))); break;
        case SB_TOP: SetLeftCol(FixedCols()); break;
        case SB_BOTTOM: SetLeftCol(MaxLeftCol()); break;
        default: break;
        }
        return;
    }
    default: TCustomControl::WndProc(message);
    }
}
