// The names by which the host and the rest of the application know this module.
#pragma once

#include "vcl/system.h"

namespace wirsaki {

// The module-family code.
inline const String kModuleName = "YRB";
inline const String kModuleSuffix = "_wirsaki";
inline const String kModuleFileName = "wirsaki.dll";
// The key of the module's right and of its caption text.
inline const String kRightKey = "Resstrings_IDS_wirsaki";
// The list window's component name under the application object.
inline const String kListFormName = "lista_wirsaki_form";

}  // namespace wirsaki
