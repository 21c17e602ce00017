// The host's kept modules, the application variant and translated texts.
#include "services_fixture.h"
#include "win/modules.h"

namespace {

using sharedtest::ServicesTest;

class HostBridgeTest : public ServicesTest {
protected:
    std::string Revlin() const { return host->File("revlin.dll"); }
    // References on the revlin.dll of this host folder (0 when it is not loaded).
    int RevlinReferences() const
    {
        HMODULE h = GetModuleHandleW(win::Utf8ToUtf16(Revlin()).c_str());
        return h ? win::ModuleReferenceCount(h) : 0;
    }
};

TEST_F(HostBridgeTest, TheHostKeepsTheModulesItHandsOut)
{
    HMODULE first = GetHostModuleHandle(Revlin());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetHostModuleHandle(Revlin()), first);
    EXPECT_EQ(RevlinReferences(), 1);  // loaded once, by the host, never freed by the module
    EXPECT_NE(win::GetProc<int (*)()>(first, "_getAppVersion"), nullptr);
    EXPECT_EQ(GetHostModuleHandle(host->File("brak.dll")), nullptr);
}

TEST_F(HostBridgeTest, WithoutTheHostsLoaderThereIsNoKeptHandle)
{
    host->Remove("Kelmont.dll");
    EXPECT_EQ(GetHostModuleHandle(Revlin()), nullptr);
    host->Copy("revlin.dll", "Kelmont.dll");  // a module without `_Get_Funk_GetDLL`
    EXPECT_EQ(GetHostModuleHandle(Revlin()), nullptr);
}

TEST_F(HostBridgeTest, TheVariantComesThroughTheKeptHandleAndIsAskedEveryTime)
{
    EXPECT_EQ(GetAppVersionCode(), 4);
    EXPECT_EQ(RevlinReferences(), 1);  // the host's kept load only
    EXPECT_TRUE(IsAppVersion4());
    EXPECT_FALSE(IsAppVersion2());
    EXPECT_FALSE(IsAppVersion3());
    host->WriteSettings("[Aplikacja]\nwariant=2\n");
    EXPECT_TRUE(IsAppVersion2());
    EXPECT_FALSE(IsAppVersion4());
    host->WriteSettings("[Aplikacja]\nwariant=3\n");
    EXPECT_TRUE(IsAppVersion3());
    EXPECT_EQ(GetAppVersionCode(), 3);
}

TEST_F(HostBridgeTest, WithoutAKeptHandleTheVariantModuleIsLoadedForTheCall)
{
    host->Remove("Kelmont.dll");
    host->WriteSettings("[Aplikacja]\nwariant=3\n");
    EXPECT_EQ(GetAppVersionCode(), 3);
    EXPECT_EQ(RevlinReferences(), 0);  // freed again after the call
    EXPECT_TRUE(IsAppVersion3());
}

TEST_F(HostBridgeTest, WithoutTheVariantModuleEveryTestIsFalse)
{
    host->Remove("revlin.dll");
    EXPECT_EQ(GetAppVersionCode(), -1);
    EXPECT_FALSE(IsAppVersion2());
    EXPECT_FALSE(IsAppVersion3());
    EXPECT_FALSE(IsAppVersion4());
    host->Copy("Zoltrix.dll", "revlin.dll");  // a module without `_getAppVersion`
    EXPECT_EQ(GetAppVersionCode(), -1);
}

// ---- translated texts ----

class ResourceTextTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->Write("teksty.txt",
                    "Resstrings_IDS_Nowy=Nowy rekord programu Marvex (Marvex, nie marvex)\n"
                    "Resstrings_IDS_Zwykly=Zwykły tekst\n"
                    "Resstrings_IDS_Pusty=\n");
    }
};

TEST_F(ResourceTextTest, TheHostsTextWithTheProductNameReplacedByTheTitle)
{
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Nowy"), "Nowy rekord programu Marvex (Marvex, nie marvex)");
    Application->SetTitle("Flota 2");
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Nowy"), "Nowy rekord programu Flota 2 (Flota 2, nie marvex)");
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Zwykly"), "Zwykły tekst");
}

TEST_F(ResourceTextTest, AKeyWithoutATextComesBackUnchanged)
{
    Application->SetTitle("Flota 2");
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Marvex_nieznany"), "Resstrings_IDS_Marvex_nieznany");
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Pusty"), "Resstrings_IDS_Pusty");
    EXPECT_EQ(GetResourceText(""), "");
}

TEST_F(ResourceTextTest, WithoutTheDataModuleTheKeyComesBack)
{
    host->Remove("vorne.dll");
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Zwykly"), "Resstrings_IDS_Zwykly");
    host->Copy("revlin.dll", "vorne.dll");  // a module without `_DajRess`
    EXPECT_EQ(GetResourceText("Resstrings_IDS_Zwykly"), "Resstrings_IDS_Zwykly");
}

}  // namespace
