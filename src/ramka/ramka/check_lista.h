// The list frame's multiple selection: marked record keys, kept by key rather than by position so
// that marks survive sorting and filtering.
#pragma once

#include <vector>

#include "shared/funkcje.h"

class TDataSet;

struct SWiersz {
    SCheck key;
    bool marked = false;
};

class TCheckLista {
public:
    // Mirrors the frame's fullyLoaded: while false the data set is never moved to find a key.
    bool listLoaded = false;
    std::vector<SWiersz> rows;

    // Index of the first entry whose key equals `key` (the entry on the left), -1 when none.
    int IndexOf(const SCheck& key) const;
    // Adds without looking for an existing entry (select-all appends to an emptied list).
    void Append(const SCheck& key, bool marked);
    void AddIfMissing(const SCheck& key, bool marked);
    void Mark(const SCheck& key);
    // The entry's new flag; false for an empty or absent key.
    bool Toggle(const SCheck& key);
    bool IsChecked(const SCheck& key) const;
    void CheckAll();
    void UncheckAll();
    void Clear() { rows.clear(); }
    int CountChecked() const;
    // The keys of the marked rows that the data set still shows, in the order they were marked;
    // without any, the current row's key unless `noFallback`. A closed or opening data set leaves
    // `out` as it was. The data set stays on the last row it was moved to.
    void CollectChecked(std::vector<SCheck>& out, TDataSet* dataSet, bool noFallback) const;
};
