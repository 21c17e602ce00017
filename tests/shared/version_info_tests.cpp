// Version information: reading version blocks into TFileInfo, version texts, report template
// versions, and the report runner test behind every message box.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/time.h>
#include <utime.h>

#include "host_app.h"
#include "host_folder.h"
#include "shared/funkcje.h"

namespace {

const std::string kFixtures = VERSION_FIXTURES;

std::string Fixture(const std::string& name) { return kFixtures + name + ".dll"; }

// Sets a file's last write time (UTC).
void SetWriteTime(const std::string& path, int year, int month, int day, int hour = 12)
{
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    std::int64_t ms = win::SystemTimeToMs(st);
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ms / 1000);
    times[0].tv_usec = times[1].tv_usec = 0;
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

class VersionInfoTest : public ::testing::Test {
protected:
    void SetUp() override { boxes = win::RecordMessageBoxes(); }
    std::shared_ptr<win::MessageBoxRecorder> boxes;
};

TEST_F(VersionInfoTest, ReadsEveryFieldOfAVersionBlock)
{
    TFileInfo info;
    ASSERT_EQ(ReadFileInfo(Fixture("fx_dll"), info), 0);
    EXPECT_EQ(info.CompanyName, "Firma");
    EXPECT_EQ(info.FileDescription, "Opis");
    EXPECT_EQ(info.FileVersion, "2.43.2.0");
    EXPECT_EQ(info.InternalName, "fx_dll.dll");
    EXPECT_EQ(info.LegalCopyright, "Prawa");
    EXPECT_EQ(info.LegalTrademarks, "Znaki");
    EXPECT_EQ(info.OriginalFilename, "fx_dll.dll");
    EXPECT_EQ(info.ProductName, "Produkt");
    EXPECT_EQ(info.ProductVersion, "2.43");
    EXPECT_EQ(info.Comments, "Uwagi");
    EXPECT_EQ(info.FixedFileVersion, "2.43.2.0");
    EXPECT_EQ(info.FileOS, "Win32 API działające NT");
    EXPECT_EQ(info.FileType, "Biblioteka łączona dynamicznie (DLL)");
    EXPECT_EQ(info.FileFlags, "Nieznany");
    EXPECT_TRUE(boxes->Shown().empty());
}

struct FixedInfoCase {
    const char* fixture;
    const char* fixedVersion;
    const char* fileOS;
    const char* fileType;
    const char* fileFlags;
};

void PrintTo(const FixedInfoCase& c, std::ostream* os) { *os << c.fixture; }

class FixedInfoTest : public VersionInfoTest, public ::testing::WithParamInterface<FixedInfoCase> {};

TEST_P(FixedInfoTest, TellsTheFixedInformationByItsTables)
{
    const FixedInfoCase& c = GetParam();
    TFileInfo info;
    ASSERT_EQ(ReadFileInfo(Fixture(c.fixture), info), 0);
    if (c.fixedVersion) {
        EXPECT_EQ(info.FixedFileVersion, c.fixedVersion);
    }
    EXPECT_EQ(info.FileOS, c.fileOS);
    EXPECT_EQ(info.FileType, c.fileType);
    EXPECT_EQ(info.FileFlags, c.fileFlags);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixedInfoTest,
    ::testing::Values(
        FixedInfoCase{"fx_app", "1.40000.65535.7", "Win32 API", "Aplikacja", "Wersja testowa (Debug)"},
        FixedInfoCase{"fx_printer", nullptr, "Win16 API działające w MS-DOS", "Sterownik urządzenia - Drukarka",
                      "Wersja specjalna"},
        // No blank before the unknown subtype's text, and combined flags count as unknown.
        FixedInfoCase{"fx_driver12", nullptr, "Nieznany", "Sterownik urządzenia- nieznany", "Nieznany"},
        FixedInfoCase{"fx_system", nullptr, "WinNT", "Sterownik urządzenia - System", "Wersja beta"},
        FixedInfoCase{"fx_font", nullptr, "Win32 API działające w MS-DOS", "Czcionka - Czcionka TrueType",
                      "Zawiera informacje wnioskowane"},
        FixedInfoCase{"fx_font9", nullptr, "OS2-32 / PM32", "Czcionka- nieznana", "Wersja prywatna"},
        FixedInfoCase{"fx_static", nullptr, "OS2-16 / PM16", "Biblioteka statyczna", "Plik poprawiony"},
        FixedInfoCase{"fx_vxd", nullptr, "DOS", "Urządzenie wirtualne (VXD)", "Nieznany"},
        FixedInfoCase{"fx_type6", nullptr, "PM16 API", "Nieznany", "Nieznany"}),
    [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(VersionInfoTest, AMissingValueLeavesItsFieldAsItWas)
{
    TFileInfo info;
    info.FileDescription = "poprzedni opis";
    info.CompanyName = "poprzednia firma";
    ASSERT_EQ(ReadFileInfo(Fixture("fx_partial"), info), 0);
    EXPECT_EQ(info.CompanyName, "Tylko firma");
    EXPECT_EQ(info.FileVersion, "3.1.4.1");
    EXPECT_EQ(info.FileDescription, "poprzedni opis");
}

TEST_F(VersionInfoTest, FilesWithoutABlockAnswerMinusOneAndShowNothing)
{
    kyvtest::HostFolder host(kyvtest::HostFolder::NoFiles());
    host.Write("notatki.txt", "To nie jest biblioteka.\n");
    for (const std::string& path :
         {Fixture("fx_noblock"), host.File("notatki.txt"), host.File("brak.dll"), std::string()}) {
        SCOPED_TRACE(path);
        TFileInfo info;
        EXPECT_EQ(ReadFileInfo(path, info), -1);
        EXPECT_EQ(ReadFileInfoShort(path, info), -1);
        EXPECT_EQ(GetInternalName(path), "");
        EXPECT_EQ(info.FileVersion, "");
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(VersionInfoTest, ABlockWithoutATranslationTableIsReportedAndCountsAsRead)
{
    TFileInfo info;
    info.FileVersion = "przedtem";
    EXPECT_EQ(ReadFileInfo(Fixture("fx_notrans"), info), 0);
    EXPECT_EQ(info.FileVersion, "przedtem");
    auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Nie można pobrać informacji o wersji biblioteki " + Fixture("fx_notrans"));
    EXPECT_EQ(shown[0].flags, 0u);
    EXPECT_EQ(shown[0].caption, Application->Title());

    boxes->Clear();
    EXPECT_EQ(ReadFileInfoShort(Fixture("fx_notrans"), info), 0);
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(VersionInfoTest, TheShortReaderFillsOnlyCompanyVersionAndProduct)
{
    TFileInfo info;
    ASSERT_EQ(ReadFileInfoShort(Fixture("fx_dll"), info), 0);
    EXPECT_EQ(info.CompanyName, "Firma");
    EXPECT_EQ(info.FileVersion, "2.43.2.0");
    EXPECT_EQ(info.ProductName, "Produkt");
    EXPECT_EQ(info.FileDescription, "");
    EXPECT_EQ(info.InternalName, "");
    EXPECT_EQ(info.FixedFileVersion, "");
    EXPECT_EQ(info.FileType, "");
}

TEST_F(VersionInfoTest, ClearFileInfoEmptiesAllFourteenFields)
{
    TFileInfo info;
    ASSERT_EQ(ReadFileInfo(Fixture("fx_dll"), info), 0);
    ClearFileInfo(info);
    for (const String* f : {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.InternalName,
                            &info.LegalCopyright, &info.LegalTrademarks, &info.OriginalFilename, &info.ProductName,
                            &info.ProductVersion, &info.Comments, &info.FixedFileVersion, &info.FileOS,
                            &info.FileType, &info.FileFlags})
        EXPECT_EQ(*f, "");
}

TEST_F(VersionInfoTest, ACopiedAndRenamedFileKeepsItsVersion)
{
    kyvtest::HostFolder host(kyvtest::HostFolder::NoFiles());
    host.Copy(Fixture("fx_dll"), "inna_nazwa.bin");
    EXPECT_EQ(GetModuleVersion(host.File("inna_nazwa.bin")), "2.43.2.0");
    EXPECT_EQ(GetInternalName(host.File("inna_nazwa.bin")), "fx_dll.dll");
}

// ---- ParseVersion ----

struct ParseCase {
    const char* text;
    int major, minor;
    WORD build;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseVersionTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseVersionTest, SplitsTheParts)
{
    const ParseCase& c = GetParam();
    int major = -1, minor = -1;
    WORD build = 999;
    ParseVersion(c.text, major, minor, build);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(build, c.build);
}

// -1, -1 and 999 are the untouched outputs.
INSTANTIATE_TEST_SUITE_P(Cases, ParseVersionTest,
                         ::testing::Values(ParseCase{"10.0.1.5", 10, 0, 1}, ParseCase{"7", -1, 7, 999},
                                           ParseCase{"4,2", 4, 2, 999}, ParseCase{"4.2.3", 4, 2, 3},
                                           ParseCase{"1.2,3.4", 1, 2, 3}, ParseCase{"", -1, -1, 999},
                                           ParseCase{"5.", 5, -1, 999}, ParseCase{".3.9", -1, 3, 9},
                                           ParseCase{"2.1.70000", 2, 1, 4464}));

TEST(ParseVersion, ANonNumericPartRaisesTheConversionError)
{
    int major = 0, minor = 0;
    WORD build = 0;
    EXPECT_THROW(ParseVersion("1.x.3", major, minor, build), EConvertError);
    EXPECT_EQ(major, 1);
    EXPECT_THROW(ParseVersion("beta", major, minor, build), EConvertError);
}

// ---- GetFileDate ----

TEST(GetFileDate, TakesTheDateOfTheLastWriteInUtc)
{
    kyvtest::HostFolder host(kyvtest::HostFolder::NoFiles());
    host.Write("szablon.rpt", "x");
    SetWriteTime(host.File("szablon.rpt"), 2024, 3, 5, 23);
    EXPECT_EQ(GetFileDate(host.File("szablon.rpt")).Val(), EncodeDate(2024, 3, 5).Val());
    EXPECT_EQ(GetFileDate(host.File("brak.rpt")).Val(), EncodeDate(1980, 1, 1).Val());
}

// ---- GetModuleVersion ----

class ReportVersionTest : public VersionInfoTest {
protected:
    void SetUp() override
    {
        VersionInfoTest::SetUp();
        host.Copy("skrivo.dll");
        host.WriteSettings("[Raporty]\nSYS_Q.rpt=wersja-z-modulu\n");
        host.Write("vorne/Skrivos/SYS_Q.rpt", "szablon");
        SetWriteTime(host.File("vorne/Skrivos/SYS_Q.rpt"), 2024, 3, 5);
    }
    void WriteList(const std::string& date)
    {
        host.Write("DllList.txt", "C:\\Inne\\inny.rpt\r\n01.01.2020\r\na\r\nb\r\nc\r\nd\r\n1.1\r\n"
                                  "D:\\Raporty\\SYS_Q.rpt\r\n" +
                                      date + "\r\n3\r\n4\r\n5\r\n6\r\n7.7.7\r\n");
    }
    std::string Report() const { return host.File("vorne/Skrivos/SYS_Q.rpt"); }

    kyvtest::HostFolder host{kyvtest::HostFolder::NoFiles()};
};

TEST_F(ReportVersionTest, AListedTemplateNotNewerThanItsRecordGetsTheListedVersion)
{
    WriteList("05.03.2024");
    EXPECT_EQ(GetModuleVersion(Report()), "7.7.7");
    WriteList("06-04-2024");  // the separators are not read
    EXPECT_EQ(GetModuleVersion(Report()), "7.7.7");
}

TEST_F(ReportVersionTest, ATemplateModifiedAfterItsRecordIsAskedOfTheReportModule)
{
    WriteList("04.03.2024");
    EXPECT_EQ(GetModuleVersion(Report()), "wersja-z-modulu");
}

TEST_F(ReportVersionTest, AMissingOrBrokenListFallsBackToTheReportModule)
{
    EXPECT_EQ(GetModuleVersion(Report()), "wersja-z-modulu");
    host.Write("DllList.txt", "SYS_Q.rpt\r\n05.03.2024\r\n3\r\n");  // too few lines
    EXPECT_EQ(GetModuleVersion(Report()), "wersja-z-modulu");
    host.Write("DllList.txt", "SYS_Q.rpt\r\nxx.03.2024\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");  // a bad date
    EXPECT_EQ(GetModuleVersion(Report()), "wersja-z-modulu");
    host.Write("DllList.txt", "sys_q.rpt\r\n05.03.2024\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");  // names compare exactly
    EXPECT_EQ(GetModuleVersion(Report()), "wersja-z-modulu");
}

TEST_F(ReportVersionTest, WithoutTheReportModuleTheVersionIsEmpty)
{
    host.Remove("skrivo.dll");
    EXPECT_EQ(GetModuleVersion(Report()), "");
    host.Copy("revlin.dll", "skrivo.dll");  // a module without the export
    EXPECT_EQ(GetModuleVersion(Report()), "");
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(VersionInfoTest, AModuleVersionIsItsFileVersionAndEmptyWithoutABlock)
{
    EXPECT_EQ(GetModuleVersion(Fixture("fx_dll")), "2.43.2.0");
    EXPECT_EQ(GetModuleVersion(Fixture("fx_noblock")), "");
    EXPECT_EQ(GetModuleVersion("/nie/ma/takiego/pliku.dll"), "");
    EXPECT_TRUE(boxes->Shown().empty());
}

// ---- the report runner ----

class ReportRunnerTest : public VersionInfoTest {
protected:
    void SetUp() override
    {
        VersionInfoTest::SetUp();
        ResetReportRunnerHostCache();
    }
    void TearDown() override
    {
        Application->SetMainForm(previousMain_);
        ResetReportRunnerHostCache();
    }
    TForm* previousMain_ = Application->MainForm();
};

TEST_F(ReportRunnerTest, IsRecognisedByTheInternalNameOfTheRunningExecutable)
{
    {
        kyvtest::HostFolder host({"StartKYV_rpt.exe"}, "StartKYV_rpt.exe");
        EXPECT_TRUE(IsReportRunnerHost());
    }
    // The answer is kept for the process until reset.
    kyvtest::HostFolder host({"StartKYV.exe"});
    EXPECT_TRUE(IsReportRunnerHost());
    ResetReportRunnerHostCache();
    EXPECT_FALSE(IsReportRunnerHost());
}

TEST_F(ReportRunnerTest, AnExecutableWithoutAReadableBlockIsNotTheRunnerAndShowsNothing)
{
    kyvtest::HostFolder host(kyvtest::HostFolder::NoFiles());
    host.Copy(Fixture("fx_notrans"), "StartKYV.exe");
    EXPECT_FALSE(IsReportRunnerHost());
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ReportRunnerTest, InsideTheRunnerWithAMainWindowEveryBoxGoesToTheHostAsCopyData)
{
    kyvtest::HostFolder host({"StartKYV_rpt.exe"}, "StartKYV_rpt.exe");
    host::THostMainForm* main = host::StartHostApplication();
    Application->SetMainForm(main);
    main->ClearReceived();
    EXPECT_EQ(AppMessageBox("Czy usunąć?", MB_YESNO | MB_ICONQUESTION), 1);
    EXPECT_EQ(AppMessageBox("", 0), 1);
    EXPECT_TRUE(boxes->Shown().empty());
    auto sent = main->Received(WM_COPYDATA);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].wParam, 1u);
    EXPECT_EQ(sent[0].copyDataId, 0u);
    EXPECT_EQ(sent[0].copyDataText, "Czy usunąć?");
    EXPECT_EQ(sent[1].copyDataText, "");
}

TEST_F(ReportRunnerTest, InsideTheRunnerBeforeItsMainWindowExistsTheBoxIsShown)
{
    kyvtest::HostFolder host({"StartKYV_rpt.exe"}, "StartKYV_rpt.exe");
    Application->SetMainForm(nullptr);
    boxes->QueueAnswer(IDNO);
    EXPECT_EQ(AppMessageBox("Czy usunąć?", MB_YESNO), IDNO);
    ASSERT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(ReportRunnerTest, ABoxCarriesTheTitleAndTheOwnerOrTheApplicationWindow)
{
    kyvtest::HostFolder host({"StartKYV.exe"});
    Application->SetTitle("Marvex Flota");
    TOwned<TForm> owner(New<TForm>(nullptr));
    AppMessageBox("Tekst", MB_ICONWARNING, nullptr);
    AppMessageBoxHwnd(owner->Handle(), "Drugi", MB_OK);
    auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Marvex Flota");
    EXPECT_EQ(shown[0].owner, Application->Handle());
    EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(shown[1].owner, owner->Handle());
    Application->SetTitle("Marvex");
}

}  // namespace
