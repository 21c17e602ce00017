#include "vcl/guid.h"

#include <cstdio>
#include <cstring>
#include <fstream>

bool TGUID::IsEmpty() const { return *this == GUID_NULL; }

bool TGUID::operator==(const TGUID& other) const { return std::memcmp(this, &other, sizeof(TGUID)) == 0; }

bool IsEqualGUID(const TGUID& a, const TGUID& b) { return a == b; }

LONG CreateGUID(TGUID& guid)
{
    unsigned char bytes[16];
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return static_cast<LONG>(0x80004005);  // E_FAIL
    // Version 4 (random), variant 10xx, as the system's generator makes them.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    TGUID g;
    g.D1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    g.D2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    g.D3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.D4, bytes + 8, 8);
    guid = g;
    return 0;
}

String GUIDToString(const TGUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.D1),
                  static_cast<unsigned>(g.D2), static_cast<unsigned>(g.D3), g.D4[0], g.D4[1], g.D4[2], g.D4[3],
                  g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return buf;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `count` hexadecimal digits of `text` from `pos`; false when one is not a digit.
bool ReadHex(const String& text, std::size_t pos, int count, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        int d = HexDigit(text[pos + static_cast<std::size_t>(i)]);
        if (d < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

}  // namespace

TGUID StringToGUID(const String& text)
{
    auto fail = [&]() -> TGUID { throw EConvertError("'" + text + "' is not a valid GUID value"); };
    // Byte length equals character length here: every accepted character is ASCII.
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return fail();
    TGUID g;
    std::uint32_t v;
    if (!ReadHex(text, 1, 8, v))
        return fail();
    g.D1 = v;
    if (!ReadHex(text, 10, 4, v))
        return fail();
    g.D2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(text, 15, 4, v))
        return fail();
    g.D3 = static_cast<std::uint16_t>(v);
    static const std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, bytePos[i], 2, v))
            return fail();
        g.D4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}
