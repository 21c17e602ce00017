// A stand-in of the host's Kelmont.dll with only the object-limit exports the build asks for,
// each answering its limit or failing.
#include <stdexcept>

#include "hostapi/siblings.h"

extern "C" {

#if defined(GDI_LIMIT) || defined(GDI_FAILS)
int getGdiLimitInfo()
{
#ifdef GDI_FAILS
    throw std::runtime_error("getGdiLimitInfo failed");
#else
    return GDI_LIMIT;
#endif
}
#endif

#if defined(USER_LIMIT) || defined(USER_FAILS)
int getUserObjectsLimitInfo()
{
#ifdef USER_FAILS
    throw std::runtime_error("getUserObjectsLimitInfo failed");
#else
    return USER_LIMIT;
#endif
}
#endif

}  // extern "C"
