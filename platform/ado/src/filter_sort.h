// The client-side Filter and Sort of the ADO data sets.
#pragma once

#include <memory>
#include <vector>

#include "vcl/db.h"

namespace ado::detail {

// A parsed filter; Matches reads the data set's fields for the row field reads answer for.
class FilterExpression {
public:
    virtual ~FilterExpression() = default;
    virtual bool Matches(const TDataSet& dataSet) const = 0;
    // Raises EADOError when the expression names a field the data set has not.
    virtual void CheckFields(const TDataSet& dataSet) const = 0;
};

// Raises EADOError for text that is not a filter.
std::shared_ptr<FilterExpression> ParseFilter(const String& text);

struct SortKey {
    String field;
    bool descending = false;
};

// Raises EADOError for text that is not a sort order.
std::vector<SortKey> ParseSort(const String& text);
// Orders two rows' values of one field: texts by the locale's collation without regard to case,
// numbers and dates by value, Null first.
int CompareValues(const TField& field, const Variant& a, const Variant& b);
// Compares a field's value with a filter's literal, converted to the field's kind.
int CompareFieldWith(const TField& field, const Variant& literal);

}  // namespace ado::detail
