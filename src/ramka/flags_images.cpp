#include "ramka/flags_images.h"

FlagsImages* GetFlagsImages()
{
    static FlagsImages instance;
    return &instance;
}
