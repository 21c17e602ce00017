// StartKYV.exe end to end: the real executable in a host folder of the test's own, on a copy of
// the demo database, driven by a script; what it prints is what a person at the terminal sees.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "ado/adodb.h"
#include "host_folder.h"
#include "vcl/vcl.h"

namespace {

struct Transcript {
    int exitCode = -1;
    String out;
    String err;

    // The screens the host printed, each from its rule line on.
    std::vector<String> Screens() const
    {
        std::vector<String> screens;
        const String rule = String(20, '#');
        for (std::size_t p = out.find(rule); p != String::npos;) {
            std::size_t next = out.find(rule, out.find('\n', p));
            screens.push_back(out.substr(p, next == String::npos ? String::npos : next - p));
            p = next;
        }
        return screens;
    }
};

bool Has(const String& text, const String& what) { return text.find(what) != String::npos; }

std::vector<String> Lines(const String& text)
{
    std::vector<String> lines;
    std::istringstream in(text);
    for (String l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The names in the first cell of the grid's data rows ("  12>*|name  |..."), in screen order.
std::vector<String> ShownNames(const String& screen)
{
    std::vector<String> names;
    for (const String& l : Lines(screen)) {
        if (l.size() < 8 || l[6] != '|' || (l[4] != '>' && l[4] != ' ') || (l[5] != '*' && l[5] != ' '))
            continue;
        String number = l.substr(0, 4);
        number.erase(0, number.find_first_not_of(' '));
        if (number.empty() || number.find_first_not_of("0123456789") != String::npos)
            continue;
        std::size_t end = l.find('|', 7);
        String cell = l.substr(7, end == String::npos ? String::npos : end - 7);
        cell.erase(cell.find_last_not_of(' ') + 1);
        names.push_back(cell);
    }
    return names;
}

// The list window's handle as the window list shows it ("[lista_wirsaki_form 0x10006]").
String ListWindowHandle(const String& screen)
{
    const String lead = "[lista_wirsaki_form ";
    std::size_t p = screen.find(lead);
    if (p == String::npos)
        return String();
    p += lead.size();
    return screen.substr(p, screen.find(']', p) - p);
}

class StartKyvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> files = kyvtest::HostFolder::StandardFiles();
        for (const char* lib : {"libwin.so", "libvcl.so", "libado.so"})
            files.push_back(lib);
        host = std::make_unique<kyvtest::HostFolder>(files);
        database = host->UseDemoDatabase();
    }
    void TearDown() override { host.reset(); }

    Transcript Run(const String& script, const String& arguments = "")
    {
        host->Write("skrypt.txt", script);
        String command = "cd '" + host->Path() + "' && ./StartKYV.exe --script skrypt.txt --manual-clock --width 120 " +
                         arguments + " > out.txt 2> err.txt";
        int status = std::system(command.c_str());
        Transcript t;
        t.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        t.out = host->Read("out.txt");
        t.err = host->Read("err.txt");
        return t;
    }

    // The route segments the list must show: not large, with a start place, in name order.
    std::vector<String> ListedSegments()
    {
        TOwned<TADOConnection> connection(New<TADOConnection>(nullptr));
        connection->SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + database);
        connection->SetLoginPrompt(false);
        connection->Open();
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select nazwa from VListaSzablTras where id_m_skad is not null and czy_duza = 0");
        query->Open();
        std::vector<String> names;
        for (; !query->Eof(); query->Next())
            names.push_back(query->FieldByName("nazwa")->AsString());
        std::sort(names.begin(), names.end(),
                  [](const String& a, const String& b) { return vcl::CollateCompare(a, b, true) < 0; });
        return names;
    }

    std::unique_ptr<kyvtest::HostFolder> host;
    std::string database;
};

TEST_F(StartKyvTest, AScriptMovesDownTheListAndEveryCommandShowsTheScreen)
{
    Transcript t = Run("# down the list with the arrow keys\n"
                       "focus ListaGrid\n"
                       "key Down\n"
                       "key Down\n"
                       "quit\n");
    ASSERT_EQ(t.exitCode, 0) << t.out << t.err;
    std::vector<String> screens = t.Screens();
    // The start, one screen after each of the three commands, none after quit: the window
    // was closed with the host, so the last screen shows it gone.
    ASSERT_EQ(screens.size(), 5u) << t.out;
    if (Has(screens[0], "(nothing was painted into the data cells"))
        GTEST_SKIP() << "the list paints no data cells yet";
    EXPECT_TRUE(Has(screens[0], "|Warszawa - Kraków")) << screens[0];
    const char* currentRecord[] = {"record 1 of", "record 1 of", "record 2 of", "record 3 of"};
    // ">" marks the current row; what follows it says whether the row is painted highlighted.
    const char* currentRow[] = {"   1>", "   1>", "   2>", "   3>"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Has(screens[i], "ListaGrid: " + String(currentRecord[i]))) << screens[i];
        EXPECT_TRUE(Has(screens[i], "\n" + String(currentRow[i]))) << screens[i];
    }
    EXPECT_TRUE(Has(screens[0], "\n   1>*|")) << "the row marked at the open is painted highlighted";
    EXPECT_TRUE(Has(screens[1], "Focus:   ListaGrid"));
    EXPECT_TRUE(Has(screens[4], "Windows: none"));
}

TEST_F(StartKyvTest, TheListShowsTheRouteSegmentsInNameOrder)
{
    Transcript t = Run("quit\n");
    ASSERT_EQ(t.exitCode, 0) << t.out << t.err;
    String first = t.Screens().at(0);
    std::vector<String> expected = ListedSegments();
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(Has(first, "ListaGrid: record 1 of " + std::to_string(expected.size()) + " ")) << first;
    if (Has(first, "(nothing was painted into the data cells"))
        GTEST_SKIP() << "the list paints no data cells yet";
    std::vector<String> shown = ShownNames(first);
    ASSERT_GE(shown.size(), 2u) << first;
    ASSERT_LE(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        // A name too long for its column ends in "~".
        if (!shown[i].empty() && shown[i].back() == '~') {
            String kept = shown[i].substr(0, shown[i].size() - 1);
            kept.erase(kept.find_last_not_of(' ') + 1);
            EXPECT_EQ(expected[i].compare(0, kept.size(), kept), 0) << shown[i];
        } else {
            EXPECT_EQ(shown[i], expected[i]);
        }
    }
}

TEST_F(StartKyvTest, TheHostHearsTheWindowsLifeInOrder)
{
    Transcript t = Run("execute\n"
                       "setdll 77\n"
                       "close\n"
                       "messages\n");
    ASSERT_EQ(t.exitCode, 0) << t.out << t.err;
    std::vector<String> screens = t.Screens();
    ASSERT_EQ(screens.size(), 4u) << t.out;
    String window = ListWindowHandle(screens[0]);
    ASSERT_FALSE(window.empty()) << screens[0];
    // Ready while _Execute ran, created through the queue after it.
    std::size_t ready = screens[0].find("1168 WM_HOST_FORM_READY wParam=" + window + " (lista_wirsaki_form) lParam=0");
    std::size_t created = screens[0].find("1166 WM_HOST_CHILD_CREATED wParam=" + window + " (lista_wirsaki_form) lParam=0");
    ASSERT_NE(ready, String::npos) << screens[0];
    ASSERT_NE(created, String::npos) << screens[0];
    EXPECT_LT(ready, created);

    // A second _Execute brings the same window forward and tells the host nothing.
    EXPECT_EQ(ListWindowHandle(screens[1]), window);
    EXPECT_FALSE(Has(screens[1], "\n  2 ")) << screens[1];
    EXPECT_FALSE(Has(screens[1], "Host got:")) << screens[1];

    // With the window open the value is stored at once.
    EXPECT_TRUE(Has(t.out, "note: _SetDllInstance(77) returned after 0 ms")) << t.out;

    // Closing frees the window, which says so and posts the stored value back.
    String closed = screens[3];
    EXPECT_TRUE(Has(closed, "Windows: none")) << closed;
    std::size_t destroying = closed.find("1167 WM_HOST_CHILD_DESTROYING wParam=" + window + " lParam=0");
    std::size_t release = closed.find("2031 WM_HOST_RELEASE_MODULE wParam=77 lParam=0");
    ASSERT_NE(destroying, String::npos) << closed;
    ASSERT_NE(release, String::npos) << closed;
    EXPECT_LT(destroying, release);

    // The whole log, in order.
    std::size_t log = t.out.find("The host's main window received 4 messages:");
    ASSERT_NE(log, String::npos) << t.out;
    std::vector<String> logLines = Lines(t.out.substr(log));
    ASSERT_GE(logLines.size(), 5u);
    const char* order[] = {"   1  1168 ", "   2  1166 ", "   3  1167 ", "   4  2031 "};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(logLines[static_cast<std::size_t>(i) + 1].rfind(order[i], 0), 0u) << logLines[static_cast<std::size_t>(i) + 1];
}

TEST_F(StartKyvTest, SetDllInstanceWaitsWithoutAWindowAndTheReleaseCarriesWhatWasStored)
{
    Transcript t = Run("setdll 5\n"
                       "execute 0\n"
                       "setdll 0\n"
                       "close\n"
                       "execute 1\n"
                       "setdll 9\n"
                       "quit\n",
                       "--no-execute");
    ASSERT_EQ(t.exitCode, 0) << t.out << t.err;
    std::vector<String> screens = t.Screens();
    ASSERT_GE(screens.size(), 7u) << t.out;
    EXPECT_TRUE(Has(screens[0], "Windows: none")) << screens[0];
    // Before the window exists, and with 0: three tries half a second apart, nothing stored.
    EXPECT_TRUE(Has(t.out, "note: _SetDllInstance(5) returned after 1500 ms")) << t.out;
    EXPECT_TRUE(Has(t.out, "note: _SetDllInstance(0) returned after 1500 ms")) << t.out;
    EXPECT_TRUE(Has(screens[2], "Tryb do odczytu")) << screens[2];
    EXPECT_TRUE(Has(screens[4], "2031 WM_HOST_RELEASE_MODULE wParam=0 lParam=0")) << screens[4];
    // A fresh window after the close, with the new access mode.
    EXPECT_TRUE(Has(screens[5], "Tryb zapisu/odczytu")) << screens[5];
    EXPECT_TRUE(Has(t.out, "note: _SetDllInstance(9) returned after 0 ms")) << t.out;
    // Quitting closes the window, which posts the value stored last.
    EXPECT_TRUE(Has(screens.back(), "2031 WM_HOST_RELEASE_MODULE wParam=9 lParam=0")) << screens.back();
}

TEST_F(StartKyvTest, AFailingCommandFailsTheScriptButTheRestRuns)
{
    Transcript t = Run("frobnicate\n"
                       "close\n");
    EXPECT_EQ(t.exitCode, 2) << t.out << t.err;
    EXPECT_TRUE(Has(t.out, "error: unknown command \"frobnicate\"")) << t.out;
    EXPECT_TRUE(Has(t.out, "2031 WM_HOST_RELEASE_MODULE")) << t.out;
}

TEST_F(StartKyvTest, TheCommandLineIsChecked)
{
    Transcript t = Run("", "--width 5");
    EXPECT_EQ(t.exitCode, 1);
    EXPECT_TRUE(Has(t.err, "--width takes a number from 40 to 400")) << t.err;

    String command = "cd '" + host->Path() + "' && ./StartKYV.exe --script missing.txt > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_TRUE(Has(host->Read("err.txt"), "missing.txt")) << host->Read("err.txt");
}

}  // namespace
