// Saving the list to a file: the CSV and HTML layouts read back byte for byte, the file dialog and
// the overwrite question, the progress in the status bar, and the frame's state after success and
// after a failure.
#include <string>
#include <vector>

#include "ramka_fixture.h"
#include "vcl/dialogs.h"
#include "win/files.h"
#include "win/strings.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The fixed order by id keeps rows 1, 2 and 3 in a known sequence, which the byte-for-byte
// comparisons depend on.
constexpr const char* kThreeSegmentsSql = "select id, nazwa, km from VListaSzablTras where id <= 3 order by id";
constexpr const char* kNoRowsSql = "select id, nazwa, km from VListaSzablTras where id < 0";
// U+00A0 as two UTF-8 bytes. In the CSV, which is Windows-1250, the same character is the single
// byte A0.
constexpr const char* kNbsp = "\xC2\xA0";

const std::string kHtmlHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n"
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=win-1250\" />\r\n";

// The title cell has to span the whole table, so columns is the number of visible columns, not the
// number of fields in the query.
std::string HtmlTitleRows(const std::string& title, int columns)
{
    return "<TR>\r\n"
           "<TH COLSPAN=" + std::to_string(columns) + " WIDTH=100% VALIGN=TOP BGCOLOR=\"#919191\">\r\n"
           "<P ALIGN=CENTER STYLE=\"text-decoration: none\"><FONT COLOR=\"#000000\"><FONT FACE=\"Times, serif\">"
           "<FONT SIZE=5 STYLE=\"font-size: 20pt\"><I><B>" + title + "</B></I></FONT></FONT></FONT></P>\r\n"
           "</TH>\r\n"
           "</TR>\r\n";
}

std::string HtmlCaption(int percent, const std::string& caption)
{
    return "<TH WIDTH=" + std::to_string(percent) + "% BGCOLOR=\"#DCDCDC\">\r\n"
           "<P ALIGN=CENTER STYLE=\"text-decoration: none\"><FONT COLOR=\"#000000\"><FONT FACE=\"Times, serif\">"
           "<FONT SIZE=3><I><B>" + caption + "</B></I></FONT></FONT></FONT></P>\r\n"
           "</TH>\r\n";
}

// The caller passes the background because it depends on the row, while the percent depends on the
// column and repeats the one in that column's caption.
std::string HtmlCell(int percent, const char* background, const std::string& value)
{
    return "<TD WIDTH=" + std::to_string(percent) + "% VALIGN=TOP BGCOLOR=\"" + background + "\">\r\n"
           "<P ALIGN=CENTER STYLE=\"font-style: normal; font-weight: medium; text-decoration: none\">\r\n"
           "<FONT COLOR=\"#000000\"><FONT FACE=\"Times, serif\"><FONT SIZE=3>" + value +
           "</FONT></FONT></FONT></P>\r\n"
           "</TD>\r\n";
}

// The page's UTF-16 bytes (after their byte-order mark) back as UTF-8.
std::string FromUtf16Le(const std::string& bytes)
{
    std::u16string text;
    // Starts at 2 to step over the byte-order mark without checking it, so the HTML layout test
    // compares those two bytes itself. Each pair is low byte first: 42 01 becomes 0x0142, "ł". The
    // casts to unsigned char stop bytes from 80 up being sign-extended and spoiling the other
    // half. An odd last byte is dropped, and an empty file gives an empty text.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return win::Utf16ToUtf8(text);
}

// Shared steps for the export tests: Make builds the list, AnswerWith or SaveTo drives the save
// command, and ExpectReset checks that the frame is idle again. Row changes made through Sql come
// before Make, so that the list is opened on the changed data.
class ExportTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // The window is destroyed while the base fixture is still up, and frame must not be used
        // after this.
        window.reset();
        RamkaTest::TearDown();
    }

    // The default widths 100, 100 and 50 add up to 250, which gives the 40, 40 and 20 percent of
    // the HTML layout. The columns are designed before the window's SetUp, and the title is set
    // after it. The returned frame belongs to window, so a second call would leave an earlier
    // pointer dangling.
    Tramka_testowa_frame* Make(const String& sql = kThreeSegmentsSql,
                               const std::vector<ramkatest::TColumnDesign>& columns = {{"nazwa", "Nazwa", 100},
                                                                                        {"km", "Km", 100},
                                                                                        {"id", "Id", 50}})
    {
        window = std::make_unique<TestListWindow>(sql);
        frame = window->frame;
        frame->DesignColumns(columns);
        window->SetUp();
        frame->title = "Trasy";
        return frame;
    }

    // The next save dialog is answered with this file of the host folder.
    void AnswerWith(const std::string& relative)
    {
        const std::string path = host->File(relative);
        // The lambda runs later, when the dialog opens, so it holds its own copy of path. It
        // records the name the frame proposed before replacing it; a dialog of another class is
        // recorded as "?" and gets false.
        driver->AnswerDialog([path, this](TCommonDialog* dialog) {
            auto* save = dynamic_cast<TSaveDialog*>(dialog);
            proposedNames.push_back(save ? save->FileName() : "?");
            if (save)
                save->SetFileName(path);
            return save != nullptr;
        });
    }

    // The whole save command, as the user runs it, to that file.
    void SaveTo(const std::string& relative)
    {
        // The answer has to be queued first, because the dialog opens and is answered inside
        // zapiszClick.
        AnswerWith(relative);
        frame->zapiszClick(frame->zapisz);
    }

    String PanelText(int index) const { return frame->StatusBar->Panels()->Items(index)->Text(); }

    // The state expected after a save command however it ended: written, cancelled, refused or
    // thrown. Panel 2 holds the percentage and goes back to "0", not to an empty text.
    void ExpectReset() const
    {
        EXPECT_FALSE(frame->busy);
        EXPECT_FALSE(frame->exporting);
        EXPECT_FALSE(frame->Lista->ControlsDisabled());
        EXPECT_EQ(PanelText(0), "");
        EXPECT_EQ(PanelText(2), "0");
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
    std::vector<String> proposedNames;
};

// ---- CSV ----

TEST_F(ExportTest, CsvHasTitleCaptionsAnEmptyLineAndOneLinePerRowInAnsi)
{
    Make();
    frame->title = "Trasy/Łódź";
    // Moves off the first row, so that the check for id 2 at the end proves the export put the
    // list back after walking all the rows.
    ASSERT_TRUE(frame->LocateById(2));
    SaveTo("lista.csv");

    ASSERT_EQ(proposedNames.size(), 1u);
    // The slash of the title becomes a space in the proposed file name, while the first line of
    // the file keeps it.
    EXPECT_EQ(proposedNames[0], "Trasy Łódź");
    // Windows-1250, no byte-order mark; the hidden id column is the third visible one here.
    EXPECT_EQ(host->Read("lista.csv"), "Trasy/\xA3\xF3" "d\x9F\r\n"
                                       "Nazwa;Km;Id;\r\n"
                                       "\r\n"
                                       "Warszawa - Krak\xF3w;295;1;\r\n"
                                       "Krak\xF3w - Warszawa;290;2;\r\n"
                                       "Warszawa - Pozna\xF1;310;3;\r\n");
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), 2);
    ExpectReset();
}

TEST_F(ExportTest, CsvTakesVisibleColumnsInGridOrderAndOnlyTheRowsTheListShows)
{
    Make();
    frame->ListaGrid->Columns()->Items(0)->SetVisible(false);
    frame->ListaGrid->Columns()->Items(2)->SetIndex(0);  // Id, Nazwa (hidden), Km
    frame->Lista->SetFilter("id <> 2");
    // SetFilter only stores the condition; it takes effect here and leaves rows 1 and 3.
    frame->Lista->SetFiltered(true);
    SaveTo("lista.csv");

    EXPECT_EQ(host->Read("lista.csv"), "Trasy\r\nId;Km;\r\n\r\n1;295;\r\n3;310;\r\n");
}

TEST_F(ExportTest, CsvValuesLoseTheirFirstNoBreakSpaceAndCrLfBecomesASpace)
{
    // Two no-break spaces, of which only the first is removed: the value is written as 1234, A0,
    // 567.
    Sql(String("update szablon_trasy set nazwa = '1") + kNbsp + "234" + kNbsp + "567' where id_sztr = 1");
    Sql("update szablon_trasy set nazwa = 'a\r\nb\r\nc' where id_sztr = 2");
    // A lone LF or CR is kept as it is, so such a value still breaks the line inside the CSV.
    Sql("update szablon_trasy set nazwa = 'lf\nonly cr\ronly' where id_sztr = 3");
    Make(kThreeSegmentsSql, {{"nazwa", "Nazwa", 100}});
    SaveTo("lista.csv");

    // The literal is split after \xA0 because the 5 that follows is also a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(host->Read("lista.csv"), "Trasy\r\nNazwa;\r\n\r\n"
                                       "1234\xA0" "567;\r\n"
                                       "a b c;\r\n"
                                       "lf\nonly cr\ronly;\r\n");
}

TEST_F(ExportTest, CheckBoxColumnsAreYesOrNoInCsvAndNbspForNullInHtml)
{
    // Rows 1, 2 and 3 give flaga the values 1, 0 and null. CSV writes null as the "no" text,
    // whereas HTML keeps it apart from 0 as "&nbsp".
    Make("select id, nazwa, case when id = 1 then 1 when id = 2 then 0 else null end as flaga "
         "from VListaSzablTras where id <= 3 order by id",
         {{"id", "Id", 50}, {"flaga", "", 50}});
    frame->RegisterCheckBoxColumn("flaga", false);
    const std::string yes = frame->yesText, no = frame->noText;
    // With equal texts the comparisons below could not tell a ticked row from an unticked one.
    ASSERT_NE(yes, no);

    SaveTo("lista.csv");
    EXPECT_EQ(host->Read("lista.csv"),
              "Trasy\r\nId;;\r\n\r\n1;" + yes + ";\r\n2;" + no + ";\r\n3;" + no + ";\r\n");

    SaveTo("lista.html");
    const std::string page = FromUtf16Le(host->Read("lista.html"));
    EXPECT_NE(page.find(HtmlCaption(50, "&nbsp")), std::string::npos) << "an empty caption";
    // The title row is followed by "<TR VALIGN=TOP>", so the first match is the end of the caption
    // row. Adding 7 skips "</TR>" and its CR LF, and the rest starts at the first data row.
    const std::string rows = page.substr(page.find("</TR>\r\n<TR>\r\n") + 7);
    EXPECT_EQ(rows, "<TR>\r\n" + HtmlCell(50, "#FFFFFF", "1") + HtmlCell(50, "#FFFFFF", yes) + "</TR>\r\n" +
                        "<TR>\r\n" + HtmlCell(50, "#F0F0F0", "2") + HtmlCell(50, "#F0F0F0", no) + "</TR>\r\n" +
                        "<TR>\r\n" + HtmlCell(50, "#FFFFFF", "3") + HtmlCell(50, "#FFFFFF", "&nbsp") + "</TR>\r\n" +
                        "</TABLE>\r\n</BODY>\r\n");
}

// ---- HTML ----

TEST_F(ExportTest, HtmlIsOneUtf16TableWithPercentWidthsAndAlternatingRows)
{
    Sql("update szablon_trasy set nazwa = 'a<b>&c' where id_sztr = 2");
    Sql("update szablon_trasy set km = NULL where id_sztr = 3");
    Make();
    SaveTo("lista.html");

    const std::string bytes = host->Read("lista.html");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::string expected = kHtmlHead + "<TITLE>Trasy</TITLE>\r\n</HEAD>\r\n<BODY LANG=\"pl-PL\" TEXT=\"#000000\">\r\n"
                           "<TABLE WIDTH=100% BORDER=0 BORDERCOLOR=\"#000080\" CELLPADDING=0 CELLSPACING=0>\r\n" +
                           HtmlTitleRows("Trasy", 3) + "<TR VALIGN=TOP>\r\n" + HtmlCaption(40, "Nazwa") +
                           HtmlCaption(40, "Km") + HtmlCaption(20, "Id") + "</TR>\r\n";
    // Texts go in unescaped; an empty one is "&nbsp".
    const char* rows[][3] = {{"Warszawa - Kraków", "295", "1"}, {"a<b>&c", "290", "2"}, {"Warszawa - Poznań", "&nbsp", "3"}};
    // Rows count from 0, so the first and third are white and the second is grey.
    for (int r = 0; r < 3; ++r) {
        const char* background = r % 2 == 0 ? "#FFFFFF" : "#F0F0F0";
        expected += "<TR>\r\n" + HtmlCell(40, background, rows[r][0]) + HtmlCell(40, background, rows[r][1]) +
                    HtmlCell(20, background, rows[r][2]) + "</TR>\r\n";
    }
    expected += "</TABLE>\r\n</BODY>\r\n";
    EXPECT_EQ(FromUtf16Le(bytes), expected);
    ExpectReset();
}

TEST_F(ExportTest, AnEmptyListWritesOnlyTheHeaders)
{
    Make(kNoRowsSql, {{"nazwa", "Nazwa", 100}});
    SaveTo("pusta.csv");
    // The empty line after the captions is written even when no row follows.
    EXPECT_EQ(host->Read("pusta.csv"), "Trasy\r\nNazwa;\r\n\r\n");

    SaveTo("pusta.html");
    const std::string page = FromUtf16Le(host->Read("pusta.html"));
    EXPECT_NE(page.find(HtmlTitleRows("Trasy", 1) + "<TR VALIGN=TOP>\r\n" + HtmlCaption(100, "Nazwa") +
                        "</TR>\r\n</TABLE>\r\n</BODY>\r\n"),
              std::string::npos)
        << page;
    ExpectReset();
}

TEST_F(ExportTest, ColumnsOfNoWidthShareThePageEqually)
{
    // The widths add up to 0, so no proportion can be taken from them. Each column gets 100 / 3 in
    // whole numbers, 33, and the page adds up to 99.
    Make(kThreeSegmentsSql, {{"nazwa", "Nazwa", 0}, {"km", "Km", 0}, {"id", "Id", 0}});
    SaveTo("lista.html");
    const std::string page = FromUtf16Le(host->Read("lista.html"));
    EXPECT_NE(page.find(HtmlCaption(33, "Nazwa") + HtmlCaption(33, "Km") + HtmlCaption(33, "Id")), std::string::npos);
}

// ---- the file name ----

TEST_F(ExportTest, TheNamesLastThreeLettersChooseTheFormat)
{
    struct Case {
        const char* file;
        const char* format;  // "csv", "html" or "" for none written
    };
    // "b.html" and "c.xhtml" both end in "tml", so both give HTML. The comparison is
    // case-sensitive: "d.CSV" and "e.HTML" write nothing, just like "f.txt".
    const Case cases[] = {
        {"a.csv", "csv"}, {"b.html", "html"}, {"c.xhtml", "html"}, {"d.CSV", ""}, {"e.HTML", ""}, {"f.txt", ""},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SaveTo(c.file);
        const std::string format = c.format;
        ASSERT_EQ(host->Exists(c.file), !format.empty());
        if (format == "csv") {
            EXPECT_EQ(host->Read(c.file).substr(0, 7), "Trasy\r\n");
        } else if (format == "html") {
            EXPECT_EQ(host->Read(c.file).substr(0, 2), "\xFF\xFE");
        }
        ExpectReset();
    }
    // An unknown ending is passed over silently, without a message box.
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(ExportTest, CancellingTheDialogWritesNothingAndResetsTheStatusBar)
{
    Make();
    // A leftover percentage, so that the "0" expected afterwards must come from the cancelled
    // command itself.
    frame->StatusBar->Panels()->Items(2)->SetText("57");
    frame->zapiszClick(frame->zapisz);  // no answer scripted: the dialog is cancelled
    ASSERT_EQ(driver->Dialogs().size(), 1u);
    EXPECT_EQ(driver->Dialogs()[0].className, "TSaveDialog");
    ExpectReset();
}

// ---- an existing file ----

class OverwriteTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        Make();
        // Known contents that are not an export, so each test can tell a kept file from a replaced
        // one.
        host->Write("lista.csv", "old");
    }
    const String question = GetResourceText("Resstrings_IDS_plik_istnieje_czy_nadpisac");
};

TEST_F(OverwriteTest, YesReplacesTheFile)
{
    driver->AnswerBox(IDYES);
    SaveTo("lista.csv");
    ASSERT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(driver->Boxes()[0].text, question);
    EXPECT_EQ(driver->Boxes()[0].flags, 35u);
    EXPECT_EQ(driver->Boxes()[0].owner, frame->Handle());
    EXPECT_EQ(host->Read("lista.csv").substr(0, 7), "Trasy\r\n");
    ExpectReset();
}

TEST_F(OverwriteTest, CancelLeavesTheFileAsItWas)
{
    driver->AnswerBox(IDCANCEL);
    SaveTo("lista.csv");
    EXPECT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(host->Read("lista.csv"), "old");
    ExpectReset();
}

TEST_F(OverwriteTest, AFileHeldOpenElsewhereCannotBeOverwritten)
{
    const std::u16string path = win::Utf8ToUtf16(host->File("lista.csv"));
    // Share mode 0 refuses every other open of the file while this handle lives, which makes the
    // overwrite fail even after Yes.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    driver->AnswerBox(IDYES);
    SaveTo("lista.csv");
    // Must come before the file is read back below, since the handle would block that open as
    // well.
    CloseHandle(held);

    // The first box is the overwrite question, the second the message that the file could not be
    // overwritten.
    ASSERT_EQ(driver->Boxes().size(), 2u);
    EXPECT_EQ(driver->Boxes()[1].text, GetResourceText("Resstrings_IDS_nie_mozna_nadpisac"));
    EXPECT_EQ(driver->Boxes()[1].flags, 48u);
    EXPECT_EQ(host->Read("lista.csv"), "old");
    ExpectReset();
}

TEST_F(OverwriteTest, NoAsksForAnotherName)
{
    driver->AnswerBox(IDNO);
    // Both names are queued before a single click, because No reopens the dialog within the same
    // command. SaveTo would click once per name.
    AnswerWith("lista.csv");
    AnswerWith("inna.csv");
    frame->zapiszClick(frame->zapisz);

    EXPECT_EQ(driver->Dialogs().size(), 2u);
    EXPECT_EQ(host->Read("lista.csv"), "old");
    EXPECT_EQ(host->Read("inna.csv").substr(0, 7), "Trasy\r\n");
    ExpectReset();
}

// ---- progress and failures ----

TEST_F(ExportTest, ThePercentPanelShowsEachRowsWholePercentWhileRowsAreWalked)
{
    Make("select id, nazwa, km from VListaSzablTras where id <= 6 order by id", {{"nazwa", "Nazwa", 100}});
    struct Seen {
        String percent;
        bool busy;
        bool controlsDisabled;
    };
    std::vector<Seen> seen;
    // The export fetches each value through this handler, which makes it a probe into the middle
    // of the walk. It passes the field's text on unchanged and notes the panel and the flags at
    // that moment.
    frame->Lista->FieldByName("nazwa")->OnGetText = [&](TField* field, String& text, bool) {
        text = field->AsString();
        seen.push_back({PanelText(2), frame->busy, frame->Lista->ControlsDisabled()});
    };
    ASSERT_TRUE(frame->LocateById(4));
    // Drops samples taken before the export, for instance while the row was being located, so that
    // exactly one per row remains.
    seen.clear();
    // Called directly instead of through zapiszClick, so the status bar is not reset afterwards
    // and the last percentage can still be read.
    EXPECT_EQ(frame->ExportCsv(host->File("lista.csv")), 1);

    // Row j is written while the panel still shows the row before it.
    ASSERT_EQ(seen.size(), 6u);
    // Row j sees (j - 1) * 100 / 6 in whole numbers: j = 2 gives 16 and j = 5 gives 66. The first
    // entry is a placeholder, as the panel's text before the first row is not checked.
    const char* expected[] = {"", "0", "16", "33", "50", "66"};
    for (std::size_t j = 0; j < seen.size(); ++j) {
        SCOPED_TRACE(j);
        if (j > 0) {
            EXPECT_EQ(seen[j].percent, expected[j]);
        }
        EXPECT_TRUE(seen[j].busy);
        EXPECT_TRUE(seen[j].controlsDisabled);
    }
    // The last row has index 5, and 5 * 100 / 6 is 83.
    EXPECT_EQ(PanelText(2), "83");  // never 100
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), 4);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenRaisesAndStillResetsTheFrame)
{
    Make();
    ASSERT_TRUE(frame->LocateById(3));
    // The folder does not exist, so the file cannot be created.
    AnswerWith("brak_folderu/lista.html");
    // The exception reaches the caller of the command, yet the current row and the idle state are
    // restored on the way out.
    EXPECT_THROW(frame->zapiszClick(frame->zapisz), Exception);
    EXPECT_FALSE(host->Exists("brak_folderu/lista.html"));
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), 3);
    ExpectReset();
}

TEST_F(ExportTest, ThePopupItemRunsTheSaveCommand)
{
    Make();
    AnswerWith("lista.csv");
    frame->pzapisz->Click();
    EXPECT_TRUE(host->Exists("lista.csv"));
}

}  // namespace
