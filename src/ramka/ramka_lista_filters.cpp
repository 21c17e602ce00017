// Column value filters and the sort order, through the filter collector.
//
// Not built yet: no column gets a value filter and no default sort column is chosen; applying
// re-applies the (empty) collector and refreshes what depends on the visible rows.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::CreateColumnFilters() {}

void Tramka_lista_frame::ApplyColumnFilters()
{
    filterCollector->Apply();
    if (!fullyLoaded)
        rowMarks.Clear();
    UpdateCommandState();
    typeAheadText.clear();
    ShowRecordCount();
    if (UsesClientSummaries())
        CalculateSummaries();
}

void Tramka_lista_frame::usunfiltryClick(TObject*) {}
void Tramka_lista_frame::SetDefaultSortColumn() {}
