// The print column chooser: which columns a printout shows, in which order and how wide. A chosen
// set is kept per window and user in ust_form.
#include <algorithm>

#include "ramka/ramka_lista_fr.h"

namespace {

// Serves twice: as the spin edit's maximum and as the cap in MeasurePrintWidth. Keep the two tied,
// so that a measured width can be opened in the editor unchanged.
constexpr int kMaxPrintWidth = 800;

// Names and ids go into the statement text; a quote inside one must not end the literal.
String Quote(const String& text) { return "'" + StringReplace(text, "'", "''", rfReplaceAll) + "'"; }

// The 'check' row matches this condition too. A statement that means the columns alone has to add
// nazwa <> 'check', as the read and the first delete of ChoosePrintColumns do.
String ColumnsRowFilter(const String& owner, const String& user)
{
    return "typ = 'columns' AND formularz = " + Quote(owner) + " AND id_u = " + Quote(user);
}

}  // namespace

// Returns 1 when the print button was pressed with the column check box on, 2 when it was pressed
// with the box off, 3 when the dialog was closed otherwise and 0 after an exception. The chosen
// columns are not returned: they stay in printColumns.
int Tramka_lista_frame::ChoosePrintColumns()
{
    TADOConnection* connection = externalData ? GetHostConnection() : Lista->Connection();
    const String user = IntToStr(GetCurrentUserId());
    const String owner = Owner() ? Owner()->Name() : String();

    // Owns the form, and through the form the controls created with it as their owner. The print*
    // members are bare pointers into that tree, so they are valid just as long as this object
    // holds the form.
    TOwned<TForm> dialog;
    auto forget = [this] {
        printDialog = nullptr;
        printTree = nullptr;
        printWidthEdit = nullptr;
        printButtonPanel = nullptr;
        printButton = nullptr;
        printUpButton = nullptr;
        printDownButton = nullptr;
        printColumnsCheck = nullptr;
        printPopup = nullptr;
        printSelectAll = nullptr;
        printUnselectAll = nullptr;
        printWidthEntry = nullptr;
    };
    try {
        dialog.reset(New<TForm>(Application));
        printDialog = dialog.get();
        printDialog->SetName("print_preview");
        printDialog->SetBorderIcons(biSystemMenu);
        printDialog->SetBorderStyle(bsSingle);
        printDialog->SetClientWidth(441);
        printDialog->SetPosition(poMainFormCenter);
        printDialog->Font()->SetColor(static_cast<TColor>(3815994));
        printDialog->Font()->SetName("Segoe UI");
        printDialog->Font()->SetHeight(-11);
        printDialog->SetCaption(GetResourceText("Resstrings_IDS_Kolvarine__podglad_unit__podglad_form"));
        // Tag carries the outcome: 0 means not accepted, and PrintButtonClick sets it to 1.
        printDialog->Tag = 0;

        printButtonPanel = New<TPanel>(printDialog);
        printButtonPanel->SetName("BlueButton_print_preview_button");
        printButtonPanel->SetParent(printDialog);
        printButtonPanel->SetBounds(140, 10, 150, 19);
        printButtonPanel->SetCaption("");
        printButtonPanel->SetParentBackground(false);
        printButtonPanel->SetColor(static_cast<TColor>(IsAppVersion3() ? 2821322 : 13798230));
        printButtonPanel->SetBevelInner(bvNone);
        printButtonPanel->SetBevelOuter(bvNone);
        printButtonPanel->Font()->SetColor(clWhite);

        printButton = New<TSpeedButton>(printDialog);
        printButton->SetName("print_preview_button");
        printButton->SetParent(printButtonPanel);
        // The button overlaps its panel on purpose of layout: it spans -2 to 21 over a panel 19
        // high and 152 over a width of 150, so its edges fall outside and the panel's colour shows
        // as the button.
        printButton->SetBounds(0, -2, 152, 23);
        printButton->SetFlat(true);
        printButton->SetNumGlyphs(2);
        printButton->SetMargin(0);
        printButton->SetCaption(printDialog->Caption());
        printButton->OnClick = [this](TObject* sender) { PrintButtonClick(sender); };
        InstallPreVistaHoverColours(printButton);
        SetBlueButtonEnabled(printButton, true);

        printColumnsCheck = New<TCheckBox>(printDialog);
        printColumnsCheck->SetName("ignore_column_check");
        printColumnsCheck->SetParent(printDialog);
        // Each control is placed from the one above. The check box starts at 10 + 19 + 10 = 39 and
        // the tree at 39 + 19 + 10 = 68; PrintColumnsCheckClick relies on the same chain for the
        // dialog's height.
        printColumnsCheck->SetBounds(125, printButtonPanel->Top() + printButtonPanel->Height() + 10, 200, 19);
        printColumnsCheck->SetCaption(GetResourceText("Resstrings_IDS_Dostosuj_kolumny_na_wydruku"));

        printTree = New<TVirtualStringTree>(printDialog);
        printTree->SetName("list");
        printTree->SetParent(printDialog);
        printTree->SetBounds(10, printColumnsCheck->Top() + printColumnsCheck->Height() + 10, 400, 400);
        printTree->SetIndent(0);
        // A node holds no data of its own, just a pointer to an element of printColumns. Once
        // nodes are initialised, elements must not be added, removed or moved; reordering
        // exchanges their contents instead.
        printTree->SetNodeDataSize(sizeof(sData*));
        TStringTreeOptions* options = printTree->TreeOptions();
        options->MiscOptions |= toCheckSupport;
        options->SelectionOptions |= toFullRowSelect;
        options->PaintOptions = (options->PaintOptions & ~(toShowTreeLines | toShowRoot)) | toHideFocusRect;
        // Columns can be neither dragged nor resized because the width editor has a fixed left
        // edge. The width column starts at 10 + 25 + 240 = 275 and the editor at 277; a click
        // moves the editor vertically and nothing else.
        printTree->Header()->SetOptions((printTree->Header()->Options() | hoVisible) & ~(hoDrag | hoColumnResize));
        // An empty key stands for a column without a heading and skips the resource lookup.
        const std::pair<int, const char*> treeColumns[] = {
            {25, ""}, {240, "Resstrings_IDS_Nazwa_kolumny"}, {105, "Resstrings_IDS_Szerokosc_kolumny"}};
        for (const auto& [width, key] : treeColumns) {
            TVirtualTreeColumn* column = printTree->Header()->Columns()->Add();
            column->SetWidth(width);
            column->SetText(*key ? GetResourceText(key) : String());
        }
        // The handlers are attached before the node count is set further down, so that the first
        // nodes already pass through PrintTreeInitNode.
        printTree->OnInitNode = [this](TBaseVirtualTree* s, PVirtualNode p, PVirtualNode n,
                                       TVirtualNodeInitStates& st) { PrintTreeInitNode(s, p, n, st); };
        printTree->OnGetText = [this](TBaseVirtualTree* s, PVirtualNode n, TColumnIndex c, TVSTTextType t,
                                      String& text) { PrintTreeGetText(s, n, c, t, text); };
        printTree->OnNodeClick = [this](TBaseVirtualTree* s, const THitInfo& hit) { PrintTreeNodeClick(s, hit); };
        printTree->OnChecked = [this](TBaseVirtualTree* s, PVirtualNode n) { PrintTreeChecked(s, n); };
        printTree->OnFocusChanged = [this](TBaseVirtualTree* s, PVirtualNode n, TColumnIndex c) {
            PrintTreeFocusChanged(s, n, c);
        };

        printWidthEdit = New<TQVRSpinEdit>(printDialog);
        printWidthEdit->SetName("edit");
        printWidthEdit->SetParent(printDialog);
        printWidthEdit->SetBounds(277, printTree->Top(), 105, 19);
        // Stays hidden until PrintTreeNodeClick places it over the width of a checked row.
        printWidthEdit->SetVisible(false);
        printWidthEdit->SetMinValue(1);
        printWidthEdit->SetMaxValue(kMaxPrintWidth);
        printWidthEdit->SetValue(2);
        printWidthEdit->OnKeyPress = [this](TObject* s, char16_t& key) { PrintWidthKeyPress(s, key); };
        printWidthEdit->OnExit = [this](TObject* s) { PrintWidthExit(s); };

        printUpButton = New<TSpeedButton>(printDialog);
        printUpButton->SetName("up");
        printUpButton->SetParent(printDialog);
        printUpButton->SetBounds(printTree->Left() + printTree->Width() + 5, printTree->Top(), 21, 100);
        printUpButton->SetEnabled(false);
        printUpButton->OnClick = [this](TObject* s) { PrintUpClick(s); };

        printDownButton = New<TSpeedButton>(printDialog);
        printDownButton->SetName("down");
        printDownButton->SetParent(printDialog);
        printDownButton->SetBounds(printUpButton->Left(), printUpButton->Top() + printUpButton->Height() + 5, 21, 100);
        printDownButton->OnClick = [this](TObject* s) { PrintDownClick(s); };

        TCustomImageList* blueButtons = FindHostImageList("ilBlueSpeedButtons");
        TCustomImageList* smallButtons = FindHostImageList("SmallButtonsImageList");
        // The glyphs are set together or not at all: if either host list is missing, the three
        // buttons stay without images and still work.
        if (blueButtons && smallButtons) {
            SetButtonGlyphFromImageList(printButton, 0, blueButtons);
            SetButtonGlyphFromImageList(printUpButton, 10, smallButtons);
            SetButtonGlyphFromImageList(printDownButton, 9, smallButtons);
        }

        printPopup = New<TPopupMenu>(printDialog);
        printPopup->SetName("pop_up_menu");
        printSelectAll = New<TMenuItem>(printPopup);
        printSelectAll->SetName("select_all");
        printSelectAll->SetCaption(GetResourceText("Resstrings_IDS_Kolvarine__lista_tacho_unit__Zaznaczwszystkie1"));
        printSelectAll->OnClick = [this](TObject* s) { PrintSelectAllClick(s); };
        printPopup->Items()->Add(printSelectAll);
        printUnselectAll = New<TMenuItem>(printPopup);
        printUnselectAll->SetName("unselect_all");
        printUnselectAll->SetCaption(
            GetResourceText("Resstrings_IDS_Kolvarine__lista_tachograf_unit__Odznaczwszystkie1"));
        printUnselectAll->OnClick = [this](TObject* s) { PrintUnselectAllClick(s); };
        printPopup->Items()->Add(printUnselectAll);
        printTree->SetPopupMenu(printPopup);

        // For this language the button follows its caption instead of the fixed 150. A text 160
        // wide gives a panel of 195 and a button of 197, which keeps the two pixels of overlap.
        if (GetUserLanguageId() == 13) {
            const int textWidth = TextWidthOf(*printButton->Font(), printButton->Caption());
            printButtonPanel->SetWidth(textWidth + 35);
            printButton->SetWidth(textWidth + 35 + 2);
        }
        printColumnsCheck->OnClick = [this](TObject* s) { PrintColumnsCheckClick(s); };

        // The stored set, in its order.
        printColumns.clear();
        {
            TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
            query->SetConnection(connection);
            query->SetLockType(ltReadOnly);
            // The marker row is left out because it names no column. A user who has that row alone
            // therefore counts as having no stored set.
            query->SQL()->SetText("SELECT nazwa, napis FROM [dbo].ust_form WHERE nazwa <> 'check' AND " +
                                  ColumnsRowFilter(owner, user) + " ORDER BY kolejnosc");
            // If the query does not become active, printColumns stays empty and the dialog starts
            // from the grid's own columns.
            OpenDataSetWithRetry(query.get());
            if (query->Active())
                for (query->First(); !query->Eof(); query->Next())
                    printColumns.emplace_back(2, String(), StrToIntDef(query->FieldByName("napis")->AsString(), 0),
                                              query->FieldByName("nazwa")->AsString());
        }
        const bool stored = !printColumns.empty();
        printColumnsCheck->SetChecked(stored);

        TDBGridColumns* columns = ListaGrid->Columns();
        if (stored) {
            // Starts as the full set of grid columns, unchecked and with width 0, and loses those
            // that the stored set names. With grid columns A, B, C, D and stored C, A the list
            // becomes C, A, B, D, the last two unchecked.
            std::deque<sData> rest;
            for (int i = 0; i < columns->Count(); ++i)
                rest.emplace_back(0, columns->Items(i)->Title()->Caption(), 0, columns->Items(i)->FieldName());
            for (sData& entry : printColumns) {
                // Rows of ust_form carry no caption, so it is taken from the grid. The match is
                // then erased, otherwise the column would be appended a second time below. A
                // stored name without a grid column keeps its place and its empty caption.
                auto it = std::find_if(rest.begin(), rest.end(),
                                       [&](const sData& c) { return c.fieldName == entry.fieldName; });
                if (it != rest.end()) {
                    entry.caption = it->caption;
                    rest.erase(it);
                }
            }
            printColumns.insert(printColumns.end(), rest.begin(), rest.end());
        } else {
            for (int i = 0; i < columns->Count(); ++i) {
                TColumn* column = columns->Items(i);
                // State 2 is csCheckedNormal and 0 is csUncheckedNormal, the values
                // PrintTreeInitNode casts back. A width below 1 becomes 0, which is shown as blank
                // and is measured when the row gets checked.
                printColumns.emplace_back(column->Visible() ? 2 : 0, column->Title()->Caption(),
                                          column->Width() < 1 ? 0 : column->Width(), column->FieldName());
            }
        }

        // Called by hand because setting an unchecked box to false changes nothing and so raises
        // no click; without it the dialog would keep its initial height in that case.
        PrintColumnsCheckClick(nullptr);
        // Comes after printColumns is complete, since the nodes take pointers to its elements and
        // their index is the position in it.
        printTree->SetRootNodeCount(static_cast<unsigned>(printColumns.size()));
        if (PVirtualNode first = printTree->GetFirst()) {
            printTree->SetFocusedNode(first);
            printTree->ScrollIntoView(first, false);
            printTree->SetSelected(first, true);
        }
        // The focused row is the first one, or there is none, so nothing can move up.
        printUpButton->SetEnabled(false);

        ApplyFormStyle(printDialog);
        // While this call runs, the handlers edit printColumns directly. There is no working copy,
        // so closing the dialog without printing skips the database but leaves the edits in
        // printColumns.
        printDialog->ShowModal();
        const bool accepted = printDialog->Tag != 0;
        const int answer = accepted ? (printColumnsCheck->Checked() ? 1 : 2) : 3;

        if (answer == 1) {
            // The set is replaced as a whole in one batch: add the marker row if it is missing,
            // delete the old column rows, insert the new ones. The marker row survives the delete.
            String sql = "IF NOT EXISTS (SELECT nazwa FROM [dbo].ust_form WHERE nazwa = 'check' AND " +
                         ColumnsRowFilter(owner, user) + ")" +
                         " INSERT INTO [dbo].ust_form(nazwa,typ,formularz,id_u) VALUES ('check','columns'," +
                         Quote(owner) + "," + Quote(user) + ")" +
                         " DELETE FROM [dbo].ust_form WHERE nazwa <> 'check' AND " + ColumnsRowFilter(owner, user);
            String selects;
            for (std::size_t i = 0; i < printColumns.size(); ++i) {
                const sData& entry = printColumns[i];
                // Unchecked entries are skipped but still counted by i. With rows 0 and 2 checked
                // the stored kolejnosc values are 0 and 2; the gap does no harm, as reading back
                // uses them for sorting alone.
                if (entry.state == 0)
                    continue;
                // Joins the rows into one multi-row insert. The separator goes in front of the
                // second and later SELECT, so the text neither starts nor ends with it.
                if (!selects.empty())
                    selects += " UNION ALL";
                selects += " SELECT " + Quote(entry.fieldName) + "," + Quote(IntToStr(entry.width)) + ",'columns'," +
                           Quote(owner) + "," + Quote(IntToStr(static_cast<int>(i))) + "," + Quote(user);
            }
            // An INSERT without any SELECT would not be valid SQL, so with no checked entry the
            // batch ends after the delete.
            if (!selects.empty())
                sql += " INSERT INTO [dbo].ust_form(nazwa,napis,typ,formularz,kolejnosc,id_u)" + selects;
            ExecuteSql(sql, connection);
        } else if (answer == 2) {
            // Accepting with the box off drops the whole set, marker row included. The next
            // opening then finds nothing stored and starts from the grid.
            ExecuteSql("DELETE FROM [dbo].ust_form WHERE " + ColumnsRowFilter(owner, user), connection);
        }
        // The answer was worked out before this point because it reads the form and the check box.
        // The form goes first and the pointers to its controls are cleared after it, so none is
        // left dangling.
        dialog.reset();
        forget();
        return answer;
    } catch (...) {
        // An exception at any step, from building the controls to writing the set, ends here with
        // the same clean-up as the normal way out.
        dialog.reset();
        forget();
        return 0;
    }
}

void Tramka_lista_frame::PrintTreeInitNode(TBaseVirtualTree* sender, PVirtualNode, PVirtualNode node,
                                           TVirtualNodeInitStates&)
{
    // A node beyond the list keeps an empty data slot; the handlers that read the slot test it for
    // null.
    if (node->Index >= printColumns.size())
        return;
    sData* entry = &printColumns[node->Index];
    *sender->GetNodeData<sData*>(node) = entry;
    // The stored state becomes the node's check state here once. From then on PrintTreeChecked
    // copies changes the other way, from node to entry.
    node->CheckType = ctCheckBox;
    node->CheckState = static_cast<TCheckState>(entry->state);
}

void Tramka_lista_frame::PrintTreeGetText(TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column,
                                          TVSTTextType, String& cellText)
{
    sData* entry = *sender->GetNodeData<sData*>(node);
    // Cleared first so that the check box column, a zero width and a node without an entry show
    // blank instead of the tree's default text.
    cellText = String();
    if (!entry)
        return;
    if (column == 1)
        cellText = entry->caption;
    else if (column == 2 && entry->width != 0)
        cellText = IntToStr(entry->width);
}

// Brings an entry in line with its node's check state, which must already be set. The tree calls
// it with itself as sender; the two menu commands pass null.
void Tramka_lista_frame::PrintTreeChecked(TBaseVirtualTree* sender, PVirtualNode node)
{
    if (!node || !printTree)
        return;
    sData* entry = *printTree->GetNodeData<sData*>(node);
    if (!entry)
        return;
    // A check made by the user also makes that row current. For the menu commands the focus stays
    // put, otherwise it would run through the whole list.
    if (sender) {
        printTree->SetFocusedNode(node);
        printTree->ClearSelection();
        printTree->SetSelected(node, true);
    }
    // Scans the entries, not the nodes, so entry->state has to be written before it is asked.
    auto anyInState = [this](bool checked) {
        return std::any_of(printColumns.begin(), printColumns.end(),
                           [checked](const sData& e) { return (e.state != 0) == checked; });
    };
    if (printTree->CheckState(node) == csCheckedNormal) {
        entry->state = csCheckedNormal;
        // A width already known, stored or typed, is kept. MeasurePrintWidth runs just for a row
        // that has none.
        if (entry->width <= 0)
            MeasurePrintWidth(node);
        if (!printButton->Enabled())
            SetBlueButtonEnabled(printButton, true);
        printSelectAll->SetEnabled(anyInState(false));
        // Needs no scan: this row is checked, so there is something to unselect.
        printUnselectAll->SetEnabled(true);
    } else {
        entry->state = csUncheckedNormal;
        // Unchecking forgets the width, even one typed by hand; checking the row again measures it
        // anew.
        entry->width = 0;
        // Printing needs at least one column. Unchecking the last checked row turns the button
        // off, and the branch above turns it on again with the next check.
        SetBlueButtonEnabled(printButton, anyInState(true));
        printSelectAll->SetEnabled(true);
        printUnselectAll->SetEnabled(anyInState(true));
    }
    // The focus may not have moved, so the state of the move buttons and the repaint of the width
    // column are asked for explicitly.
    PrintTreeFocusChanged(printTree, printTree->FocusedNode(), 0);
}

// Ignores its arguments and asks the tree for the focused node, which lets PrintTreeChecked call
// it as a plain refresh.
void Tramka_lista_frame::PrintTreeFocusChanged(TBaseVirtualTree*, PVirtualNode, TColumnIndex)
{
    if (!printTree)
        return;
    PVirtualNode focused = printTree->FocusedNode();
    // Keeps the selection down to the focused row. The move buttons act on the focused node while
    // PrintWidthExit looks at the selected one, so the two must agree.
    for (PVirtualNode n = printTree->GetFirst(); n; n = printTree->GetNext(n))
        if (n != focused && printTree->Selected(n))
            printTree->SetSelected(n, false);
    if (focused) {
        const bool first = focused == printTree->GetFirst();
        const bool last = focused == printTree->GetLast();
        // With three rows, the first allows down, the middle one both directions and the last one
        // up.
        printUpButton->SetEnabled(!first);
        printDownButton->SetEnabled(first || !last);
    }
    printTree->Invalidate();
}

void Tramka_lista_frame::PrintTreeNodeClick(TBaseVirtualTree*, const THitInfo& hitInfo)
{
    PVirtualNode node = hitInfo.HitNode;
    // A width can be edited on checked rows alone; an unchecked one has width 0 and is not stored.
    if (!node || hitInfo.HitColumn != 2 || printTree->CheckState(node) != csCheckedNormal)
        return;
    sData* entry = *printTree->GetNodeData<sData*>(node);
    if (!entry)
        return;
    const TRect cell = printTree->GetDisplayRect(node, 2);
    // The cell's top is relative to the tree while the editor sits on the form. With the tree at
    // 68, a header of 20 and a cell at 36 the editor goes to 124.
    printWidthEdit->SetTop(printTree->Top() + printTree->Header()->Height() + cell.Top);
    printWidthEdit->SetVisible(true);
    printWidthEdit->SetValue(entry->width);
    // Remembers where PrintWidthExit is to write. It points into printColumns, not at the node.
    printWidthEntry = entry;
    // Moving a row now would exchange the contents behind printWidthEntry, and the typed width
    // would land on another column. PrintWidthExit sets both buttons again.
    printUpButton->SetEnabled(false);
    printDownButton->SetEnabled(false);
    printWidthEdit->SetFocus();
}

void Tramka_lista_frame::PrintWidthKeyPress(TObject* sender, char16_t& key)
{
    // Enter commits the same way as leaving the field.
    if (key == u'\r')
        PrintWidthExit(sender);
}

void Tramka_lista_frame::PrintWidthExit(TObject*)
{
    try {
        const int value = printWidthEdit->Value();
        // Writing the value back lets the control apply its limits of 1 to 800. If it changes the
        // number, say 900 to 800, the editor stays open with the adjusted value and nothing is
        // stored yet.
        printWidthEdit->SetValue(value);
        if (printWidthEdit->Value() != value || !printWidthEntry)
            return;
        printWidthEntry->width = value;
        printWidthEdit->SetVisible(false);
        // Cleared before the focus moves to the tree, so an exit event raised by that move finds
        // no entry and returns above.
        printWidthEntry = nullptr;
        printTree->SetFocus();
        PVirtualNode selected = printTree->GetFirstSelected();
        // Undoes the blocking done when the editor opened. With no selected row both buttons stay
        // off.
        printUpButton->SetEnabled(selected && printTree->GetPreviousSibling(selected));
        printDownButton->SetEnabled(selected && printTree->GetNextSibling(selected));
        printTree->Invalidate();
    } catch (...) {
    }
}

namespace {

// Exchanges two rows by content: nodes and their pointers stay where they are, and the entries
// behind them trade places. With A above B, moving B up passes B's node as a and A's as b;
// afterwards b shows B and takes the focus.
void SwapPrintEntries(TBaseVirtualTree* tree, PVirtualNode a, PVirtualNode b)
{
    Tramka_lista_frame::sData* first = *tree->GetNodeData<Tramka_lista_frame::sData*>(a);
    Tramka_lista_frame::sData* second = *tree->GetNodeData<Tramka_lista_frame::sData*>(b);
    std::swap(*first, *second);
    // Straight to the nodes: the exchange is no check by the user.
    std::swap(a->CheckState, b->CheckState);
    tree->SetFocusedNode(b);
    tree->ClearSelection();
    tree->SetSelected(b, true);
    tree->Invalidate();
}

}  // namespace

void Tramka_lista_frame::PrintUpClick(TObject*)
{
    PVirtualNode node = printTree->FocusedNode();
    PVirtualNode previous = node ? printTree->GetPreviousSibling(node) : nullptr;
    if (!previous)
        return;
    printTree->SetFocus();
    SwapPrintEntries(printTree, node, previous);
    // The focus is now on the upper row. At the top just the up button is set here; the down
    // button is left to PrintTreeFocusChanged, which the change of focus sets off.
    if (printTree->FocusedNode() == printTree->GetFirst()) {
        printUpButton->SetEnabled(false);
    } else {
        printUpButton->SetEnabled(true);
        printDownButton->SetEnabled(true);
    }
}

void Tramka_lista_frame::PrintDownClick(TObject*)
{
    PVirtualNode node = printTree->FocusedNode();
    PVirtualNode next = node ? printTree->GetNextSibling(node) : nullptr;
    // The last row, or no focused row, has nothing to trade places with.
    if (!next)
        return;
    printTree->SetFocus();
    SwapPrintEntries(printTree, node, next);
    // Mirrors PrintUpClick: at the bottom the up button is left to PrintTreeFocusChanged.
    if (printTree->FocusedNode() == printTree->GetLast()) {
        printDownButton->SetEnabled(false);
    } else {
        printUpButton->SetEnabled(true);
        printDownButton->SetEnabled(true);
    }
}

void Tramka_lista_frame::PrintSelectAllClick(TObject*)
{
    for (PVirtualNode n = printTree->GetFirst(); n; n = printTree->GetNext(n)) {
        // Writing the field directly raises no OnChecked event, so PrintTreeChecked is called by
        // hand. A row without a width is measured on the way, which can mean a pass through the
        // list's records for each such column.
        n->CheckState = csCheckedNormal;
        PrintTreeChecked(nullptr, n);
    }
    printSelectAll->SetEnabled(false);
    printUnselectAll->SetEnabled(true);
}

void Tramka_lista_frame::PrintUnselectAllClick(TObject*)
{
    for (PVirtualNode n = printTree->GetFirst(); n; n = printTree->GetNext(n)) {
        n->CheckState = csUncheckedNormal;
        // Sets each width to 0. The print button goes off with the last row that was still
        // checked.
        PrintTreeChecked(nullptr, n);
    }
    printSelectAll->SetEnabled(true);
    printUnselectAll->SetEnabled(false);
}

void Tramka_lista_frame::PrintColumnsCheckClick(TObject*)
{
    const bool checked = printColumnsCheck->Checked();
    printTree->SetVisible(checked);
    TControl* bottom = checked ? static_cast<TControl*>(printTree) : static_cast<TControl*>(printColumnsCheck);
    // With the tree shown the height is 68 + 400 + 10 = 478, without it 39 + 19 + 10 = 68. The
    // move buttons start at 68 and so drop out of sight together with the tree.
    printDialog->SetClientHeight(bottom->Top() + bottom->Height() + 10);
}

void Tramka_lista_frame::PrintButtonClick(TObject*)
{
    // Closing a modal form this way looks the same as closing it from its title bar, so the mark
    // has to be set to tell the two apart.
    printDialog->Tag = 1;
    printDialog->Close();
}

// Gives an entry the width of its widest text: the title in Arial 11 or a value in Arial 9, plus
// 10, at most kMaxPrintWidth. A title of 62 and a widest value of 95 give 105; a text of 900 gives
// 800.
void Tramka_lista_frame::MeasurePrintWidth(PVirtualNode node)
{
    sData* entry = *printTree->GetNodeData<sData*>(node);
    if (!entry)
        return;
    TDBGridColumns* columns = ListaGrid->Columns();
    TColumn* column = nullptr;
    for (int i = 0; i < columns->Count() && !column; ++i)
        if (SameText(columns->Items(i)->FieldName(), entry->fieldName))
            column = columns->Items(i);

    TFont font;
    font.SetName("Arial");
    font.SetSize(11);
    int width = entry->width;
    if (column)
        width = std::max(width, TextWidthOf(font, column->Title()->Caption()));

    font.SetSize(9);
    // FindField gives null for an unknown name instead of raising. With a closed list or no such
    // field the title alone decides.
    TField* field = Lista->Active() ? Lista->FindField(entry->fieldName) : nullptr;
    // A field that shows a text of its own is not measured by its values; the lists that measure
    // user names instead belong to other modules.
    if (field && !field->OnGetText) {
        const TBookmark bookmark = Lista->GetBookmark();
        // busy may already be set by a caller, so its old value is put back rather than false.
        const bool wasBusy = busy;
        busy = true;
        // The loop moves the list's own cursor through the records; with controls disabled the
        // grid does not follow it.
        Lista->DisableControls();
        try {
            for (Lista->First(); !Lista->Eof(); Lista->Next()) {
                if (field->IsNull())
                    continue;
                const TFieldType type = field->DataType();
                // Values of a date or time field share one display format, so the first one that
                // is not null is taken as typical and the pass ends early.
                if (type == ftDateTime || type == ftDate || type == ftTime) {
                    width = std::max(width, TextWidthOf(font, field->DisplayText()));
                    break;
                }
                width = std::max(width, TextWidthOf(font, field->AsString()));
            }
        } catch (...) {
            // Controls and busy must be restored before the exception leaves, or the grid would
            // stay frozen. The cursor is not put back on this path.
            Lista->EnableControls();
            busy = wasBusy;
            throw;
        }
        // Returns to the user's record before the controls are enabled, so the grid comes back
        // where it was. The test avoids the error a bookmark that is no longer valid would raise.
        if (Lista->BookmarkValid(bookmark))
            Lista->GotoBookmark(bookmark);
        Lista->EnableControls();
        busy = wasBusy;
    }
    // Even with nothing to measure the result is 10, not 0, so the entry counts as measured.
    entry->width = std::min(width + 10, kMaxPrintWidth);
}
