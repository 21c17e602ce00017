// The data-aware grid: columns over a data set's fields, the geometry of its cells, painting row
// by row with the data set's active record set to the painted row, selection, and the grid's own
// mouse, key and scroll handling; and the maker's grid TQVRDBGrid.
//
// Geometry. Grid coordinates count the indicator column (with dgIndicator) as column 0 and the
// title row (with dgTitles) as row 0; data column i of Columns is grid column i + 1 with the
// indicator, i without. A column takes its Width in pixels plus 1 for the line right of it
// (dgColLines); a hidden column takes nothing. Titles are RowHeights(0) high, data rows
// DefaultRowHeight (plus 1 with dgRowLines); both follow from the fonts. The columns shown start
// at LeftCol. The data rows shown are the data link's buffer window over the data set; the
// current record's row is Row (a grid coordinate) and DataLink()->ActiveRecord.
//
// The grid shows rows; it never edits, inserts or deletes them, whatever its options say.
// Changes of the data set repaint it through the message queue (WM_PAINT); Repaint paints now.
#pragma once

#include <memory>
#include <vector>

#include "vcl/controls.h"
#include "vcl/db.h"
#include "vcl/grids.h"  // TGridCoord, TGridDrawState

enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };

// A set of grid options (bits).
enum TDBGridOption {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
    dgTitleClick = 1 << 13,
    dgTitleHotTrack = 1 << 14
};
using TDBGridOptions = int;
constexpr TDBGridOptions DefaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                                                dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit |
                                                dgTitleClick | dgTitleHotTrack;

// Columns made from the data set's fields (csDefault) or by the program (csCustomized).
enum TDBGridColumnsState { csDefault, csCustomized };

// The vertical scroll bar of a grid over a data set: the range of record numbers, the rows a
// page shows, and the current record's number.
struct TGridScrollInfo {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
};

class TCustomDBGrid;
class TColumn;
class TDBGridColumns;

class TColumnTitle : public TPersistent {
    KYV_CLASS(TColumnTitle, TPersistent)
public:
    explicit TColumnTitle(TColumn* column);
    ~TColumnTitle() override;

    TColumn* Column() const { return column_; }
    // The field's DisplayLabel (or the field name without a field) unless set.
    String Caption() const;
    void SetCaption(const String& caption);
    // The grid's TitleFont until changed.
    TFont* Font() const;
    void SetFont(TFont* font) { Font()->Assign(font); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // The grid's FixedColor unless set.
    TColor Color() const;
    void SetColor(TColor color);
    void RestoreDefaults();

private:
    TColumn* column_;
    String caption_;
    bool captionAssigned_ = false;
    std::unique_ptr<TFont> font_;
    bool fontAssigned_ = false;
    TAlignment alignment_ = taLeftJustify;
    TColor color_ = clBtnFace;
    bool colorAssigned_ = false;
};

class TColumn : public TPersistent {
    KYV_CLASS(TColumn, TPersistent)
public:
    explicit TColumn(TDBGridColumns* collection);
    ~TColumn() override;

    TDBGridColumns* Collection() const { return collection_; }
    TCustomDBGrid* Grid() const;
    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& name);
    // The open data set's field of that name; null when closed or absent.
    TField* Field() const;
    void SetField(TField* field);
    TColumnTitle* Title() const { return title_.get(); }
    // Pixels; unless set, the field's DisplayWidth in digits of the column's font (at least the
    // title's width) plus 4, or 64 without a field.
    int Width() const;
    void SetWidth(int width);
    int DefaultWidth() const;
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    // The field's alignment unless set.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    // The grid's Color and Font unless set.
    TColor Color() const;
    void SetColor(TColor color);
    TFont* Font() const;
    void SetFont(TFont* font) { Font()->Assign(font); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    // Position in the collection; setting it moves the column (no OnColumnMoved).
    int Index() const;
    void SetIndex(int index);
    // A text the grid keeps for the program and never uses itself.
    const String& ImeName() const { return imeName_; }
    void SetImeName(const String& name) { imeName_ = name; }
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int rows) { dropDownRows_ = rows; }
    // Made by the program (Add), not from the fields.
    bool Stored() const { return stored_; }
    void RestoreDefaults();

private:
    friend class TDBGridColumns;
    friend class TColumnTitle;
    friend class TCustomDBGrid;
    void Changed() const;

    TDBGridColumns* collection_;
    String fieldName_;
    std::unique_ptr<TColumnTitle> title_;
    int width_ = 0;
    bool widthAssigned_ = false;
    bool visible_ = true;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentAssigned_ = false;
    TColor color_ = clWindow;
    bool colorAssigned_ = false;
    std::unique_ptr<TFont> font_;
    bool fontAssigned_ = false;
    bool readOnly_ = false;
    String imeName_;
    int dropDownRows_ = 7;
    bool stored_ = true;
};

class TDBGridColumns : public TPersistent {
    KYV_CLASS(TDBGridColumns, TPersistent)
public:
    explicit TDBGridColumns(TCustomDBGrid* grid) : grid_(grid) {}
    ~TDBGridColumns() override;

    TCustomDBGrid* Grid() const { return grid_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for an index out of range.
    TColumn* Items(int index) const;
    TColumn* operator[](int index) const { return Items(index); }
    // A new column at the end (Insert: at the index). The first column the program adds
    // replaces the columns made from the fields.
    TColumn* Add();
    TColumn* Insert(int index);
    void Delete(int index);
    // Removes every column; the grid then shows a column per visible field again.
    void Clear();
    // csCustomized once the program has added columns.
    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState state);
    // Replaces the columns by a column per visible field that the program owns.
    void RebuildColumns();
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

private:
    friend class TColumn;
    friend class TCustomDBGrid;
    void Changed();
    void DropDefaultColumns();
    TCustomDBGrid* grid_;
    std::vector<TOwned<TColumn>> items_;
    int updateCount_ = 0;
};

// The rows the user selected (dgMultiSelect), as bookmarks in the order they were selected.
class TBookmarkList : public TObject {
    KYV_CLASS(TBookmarkList, TObject)
public:
    explicit TBookmarkList(TCustomDBGrid* grid) : grid_(grid) {}

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for an index out of range.
    TBookmark Items(int index) const;
    TBookmark operator[](int index) const { return Items(index); }
    // About the data set's active row (the painted row while the grid paints).
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool on);
    void Clear();
    bool Find(const TBookmark& bookmark, int& index) const;
    int IndexOf(const TBookmark& bookmark) const;
    // Drops the bookmarks whose rows the data set no longer shows; answers whether any went.
    bool Refresh();

private:
    friend class TCustomDBGrid;
    TDataSet* DataSet() const;
    void Changed();
    TCustomDBGrid* grid_;
    std::vector<TBookmark> items_;
};

// The grid's link to its data source.
class TGridDataLink : public TDataLink {
    KYV_CLASS(TGridDataLink, TDataLink)
public:
    explicit TGridDataLink(TCustomDBGrid* grid) : grid_(grid) {}
    ~TGridDataLink() override;
    TCustomDBGrid* Grid() const { return grid_; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    friend class TCustomDBGrid;
    TCustomDBGrid* grid_;
};

using TDBGridClickEvent = std::function<void(TColumn* column)>;
using TMovedEvent = std::function<void(TObject* sender, int fromIndex, int toIndex)>;
using TDrawColumnCellEvent =
    std::function<void(TObject* sender, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)>;
using TDrawColumnTitleEvent = std::function<void(TObject* sender, const TRect& rect, int dataCol, TColumn* column)>;

class TCustomDBGrid : public TCustomControl {
    KYV_CLASS(TCustomDBGrid, TCustomControl)
public:
    explicit TCustomDBGrid(TComponent* owner);
    ~TCustomDBGrid() override;

    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* source);
    TGridDataLink* DataLink() const { return dataLink_.get(); }
    TDBGridColumns* Columns() const { return columns_.get(); }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on);
    TGridDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TGridDrawingStyle style);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);
    TFont* TitleFont() const { return titleFont_.get(); }
    void SetTitleFont(TFont* font) { titleFont_->Assign(font); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }

    // ---- geometry ----
    int DefaultRowHeight() const;
    // Row 0 is the title row with dgTitles; every other row is DefaultRowHeight.
    int RowHeights(int row) const;
    int IndicatorWidth() const { return 11; }
    int GridLineWidth() const { return 1; }
    // Indicator column and title row.
    int FixedCols() const { return (options_ & dgIndicator) ? 1 : 0; }
    int FixedRows() const { return (options_ & dgTitles) ? 1 : 0; }
    int ColCount() const { return FixedCols() + columns_->Count(); }
    // The title row plus the data rows shown (at least one).
    int RowCount() const;
    // Grid column of the first scrollable column shown.
    int LeftCol() const { return leftDataCol_ + FixedCols(); }
    void SetLeftCol(int col);
    int TopRow() const { return FixedRows(); }
    // Data rows that fit the client area (at least one): the data link's buffer count.
    int VisibleRowCount() const;
    // Scrollable columns shown from LeftCol, the last one whole.
    int VisibleColCount() const;
    // The current cell in grid coordinates.
    int Row() const;
    int Col() const { return DataToRawColumn(SelectedIndex()); }
    // The cell under a client point, (-1, -1) where there is none.
    TGridCoord MouseCoord(int x, int y) const;
    // The cell's rectangle in client coordinates (without its lines); empty for a cell not shown.
    TRect CellRect(int col, int row) const;
    int RawToDataColumn(int col) const { return col - FixedCols(); }
    int DataToRawColumn(int col) const { return col + FixedCols(); }
    TGridScrollInfo VertScrollInfo() const;

    // ---- selection ----
    // The current column (-1 without columns).
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField* SelectedField() const;
    void SetSelectedField(TField* field);
    TBookmarkList* SelectedRows() const { return selectedRows_.get(); }

    // Fills the cell with the canvas brush and writes the field's display text as the column
    // aligns it.
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);

    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TMovedEvent OnColumnMoved;
    TDrawColumnCellEvent OnDrawColumnCell;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int delta, TPoint mousePos) override;
    void Resize() override;
    void ParentFontChanged() override;

    virtual void CellClick(TColumn* column);
    virtual void TitleClick(TColumn* column);
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    // After the grid has drawn a title cell.
    virtual void DrawColumnTitle(const TRect& rect, int dataCol, TColumn* column);

    // Told by the data link.
    virtual void LinkActive(bool active);
    virtual void DataChanged();
    virtual void Scroll(int distance);
    virtual void LayoutChanged();

private:
    friend class TGridDataLink;
    friend class TDBGridColumns;
    friend class TColumn;
    friend class TColumnTitle;
    friend class TBookmarkList;

    enum class GridState { Normal, ColSizing, ColMovePending, ColMoving };

    // Marks the grid for painting through the message queue.
    void InvalidateGrid();
    void UpdateBufferCount();
    void SyncDefaultColumns();
    void ClampPosition();
    int TitleHeight() const;
    int RowPitch() const;
    int ColLine() const { return (options_ & dgColLines) ? GridLineWidth() : 0; }
    int FirstColumnX() const;
    int MaxLeftCol() const;
    // Grid column at a client x, -1 when none.
    int ColumnAtX(int x) const;
    // The column whose right border lies at a client x (title row), -1 when none.
    int BorderAtX(int x) const;
    void ScrollIntoView(int dataCol);
    int NextVisibleColumn(int from, int step) const;
    void DrawTitleCell(int dataCol, const TRect& rect);
    bool HighlightCell(int dataCol, bool currentRow, TGridDrawState state) const;
    void MoveRows(int distance);
    void SelectRows(TShiftState shift);

    std::unique_ptr<TGridDataLink> dataLink_;
    std::unique_ptr<TDBGridColumns> columns_;
    std::unique_ptr<TBookmarkList> selectedRows_;
    std::unique_ptr<TFont> titleFont_;
    TDBGridOptions options_ = DefaultDBGridOptions;
    bool defaultDrawing_ = true;
    TGridDrawingStyle drawingStyle_ = gdsThemed;
    TColor fixedColor_ = clBtnFace;
    bool readOnly_ = false;
    int leftDataCol_ = 0;
    int selectedIndex_ = 0;

    GridState gridState_ = GridState::Normal;
    int sizingCol_ = -1;
    int sizingLeft_ = 0;
    int moveFrom_ = -1;
    int moveStartX_ = 0;
    bool pressedTitle_ = false;
    bool pressedData_ = false;
    int wheelAccumulator_ = 0;
    TBookmark anchor_;
};

class TDBGrid : public TCustomDBGrid {
    KYV_CLASS(TDBGrid, TCustomDBGrid)
public:
    explicit TDBGrid(TComponent* owner) : TCustomDBGrid(owner) {}
};

// The maker's grid: a TDBGrid that also raises a title-drawing event with the column's index.
class TQVRDBGrid : public TDBGrid {
    KYV_CLASS(TQVRDBGrid, TDBGrid)
public:
    explicit TQVRDBGrid(TComponent* owner) : TDBGrid(owner) {}

    // After the grid has drawn the title cell of column `dataCol`.
    TDrawColumnTitleEvent OnDrawColumnTitle;

protected:
    void DrawColumnTitle(const TRect& rect, int dataCol, TColumn* column) override;
};
