// The virtual tree: a list control that keeps no texts of its own. It holds nodes with a data area
// of NodeDataSize bytes, asks OnInitNode to fill a node the first time the tree hands it out or
// looks at it, and asks OnGetText for every cell it measures or paints. Nodes are the children of
// an invisible root (the program builds flat lists); each has a check box when check support is
// on and its CheckType says so.
//
// Layout, in the client area's pixels: the header (when visible) lies above the client area, as
// it lies in the window's frame; node rows are stacked from the top, each NodeHeight high
// (DefaultNodeHeight, 18), shifted by the vertical offset; columns lie side by side in position
// order. In the main column a cell holds the indent (Indent pixels when root nodes show their
// level), the margin, the check box (16 pixels with its spacing) and the text with TextMargin on
// both sides.
//
// Input arrives as window messages in client coordinates. A left button press on a node's check
// box toggles the check when the button is released over the same box (OnChecking, OnChecked)
// and leaves focus and selection alone; a press anywhere else on a node focuses it
// (OnFocusChanging, OnFocusChanged) and selects it (OnChange). The release raises OnNodeClick with
// what the press hit, then OnMouseUp and OnClick. The tree takes the keyboard focus on a press.
// Up, Down, Home, End, Page Up and Page Down move the focus; Space toggles the focused node's
// check box.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/controls.h"
#include "vcl/forms.h"

class TBaseVirtualTree;
class TVirtualTreeColumns;

using TColumnIndex = int;
constexpr TColumnIndex NoColumn = -1;
constexpr TColumnIndex InvalidColumn = -2;

enum TCheckType { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };
// The values are the ones the program stores (0 unchecked, 2 checked).
enum TCheckState {
    csUncheckedNormal,
    csUncheckedPressed,
    csCheckedNormal,
    csCheckedPressed,
    csMixedNormal,
    csMixedPressed
};

enum TVirtualNodeState {
    vsInitialized = 1 << 0,
    vsChecking = 1 << 1,
    vsDisabled = 1 << 3,
    vsDeleting = 1 << 4,
    vsExpanded = 1 << 5,
    vsHasChildren = 1 << 6,
    vsVisible = 1 << 7,
    vsSelected = 1 << 8,
    vsMultiline = 1 << 12,
};
using TVirtualNodeStates = int;

// What OnInitNode may ask for a node.
enum TVirtualNodeInitState {
    ivsDisabled = 1 << 0,
    ivsExpanded = 1 << 1,
    ivsHasChildren = 1 << 2,
    ivsMultiline = 1 << 3,
    ivsSelected = 1 << 4,
};
using TVirtualNodeInitStates = int;

struct TVirtualNode {
    unsigned Index = 0;  // position among its siblings
    unsigned ChildCount = 0;
    unsigned NodeHeight = 18;
    TVirtualNodeStates States = vsVisible;
    // Assigning these fields directly changes the node without any event; the tree's
    // SetCheckState asks OnChecking and reports OnChecked.
    TCheckState CheckState = csUncheckedNormal;
    TCheckType CheckType = ctNone;
    TVirtualNode* Parent = nullptr;
    TVirtualNode* PrevSibling = nullptr;
    TVirtualNode* NextSibling = nullptr;
    TVirtualNode* FirstChild = nullptr;
    TVirtualNode* LastChild = nullptr;

private:
    friend class TBaseVirtualTree;
    std::unique_ptr<std::max_align_t[]> data_;  // NodeDataSize bytes, zeroed; see GetNodeData
};
using PVirtualNode = TVirtualNode*;

// Where a point lies relative to the nodes.
enum THitPosition {
    hiAbove = 1 << 0,
    hiBelow = 1 << 1,
    hiNowhere = 1 << 2,
    hiOnItem = 1 << 3,
    hiOnItemButton = 1 << 4,
    hiOnItemCheckbox = 1 << 5,
    hiOnItemIndent = 1 << 6,
    hiOnItemLabel = 1 << 7,
    hiOnItemLeft = 1 << 8,
    hiOnItemRight = 1 << 9,
    hiOnNormalIcon = 1 << 10,
    hiOnStateIcon = 1 << 11,
    hiToLeft = 1 << 12,
    hiToRight = 1 << 13,
};
using THitPositions = int;

struct THitInfo {
    PVirtualNode HitNode = nullptr;
    THitPositions HitPositions = 0;
    TColumnIndex HitColumn = NoColumn;
    TPoint HitPoint;
};

// ---- options ----

enum TVTPaintOption {
    toHideFocusRect = 1 << 0,
    toHideSelection = 1 << 1,
    toHotTrack = 1 << 2,
    toPopupMode = 1 << 3,
    toShowBackground = 1 << 4,
    toShowButtons = 1 << 5,
    toShowDropmark = 1 << 6,
    toShowHorzGridLines = 1 << 7,
    toShowRoot = 1 << 8,
    toShowTreeLines = 1 << 9,
    toShowVertGridLines = 1 << 10,
    toThemeAware = 1 << 11,
    toUseBlendedImages = 1 << 12,
    toGhostedIfUnfocused = 1 << 13,
    toFullVertGridLines = 1 << 14,
    toAlwaysHideSelection = 1 << 15,
    toUseBlendedSelection = 1 << 16,
    toStaticBackground = 1 << 17,
    toUseExplorerTheme = 1 << 18,
};
enum TVTSelectionOption {
    toDisableDrawSelection = 1 << 0,
    toExtendedFocus = 1 << 1,
    toFullRowSelect = 1 << 2,
    toLevelSelectConstraint = 1 << 3,
    toMiddleClickSelect = 1 << 4,
    toMultiSelect = 1 << 5,
    toRightClickSelect = 1 << 6,
    toSiblingSelectConstraint = 1 << 7,
    toCenterScrollIntoView = 1 << 8,
    toSimpleDrawSelection = 1 << 9,
    toAlwaysSelectNode = 1 << 10,
};
enum TVTMiscOption {
    toAcceptOLEDrop = 1 << 0,
    toCheckSupport = 1 << 1,
    toEditable = 1 << 2,
    toFullRepaintOnResize = 1 << 3,
    toGridExtensions = 1 << 4,
    toInitOnSave = 1 << 5,
    toReportMode = 1 << 6,
    toToggleOnDblClick = 1 << 7,
    toWheelPanning = 1 << 8,
    toReadOnly = 1 << 9,
    toVariableNodeHeight = 1 << 10,
    toFullRowDrag = 1 << 11,
    toEditOnClick = 1 << 12,
    toEditOnDblClick = 1 << 13,
};
enum TVTAutoOption {
    toAutoDropExpand = 1 << 0,
    toAutoExpand = 1 << 1,
    toAutoScroll = 1 << 2,
    toAutoScrollOnExpand = 1 << 3,
    toAutoSort = 1 << 4,
    toAutoSpanColumns = 1 << 5,
    toAutoTristateTracking = 1 << 6,
    toAutoHideButtons = 1 << 7,
    toAutoDeleteMovedNodes = 1 << 8,
    toDisableAutoscrollOnFocus = 1 << 9,
    toAutoChangeScale = 1 << 10,
};
enum TVTStringOption { toSaveCaptions = 1 << 0, toShowStaticText = 1 << 1, toAutoAcceptEditChange = 1 << 2 };

// Sets of the option bits above. Of these the tree acts on check support, read-only, multi-select,
// right-click select, full-row select, extended focus, centred scrolling, root indent, hidden
// selection and focus rectangle, and grid lines.
class TStringTreeOptions : public TPersistent {
    KYV_CLASS(TStringTreeOptions, TPersistent)
public:
    int AutoOptions = toAutoDropExpand | toAutoTristateTracking | toAutoScrollOnExpand | toAutoDeleteMovedNodes |
                      toAutoChangeScale | toAutoSort;
    int MiscOptions = toAcceptOLEDrop | toFullRepaintOnResize | toInitOnSave | toToggleOnDblClick | toWheelPanning |
                      toEditOnClick;
    int PaintOptions =
        toShowButtons | toShowDropmark | toShowRoot | toShowTreeLines | toThemeAware | toUseBlendedImages;
    int SelectionOptions = 0;
    int StringOptions = toSaveCaptions | toAutoAcceptEditChange;
};

// ---- header ----

enum TVTHeaderOption {
    hoAutoResize = 1 << 0,
    hoColumnResize = 1 << 1,
    hoDblClickResize = 1 << 2,
    hoDrag = 1 << 3,
    hoHotTrack = 1 << 4,
    hoOwnerDraw = 1 << 5,
    hoRestrictDrag = 1 << 6,
    hoShowHint = 1 << 7,
    hoShowImages = 1 << 8,
    hoShowSortGlyphs = 1 << 9,
    hoVisible = 1 << 10,
    hoAutoSpring = 1 << 11,
    hoFullRepaintOnResize = 1 << 12,
    hoHeightResize = 1 << 13,
    hoHeightDblClickResize = 1 << 14,
};
using TVTHeaderOptions = int;

enum TVTColumnOption {
    coAllowClick = 1 << 0,
    coDraggable = 1 << 1,
    coEnabled = 1 << 2,
    coParentBidiMode = 1 << 3,
    coParentColor = 1 << 4,
    coResizable = 1 << 5,
    coShowDropMark = 1 << 6,
    coVisible = 1 << 7,
    coAutoSpring = 1 << 8,
    coFixed = 1 << 9,
    coSmartResize = 1 << 10,
    coAllowFocus = 1 << 11,
};
using TVTColumnOptions = int;

class TVirtualTreeColumn : public TPersistent {
    KYV_CLASS(TVirtualTreeColumn, TPersistent)
public:
    explicit TVirtualTreeColumn(TVirtualTreeColumns* owner);

    int Index() const;
    // Display order among the columns (0 = leftmost); moving a column shifts the others.
    int Position() const { return position_; }
    void SetPosition(int position);
    int Width() const { return width_; }
    // Kept within MinWidth..MaxWidth.
    void SetWidth(int width);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int width);
    const String& Text() const { return text_; }
    void SetText(const String& text) { text_ = text; }
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint) { hint_ = hint; }
    TVTColumnOptions Options() const { return options_; }
    void SetOptions(TVTColumnOptions options) { options_ = options; }
    bool Visible() const { return options_ & coVisible; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
    // The left edge in the tree's unscrolled coordinates; hidden columns take no room.
    int Left() const;
    TVirtualTreeColumns* Owner() const { return owner_; }
    NativeInt Tag = 0;

private:
    friend class TVirtualTreeColumns;
    TVirtualTreeColumns* owner_;
    int position_ = 0;
    int width_ = 50;
    int minWidth_ = 10;
    int maxWidth_ = 10000;
    String text_;
    String hint_;
    TVTColumnOptions options_ = coAllowClick | coDraggable | coEnabled | coParentBidiMode | coParentColor |
                                coResizable | coShowDropMark | coVisible | coAllowFocus;
    TAlignment alignment_ = taLeftJustify;
};

class TVirtualTreeColumns : public TPersistent {
    KYV_CLASS(TVirtualTreeColumns, TPersistent)
public:
    explicit TVirtualTreeColumns(TBaseVirtualTree* tree) : tree_(tree) {}
    ~TVirtualTreeColumns() override;

    int Count() const { return static_cast<int>(columns_.size()); }
    // Raises EListError "List index out of bounds (<index>)".
    TVirtualTreeColumn* Items(int index) const;
    TVirtualTreeColumn* operator[](int index) const { return Items(index); }
    // A new column at the end, in position and index.
    TVirtualTreeColumn* Add();
    void Delete(int index);
    void Clear();
    // Visible columns in position order.
    std::vector<TVirtualTreeColumn*> VisibleInOrder() const;
    // The visible column at an unscrolled x, NoColumn when none.
    TColumnIndex ColumnFromPosition(int x) const;
    // Sum of the visible columns' widths.
    int TotalWidth() const;
    TBaseVirtualTree* TreeView() const { return tree_; }

private:
    friend class TVirtualTreeColumn;
    TBaseVirtualTree* tree_;
    std::vector<std::unique_ptr<TVirtualTreeColumn, TObjectFree>> columns_;
};

class TVTHeader : public TPersistent {
    KYV_CLASS(TVTHeader, TPersistent)
public:
    explicit TVTHeader(TBaseVirtualTree* tree);
    ~TVTHeader() override;

    TVirtualTreeColumns* Columns() const { return columns_.get(); }
    // 17 pixels unless set.
    int Height() const { return height_; }
    void SetHeight(int height);
    TVTHeaderOptions Options() const { return options_; }
    void SetOptions(TVTHeaderOptions options);
    // Shown exactly when the options hold hoVisible.
    bool Visible() const { return options_ & hoVisible; }
    TColumnIndex MainColumn() const;
    void SetMainColumn(TColumnIndex column) { mainColumn_ = column; }
    TColumnIndex AutoSizeIndex = NoColumn;
    TColumnIndex SortColumn = NoColumn;
    TFont* Font() const { return font_.get(); }
    TBaseVirtualTree* TreeView() const { return tree_; }

private:
    TBaseVirtualTree* tree_;
    std::unique_ptr<TVirtualTreeColumns, TObjectFree> columns_;
    std::unique_ptr<TFont> font_;
    int height_ = 17;
    TVTHeaderOptions options_ = hoColumnResize | hoDrag | hoShowSortGlyphs;
    TColumnIndex mainColumn_ = 0;
};

// The tree's colour set, by index as the class library numbers it (7 is the border colour) or by
// name.
class TVTColors : public TPersistent {
    KYV_CLASS(TVTColors, TPersistent)
public:
    static constexpr int kCount = 17;
    static constexpr int DisabledColorIndex = 0;
    static constexpr int DropMarkColorIndex = 1;
    static constexpr int DropTargetColorIndex = 2;
    static constexpr int FocusedSelectionColorIndex = 3;
    static constexpr int GridLineColorIndex = 4;
    static constexpr int TreeLineColorIndex = 5;
    static constexpr int UnfocusedSelectionColorIndex = 6;
    static constexpr int BorderColorIndex = 7;
    static constexpr int HotColorIndex = 8;
    static constexpr int FocusedSelectionBorderColorIndex = 9;
    static constexpr int UnfocusedSelectionBorderColorIndex = 10;
    static constexpr int DropTargetBorderColorIndex = 11;
    static constexpr int SelectionRectangleBlendColorIndex = 12;
    static constexpr int SelectionRectangleBorderColorIndex = 13;
    static constexpr int HeaderHotColorIndex = 14;
    static constexpr int SelectionTextColorIndex = 15;
    static constexpr int UnfocusedColorIndex = 16;

    TVTColors();
    // Raises EListError for an index outside 0..16.
    TColor Color(int index) const;
    void SetColor(int index, TColor color);

    TColor BorderColor() const { return colors_[BorderColorIndex]; }
    void SetBorderColor(TColor c) { colors_[BorderColorIndex] = c; }
    TColor FocusedSelectionColor() const { return colors_[FocusedSelectionColorIndex]; }
    void SetFocusedSelectionColor(TColor c) { colors_[FocusedSelectionColorIndex] = c; }
    TColor UnfocusedSelectionColor() const { return colors_[UnfocusedSelectionColorIndex]; }
    void SetUnfocusedSelectionColor(TColor c) { colors_[UnfocusedSelectionColorIndex] = c; }
    TColor GridLineColor() const { return colors_[GridLineColorIndex]; }
    void SetGridLineColor(TColor c) { colors_[GridLineColorIndex] = c; }
    TColor SelectionTextColor() const { return colors_[SelectionTextColorIndex]; }
    void SetSelectionTextColor(TColor c) { colors_[SelectionTextColorIndex] = c; }
    TColor DisabledColor() const { return colors_[DisabledColorIndex]; }
    void SetDisabledColor(TColor c) { colors_[DisabledColorIndex] = c; }

    void Assign(TPersistent* source) override;

private:
    TColor colors_[kCount];
};

// ---- events ----

using TVTInitNodeEvent = std::function<void(TBaseVirtualTree* sender, PVirtualNode parentNode, PVirtualNode node,
                                            TVirtualNodeInitStates& initialStates)>;
using TVTFreeNodeEvent = std::function<void(TBaseVirtualTree* sender, PVirtualNode node)>;
using TVTChangeEvent = std::function<void(TBaseVirtualTree* sender, PVirtualNode node)>;
using TVTCheckChangingEvent =
    std::function<void(TBaseVirtualTree* sender, PVirtualNode node, TCheckState& newState, bool& allowed)>;
using TVTNodeClickEvent = std::function<void(TBaseVirtualTree* sender, const THitInfo& hitInfo)>;
using TVTFocusChangeEvent = std::function<void(TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column)>;
using TVTFocusChangingEvent =
    std::function<void(TBaseVirtualTree* sender, PVirtualNode oldNode, PVirtualNode newNode, TColumnIndex oldColumn,
                       TColumnIndex newColumn, bool& allowed)>;

// ---- the trees ----

class TBaseVirtualTree : public TCustomControl {
    KYV_CLASS(TBaseVirtualTree, TCustomControl)
public:
    explicit TBaseVirtualTree(TComponent* owner);
    // Frees the nodes without OnFreeNode: the handlers' owner may already be half destroyed.
    ~TBaseVirtualTree() override;

    // ---- nodes ----
    unsigned RootNodeCount() const { return static_cast<unsigned>(nodes_.size()); }
    // Adds nodes at the end or deletes the last ones (OnFreeNode for those initialised).
    void SetRootNodeCount(unsigned count);
    unsigned TotalCount() const { return RootNodeCount(); }
    int NodeDataSize() const { return nodeDataSize_; }
    // Raises EInvalidOperation while the tree has nodes.
    void SetNodeDataSize(int size);
    // The node's data area (NodeDataSize bytes, zero at first); null for a null node or when
    // NodeDataSize is not above 0.
    void* GetNodeData(PVirtualNode node);
    template <class T>
    T* GetNodeData(PVirtualNode node)
    {
        return static_cast<T*>(GetNodeData(node));
    }
    PVirtualNode RootNode() const { return root_.get(); }
    PVirtualNode GetFirst();
    PVirtualNode GetLast();
    PVirtualNode GetNext(PVirtualNode node);
    PVirtualNode GetPrevious(PVirtualNode node);
    PVirtualNode GetNextSibling(PVirtualNode node);
    PVirtualNode GetPreviousSibling(PVirtualNode node);
    PVirtualNode GetFirstSelected();
    PVirtualNode GetNextSelected(PVirtualNode node);
    // Nodes whose check state is `state`.
    PVirtualNode GetFirstChecked(TCheckState state = csCheckedNormal);
    PVirtualNode GetNextChecked(PVirtualNode node, TCheckState state = csCheckedNormal);
    void DeleteNode(PVirtualNode node);
    void Clear();

    // ---- check boxes ----
    TCheckType CheckType(PVirtualNode node);
    void SetCheckType(PVirtualNode node, TCheckType type);
    TCheckState CheckState(PVirtualNode node);
    // A different state of an enabled node: OnChecking may refuse it, then OnChecked.
    void SetCheckState(PVirtualNode node, TCheckState state);

    // ---- focus and selection ----
    PVirtualNode FocusedNode() const { return focusedNode_; }
    // OnFocusChanging may refuse, then OnFocusChanged; the selection is left as it is.
    void SetFocusedNode(PVirtualNode node);
    TColumnIndex FocusedColumn() const { return focusedColumn_; }
    void SetFocusedColumn(TColumnIndex column);
    bool Selected(PVirtualNode node) const { return node && (node->States & vsSelected); }
    // Without multi-select, selecting a node deselects the others. OnChange reports the node.
    void SetSelected(PVirtualNode node, bool selected);
    unsigned SelectedCount() const { return selectedCount_; }
    // Deselects every node; OnChange with no node when something was selected.
    void ClearSelection();

    // ---- geometry ----
    // The cell of a node in a column (NoColumn: the whole row) in client coordinates; with
    // `textOnly` the text's own rectangle, kept inside the cell unless `unclipped`.
    TRect GetDisplayRect(PVirtualNode node, TColumnIndex column, bool textOnly = false, bool unclipped = false);
    // Scrolls so that the node's row is inside the client area (centred when asked or when the
    // options say so); answers whether it scrolled.
    bool ScrollIntoView(PVirtualNode node, bool center, bool horizontally = false);
    PVirtualNode GetNodeAt(int x, int y);
    void GetHitTestInfoAt(int x, int y, bool relative, THitInfo& hitInfo);
    // The scroll offsets: 0 or negative, as far as the content reaches.
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    void SetOffsetX(int offset);
    void SetOffsetY(int offset);
    // Top of the node's row in unscrolled coordinates.
    int NodeTop(PVirtualNode node) const;
    // Height of every row together.
    int TotalHeight() const;
    unsigned DefaultNodeHeight() const { return defaultNodeHeight_; }
    // Also gives every existing node that height.
    void SetDefaultNodeHeight(unsigned height);
    unsigned NodeHeight(PVirtualNode node) const { return node ? node->NodeHeight : 0; }
    void SetNodeHeight(PVirtualNode node, unsigned height);
    unsigned Indent() const { return indent_; }
    void SetIndent(unsigned indent) { indent_ = indent; }
    int Margin() const { return margin_; }
    void SetMargin(int margin) { margin_ = margin; }
    int TextMargin() const { return textMargin_; }
    void SetTextMargin(int margin) { textMargin_ = margin; }

    TVTHeader* Header() const { return header_.get(); }
    TVTColors* Colors() const { return colors_.get(); }
    TStringTreeOptions* TreeOptions() const { return options_.get(); }
    // bsSingle (the default) keeps a 2-pixel frame around the client area.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    // Inside the frame and below the header.
    TRect ClientRect() const override;

    TVTInitNodeEvent OnInitNode;
    TVTFreeNodeEvent OnFreeNode;
    TVTCheckChangingEvent OnChecking;
    TVTChangeEvent OnChecked;
    TVTChangeEvent OnChange;
    TVTNodeClickEvent OnNodeClick;
    TVTNodeClickEvent OnNodeDblClick;
    TVTFocusChangingEvent OnFocusChanging;
    TVTFocusChangeEvent OnFocusChanged;

protected:
    // The text of a cell, as the string tree asks for it; none in the base tree.
    virtual String CellText(PVirtualNode node, TColumnIndex column);
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int delta, TPoint mousePos) override;
    void Paint() override;
    void Resize() override;

private:
    struct CellLayout {
        TRect cell;      // the whole cell
        TRect checkBox;  // empty when the node shows none
        TRect label;     // the text with its margins
        int contentLeft = 0;
    };

    PVirtualNode Ready(PVirtualNode node);
    void InitNode(PVirtualNode node);
    void AddNode();
    void FreeNode(PVirtualNode node, bool notify);
    void Relink();
    bool Owns(PVirtualNode node) const;
    bool ShowsCheckBox(PVirtualNode node) const;
    bool CheckClickable(PVirtualNode node) const;
    void DoCheckClick(PVirtualNode node, TCheckState newState);
    TCheckState ToggledState(PVirtualNode node) const;
    // Focus and column together, with one OnFocusChanging and one OnFocusChanged.
    void FocusNodeAndColumn(PVirtualNode node, TColumnIndex column);
    void SelectOnly(PVirtualNode node);
    void MoveFocusByKey(PVirtualNode target);
    bool IsMainColumn(TColumnIndex column) const;
    // The cell's horizontal extent in client coordinates.
    void ColumnExtent(TColumnIndex column, int& left, int& right) const;
    CellLayout LayoutCell(PVirtualNode node, TColumnIndex column);
    void ClampOffsets();
    void HandleButtonDown(const TMessage& message, bool doubleClick);
    void HandleButtonUp(const TMessage& message);
    void PaintHeader(TCanvas* canvas);
    void PaintNode(TCanvas* canvas, PVirtualNode node);

    std::unique_ptr<TVirtualNode> root_;
    std::vector<std::unique_ptr<TVirtualNode>> nodes_;
    int nodeDataSize_ = -1;
    PVirtualNode focusedNode_ = nullptr;
    TColumnIndex focusedColumn_ = NoColumn;
    unsigned selectedCount_ = 0;
    int offsetX_ = 0;
    int offsetY_ = 0;
    unsigned defaultNodeHeight_ = 18;
    unsigned indent_ = 18;
    int margin_ = 4;
    int textMargin_ = 4;
    TFormBorderStyle borderStyle_ = bsSingle;
    std::unique_ptr<TVTHeader, TObjectFree> header_;
    std::unique_ptr<TVTColors, TObjectFree> colors_;
    std::unique_ptr<TStringTreeOptions, TObjectFree> options_;
    // What the left button press hit, until its release.
    THitInfo pressHit_;
    bool leftDown_ = false;
    PVirtualNode checkNode_ = nullptr;
};

enum TVSTTextType { ttNormal, ttStatic };
using TVSTGetTextEvent = std::function<void(TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column,
                                            TVSTTextType textType, String& cellText)>;

class TCustomVirtualStringTree : public TBaseVirtualTree {
    KYV_CLASS(TCustomVirtualStringTree, TBaseVirtualTree)
public:
    explicit TCustomVirtualStringTree(TComponent* owner) : TBaseVirtualTree(owner) {}

    // The cell's text: DefaultText, as OnGetText changes it.
    String Text(PVirtualNode node, TColumnIndex column);
    const String& DefaultText() const { return defaultText_; }
    void SetDefaultText(const String& text) { defaultText_ = text; }

    TVSTGetTextEvent OnGetText;

protected:
    String CellText(PVirtualNode node, TColumnIndex column) override;

private:
    String defaultText_ = "Node";
};

class TVirtualStringTree : public TCustomVirtualStringTree {
    KYV_CLASS(TVirtualStringTree, TCustomVirtualStringTree)
public:
    explicit TVirtualStringTree(TComponent* owner) : TCustomVirtualStringTree(owner) {}
};

// The maker's tree: a virtual string tree with a search edit of its own along its bottom edge,
// hidden until used, whose label hint (shown in the empty edit) the program sets.
class TQVRTreeSearchEdit : public TCustomControl {
    KYV_CLASS(TQVRTreeSearchEdit, TCustomControl)
public:
    explicit TQVRTreeSearchEdit(TComponent* owner);
    const String& LabelHint() const { return labelHint_; }
    void SetLabelHint(const String& hint) { labelHint_ = hint; }

protected:
    // The text, or the label hint in italics while the text is empty.
    void Paint() override;

private:
    String labelHint_;
};

class TQVRVirtualStringTree : public TVirtualStringTree {
    KYV_CLASS(TQVRVirtualStringTree, TVirtualStringTree)
public:
    explicit TQVRVirtualStringTree(TComponent* owner);

    TQVRTreeSearchEdit* SearchEdit() const { return searchEdit_; }
    const String& FLabelHint() const { return searchEdit_->LabelHint(); }
    void SetFLabelHint(const String& hint) { searchEdit_->SetLabelHint(hint); }

private:
    TQVRTreeSearchEdit* searchEdit_;  // a child control, freed with the tree
};
