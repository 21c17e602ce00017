// The resource limit check over a scripted process list, the host's limits and the message; and
// the counts the real process system gives it.
#include <fstream>
#include <sstream>

#include "services_fixture.h"
#include "win/process.h"

namespace {

using sharedtest::ServicesTest;

constexpr const char* kLimitText = "Zbyt wiele otwartych okien w programie Marvex.";

class ResourceLimitTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->Write("teksty.txt", std::string("Resstrings_IDS_limit_zakladek=") + kLimitText + "\n");
        system = win::UseFakeProcessSystem();
        SetOwnCounts(0, 0);
        SetMemoryUse(1000, 1000);
    }
    void TearDown() override
    {
        win::SetProcessSystem(nullptr);
        ServicesTest::TearDown();
    }

    void SetOwnCounts(DWORD gdi, DWORD user)
    {
        system->RemoveProcess(system->CurrentProcessId());
        win::FakeProcessSystem::Process own;
        own.id = system->CurrentProcessId();
        own.exePath = host->File("StartKYV.exe");
        own.gdiObjects = gdi;
        own.userObjects = user;
        system->AddProcess(own);
    }
    DWORD AddOther(DWORD gdi, DWORD user, DWORD openError = 0)
    {
        win::FakeProcessSystem::Process p;
        p.exePath = "C:\\Windows\\explorer.exe";
        p.gdiObjects = gdi;
        p.userObjects = user;
        p.openError = openError;
        return system->AddProcess(p);
    }
    // A page file of `total` bytes with `available` of them free.
    void SetMemoryUse(DWORDLONG total, DWORDLONG available)
    {
        win::MemoryStatus m;
        m.totalPhys = 16ULL << 30;
        m.availPhys = 8ULL << 30;
        m.totalPageFile = total;
        m.availPageFile = available;
        system->SetMemoryStatus(m);
    }
    void UseKelmont(const std::string& fixture)
    {
        host->Copy(std::string(VERSION_FIXTURES) + fixture, "Kelmont.dll");
    }

    std::shared_ptr<win::FakeProcessSystem> system;
};

struct LimitCase {
    const char* name;
    int reserve;
    DWORD ownGdi, ownUser;
    DWORD otherGdi, otherUser;  // one more process
    DWORDLONG availableOf1000;  // of a page file of 1000 bytes
    bool room;
};

TEST_F(ResourceLimitTest, TheDefaultLimitsLessTheMarginDecide)
{
    const LimitCase cases[] = {
        {"everything at its limit", 0, 8500, 8500, 31268 - 8500, 31268 - 8500, 100, true},
        {"own GDI above", 0, 8501, 0, 0, 0, 1000, false},
        {"own USER above", 0, 0, 8501, 0, 0, 1000, false},
        {"all GDI above", 0, 8500, 0, 31269 - 8500, 0, 1000, false},
        {"all USER above", 0, 0, 8500, 0, 31269 - 8500, 1000, false},
        {"memory at 90 percent", 0, 0, 0, 0, 0, 100, true},
        {"memory at 90.9 percent counts as 90", 0, 0, 0, 0, 0, 91, true},
        {"memory at 91 percent", 0, 0, 0, 0, 0, 90, false},
        {"page file full", 0, 0, 0, 0, 0, 0, false},
        {"reserve 100: own GDI at 8400", 100, 8400, 8400, 0, 0, 1000, true},
        {"reserve 100: own GDI above 8400", 100, 8401, 0, 0, 0, 1000, false},
        {"reserve 100: own USER above 8400", 100, 0, 8401, 0, 0, 1000, false},
        {"reserve 100: all GDI at 31168", 100, 8400, 0, 31168 - 8400, 0, 1000, true},
        {"reserve 100: all USER above 31168", 100, 0, 8400, 0, 31169 - 8400, 1000, false},
        {"reserve 100: memory at 88 percent", 100, 0, 0, 0, 0, 120, true},
        {"reserve 100: memory at 89 percent", 100, 0, 0, 0, 0, 110, false},
        {"reserve -100: own GDI at 8600", -100, 8600, 8600, 0, 0, 1000, true},
        {"reserve -100: own GDI above 8600", -100, 8601, 0, 0, 0, 1000, false},
        {"reserve -100: memory at 90 percent", -100, 0, 0, 0, 0, 100, true},
        {"reserve -100: memory at 91 percent", -100, 0, 0, 0, 0, 90, false},
    };
    for (const LimitCase& c : cases) {
        system = win::UseFakeProcessSystem();
        SetOwnCounts(c.ownGdi, c.ownUser);
        AddOther(c.otherGdi, c.otherUser);
        SetMemoryUse(1000, c.availableOf1000);
        EXPECT_EQ(CheckResourceLimits(c.reserve, false), c.room) << c.name;
    }
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(ResourceLimitTest, AFailedCheckShowsTheTranslatedTextInAnErrorBox)
{
    Application->SetTitle("Flota");
    SetOwnCounts(8501, 0);
    EXPECT_FALSE(CheckResourceLimits(0, true));
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Zbyt wiele otwartych okien w programie Flota.");
    EXPECT_EQ(boxes[0].flags, 16u);
    EXPECT_EQ(boxes[0].owner, Application->Handle());
    EXPECT_EQ(boxes[0].caption, "Flota");

    driver->Clear();
    EXPECT_FALSE(CheckResourceLimits(0, false));
    SetOwnCounts(8500, 0);
    EXPECT_TRUE(CheckResourceLimits(0, true));
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(ResourceLimitTest, TheHostsLimitsReplaceThePerProcessLimits)
{
    host->WriteSettings("[Limity]\ngdi=3000\nuser=4000\n");
    struct Case {
        DWORD gdi, user;
        bool room;
    };
    for (const Case& c : {Case{1500, 2500, true}, Case{1501, 0, false}, Case{0, 2501, false}}) {
        SetOwnCounts(c.gdi, c.user);
        EXPECT_EQ(CheckResourceLimits(0, false), c.room) << c.gdi << " / " << c.user;
    }
    // The total of all processes keeps its own limit.
    host->WriteSettings("[Limity]\ngdi=50000\nuser=50000\n");
    SetOwnCounts(31268, 31268);
    EXPECT_TRUE(CheckResourceLimits(0, false));
    SetOwnCounts(31269, 0);
    EXPECT_FALSE(CheckResourceLimits(0, false));
}

TEST_F(ResourceLimitTest, EachWayTheHostsLimitsAreMissingOrFailGivesItsDefaults)
{
    struct Case {
        const char* kelmont;  // fixture copied as Kelmont.dll; "" removes it
        DWORD gdiLimit, userLimit;
    };
    const Case cases[] = {
        {"", 8500, 8500},
        {"fx_kelmont_gdi_only.dll", 8500, 8500},   // both exports or neither
        {"fx_kelmont_user_only.dll", 8500, 8500},
        {"fx_kelmont_gdi_fails.dll", 8500, 8500},  // the first call fails: both stay
        {"fx_kelmont_user_fails.dll", 1500, 8500},  // the second fails: only USER stays
    };
    for (const Case& c : cases) {
        host.reset();  // first, so that it hands the executable's path back before the next takes it
        host = std::make_unique<kyvtest::HostFolder>(sharedtest::SiblingModules());
        host->Write("teksty.txt", "");
        if (*c.kelmont)
            UseKelmont(c.kelmont);
        else
            host->Remove("Kelmont.dll");
        SetOwnCounts(c.gdiLimit, c.userLimit);
        EXPECT_TRUE(CheckResourceLimits(0, false)) << c.kelmont;
        SetOwnCounts(c.gdiLimit + 1, 0);
        EXPECT_FALSE(CheckResourceLimits(0, false)) << c.kelmont << ": GDI limit";
        SetOwnCounts(0, c.userLimit + 1);
        EXPECT_FALSE(CheckResourceLimits(0, false)) << c.kelmont << ": USER limit";
    }
}

TEST_F(ResourceLimitTest, AProcessListThatCannotBeReadLeavesTheTotalsAtZero)
{
    AddOther(40000, 40000);
    EXPECT_FALSE(CheckResourceLimits(0, false));
    system->SetListError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CheckResourceLimits(0, false));
    // Only the own process and memory decide then.
    SetOwnCounts(8501, 0);
    EXPECT_FALSE(CheckResourceLimits(0, false));
    SetOwnCounts(0, 0);
    SetMemoryUse(1000, 50);
    EXPECT_FALSE(CheckResourceLimits(0, false));
}

TEST_F(ResourceLimitTest, ProcessesThatCannotBeOpenedAreSkipped)
{
    AddOther(40000, 40000, ERROR_ACCESS_DENIED);
    AddOther(20000, 20000);
    EXPECT_TRUE(CheckResourceLimits(0, false));
    AddOther(11269, 0);
    EXPECT_FALSE(CheckResourceLimits(0, false));
}

TEST_F(ResourceLimitTest, OnlyTheFirst1024ProcessesAreCounted)
{
    for (int i = 0; i < 1023; ++i)  // with the own process, 1024
        AddOther(30, 30);
    EXPECT_TRUE(CheckResourceLimits(0, false));
    AddOther(20000, 20000);
    EXPECT_TRUE(CheckResourceLimits(0, false));
}

TEST_F(ResourceLimitTest, RepeatedChecksLeaveNoProcessHandleOpen)
{
    AddOther(10, 10);
    AddOther(10, 10, ERROR_ACCESS_DENIED);
    AddOther(99999, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(CheckResourceLimits(0, false));
    EXPECT_EQ(system->OpenHandles(), 0);
}

TEST_F(ResourceLimitTest, AMemoryStatusThatCannotBeHadCountsAsNoUse)
{
    SetMemoryUse(1000, 0);
    EXPECT_FALSE(CheckResourceLimits(0, false));
    system->SetMemoryAvailable(false);
    EXPECT_TRUE(CheckResourceLimits(0, false));
    system->SetMemoryAvailable(true);
    SetMemoryUse(0, 0);  // no page file at all
    EXPECT_TRUE(CheckResourceLimits(0, false));
    SetMemoryUse(1000, 2000);  // more available than there is
    EXPECT_TRUE(CheckResourceLimits(0, false));
    SetMemoryUse(40ULL << 40, 3ULL << 40);  // 40 TB, beyond 32 bits
    EXPECT_FALSE(CheckResourceLimits(0, false));
    SetMemoryUse(40ULL << 40, 4ULL << 40);
    EXPECT_TRUE(CheckResourceLimits(0, false));
}

// ---- the counts of the real process system ----

class RealCountsTest : public ::testing::Test {
protected:
    void SetUp() override { win::SetProcessSystem(nullptr); }
};

DWORD OwnGdi() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

TEST_F(RealCountsTest, GdiObjectsAreTheLiveCanvasesAndBitmaps)
{
    const DWORD before = OwnGdi();
    TOwned<TBitmap> bitmap(New<TBitmap>());
    EXPECT_EQ(OwnGdi(), before + 2);  // the bitmap and its canvas
    {
        TCanvas canvas;
        EXPECT_EQ(OwnGdi(), before + 3);
    }
    TOwned<TForm> form(New<TForm>(nullptr));
    const DWORD withForm = OwnGdi();
    TOwned<TBevel> box(New<TBevel>(form.get()));
    EXPECT_EQ(OwnGdi(), withForm + 1);  // a graphic control's canvas
    box.reset();
    form.reset();
    bitmap.reset();
    EXPECT_EQ(OwnGdi(), before);
}

TEST_F(RealCountsTest, UserObjectsAreTheLiveWindows)
{
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    EXPECT_EQ(before, static_cast<DWORD>(win::WindowCount()));
    TOwned<TForm> form(New<TForm>(nullptr));
    form->Handle();
    EXPECT_GT(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), before);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), static_cast<DWORD>(win::WindowCount()));
    form.reset();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), before);
}

TEST_F(RealCountsTest, ThePageFileIsTheCommitLimitOfProcMeminfo)
{
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    win::MemoryStatus expected;
    ASSERT_TRUE(win::ReadMemInfo(text.str(), expected));
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPageFile, expected.totalPageFile);
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    EXPECT_EQ(status.ullTotalPhys, expected.totalPhys);
}

TEST(ReadMemInfoTest, CountsThePageFileAsWindowsDoes)
{
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        DWORDLONG totalPageFile, availPageFile, totalPhys, availPhys;
        DWORD load;
    };
    const Case cases[] = {
        {"commit limit and charge",
         "MemTotal:       4000 kB\nMemFree:  1000 kB\nMemAvailable:   3000 kB\nSwapTotal: 500 kB\n"
         "CommitLimit:    2500 kB\nCommitted_AS:    1000 kB\n",
         true, 2500 * 1024, 1500 * 1024, 4000 * 1024, 3000 * 1024, 25},
        {"overcommitted", "MemTotal: 4000 kB\nMemAvailable: 1000 kB\nCommitLimit: 2000 kB\nCommitted_AS: 2600 kB\n",
         true, 2000 * 1024, 0, 4000 * 1024, 1000 * 1024, 75},
        {"no charge line", "MemTotal: 4000 kB\nMemFree: 400 kB\nCommitLimit: 2000 kB\n", true, 2000 * 1024,
         2000 * 1024, 4000 * 1024, 400 * 1024, 90},
        {"commit limit 0", "MemTotal: 4000 kB\nMemAvailable: 1000 kB\nCommitLimit: 0 kB\nCommitted_AS: 0 kB\n", false,
         0, 0, 0, 0, 0},
        {"no commit limit", "MemTotal: 4000 kB\nMemAvailable: 1000 kB\nCommitted_AS: 10 kB\n", false, 0, 0, 0, 0, 0},
        {"empty", "", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        win::MemoryStatus s;
        ASSERT_EQ(win::ReadMemInfo(c.text, s), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(s.totalPageFile, c.totalPageFile) << c.name;
        EXPECT_EQ(s.availPageFile, c.availPageFile) << c.name;
        EXPECT_EQ(s.totalPhys, c.totalPhys) << c.name;
        EXPECT_EQ(s.availPhys, c.availPhys) << c.name;
        EXPECT_EQ(s.memoryLoad, c.load) << c.name;
    }
}

}  // namespace
