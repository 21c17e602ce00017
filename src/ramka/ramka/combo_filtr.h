// One grid column's value filter: the distinct values the column shows, each of which the user
// checks or unchecks in a drop-down under the column title.
//
// The drop-down, its values and its filtering rule are not built yet: a filter is created off
// and stays off, so no row is ever hidden by it.
#pragma once

#include "vcl/vcl.h"

class TFilterCollector;

class TComboFiltr {
public:
    TComboFiltr(TFilterCollector* collector, const String& fieldName) : collector(collector), fieldName(fieldName) {}

    // Puts every value's check mark back to its committed state.
    void RollbackChecks() {}
    void HideDropDown() {}

    TFilterCollector* collector;
    String fieldName;
    bool active = false;
    // What the next load of the values does: 0 nothing, 1 rebuild from the rows, 2 narrow the
    // list, 3 restore the filter after a reload.
    int refreshMode = 1;
    // 1..n: the order in which the filters that are on were switched on; 0 when off.
    int applyOrder = 0;
    // The title click may open a drop-down for the column, and its title shows a funnel.
    // Not built yet: false until the drop-downs exist, so no title shows a funnel.
    bool filterable = false;
};
