// The common dialogs through the scripted driver (answered, cancelled, checked answers asking
// again) and the simple message dialogs as message boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vcl/dialogs.h"
#include "vcl/scripted_driver.h"
#include "vcl/typinfo.h"

namespace fs = std::filesystem;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        Application->SetTitle("Marvex");
        dir = fs::temp_directory_path() / ("kyv-dialogs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        folder = dir.string() + "/";
    }
    void TearDown() override
    {
        SetInteractionDriver(nullptr);
        fs::remove_all(dir);
    }
    void Touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
    // The user types `name` into the file dialog and confirms.
    void AnswerFile(const String& name)
    {
        driver->AnswerDialog([name](TCommonDialog* d) {
            static_cast<TOpenDialog*>(d)->SetFileName(name);
            return true;
        });
    }

    std::shared_ptr<TScriptedDriver> driver;
    fs::path dir;
    std::string folder;
};

TEST_F(DialogTest, ASaveDialogCompletesTheNameWithTheFolderAndTheExtensionOfTheChosenFilter)
{
    struct Case {
        int filterIndex;
        const char* typed;
        std::string expected;
    } cases[] = {
        {1, "lista", folder + "lista.csv"},
        {2, "lista", folder + "lista.html"},
        {1, "lista.txt", folder + "lista.txt"},
        {2, "/abs/zestaw", "/abs/zestaw.html"},
        {3, "lista", folder + "lista.csv"},  // no such filter: the default extension
    };
    for (const Case& c : cases) {
        TOwned<TSaveDialog> sd(New<TSaveDialog>(nullptr));
        sd->SetDefaultExt("csv");
        sd->SetFilter("Tekst rozdzielony średnikami (csv)|*.csv|Strona internetowa (html)|*.html");
        sd->SetFilterIndex(c.filterIndex);
        sd->SetInitialDir(folder);
        AnswerFile(c.typed);
        ASSERT_TRUE(sd->Execute()) << c.typed;
        EXPECT_EQ(sd->FileName(), c.expected) << c.typed;
        ASSERT_EQ(sd->Files()->Count(), 1);
        EXPECT_EQ(sd->Files()->Get(0), c.expected);
    }
    auto shown = driver->Dialogs();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].className, "TSaveDialog");
    EXPECT_EQ(shown[0].title, "Save As");
    EXPECT_TRUE(shown[0].answered);
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(DialogTest, ACancelledDialogLeavesTheProposedNameAndIsRecordedAsUnanswered)
{
    TOwned<TSaveDialog> sd(New<TSaveDialog>(nullptr));
    sd->SetTitle("Zapisz listę");
    sd->SetFileName("Trasy 2026");
    std::vector<String> events;
    sd->OnShow = [&](TObject*) { events.push_back("show"); };
    sd->OnClose = [&](TObject*) { events.push_back("close"); };
    // What the driver sees is the proposal.
    String proposed;
    driver->AnswerDialog([&](TCommonDialog* d) {
        proposed = static_cast<TSaveDialog*>(d)->FileName();
        return false;
    });
    EXPECT_FALSE(sd->Execute());
    EXPECT_EQ(proposed, "Trasy 2026");
    EXPECT_FALSE(sd->Execute());  // nothing scripted: cancelled
    EXPECT_EQ(sd->FileName(), "Trasy 2026");
    auto shown = driver->Dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Zapisz listę");
    EXPECT_TRUE(shown[0].answered);
    EXPECT_FALSE(shown[1].answered);
    EXPECT_EQ(events, (std::vector<String>{"show", "close", "show", "close"}));
    EXPECT_EQ(driver->PendingSteps(), 0);
}

TEST_F(DialogTest, TheOverwritePromptAsksAndANoAsksForAnotherName)
{
    Touch("lista.csv");
    TOwned<TSaveDialog> sd(New<TSaveDialog>(nullptr));
    sd->SetDefaultExt("csv");
    sd->SetOptions(ofOverwritePrompt | ofEnableSizing);
    AnswerFile(folder + "lista.csv");
    driver->AnswerBox(IDNO);
    AnswerFile(folder + "nowa");
    ASSERT_TRUE(sd->Execute());
    EXPECT_EQ(sd->FileName(), folder + "nowa.csv");
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "lista.csv already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes[0].caption, "Save As");
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(driver->Dialogs().size(), 2u);

    // Yes takes the existing file; without the option nobody asks.
    driver->Clear();
    AnswerFile(folder + "lista.csv");
    driver->AnswerBox(IDYES);
    ASSERT_TRUE(sd->Execute());
    EXPECT_EQ(sd->FileName(), folder + "lista.csv");
    sd->SetOptions(ofEnableSizing);
    AnswerFile(folder + "lista.csv");
    ASSERT_TRUE(sd->Execute());
    EXPECT_EQ(driver->Boxes().size(), 1u);
}

TEST_F(DialogTest, AnOpenDialogThatNeedsAnExistingFileWarnsAndAsksAgain)
{
    Touch("plan.pdf");
    TOwned<TOpenDialog> od(New<TOpenDialog>(nullptr));
    od->SetOptions(ofFileMustExist | ofPathMustExist | ofHideReadOnly);
    od->SetFilter("PDF|*.pdf|Wszystkie|*.*");
    AnswerFile(folder + "brak.pdf");
    AnswerFile(folder + "plan.pdf");
    ASSERT_TRUE(od->Execute());
    EXPECT_EQ(od->FileName(), folder + "plan.pdf");
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "brak.pdf\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(boxes[0].caption, "Open");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONWARNING);

    // A missing folder is named first; a user who then gives up cancels the dialog.
    driver->Clear();
    AnswerFile(folder + "nie_ma/plan.pdf");
    EXPECT_FALSE(od->Execute());
    ASSERT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(driver->Boxes()[0].text, "plan.pdf\nPath does not exist.\nCheck the path and try again.");
    EXPECT_EQ(od->FileName(), folder + "plan.pdf");
    EXPECT_EQ(driver->Dialogs().size(), 2u);
}

TEST_F(DialogTest, SeveralChosenFilesAndAnExtensionOtherThanTheDefault)
{
    Touch("a.jpg");
    Touch("b.bmp");
    TOwned<TOpenDialog> od(New<TOpenDialog>(nullptr));
    od->SetOptions(ofAllowMultiSelect | ofFileMustExist);
    od->SetDefaultExt(".jpg");
    od->SetInitialDir(folder);
    EXPECT_EQ(od->DefaultExt(), "jpg");
    driver->AnswerDialog([](TCommonDialog* d) {
        auto* open = static_cast<TOpenDialog*>(d);
        open->Files()->Add("a.jpg");
        open->Files()->Add("b.bmp");
        return true;
    });
    ASSERT_TRUE(od->Execute());
    ASSERT_EQ(od->Files()->Count(), 2);
    EXPECT_EQ(od->Files()->Get(1), folder + "b.bmp");
    EXPECT_EQ(od->FileName(), folder + "a.jpg");
    EXPECT_FALSE(od->Options() & ofExtensionDifferent);
    AnswerFile("b.bmp");
    ASSERT_TRUE(od->Execute());
    EXPECT_TRUE(od->Options() & ofExtensionDifferent);
}

TEST_F(DialogTest, TheColourDialogReturnsTheChosenColour)
{
    TOwned<TColorDialog> cd(New<TColorDialog>(nullptr));
    cd->SetColor(clRed);
    TColor proposed = clNone;
    driver->AnswerDialog([&](TCommonDialog* d) {
        auto* colour = static_cast<TColorDialog*>(d);
        proposed = colour->Color();
        colour->SetColor(0x00FF8000);
        return true;
    });
    ASSERT_TRUE(cd->Execute());
    EXPECT_EQ(proposed, clRed);
    EXPECT_EQ(cd->Color(), 0x00FF8000);
    EXPECT_FALSE(cd->Execute());
    EXPECT_EQ(cd->Color(), 0x00FF8000);
    ASSERT_EQ(driver->Dialogs().size(), 2u);
    EXPECT_EQ(driver->Dialogs()[0].className, "TColorDialog");
    EXPECT_EQ(driver->Dialogs()[0].title, "Color");
}

TEST_F(DialogTest, ShowMessageIsABoxWithTheApplicationsTitleAndAnOkButton)
{
    ShowMessage("Wybierz odcinek trasy.");
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Wybierz odcinek trasy.");
    EXPECT_EQ(boxes[0].caption, "Marvex");
    EXPECT_EQ(boxes[0].flags, MB_OK);
    EXPECT_EQ(boxes[0].owner, Application->Handle());
}

TEST_F(DialogTest, MessageDlgTitlesByTypeAndAnswersWithTheButtonsModalResult)
{
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int answer;
        const char* caption;
        UINT flags;
        int result;
    } cases[] = {
        {mtWarning, mbOKCancel, IDCANCEL, "Warning", MB_OKCANCEL | MB_ICONWARNING, mrCancel},
        {mtError, MsgDlgButtons({mbOK}), IDOK, "Error", MB_OK | MB_ICONERROR, mrOk},
        {mtInformation, MsgDlgButtons({mbOK}), IDOK, "Information", MB_ICONINFORMATION, mrOk},
        {mtConfirmation, mbYesNoCancel, IDNO, "Confirm", MB_YESNOCANCEL | MB_ICONQUESTION, mrNo},
        {mtCustom, MsgDlgButtons({mbYes, mbNo}), IDYES, "Marvex", MB_YESNO, mrYes},
        {mtWarning, mbAbortRetryIgnore, IDRETRY, "Warning", MB_ABORTRETRYIGNORE | MB_ICONWARNING, mrRetry},
        {mtCustom, MsgDlgButtons({mbRetry, mbCancel}), IDRETRY, "Marvex", MB_RETRYCANCEL, mrRetry},
    };
    for (const Case& c : cases) {
        driver->Clear();
        driver->AnswerBox(c.answer);
        EXPECT_EQ(MessageDlg("Tekst", c.type, c.buttons), c.result) << c.caption;
        ASSERT_EQ(driver->Boxes().size(), 1u);
        EXPECT_EQ(driver->Boxes()[0].caption, c.caption);
        EXPECT_EQ(driver->Boxes()[0].flags, c.flags) << c.caption;
    }
    driver->Clear();
    EXPECT_THROW(MessageDlg("Tekst", mtCustom, MsgDlgButtons({mbYes, mbAll})), EInvalidOperation);
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(DialogTest, TheFileDialogsPropertiesAreSetByName)
{
    TOwned<TSaveDialog> sd(New<TSaveDialog>(nullptr));
    SetPropValue(sd.get(), "DefaultExt", "csv");
    SetPropValue(sd.get(), "Filter", "Tekst|*.csv");
    SetPropValue(sd.get(), "FilterIndex", "1");
    EXPECT_EQ(sd->DefaultExt(), "csv");
    EXPECT_EQ(sd->Filter(), "Tekst|*.csv");
    EXPECT_EQ(sd->FilterPatterns(1), "*.csv");
    EXPECT_EQ(sd->FilterPatterns(2), "");
    EXPECT_EQ(sd->Options(), ofHideReadOnly | ofEnableSizing);
    EXPECT_THROW(SetPropValue(sd.get(), "FilterIndex", "pierwszy"), EConvertError);
    TOwned<TColorDialog> cd(New<TColorDialog>(nullptr));
    SetPropValue(cd.get(), "Color", "clYellow");
    EXPECT_EQ(cd->Color(), clYellow);
}

}  // namespace
