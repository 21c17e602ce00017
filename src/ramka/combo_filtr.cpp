// A column's value filter: gathering the values from the loaded rows, listing and sorting them,
// and the drop-down in which the user checks them.
#include "ramka/combo_filtr.h"

#include <algorithm>
#include <cstdio>

#include "ramka/filter_collector.h"
#include "ramka/ramka_lista_fr.h"
#include "shared/funkcje.h"
#include "shared/scope_exit.h"

namespace {

// Check images of "ilObrazkiDoLejkow".
constexpr int kImageUnchecked = 0;
constexpr int kImageChecked = 1;
constexpr int kImagePartial = 2;

constexpr TColor kGreyText = 0x808080;
constexpr int kDefaultTitleHeight = 24;
constexpr int kMinWidth = 150;
constexpr int kMaxWidth = 300;
constexpr int kScrollBarWidth = 20;
constexpr int kValueMargin = 40;
constexpr int kDefaultRowHeight = 17;
constexpr WORD kEscape = 27;

// For a resource text such as "Empty" this gives "(Empty)"; the brackets set these captions apart
// from values taken from the rows.
String Bracketed(const char* key) { return "(" + GetResourceText(key) + ")"; }

bool IsDateType(TFieldType type) { return type == ftDate || type == ftDateTime; }

// "m/yyyy" read as two integers becomes "yyyy/m", so that years order first.
String YearFirst(const String& text)
{
    int a = 0;
    int b = 0;
    // Both integers must be read for the swap: "3/2021" becomes "2021/3", while text that does not
    // begin with two integers around a slash is returned as it came. Anything after the second
    // integer is dropped, which is harmless here because the result serves only as a sort key.
    if (std::sscanf(text.c_str(), "%d/%d", &a, &b) == 2)
        return IntToStr(b) + "/" + IntToStr(a);
    return text;
}

}  // namespace

// Only the settings and the fixed captions are prepared here. The panel and the values do not
// exist until LoadValues runs, so methods that can be called earlier test dropDownPanel or
// checkList first.
TComboFiltr::TComboFiltr(const String& fieldName, TFieldType dataType, TWinControl* grid, const String& yesText,
                         const String& noText, bool yearFirstSort, TFilterCollector* collector)
    : yearFirstSort(yearFirstSort), fieldName(fieldName), dataType(dataType), collector(collector), grid(grid),
      yesText(yesText), noText(noText), emptyText(Bracketed("Resstrings_IDS_Puste")),
      deselectAllText(Bracketed("Resstrings_IDS_Odznacz_wszystko")),
      selectAllText(Bracketed("Resstrings_IDS_Zaznacz_wszystko"))
{
}

TComboFiltr::~TComboFiltr()
{
    DeleteItems();
    // The panel's handlers point here; its children go with it.
    if (dropDownPanel)
        dropDownPanel->Free();
}

// The values are owned through allItems, and the select-all row is owned separately because it is
// listed only in shownItems. The other containers merely borrow these pointers, so they are
// emptied in the same step.
void TComboFiltr::DeleteItems()
{
    for (item* value : allItems)
        delete value;
    delete selectAllItem;
    selectAllItem = nullptr;
    allItems.clear();
    shownItems.clear();
    searchHits.clear();
    itemsByBookmark.clear();
}

// ---- values ----

void TComboFiltr::CommitChecks()
{
    // committedChecked is the state RollbackChecks returns to; savedChecked is the one the
    // collector's row walk gives back to a value that reappears. Both must follow an accepted
    // choice, or one of those paths would bring back an older check.
    for (item* value : shownItems)
        value->committedChecked = value->savedChecked = value->checked;
}

// Returns the listed values to their last committed checks. The select-all row is among them and
// gets an old state too, so it is worked out again from the count afterwards.
void TComboFiltr::RollbackChecks()
{
    for (item* value : shownItems)
        value->checked = value->committedChecked;
    SetSelectAllRow(CheckedListedCount());
}

// Counts over shownItems even while search hits are on display, so the result describes the whole
// list. The select-all row is left out because it only summarises the others.
int TComboFiltr::CheckedListedCount() const
{
    return static_cast<int>(std::count_if(shownItems.begin(), shownItems.end(),
                                          [this](const item* v) { return v != selectAllItem && v->checked; }));
}

// Switching off discards the gathered positions and the items, checks included. Whoever needs the
// checks later must copy them first, as the collector's RestoreAfterReload does, and refreshMode
// must be set to 1 so that the next LoadValues gathers the rows again.
void TComboFiltr::SetActive(bool on)
{
    active = on;
    if (!on) {
        positions.clear();
        DeleteItems();
    }
}

// A value that is about to leave the list has its current check saved, for the collector to
// restore if a row brings the value back. The test of presentInOthers keeps a second call with
// false from overwriting the check saved by the first.
void TComboFiltr::SetPresentInOthers(bool present)
{
    for (item* value : allItems) {
        if (!present && value->presentInOthers)
            value->savedChecked = value->checked;
        value->presentInOthers = present;
    }
}

void TComboFiltr::SetPresentInPhrase(bool present)
{
    for (item* value : allItems)
        value->presentInPhrase = present;
}

// Expects the number of checked values without the select-all row, hence the + 1. With 5 values
// there are 6 rows: a count of 5 means all are checked and the caption offers deselecting, 2 gives
// the partial image, and 0 gives neither. A list without values, 1 row and a count of 0, counts as
// fully checked.
void TComboFiltr::SetSelectAllRow(int count)
{
    if (shownItems.empty() || !selectAllItem)
        return;
    const bool all = static_cast<int>(shownItems.size()) == count + 1;
    selectAllItem->checked = all;
    selectAllItem->partial = !all && count > 0;
    selectAllItem->text = all ? deselectAllText : selectAllText;
}

// refreshMode decides the work: 1 reads the rows and builds new items, 2 only lists the existing
// items again, and 0 leaves the values alone. The panel is created first in any case, because the
// last step already needs searchEdit.
void TComboFiltr::LoadValues(TQVRADODataSet* dataSet, IRamka* list, TCustomImageList* imageList)
{
    Screen->SetCursor(crHourGlass);
    TScopeExit cursor([] { Screen->SetCursor(crDefault); });
    CreateDropDown(list, imageList);

    if (refreshMode == 1) {
        TField* field = dataSet->FieldByName(fieldName);
        // A filter made before the list's fields existed learns its type from the rows.
        if (dataType == ftUnknown)
            dataType = field->DataType();
        dataSet->DisableControls();
        // The row walk moves the data set's cursor, so the current row is remembered, and the
        // scroll handlers are taken off to keep them from running once per row.
        TBookmark kept = dataSet->GetBookmark();
        TDataSetNotifyEvent beforeScroll = std::move(dataSet->BeforeScroll);
        TDataSetNotifyEvent afterScroll = std::move(dataSet->AfterScroll);
        dataSet->BeforeScroll = nullptr;
        dataSet->AfterScroll = nullptr;
        {
            // This guard ends with the inner block, before the items are rebuilt. It returns to
            // the kept row while the handlers are still off, so that jump does not reach them
            // either, and enables the controls last.
            TScopeExit back([&] {
                // May run while an exception unwinds: returning must not throw past the guards.
                try {
                    if (dataSet->Active() && dataSet->BookmarkValid(kept))
                        dataSet->GotoBookmark(kept);
                } catch (const Exception&) {
                }
                dataSet->FreeBookmark(kept);
                dataSet->BeforeScroll = std::move(beforeScroll);
                dataSet->AfterScroll = std::move(afterScroll);
                dataSet->EnableControls();
            });
            positions.clear();

            // Both filter flags are read before they are switched off, since they have to be put
            // back for the second pass.
            const bool byText = dataSet->Filtered();
            const bool byBookmarks = dataSet->FilteredByBookmarks();
            if (byText || byBookmarks) {
                // Every loaded row gives its bookmark; only the rows the list shows are present.
                dataSet->SetFilteredByBookmarks(false);
                dataSet->SetFiltered(false);
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                    const TBookmark bookmark = dataSet->GetBookmark();
                    AddValue(field, false, &bookmark);
                }
                // The second pass must come after the first: AddValue overwrites the present flag,
                // so the values of visible rows end up true and the rest stay false. It passes no
                // bookmark because the first pass has already recorded one for each row.
                dataSet->SetFiltered(byText);
                dataSet->SetFilteredByBookmarks(byBookmarks);
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                    AddValue(field, true, nullptr);
            } else {
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                    const TBookmark bookmark = dataSet->GetBookmark();
                    AddValue(field, true, &bookmark);
                }
            }
        }
        RebuildItems();
    } else if (refreshMode == 2) {
        RebuildItems();
    }

    refreshMode = 0;
    searchEdit->SetText(String());
}

// The display text is the key, so rows that read alike share one value. If a date column shows
// only "3/2021", rows of 1 and 15 March fall into one entry that holds both bookmarks and the sort
// value of the row read last.
void TComboFiltr::AddValue(TField* field, bool present, const TBookmark* bookmark)
{
    String text = field->DisplayText();
    double sortValue = 0;
    if (checkBoxColumn) {
        // A check-box column yields at most two values. "False" in any letter case, "0" and an
        // empty text become noText; everything else becomes yesText.
        text = SameText(text, "false") || text == "0" || text.empty() ? noText : yesText;
    } else if (IsDateType(field->DataType()) && !field->IsNull()) {
        sortValue = field->AsDateTime();
    }
    TComboFiltrPozycja& position = positions[text];
    position.present = present;
    if (!checkBoxColumn)
        position.sortValue = sortValue;
    if (bookmark)
        position.bookmarks.push_back(*bookmark);
}

// Relies on refreshMode still holding the requested mode, which is why LoadValues resets it only
// afterwards. Mode 1 replaces the items with new ones built from positions; otherwise the items
// and their checks survive and only the choice of listed ones is renewed.
void TComboFiltr::RebuildItems()
{
    if (refreshMode == 1) {
        DeleteItems();
        // After a reload the remembered checks decide; a value new to the rows starts unchecked.
        const bool startChecked = rememberedStates.empty();
        for (const auto& [text, position] : positions) {
            auto* value = new item;
            value->text = text;
            value->shown = position.present;
            value->checked = value->committedChecked = startChecked;
            value->sortValue = position.sortValue;
            if (auto remembered = rememberedStates.find(text); remembered != rememberedStates.end()) {
                value->checked = value->committedChecked = value->savedChecked = remembered->second;
                // Taking out each state that found its value leaves in rememberedStates just the
                // texts that no row has any more, which the next loop depends on.
                rememberedStates.erase(remembered);
            }
            allItems.push_back(value);
            if (value->shown)
                shownItems.push_back(value);
            for (const TBookmark& bookmark : position.bookmarks)
                itemsByBookmark[bookmark] = value;
        }
        // A checked value that vanished from the rows stays listed, greyed, so the user sees it.
        for (const auto& [text, checked] : rememberedStates) {
            if (!checked)
                continue;
            // No bookmark is entered for such a value, so no row can lead to it through
            // itemsByBookmark.
            auto* value = new item;
            value->text = text;
            value->checkable = false;
            allItems.push_back(value);
            shownItems.push_back(value);
        }
        rememberedStates.clear();
    } else {
        shownItems.clear();
        for (item* value : allItems) {
            // A value is listed only if it passes both tests: the other filters still leave a row
            // with it, and the searched phrase does too.
            value->shown = value->presentInOthers && value->presentInPhrase;
            if (value->shown)
                shownItems.push_back(value);
        }
    }

    // Sorting comes before the select-all row is added, so that row always lands at index 0.
    // Search, which starts at 1, and CheckListMouseUp both count on this.
    SortShownItems();
    // No list still points to the old row: shownItems was refilled above without it, and Search
    // never puts it among the hits.
    delete selectAllItem;
    selectAllItem = new item;
    selectAllItem->text = deselectAllText;
    shownItems.push_front(selectAllItem);
    SetSelectAllRow(CheckedListedCount());
    if (checkList) {
        checkList->Items()->SetCount(static_cast<int>(RowsShown().size()));
        checkList->ClearSelection();
        checkList->Repaint();
    }
}

void TComboFiltr::SortShownItems()
{
    // Dates are ordered by their numeric value, because their display text need not sort by time.
    // An empty date carries 0 from AddValue and so precedes dates after 30 December 1899.
    if (IsDateType(dataType)) {
        std::stable_sort(shownItems.begin(), shownItems.end(),
                         [](const item* a, const item* b) { return a->sortValue < b->sortValue; });
        return;
    }
    // Letter case does not affect the order. With yearFirstSort, "2/2021" and "11/2020" are
    // compared as "2021/2" and "2020/11", so November 2020 comes first.
    auto key = [this](const item* v) { return AnsiUpperCase(yearFirstSort ? YearFirst(v->text) : v->text); };
    std::stable_sort(shownItems.begin(), shownItems.end(),
                     [&key](const item* a, const item* b) { return NaturalLess(key(a), key(b)); });
}

// ---- the drop-down ----

void TComboFiltr::CreateDropDown(IRamka* list, TCustomImageList* imageList)
{
    // The panel is built once and reused by later loads, which only put the search bar away.
    if (dropDownPanel) {
        searchBar->Hide();
        return;
    }
    TWinControl* frame = list->GetControl();
    // Created without an owner, so the destructor has to free it; the controls inside are owned by
    // the panel or by its two bars. It is hidden before it gets a parent, so it does not appear
    // half built.
    dropDownPanel = New<TPanel>(nullptr);
    dropDownPanel->SetVisible(false);
    dropDownPanel->SetParent(frame);
    dropDownPanel->SetBevelOuter(bvNone);
    dropDownPanel->SetShowCaption(false);
    dropDownPanel->SetParentBackground(false);

    buttonBar = New<TPanel>(dropDownPanel);
    buttonBar->SetParent(dropDownPanel);
    buttonBar->SetAlign(alBottom);
    buttonBar->SetBevelOuter(bvNone);
    buttonBar->SetShowCaption(false);

    searchBar = New<TPanel>(dropDownPanel);
    searchBar->SetVisible(false);
    searchBar->SetParent(dropDownPanel);
    searchBar->SetAlign(alTop);
    searchBar->SetBevelOuter(bvNone);
    searchBar->SetShowCaption(false);
    searchBar->SetAutoSize(true);

    searchEdit = New<TQVREdit>(searchBar);
    searchEdit->SetParent(searchBar);
    searchEdit->SetParentFont(false);
    searchEdit->Font()->SetSize(8);
    searchEdit->SetAlign(alTop);

    checkList = New<TListView>(dropDownPanel);
    checkList->SetParent(dropDownPanel);
    checkList->SetAlign(alClient);
    checkList->SetReadOnly(true);
    checkList->SetViewStyle(vsReport);
    checkList->Columns()->Add()->SetAutoSize(true);
    checkList->SetShowColumnHeaders(false);
    checkList->SetSmallImages(imageList);
    // In this mode the list view stores only a row count and asks OnData for each row it draws.
    // Whoever changes the rows must therefore also call SetCount and Repaint.
    checkList->SetOwnerData(true);
    checkList->SetFlatScrollBars(true);
    checkList->SetDoubleBuffered(true);
    checkList->SetParentFont(false);
    checkList->Font()->SetSize(8);

    okButton = New<TButton>(buttonBar);
    okButton->SetParent(buttonBar);
    okButton->SetCaption(GetResourceText("Resstrings_IDS_ListaPOk"));
    okButton->SetTop(0);
    cancelButton = New<TButton>(buttonBar);
    cancelButton->SetParent(buttonBar);
    cancelButton->SetCaption(GetResourceText("Resstrings_IDS_anuluj"));
    cancelButton->SetTop(0);
    buttonBar->SetHeight(okButton->Height());

    // The handlers are attached last, when the controls they use all exist, so nothing set above
    // can reach a control that has not been created.
    searchEdit->OnChange = [this](TObject*) { Search(); };
    searchEdit->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        // Emptying the box leads to Search, which hides the bar and returns to the full list.
        if (key == kEscape)
            searchEdit->SetText(String());
    };
    checkList->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) { CheckListMouseUp(x, y); };
    checkList->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { CheckListKeyDown(key); };
    checkList->OnKeyUp = [this](TObject*, WORD&, TShiftState) { CheckListKeyUp(); };
    checkList->OnData = [this](TObject*, TListItem* row) { CheckListData(row); };
    checkList->OnCustomDrawItem = [this](TCustomListView* sender, TListItem* row, TCustomDrawState, bool&) {
        // Data is filled in by CheckListData and may be null for a row that had no value; such a
        // row is drawn in black.
        const auto* value = static_cast<const item*>(row->Data);
        sender->Canvas()->Font()->SetColor(value && !value->checkable ? kGreyText : clBlack);
    };
    okButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Ok(); };
    cancelButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Cancel(); };
}

void TComboFiltr::ShowDropDown(bool show)
{
    if (!dropDownPanel)
        return;
    dropDownPanel->SetVisible(show);
    if (!show)
        return;
    dropDownPanel->BringToFront();
    if (checkList->CanFocus())
        checkList->SetFocus();
}

void TComboFiltr::PlaceDropDown(int x)
{
    if (!dropDownPanel || !grid)
        return;
    auto* tree = dynamic_cast<TBaseVirtualTree*>(grid);
    const int titleHeight = tree ? tree->Header()->Height() : kDefaultTitleHeight;
    // The panel opens just below the column titles, overlapping them by 3 pixels.
    dropDownPanel->SetTop(grid->Top() + titleHeight - 3);
    // Near the right edge the panel opens to the left of x. In a grid 800 wide, x = 700 gives 829,
    // which is over 800, so the left edge is 550; x = 300 gives 279.
    dropDownPanel->SetLeft(x + 129 > grid->Width() ? x - 150 : x - 21);
    // Must run before the buttons are placed, since it settles the panel width that they share in
    // halves.
    SizeDropDown();
    const int half = dropDownPanel->Width() / 2;
    okButton->SetBounds(0, okButton->Top(), half, okButton->Height());
    // OK stays disabled until a click in the list leaves at least one value checked.
    okButton->SetEnabled(false);
    cancelButton->SetBounds(okButton->Width(), cancelButton->Top(), half, cancelButton->Height());
}

void TComboFiltr::SizeDropDown()
{
    if (!dropDownPanel || !grid)
        return;
    checkList->Perform(WM_HSCROLL, SB_TOP, 0);
    TCanvas* canvas = checkList->Canvas();
    canvas->Font()->Assign(checkList->Font());

    const std::deque<item*>& rows = RowsShown();
    int widest = 0;
    // Measures the caption that is really drawn, so an empty value counts with the width of
    // emptyText.
    for (const item* value : rows)
        widest = std::max(widest, canvas->TextWidth(value->text.empty() ? emptyText : value->text) + kValueMargin);

    TListColumn* column = checkList->Columns()->Items(0);
    column->SetAutoSize(false);
    // While the search bar is shown the panel keeps its width, so it does not jump as the hits
    // change with each letter.
    if (!SearchBarShown()) {
        const int scrollBar = checkList->Items()->Count() > maxVisibleRows ? kScrollBarWidth : 0;
        const int width = scrollBar + checkList->Margins().Left + checkList->Margins().Right + widest;
        // A widest row of 160 with margins of 3 on each side and a scroll bar gives 186, which is
        // used as it is. A widest row of 340 is cut to 300 for the panel, but the column keeps its
        // 340 and the list scrolls sideways.
        dropDownPanel->SetWidth(std::clamp(width, kMinWidth, kMaxWidth));
    }
    column->SetWidth(widest);

    if (dropDownPanel->Left() + dropDownPanel->Width() > grid->Width()) {
        // A panel that would stick out is moved left: grid 800 and panel 300 give 465. In a grid
        // too narrow for that it stays where it was.
        const int left = grid->Width() - dropDownPanel->Width() - 35;
        if (left > 0)
            dropDownPanel->SetLeft(left);
    }

    int rowHeight = kDefaultRowHeight;
    if (checkList->Items()->Count() > 0)
        rowHeight = checkList->Items()->Item(0)->DisplayRect(drBounds).Height();
    // One row more than needed is allowed for. With 4 rows of 17 pixels and a button bar of 25,
    // the height is 5 * 17 + 2 + 25 = 112.
    const int shownRows = std::min(static_cast<int>(rows.size()) + 1, maxVisibleRows + 1);
    const int searchHeight = SearchBarShown() ? searchBar->Height() : 0;
    int height = shownRows * rowHeight + 2 + buttonBar->Height() + searchHeight;
    if (height > grid->Height())
        height = grid->Height() - buttonBar->Height() - rowHeight + searchHeight;
    dropDownPanel->SetHeight(height);
}

// The hits point to the same items as the full list, so a check set among them also holds after
// the search ends.
void TComboFiltr::Search()
{
    const String text = AnsiLowerCase(searchEdit->Text());
    searchHits.clear();
    if (text.empty()) {
        searchBar->Hide();
        if (dropDownPanel->Visible() && checkList->CanFocus())
            checkList->SetFocus();
    } else {
        // Starts at 1 to skip the select-all row. Only beginnings match, without regard to letter
        // case: "ar" finds "Area" but not "Board".
        for (std::size_t i = 1; i < shownItems.size(); ++i)
            if (StartsStr(text, AnsiLowerCase(shownItems[i]->text)))
                searchHits.push_back(shownItems[i]);
    }
    // The count follows the text and not the bar's visibility, because after the first letter
    // typed in the list the bar is shown only later, by CheckListKeyUp.
    checkList->Items()->SetCount(static_cast<int>(text.empty() ? shownItems.size() : searchHits.size()));
    checkList->ClearSelection();
    checkList->Repaint();
    SizeDropDown();
}

void TComboFiltr::CheckListData(TListItem* row)
{
    const std::deque<item*>& rows = RowsShown();
    const int index = row->Index();
    // The list view may still ask for rows of an earlier count, for example after SetActive(false)
    // has deleted the items, so the index is checked against the current rows.
    if (rows.empty() || index < 0 || index >= static_cast<int>(rows.size()))
        return;
    item* value = rows[static_cast<std::size_t>(index)];
    row->Data = value;
    row->SetCaption(value->text.empty() ? emptyText : value->text);
    row->SetImageIndex(value->partial ? kImagePartial : value->checked ? kImageChecked : kImageUnchecked);
}

void TComboFiltr::CheckListMouseUp(int x, int y)
{
    TListItem* row = checkList->GetItemAt(x, y);
    if (!row)
        return;
    const int index = row->Index();
    const std::deque<item*>& rows = RowsShown();
    if (index >= 0 && index < static_cast<int>(rows.size())) {
        item* value = rows[static_cast<std::size_t>(index)];
        if (value->checkable) {
            value->checked = !value->checked;
            // Row 0 is the select-all row only in the full list; among search hits it is an
            // ordinary value. Its new state goes to all checkable values, listed or not.
            if (index == 0 && !SearchBarShown())
                for (item* other : allItems)
                    if (other->checkable)
                        other->checked = value->checked;
            const int count = CheckedListedCount();
            okButton->SetEnabled(count > 0);
            SetSelectAllRow(count);
        }
    }
    checkList->Repaint();
}

// A key pressed in the list starts a new search: the box is emptied and the key is passed on to
// it. Posting lets the message loop turn the key into a character as if it had been typed there.
void TComboFiltr::CheckListKeyDown(WORD key)
{
    searchEdit->SetText(String());
    PostMessage(searchEdit->Handle(), WM_KEYDOWN, key, 0);
}

void TComboFiltr::CheckListKeyUp()
{
    // Keys that produce no character, such as the arrows, leave the box empty and do not open the
    // search bar.
    if (searchEdit->Text().empty())
        return;
    searchBar->Show();
    // The typed character is in the box already: typing goes on after it.
    if (searchEdit->CanFocus())
        searchEdit->SetFocus();
    searchEdit->SetSelStart(1);
    searchEdit->SetSelLength(0);
    checkList->Items()->SetCount(static_cast<int>(searchHits.size()));
    SizeDropDown();
}

void TComboFiltr::Ok()
{
    HideDropDown();
    // The checks are committed before the handler is called, so whatever it does already finds the
    // accepted state.
    CommitChecks();
    if (onCommit)
        onCommit(checkList, mbLeft, TShiftState(), 0, 0);
}

void TComboFiltr::Cancel()
{
    RollbackChecks();
    HideDropDown();
}
