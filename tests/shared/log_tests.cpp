// The debug log and the connection-error log.
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_folder.h"
#include "shared/funkcje.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { clock = win::UseManualClock(); }
    void TearDown() override { win::SetClock(nullptr); }
    std::shared_ptr<win::ManualClock> clock;
    kyvtest::HostFolder host{kyvtest::HostFolder::NoFiles()};
};

TEST_F(LogTest, ADebugLineNamesTheMessageTheFunctionTheLineBeforeTheFileAndTheTime)
{
    clock->SetLocalTime(2024, 3, 5, 14, 7, 9);
    WriteDebugLog("..\\..\\ramka\\ramka_lista_fr", "Tramka_lista_frame::odswiezClick", 1240, "CATCH");
    WriteDebugLog("ramka/szablon_edycja_unit.cpp", "Tszablon_edycja_form::zapiszClick", 1, "Zapis zmian");
    EXPECT_EQ(host.Read("debug.log"),
              "CATCH | Tramka_lista_frame::odswiezClick : 1239   ramka_lista_fr [ 05-03-2024 14:07:09 ]\r\n"
              "Zapis zmian | Tszablon_edycja_form::zapiszClick : 0   szablon_edycja_unit.cpp [ 05-03-2024 14:07:09 ]\r\n");
}

TEST_F(LogTest, ADebugLineThatCannotBeWrittenIsDroppedQuietly)
{
    host.Write("debug.log/x", "");  // "debug.log" is a folder now
    EXPECT_NO_THROW(WriteDebugLog("a.cpp", "f", 2, "Inicjalizacja języka"));
}

TEST_F(LogTest, DebugLinesFromSeveralThreadsStayWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteDebugLog("w.cpp", "watek" + std::to_string(t), i + 1, "CATCH");
        });
    for (auto& th : threads)
        th.join();
    TStringList lines;
    lines.LoadFromFile(host.File("debug.log"));
    ASSERT_EQ(lines.Count(), 200);
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_TRUE(StartsStr("CATCH | watek", lines[i]) && EndsStr(" ]", lines[i])) << lines[i];
}

TEST_F(LogTest, TheFirstConnectionErrorCreatesTheLogWithExactlyThatLineInAnsi)
{
    LogConnectionError("05-03-2024 14:07\tBrak połączenia na kwerendzie: Lista");
    EXPECT_EQ(host.Read("Logs/ConnErr.log"),
              win::Utf8ToCodePage("05-03-2024 14:07\tBrak połączenia na kwerendzie: Lista\r\n", 1250));
    LogConnectionError("05-03-2024 14:08\tDEADLOCK");
    TStringList lines;
    lines.LoadFromFile(host.File("Logs/ConnErr.log"));
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[1], "05-03-2024 14:08\tDEADLOCK");
}

TEST_F(LogTest, AFileWithAByteOrderMarkKeepsItsEncoding)
{
    host.Write("Logs/ConnErr.log", "\xEF\xBB\xBF" "pierwsza\r\n");
    LogConnectionError("druga – łącze");
    EXPECT_EQ(host.Read("Logs/ConnErr.log"), "\xEF\xBB\xBF" "pierwsza\r\ndruga – łącze\r\n");
}

TEST_F(LogTest, WithoutTheLogsFolderTheFailureReachesTheCallerAndNoFolderIsMade)
{
    std::filesystem::remove_all(host.File("Logs"));
    EXPECT_THROW(LogConnectionError("x"), EFCreateError);
    EXPECT_FALSE(host.Exists("Logs"));
}

TEST_F(LogTest, ConcurrentWritersLoseNoLine)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 30; ++i)
                LogConnectionError("watek " + std::to_string(t) + " wiersz " + std::to_string(i));
        });
    for (auto& th : threads)
        th.join();
    TStringList lines;
    lines.LoadFromFile(host.File("Logs/ConnErr.log"));
    EXPECT_EQ(lines.Count(), 120);
}

}  // namespace
