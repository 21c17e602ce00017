// The Windows XP test over the system's version records.
#include <gtest/gtest.h>

#include "shared/funkcje.h"
#include "win/process.h"

namespace {

struct XpCase {
    const char* name;
    win::OsVersion version;
    bool plain, extended;  // which version records the system answers
    bool xp;
};

win::OsVersion Version(DWORD major, DWORD minor, BYTE productType, DWORD platform = VER_PLATFORM_WIN32_NT)
{
    win::OsVersion v = win::FakeProcessSystem::WindowsXP();
    v.major = major;
    v.minor = minor;
    v.productType = productType;
    v.platformId = platform;
    return v;
}

class IsWindowsXPTest : public ::testing::Test {
protected:
    void TearDown() override { win::SetProcessSystem(nullptr); }
};

TEST_F(IsWindowsXPTest, OnlyTheNtWorkstationOfVersionFivePointOneOrTwo)
{
    const XpCase cases[] = {
        {"XP", win::FakeProcessSystem::WindowsXP(), true, true, true},
        {"XP x64 (5.2 workstation)", Version(5, 2, VER_NT_WORKSTATION), true, true, true},
        {"Server 2003 (5.2 server)", Version(5, 2, VER_NT_SERVER), true, true, false},
        {"5.2 domain controller", Version(5, 2, VER_NT_DOMAIN_CONTROLLER), true, true, false},
        {"2000 (5.0)", Version(5, 0, VER_NT_WORKSTATION), true, true, false},
        {"5.3", Version(5, 3, VER_NT_WORKSTATION), true, true, false},
        {"Vista (6.0)", Version(6, 0, VER_NT_WORKSTATION), true, true, false},
        {"Windows 10", win::FakeProcessSystem::Windows10(), true, true, false},
        {"98", win::FakeProcessSystem::Windows98(), true, true, false},
        {"9x family claiming 5.1", Version(5, 1, VER_NT_WORKSTATION, VER_PLATFORM_WIN32_WINDOWS), true, true, false},
        {"XP answering only the extended record", win::FakeProcessSystem::WindowsXP(), false, true, true},
        // The plain record tells no product type.
        {"XP answering only the plain record", win::FakeProcessSystem::WindowsXP(), true, false, false},
        {"no version at all", win::FakeProcessSystem::WindowsXP(), false, false, false},
    };
    for (const XpCase& c : cases) {
        auto system = win::UseFakeProcessSystem();
        system->SetVersion(c.version);
        system->SetVersionAvailable(c.plain, c.extended);
        EXPECT_EQ(IsWindowsXP(), c.xp) << c.name;
    }
}

}  // namespace
