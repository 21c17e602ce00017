// GUIDs as the run time has them: the 16-byte record, a new random one, and the 38-character
// braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstdint>

#include "vcl/sysutils.h"
#include "vcl/system.h"

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};

    // The all-zero GUID.
    static TGUID Empty() { return TGUID(); }
    bool IsEmpty() const;

    // Byte-for-byte comparison of the 16 bytes.
    bool operator==(const TGUID& other) const;
    bool operator!=(const TGUID& other) const { return !(*this == other); }
};
static_assert(sizeof(TGUID) == 16, "a GUID is 16 bytes");

// The all-zero GUID, "{00000000-0000-0000-0000-000000000000}".
inline constexpr TGUID GUID_NULL{};

// A new random GUID (version 4); answers S_OK (0), or a failure code when no random bytes could
// be had (the GUID is then left as it was).
LONG CreateGUID(TGUID& guid);
// Upper-case hexadecimal in the braced form, 38 characters.
String GUIDToString(const TGUID& guid);
// Reads the braced form (hexadecimal digits of either case); anything else raises EConvertError
// "'<text>' is not a valid GUID value".
TGUID StringToGUID(const String& text);
bool IsEqualGUID(const TGUID& a, const TGUID& b);
