// Text comparison as the user's locale orders text: Polish, letters with diacritics after their
// base letters. The data access layer's text collation, client-side sort and filter use the same
// comparer, so the program and the database agree on order.
#pragma once

#include <string>

namespace vcl {

// <0, 0, >0. With ignoreCase the comparison folds case (secondary strength: "a" and "A" equal,
// "a" and "ą" different); without it, case breaks ties.
int CollateCompare(const std::string& a, const std::string& b, bool ignoreCase);

}  // namespace vcl
