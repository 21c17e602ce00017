// The attached-documents frame and dialog over the demo database: where documents are stored,
// set-up for a record, the list, registration of a file with the procedure's answers, the
// command states by right, and the dialog opened from the edit-form template.
#include <functional>

#include "ado/procedures.h"
#include "ramka/powiaz_pliki_form.h"
#include "ramka/szablon_edycja_form.h"
#include "ramka_fixture.h"
#include "win/sync.h"

namespace {

using ramkatest::RamkaTest;

// The switch for the documents folder is written in SetUp because the frame works out and creates
// its folders in its constructor. Make therefore comes after any change of settings, and
// SetUpFrame then ties the frame to a table and a record.
class DocumentsTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        docs = host->Path() + "dokumenty";
        SetSwitch("sciezka_dokumenty", docs);
    }
    void TearDown() override
    {
        // The frame is created without an owner, so it is freed here, before the base fixture
        // goes.
        frame.reset();
        RamkaTest::TearDown();
    }

    Tramka_powiaz_pliki_frame* Make()
    {
        frame.reset(New<Tramka_powiaz_pliki_frame>(nullptr));
        return frame.get();
    }
    std::vector<String> Entries() const
    {
        std::vector<String> texts;
        for (int i = 0; i < frame->lbListaPlikow->Count(); ++i)
            texts.push_back(frame->lbListaPlikow->Items()->Strings(i));
        return texts;
    }
    int EntryId(int index) const
    {
        // The id of the document record is kept as the object of its list item, in place of a
        // pointer.
        return static_cast<int>(ObjectInteger(frame->lbListaPlikow->Items()->GetObject(index)));
    }
    // The condition goes into the statement unchanged, so "1 = 1" counts the whole table.
    int Count(const String& where)
    {
        return SelectInt("select count(*) as n from dokument_plik where " + where, "n");
    }
    // Registers `name` as a file already in the storage folder.
    bool Register(const String& name)
    {
        // Sets what RegisterCurrentFile works from. No file is created or copied here, so the
        // tests need none on disk.
        frame->currentFileName = name;
        frame->currentPath = frame->storageFolder + "\\" + name;
        return frame->RegisterCurrentFile();
    }

    std::string docs;
    TOwned<Tramka_powiaz_pliki_frame> frame;
};

// ---- construction ----

TEST_F(DocumentsTest, StoresUnderTheActiveCompanysFolderAndCreatesIt)
{
    // Makes sure that the folder found below was created by the frame and was not there already.
    ASSERT_FALSE(DirectoryExists(docs + "/KYV"));
    Make();
    EXPECT_EQ(frame->baseFolder, docs);
    EXPECT_EQ(frame->companyFolder, "KYV");
    EXPECT_EQ(frame->storageFolder, docs + "\\KYV");
    EXPECT_TRUE(DirectoryExists(docs + "/KYV"));
    EXPECT_FALSE(frame->variant2);
    EXPECT_EQ(frame->tableNumber, 0);
    EXPECT_EQ(frame->recordId, 0);
}

TEST_F(DocumentsTest, OtherActiveCompanyGivesItsFolder)
{
    SetSwitch("aktywna_firma", "2");
    Make();
    EXPECT_EQ(frame->companyFolder, GetCompanyShortName(2));
    // An empty short name would equal an empty folder name, and the folder check would then find
    // only the documents folder itself.
    EXPECT_FALSE(frame->companyFolder.empty());
    EXPECT_TRUE(DirectoryExists(docs + "/" + frame->companyFolder));
}

TEST_F(DocumentsTest, VariantTwoStoresUnderDocumentsOfTheObjectPath)
{
    const std::string objects = host->Path() + "obiekty";
    // Adds a section for the object path to the host's settings. It must be written before Make,
    // like the variant.
    settings += "\n[Zmienne.QJ]\nsciezka_ob=" + objects + "\n";
    host->WriteSettings(settings);
    SetVariant(2);
    Make();
    EXPECT_TRUE(frame->variant2);
    EXPECT_EQ(frame->baseFolder, objects);
    // The subfolder is part of companyFolder, so it also appears in the stored path and in the
    // list entry checked below.
    EXPECT_EQ(frame->companyFolder, "KYV\\Documents");
    EXPECT_TRUE(DirectoryExists(objects + "/KYV/Documents"));

    frame->SetUpFrame("samochod", 6, 1);
    ASSERT_TRUE(Register("skan.jpg"));
    EXPECT_EQ(Count("sciezka = 'KYV\\Documents\\skan.jpg' and tabela = 8 and id_ = 6"), 1);
    EXPECT_EQ(Entries().back(), "KYV\\Documents\\skan.jpg");
}

TEST_F(DocumentsTest, TakesTranslatedTextsAndTheHostsImageLists)
{
    Make();
    EXPECT_EQ(frame->Label1->Caption(),
              GetResourceText("Resstrings_IDS_papiro__ramka_dokumenty_frame_unit__GroupBox2"));
    EXPECT_EQ(frame->bUsun->Hint(), GetResourceText("Resstrings_IDS_Szablon_usun"));
    EXPECT_EQ(frame->WyslijPlikPrzezMail->Caption(),
              GetResourceText("Resstrings_IDS_wyslij_plik_przez_mail") + " ...");
    const String filter = frame->OD1->Filter();
    // A search from position 0 that must return 0 tests for a prefix: the entry for all files has
    // to stand first in the filter.
    EXPECT_EQ(filter.rfind(GetResourceText("Resstrings_IDS_RapWszystkie") + " (*.*)|*.*|", 0), 0u) << filter;
    EXPECT_NE(filter.find(GetResourceText("Resstrings_IDS_plik_pdf")), String::npos);
    EXPECT_EQ(frame->ToolBar->Images(), FindHostImageList("ilToBaGlownyStd"));
    EXPECT_EQ(frame->ToolBar->DisabledImages(), FindHostImageList("ilToBaGlownySzare"));
    EXPECT_EQ(frame->ToolBarDodatkowy->Images(), FindHostImageList("ilToBaDodatkStd"));
    EXPECT_EQ(frame->qPliki->Connection(), GetHostConnection());
    EXPECT_EQ(frame->spZapiszPliki->Connection(), GetHostConnection());
}

TEST_F(DocumentsTest, TheMailEventExistsUnsignalled)
{
    // OpenEventW only opens an event that already exists, so a valid handle proves that someone
    // created it; this test makes no frame of its own.
    HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, u"event dravo mail");
    ASSERT_NE(event, nullptr);
    // A wait of zero milliseconds only polls: WAIT_TIMEOUT means not signalled, and the test does
    // not block.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(DocumentsTest, ExtraBarKeepsTenPixelsRightOfTheMainBar)
{
    Make();
    frame->ToolBar->SetWidth(200);
    // Called by hand, since setting a width the bar already has might raise no resize: 200 + 10
    // gives 210. The second width is set without a call, so 90 + 10 = 100 also shows that the
    // event is connected.
    frame->ToolBarResize(frame->ToolBar);
    EXPECT_EQ(frame->ToolBarDodatkowy->Left(), 210);
    frame->ToolBar->SetWidth(90);
    EXPECT_EQ(frame->ToolBarDodatkowy->Left(), 100);
}

// ---- set-up and the list ----

TEST_F(DocumentsTest, VehicleListsItsDocumentsAndThoseOfTableZero)
{
    Make();
    frame->SetUpFrame("samochod", 5, 1);
    EXPECT_EQ(frame->tableNumber, 8);
    EXPECT_EQ(frame->recordId, 5);
    // The first entry is stored under table 8 and the other under table zero, which only the
    // vehicle list includes.
    const std::vector<String> expected = {"KYV\\umowa_leasingu_DW12345.pdf", "KYV\\polisa_OC_2024.pdf"};
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(EntryId(0), 1);
    EXPECT_EQ(EntryId(1), 2);
    // The first entry is current and selected.
    EXPECT_EQ(frame->lbListaPlikow->ItemIndex(), 0);
    EXPECT_TRUE(frame->lbListaPlikow->Selected(0));
    // The query is closed once the entries are copied, so the list box does not depend on an open
    // data set.
    EXPECT_FALSE(frame->qPliki->Active());

    // Another vehicle on the same frame.
    frame->SetUpFrame("samochod", 6, 1);
    EXPECT_EQ(Entries(), std::vector<String>{"KYV\\dowod_rejestracyjny.jpg"});
    EXPECT_EQ(EntryId(0), 3);
}

TEST_F(DocumentsTest, OtherTablesDoNotListTableZero)
{
    // Of the three rows only the first fits both table 62 and record 5. The second has the right
    // record under table zero, the third the right table under another record.
    Sql("insert into dokument_plik (tabela, id_, sciezka) values (62, 5, 'KYV\\trasa.pdf')");
    Sql("insert into dokument_plik (tabela, id_, sciezka) values (0, 5, 'KYV\\obca.pdf')");
    Sql("insert into dokument_plik (tabela, id_, sciezka) values (62, 4, 'KYV\\inna.pdf')");
    Make();
    frame->SetUpFrame("szablon_trasy", 5, 1);
    EXPECT_EQ(frame->tableNumber, 62);
    EXPECT_EQ(Entries(), std::vector<String>{"KYV\\trasa.pdf"});
}

TEST_F(DocumentsTest, ReloadReplacesTheEntries)
{
    Make();
    frame->SetUpFrame("samochod", 6, 1);
    Sql("insert into dokument_plik (tabela, id_, sciezka) values (8, 6, 'KYV\\nowy.txt')");
    // Removes the one document the frame has already listed, so a reload that merely appended
    // would still show it.
    Sql("delete from dokument_plik where id_dp = 3");
    EXPECT_TRUE(frame->LoadFileList());
    EXPECT_EQ(Entries(), std::vector<String>{"KYV\\nowy.txt"});
}

TEST_F(DocumentsTest, UnsavedRecordOrUnknownTableListsAndRegistersNothing)
{
    struct Case {
        const char* table;
        int id;
    };
    for (const Case& c : {Case{"samochod", 0}, Case{"nie_ma_takiej", 5},
                          // A quote in the display name cannot widen the statement.
                          Case{"x' or tabela_slownie <> '", 5}}) {
        SCOPED_TRACE(c.table);
        Make();
        frame->SetUpFrame(c.table, c.id, 1);
        EXPECT_TRUE(Entries().empty());
        EXPECT_FALSE(frame->LoadFileList());
        // The whole table is counted, so a row written under some other table or record would be
        // noticed too.
        const int before = Count("1 = 1");
        EXPECT_FALSE(Register("plik.txt"));
        EXPECT_EQ(Count("1 = 1"), before);
        EXPECT_TRUE(Entries().empty());
    }
    EXPECT_TRUE(driver->Boxes().empty());
}

// ---- registration ----

TEST_F(DocumentsTest, RegistrationRecordsTheFileAndMakesItCurrent)
{
    Make();
    frame->SetUpFrame("samochod", 5, 1);
    // A leftover file name in the open dialog, there to show that a successful registration clears
    // it.
    frame->OD1->SetFileName("/gdzies/skan.pdf");
    ASSERT_TRUE(Register("faktura 1.pdf"));
    EXPECT_EQ(Count("sciezka = 'KYV\\faktura 1.pdf' and tabela = 8 and id_ = 5 and id_u = 1 "
                    "and podkatalog is null"),
              1);
    // The new id is read from the database, so the comparison below proves that the entry carries
    // the id given by the procedure.
    const int newId = SelectInt("select id_dp from dokument_plik where sciezka = 'KYV\\faktura 1.pdf'", "id_dp");
    ASSERT_EQ(frame->lbListaPlikow->Count(), 3);
    EXPECT_EQ(Entries()[2], "KYV\\faktura 1.pdf");
    EXPECT_EQ(EntryId(2), newId);
    EXPECT_EQ(frame->lbListaPlikow->ItemIndex(), 2);
    EXPECT_TRUE(frame->lbListaPlikow->Selected(2));
    // The list allows several selected entries, so the earlier selection has to be removed
    // explicitly when the new one becomes current.
    EXPECT_FALSE(frame->lbListaPlikow->Selected(0));
    EXPECT_EQ(frame->OD1->FileName(), "");
    EXPECT_TRUE(driver->Boxes().empty());

    // The entry shows the current path's file name under the company folder.
    frame->currentFileName = "a.txt";
    frame->currentPath = "/inny/folder/b.txt";
    ASSERT_TRUE(frame->RegisterCurrentFile());
    // The two names differ on purpose: the database stores currentFileName, here a.txt, while the
    // entry is built from currentPath and shows b.txt.
    EXPECT_EQ(Count("sciezka = 'KYV\\a.txt'"), 1);
    EXPECT_EQ(Entries().back(), "KYV\\b.txt");
}

TEST_F(DocumentsTest, RefusedRegistrationIsReportedAndTheEntryStaysUntilReload)
{
    // Codes 101 and 102 have messages of their own; 7 stands for the remaining codes, which get
    // the general save error with the number.
    struct Case {
        int code;
        String message;
    };
    const std::vector<Case> cases = {
        {101, GetResourceText("Resstrings_IDS_Rekord_usuniety")},
        {102, GetResourceText("Resstrings_IDS_nie_mozna_zapisac_do_synchr")},
        {7, FormatSaveErrorMessage(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        driver->Clear();
        Make();
        frame->SetUpFrame("samochod", 6, 1);
        // After the host's database registered its own procedures.
        ado::RegisterStoredProcedure("PZapDokPlik", [code = c.code](TProcedureCall& call) {
            // Even a refused call hands back an id, and the entry takes it over: 999 can be read
            // from the list until the reload.
            call.SetParam("@id", Variant(999));
            call.SetReturnValue(code);
        });
        EXPECT_FALSE(Register("odrzucony.pdf"));
        EXPECT_EQ(Entries().back(), "KYV\\odrzucony.pdf");
        EXPECT_EQ(EntryId(1), 999);
        const auto boxes = driver->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        // The reload goes by the database, where nothing was saved, so the refused entry
        // disappears.
        frame->LoadFileList();
        EXPECT_EQ(Entries(), std::vector<String>{"KYV\\dowod_rejestracyjny.jpg"});
    }
}

TEST_F(DocumentsTest, FailedProcedureListsNothingAndShowsTheSaveError)
{
    Make();
    frame->SetUpFrame("samochod", 6, 1);
    // Here the procedure throws instead of answering a code, so there is no id to list and the
    // entry is not added at all.
    ado::RegisterStoredProcedure("PZapDokPlik", [](TProcedureCall&) { throw Exception("zerwane"); });
    EXPECT_FALSE(Register("awaria.pdf"));
    EXPECT_EQ(Entries(), std::vector<String>{"KYV\\dowod_rejestracyjny.jpg"});
    bool shown = false;
    // Looks through the boxes instead of expecting exactly one, as the failed call may show a
    // message besides the save error.
    for (const auto& box : driver->Boxes())
        shown = shown || box.text == FormatSaveErrorMessage(0);
    EXPECT_TRUE(shown);
}

// ---- command states ----

TEST_F(DocumentsTest, RightsDecideAddingAndDeletingAnEntryTheRest)
{
    struct Case {
        int rights;
        int recordId;
        bool add, remove, copy;
    };
    // Record 5 has documents and record 4 has none. Adding depends on the right alone, copying and
    // mailing on a current entry alone, and deleting and editing on both.
    for (const Case& c : {Case{1, 5, true, true, true}, Case{0, 5, false, false, true},
                          Case{1, 4, true, false, false}, Case{0, 4, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.rights << " " << c.recordId);
        Make();
        frame->SetUpFrame("samochod", c.recordId, c.rights);
        frame->lbListaPlikowClick(nullptr);
        EXPECT_EQ(frame->bNowy->Enabled(), c.add);
        EXPECT_EQ(frame->bSkanuj->Enabled(), c.add);
        EXPECT_EQ(frame->bUsun->Enabled(), c.remove);
        EXPECT_EQ(frame->bEdycja->Enabled(), c.remove);
        EXPECT_EQ(frame->bKopiujDo->Enabled(), c.copy);
        EXPECT_EQ(frame->bWyslijPlikPrzezMail->Enabled(), c.copy);
    }
}

TEST_F(DocumentsTest, SeveralSelectedEntriesKeepTheCommandStates)
{
    Make();
    frame->SetUpFrame("samochod", 5, 1);
    ASSERT_TRUE(frame->bUsun->Enabled());
    frame->lbListaPlikow->SetSelected(1, true);
    // With one entry selected this would disable deletion at the next click. Entries 0 and 1 are
    // both selected, so the handler leaves the buttons alone and bUsun stays enabled.
    frame->rights = 0;
    frame->lbListaPlikowClick(nullptr);
    EXPECT_TRUE(frame->bUsun->Enabled());
    EXPECT_FALSE(frame->RE->Visible());
    EXPECT_FALSE(frame->ZPanel->Visible());
    EXPECT_FALSE(frame->BrakPodgladu->Visible());
}

// ---- the dialog ----

TEST_F(DocumentsTest, DialogOpensTopLeftAtItsDesignedSize)
{
    TOwned<Tpowiaz_pliki_form> dialog(New<Tpowiaz_pliki_form>(nullptr));
    EXPECT_EQ(dialog->Caption(), GetResourceText("Resstrings_IDS_papiro__ramka_dokumenty_frame_unit__tsPliki"));
    EXPECT_EQ(dialog->Left(), 0);
    EXPECT_EQ(dialog->Top(), 0);
    EXPECT_EQ(dialog->ClientWidth(), 997);
    EXPECT_EQ(dialog->ClientHeight(), 766);
    EXPECT_EQ(dialog->Position(), poDesigned);
    EXPECT_EQ(dialog->BorderIcons(), biSystemMenu);
    ASSERT_NE(dialog->ramka_powiaz_pliki_frame1, nullptr);
    EXPECT_EQ(dialog->ramka_powiaz_pliki_frame1->Name(), "ramka_powiaz_pliki_frame1");
    EXPECT_EQ(dialog->ramka_powiaz_pliki_frame1->Align(), alClient);
    // The list takes its width from the frame, which fills the client area of 997 pixels, so this
    // also checks that the alignment has been applied.
    EXPECT_EQ(dialog->ramka_powiaz_pliki_frame1->lbListaPlikow->Width(), 951);
}

TEST_F(DocumentsTest, TemplateButtonShowsTheRecordsDocumentsModally)
{
    TOwned<Tszablon_edycja_form> editor(New<Tszablon_edycja_form>(nullptr));
    editor->linkedFilesTable = "samochod";
    editor->recordId = 5;
    editor->rights = 0;
    // Filled while the dialog is open and checked afterwards, because the dialog and its frame no
    // longer exist once the click returns.
    std::vector<String> listed;
    bool readOnly = false;
    TComponent* owner = nullptr;
    // Runs while the dialog is modal and has to close it, or the click below would not return.
    driver->OnModal("powiaz_pliki_form", [&](TCustomForm* form) {
        auto* dialog = dynamic_cast<Tpowiaz_pliki_form*>(form);
        if (!dialog)
            return true;
        owner = dialog->Owner();
        Tramka_powiaz_pliki_frame* f = dialog->ramka_powiaz_pliki_frame1;
        for (int i = 0; i < f->lbListaPlikow->Count(); ++i)
            listed.push_back(f->lbListaPlikow->Items()->Strings(i));
        // With rights 0 adding and deleting are off, but copying stays possible because the first
        // entry is selected.
        readOnly = !f->bNowy->Enabled() && !f->bUsun->Enabled() && f->bKopiujDo->Enabled();
        form->Close();
        return true;
    });
    editor->bPowiazPlikiClick(editor->bPowiazPliki);
    // No step left over means that the dialog was really shown; otherwise the values collected in
    // the callback would just be their defaults.
    EXPECT_EQ(driver->PendingSteps(), 0);
    EXPECT_EQ(owner, editor.get());
    EXPECT_EQ(listed, (std::vector<String>{"KYV\\umowa_leasingu_DW12345.pdf", "KYV\\polisa_OC_2024.pdf"}));
    EXPECT_TRUE(readOnly);
    // The dialog is gone with its frame once it closed.
    EXPECT_EQ(editor->FindComponent("powiaz_pliki_form"), nullptr);
    EXPECT_EQ(editor->bPowiazPliki->ImageIndex(), 4);
}

}  // namespace
