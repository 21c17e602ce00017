// The virtual tree in code: nodes and their data, lazy initialisation, check states, focus and
// selection, the layout of cells and what a point hits, scrolling, the header, the colour set,
// painting, and the maker's tree.
#include "tree_fixture.h"

#include "vcl/typinfo.h"

namespace {

using namespace vtreetest;

TEST_F(TreeTest, NodesAreInitialisedOnceWhenFirstHandedOutAndCarryTheirData)
{
    tree->SetRootNodeCount(5);
    EXPECT_EQ(tree->RootNodeCount(), 5u);
    EXPECT_EQ(inits, 0) << "nodes are made without asking OnInitNode";
    std::vector<unsigned> indexes;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNextSibling(n)) {
        indexes.push_back(n->Index);
        EXPECT_EQ(*tree->GetNodeData<Entry*>(n), &entries[n->Index]);
        EXPECT_EQ(n->Parent, tree->RootNode());
    }
    EXPECT_EQ(indexes, std::vector<unsigned>({0, 1, 2, 3, 4}));
    EXPECT_EQ(inits, 5);
    for (PVirtualNode n = tree->GetLast(); n; n = tree->GetPrevious(n))
        tree->GetNodeData(n);
    EXPECT_EQ(inits, 5) << "each node once";

    PVirtualNode first = tree->GetFirst();
    EXPECT_EQ(tree->GetPreviousSibling(first), nullptr);
    EXPECT_EQ(tree->GetNextSibling(tree->GetLast()), nullptr);
    EXPECT_EQ(tree->GetNext(nullptr), nullptr);
    EXPECT_EQ(tree->RootNode()->ChildCount, 5u);
    EXPECT_EQ(tree->RootNode()->FirstChild, first);
    EXPECT_EQ(tree->GetNodeData(nullptr), nullptr);
    EXPECT_EQ(tree->GetNodeData(tree->RootNode()), nullptr);
    EXPECT_THROW(tree->SetNodeDataSize(16), EInvalidOperation);
}

TEST_F(TreeTest, ShrinkingFreesTheLastNodesAndOnlyInitialisedOnesAreReported)
{
    tree->SetRootNodeCount(5);
    PVirtualNode third = tree->RootNode()->LastChild->PrevSibling->PrevSibling;
    tree->CheckState(tree->RootNode()->LastChild->PrevSibling);  // initialises node 3 only
    tree->SetFocusedNode(third);
    tree->SetSelected(third, true);
    TakeLog();
    tree->SetRootNodeCount(2);
    EXPECT_EQ(TakeLog(), std::vector<String>({"free 3", "free 2"}));
    EXPECT_EQ(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->SelectedCount(), 0u);
    EXPECT_EQ(tree->RootNode()->LastChild->Index, 1u);

    tree->SetRootNodeCount(4);
    tree->DeleteNode(Node(1));
    std::vector<unsigned> indexes;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        indexes.push_back(n->Index);
    EXPECT_EQ(indexes, std::vector<unsigned>({0, 1, 2}));
    tree->Clear();
    EXPECT_EQ(tree->RootNodeCount(), 0u);
    EXPECT_EQ(tree->GetFirst(), nullptr);
}

TEST_F(TreeTest, NodeDataStartsZeroedAndTheDefaultTextShowsWithoutAHandler)
{
    auto* plain = New<TVirtualStringTree>(form);
    plain->SetNodeDataSize(40);
    plain->SetRootNodeCount(2);
    auto* bytes = static_cast<unsigned char*>(plain->GetNodeData(plain->GetLast()));
    EXPECT_EQ(std::count(bytes, bytes + 40, 0), 40);
    EXPECT_EQ(plain->Text(plain->GetFirst(), NoColumn), "Node");
    plain->SetDefaultText("");
    EXPECT_EQ(plain->Text(plain->GetFirst(), NoColumn), "");

    auto* none = New<TVirtualStringTree>(form);
    none->SetRootNodeCount(1);
    EXPECT_EQ(none->NodeDataSize(), -1);
    EXPECT_EQ(none->GetNodeData(none->GetFirst()), nullptr);
}

TEST_F(TreeTest, SetCheckStateAsksOnCheckingAndReportsOnChecked)
{
    tree->SetRootNodeCount(5);
    PVirtualNode alpha = Node(0);
    EXPECT_EQ(tree->CheckState(alpha), csCheckedNormal);
    EXPECT_EQ(tree->CheckType(alpha), ctCheckBox);
    tree->SetCheckState(alpha, csUncheckedNormal);
    EXPECT_EQ(TakeLog(), std::vector<String>({"checking 0 to 0", "checked 0 0"}));
    tree->SetCheckState(alpha, csUncheckedNormal);
    EXPECT_TRUE(TakeLog().empty()) << "no change, no events";

    refuseChecks = true;
    tree->SetCheckState(alpha, csCheckedNormal);
    EXPECT_EQ(tree->CheckState(alpha), csUncheckedNormal);
    EXPECT_EQ(TakeLog(), std::vector<String>({"checking 0 to 2"}));
    refuseChecks = false;

    tree->OnChecking = [](TBaseVirtualTree*, PVirtualNode, TCheckState& state, bool&) { state = csMixedNormal; };
    tree->SetCheckState(alpha, csCheckedNormal);
    EXPECT_EQ(alpha->CheckState, csMixedNormal) << "the handler may change the new state";

    EXPECT_EQ(TakeLog(), std::vector<String>({"checked 0 4"}));
    alpha->CheckState = csCheckedNormal;
    EXPECT_TRUE(TakeLog().empty()) << "a field write has no events";
    EXPECT_EQ(tree->GetFirstChecked(), alpha);
    EXPECT_EQ(tree->GetNextChecked(alpha), Node(1));
    EXPECT_EQ(tree->GetNextChecked(Node(1)), Node(3));
    EXPECT_EQ(tree->GetNextChecked(Node(3)), nullptr);
    EXPECT_EQ(tree->GetFirstChecked(csUncheckedNormal), Node(2));
}

TEST_F(TreeTest, DisabledNodesKeepTheirCheckAndRadioButtonsAreExclusive)
{
    tree->OnInitNode = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode node, TVirtualNodeInitStates& states) {
        node->CheckType = ctRadioButton;
        if (node->Index == 0)
            states |= ivsDisabled;
        if (node->Index == 2)
            states |= ivsSelected;
    };
    tree->SetRootNodeCount(4);
    tree->SetCheckState(Node(0), csCheckedNormal);
    EXPECT_EQ(Node(0)->CheckState, csUncheckedNormal);
    EXPECT_TRUE(Node(0)->States & vsDisabled);
    EXPECT_TRUE(tree->Selected(Node(2))) << "the init states may select a node";
    tree->SetCheckState(Node(1), csCheckedNormal);
    tree->SetCheckState(Node(3), csCheckedNormal);
    EXPECT_EQ(Node(1)->CheckState, csUncheckedNormal);
    EXPECT_EQ(Node(3)->CheckState, csCheckedNormal);
}

TEST_F(TreeTest, FocusAndSelectionInCode)
{
    tree->SetRootNodeCount(5);
    PVirtualNode first = tree->GetFirst();
    TakeLog();
    tree->SetFocusedNode(first);
    EXPECT_EQ(TakeLog(), std::vector<String>({"focus changing none/-1 to 0/0", "focus changed 0/0"}));
    EXPECT_EQ(tree->FocusedNode(), first);
    EXPECT_EQ(tree->FocusedColumn(), 0);
    EXPECT_FALSE(tree->Selected(first)) << "focusing does not select";
    tree->SetFocusedNode(first);
    EXPECT_TRUE(TakeLog().empty());

    refuseFocus = true;
    tree->SetFocusedNode(Node(1));
    EXPECT_EQ(tree->FocusedNode(), first);
    refuseFocus = false;
    tree->SetFocusedColumn(2);
    EXPECT_EQ(tree->FocusedColumn(), 2);
    TakeLog();

    tree->SetSelected(Node(1), true);
    tree->SetSelected(Node(2), true);
    EXPECT_FALSE(tree->Selected(Node(1))) << "one selected node without multi-select";
    EXPECT_EQ(tree->SelectedCount(), 1u);
    EXPECT_EQ(tree->GetFirstSelected(), Node(2));
    tree->ClearSelection();
    tree->ClearSelection();
    EXPECT_EQ(TakeLog(), std::vector<String>({"change 1", "change 2", "change none"}));

    tree->TreeOptions()->SelectionOptions |= toMultiSelect;
    tree->SetSelected(Node(1), true);
    tree->SetSelected(Node(3), true);
    EXPECT_EQ(tree->SelectedCount(), 2u);
    EXPECT_EQ(tree->GetNextSelected(tree->GetFirstSelected()), Node(3));
    tree->SetSelected(Node(1), false);
    EXPECT_EQ(tree->SelectedCount(), 1u);
}

// The client area lies inside the 2-pixel frame and below the 17-pixel header.
TEST_F(TreeTest, CellsLieByColumnWidthsAndNodeHeights)
{
    tree->SetRootNodeCount(5);
    EXPECT_EQ(tree->Header()->Height(), 17);
    EXPECT_EQ(tree->DefaultNodeHeight(), 18u);
    EXPECT_EQ(tree->ClientRect(), ::Rect(2, 19, 398, 398));
    EXPECT_EQ(tree->ClientWidth(), 396);
    EXPECT_EQ(tree->ClientHeight(), 379);

    struct Case {
        unsigned node;
        TColumnIndex column;
        TRect rect;
    };
    const Case cases[] = {
        {0, 0, ::Rect(0, 0, 25, 18)},        {1, 1, ::Rect(25, 18, 265, 36)},
        {2, 2, ::Rect(265, 36, 370, 54)},    {4, NoColumn, ::Rect(0, 72, 370, 90)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->GetDisplayRect(Node(c.node), c.column), c.rect) << "node " << c.node << " column " << c.column;

    int alpha = TextWidthOf(*tree->Font(), "Alpha");
    EXPECT_EQ(tree->GetDisplayRect(Node(0), 1, true), ::Rect(29, 0, 29 + alpha + 8, 18));
    tree->Header()->Columns()->Items(1)->SetWidth(20);
    EXPECT_EQ(tree->GetDisplayRect(Node(0), 1, true), ::Rect(29, 0, 45, 18)) << "kept inside the cell";
    EXPECT_EQ(tree->GetDisplayRect(Node(0), 1, true, true).Right, 29 + alpha + 8);

    tree->Header()->SetOptions(tree->Header()->Options() & ~hoVisible);
    EXPECT_EQ(tree->ClientRect(), ::Rect(2, 2, 398, 398));
    tree->SetBorderStyle(bsNone);
    EXPECT_EQ(tree->ClientHeight(), 400);
}

TEST_F(TreeTest, APointMapsToItsNodeColumnAndPartOfTheCell)
{
    tree->SetRootNodeCount(5);
    struct Case {
        const char* name;
        int x, y;
        int node;  // -1: none
        TColumnIndex column;
        THitPositions positions;
    };
    const int alpha = TextWidthOf(*tree->Font(), "Alpha");
    const Case cases[] = {
        {"check box of the first node", 10, 9, 0, 0, hiOnItem | hiOnItemCheckbox},
        {"check box of the second node", 10, 27, 1, 0, hiOnItem | hiOnItemCheckbox},
        {"above the check box", 10, 18 * 2, 2, 0, hiOnItem | hiOnItemLeft},
        {"margin before the check box", 2, 9, 0, 0, hiOnItem | hiOnItemLeft},
        {"empty text after the check box", 23, 9, 0, 0, hiOnItem | hiOnItemLabel},
        {"caption text", 30, 9, 0, 1, hiOnItem | hiOnItemLabel},
        {"last pixel of the caption", 29 + alpha + 7, 9, 0, 1, hiOnItem | hiOnItemLabel},
        {"right of the caption", 200, 9, 0, 1, hiOnItem | hiOnItemRight},
        {"width column", 300, 18 * 4 + 5, 4, 2, hiOnItem | hiOnItemRight},
        {"right of every column", 380, 5, 0, NoColumn, hiOnItem | hiOnItemRight},
        {"below the last node", 10, 18 * 5 + 3, -1, 0, hiNowhere},
        {"the header", 10, -3, -1, NoColumn, hiAbove},
        {"left of the client area", -1, 5, -1, NoColumn, hiToLeft},
        {"right of the client area", 396, 5, -1, NoColumn, hiToRight},
        {"below the client area", 10, 379, -1, NoColumn, hiBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THitInfo hit;
        tree->GetHitTestInfoAt(c.x, c.y, true, hit);
        EXPECT_EQ(hit.HitNode, c.node < 0 ? nullptr : Node(static_cast<unsigned>(c.node)));
        EXPECT_EQ(hit.HitColumn, c.column);
        EXPECT_EQ(hit.HitPositions, c.positions);
        EXPECT_EQ(hit.HitPoint, ::Point(c.x, c.y));
        EXPECT_EQ(tree->GetNodeAt(c.x, c.y), hit.HitNode);
    }
    THitInfo screen;
    TPoint origin = tree->ClientOrigin();
    tree->GetHitTestInfoAt(origin.X + 10, origin.Y + 27, false, screen);
    EXPECT_EQ(screen.HitNode, Node(1));
}

TEST_F(TreeTest, ScrollIntoViewMovesTheOffsetAsLittleAsNeededOrCentres)
{
    Fill(30);
    EXPECT_EQ(tree->TotalHeight(), 540);
    PVirtualNode n25 = Node(25);
    EXPECT_TRUE(tree->ScrollIntoView(n25, false));
    EXPECT_EQ(tree->OffsetY(), 379 - 26 * 18);
    EXPECT_EQ(tree->GetDisplayRect(n25, 0), ::Rect(0, 361, 25, 379));
    EXPECT_FALSE(tree->ScrollIntoView(n25, false)) << "already in view";
    EXPECT_EQ(tree->GetNodeAt(10, 0), Node(4)) << "the scrolled rows are hit";

    EXPECT_TRUE(tree->ScrollIntoView(Node(0), false));
    EXPECT_EQ(tree->OffsetY(), 0);
    tree->ScrollIntoView(Node(15), true);
    EXPECT_EQ(tree->OffsetY(), -(15 * 18 - (379 - 18) / 2));
    tree->ScrollIntoView(Node(29), true);
    EXPECT_EQ(tree->OffsetY(), 379 - 540) << "no further than the content reaches";
    tree->SetOffsetY(100);
    EXPECT_EQ(tree->OffsetY(), 0);

    tree->SetOffsetY(-100);
    tree->SetHeight(700);
    EXPECT_EQ(tree->OffsetY(), 0) << "a tree taller than its rows does not scroll";
    EXPECT_FALSE(tree->ScrollIntoView(Node(29), false));
}

TEST_F(TreeTest, ColumnsKeepTheirPositionsWidthsAndVisibility)
{
    TVirtualTreeColumns* columns = tree->Header()->Columns();
    ASSERT_EQ(columns->Count(), 3);
    EXPECT_EQ(columns->Items(2)->Left(), 265);
    EXPECT_EQ(columns->TotalWidth(), 370);
    columns->Items(2)->SetPosition(0);
    EXPECT_EQ(columns->Items(2)->Left(), 0);
    EXPECT_EQ(columns->Items(0)->Position(), 1);
    EXPECT_EQ(columns->Items(0)->Left(), 105);
    EXPECT_EQ(columns->ColumnFromPosition(110), 0);
    columns->Items(2)->SetPosition(2);

    columns->Items(1)->SetOptions(columns->Items(1)->Options() & ~coVisible);
    EXPECT_EQ(columns->Items(2)->Left(), 25);
    EXPECT_EQ(columns->ColumnFromPosition(30), 2);
    tree->SetRootNodeCount(1);
    EXPECT_EQ(tree->GetDisplayRect(tree->GetFirst(), 1).Width(), 0);

    columns->Items(0)->SetWidth(3);
    EXPECT_EQ(columns->Items(0)->Width(), 10) << "no narrower than MinWidth";
    EXPECT_EQ(columns->Items(1)->Index(), 1);
    columns->Delete(0);
    EXPECT_EQ(columns->Items(0)->Position(), 0);
    EXPECT_THROW(columns->Items(5), EListError);
    EXPECT_EQ(tree->Header()->MainColumn(), 0);
    columns->Clear();
    EXPECT_EQ(tree->Header()->MainColumn(), NoColumn);
}

TEST_F(TreeTest, PaintingRecordsTextsCheckBoxesSelectionAndHeader)
{
    tree->SetRootNodeCount(3);
    tree->SetSelected(Node(1), true);
    tree->Repaint();
    const auto& ops = tree->Canvas()->Operations();
    std::vector<String> texts;
    int boxes = 0, ticks = 0;
    TColor selectionFill = clNone;
    for (const TCanvasOp& op : ops) {
        if (op.kind == TCanvasOp::DrawText)
            texts.push_back(op.text + "@" + IntToStr(op.rect.Top < 0 ? -1 : op.rect.Top / 18));
        if (op.kind == TCanvasOp::Rectangle)
            ++boxes;
        if (op.kind == TCanvasOp::Polyline)
            ++ticks;
        if (op.kind == TCanvasOp::FillRect && op.rect == ::Rect(0, 18, 370, 36))
            selectionFill = op.brushColor;
    }
    EXPECT_EQ(texts, std::vector<String>({"Nazwa kolumny@-1", "Szerokość@-1", "Alpha@0", "60@0", "Beta@1", "Gamma@2"}));
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(ticks, 2) << "Alpha and Beta are checked";
    EXPECT_EQ(selectionFill, tree->Colors()->UnfocusedSelectionColor()) << "the tree has no focus";

    form->Show();
    tree->SetFocus();
    tree->Repaint();
    bool focusedFill = false;
    for (const TCanvasOp& op : tree->Canvas()->Operations())
        focusedFill |= op.kind == TCanvasOp::FillRect && op.rect == ::Rect(0, 18, 370, 36) &&
                       op.brushColor == tree->Colors()->FocusedSelectionColor();
    EXPECT_TRUE(focusedFill);

    tree->SetFocusedNode(Node(2));
    tree->Repaint();
    bool focusRect = false;
    for (const TCanvasOp& op : tree->Canvas()->Operations())
        focusRect |= op.kind == TCanvasOp::FrameRect && op.rect == ::Rect(0, 36, 370, 54);
    EXPECT_TRUE(focusRect);
    tree->TreeOptions()->PaintOptions |= toHideFocusRect;
    tree->Repaint();
    for (const TCanvasOp& op : tree->Canvas()->Operations())
        EXPECT_FALSE(op.kind == TCanvasOp::FrameRect && op.rect.Top >= 0);
}

TEST_F(TreeTest, TheMakersTreeHasItsColourSetAndASearchEditWithALabelHint)
{
    auto* qvr = New<TQVRVirtualStringTree>(form);
    qvr->SetParent(form);
    EXPECT_EQ(qvr->ClassName(), "TQVRVirtualStringTree");
    EXPECT_EQ(qvr->ClassParentName(), "TVirtualStringTree");
    EXPECT_TRUE(qvr->InheritsFrom("TBaseVirtualTree"));
    EXPECT_FALSE(tree->InheritsFrom("TQVRVirtualStringTree"));

    EXPECT_EQ(qvr->Color(), clWindow);
    EXPECT_EQ(qvr->Colors()->Color(7), clBtnFace);
    qvr->Colors()->SetColor(7, 0xF0CAA6);
    EXPECT_EQ(qvr->Colors()->BorderColor(), 0xF0CAA6);
    EXPECT_THROW(qvr->Colors()->Color(17), EListError);

    SetPropValue(qvr, "Color", "$00FDF3EC");
    EXPECT_EQ(qvr->Color(), 0xFDF3EC);
    TObject* colors = GetObjectProp(qvr, "Colors");
    ASSERT_EQ(colors, qvr->Colors());
    SetPropValue(colors, "BorderColor", "$00D5BFBF");
    EXPECT_EQ(qvr->Colors()->Color(TVTColors::BorderColorIndex), 0xD5BFBF);

    qvr->SetFLabelHint("szukany tekst");
    TQVRTreeSearchEdit* edit = qvr->SearchEdit();
    EXPECT_EQ(qvr->FLabelHint(), "szukany tekst");
    EXPECT_EQ(edit->LabelHint(), "szukany tekst");
    EXPECT_EQ(edit->Parent(), qvr);
    EXPECT_EQ(edit->Owner(), nullptr) << "not among the form's components";
    EXPECT_FALSE(edit->Visible());
    edit->Repaint();
    ASSERT_FALSE(edit->Canvas()->Operations().empty());
    const TCanvasOp& hint = edit->Canvas()->Operations().back();
    EXPECT_EQ(hint.text, "szukany tekst");
    EXPECT_TRUE(hint.font.style & fsItalic);
    edit->SetText("abc");
    edit->Repaint();
    EXPECT_EQ(edit->Canvas()->Operations().back().text, "abc");
    EXPECT_FALSE(edit->Canvas()->Operations().back().font.style & fsItalic);
}

}  // namespace
