/*
 * Combines the column filters, the filter text and the list's own test into the set of rows shown.
 * Apply sets the sort and the text, rebuilds filters marked for it after a reload, then walks the
 * rows and bookmarks those accepted. During the walk the filters, taken from the latest applied to
 * the earliest, also learn which of their values are still present, and their lists use this at
 * the next refresh. The collector owns the filters, while appliedFilters only borrows them.
 */
#include "ramka/filter_collector.h"

#include <algorithm>

#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

// The data set's filter text while no row is accepted: the list then shows none.
constexpr const char* kNoRowFilter = "id < 0 and id > 0";

// A request already pending is kept. An active filter has items and needs only a new listing (2);
// an inactive one must gather its values from the rows (1).
void MarkForRefresh(TComboFiltr* filter)
{
    if (filter->refreshMode == 0)
        filter->refreshMode = filter->active ? 2 : 1;
}

}  // namespace

TFilterCollector::TFilterCollector(TQVRADODataSet* dataSet, TToolButton* filtersOffButton, IRamka* list,
                                   TCustomImageList* imageList)
    : dataSet(dataSet), filtersOffButton(filtersOffButton), list(list), imageList(imageList)
{
    SetSearchText(String());
}

TFilterCollector::~TFilterCollector() { DeleteFilters(); }

void TFilterCollector::DeleteFilters()
{
    // The applied list points into the filters about to go.
    appliedFilters.clear();
    for (TComboFiltr* filter : filters)
        delete filter;
    filters.clear();
}

bool TFilterCollector::AnyFilterActive() const
{
    return std::any_of(filters.begin(), filters.end(), [](const TComboFiltr* f) { return f->active; });
}

void TFilterCollector::SetSearchText(const String& text)
{
    searchText = AnsiLowerCase(text);
    for (TComboFiltr* filter : filters)
        MarkForRefresh(filter);
    // With no phrase left, WalkRows no longer resets these flags, so values hidden by the previous
    // phrase are let back in here.
    if (searchText.empty())
        for (TComboFiltr* filter : filters)
            if (filter->active)
                filter->SetPresentInPhrase(true);
}

void TFilterCollector::ClearAll()
{
    dataSet->SetFiltered(false);
    dataSet->SetFilter(String());
    for (TComboFiltr* filter : filters) {
        filter->HideDropDown();
        filter->SetActive(false);
        filter->applyOrder = 0;
        // SetActive has just deleted the items, so the next opening must gather them from the rows
        // again.
        filter->refreshMode = 1;
    }
}

TComboFiltr* TFilterCollector::LastAppliedFilter() const
{
    TComboFiltr* last = nullptr;
    for (TComboFiltr* filter : filters)
        if (filter->applyOrder > 0 && (!last || filter->applyOrder > last->applyOrder))
            last = filter;
    return last;
}

// Gives 0 when no filter is applied, and the loop over the orders in WalkRows then does nothing.
int TFilterCollector::HighestApplyOrder() const
{
    const TComboFiltr* last = LastAppliedFilter();
    return last ? last->applyOrder : 0;
}

void TFilterCollector::Apply()
{
    Screen->SetCursor(crHourGlass);
    TScopeExit cursor([] { Screen->SetCursor(crDefault); });

    if (!sortText.empty()) {
        try {
            dataSet->SetSort(sortText);
        } catch (const Exception&) {
            // A sort that the data set refuses is forgotten, so the next Apply does not fail on it
            // again.
            sortText.clear();
            dataSet->SetSort(String());
        }
    }

    const bool hasText = HasFilterText();
    if (hasText) {
        dataSet->SetFilter(filterText);
        dataSet->SetFiltered(true);
    } else {
        dataSet->SetFiltered(false);
    }

    // The restore calls onCommit handlers; the flag keeps an Apply reached from one of them from
    // starting a second restore.
    if (!restoring)
        RestoreAfterReload();

    // Taken after the restore: a filter that came back off must not leave the button enabled or
    // a walk behind.
    const bool anyOn = AnyFilterActive();
    filtersOffButton->SetEnabled(anyOn);

    // With alwaysFilterRows the walk takes place even with no filter on, and then AcceptRecord
    // alone decides.
    if (anyOn || alwaysFilterRows) {
        if (dataSet->Active())
            WalkRows(anyOn, hasText);
    } else {
        dataSet->SetFilteredByBookmarks(false);
    }

    list->AfterFilterPass();
}

void TFilterCollector::WalkRows(bool anyOn, bool hasText)
{
    dataSet->DisableControls();
    TDataSetNotifyEvent beforeScroll = std::move(dataSet->BeforeScroll);
    TDataSetNotifyEvent afterScroll = std::move(dataSet->AfterScroll);
    dataSet->BeforeScroll = nullptr;
    dataSet->AfterScroll = nullptr;
    TScopeExit handlers([&] {
        dataSet->BeforeScroll = std::move(beforeScroll);
        dataSet->AfterScroll = std::move(afterScroll);
    });
    TScopeExit controls([this] { dataSet->EnableControls(); });

    appliedFilters.clear();
    const int top = HighestApplyOrder();
    // Builds appliedFilters with the latest applied filter in front, the order RowPassesFilters
    // depends on. Gaps are skipped: orders 3 and 1 give two entries.
    for (int order = top; order >= 1; --order) {
        auto found = std::find_if(filters.begin(), filters.end(),
                                  [order](const TComboFiltr* f) { return f->applyOrder == order; });
        if (found == filters.end())
            continue;
        TComboFiltr* filter = *found;
        appliedFilters.push_back(filter);
        // The latest filter keeps its listed values, so the user can still widen the choice just
        // made. The others start as absent and are marked again row by row.
        if (order != top) {
            filter->positions.clear();
            filter->SetPresentInOthers(false);
        }
        if (!searchText.empty())
            filter->SetPresentInPhrase(false);
    }

    // The walk sees every row that passes the filter text, not only those the previous apply
    // accepted.
    dataSet->SetFilteredByBookmarks(false);
    dataSet->ClearFilterBookmarks();
    int accepted = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const TBookmark bookmark = dataSet->GetBookmark();
        // Done before the verdict, so a value counts as present in the phrase even if the checks
        // reject its row.
        if (hasText)
            for (TComboFiltr* filter : appliedFilters)
                if (TComboFiltr::item* value = filter->ItemOf(bookmark))
                    value->presentInPhrase = true;
        const bool verdict = anyOn ? RowPassesFilters() : true;
        const bool keep = list->AcceptRecord(dataSet);
        if (verdict && keep)
            dataSet->AddFilterBookmark(++accepted);
    }

    // Handlers and controls are back before the closing First, so that move is noticed by both.
    handlers.Run();
    if (accepted > 0) {
        dataSet->SetFilteredByBookmarks(true);
    } else {
        // This replaces the filter text only in the data set; the next Apply sets filterText again
        // or switches filtering off.
        dataSet->SetFilter(kNoRowFilter);
        dataSet->SetFiltered(true);
    }
    controls.Run();
    dataSet->First();
}

bool TFilterCollector::RowPassesFilters() const
{
    const TBookmark bookmark = dataSet->GetBookmark();
    std::vector<TComboFiltr::item*> values;
    for (TComboFiltr* filter : appliedFilters) {
        TComboFiltr::item* value = filter->ItemOf(bookmark);
        // A row loaded after the filter's values has no value in it: it is not among the checked.
        if (!value)
            return false;
        // An earlier filter's value is present if the values of all later filters in this row are
        // checked and shown. Say city was applied first and year second: a row with a checked year
        // marks its city, and a city found only under unchecked years drops out of the list. A
        // marked value also regains its saved check before the verdict.
        if (filter != appliedFilters.front() &&
            std::all_of(values.begin(), values.end(), [](const TComboFiltr::item* v) { return v->checked && v->shown; })) {
            value->presentInOthers = true;
            value->checked = value->savedChecked;
        }
        values.push_back(value);
    }
    return std::all_of(values.begin(), values.end(), [](const TComboFiltr::item* v) { return v->checked; });
}

void TFilterCollector::RestoreAfterReload()
{
    restoring = true;
    TScopeExit done([this] { restoring = false; });
    dataSet->SetFilteredByBookmarks(false);

    // Collected first and loaded in a second loop, because an onCommit that leads to WalkRows
    // would refill appliedFilters during the iteration. Reading it backwards restores the earliest
    // filter first.
    std::vector<TComboFiltr*> listed;
    for (auto it = appliedFilters.rbegin(); it != appliedFilters.rend(); ++it) {
        TComboFiltr* filter = *it;
        if (filter->refreshMode != 3)
            continue;
        listed.push_back(filter);
        filter->rememberedStates.clear();
        // The checks are copied before SetActive deletes the items; RebuildItems uses them up on
        // the next load.
        for (const TComboFiltr::item* value : filter->allItems)
            filter->rememberedStates[value->text] = value->checked;
        filter->SetActive(false);
        filter->refreshMode = 1;
        filter->applyOrder = 0;
    }

    for (TComboFiltr* filter : listed) {
        filter->LoadValues(dataSet, list, imageList);
        if (filter->onCommit)
            filter->onCommit(filter->checkList, mbLeft, 0, 0, 0);
    }
}
