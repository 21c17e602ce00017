// Everything that narrows and orders the rows already loaded into a list's data set, without
// asking the server again: the sort order, the phrase condition and one value filter per grid
// column. Applying puts the sort into the data set's sort, the phrase into its filter text, and
// the column filters into its bookmark filter by walking the rows.
#pragma once

#include <memory>
#include <vector>

#include "ado/adodb.h"
#include "ramka/combo_filtr.h"
#include "vcl/vcl.h"

class IRamka;

class TFilterCollector {
public:
    TFilterCollector(TQVRADODataSet* dataSet, TToolButton* filtersOffButton, IRamka* list, TCustomImageList* imageList);
    ~TFilterCollector();
    TFilterCollector(const TFilterCollector&) = delete;
    TFilterCollector& operator=(const TFilterCollector&) = delete;

    void DeleteFilters();
    bool AnyFilterActive() const;
    bool HasFilterText() const { return !filterText.empty(); }
    void SetFilterText(const String& text) { filterText = text; }
    // Lower-cased; the value lists of the filters must be narrowed again.
    void SetSearchText(const String& text);
    // Switches every column filter off; the phrase condition stays for the next apply.
    void ClearAll();
    // The filter switched on last; none when no filter is on.
    TComboFiltr* LastAppliedFilter() const;
    int HighestApplyOrder() const;
    // Puts sort, phrase condition and column filters on the data set.
    void Apply();
    // Switches the filters that were on before a reload on again, in their former order, over
    // the new rows.
    void RestoreAfterReload();

    TQVRADODataSet* dataSet;
    TToolButton* filtersOffButton;
    IRamka* list;
    TCustomImageList* imageList;
    String filterText;
    // The filters that are on, from the last switched on to the first; rebuilt by every apply.
    std::vector<TComboFiltr*> appliedFilters;
    String searchText;
    // The row walk runs even with no column filter on, so that AcceptRecord still decides.
    bool alwaysFilterRows = false;
    // One filter per grid column, index = column index; owned.
    std::vector<TComboFiltr*> filters;
    // A column with " ASC" or " DESC" and the id as second key; empty = none.
    String sortText;
    String sortField;
    bool restoring = false;

private:
    bool RowPassesFilters() const;
    void WalkRows(bool anyOn, bool hasText);
};
