// Pieces the source files of funkcje share among themselves.
#pragma once

#include "shared/funkcje.h"

namespace funkcje_detail {

// The InternalName of a file's version block, "" when there is none; never shows a message.
String ReadInternalNameSilently(const String& path);

}  // namespace funkcje_detail
