// One grid column's value filter: the distinct values the column shows, each of which the user
// checks or unchecks in a drop-down under the column title.
//
// Not built yet: the drop-down and the gathering of the values from the rows (LoadValues) do
// nothing, so a filter is created off and stays off unless its values are put in place by hand.
// What the filter collector reads and writes (the items, their flags, the bookmark map, the
// order and refresh state) is here.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "vcl/db.h"
#include "vcl/vcl.h"

class TFilterCollector;
class TQVRADODataSet;
class IRamka;

class TComboFiltr {
public:
    // One value of the column.
    struct item {
        bool checked = true;
        // State after the last OK; Cancel returns to it.
        bool committedChecked = true;
        // Kept while the value does not occur in the rows of the other filters.
        bool savedChecked = true;
        String text;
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
        bool present = false;
        std::vector<TBookmark> bookmarks;
        double sortValue = 0;
    };

    TComboFiltr(TFilterCollector* collector, const String& fieldName) : collector(collector), fieldName(fieldName) {}
    ~TComboFiltr() { DeleteItems(); }
    TComboFiltr(const TComboFiltr&) = delete;
    TComboFiltr& operator=(const TComboFiltr&) = delete;

    // Not built yet: the values are not gathered from the rows; only the refresh state settles.
    void LoadValues(TQVRADODataSet*, IRamka*, TCustomImageList*) { refreshMode = 0; }
    // Puts every listed value's check mark back to its committed state.
    void RollbackChecks()
    {
        for (item* value : shownItems)
            value->checked = value->committedChecked;
    }
    void CommitChecks()
    {
        for (item* value : shownItems)
            value->committedChecked = value->savedChecked = value->checked;
    }
    // Not built yet: there is no drop-down to hide.
    void HideDropDown() {}

    // Switching off drops the values and where they occur.
    void SetActive(bool on)
    {
        active = on;
        if (!on) {
            positions.clear();
            DeleteItems();
        }
    }
    void SetPresentInOthers(bool present)
    {
        for (item* value : allItems) {
            if (!present && value->presentInOthers)
                value->savedChecked = value->checked;
            value->presentInOthers = present;
        }
    }
    void SetPresentInPhrase(bool present)
    {
        for (item* value : allItems)
            value->presentInPhrase = present;
    }
    // The value of the row with this bookmark; none for a row loaded after the values were.
    item* ItemOf(const TBookmark& bookmark) const
    {
        auto it = itemsByBookmark.find(bookmark);
        return it == itemsByBookmark.end() ? nullptr : it->second;
    }

    TFilterCollector* collector;
    String fieldName;
    bool active = false;
    TFieldType dataType = ftUnknown;
    std::map<TBookmark, item*> itemsByBookmark;
    // Every value of the column; owned.
    std::deque<item*> allItems;
    // The listed values, sorted.
    std::deque<item*> shownItems;
    // Value text -> checked, carried across a reload.
    std::map<String, bool> rememberedStates;
    // What the next load of the values does: 0 nothing, 1 rebuild from the rows, 2 narrow the
    // list, 3 restore the filter after a reload.
    int refreshMode = 1;
    // 1..n: the order in which the filters that are on were switched on; 0 when off.
    int applyOrder = 0;
    std::map<String, TComboFiltrPozycja> positions;
    // The title click may open a drop-down for the column, and its title shows a funnel.
    // Not built yet: false until the drop-downs exist, so no title shows a funnel.
    bool filterable = false;
    // The drop-down's check list: the sender of a commit. None until the drop-down exists.
    TWinControl* checkList = nullptr;
    // Runs after OK (the frame's commit handler).
    TMouseEvent onCommit;

private:
    void DeleteItems()
    {
        for (item* value : allItems)
            delete value;
        allItems.clear();
        shownItems.clear();
        itemsByBookmark.clear();
    }
};
