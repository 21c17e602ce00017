// The process-wide set of cell pictures, one PNG per translated text in the host's icons folder.
//
// Loading the pictures is not built yet: the set answers no picture for any text.
#pragma once

#include "vcl/vcl.h"

class FlagsImages {
public:
    // -1: no picture for that text.
    int IndexOf(const String&) const { return -1; }
};

// The single instance, created on the first call.
FlagsImages* GetFlagsImages();
