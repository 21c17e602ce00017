// The module's identity exports, called the way the host calls them.
#include <array>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "host_app.h"
#include "host_folder.h"
#include "hostapi/module_exports.h"
#include "win/windows.h"

namespace {

HMODULE LoadFrom(const std::string& path) { return LoadLibraryW(win::Utf8ToUtf16(path).c_str()); }

template <class F>
F Export(HMODULE module, const char* name)
{
    F f = win::GetProc<F>(module, name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

TEST(ModuleIdentity, TheHostLoadsTheModuleByNameAndLearnsWhoItIs)
{
    kyvtest::HostFolder host;
    auto boxes = win::RecordMessageBoxes();
    HMODULE module = LoadFrom(host.File("wirsaki.dll"));
    ASSERT_NE(module, nullptr) << win::LastLoadError();

    // The host may ask in any order.
    EXPECT_EQ(Export<decltype(&_GetVersionA)>(module, "_GetVersionA")().ToString(), KYV_FILE_VERSION);
    AnsiString right = Export<decltype(&_GetNazwaUpr)>(module, "_GetNazwaUpr")();
    EXPECT_EQ(right.bytes(), "Resstrings_IDS_wirsaki");
    UnicodeString code = Export<decltype(&_GetDllCode)>(module, "_GetDllCode")();
    UnicodeString name = Export<decltype(&_GetModuleName)>(module, "_GetModuleName")();
    EXPECT_EQ(name.wide(), u"YRB");
    EXPECT_EQ(code.wide(), u"YRB_wirsaki");
    EXPECT_EQ(code, name + UnicodeString("_wirsaki"));

    host::ModuleIdentity id = host::QueryModuleIdentity(module);
    EXPECT_EQ(id.moduleName, "YRB");
    EXPECT_EQ(id.dllCode, "YRB_wirsaki");
    EXPECT_EQ(id.rightKey, "Resstrings_IDS_wirsaki");
    EXPECT_EQ(id.version, KYV_FILE_VERSION);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(ModuleIdentity, OnlyTheBoundaryIsExported)
{
    kyvtest::HostFolder host;
    HMODULE module = LoadFrom(host.File("wirsaki.dll"));
    ASSERT_NE(module, nullptr);
    for (const char* name : {"DllEntryPoint", "_GetModuleName", "_GetDllCode", "_GetNazwaUpr", "_GetVersionA", "_Execute",
                             "_SetDllInstance", "_NewRecord",
                             "_lista_wirsaki_form", "_edycja_wirsaka_form", "_lista_wirsaki_frame",
                             "_pustak_child_form", "_szablon_edycja_form"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // The module's own copy of the function library stays inside it.
    for (const char* name : {"GetModuleVersion", "_Z16GetModuleVersionRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                             "AppMessageBox"})
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
}

TEST(ModuleIdentity, TheFormPointersStartEmpty)
{
    kyvtest::HostFolder host;
    HMODULE module = LoadFrom(host.File("wirsaki.dll"));
    ASSERT_NE(module, nullptr);
    for (const char* name : {"_lista_wirsaki_form", "_edycja_wirsaka_form", "_lista_wirsaki_frame",
                             "_pustak_child_form", "_szablon_edycja_form"}) {
        auto pointer = reinterpret_cast<void**>(GetProcAddress(module, name));
        ASSERT_NE(pointer, nullptr) << name;
        EXPECT_EQ(*pointer, nullptr) << name;
    }
}

TEST(ModuleIdentity, TheVersionIsReadFromTheCopyBesideTheHostExecutable)
{
    // The module is loaded from the product's folder; the host executable lives elsewhere.
    kyvtest::HostFolder host({"StartKYV.exe"});
    HMODULE module = LoadFrom(kyvtest::BinFolder() + "wirsaki.dll");
    ASSERT_NE(module, nullptr);
    auto version = Export<decltype(&_GetVersionA)>(module, "_GetVersionA");
    EXPECT_EQ(version().ToString(), "");

    // Whatever file lies beside the host under the module's name is the one asked.
    host.Copy(std::string(VERSION_FIXTURES) + "fx_dll.dll", "wirsaki.dll");
    EXPECT_EQ(version().ToString(), "2.43.2.0");
}

TEST(ModuleIdentity, TheEntryPointAcceptsEveryReason)
{
    kyvtest::HostFolder host;
    HMODULE module = LoadFrom(host.File("wirsaki.dll"));
    ASSERT_NE(module, nullptr);
    auto entry = Export<decltype(&DllEntryPoint)>(module, "DllEntryPoint");
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_EQ(entry(reinterpret_cast<HINSTANCE>(module), reason, nullptr), TRUE);
}

TEST(StartKYV, PrintsTheFourIdentityAnswers)
{
    std::string command = kyvtest::BinFolder() + "StartKYV.exe --identity";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), buf.size(), pipe.get()))
        output += buf.data();
    int status = ::pclose(pipe.release());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, std::string("YRB\nYRB_wirsaki\nResstrings_IDS_wirsaki\n") + KYV_FILE_VERSION + "\n");
}

}  // namespace
