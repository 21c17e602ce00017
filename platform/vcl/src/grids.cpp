#include "vcl/grids.h"

#include <algorithm>

#include "vcl/typinfo.h"

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    SetTabStop(true);
}

void TCustomGrid::SetColCount(int count)
{
    colCount_ = std::max(count, 1);
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    colWidths_.resize(std::min(colWidths_.size(), static_cast<std::size_t>(colCount_)));
    SizeChanged();
    Invalidate();
}

void TCustomGrid::SetRowCount(int count)
{
    rowCount_ = std::max(count, 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    rowHeights_.resize(std::min(rowHeights_.size(), static_cast<std::size_t>(rowCount_)));
    SizeChanged();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int count)
{
    if (count < 0 || count >= colCount_)
        throw EInvalidOperation("Fixed column count must be less than column count");
    fixedCols_ = count;
    Invalidate();
}

void TCustomGrid::SetFixedRows(int count)
{
    if (count < 0 || count >= rowCount_)
        throw EInvalidOperation("Fixed row count must be less than row count");
    fixedRows_ = count;
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    defaultColWidth_ = std::max(width, 0);
    colWidths_.clear();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = std::max(height, 0);
    rowHeights_.clear();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int width)
{
    gridLineWidth_ = std::max(width, 0);
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const
{
    if (col < 0 || col >= colCount_)
        return defaultColWidth_;
    return static_cast<std::size_t>(col) < colWidths_.size() ? colWidths_[static_cast<std::size_t>(col)]
                                                              : defaultColWidth_;
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= colCount_)
        throw EInvalidOperation("Grid index out of range");
    if (colWidths_.size() <= static_cast<std::size_t>(col))
        colWidths_.resize(static_cast<std::size_t>(col) + 1, defaultColWidth_);
    colWidths_[static_cast<std::size_t>(col)] = std::max(width, 0);
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const
{
    if (row < 0 || row >= rowCount_)
        return defaultRowHeight_;
    return static_cast<std::size_t>(row) < rowHeights_.size() ? rowHeights_[static_cast<std::size_t>(row)]
                                                               : defaultRowHeight_;
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= rowCount_)
        throw EInvalidOperation("Grid index out of range");
    if (rowHeights_.size() <= static_cast<std::size_t>(row))
        rowHeights_.resize(static_cast<std::size_t>(row) + 1, defaultRowHeight_);
    rowHeights_[static_cast<std::size_t>(row)] = std::max(height, 0);
    Invalidate();
}

TRect TCustomGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return TRect{};
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        x += ColWidths(c) + gridLineWidth_;
    for (int r = 0; r < row; ++r)
        y += RowHeights(r) + gridLineWidth_;
    return ::Rect(x, y, x + ColWidths(col), y + RowHeights(row));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    TGridCoord coord{-1, -1};
    for (int c = 0, left = 0; c < colCount_ && x >= 0; ++c) {
        left += ColWidths(c) + gridLineWidth_;
        if (x < left) {
            coord.X = c;
            break;
        }
    }
    for (int r = 0, top = 0; r < rowCount_ && y >= 0; ++r) {
        top += RowHeights(r) + gridLineWidth_;
        if (y < top) {
            coord.Y = r;
            break;
        }
    }
    if (coord.X < 0 || coord.Y < 0)
        coord = TGridCoord{-1, -1};
    return coord;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

void TCustomGrid::Paint()
{
    TCanvas* c = Canvas();
    for (int row = 0; row < rowCount_; ++row) {
        TRect first = CellRect(0, row);
        if (first.Top >= ClientHeight())
            break;
        for (int col = 0; col < colCount_; ++col) {
            TRect r = CellRect(col, row);
            if (r.Left >= ClientWidth())
                break;
            bool fixed = col < fixedCols_ || row < fixedRows_;
            c->Font()->Assign(Font());
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(fixed ? fixedColor_ : Color());
            c->FillRect(r);
            DrawCell(col, row, r, fixed ? gdFixed : 0);
        }
    }
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

String TStringGrid::Cells(int col, int row) const
{
    auto it = cells_.find({col, row});
    return it == cells_.end() ? String() : it->second;
}

void TStringGrid::SetCells(int col, int row, const String& text)
{
    if (text.empty())
        cells_.erase({col, row});
    else
        cells_[{col, row}] = text;
    Invalidate();
}

void TStringGrid::SizeChanged()
{
    std::erase_if(cells_, [this](const auto& cell) {
        return cell.first.first >= ColCount() || cell.first.second >= RowCount();
    });
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    if (DefaultDrawing)
        Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    TDrawGrid::DrawCell(col, row, rect, state);
}

namespace {

struct GridsPublished {
    GridsPublished()
    {
        TPublisher<TDrawGrid>("TDrawGrid")
            .Int("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount)
            .Int("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount)
            .Int("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols)
            .Int("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows)
            .Color("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
            .Int("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
            .Int("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
            .Int("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth)
            .Color("Color", &TControl::Color, &TControl::SetColor);
    }
} gridsPublished;

}  // namespace
