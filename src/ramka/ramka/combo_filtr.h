// One grid column's value filter: the distinct values the column shows in the loaded rows, each
// of which the user checks or unchecks in a drop-down under the column title. The filter
// collector owns the filters (one per column) and puts their checks on the data set; the frame's
// commit handler decides, after OK, whether the filter is on and in which order.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "ado/adodb.h"
#include "vcl/vcl.h"

class TFilterCollector;
class IRamka;

class TComboFiltr {
public:
    // One value of the column.
    struct item {
        // Rows with this value pass.
        bool checked = true;
        // State after the last OK; Cancel returns to it.
        bool committedChecked = true;
        // Kept while the value does not occur in the rows of the other filters.
        bool savedChecked = true;
        String text;
        // The select-all row is drawn half checked.
        bool partial = false;
        bool shown = true;
        // Occurs in rows that pass the filters switched on later.
        bool presentInOthers = true;
        bool presentInPhrase = true;
        bool checkable = true;
        double sortValue = 0;
    };

    // Where one value text occurs.
    struct TComboFiltrPozycja {
        // Occurs in the rows the list shows now.
        bool present = false;
        std::vector<TBookmark> bookmarks;
        double sortValue = 0;
    };

    TComboFiltr(const String& fieldName, TFieldType dataType, TWinControl* grid, const String& yesText,
                const String& noText, bool yearFirstSort, TFilterCollector* collector);
    // A filter of no particular type outside any grid, for code that puts the values in place.
    TComboFiltr(TFilterCollector* collector, const String& fieldName)
        : TComboFiltr(fieldName, ftUnknown, nullptr, String(), String(), false, collector)
    {
    }
    // Frees the drop-down, which lives on the list frame.
    ~TComboFiltr();
    TComboFiltr(const TComboFiltr&) = delete;
    TComboFiltr& operator=(const TComboFiltr&) = delete;

    // Prepares the values before the drop-down is shown, as refreshMode asks; creates the
    // drop-down the first time.
    void LoadValues(TQVRADODataSet* dataSet, IRamka* list, TCustomImageList* imageList);
    void CommitChecks();
    // Puts every listed value's check back to its state after the last OK.
    void RollbackChecks();
    // Switching off drops the values and where they occur.
    void SetActive(bool on);
    void SetPresentInOthers(bool present);
    void SetPresentInPhrase(bool present);
    // `count`: checked listed values, the select-all row not counted.
    void SetSelectAllRow(int count);
    // The value of the row with this bookmark; none for a row loaded after the values were.
    item* ItemOf(const TBookmark& bookmark) const
    {
        auto it = itemsByBookmark.find(bookmark);
        return it == itemsByBookmark.end() ? nullptr : it->second;
    }

    // ---- the drop-down ----
    void CreateDropDown(IRamka* list, TCustomImageList* imageList);
    // Below the title of the column whose right edge is at x (grid coordinates).
    void PlaceDropDown(int x);
    // Fits width and height to the values listed.
    void SizeDropDown();
    // When shown, the check list takes the focus; nothing before the drop-down exists.
    void ShowDropDown(bool show);
    void HideDropDown() { ShowDropDown(false); }
    bool DropDownVisible() const { return dropDownPanel && dropDownPanel->Visible(); }
    // The values the check list shows now: the search hits while searching, else the listed ones.
    std::deque<item*>& RowsShown() { return SearchBarShown() ? searchHits : shownItems; }

    int maxVisibleRows = 20;
    // Values made of two integers joined by a slash sort with the two swapped (month/year).
    bool yearFirstSort = false;
    String fieldName;
    bool active = false;
    TFieldType dataType = ftUnknown;
    TPanel* buttonBar = nullptr;
    TPanel* searchBar = nullptr;
    TQVREdit* searchEdit = nullptr;
    // First row of the check list.
    item* selectAllItem = nullptr;
    TFilterCollector* collector;
    std::map<TBookmark, item*> itemsByBookmark;
    // Every value of the column; owned.
    std::deque<item*> allItems;
    // The listed values, sorted, with selectAllItem first.
    std::deque<item*> shownItems;
    // Listed values whose text starts with the search text.
    std::deque<item*> searchHits;
    // Value text -> checked, carried across a reload.
    std::map<String, bool> rememberedStates;
    // What the next load of the values does: 0 nothing, 1 rebuild from the rows, 2 narrow the
    // list, 3 restore the filter after a reload.
    int refreshMode = 1;
    // The column shows yes/no check boxes: its values are the yes and no texts.
    bool checkBoxColumn = false;
    // 1..n: the order in which the filters that are on were switched on; 0 when off.
    int applyOrder = 0;
    std::map<String, TComboFiltrPozycja> positions;
    // The title click may open a drop-down for the column, and its title shows a funnel.
    bool filterable = true;
    TWinControl* grid = nullptr;
    // The drop-down's check list: the sender of a commit. None until the drop-down exists.
    TListView* checkList = nullptr;
    // The drop-down, a child of the list frame; hidden until shown.
    TPanel* dropDownPanel = nullptr;
    TButton* okButton = nullptr;
    TButton* cancelButton = nullptr;
    // Runs after OK with the check list as sender (the frame's commit handler).
    TMouseEvent onCommit;
    String yesText;
    String noText;
    String emptyText;
    String deselectAllText;
    String selectAllText;

private:
    void DeleteItems();
    void AddValue(TField* field, bool present, const TBookmark* bookmark);
    void RebuildItems();
    void SortShownItems();
    bool SearchBarShown() const { return searchBar && searchBar->Visible(); }
    int CheckedListedCount() const;
    // Drop-down events.
    void Search();
    void CheckListMouseUp(int x, int y);
    void CheckListData(TListItem* row);
    void CheckListKeyDown(WORD key);
    void CheckListKeyUp();
    void Ok();
    void Cancel();
};
