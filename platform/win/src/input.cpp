#include "win/input.h"

#include <array>
#include <atomic>

namespace {
std::array<std::atomic<bool>, 256> keyDown{};
std::array<std::atomic<bool>, 256> keyToggled{};
std::atomic<LONG> cursorX{0};
std::atomic<LONG> cursorY{0};
}  // namespace

short GetKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    short v = keyDown[vk] ? static_cast<short>(0x8000) : 0;
    if (keyToggled[vk])
        v |= 1;
    return v;
}

short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    point->x = cursorX;
    point->y = cursorY;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    cursorX = x;
    cursorY = y;
    return TRUE;
}

namespace win {

void SetKeyDown(int vk, bool down)
{
    if (vk < 0 || vk > 255)
        return;
    if (down && !keyDown[vk])
        keyToggled[vk] = !keyToggled[vk];
    keyDown[vk] = down;
}

char16_t CharacterOfKey(int vk)
{
    bool shift = keyDown[VK_SHIFT];
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>(shift ? vk : vk + ('a' - 'A'));
    if (vk >= '0' && vk <= '9')
        return static_cast<char16_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_BACK: return 8;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case 0xBD: return shift ? u'_' : u'-';
    case 0xBE: return u'.';
    case 0xBC: return u',';
    default: return 0;
    }
}

}  // namespace win
