// Module loading: paths in Windows spelling, exports, entry point and reference counts, the
// executable's path setting, built-in modules, separate copies, addresses to modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core_support.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/modules.h"

using namespace core_test;

namespace {

using AnswerFn = int (*)(int);
using CountFn = int (*)();
using InstanceFn = HINSTANCE (*)();
using AddressFn = const void* (*)();

std::string WindowsSpelling(const fs::path& p)
{
    std::string s = p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::string FileNameOf(HMODULE module)
{
    WCHAR buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH * 4);
    return win::Utf16ToUtf8(std::u16string_view(buffer, n));
}

HMODULE Load(const std::string& name) { return LoadLibraryW(W(name).c_str()); }

std::string Canonical(const std::string& path) { return fs::weakly_canonical(path).string(); }

class WinModules : public ::testing::Test {
protected:
    void TearDown() override { win::SetExecutablePath(""); }

    // A copy of a fixture module under `relative` in the test's folder.
    fs::path Place(const char* fixture, const std::string& relative)
    {
        fs::path target = tmp / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(fixture, target);
        return target;
    }

    template <class F>
    F Proc(HMODULE m, const char* name)
    {
        F f = win::GetProc<F>(m, name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    TempFolder tmp;
};

int Twice(int x) { return 2 * x; }
int Thrice(int x) { return 3 * x; }

}  // namespace

TEST_F(WinModules, LoadsByFullPathInWindowsSpellingAndOtherLetterCase)
{
    fs::path file = Place(WIN_CORE_FIXTURE_MODULE, "Moduly/CoreFixture.dll");
    std::string spelled = WindowsSpelling(tmp / "MODULY" / "corefixture.DLL");
    HMODULE m = Load(spelled);
    ASSERT_NE(m, nullptr) << win::LastLoadError();

    EXPECT_EQ(Proc<AnswerFn>(m, "FixtureAnswer")(4), 13);
    EXPECT_EQ(Proc<InstanceFn>(m, "FixtureLastInstance")(), m);  // the entry point got the handle
    EXPECT_EQ(FileNameOf(m), file.string());
    EXPECT_EQ(win::ModulePath(m), file.string());

    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Symbols of what the module links against are not its exports, nor are its hidden ones.
    EXPECT_EQ(GetProcAddress(m, "GetTickCount"), nullptr);
    EXPECT_EQ(GetProcAddress(m, "malloc"), nullptr);
    EXPECT_EQ(GetProcAddress(m, "_ZN12_GLOBAL__N_115InsideTheModuleEi"), nullptr);
    EXPECT_EQ(GetProcAddress(m, nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(WinModules, EntryPointAttachesOncePerLoadFromZeroAndDetachesWithTheLastReference)
{
    fs::path file = Place(WIN_CORE_FIXTURE_MODULE, "CoreFixture.dll");
    HMODULE m = Load(file.string());
    ASSERT_NE(m, nullptr) << win::LastLoadError();
    auto attaches = Proc<CountFn>(m, "FixtureAttachCount");
    auto detaches = Proc<CountFn>(m, "FixtureDetachCount");
    EXPECT_EQ(attaches(), 1);
    EXPECT_EQ(win::ModuleReferenceCount(m), 1);

    EXPECT_EQ(Load(WindowsSpelling(file)), m);
    EXPECT_EQ(Load(file.string()), m);
    EXPECT_EQ(attaches(), 1);
    EXPECT_EQ(win::ModuleReferenceCount(m), 3);

    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(detaches(), 0);
    EXPECT_EQ(GetModuleHandleW(W(file.string()).c_str()), m);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(detaches(), 1);
    EXPECT_EQ(win::ModuleReferenceCount(m), 0);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(m));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetModuleHandleW(W(file.string()).c_str()), nullptr);

    // Loading it again attaches the same image once more; its code stayed where it was.
    EXPECT_EQ(Load(file.string()), m);
    EXPECT_EQ(attaches(), 2);
    EXPECT_EQ(detaches(), 1);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(detaches(), 2);
}

TEST_F(WinModules, AModuleWhoseEntryPointRefusesToAttachDoesNotLoad)
{
    fs::path file = Place(WIN_CORE_REFUSING_MODULE, "CoreRefusing.dll");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SetLastError(0);
        EXPECT_EQ(Load(file.string()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
        EXPECT_NE(win::LastLoadError().find("CoreRefusing.dll"), std::string::npos) << win::LastLoadError();
        EXPECT_EQ(GetModuleHandleW(u"CoreRefusing.dll"), nullptr);
    }
}

TEST_F(WinModules, MissingOrBrokenFilesDoNotLoad)
{
    std::ofstream(tmp / "Text.dll") << "not a module";
    struct Case {
        std::string name;
        DWORD error;
    };
    const Case cases[] = {
        {(tmp / "Missing.dll").string(), ERROR_MOD_NOT_FOUND},
        {(tmp / "NoFolder" / "Missing.dll").string(), ERROR_MOD_NOT_FOUND},
        {(tmp / "Text.dll").string(), ERROR_MOD_NOT_FOUND},
        {tmp.Path().string(), ERROR_MOD_NOT_FOUND},  // a folder
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Load(c.name), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST_F(WinModules, ModuleHandleByFileNameByPathAndByAddress)
{
    fs::path file = Place(WIN_CORE_FIXTURE_MODULE, "Probe/NameProbe.dll");
    HMODULE m = Load(file.string());
    ASSERT_NE(m, nullptr) << win::LastLoadError();

    EXPECT_EQ(GetModuleHandleW(u"nameprobe.DLL"), m);
    EXPECT_EQ(GetModuleHandleW(W(WindowsSpelling(tmp / "probe" / "NAMEPROBE.dll")).c_str()), m);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"NeverLoaded.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(W((tmp / "Other" / "NameProbe.dll").string()).c_str()), nullptr);
    EXPECT_EQ(win::ModuleReferenceCount(m), 1);  // looking up holds no reference

    const void* inner = Proc<AddressFn>(m, "FixtureInnerAddress")();
    EXPECT_EQ(win::ModuleOfAddress(inner), m);
    HMODULE byAddress = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   static_cast<LPCWSTR>(inner), &byAddress));
    EXPECT_EQ(byAddress, m);
    EXPECT_EQ(win::ModuleReferenceCount(m), 1);
    ASSERT_TRUE(GetModuleHandleExW(0, u"NameProbe.dll", &byAddress));
    EXPECT_EQ(win::ModuleReferenceCount(m), 2);
    FreeLibrary(m);
    FreeLibrary(m);
    EXPECT_EQ(GetModuleHandleW(u"NameProbe.dll"), nullptr);
    EXPECT_FALSE(GetModuleHandleExW(0, u"NameProbe.dll", &byAddress));
    EXPECT_EQ(byAddress, nullptr);
}

TEST_F(WinModules, AddressesOutsideEveryLoadedModuleBelongToTheExecutable)
{
    HMODULE exe = GetModuleHandleW(nullptr);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(win::ModuleOfAddress(reinterpret_cast<const void*>(&Twice)), exe);
    EXPECT_EQ(win::ModuleOfAddress(reinterpret_cast<const void*>(&GetTickCount)), exe);  // libwin
    EXPECT_EQ(win::ModuleOfAddress(nullptr), exe);
}

TEST_F(WinModules, FileNameIsTruncatedToTheBuffer)
{
    fs::path file = Place(WIN_CORE_FIXTURE_MODULE, "CoreFixture.dll");
    HMODULE m = Load(file.string());
    ASSERT_NE(m, nullptr) << win::LastLoadError();
    std::u16string full = W(file.string());
    const DWORD n = static_cast<DWORD>(full.size());

    std::u16string buffer(n + 5, u'#');
    SetLastError(ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetModuleFileNameW(m, buffer.data(), n + 1), n);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buffer.c_str()), full);

    buffer.assign(n + 5, u'#');
    EXPECT_EQ(GetModuleFileNameW(m, buffer.data(), n), n);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer.c_str()), full.substr(0, n - 1));
    EXPECT_EQ(buffer[n], u'#');  // nothing written past the buffer

    buffer.assign(n + 5, u'#');
    EXPECT_EQ(GetModuleFileNameW(m, buffer.data(), 1), 1u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetModuleFileNameW(m, buffer.data(), 0), 0u);
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&buffer), buffer.data(), n), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    FreeLibrary(m);
}

TEST_F(WinModules, ExecutablePathSettingMovesTheExecutableAndItsFolder)
{
    const std::string running = FileNameOf(nullptr);
    EXPECT_EQ(running, fs::read_symlink("/proc/self/exe").string());

    fs::path host = tmp / "Host" / "StartKYV.exe";
    win::SetExecutablePath(host.string());
    EXPECT_EQ(FileNameOf(nullptr), host.string());
    EXPECT_EQ(win::ExecutablePath(), host.string());
    EXPECT_EQ(win::ExecutableFolder(), (tmp / "Host").string() + "/");
    EXPECT_EQ(GetModuleHandleW(u"startkyv.EXE"), GetModuleHandleW(nullptr));

    // A setting in Windows spelling is answered as set; its folder is the mapped one.
    win::SetExecutablePath("C:\\Marvex\\StartKYV.exe");
    EXPECT_EQ(FileNameOf(nullptr), "C:\\Marvex\\StartKYV.exe");
    EXPECT_EQ(win::ExecutableFolder(), "/Marvex/");

    win::SetExecutablePath("");
    EXPECT_EQ(FileNameOf(nullptr), running);
}

TEST_F(WinModules, LoadingTheExecutablesOwnFileAnswersTheExecutable)
{
    HMODULE exe = GetModuleHandleW(nullptr);
    EXPECT_EQ(LoadLibraryW(W(win::ExecutablePath()).c_str()), exe);
    EXPECT_FALSE(FreeLibrary(exe));
}

TEST_F(WinModules, BareUnknownNameIsLookedUpInTheExecutablesFolder)
{
    win::SetExecutablePath((tmp / "Host" / "StartKYV.exe").string());
    fs::path sibling = Place(WIN_CORE_FIXTURE_MODULE, "Host/Sibling.dll");
    Place(WIN_CORE_FIXTURE_MODULE, "Elsewhere/Lost.dll");

    HMODULE m = Load("SIBLING.DLL");
    ASSERT_NE(m, nullptr) << win::LastLoadError();
    EXPECT_EQ(FileNameOf(m), sibling.string());
    EXPECT_EQ(Proc<AnswerFn>(m, "FixtureAnswer")(0), 1);

    SetLastError(0);
    EXPECT_EQ(Load("Lost.dll"), nullptr);  // not in the executable's folder
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    FreeLibrary(m);
}

TEST_F(WinModules, BareNameAnswersAModuleAlreadyLoadedFromAnotherFolder)
{
    win::SetExecutablePath((tmp / "Host" / "StartKYV.exe").string());
    fs::path file = Place(WIN_CORE_FIXTURE_MODULE, "Elsewhere/Loaded.dll");
    HMODULE m = Load(file.string());
    ASSERT_NE(m, nullptr) << win::LastLoadError();
    EXPECT_EQ(Load("LOADED.dll"), m);
    EXPECT_EQ(win::ModuleReferenceCount(m), 2);
    EXPECT_EQ(Proc<CountFn>(m, "FixtureAttachCount")(), 1);
    FreeLibrary(m);
    FreeLibrary(m);
    // Once freed it is no longer "loaded", and the executable's folder does not have it.
    EXPECT_EQ(Load("Loaded.dll"), nullptr);
}

TEST_F(WinModules, RelativePathIsLookedForBesideTheExecutableThenInTheCurrentFolder)
{
    win::SetExecutablePath((tmp / "Host" / "StartKYV.exe").string());
    fs::path beside = Place(WIN_CORE_FIXTURE_MODULE, "Host/Moduly/Rel.dll");
    fs::path inCwd = Place(WIN_CORE_FIXTURE_MODULE, "Cwd/Sub/Here.dll");
    Place(WIN_CORE_FIXTURE_MODULE, "Cwd/Moduly/Rel.dll");  // the executable's folder wins
    fs::path cwd = fs::current_path();
    fs::current_path(tmp / "Cwd");

    HMODULE rel = Load("moduly\\REL.dll");
    HMODULE here = Load("Sub\\Here.dll");
    fs::current_path(cwd);
    ASSERT_NE(rel, nullptr) << win::LastLoadError();
    ASSERT_NE(here, nullptr) << win::LastLoadError();
    EXPECT_EQ(FileNameOf(rel), beside.string());
    EXPECT_EQ(GetModuleHandleW(u"Moduly\\Rel.dll"), rel);
    EXPECT_EQ(Canonical(FileNameOf(here)), fs::canonical(inCwd).string());
    FreeLibrary(rel);
    FreeLibrary(here);
}

TEST_F(WinModules, ACopyInAnotherFolderIsASeparateModule)
{
    fs::path a = Place(WIN_CORE_FIXTURE_MODULE, "A/CoreFixture.dll");
    fs::path b = Place(WIN_CORE_FIXTURE_MODULE, "B/CoreFixture.dll");
    HMODULE ma = Load(a.string());
    HMODULE mb = Load(b.string());
    ASSERT_NE(ma, nullptr) << win::LastLoadError();
    ASSERT_NE(mb, nullptr) << win::LastLoadError();
    EXPECT_NE(ma, mb);

    // Each has its own statics and its own code.
    EXPECT_EQ(Proc<CountFn>(ma, "FixtureAttachCount")(), 1);
    EXPECT_EQ(Proc<CountFn>(mb, "FixtureAttachCount")(), 1);
    const void* innerA = Proc<AddressFn>(ma, "FixtureInnerAddress")();
    const void* innerB = Proc<AddressFn>(mb, "FixtureInnerAddress")();
    EXPECT_NE(innerA, innerB);
    EXPECT_EQ(win::ModuleOfAddress(innerA), ma);
    EXPECT_EQ(win::ModuleOfAddress(innerB), mb);
    EXPECT_EQ(GetModuleHandleW(W(b.string()).c_str()), mb);
    EXPECT_EQ(FileNameOf(ma), a.string());
    EXPECT_EQ(FileNameOf(mb), b.string());

    FreeLibrary(ma);
    EXPECT_EQ(Proc<CountFn>(ma, "FixtureDetachCount")(), 1);
    EXPECT_EQ(Proc<CountFn>(mb, "FixtureDetachCount")(), 0);
    EXPECT_EQ(GetModuleHandleW(u"CoreFixture.dll"), mb);
    FreeLibrary(mb);
}

TEST_F(WinModules, BareNameResolvesToABuiltInModuleWhoseExportsCanBeWithdrawn)
{
    // Registrations last for the process: each run of this test registers a name of its own.
    static int run = 0;
    const std::string name = "CoreTest" + std::to_string(++run) + ".DLL";
    const std::string lower = "coretest" + std::to_string(run) + ".dll";
    const std::u16string wname = W(name);
    win::RegisterBuiltinModule(name, {{"Twice", reinterpret_cast<void*>(&Twice)}});
    // A file of the same name in the executable's folder does not shadow it.
    win::SetExecutablePath((tmp / "StartKYV.exe").string());
    Place(WIN_CORE_FIXTURE_MODULE, name);

    HMODULE m = Load(lower);
    ASSERT_NE(m, nullptr) << win::LastLoadError();
    EXPECT_EQ(Load(name), m);
    EXPECT_EQ(GetModuleHandleW(W(lower).c_str()), m);
    EXPECT_EQ(FileNameOf(m), name);
    EXPECT_EQ(win::GetProc<AnswerFn>(m, "Twice")(21), 42);
    EXPECT_EQ(GetProcAddress(m, "FixtureAnswer"), nullptr);
    EXPECT_EQ(GetProcAddress(m, "Thrice"), nullptr);

    // A later registration adds to the exports.
    win::RegisterBuiltinModule(lower, {{"Thrice", reinterpret_cast<void*>(&Thrice)}});
    EXPECT_EQ(win::GetProc<AnswerFn>(m, "Thrice")(3), 9);

    win::WithdrawBuiltinExport(name, "Twice");
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, "Twice"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(GetProcAddress(m, "Thrice"), nullptr);
    win::RestoreBuiltinExports(name);
    EXPECT_NE(GetProcAddress(m, "Twice"), nullptr);

    win::WithdrawBuiltinModule(name);
    SetLastError(0);
    EXPECT_EQ(Load(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(wname.c_str()), nullptr);
    win::RestoreBuiltinModule(name);
    EXPECT_EQ(Load(name), m);

    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetModuleHandleW(wname.c_str()), nullptr);
    EXPECT_FALSE(FreeLibrary(m));
}

TEST_F(WinModules, AModuleSharesTheProcesssOneLayer)
{
    // The module reaches libwin through its own dependency and finds the test's clock there.
    auto clock = win::UseManualClock();
    clock->Advance(1234);
    fs::path file = Place(WIN_CORE_FIXTURE_MODULE, "CoreFixture.dll");
    HMODULE m = Load(file.string());
    ASSERT_NE(m, nullptr) << win::LastLoadError();
    EXPECT_EQ(Proc<DWORD (*)()>(m, "FixtureTick")(), 1234u);
    FreeLibrary(m);
    win::SetClock(nullptr);
}
