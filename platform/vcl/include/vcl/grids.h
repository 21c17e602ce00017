// Grids: the drawn grid of fixed and scrolling cells, and the string grid.
//
// Columns and rows lie side by side from the top left corner, each as wide or high as its entry
// in ColWidths / RowHeights (DefaultColWidth / DefaultRowHeight until set) plus GridLineWidth.
// The first FixedCols columns and FixedRows rows are fixed and painted in FixedColor.
#pragma once

#include <map>
#include <vector>

#include "vcl/controls.h"

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

class TCustomGrid : public TCustomControl {
    KYV_CLASS(TCustomGrid, TCustomControl)
public:
    explicit TCustomGrid(TComponent* owner);

    int ColCount() const { return colCount_; }
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    // Raises EInvalidOperation unless below ColCount.
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);
    int DefaultColWidth() const { return defaultColWidth_; }
    // Gives every column this width.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int width);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);

    // The cell's rectangle in client coordinates; empty for a cell outside the grid.
    TRect CellRect(int col, int row) const;
    // The cell under a point; (-1, -1) for a point beyond the last column or row.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& col, int& row) const;

protected:
    void Paint() override;
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    // The grid's size changed; cells outside it are dropped.
    virtual void SizeChanged() {}

private:
    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    TColor fixedColor_ = clBtnFace;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
};

using TDrawCellEvent = std::function<void(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state)>;

class TDrawGrid : public TCustomGrid {
    KYV_CLASS(TDrawGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
    bool DefaultDrawing = true;
    TDrawCellEvent OnDrawCell;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
};

class TStringGrid : public TDrawGrid {
    KYV_CLASS(TStringGrid, TDrawGrid)
public:
    using TDrawGrid::TDrawGrid;
    // "" for a cell never set. Cells outside the grid go when it shrinks.
    String Cells(int col, int row) const;
    void SetCells(int col, int row, const String& text);

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void SizeChanged() override;

private:
    std::map<std::pair<int, int>, String> cells_;
};
