// A grid as the terminal shows it: what the grid and its owner painted on the grid's canvas,
// mapped to character cells. The cells come from the canvas record alone, never from the data
// behind the grid, so the terminal shows what a person would see on the screen.
#pragma once

#include <vector>

#include "term_text.h"
#include "vcl/dbgrids.h"
#include "vcl/grids.h"

namespace host::term {

// Where a grid's cells lie, in its client coordinates.
struct GridLayout {
    struct Column {
        int number = 0;  // 1-based data column; 0 for a fixed column
        int left = 0;
        int right = 0;
    };
    struct Row {
        int number = 0;  // 1-based data row as shown; 0 for a fixed (title) row
        int top = 0;
        int bottom = 0;
        bool current = false;  // the grid's current row
    };
    std::vector<Column> columns;
    std::vector<Row> rows;
    TRect client;
};

// The cells a data grid shows now: its visible columns from LeftCol (without the indicator),
// its title row and the data rows of its buffer window. Column numbers are the positions in
// Columns, 1-based.
GridLayout LayoutOf(TCustomDBGrid* grid);
// Every cell of a drawn grid that lies in its client area; fixed columns and rows carry number 0.
GridLayout LayoutOf(TCustomGrid* grid);

// What one cell shows once everything recorded has been painted over it.
struct CellView {
    // Texts, marks and pictures left to right: "^" / "v" / "<" / ">" a triangle (a sort arrow),
    // "Y" a funnel drawn as a polygon or taken from the host's funnel pictures ("Y*" the set
    // one, "Y+" the partly set one), "[x]" and "[ ]" check boxes (drawn, or as Wingdings or
    // Marlett glyphs), "->" the Wingdings arrow, "o" a small circle, "[name]" a picture,
    // "{colour}" a patch of colour smaller than the cell; a painted cell without any of these
    // whose colour differs from its row's shows "{colour}" as well.
    String text;
    Align align = Align::Left;
    TColor background = clNone;  // the last fill over the cell; clNone: the grid's own background
    bool inverse = false;        // highlighted: light text on a dark fill, or the highlight colour
    bool painted = false;        // something besides the grid's own background reached it
};

using CellTable = std::vector<std::vector<CellView>>;  // [row][column] of the layout

// Reads the cells from a canvas record in painting order: a fill covers what lies under it.
// Fills that cover the whole client area are the grid's background, not painting of a cell;
// lines and shapes that span several cells (grid lines) belong to none.
CellTable ReadCells(const std::vector<TCanvasOp>& ops, const GridLayout& layout);

// The cells as lines of at most `width` columns: a line of column numbers ("*" after the
// number of a highlighted title), the fixed rows, then the data rows, each led by its number,
// ">" on the current row and "*" on a row with a highlighted cell. A column gets one character
// per 7 pixels (at least 3); when they do not fit, the widest are narrowed first, and columns
// that still find no room are left out with a note.
std::vector<String> RenderCells(const GridLayout& layout, const CellTable& cells, int width);

// True when the layout has data cells and nothing but the grid's background reached any of them.
bool DataCellsUnpainted(const GridLayout& layout, const CellTable& cells);

// Repaints the grid (its owner's drawing handlers run) and renders what it painted; a line says
// so when the data cells got nothing, another when there are no data rows.
std::vector<String> ShowGrid(TCustomDBGrid* grid, int width);
std::vector<String> ShowGrid(TCustomGrid* grid, int width);

}  // namespace host::term
