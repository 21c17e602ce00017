#include "ramka/filter_collector.h"

TFilterCollector::TFilterCollector(TQVRADODataSet* dataSet, TToolButton* filtersOffButton, IRamka* list,
                                   TCustomImageList* imageList)
    : dataSet(dataSet), filtersOffButton(filtersOffButton), list(list), imageList(imageList)
{
    SetSearchText(String());
}

TFilterCollector::~TFilterCollector() { DeleteFilters(); }

void TFilterCollector::DeleteFilters()
{
    for (TComboFiltr* filter : filters)
        delete filter;
    filters.clear();
}

bool TFilterCollector::AnyFilterActive() const
{
    for (const TComboFiltr* filter : filters)
        if (filter->active)
            return true;
    return false;
}

void TFilterCollector::SetSearchText(const String& text) { searchText = AnsiLowerCase(text); }

void TFilterCollector::Apply() {}
