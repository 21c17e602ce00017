// Everything that narrows and orders the rows already loaded into a list's data set, without
// asking the server again: the sort order, the phrase condition and one value filter per grid
// column.
//
// Applying is not built yet: with no filter able to switch on, applying leaves the rows as
// loaded.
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
    void SetSearchText(const String& text);
    // Puts sort, phrase condition and column filters on the data set.
    void Apply();

    TQVRADODataSet* dataSet;
    TToolButton* filtersOffButton;
    IRamka* list;
    TCustomImageList* imageList;
    String filterText;
    String searchText;
    bool alwaysFilterRows = false;
    // One filter per grid column, index = column index; owned.
    std::vector<TComboFiltr*> filters;
    String sortText;
    String sortField;
    bool restoring = false;
};
