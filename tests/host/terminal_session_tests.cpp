// The terminal session in front of a window of the test's own: commands act as the person would,
// and whatever the class library asks the user (message boxes, modal windows, popup menus,
// dialogs, boxes from other threads) is shown and answered by the next commands.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "terminal_session.h"
#include "vcl/vcl.h"
#include "win/clock.h"

namespace {

using host::term::SessionOptions;
using host::term::TerminalSession;

int Count(const String& text, const String& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != String::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetName("okno");
        form->SetCaption("Okno testowe");
        form->SetBounds(0, 0, 640, 480);

        Button("pytaj", "Pytaj", 0, [this] {
            boxAnswer = MessageBoxW(form->Handle(), u"Usunąć wpis?", u"Marvex", MB_YESNO | MB_ICONQUESTION);
        });
        Button("dialog", "Dialog", 1, [this] { RunModalDialog(); });
        Button("zapisz", "Zapisz", 2, [this] {
            TOwned<TSaveDialog> save(New<TSaveDialog>(nullptr));
            save->SetDefaultExt("csv");
            saved = save->Execute();
            savedName = save->FileName();
        });
        Button("postep", "Postęp", 4, [this] {
            // A progress window that ends itself when its work is done.
            TOwned<TForm> progress(New<TForm>(nullptr));
            progress->SetName("postep_okno");
            progress->SetCaption("Trwa usuwanie");
            TTimer* done = New<TTimer>(progress.get());
            done->SetInterval(300);
            TForm* p = progress.get();
            done->SetOnTimer([p](TObject*) { p->SetModalResult(mrOk); });
            modalResult = progress->ShowModal();
        });
        Button("watek", "Wątek", 3, [this] {
            worker = std::thread([this] { workerAnswer = MessageBoxW(nullptr, u"Z wątku", u"Marvex", MB_OKCANCEL); });
        });

        edit = New<TEdit>(form);
        edit->SetName("szukaj");
        edit->SetParent(form);
        edit->SetBounds(10, 40, 150, 21);
        edit->OnChange = [this](TObject*) { ++changes; };

        combo = New<TComboBox>(form);
        combo->SetName("rodzaj");
        combo->SetParent(form);
        combo->SetStyle(csDropDownList);
        combo->SetBounds(170, 40, 120, 21);
        for (const char* item : {"Krajowe", "Zagraniczne", "Wszystkie"})
            combo->Items()->Add(item);

        menu = New<TPopupMenu>(form);
        menu->SetName("menu_panelu");
        menu->OnPopup = [this](TObject*) { ++popups; };
        for (const char* name : {"pierwsza", "druga"}) {
            TMenuItem* item = New<TMenuItem>(menu);
            item->SetName(name);
            item->SetCaption(String("&") + name);
            item->OnClick = [this, name](TObject*) { chosen.push_back(name); };
            menu->Items()->Add(item);
        }
        panel = New<TPanel>(form);
        panel->SetName("panel");
        panel->SetParent(form);
        panel->SetBounds(300, 40, 100, 40);
        panel->SetPopupMenu(menu);

        data = New<TMemDataSet>(nullptr);
        data->FieldDefs()->Add("nazwa", ftWideString, 40);
        for (const char* name : {"Gdańsk - Gdynia", "Kraków - Warszawa", "Warszawa - Kraków", "Łódź - Wrocław"})
            data->AppendRecord({Variant(name)});
        source = New<TDataSource>(nullptr);
        source->SetDataSet(data);
        grid = New<TDBGrid>(form);
        grid->SetName("siatka");
        grid->SetParent(form);
        grid->SetBounds(10, 100, 400, 200);
        grid->SetDataSource(source);
        data->Open();

        form->Show();
    }

    void TearDown() override
    {
        if (worker.joinable())
            worker.join();
        form->Free();
        source->Free();
        data->Free();
        SetInteractionDriver(nullptr);
        Application->ProcessMessages();
        win::SetClock(nullptr);
    }

    void Button(const char* name, const char* caption, int slot, std::function<void()> onClick)
    {
        TButton* b = New<TButton>(form);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetParent(form);
        b->SetBounds(10 + slot * 80, 10, 75, 25);
        b->OnClick = [onClick](TObject*) { onClick(); };
    }

    void RunModalDialog()
    {
        TOwned<TForm> dialog(New<TForm>(nullptr));
        dialog->SetName("dlg");
        dialog->SetCaption("Dane odcinka");
        dialog->SetBounds(0, 0, 300, 200);
        TEdit* field = New<TEdit>(dialog.get());
        field->SetName("pole");
        field->SetParent(dialog.get());
        field->SetBounds(10, 10, 150, 21);
        TButton* ok = New<TButton>(dialog.get());
        ok->SetName("ok");
        ok->SetCaption("OK");
        ok->SetModalResult(mrOk);
        ok->SetParent(dialog.get());
        ok->SetBounds(10, 50, 75, 25);
        modalResult = dialog->ShowModal();
        typedInDialog = field->Text();
    }

    // The session closes the windows when it ends; each run starts with the window shown.
    int Run(const String& script)
    {
        form->Show();
        std::istringstream in(script);
        output.str("");
        SessionOptions options;
        options.script = true;
        options.echo = true;
        options.width = 100;
        TerminalSession session(in, output, options, host::ListWindowExports{});
        int rc = session.Run(false);
        errors = session.Errors();
        return rc;
    }

    String Out() const { return output.str(); }

    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TComboBox* combo = nullptr;
    TPopupMenu* menu = nullptr;
    TPanel* panel = nullptr;
    TMemDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TDBGrid* grid = nullptr;
    std::thread worker;

    std::ostringstream output;
    int errors = 0;
    int boxAnswer = 0;
    int workerAnswer = 0;
    int modalResult = -1;
    String typedInDialog;
    bool saved = false;
    String savedName;
    int changes = 0;
    int popups = 0;
    std::vector<String> chosen;
};

TEST_F(SessionTest, TheNextCommandAnswersTheMessageBoxOnScreen)
{
    EXPECT_EQ(Run("click pytaj\nanswer No\n"), 0) << Out();
    EXPECT_EQ(boxAnswer, IDNO);
    String out = Out();
    EXPECT_NE(out.find("Message box: Marvex (question)"), String::npos) << out;
    EXPECT_NE(out.find("| Usunąć wpis?"), String::npos) << out;
    EXPECT_NE(out.find("| [Yes] [No]"), String::npos) << out;
    // The screen at the start, with the box, after the box was answered, and at the end with the
    // window closed.
    EXPECT_EQ(Count(out, "Windows:"), 4) << out;
}

TEST_F(SessionTest, WhileABoxIsUpOtherCommandsAreRefused)
{
    EXPECT_EQ(Run("click pytaj\ntype szukaj abc\nanswer Maybe\nanswer 1\n"), 2);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(boxAnswer, IDYES);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_NE(Out().find("error: a message box is on screen: answer it first (answer Yes|No)"), String::npos) << Out();
    EXPECT_NE(Out().find("error: the message box has no button \"Maybe\""), String::npos) << Out();
}

TEST_F(SessionTest, AScriptEndingWithABoxOnScreenSaysNoAndFails)
{
    EXPECT_EQ(Run("click pytaj\n"), 2);
    EXPECT_EQ(boxAnswer, IDNO);
    EXPECT_NE(Out().find("error: the script ended while a message box was on screen"), String::npos) << Out();
}

TEST_F(SessionTest, AModalWindowTakesTheCommandsUntilItCloses)
{
    EXPECT_EQ(Run("click dialog\ntype pole Warszawa - Kraków\nclick ok\ntype szukaj x\n"), 0) << Out();
    EXPECT_EQ(modalResult, mrOk);
    EXPECT_EQ(typedInDialog, "Warszawa - Kraków");
    EXPECT_EQ(edit->Text(), "x");
    String out = Out();
    EXPECT_NE(out.find("2* Dane odcinka  [dlg "), String::npos) << out;
    EXPECT_NE(out.find("] modal"), String::npos) << out;
    EXPECT_NE(out.find("pole=\"Warszawa - Kraków\""), String::npos) << out;
}

TEST_F(SessionTest, QuittingCancelsTheModalWindow)
{
    EXPECT_EQ(Run("click dialog\nquit\ntype szukaj never\n"), 0) << Out();
    EXPECT_EQ(modalResult, mrCancel);
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(SessionTest, MenuItemsAreChosenFromTheOpenMenuOrThroughTheirControl)
{
    // No menu open: the panel is right-clicked and the item chosen from the menu it opens.
    EXPECT_EQ(Run("menu Druga\nclick panel right\nmenu 1\nclick panel right\nanswer Cancel\n"), 0) << Out();
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(chosen, (std::vector<String>{"druga", "pierwsza"}));
    EXPECT_NE(Out().find("Popup menu: menu_panelu"), String::npos) << Out();
    EXPECT_NE(Out().find("  2 druga: druga"), String::npos) << Out();
}

TEST_F(SessionTest, DisabledMenuItemsAreNotChosen)
{
    menu->Items()->Items(0)->SetEnabled(false);
    EXPECT_EQ(Run("menu pierwsza\nclick panel right\nmenu pierwsza\nmenu druga\n"), 2);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(chosen, (std::vector<String>{"druga"}));
}

TEST_F(SessionTest, AnItemCountsAsTheMenuSetsItWhenItOpens)
{
    menu->Items()->Items(0)->SetEnabled(false);
    menu->OnPopup = [this](TObject*) {
        menu->Items()->Items(0)->SetEnabled(true);
        menu->Items()->Items(1)->SetEnabled(false);
    };
    EXPECT_EQ(Run("menu pierwsza\nmenu druga\n"), 2);
    EXPECT_EQ(chosen, (std::vector<String>{"pierwsza"}));
    EXPECT_NE(Out().find("error: the item \"druga\" is disabled"), String::npos) << Out();
}

TEST_F(SessionTest, ACommonDialogTakesTheAnswerWithItsValue)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    String file = (folder / "lista_odcinkow").string();
    EXPECT_EQ(Run("click zapisz\nanswer OK " + file + "\n"), 0) << Out();
    EXPECT_TRUE(saved);
    EXPECT_EQ(savedName, file + ".csv");
    EXPECT_NE(Out().find("TSaveDialog: "), String::npos) << Out();

    EXPECT_EQ(Run("click zapisz\nanswer Cancel\n"), 0) << Out();
    EXPECT_FALSE(saved);
}

TEST_F(SessionTest, TypingChoosingAndKeysReachTheControls)
{
    EXPECT_EQ(Run("type szukaj Kraków\nchoose rodzaj Wszystkie\nchoose rodzaj 2\nfocus siatka\nkey Down 2\n"), 0)
        << Out();
    EXPECT_EQ(edit->Text(), "Kraków");
    EXPECT_EQ(changes, 6);  // one change for each character typed
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(data->RecNo(), 3);
    EXPECT_NE(Out().find("Focus:   siatka"), String::npos) << Out();
    EXPECT_NE(Out().find("siatka: record 3 of 4"), String::npos) << Out();
}

TEST_F(SessionTest, TypingOverAnEditReplacesItsText)
{
    edit->SetText("stary tekst");
    EXPECT_EQ(Run("type szukaj nowy\n"), 0) << Out();
    EXPECT_EQ(edit->Text(), "nowy");
    EXPECT_EQ(Run("type szukaj \"\"\n"), 0) << Out();
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(SessionTest, FailingCommandsMakeTheScriptFail)
{
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"frobnicate\n", "error: unknown command \"frobnicate\""},
        {"click nieznany\n", "error: no control \"nieznany\" on the window"},
        {"choose rodzaj Nijakie\n", "error: rodzaj has no item \"Nijakie\""},
        {"key Hyper+A\n", "error: unknown key \"Hyper+A\""},
        {"cell 9 1\n", "error: the grid shows no row 9"},
        {"close 7\n", "error: no window \"7\""},
        {"answer Yes\n", "error: there is no message box, popup menu or dialog to answer"},
        {"execute\n", "error: the module has no _Execute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), 2);
        EXPECT_NE(Out().find(c.error), String::npos) << Out();
    }
}

TEST_F(SessionTest, CommentsAndBlankLinesAreSkippedAndEveryCommandShowsTheScreen)
{
    EXPECT_EQ(Run("# the list\n\nshow\n  # indented\nfocus siatka\nhelp\n"), 0) << Out();
    String out = Out();
    EXPECT_EQ(Count(out, "\n> "), 3) << out;
    // At the start, after show, after focus and at the end; help shows its text instead.
    EXPECT_EQ(Count(out, "Windows:"), 4) << out;
    EXPECT_NE(out.find("Commands, one a line"), String::npos);
}

TEST_F(SessionTest, ClosingTheWindowHidesIt)
{
    bool closed = false;
    form->OnClose = [&](TObject*, TCloseAction& action) {
        closed = true;
        action = caHide;
    };
    EXPECT_EQ(Run("close\n"), 0) << Out();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form->Visible());
    EXPECT_NE(Out().find("Windows: none"), String::npos) << Out();
}

TEST_F(SessionTest, ABoxOfAnotherThreadIsAnsweredFromTheCommands)
{
    // The wait ends as soon as the box arrives.
    EXPECT_EQ(Run("click watek\nwait 60000\nanswer Cancel\n"), 0) << Out();
    worker.join();
    EXPECT_EQ(workerAnswer, IDCANCEL);
    EXPECT_NE(Out().find("| Z wątku"), String::npos) << Out();
}

TEST_F(SessionTest, ABoxOfAnotherThreadLeftOpenIsAnsweredWhenTheSessionEnds)
{
    EXPECT_EQ(Run("click watek\nwait 60000\n"), 0) << Out();
    worker.join();
    EXPECT_EQ(workerAnswer, IDCANCEL);
}

TEST_F(SessionTest, AModalWindowThatEndsItselfRunsWhileTheScriptWaits)
{
    std::shared_ptr<win::ManualClock> clock = win::UseManualClock();
    EXPECT_EQ(Run("click postep\nwait 5000\ntype szukaj po\n"), 0) << Out();
    EXPECT_EQ(modalResult, mrOk);
    EXPECT_EQ(edit->Text(), "po");
    EXPECT_NE(Out().find("2* Trwa usuwanie"), String::npos) << Out();
}

TEST_F(SessionTest, WaitingLetsTimersRun)
{
    std::shared_ptr<win::ManualClock> clock = win::UseManualClock();
    TOwned<TTimer> timer(New<TTimer>(nullptr));
    int ticks = 0;
    timer->SetInterval(300);
    timer->SetOnTimer([&](TObject*) { ++ticks; });
    timer->SetEnabled(true);
    EXPECT_EQ(Run("wait 1000\n"), 0) << Out();
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(false);
}

}  // namespace
