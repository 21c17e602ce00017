// Text for a character terminal: UTF-8 measured by the columns it takes, cut and padded to a
// width, lists wrapped to a line length.
#pragma once

#include <vector>

#include "vcl/system.h"

namespace host::term {

// Columns the text takes on a terminal: one per character, none for combining marks and
// control characters, two for wide East Asian characters. Bytes that are not UTF-8 count one
// each.
int DisplayWidth(const String& text);

// Control characters (line breaks, tabs) become blanks; bytes that are not UTF-8 become "?".
String Printable(const String& text);

enum class Align { Left, Right, Center };

// The text in exactly `width` columns: padded with blanks, or cut with "~" as its last column.
String Fit(const String& text, int width, Align align = Align::Left);

// Joins the items with `separator`, breaking lines before an item that would pass `width`;
// continuation lines start with `indent`. An item longer than a line gets a line of its own.
std::vector<String> Wrap(const std::vector<String>& items, int width, const String& firstPrefix,
                         const String& indent, const String& separator = "  ");

}  // namespace host::term
