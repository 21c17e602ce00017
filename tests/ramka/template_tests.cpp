// The edit-form template through a small derived editor of route segment names that saves with
// the host's real "PZapSzablTrasy;1": construction, the three modes, modal and docked showing,
// saving and its return codes, the unsaved-changes question, navigation over the list, keyboard
// shortcuts, the session rows and the attached-documents image.
#include <algorithm>
#include <functional>

#include "ado/adodb.h"
#include "hostapi/host_messages.h"
#include "ramka/szablon_edycja_form.h"
#include "ramka_fixture.h"
#include "vcl/design.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;

// Aliasing id_sztr as id is what lets the tests call Locate("id", ...) and FieldByName("id") on
// the list. The fixed order decides what "next" and "previous" mean, so paging from 3 must land on
// 4.
constexpr const char* kListSql = "select id_sztr as id, nazwa from szablon_trasy order by id_sztr";

// The derived editor: one name edit, saved through the route segment save procedure.
class Tedycja_testowa_form : public Tszablon_edycja_form {
    KYV_CLASS(Tedycja_testowa_form, Tszablon_edycja_form)
public:
    // The base constructor has finished by the time Build() runs, so GroupBox1 and spZapisz
    // already exist. The default module name matters to the session tests, which search for rows
    // with nazwa_dll = 'wirsaki.dll'.
    explicit Tedycja_testowa_form(TComponent* owner, const String& dll = "wirsaki.dll")
        : Tszablon_edycja_form(owner, dll, "Resstrings_IDS_Nowy", "Resstrings_IDS_Edycja")
    {
        Build();
    }
    // The short constructor: no captions, translated under the dictionary module.
    struct Short {};
    // The empty Short tag only selects this overload. Without it, a lone owner argument would pick
    // the constructor above with its default module name.
    Tedycja_testowa_form(TComponent* owner, Short) : Tszablon_edycja_form(owner) { Build(); }

    // nazwa starts as nullptr and is set only in Build(), so the flag would stay false if the hook
    // ran before the derived constructor body.
    void AfterCreate() override
    {
        // Reaches the derived editor once both constructors are done.
        afterCreateSawEdit = nazwa != nullptr;
        ++afterCreateCalls;
    }
    // The row is read only after the base fill has succeeded, so a failed fill, such as an edit
    // shown without a list, never touches listDataSet. fills counts attempts, failed ones
    // included.
    bool Wypelnij_Pola() override
    {
        ++fills;
        const bool ok = Tszablon_edycja_form::Wypelnij_Pola();
        if (ok)
            nazwa->SetText(listDataSet->FieldByName("nazwa")->AsString());
        return ok;
    }
    bool Wyczysc_Pola() override
    {
        nazwa->SetText("");
        return true;
    }
    // Answering false stops a save before ZapiszZmiany is entered, so saves stays at 0.
    bool ValidateFields() override { return valid; }
    // Counts how often edits were thrown away. The tests expect it to rise when the question is
    // answered No and to stay put on Cancel.
    void DiscardChanges() override { ++discards; }
    void AfterFillFields() override { ++afterFills; }
    // The counter and the mode are recorded before the base runs, so they describe attempts.
    // Whether the save worked is read from lastSaveResult.
    bool ZapiszZmiany(int saveMode) override
    {
        ++saves;
        lastSaveMode = saveMode;
        // Opened on the procedure's own connection, so that when the procedure answers with an
        // error code the base has a live transaction to roll back.
        if (beginTransaction)
            spZapisz->Connection()->BeginTrans();
        // The base knows nothing of this editor's own columns, so each derived value has to be in
        // its parameter before the base executes the procedure.
        spZapisz->Parameters()->ParamByName("@nazwa")->SetValue(Variant(nazwa->Text()));
        return Tszablon_edycja_form::ZapiszZmiany(saveMode);
    }

    // Types a name as the user does.
    void Type(const String& text) { nazwa->SetText(text); }

    TQVREdit* nazwa = nullptr;
    TQVRDateTimePickerEdit* data = nullptr;
    bool valid = true;
    bool beginTransaction = false;
    bool afterCreateSawEdit = false;
    int afterCreateCalls = 0;
    int fills = 0;
    int discards = 0;
    int afterFills = 0;
    int saves = 0;
    // Stays -1 until the first save attempt. Afterwards it is 0 for a plain save and 1 for save
    // and close.
    int lastSaveMode = -1;

private:
    // Shared by both constructors, since neither delegates to the other. It adds the controls and
    // describes the save procedure's parameters.
    void Build()
    {
        Design(nazwa, "nazwa", this, GroupBox1, [this](TQVREdit* e) {
            e->SetBounds(8, 8, 200, 21);
            // Type() depends on this link: setting the text raises OnChange, and EditChange then
            // enables the save buttons. A field without it would change without the editor
            // noticing.
            e->OnChange = [this](TObject* s) { EditChange(s); };
        });
        // No OnChange is attached here, so the date picker test has to change nazwa first to have
        // something to save.
        Design(data, "data", this, GroupBox1, [](TQVRDateTimePickerEdit* e) { e->SetBounds(8, 40, 100, 21); });
        // The return-code test plants its results under 'PZapSzablTrasy', without the ";1" suffix.
        spZapisz->SetProcedureName("PZapSzablTrasy;1");
        TParameters* p = spZapisz->Parameters();
        // ADO expects the return value to be the first parameter in the collection, so keep this
        // line ahead of the others.
        p->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
        p->CreateParameter("@nazwa", ftWideString, pdInput, 100, Variant::Null());
        p->CreateParameter("@czy_duza", ftInteger, pdInput, 0, Variant(0));
        // Goes in as the edited record's id and comes back as the saved one, which is how a new
        // record learns its id. Keep it last: AFailingSaveShowsTheErrorAndLogsIt removes it by
        // deleting the parameter at Count() - 1.
        p->CreateParameter("@id", ftInteger, pdInputOutput, 0, Variant::Null());
    }
};

// Gives each test an open list window and one of two kinds of editor: a free-standing one held in
// editor, or a docked one owned by container.
class TemplateTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        window = std::make_unique<TestListWindow>(kListSql, false);
        window->SetUp();
        // Borrowed from the window's frame, so it is valid only while window lives. A test that
        // resets window must clear this pointer too.
        list = window->frame->Lista;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use list
        // without checking it.
        ASSERT_TRUE(list->Active());
    }
    void TearDown() override
    {
        // Clears Ctrl even when a test stopped halfway, so that the key state does not leak into
        // the next one.
        win::SetKeyDown(VK_CONTROL, false);
        // The order matters: an editor that is being destroyed may still carry out a pending
        // refresh of the list, so editors and their container go before the window that owns the
        // list.
        editor.reset();
        container.reset();
        window.reset();
        RamkaTest::TearDown();
    }

    Tedycja_testowa_form* Make(TComponent* owner = nullptr)
    {
        // The new editor is constructed before reset() frees the previous one, so two exist for a
        // moment. Pointers from an earlier Make() are dead afterwards.
        editor.reset(New<Tedycja_testowa_form>(owner));
        return editor.get();
    }
    // Docked into a container form tagged with the list's window, as the list frame does it.
    Tedycja_testowa_form* MakeDocked()
    {
        container.reset(New<TForm>(nullptr));
        container->SetName("kontener");
        container->SetBounds(0, 0, 900, 520);
        // The list window's address travels as an integer in Tag, and the editor uses it to find
        // the list frame that supplies its captions.
        container->Tag = reinterpret_cast<NativeInt>(window->form.get());
        // Owned by the container and not stored in editor, so container.reset() frees it. RunModal
        // works on editor and therefore cannot be used with a docked one.
        auto* e = New<Tedycja_testowa_form>(container.get());
        e->Tag = container->Tag;
        e->SetParent(container.get());
        return e;
    }
    // Runs the editor modally (ShowEditor) with `step` acting inside its loop.
    int RunModal(int mode, bool maySave, std::function<void(Tedycja_testowa_form*)> step)
    {
        // Without this flag, an editor that never went modal would skip every expectation inside
        // step and the test would still pass.
        bool ran = false;
        driver->OnModal("", [this, step, &ran](TCustomForm*) {
            ran = true;
            step(editor.get());
            return true;
        });
        const int result = editor->ShowEditor(list, mode, maySave);
        EXPECT_TRUE(ran) << "the editor was not shown modally";
        return result;
    }
    void Key(TWinControl* target, WORD key, bool ctrl = false)
    {
        // WM_KEYDOWN does not carry the state of Ctrl, so the simulated key state has to be set
        // before the message is dispatched and released after it.
        win::SetKeyDown(VK_CONTROL, ctrl);
        DispatchToControl(target, WM_KEYDOWN, key, 0);
        win::SetKeyDown(VK_CONTROL, false);
    }
    String NameOf(int id)
    {
        // Reads the database directly and not the open list, so it shows what was really saved
        // even while the list still holds old rows.
        return SelectText("select nazwa from szablon_trasy where id_sztr = " + IntToStr(id), "nazwa");
    }
    // The argument is pasted after "from", so it can be a table name alone or a table name with a
    // where clause.
    int Count(const String& from) { return SelectInt("select count(*) as n from " + from, "n"); }
    // The assertion only leaves this helper. When the row is missing the failure is recorded, but
    // the calling test goes on with the list where it was.
    void Locate(int id) { ASSERT_TRUE(list->Locate("id", Variant(id), 0)); }
    // Returns the boxes by value, so a stored result does not grow. Call it again after a step
    // that may show another box.
    std::vector<win::MessageBoxRequest> Boxes() { return driver->Boxes(); }

    std::unique_ptr<TestListWindow> window;
    TDataSet* list = nullptr;
    TOwned<Tedycja_testowa_form> editor;
    TOwned<TForm> container;
};

// ---- construction ----

TEST_F(TemplateTest, ConstructionBuildsTheDesignedFormAndReachesTheDerivedEditor)
{
    Tedycja_testowa_form* e = Make();
    EXPECT_EQ(e->Name(), "szablon_edycja_form");
    EXPECT_EQ(e->ClientWidth(), 894);
    EXPECT_EQ(e->ClientHeight(), 471);
    EXPECT_TRUE(e->KeyPreview());
    EXPECT_EQ(e->BorderIcons(), biSystemMenu);
    EXPECT_EQ(e->Position(), poMainFormCenter);
    EXPECT_EQ(e->zapisz_zamknij->Caption(), "Zapisz i zamknij");
    EXPECT_EQ(e->zapisz_nast->Caption(), "Zapisz i następny");
    EXPECT_EQ(e->zapisz->Parent(), e->NewToolBarFront);
    EXPECT_FALSE(e->ToolBarToDeleteInNewVer->Visible());
    // The button sits on a hidden toolbar, yet its Enabled state is still kept up to date, and the
    // navigation tests read that state.
    EXPECT_EQ(e->nastButton->Parent(), e->ToolBarToDeleteInNewVer);
    EXPECT_EQ(e->BlueButton_NewToolBarBack->Align(), alBottom);

    // One call in total, although a base and a derived constructor both ran.
    EXPECT_EQ(e->afterCreateCalls, 1);
    EXPECT_TRUE(e->afterCreateSawEdit);
    EXPECT_EQ(e->newRecordCaption, GetResourceText("Resstrings_IDS_Nowy"));
    EXPECT_EQ(e->editCaption, "Edycja");
    EXPECT_EQ(e->dllName, "wirsaki.dll");
    // On by default, so a test of the delayed list refresh must switch it off before saving.
    EXPECT_TRUE(e->refreshAfterSave);
    // Hidden until linkedFilesTable names a table and the editor is shown, as the documents tests
    // do.
    EXPECT_FALSE(e->bPowiazPliki->Visible());
    EXPECT_EQ(e->bPowiazPliki->Hint(), GetResourceText("Resstrings_IDS_powiaz_pliki"));
    EXPECT_EQ(e->NewToolBarFrontAdditional->Images(), FindHostImageList("ilToBaSzEdycjiNewStd"));
    EXPECT_EQ(e->smallButtonsImages, FindHostImageList("SmallButtonsImageList"));
    EXPECT_EQ(e->languageId, GetUserLanguageId());
    // The data components are on the host's connection.
    EXPECT_EQ(e->spZapisz->Connection(), GetHostConnection());
    EXPECT_EQ(e->listDataSet, nullptr);
}

TEST_F(TemplateTest, ShortConstructorLeavesCaptionsEmpty)
{
    editor.reset(New<Tedycja_testowa_form>(nullptr, Tedycja_testowa_form::Short{}));
    EXPECT_TRUE(editor->dllName.empty());
    EXPECT_TRUE(editor->newRecordCaption.empty());
    EXPECT_TRUE(editor->editCaption.empty());
    // The hook is called once here too, whichever constructor built the form.
    EXPECT_EQ(editor->afterCreateCalls, 1);
}

TEST_F(TemplateTest, AlternativeColourSchemeRecoloursTheBarsByConstructor)
{
    // Has to precede Make(), because the colours are chosen while the form is being constructed.
    SetVariant(3);
    Tedycja_testowa_form* e = Make();
    EXPECT_EQ(e->NewToolBarFrontAdditional->GradientStartColor(), 14801369);
    EXPECT_EQ(e->NewToolBarFront->GradientEndColor(), 14801369);
    EXPECT_EQ(e->BlueButton_NewToolBarBack->Color(), 14801369);

    TOwned<Tedycja_testowa_form> shortOne(New<Tedycja_testowa_form>(nullptr, Tedycja_testowa_form::Short{}));
    EXPECT_EQ(shortOne->NewToolBarFrontAdditional->GradientEndColor(), 14801369);
    // The two constructors recolour different bars. After the short one the front bar's gradient
    // start and the button bar do not have 14801369, while the additional bar does.
    EXPECT_EQ(shortOne->NewToolBarFront->GradientStartColor(), 16446961);
    EXPECT_EQ(shortOne->BlueButton_NewToolBarBack->Color(), 13679786);
}

// ---- showing and modes ----

TEST_F(TemplateTest, ShowEditorWithoutParentOrListShowsNothing)
{
    Tedycja_testowa_form* e = Make();
    // mrCancel alone does not prove that nothing was shown, since docked and successfully saved
    // modal editors return it as well. The checks below therefore look at the modal forms, the
    // fill count and visibility.
    EXPECT_EQ(e->ShowEditor(nullptr, 0, true), mrCancel);
    EXPECT_TRUE(driver->ModalForms().empty());
    EXPECT_EQ(e->fills, 0);
    EXPECT_FALSE(e->Visible());
}

TEST_F(TemplateTest, ModalEditFillsTheRowAndSavesAnUpdate)
{
    // ShowEditor edits the row the list stands on, so the list has to be positioned before the
    // editor is run.
    Locate(3);
    Make();
    bool checked = false;
    const int result = RunModal(0, true, [&](Tedycja_testowa_form* e) {
        EXPECT_EQ(e->GetRecordId(), 3);
        EXPECT_EQ(e->GetMode(), 0);
        EXPECT_EQ(e->nazwa->Text(), "Warszawa - Poznań");
        EXPECT_EQ(e->Caption(), "Edycja");
        // The fill sets nazwa through the same SetText as a user's change, so this also checks
        // that loading a record does not count as an edit.
        EXPECT_FALSE(e->zapisz->Enabled());
        EXPECT_FALSE(e->zapisz_zamknij->Enabled());
        // Record 3 has neighbours on both sides, so both directions are open.
        EXPECT_TRUE(e->poprzButton->Enabled());
        EXPECT_TRUE(e->nastButton->Enabled());
        e->Type("Warszawa - Poznań (A2)");
        EXPECT_TRUE(e->zapisz->Enabled());
        EXPECT_TRUE(e->zapisz_nast->Enabled());
        e->zapisz_zamknij->Click();
        checked = true;
    });
    EXPECT_TRUE(checked);
    // Saving and closing still ends with mrCancel, so callers cannot learn from the result whether
    // anything was saved.
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(editor->lastSaveMode, 1);
    EXPECT_TRUE(editor->lastSaveResult);
    EXPECT_EQ(NameOf(3), "Warszawa - Poznań (A2)");
    // The list was reopened and stands on the saved record.
    EXPECT_EQ(list->FieldByName("id")->AsInteger(), 3);
    EXPECT_EQ(list->FieldByName("nazwa")->AsString(), "Warszawa - Poznań (A2)");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TemplateTest, CopyStartsUnsavedAndSavesANewRecordThenEdits)
{
    Locate(2);
    const int before = Count("szablon_trasy");
    Make();
    RunModal(2, true, [&](Tedycja_testowa_form* e) {
        EXPECT_EQ(e->copySourceId, 2);
        EXPECT_EQ(e->nazwa->Text(), "Kraków - Warszawa");
        // A copy can be saved before anything is typed, because the copied values themselves are
        // not stored yet.
        EXPECT_TRUE(e->zapisz->Enabled());
        EXPECT_FALSE(e->poprzButton->Enabled());
        EXPECT_FALSE(e->nastButton->Enabled());
        EXPECT_EQ(e->Caption(), GetResourceText("Resstrings_IDS_urbis__ramka_lista_fr__pKopiowanie") + " - " +
                                    GetResourceText("Resstrings_IDS_Nowy"));
        e->zapisz->Click();
        EXPECT_EQ(e->lastSaveMode, 0);
        // The first save turns copy mode 2 into edit mode 0, so the editor now stands on the new
        // record and no longer on the source.
        EXPECT_EQ(e->GetMode(), 0);
        EXPECT_FALSE(e->zapisz->Enabled());
        e->CloseEditor();
    });
    EXPECT_EQ(Count("szablon_trasy"), before + 1);
    const int newId = editor->GetRecordId();
    EXPECT_EQ(newId, SelectInt("select max(id_sztr) as m from szablon_trasy", "m"));
    EXPECT_EQ(NameOf(newId), "Kraków - Warszawa");
    // The source row keeps its name. Together with the count going up by one, this shows an insert
    // and not an update of record 2.
    EXPECT_EQ(NameOf(2), "Kraków - Warszawa");
    EXPECT_EQ(list->FieldByName("id")->AsInteger(), newId);
}

TEST_F(TemplateTest, NewRecordModalAnswersTheSavedIdOrZero)
{
    Make();
    // Scripted by hand because RunModal goes through ShowEditor, while this test needs the id
    // returned by ShowNewRecordModal.
    driver->OnModal("", [this](TCustomForm*) {
        EXPECT_EQ(editor->GetMode(), 1);
        EXPECT_EQ(editor->Caption(), GetResourceText("Resstrings_IDS_Nowy"));
        EXPECT_FALSE(editor->zapisz->Enabled());
        editor->Type("Opole - Nysa");
        // Saves but leaves the editor open. Nothing is unsaved when CloseEditor follows, so no
        // question needs an answer.
        Key(editor.get(), 'S', true);
        editor->CloseEditor();
        return true;
    });
    const int id = editor->ShowNewRecordModal();
    EXPECT_EQ(id, SelectInt("select max(id_sztr) as m from szablon_trasy", "m"));
    EXPECT_EQ(NameOf(id), "Opole - Nysa");
    // A first save switches the caption to the edit caption (no list frame found: no Tag).
    EXPECT_EQ(editor->Caption(), "Edycja");

    Make();
    // Queued before the editor is shown, because the question appears inside CloseEditor and needs
    // its answer ready.
    driver->AnswerBox(IDNO);
    driver->OnModal("", [this](TCustomForm*) {
        editor->Type("nigdy zapisany");
        editor->CloseEditor();
        return true;
    });
    // Zero tells the caller that no record was created, so it must not be used as an id.
    EXPECT_EQ(editor->ShowNewRecordModal(), 0);
    EXPECT_EQ(Count("szablon_trasy where nazwa = 'nigdy zapisany'"), 0);
    EXPECT_EQ(editor->discards, 1);
}

TEST_F(TemplateTest, WithoutRightsChangesNeverEnableSaving)
{
    Locate(1);
    Make();
    RunModal(0, false, [&](Tedycja_testowa_form* e) {
        // Passing false for maySave is what leaves rights at 0.
        EXPECT_EQ(e->rights, 0);
        e->Type("zmiana");
        EXPECT_FALSE(e->zapisz->Enabled());
        // Calls the handler directly, since a disabled button would not get there. The handler has
        // to refuse by itself.
        e->zapiszClickFunk();
        EXPECT_EQ(e->saves, 0);
        e->CloseEditor();
    });
    EXPECT_EQ(NameOf(1), "Warszawa - Kraków");
    // The text did change, but without rights it never counted as unsaved, so closing asks
    // nothing.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TemplateTest, DockedEditorFillsItsContainerAndTellsTheHost)
{
    Locate(5);
    Tedycja_testowa_form* e = MakeDocked();
    // Drops whatever creating the container sent, so the messages checked below come from
    // ShowEditor.
    host::HostMainForm()->ClearReceived();
    // A docked editor returns at once and stays open. The mrCancel here does not mean that it was
    // closed.
    EXPECT_EQ(e->ShowEditor(list, 0, true), mrCancel);
    EXPECT_TRUE(driver->ModalForms().empty());
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Align(), alClient);
    EXPECT_EQ(e->BorderStyle(), bsNone);
    EXPECT_EQ(e->Position(), poDesigned);
    EXPECT_EQ(e->GetRecordId(), 5);
    EXPECT_EQ(e->nazwa->Text(), "Warszawa - Gdańsk");
    EXPECT_EQ(e->Width(), container->ClientWidth());
    // The list frame of the tagged list window captions the editor and its container.
    EXPECT_EQ(e->Caption(), window->frame->GetRecordCaption(list));
    EXPECT_EQ(container->Caption(), e->Caption());
    const auto ready = host::HostMainForm()->Received(WM_HOST_FORM_READY);
    ASSERT_FALSE(ready.empty());
    // The host is given the container's handle and not the editor's, because the container is the
    // window it manages.
    EXPECT_EQ(ready.back().wParam, reinterpret_cast<WPARAM>(container->Handle()));

    // Closing goes through the host, which closes the container.
    host::HostMainForm()->ClearReceived();
    e->CloseEditor();
    e->CloseEditor();  // the close guard holds a second request back
    // Delivers messages that are still queued, so the count below would also catch a second close
    // request that had been posted.
    Application->ProcessMessages();
    const auto close = host::HostMainForm()->Received(WM_HOST_CLOSE_CONTAINER);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].wParam, reinterpret_cast<WPARAM>(container->Handle()));
}

TEST_F(TemplateTest, NewRecordInContainerCaptionsTheContainer)
{
    Tedycja_testowa_form* e = MakeDocked();
    e->ShowEditor(list, 1, true);
    // Mode 1 ignores the list's current row, even though an open list was passed in.
    EXPECT_EQ(e->GetRecordId(), 0);
    EXPECT_EQ(e->Caption(), GetResourceText("Resstrings_IDS_Nowy"));
    EXPECT_EQ(container->Caption(), GetResourceText("Resstrings_IDS_Nowy"));
}

TEST_F(TemplateTest, StaleListWindowTagIsNotFollowed)
{
    Locate(5);
    Tedycja_testowa_form* e = MakeDocked();
    window.reset();  // the list's window is gone, its Tag stays
    list = nullptr;
    // The Tag still holds the address of a destroyed form. Looking for the list frame must notice
    // this and fall back to the editor's own caption, here and in the direct UpdateCaption() call.
    e->ShowEditor(nullptr, 1, true);
    e->UpdateCaption();
    EXPECT_EQ(e->Caption(), GetResourceText("Resstrings_IDS_Nowy"));
}

TEST_F(TemplateTest, ATallEditorOutsideAContainerHasItsButtonBarOnTop)
{
    Locate(1);
    Make();
    // As tall as the screen, so a bar at the bottom could end up out of reach. The constructor's
    // alBottom has to become alTop.
    editor->SetHeight(Screen->Height());
    RunModal(0, true, [](Tedycja_testowa_form* e) { e->CloseEditor(); });
    EXPECT_EQ(editor->BlueButton_NewToolBarBack->Align(), alTop);
}

TEST_F(TemplateTest, InATabPageTheEditorFindsOpenPagesAndClosesItsPage)
{
    TestListWindow tabbed(kListSql, true, "lista_zakladki_form_3");
    tabbed.SetUp();
    // Set-up moves a list with editors in windows onto its form; this one keeps its page.
    tabbed.frame->SetParent(tabbed.tabSheet);
    TDataSet* tabList = tabbed.frame->Lista;
    ASSERT_TRUE(tabList->Locate("id", Variant(3), 0));
    // Moves the shared list to the row, then opens an editor on its own page. The page owns the
    // editor and the form owns the page, so nothing here needs freeing.
    auto openPage = [&](int id) {
        EXPECT_TRUE(tabList->Locate("id", Variant(id), 0));
        auto* page = New<TTabSheet>(tabbed.form.get());
        page->SetPageControl(tabbed.pages);
        auto* e = New<Tedycja_testowa_form>(page);
        e->SetParent(page);
        e->ShowEditor(tabList, 0, true);
        return e;
    };
    // The order counts: opening 3 last leaves the list on 3, so the first Page Down goes to 4 and
    // the second meets the page already open for 5.
    Tedycja_testowa_form* second = openPage(5);
    Tedycja_testowa_form* first = openPage(3);
    EXPECT_EQ(first->GetRecordId(), 3);
    EXPECT_EQ(first->Align(), alClient);

    // Next: record 4 has no page yet, so this editor reloads it.
    Key(first, VK_NEXT);
    EXPECT_EQ(first->GetRecordId(), 4);
    // Next again: record 5 is open on another page, which is brought forward instead.
    Key(first, VK_NEXT);
    // Still 4, because the editor that found the other page must not load record 5 a second time.
    EXPECT_EQ(first->GetRecordId(), 4);
    EXPECT_EQ(tabbed.pages->ActivePage(), second->Parent());

    // Closing takes the page out of the page control and shows the list's page.
    TTabSheet* page = static_cast<TTabSheet*>(first->Parent());
    const int pagesBefore = tabbed.pages->PageCount();
    first->Close();
    EXPECT_EQ(tabbed.pages->PageCount(), pagesBefore - 1);
    // The page pointer was taken before Close(), since first->Parent() is null by now.
    EXPECT_EQ(page->PageControl(), nullptr);
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(tabbed.pages->ActivePageIndex(), 0);
    EXPECT_TRUE(first->closing);
}

TEST_F(TemplateTest, ClosingAContainedEditorClosesTheEditorsItOwnsWithoutAsking)
{
    Locate(2);
    Tedycja_testowa_form* e = MakeDocked();
    e->ShowEditor(list, 0, true);
    // Owned by e, and that ownership is how the closing editor finds it.
    auto* inner = New<Tedycja_testowa_form>(e);
    // Show() bypasses ShowEditor, which would have set the rights. At 0, typing below would not
    // enable saving and there would be no unsaved change to test.
    inner->rights = 1;
    // Shown without a list, its edit-mode fill fails and is logged, not a crash.
    inner->Show();
    EXPECT_NE(host->Read("debug.log").find("CATCH | Tszablon_edycja_form::Wypelnij_Pola"), std::string::npos);
    inner->Type("niezapisane");
    ASSERT_TRUE(inner->zapisz->Enabled());
    e->Close();
    EXPECT_FALSE(inner->Visible());
    // The inner change is dropped along with the window, so nothing is left that could raise the
    // question later.
    EXPECT_FALSE(inner->zapisz->Enabled());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TemplateTest, AFreedEditorDoesItsPendingListRefresh)
{
    Locate(6);
    Tedycja_testowa_form* e = MakeDocked();
    e->refreshAfterSave = false;
    e->ShowEditor(list, 0, true);
    e->Type("Gdynia - Hel");
    e->zapisz->Click();
    // The save reached the database, but the list still shows the old name because the refresh was
    // put off.
    EXPECT_EQ(list->FieldByName("nazwa")->AsString(), "Gdańsk - Gdynia");
    // Frees the editor without closing it first, so the refresh has to happen during destruction,
    // while the list is still open.
    container.reset();
    EXPECT_EQ(list->FieldByName("id")->AsInteger(), 6);
    EXPECT_EQ(list->FieldByName("nazwa")->AsString(), "Gdynia - Hel");
}

TEST_F(TemplateTest, TheWheelScrollsTheEditorAndATopLevelParentLosesItsHint)
{
    Tedycja_testowa_form* e = MakeDocked();
    container->SetHint("podpowiedz");
    TControlScrollBar& bar = e->szablonEdycjaScrollBox->VertScrollBar();
    auto wheel = [&](short delta) {
        // The wheel delta belongs in the high word of wParam. Casting to WORD first stops sign
        // extension: -120 becomes 0xFF88, and the shift gives 0xFF880000 with nothing set above
        // it.
        return DispatchToControl(e, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16, 0);
    };
    // A result of 1 means that the editor handled the wheel itself. One notch down moves the bar
    // by 25.
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_EQ(bar.Position, 25);
    EXPECT_TRUE(container->Hint().empty());
    wheel(-120);
    EXPECT_EQ(bar.Position, 50);
    wheel(120);
    wheel(120);
    // From 50, two notches up reach 0 and this third one must stop there and not go negative.
    wheel(120);
    EXPECT_EQ(bar.Position, 0);
    // Without a scroll bar the wheel goes on to the form's own handling.
    bar.Visible = false;
    EXPECT_EQ(wheel(-120), 0);
    EXPECT_EQ(bar.Position, 25);
}

// ---- saving and its results ----

struct TReturnCodeCase {
    const char* name;
    // The value the procedure is made to return, planted in kyv_wynik_procedury before each case.
    int code;
    const char* textKey;  // "" for the save-error message
};

TEST_F(TemplateTest, ProcedureReturnCodesShowTheirMessageAndKeepChangesUnsaved)
{
    const TReturnCodeCase cases[] = {
        {"record deleted meanwhile", 101, "Resstrings_IDS_Rekord_usuniety"},
        {"synchronisation pending", 102, "Resstrings_IDS_nie_mozna_zapisac_do_synchr"},
        {"any other error", 547, ""},
    };
    for (const TReturnCodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the boxes of the previous case, since each case expects exactly two of its own.
        driver->Clear();
        // Clears the previous case's planted result, so that only one row decides what the
        // procedure returns.
        Sql("delete from kyv_wynik_procedury");
        Sql("insert into kyv_wynik_procedury (procedura, wynik) values ('PZapSzablTrasy', " + IntToStr(c.code) + ")");
        Locate(4);
        Make();
        editor->beginTransaction = true;
        RunModal(0, true, [&](Tedycja_testowa_form* e) {
            e->Type("nie zapisze sie");
            e->zapisz->Click();
            EXPECT_FALSE(e->lastSaveResult);
            EXPECT_TRUE(e->zapisz->Enabled());
            EXPECT_EQ(e->GetRecordId(), 4);
            // The editor's own transaction was rolled back.
            EXPECT_FALSE(GetHostConnection()->InTransaction());
            // Queued only after the save has shown its message, so this No is meant for the
            // closing question.
            driver->AnswerBox(IDNO);
            e->CloseEditor();
        });
        const auto boxes = Boxes();
        // The first box is the save's message and the second is the unsaved-changes question,
        // which appears because the failed save left the change pending.
        ASSERT_EQ(boxes.size(), 2u);
        const String expected = *c.textKey ? GetResourceText(c.textKey) : FormatSaveErrorMessage(c.code);
        EXPECT_EQ(boxes[0].text, expected);
        if (*c.textKey) {
            EXPECT_EQ(boxes[0].owner, editor->Handle());
        }
        EXPECT_EQ(NameOf(4), "Poznań - Berlin");
    }
}

TEST_F(TemplateTest, AFailingSaveShowsTheErrorAndLogsIt)
{
    Locate(1);
    Make();
    // Without its "@id" the save cannot even start.
    TParameters* params = editor->spZapisz->Parameters();
    // Relies on Build() creating "@id" last.
    params->Delete(params->Count() - 1);
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        e->Type("awaria");
        e->zapisz->Click();
        EXPECT_FALSE(e->lastSaveResult);
        EXPECT_TRUE(e->zapisz->Enabled());
        driver->AnswerBox(IDNO);
        e->CloseEditor();
    });
    ASSERT_EQ(Boxes().size(), 2u);
    // Code 0 stands in the message because the procedure never ran and so returned no code of its
    // own.
    EXPECT_EQ(Boxes()[0].text, FormatSaveErrorMessage(0));
    EXPECT_EQ(NameOf(1), "Warszawa - Kraków");
    const std::string log = host->Read("debug.log");
    EXPECT_NE(log.find("Zapis zmian | Tszablon_edycja_form::ZapiszZmiany"), std::string::npos);
}

TEST_F(TemplateTest, AFailedProcedureCallKeepsTheChangesUnsaved)
{
    Locate(1);
    Make();
    // The procedure has no such parameter: the call fails in the database layer.
    editor->spZapisz->Parameters()->CreateParameter("@nie_ma", ftInteger, pdInput, 0, Variant(1));
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        e->Type("awaria");
        e->zapisz->Click();
        EXPECT_FALSE(e->lastSaveResult);
        EXPECT_TRUE(e->zapisz->Enabled());
        // A failed call must not overwrite the record id, or the next attempt would save under
        // another id.
        EXPECT_EQ(e->GetRecordId(), 1);
        driver->AnswerBox(IDNO);
        e->CloseEditor();
    });
    EXPECT_EQ(NameOf(1), "Warszawa - Kraków");
}

TEST_F(TemplateTest, FailedValidationLeavesEverythingAsItWas)
{
    Locate(1);
    Make();
    editor->valid = false;
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        e->Type("zle");
        e->zapisz->Click();
        // Validation comes before ZapiszZmiany, so not even an attempt is counted. The change
        // stays pending, which is why closing needs an answer.
        EXPECT_EQ(e->saves, 0);
        EXPECT_TRUE(e->zapisz->Enabled());
        driver->AnswerBox(IDNO);
        e->CloseEditor();
    });
    EXPECT_EQ(NameOf(1), "Warszawa - Kraków");
}

TEST_F(TemplateTest, RefreshWaitsUntilCloseWhenNotAfterEachSave)
{
    Locate(6);
    Make();
    editor->refreshAfterSave = false;
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        e->Type("Gdańsk - Sopot");
        e->zapisz->Click();
        EXPECT_TRUE(e->listRefreshPending);
        // The list keeps its old row until the editor closes, though the database already has the
        // new name.
        EXPECT_EQ(list->FieldByName("nazwa")->AsString(), "Gdańsk - Gdynia");
        e->CloseEditor();
    });
    EXPECT_FALSE(editor->listRefreshPending);
    EXPECT_EQ(list->FieldByName("id")->AsInteger(), 6);
    EXPECT_EQ(list->FieldByName("nazwa")->AsString(), "Gdańsk - Sopot");
}

TEST_F(TemplateTest, RefreshHandlerReplacesReopeningTheList)
{
    Locate(7);
    Make();
    int handled = 0;
    editor->refreshHandler = [&](Tszablon_edycja_form* e) {
        EXPECT_EQ(e, editor.get());
        ++handled;
    };
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        e->Type("Łódź - Opole");
        e->zapisz->Click();
        e->CloseEditor();
    });
    // One save gives one call, and closing adds no second one.
    EXPECT_EQ(handled, 1);
    // This handler does not touch the list, so the old name proves that the default reopening was
    // skipped.
    EXPECT_EQ(list->FieldByName("nazwa")->AsString(), "Łódź - Wrocław");
}

// ---- the unsaved-changes question ----

TEST_F(TemplateTest, ClosingWithUnsavedChangesAsks)
{
    Locate(1);
    Make();
    // Cancel keeps the editor open with its close guard cleared; No discards and closes.
    driver->OnModal("", [this](TCustomForm*) {
        editor->Type("pytanie");
        driver->AnswerBox(IDCANCEL);
        editor->CloseEditor();
        return true;
    });
    driver->OnModal("", [this](TCustomForm*) {
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_FALSE(editor->closeGuard);
        // After Cancel the modal result must be back to mrNone, or the modal loop would end with
        // the change unsaved. The second script runs in that same, still open form.
        EXPECT_EQ(editor->ModalResult(), mrNone);
        EXPECT_TRUE(editor->zapisz->Enabled());
        driver->AnswerBox(IDNO);
        editor->CloseEditor();
        return true;
    });
    editor->ShowEditor(list, 0, true);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].flags, 35u);
    EXPECT_EQ(Boxes()[0].owner, editor->Handle());
    EXPECT_EQ(Boxes()[0].text, GetResourceText("Resstrings_IDS_Dane_nie_zapisane"));
    // Cancel and No were each answered once, and only the No discarded anything.
    EXPECT_EQ(editor->discards, 1);
    EXPECT_TRUE(driver->ModalForms().back().scripted);
    EXPECT_EQ(NameOf(1), "Warszawa - Kraków");

    // Yes saves and closes.
    driver->Clear();
    // A fresh editor, because the earlier one was closed with its changes discarded.
    Make();
    driver->AnswerBox(IDYES);
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        e->Type("zapisane przy zamknieciu");
        e->CloseEditor();
    });
    EXPECT_EQ(NameOf(1), "zapisane przy zamknieciu");
    // Only the question appears. A second box would mean that the save had failed.
    EXPECT_EQ(Boxes().size(), 1u);
}

// ---- navigation ----

TEST_F(TemplateTest, NavigationFollowsTheListPositionAndMode)
{
    Make();
    list->First();
    // The editor is never shown here. Its public fields are set by hand so that UpdateNavigation
    // can be tested one condition at a time.
    editor->listDataSet = list;
    editor->UpdateNavigation();
    EXPECT_FALSE(editor->poprzButton->Enabled());
    EXPECT_TRUE(editor->nastButton->Enabled());
    list->Last();
    editor->UpdateNavigation();
    EXPECT_TRUE(editor->poprzButton->Enabled());
    EXPECT_FALSE(editor->nastButton->Enabled());
    // Steps off the last row, where both buttons would be enabled in edit mode, so the mode alone
    // can be what disables them below.
    list->Prior();
    for (int mode : {1, 2}) {
        editor->mode = mode;
        editor->UpdateNavigation();
        EXPECT_FALSE(editor->poprzButton->Enabled());
        EXPECT_FALSE(editor->nastButton->Enabled());
    }
    editor->mode = 0;
    editor->navigationOff = true;
    editor->UpdateNavigation();
    EXPECT_FALSE(editor->poprzButton->Enabled());
    list->Close();
    // Cleared again so that the closed list is the only remaining reason for the button to be
    // disabled.
    editor->navigationOff = false;
    editor->UpdateNavigation();
    EXPECT_FALSE(editor->nastButton->Enabled());
}

TEST_F(TemplateTest, PageDownAndUpMoveTheListAndReload)
{
    Locate(3);
    Make();
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        Key(e, VK_NEXT);
        EXPECT_EQ(e->GetRecordId(), 4);
        EXPECT_EQ(e->nazwa->Text(), "Poznań - Berlin");
        Key(e, VK_PRIOR);
        // The path so far is 3, 4, 3, 2, with no question because nothing was changed.
        Key(e, VK_PRIOR);
        EXPECT_EQ(e->GetRecordId(), 2);
        // Unsaved changes: Cancel stays on the record.
        e->Type("zmiana");
        driver->AnswerBox(IDCANCEL);
        Key(e, VK_NEXT);
        EXPECT_EQ(e->GetRecordId(), 2);
        // The question comes before the list moves. Otherwise the list and the editor would stand
        // on different records after Cancel.
        EXPECT_EQ(list->FieldByName("id")->AsInteger(), 2);
        // No: discards and moves on.
        driver->AnswerBox(IDNO);
        Key(e, VK_NEXT);
        EXPECT_EQ(e->GetRecordId(), 3);
        EXPECT_FALSE(e->zapisz->Enabled());
        e->CloseEditor();
    });
    EXPECT_EQ(NameOf(2), "Kraków - Warszawa");
    // Only the No counts; the Cancel before it discarded nothing.
    EXPECT_EQ(editor->discards, 1);
}

TEST_F(TemplateTest, NavigationToARecordOpenInAnotherContainerShowsThatOne)
{
    // FindSubordinateForms asks the host, which knows no container windows here: the editor
    // reloads itself with the list frame's caption for the new row.
    Locate(8);
    Tedycja_testowa_form* e = MakeDocked();
    e->ShowEditor(list, 0, true);
    Key(e, VK_NEXT);
    EXPECT_EQ(e->GetRecordId(), 9);
    EXPECT_EQ(container->Caption(), window->frame->GetRecordCaption(list));
}

// ---- keyboard ----

TEST_F(TemplateTest, SaveShortcutsActOnlyWithChanges)
{
    Locate(9);
    Make();
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        Key(e, 'S', true);
        EXPECT_EQ(e->saves, 0);
        // Ctrl+N without changes starts a new record.
        Key(e, 'N', true);
        // Moving to a new record did not save anything, which the total of one save after the next
        // Ctrl+N confirms.
        EXPECT_EQ(e->GetMode(), 1);
        EXPECT_EQ(e->GetRecordId(), 0);
        EXPECT_EQ(e->nazwa->Text(), "");
        e->Type("Kraków - Tarnów");
        // Ctrl+N with changes saves and starts the next new record.
        Key(e, 'N', true);
        EXPECT_EQ(e->saves, 1);
        EXPECT_EQ(e->GetMode(), 1);
        e->Type("Tarnów - Rzeszów");
        // Saves and closes, so the modal loop ends without a call to CloseEditor.
        Key(e, 'W', true);
    });
    EXPECT_EQ(editor->saves, 2);
    EXPECT_EQ(Count("szablon_trasy where nazwa in ('Kraków - Tarnów', 'Tarnów - Rzeszów')"), 2);
    EXPECT_EQ(driver->ModalForms().back().scripted, true);
}

TEST_F(TemplateTest, ADatePickerInTheMiddleOfTypingHoldsTheSaveBack)
{
    Locate(10);
    Make();
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        // There must be a change to save, otherwise Ctrl+S would be ignored for that reason and
        // the picker would not be tested.
        e->Type("Szczecin - Police");
        e->data->SetFocus();
        DispatchToControl(e->data, WM_CHAR, '1', 0);
        ASSERT_EQ(e->data->State(), dpsEditing);
        Key(e->data, 'S', true);
        // The first Ctrl+S is used up ending the picker's editing, so a half-typed date is not
        // saved. The second one saves.
        EXPECT_EQ(e->saves, 0);
        EXPECT_NE(e->data->State(), dpsEditing);
        Key(e->data, 'S', true);
        EXPECT_EQ(e->saves, 1);
        e->CloseEditor();
    });
    EXPECT_EQ(NameOf(10), "Szczecin - Police");
}

TEST_F(TemplateTest, EscClosesUnlessTheEditorKeepsIt)
{
    Locate(1);
    Make();
    editor->escDoesNotClose = true;
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        Key(e, VK_ESCAPE);
        EXPECT_EQ(e->ModalResult(), mrNone);
        // A derived control's Esc closes all the same.
        WORD key = VK_ESCAPE;
        e->SzablonKeyDown(e->nazwa, key, 0);
        // The key is passed by reference, and setting it to 0 marks it as handled so that no other
        // control acts on it.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(e->ModalResult(), mrCancel);
    });
    EXPECT_TRUE(driver->ModalForms().back().scripted);
}

// ---- session rows ----

struct TSessionCase {
    const char* name;
    bool saveOnClosing;
    bool save;
    // The row survives only when both settings are on. Either one alone still deletes it.
    bool deletedOnClose;
};

TEST_F(TemplateTest, SessionRowIsRecordedOnFillAndDeletedOnCloseUnlessKept)
{
    const TSessionCase cases[] = {
        {"no keep settings", false, false, true},
        {"only one keep setting", true, false, true},
        {"both keep settings", true, true, false},
    };
    const String user = IntToStr(GetCurrentUserId());
    for (const TSessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case keeps its row by design, so each pass starts by emptying the table.
        Sql("delete from sesja");
        SetSwitch("cb_run_session", "True");
        SetSwitch("cb_save_session_closing", c.saveOnClosing ? "True" : "False");
        SetSwitch("cb_save_session", c.save ? "True" : "False");
        Locate(11);
        Make();
        // The id matches the Locate above and the module name is the default of the constructor
        // that Make() uses.
        const String row = "sesja where nazwa_dll = 'wirsaki.dll' and id_ = 11 and id_u = " + user;
        RunModal(0, true, [&](Tedycja_testowa_form* e) {
            // Already recorded when step starts, because the fill happens before the modal loop.
            EXPECT_EQ(Count(row), 1);
            // Filling again records no second row.
            e->PrepareForMode();
            EXPECT_EQ(Count(row), 1);
            e->CloseEditor();
        });
        EXPECT_EQ(Count(row), c.deletedOnClose ? 0 : 1);
    }
}

TEST_F(TemplateTest, SessionRowsQuoteTheModuleName)
{
    SetSwitch("cb_run_session", "True");
    Locate(12);
    editor.reset(New<Tedycja_testowa_form>(nullptr, String("o'brien.dll")));
    RunModal(0, true, [&](Tedycja_testowa_form*) {
        // The apostrophe is doubled for SQL, so the stored value is o'brien.dll. An unquoted name
        // would end the literal early and break the statement.
        EXPECT_EQ(Count("sesja where nazwa_dll = 'o''brien.dll' and id_ = 12"), 1);
        editor->CloseEditor();
    });
    // The delete on close must quote the name in the same way, or the row would be left behind.
    EXPECT_EQ(Count("sesja where nazwa_dll = 'o''brien.dll'"), 0);
}

TEST_F(TemplateTest, WithoutTheSessionSwitchNoRowIsWritten)
{
    Sql("delete from sesja");
    Locate(12);
    Make();
    RunModal(0, true, [](Tedycja_testowa_form* e) { e->CloseEditor(); });
    EXPECT_EQ(Count("sesja"), 0);
}

// ---- attached documents ----

TEST_F(TemplateTest, DocumentsButtonShowsWhetherTheRecordHasDocuments)
{
    Locate(5);
    Make();
    editor->linkedFilesTable = "szablon_trasy";
    // Documents are linked by a table number and a record id. Here 62 goes with szablon_trasy and
    // 5 is the record being edited.
    Sql("insert into dokument_plik (tabela, id_, sciezka) values (62, 5, 'KYV\\trasa.pdf')");
    RunModal(0, true, [&](Tedycja_testowa_form* e) {
        EXPECT_TRUE(e->bPowiazPliki->Visible());
        EXPECT_EQ(e->bPowiazPliki->ImageIndex(), 4);
        Key(e, VK_NEXT);
        // Image 4 means that documents exist and image 3 that there are none. Paging to record 6
        // has to recompute it.
        EXPECT_EQ(e->bPowiazPliki->ImageIndex(), 3);
        // A new record cannot have documents yet.
        Key(e, 'N', true);
        EXPECT_FALSE(e->bPowiazPliki->Enabled());
        e->Type("Nowa z dokumentami");
        Key(e, 'S', true);
        // The save has given the record an id, so documents can now be attached to it.
        EXPECT_TRUE(e->bPowiazPliki->Enabled());
        EXPECT_EQ(e->bPowiazPliki->ImageIndex(), 3);
        e->CloseEditor();
    });
}

TEST_F(TemplateTest, VehicleDocumentsCountThoseOfTableZeroToo)
{
    Make();
    editor->linkedFilesTable = "samochod";
    // Set directly because the editor is never shown. Each click below recomputes the image from
    // the database.
    editor->recordId = 5;
    editor->bPowiazPlikiClick(editor->bPowiazPliki);
    EXPECT_EQ(editor->bPowiazPliki->ImageIndex(), 4);
    Sql("delete from dokument_plik where tabela = 8");
    editor->bPowiazPlikiClick(editor->bPowiazPliki);
    // The rows under table 8 are gone, but those under table 0 still count for a vehicle. Only
    // when they are deleted as well does the image drop to 3.
    EXPECT_EQ(editor->bPowiazPliki->ImageIndex(), 4);
    Sql("delete from dokument_plik where tabela = 0");
    editor->bPowiazPlikiClick(editor->bPowiazPliki);
    EXPECT_EQ(editor->bPowiazPliki->ImageIndex(), 3);

    editor->linkedFilesTable = "";
    // Made visible first, so that the check below proves the click hid the button and not that it
    // had been hidden since construction.
    editor->bPowiazPliki->SetVisible(true);
    editor->bPowiazPlikiClick(editor->bPowiazPliki);
    EXPECT_FALSE(editor->bPowiazPliki->Visible());
}

}  // namespace
