#include "ramka/check_lista.h"

#include "shared/scope_exit.h"
#include "vcl/db.h"

int TCheckLista::IndexOf(const SCheck& key) const
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key)
            return static_cast<int>(i);
    return -1;
}

void TCheckLista::Append(const SCheck& key, bool marked) { rows.push_back({key, marked}); }

void TCheckLista::AddIfMissing(const SCheck& key, bool marked)
{
    if (key.IsEmpty() || IndexOf(key) >= 0)
        return;
    Append(key, marked);
}

void TCheckLista::Mark(const SCheck& key)
{
    if (key.IsEmpty())
        return;
    int index = IndexOf(key);
    if (index >= 0)
        rows[index].marked = true;
    else
        Append(key, true);
}

bool TCheckLista::Toggle(const SCheck& key)
{
    int index = key.IsEmpty() ? -1 : IndexOf(key);
    if (index < 0)
        return false;
    rows[index].marked = !rows[index].marked;
    return rows[index].marked;
}

bool TCheckLista::IsChecked(const SCheck& key) const
{
    int index = key.IsEmpty() ? -1 : IndexOf(key);
    return index >= 0 && rows[index].marked;
}

void TCheckLista::CheckAll()
{
    for (SWiersz& row : rows)
        row.marked = true;
}

void TCheckLista::UncheckAll()
{
    for (SWiersz& row : rows)
        row.marked = false;
}

int TCheckLista::CountChecked() const
{
    int count = 0;
    for (const SWiersz& row : rows)
        count += row.marked ? 1 : 0;
    return count;
}

void TCheckLista::CollectChecked(std::vector<SCheck>& out, TDataSet* dataSet, bool noFallback) const
{
    if (!dataSet->Active() || dataSet->State() == dsOpening)
        return;
    out.clear();
    dataSet->DisableControls();
    TScopeExit enable([dataSet] { dataSet->EnableControls(); });
    TField* idField = dataSet->FindField("id");
    TField* guidField = dataSet->FindField("guid");
    for (const SWiersz& row : rows) {
        if (!row.marked)
            continue;
        // While the list is still being fetched the data set is not moved: only a marked
        // current row is collected.
        if (listLoaded && !LocateByKey(dataSet, row.key, "id"))
            continue;
        if (row.key == SCheck(idField, guidField))
            out.push_back(row.key);
    }
    if (out.empty() && !noFallback) {
        SCheck current(dataSet->FieldByName("id"), guidField);
        if (!current.IsEmpty())
            out.push_back(current);
    }
}
