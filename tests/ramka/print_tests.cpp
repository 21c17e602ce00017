// Printing the list: the report job, the report data file, the print command and the print
// column chooser with its stored set.
#include <cmath>

#include "ramka_fixture.h"

namespace ramkatest {
namespace {

constexpr double kScale = static_cast<double>(15.54401111602783203125f);
// Truncation is part of the expected result: Units(200) is 3108 from 3108.80 and Units(33) is 512
// from 512.95, where rounding would give 3109 and 513.
int Units(double pixels) { return static_cast<int>(std::trunc(pixels * kScale)); }

// As the user clicks the box: its state flips and its handler runs.
void ToggleBox(Tramka_lista_frame* f) { f->printColumnsCheck->SetChecked(!f->printColumnsCheck->Checked()); }

// Rows whose text needs escaping and a check-box column that is NULL.
constexpr const char* kPrintSql =
    "select id, nazwa, 'A & <b> ''c'' \"d\"' as tekst, km, null as flaga from VListaSzablTras "
    "where id_m_skad is not null and czy_duza = 0 order by nazwa";

// Fixture for the job and data file tests: it opens a list of three designed columns, after which
// a test calls the frame directly and reads back what was written through the host. DataLines
// reads the data file, ReportActions the logged report calls and Param a job parameter by name.
class PrintTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        window = std::make_unique<TestListWindow>(kPrintSql);
        frame = window->frame;
        // The positions matter to the tests: nazwa is 0, tekst 1, flaga 2. The query also returns
        // id and km, which have no column here; id serves for marking rows, and some tests design
        // columns on km themselves.
        frame->DesignColumns({{"nazwa", "Nazwa", 200}, {"tekst", "Tekst", 100}, {"flaga", "Flaga", 40}});
        frame->RegisterCheckBoxColumn("flaga", false);
        window->SetUp();
        ASSERT_TRUE(frame->Lista->Active());
        // More than one row is needed: one test marks two different rows, and another moves to the
        // last row to see that printing returns there.
        ASSERT_GT(frame->Lista->RecordCount(), 1);
    }

    // The data file's lines after the byte-order mark.
    std::vector<std::string> DataLines(const std::string& relative)
    {
        std::string text = host->Read(relative);
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns the lines.
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
        std::vector<std::string> lines;
        std::size_t from = 3;
        // Each pass cuts one line and steps over its two-byte ending. With the mark followed by
        // "ab" CR LF, at is 5, the line is "ab" and from becomes 7, the size of the text.
        for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(text.substr(from, at - from));
        // Text after the last CR LF is not returned as a line; it leaves from short of the size
        // and fails here instead.
        EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
        return lines;
    }

    // Returns the log lines that begin with "report ", in log order. A log that does not exist
    // counts as no actions, so tests expecting no print need no special case.
    std::vector<std::string> ReportActions()
    {
        std::vector<std::string> out;
        if (!host->Exists("host_actions.log"))
            return out;
        std::string text = host->Read("host_actions.log");
        // Only lines closed by a newline are seen. The 7 in the comparison is the length of
        // "report " with its space.
        for (std::size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
            if (text.compare(from, 7, "report ") == 0)
                out.push_back(text.substr(from, at - from));
        return out;
    }

    static String Param(const crystal_param& job, const char* name)
    {
        for (const parm& p : job.params)
            if (p.name.ToString() == name)
                return p.value.ToString();
        // The empty result alone would satisfy a test that expects an empty parameter, so a
        // missing name is recorded as a failure of its own.
        ADD_FAILURE() << "no parameter " << name;
        return String();
    }

    std::unique_ptr<TestListWindow> window;
    // Borrowed from window and valid only while window lives.
    Tramka_testowa_frame* frame = nullptr;
};

// The first argument of WriteReportData is the fit count, here equal to the number of columns, so
// all three values are written and only the elements from pole4 on are empty.
TEST_F(PrintTest, DataFileHasTwentyFiveEscapedElementsPerRow)
{
    frame->yesText = "TAK";
    frame->noText = "NIE";
    frame->WriteReportData(3, HostPath("vorne\\Skrivos\\SYS_Q.xml"), false);
    const std::vector<std::string> lines = DataLines("vorne/Skrivos/SYS_Q.xml");
    // The three extra lines are the XML declaration, the opening xml tag and the closing one; each
    // record takes exactly one line.
    ASSERT_EQ(static_cast<int>(lines.size()), frame->Lista->RecordCount() + 3);
    EXPECT_EQ(lines.front(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines[1], "<xml>");
    EXPECT_EQ(lines.back(), "</xml>");

    // The expected name is read from the current record, so the cursor has to stand on the first
    // row, the one written at lines[2].
    frame->Lista->First();
    // Ampersand, angle brackets and apostrophe are escaped while the double quote stays as it is.
    // The NULL flag prints as noText. The name is joined in unescaped, so this holds only while
    // the first row's name has none of the escaped characters.
    std::string expected = "<row><pole1>" + frame->Lista->FieldByName("nazwa")->DisplayText() + "</pole1>" +
                           "<pole2>A &amp; &lt;b&gt; &#39;c&#39; \"d\"</pole2><pole3>NIE</pole3>";
    for (int n = 4; n <= 25; ++n)
        expected += "<pole" + std::to_string(n) + "></pole" + std::to_string(n) + ">";
    EXPECT_EQ(lines[2], expected + "</row>");
}

TEST_F(PrintTest, ValuesBeyondTheFitCountAreLeftEmptyAndPassTheHook)
{
    // Puts the field name before the value, which shows both that the hook ran and which field it
    // was given.
    struct THookFrame : Tramka_testowa_frame {
        using Tramka_testowa_frame::Tramka_testowa_frame;
        String FormatPrintValue(const String& fieldName, const String& value) override
        {
            return fieldName + ":" + value;
        }
    };
    TOwned<TForm> form(New<TForm>(nullptr));
    // The name is set before SetUpList because form->Name() is passed to it below.
    form->SetName("lista_hook_form");
    THookFrame* hook = New<THookFrame>(form.get());
    hook->SetParent(form.get());
    hook->Lista->SetCommandText(kPrintSql);
    hook->DesignColumns({{"nazwa", "Nazwa", 200}, {"tekst", "Tekst", 100}});
    hook->SetUpList("wirsaki.dll", false, "Hook", form->Name(), false);
    ASSERT_TRUE(hook->Lista->Active());
    // A fit count of 1 with two columns: pole1 carries the hook's text, while pole2 is empty,
    // without even the "tekst:" prefix the hook would add.
    hook->WriteReportData(1, HostPath("vorne\\Skrivos\\SYS_Q.xml"), false);
    const std::vector<std::string> lines = DataLines("vorne/Skrivos/SYS_Q.xml");
    hook->Lista->First();
    EXPECT_EQ(lines[2].substr(0, lines[2].find("<pole3>")),
              "<row><pole1>nazwa:" + hook->Lista->FieldByName("nazwa")->DisplayText() + "</pole1><pole2></pole2>");
}

TEST_F(PrintTest, JobParametersAndColumnPositions)
{
    Application->SetTitle("Marvex");
    frame->title = "Odcinki";
    frame->HideDateFilter();
    // Starts at a value that cannot be a count, so the 3 expected below must have been stored by
    // BuildReportJob.
    int fitCount = -1;
    const crystal_param job = frame->BuildReportJob(false, fitCount);

    EXPECT_EQ(job.report_file.ToString(), host->Path() + "vorne\\Skrivos\\SYS_Q.rpt");
    const char* names[] = {"@nazwa_programu", "@data_rap", "@tytul", "@uzytk_rap", "@nazwa_pliku", "@nazwa_pliku2",
                           "@chrome_tabs_caption"};
    // Fatal, because the loop below indexes seven entries. The order of the parameters is checked
    // as well as their names.
    ASSERT_EQ(job.params.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(job.params[i].name.ToString(), names[i]);
        EXPECT_EQ(job.params[i].aux1.ToString(), "0");
    }
    EXPECT_EQ(Param(job, "@nazwa_programu"), "Marvex");
    EXPECT_EQ(Param(job, "@tytul"), "Odcinki");
    EXPECT_EQ(Param(job, "@nazwa_pliku"), "Odcinki");
    EXPECT_EQ(Param(job, "@nazwa_pliku2"), "");
    // No row marked: the current row is the one selected record.
    EXPECT_EQ(Param(job, "@chrome_tabs_caption"), "PasteNewCaptionPrintPreview");

    ASSERT_EQ(job.fields.size(), 3u);
    EXPECT_EQ(fitCount, 3);
    EXPECT_EQ(job.fields[0].key.ToString(), "pole1");
    EXPECT_EQ(job.fields[0].caption.ToString(), "Nazwa");
    EXPECT_EQ(job.fields[0].x, 155);
    EXPECT_EQ(job.fields[0].width, Units(200));
    // A column starts at the previous start plus the previous width and 2 pixels, scaled and
    // truncated: 202 * 15.544 + 155 = 3294.89 gives 3294.
    const int second = static_cast<int>(std::trunc(202 * kScale + 155));
    EXPECT_EQ(job.fields[1].x, second);
    // The sum builds on the already truncated start: 102 * 15.544 + 3294 gives 4879. Adding up all
    // the pixels first and truncating once would give 4880.
    EXPECT_EQ(job.fields[2].x, static_cast<int>(std::trunc(102 * kScale + second)));
    EXPECT_EQ(job.fields[2].key.ToString(), "pole3");
}

TEST_F(PrintTest, ColumnsBeyondThePageKeepPositionButLoseCaption)
{
    // With a step of 1502 pixels the columns start at 155, 23502, 46849 and 70196. Only the last
    // start lies past 62370; the third column keeps its caption although its right edge, 70165, is
    // past it too.
    frame->DesignColumns({{"nazwa", "A", 1500}, {"tekst", "B", 1500}, {"km", "C", 1500}, {"flaga", "D", 1500}});
    int fitCount = 0;
    const crystal_param job = frame->BuildReportJob(false, fitCount);
    ASSERT_EQ(job.fields.size(), 4u);
    EXPECT_EQ(fitCount, 3);
    EXPECT_GE(job.fields[3].x, 62370);
    EXPECT_EQ(job.fields[3].caption.ToString(), "");
    EXPECT_EQ(job.fields[3].width, Units(1500));
    EXPECT_EQ(job.fields[2].caption.ToString(), "C");

    // The count from BuildReportJob is handed on to WriteReportData, which keeps the job and the
    // data file in step: the column that lost its caption also gets no value.
    frame->WriteReportData(fitCount, HostPath("vorne\\Skrivos\\SYS_Q.xml"), false);
    const std::vector<std::string> lines = DataLines("vorne/Skrivos/SYS_Q.xml");
    EXPECT_NE(lines[2].find("<pole4></pole4>"), std::string::npos);
}

TEST_F(PrintTest, AtMostTwentyFiveColumnsAndMarkColumnsLeftOut)
{
    // One mark column and thirty others are designed. The mark column takes no place among the 25,
    // so field 0 is already a "Km" column, and the repeated field name is not merged into one.
    std::vector<TColumnDesign> columns{{kRowMarkField, "", 20}};
    for (int i = 0; i < 30; ++i)
        columns.push_back({"km", "Km", 10});
    frame->DesignColumns(columns);
    int fitCount = 0;
    const crystal_param job = frame->BuildReportJob(false, fitCount);
    ASSERT_EQ(job.fields.size(), 25u);
    EXPECT_EQ(job.fields[0].caption.ToString(), "Km");
    EXPECT_EQ(job.fields[24].key.ToString(), "pole25");
    EXPECT_EQ(fitCount, 25);
}

// The frame is used without designing columns or calling SetUpList. The summary text travels in
// the caption of an extra last field, whose own summary member stays empty.
TEST_F(PrintTest, SummaryEntryFollowsTheColumns)
{
    struct TSummaryFrame : Tramka_testowa_frame {
        using Tramka_testowa_frame::Tramka_testowa_frame;
        String GetPrintSummary() override { return "Razem 3"; }
    };
    TOwned<TForm> form(New<TForm>(nullptr));
    TSummaryFrame* summaryFrame = New<TSummaryFrame>(form.get());
    summaryFrame->SetParent(form.get());
    int fitCount = 0;
    const crystal_param job = summaryFrame->BuildReportJob(false, fitCount);
    ASSERT_FALSE(job.fields.empty());
    EXPECT_EQ(job.fields.back().key.ToString(), "!podsumowanie");
    EXPECT_EQ(job.fields.back().caption.ToString(), "Razem 3");
    EXPECT_EQ(job.fields.back().summary.ToString(), "");
}

TEST_F(PrintTest, TwoMarkedRowsLeaveTheTabsCaptionEmpty)
{
    frame->Lista->First();
    const int first = frame->Lista->FieldByName("id")->AsInteger();
    frame->Lista->Next();
    const int second = frame->Lista->FieldByName("id")->AsInteger();
    // Marks are keyed by the record id wrapped in SCheck, not by the row's position.
    frame->rowMarks.Mark(SCheck(first));
    frame->rowMarks.Mark(SCheck(second));
    int fitCount = 0;
    EXPECT_EQ(Param(frame->BuildReportJob(false, fitCount), "@chrome_tabs_caption"), "");
    // Without clearing, both rows would still be marked. One marked row then gives the same
    // caption as none marked, where the current row counts.
    frame->rowMarks.Clear();
    frame->rowMarks.Mark(SCheck(second));
    EXPECT_EQ(Param(frame->BuildReportJob(false, fitCount), "@chrome_tabs_caption"), "PasteNewCaptionPrintPreview");
}

TEST_F(PrintTest, DateRangeText)
{
    ASSERT_TRUE(frame->pPanelFiltry->Visible());
    const String from = GetResourceText("Resstrings_IDS_Kolvarine__drukuj_czas_pracy_unit__Label4");
    const String to = GetResourceText("Resstrings_IDS_Kolvarine__drukuj_czas_pracy_unit__Label3");
    // The half day puts the start at noon; the expected text has the date alone, so the time must
    // not show.
    const TDateTime start = EncodeDate(2024, 3, 5) + 0.5;
    const TDateTime end = EncodeDate(2024, 4, 1);
    struct Case {
        TDateTime from, to;
        // A zero date means that end of the range is open: only the other end is named, with its
        // label, and two zeros give the text for all dates.
        String expected;
    } cases[] = {
        {start, 0, "- " + from + " 05-03-2024"},
        {0, end, "- " + to + " 01-04-2024"},
        {start, end, "- 05-03-2024 - 01-04-2024"},
        {0, 0, GetResourceText("Resstrings_IDS_DrukujTrAll")},
    };
    for (const Case& c : cases) {
        frame->okres_od->SetDate(c.from);
        frame->okres_do->SetDate(c.to);
        EXPECT_EQ(frame->PrintDateRangeText(), c.expected);
    }
    frame->HideDateFilter();
    EXPECT_EQ(frame->PrintDateRangeText(), "");
}

// ---- the command with the chooser ----

TEST_F(PrintTest, PrintCommandHandsTheJobToTheReportModuleAndDeletesTheDataFile)
{
    // Registered before the click, because the chooser is modal and podgladClick does not come
    // back until this handler has dealt with it.
    driver->OnModal("print_preview", [](TCustomForm* form) {
        auto* button = dynamic_cast<TSpeedButton*>(form->FindComponent("print_preview_button"));
        EXPECT_NE(button, nullptr);
        // The check above does not stop the handler, so the pointer is tested again before use.
        if (button)
            button->Click();
        return true;
    });
    // On the last of several rows, a cursor left at the first row or past the end by writing the
    // data would show in RecNo.
    frame->Lista->Last();
    const int current = frame->Lista->RecNo();
    frame->podgladClick(frame->podglad);
    const std::vector<std::string> actions = ReportActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NE(actions[0].find("preview params 7 fields 3"), std::string::npos) << actions[0];
    // The data file lives only for the print. The row, the busy flag and the grid must also be
    // back to normal once the command returns.
    EXPECT_FALSE(host->Exists("vorne/Skrivos/SYS_Q.xml"));
    EXPECT_EQ(frame->Lista->RecNo(), current);
    EXPECT_FALSE(frame->busy);
    EXPECT_TRUE(frame->ListaGrid->Enabled());
}

TEST_F(PrintTest, CancelledChooserPrintsNothing)
{
    // The answer is prepared before the command runs; cancelling must stop it before any report
    // call and leave no data file.
    driver->EndModal("print_preview", mrCancel);
    frame->podgladClick(frame->podglad);
    EXPECT_TRUE(ReportActions().empty());
    EXPECT_FALSE(host->Exists("vorne/Skrivos/SYS_Q.xml"));
}

TEST_F(PrintTest, MissingTemplatePrintsNothing)
{
    // The template is removed first and the report run directly, without the chooser, so the
    // missing file is the only reason for nothing being printed.
    host->Remove("vorne/Skrivos/SYS_Q.rpt");
    frame->RunListReport(true, 0, false);
    EXPECT_TRUE(ReportActions().empty());
    EXPECT_FALSE(host->Exists("vorne/Skrivos/SYS_Q.xml"));
}

// Works on the column chooser and the set it stores in ust_form under the form's name. Choose
// opens the dialog, lets a step act on it and closes it by the print button or without printing.
class PrintChooserTest : public PrintTest {
protected:
    String Owner() { return window->form->Name(); }
    int StoredRows(const String& extra = "")
    {
        // The extra condition is appended as it stands, so it must begin with " and". Without it
        // the 'check' row is counted along with the column rows.
        return SelectInt("select count(*) as n from ust_form where typ = 'columns' and formularz = '" + Owner() +
                             "'" + extra,
                         "n");
    }
    // Runs the chooser, letting `step` work on the open dialog first.
    int Choose(std::function<void(Tramka_lista_frame*)> step, bool print = true)
    {
        driver->OnModal("print_preview", [this, step, print](TCustomForm*) {
            // The step runs while the dialog is open, the time when the tree and buttons can be
            // worked; printDialog is null again once the chooser has returned.
            step(frame);
            if (print)
                frame->printButton->Click();
            else
                frame->printDialog->Close();
            return true;
        });
        // The tests pin the answers: 1 for printing the chosen set, 2 for printing the grid's
        // columns with the box unchecked, 3 for closing without printing.
        return frame->ChoosePrintColumns();
    }
};

TEST_F(PrintChooserTest, WithoutAStoredSetTheTreeIsHiddenAndGridColumnsArePrinted)
{
    // Hides tekst, which stays in the list of entries but with state 0, where the visible columns
    // get 2.
    frame->ListaGrid->Columns()->Items(1)->SetVisible(false);
    int height = 0;
    const int answer = Choose([&](Tramka_lista_frame* f) {
        EXPECT_FALSE(f->printColumnsCheck->Checked());
        EXPECT_FALSE(f->printTree->Visible());
        height = f->printDialog->ClientHeight();
        EXPECT_EQ(height, f->printColumnsCheck->Top() + f->printColumnsCheck->Height() + 10);
        // Toggled on and back off: the dialog grows to hold the tree, and the box is unchecked
        // again at print time, hence the answer 2.
        ToggleBox(f);
        EXPECT_TRUE(f->printTree->Visible());
        EXPECT_EQ(f->printDialog->ClientHeight(), f->printTree->Top() + f->printTree->Height() + 10);
        ToggleBox(f);
    });
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(frame->printColumns.size(), 3u);
    EXPECT_EQ(frame->printColumns[0].state, 2);
    EXPECT_EQ(frame->printColumns[0].width, 200);
    EXPECT_EQ(frame->printColumns[1].state, 0);
    EXPECT_EQ(frame->printDialog, nullptr);
}

TEST_F(PrintChooserTest, StoredSetComesFirstInItsOrderAndIsSavedBack)
{
    const String user = IntToStr(GetCurrentUserId());
    // The stored order, flaga before nazwa, is the reverse of the grid's, and the widths differ
    // from the designed 40 and 200, so values taken from the grid would show. The 'check' row has
    // no position and is not a column entry.
    Sql("insert into ust_form (nazwa, napis, typ, formularz, kolejnosc, id_u) values "
        "('flaga', '33', 'columns', '" + Owner() + "', 0, '" + user + "'), "
        "('nazwa', '150', 'columns', '" + Owner() + "', 1, '" + user + "'), "
        "('check', NULL, 'columns', '" + Owner() + "', NULL, '" + user + "')");
    const int answer = Choose([](Tramka_lista_frame* f) {
        EXPECT_TRUE(f->printColumnsCheck->Checked());
        EXPECT_TRUE(f->printTree->Visible());
        EXPECT_FALSE(f->printUpButton->Enabled());
    });
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(frame->printColumns.size(), 3u);
    EXPECT_EQ(frame->printColumns[0].fieldName, "flaga");
    EXPECT_EQ(frame->printColumns[0].caption, "Flaga");
    EXPECT_EQ(frame->printColumns[0].width, 33);
    EXPECT_EQ(frame->printColumns[1].fieldName, "nazwa");
    // A grid column absent from the stored set is added after the stored ones, unchecked and with
    // width 0, so the user can still choose it.
    EXPECT_EQ(frame->printColumns[2].fieldName, "tekst");
    EXPECT_EQ(frame->printColumns[2].state, 0);
    EXPECT_EQ(frame->printColumns[2].width, 0);

    // Saving must leave a single 'check' row, neither losing nor doubling it, and store only the
    // two checked columns.
    EXPECT_EQ(StoredRows(" and nazwa = 'check'"), 1);
    EXPECT_EQ(StoredRows(" and nazwa <> 'check'"), 2);
    EXPECT_EQ(SelectInt("select kolejnosc from ust_form where nazwa = 'nazwa' and formularz = '" + Owner() + "'",
                        "kolejnosc"),
              1);

    // The chosen set prints in its order with its widths.
    int fitCount = 0;
    const crystal_param job = frame->BuildReportJob(true, fitCount);
    ASSERT_EQ(job.fields.size(), 2u);
    EXPECT_EQ(job.fields[0].caption.ToString(), "Flaga");
    EXPECT_EQ(job.fields[0].width, Units(33));
    // 35 is the stored width 33 plus the 2-pixel gap, so the second column starts at 699. The
    // unchecked tekst takes no field and no space.
    EXPECT_EQ(job.fields[1].x, static_cast<int>(std::trunc(35 * kScale + 155)));
}

TEST_F(PrintChooserTest, PositionCountsUncheckedEntriesAndUncheckedBoxForgetsTheSet)
{
    Choose([](Tramka_lista_frame* f) {
        ToggleBox(f);
        // nazwa unchecked, tekst unchecked, flaga stays checked at position 2.
        PVirtualNode first = f->printTree->GetFirst();
        f->printTree->SetCheckState(first, csUncheckedNormal);
        f->printTree->SetCheckState(f->printTree->GetNext(first), csUncheckedNormal);
        // Unchecking clears the entry's width at once, before anything is saved.
        EXPECT_EQ(f->printColumns[0].width, 0);
        EXPECT_TRUE(f->printButton->Enabled());
    });
    // Only the checked flaga is stored, yet its position is 2 and not 0, because the unchecked
    // nazwa and tekst before it are counted.
    EXPECT_EQ(StoredRows(" and nazwa <> 'check'"), 1);
    EXPECT_EQ(SelectInt("select kolejnosc from ust_form where nazwa = 'flaga' and formularz = '" + Owner() + "'",
                        "kolejnosc"),
              2);

    // The set saved by the first run makes the box open checked. Printing with it unchecked
    // deletes every row of this form, the 'check' row included.
    EXPECT_EQ(Choose([](Tramka_lista_frame* f) {
                  EXPECT_TRUE(f->printColumnsCheck->Checked());
                  ToggleBox(f);
              }),
              2);
    EXPECT_EQ(StoredRows(), 0);
}

TEST_F(PrintChooserTest, ClosingTheDialogStoresNothing)
{
    // The box is ticked before closing, so there is a changed choice that could have been saved.
    EXPECT_EQ(Choose([](Tramka_lista_frame* f) { ToggleBox(f); }, false), 3);
    EXPECT_EQ(StoredRows(), 0);
}

TEST_F(PrintChooserTest, CheckingMeasuresUncheckingClearsAndButtonFollows)
{
    Choose(
        [](Tramka_lista_frame* f) {
            ToggleBox(f);
            PVirtualNode first = f->printTree->GetFirst();
            // With no entry checked there is nothing to print, so the print button goes off, and
            // the unselect button has nothing left to do.
            f->printUnselectAll->Click();
            EXPECT_FALSE(f->printButton->Enabled());
            EXPECT_FALSE(f->printUnselectAll->Enabled());
            for (const auto& entry : f->printColumns)
                EXPECT_EQ(entry.width, 0);
            // The width was cleared above, so checking the entry has to measure it anew; it also
            // moves the focus to that node.
            f->printTree->SetCheckState(first, csCheckedNormal);
            EXPECT_TRUE(f->printButton->Enabled());
            // Measured from the title and the values, plus 10, within 800.
            EXPECT_GT(f->printColumns[0].width, 10);
            EXPECT_LE(f->printColumns[0].width, 800);
            EXPECT_EQ(f->printTree->FocusedNode(), first);
        },
        false);
}

TEST_F(PrintChooserTest, MovingEntriesAndTheEnds)
{
    Choose(
        [](Tramka_lista_frame* f) {
            ToggleBox(f);
            TBaseVirtualTree* tree = f->printTree;
            PVirtualNode first = tree->GetFirst();
            ASSERT_EQ(tree->FocusedNode(), first);
            f->printUpButton->Click();  // the first stays first
            EXPECT_EQ(f->printColumns[0].fieldName, "nazwa");
            f->printDownButton->Click();
            EXPECT_EQ(f->printColumns[0].fieldName, "tekst");
            EXPECT_EQ(f->printColumns[1].fieldName, "nazwa");
            // The focus goes to the node after first and so stays with the moved entry, which lets
            // repeated clicks carry the same entry further down.
            EXPECT_EQ(tree->FocusedNode(), tree->GetNext(first));
            EXPECT_TRUE(f->printUpButton->Enabled());
            f->printDownButton->Click();
            EXPECT_EQ(f->printColumns[2].fieldName, "nazwa");
            EXPECT_FALSE(f->printDownButton->Enabled());
            f->printDownButton->Click();  // the last stays last
            EXPECT_EQ(f->printColumns[2].fieldName, "nazwa");
        },
        false);
}

TEST_F(PrintChooserTest, WidthEditorKeepsItsLimits)
{
    Choose(
        [](Tramka_lista_frame* f) {
            ToggleBox(f);
            THitInfo hit;
            hit.HitNode = f->printTree->GetFirst();
            // A click in column 2 opens the width editor for the node that was hit.
            hit.HitColumn = 2;
            f->PrintTreeNodeClick(f->printTree, hit);
            EXPECT_TRUE(f->printWidthEdit->Visible());
            EXPECT_FALSE(f->printUpButton->Enabled());
            // Above the limit of 800. The first Enter only corrects the editor to 800 and keeps it
            // open, with the entry still at 200; the second Enter takes the value over and closes
            // it.
            f->printWidthEdit->SetText("900");
            char16_t enter = u'\r';
            f->PrintWidthKeyPress(f->printWidthEdit, enter);
            EXPECT_TRUE(f->printWidthEdit->Visible());
            EXPECT_EQ(f->printWidthEdit->Value(), 800);
            EXPECT_EQ(f->printColumns[0].width, 200);
            f->PrintWidthKeyPress(f->printWidthEdit, enter);
            EXPECT_FALSE(f->printWidthEdit->Visible());
            EXPECT_EQ(f->printColumns[0].width, 800);
        },
        false);
}

}  // namespace
}  // namespace ramkatest
