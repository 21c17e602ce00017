// Record editors opened from the list frame: the container window, the new, edit and copy
// commands in their three ways (modal, tab page, container window), reuse of an open editor,
// captions from the caption template, the resource check and the close question.
#include <algorithm>
#include <functional>

#include "hostapi/host_messages.h"
#include "ramka/pustak_child.h"
#include "ramka/szablon_edycja_form.h"
#include "ramka_fixture.h"
#include "vcl/design.h"
#include "win/process.h"

namespace {

using ramkatest::RamkaTest;

// A docked editor of a route segment's name; it fills from the list row and never saves.
class Tedytor_testowy_form : public Tszablon_edycja_form {
    KYV_CLASS(Tedytor_testowy_form, Tszablon_edycja_form)
public:
    explicit Tedytor_testowy_form(TComponent* owner)
        : Tszablon_edycja_form(owner, "wirsaki.dll", "Resstrings_IDS_Nowy", "Resstrings_IDS_Edycja")
    {
        // OnChange goes to the base form's EditChange, so text set through Type counts as an edit.
        // The tests rely on this: after Type the zapisz button is enabled and closing asks about
        // unsaved data.
        Design(nazwa, "nazwa", this, GroupBox1, [this](TQVREdit* e) {
            e->SetBounds(8, 8, 200, 21);
            e->OnChange = [this](TObject* s) { EditChange(s); };
        });
    }
    // Reads the current row of listDataSet, so the list must stand on the wanted record when the
    // editor is shown. The id taken here is what the tests expect back from GetRecordId.
    bool Wypelnij_Pola() override
    {
        recordId = listDataSet->FieldByName("id")->AsInteger();
        nazwa->SetText(listDataSet->FieldByName("nazwa")->AsString());
        return true;
    }
    bool Wyczysc_Pola() override
    {
        nazwa->SetText("");
        return true;
    }
    // Plays the user's typing; call it once the editor is open, so that the change comes after the
    // fields were filled.
    void Type(const String& text) { nazwa->SetText(text); }

    TQVREdit* nazwa = nullptr;
};

// A derived list that opens the test editor in every way and records what the frame asked of it.
class Tramka_edytory_frame : public ramkatest::Tramka_testowa_frame {
    KYV_CLASS(Tramka_edytory_frame, ramkatest::Tramka_testowa_frame)
public:
    explicit Tramka_edytory_frame(TComponent* owner) : Tramka_testowa_frame(owner)
    {
        // The token %nazwa is replaced by the row's field of that name, so a row named "A" gives
        // the edit text followed by " A".
        editorCaptionTemplate = GetResourceText("Resstrings_IDS_Edycja") + " %nazwa";
    }

    // The two modal overrides record the call and return without making a form, so a modal command
    // ends at once and leaves nothing to close.
    void NewRecordModal() override { calls.push_back("NewRecordModal"); }
    void EditRecordModal(bool copy) override { calls.push_back(copy ? "EditRecordModal copy" : "EditRecordModal"); }
    void NewRecordInTab(TTabSheet* page) override
    {
        calls.push_back("NewRecordInTab");
        Dock(page, 1);
    }
    void EditRecordInTab(TTabSheet* page, bool copy) override
    {
        calls.push_back(copy ? "EditRecordInTab copy" : "EditRecordInTab");
        Dock(page, copy ? 2 : 0);
    }
    void NewRecordInWindow(TForm* container) override
    {
        calls.push_back("NewRecordInWindow");
        Dock(container, 1);
    }
    // The call is recorded before the exception, so a failed attempt still shows in calls. With
    // failEditing or leaveEmpty the container gets no editor. The hook runs after docking, which
    // lets a test change the surroundings between one row's editor and the next row.
    void EditRecordInWindow(TForm* container, bool copy) override
    {
        calls.push_back(copy ? "EditRecordInWindow copy" : "EditRecordInWindow");
        if (failEditing)
            throw Exception("the editor could not be made");
        if (!leaveEmpty)
            Dock(container, copy ? 2 : 0);
        if (afterEditorOpened)
            afterEditorOpened();
    }
    void PrepareEditorWindow(TForm* container) override
    {
        // Counted before the base class does its work, so prepared tells how many containers the
        // frame handed over, with or without an editor inside.
        ++prepared;
        Tramka_testowa_frame::PrepareEditorWindow(container);
    }

    // Names of the opening calls in the order the frame made them, with " copy" added when the
    // copy flag was set. An empty list proves that the command reused an editor or was turned
    // away.
    std::vector<String> calls;
    bool leaveEmpty = false;
    bool failEditing = false;
    int prepared = 0;
    // Empty unless a test sets it; EditRecordInWindow tests it before calling, and the other ways
    // of opening do not use it.
    std::function<void()> afterEditorOpened;

private:
    // The modes are 0 for edit, 1 for new and 2 for copy. The parent is also the owner: that is
    // how EditorOf finds the editor among the parent's components, and why the editor is freed
    // together with its page or container. The editor gets its parent before ShowEditor runs.
    void Dock(TWinControl* parent, int mode)
    {
        auto* editor = New<Tedytor_testowy_form>(parent);
        editor->SetParent(parent);
        editor->ShowEditor(Lista, mode, true);
    }
};

// Builds a list window by hand: a form, a page control with one sheet, and the test frame on that
// sheet. The process system is a fake, so a test can set the GDI object count that the resource
// check sees. SetUp leaves the list unopened; a test calls SetUpList when it needs rows.
class EditorsTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        processes = win::UseFakeProcessSystem();
        form.reset(New<TForm>(nullptr));
        form->SetName("lista_testowa_form_2");
        form->SetCaption("Lista testowa");
        form->SetBounds(0, 0, 1000, 700);
        pages = New<TPageControl>(form.get());
        pages->SetName("PageControl1");
        pages->SetParent(form.get());
        pages->SetAlign(alClient);
        tabSheet = New<TTabSheet>(form.get());
        tabSheet->SetName("TabSheet1");
        tabSheet->SetPageControl(pages);
        // The form owns the frame while the sheet is merely its parent, so the frame can be moved
        // between the sheet and the form without changing who frees it.
        frame = New<Tramka_edytory_frame>(form.get());
        frame->SetParent(tabSheet);
        frame->SetAlign(alClient);
        list = frame->Lista;
    }
    void TearDown() override
    {
        // Containers belong to Application and would outlive the form. They go first because their
        // editors were given the frame's Lista and carry the form's address in Tag. The queue is
        // then served while the form still exists, so messages posted by the closing are not left
        // for the next test.
        for (Tpustak_child_form* c : Containers())
            c->Free();
        Application->ProcessMessages();
        form.reset();
        win::SetProcessSystem(nullptr);
        RamkaTest::TearDown();
    }

    // Set-up as the module's list window does it: editors in windows move the frame onto the form.
    void SetUpList(bool hideListTools = false)
    {
        // The flag chooses the way editors open: with hideListTools set, editorsInWindows ends up
        // false and the commands are modal. Otherwise the frame is moved from the sheet to the
        // form and containers are used.
        frame->SetUpList("wirsaki.dll", hideListTools, form->Caption(), form->Name(), false);
        ASSERT_TRUE(list->Active());
        // The open marked the current row; the tests mark their own.
        frame->ClearRowMarks();
        // Opening the list may already have told the host something; from here on, the counts in a
        // test belong to its own commands.
        host::HostMainForm()->ClearReceived();
    }
    // Returns a separate vector of pointers, so a caller may free the containers while looping
    // over it. The order is that of Application's component list, which puts an older container
    // before a newer one.
    static std::vector<Tpustak_child_form*> Containers()
    {
        std::vector<Tpustak_child_form*> out;
        for (int i = 0; i < Application->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<Tpustak_child_form*>(Application->Components(i)))
                out.push_back(c);
        return out;
    }
    // Looks at the direct components of the owner and returns the first match, or null when no
    // editor was docked there.
    static Tedytor_testowy_form* EditorOf(TComponent* owner)
    {
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto* e = dynamic_cast<Tedytor_testowy_form*>(owner->Components(i)))
                return e;
        return nullptr;
    }
    // The first `n` rows of the list: id and name.
    std::vector<std::pair<int, String>> Rows(int n)
    {
        // Walks the list itself, so the current row moves; afterwards the list stands on its first
        // row again. A test that needs another row must call Locate after this. Fewer than n pairs
        // come back when the list is shorter.
        std::vector<std::pair<int, String>> rows;
        for (list->First(); !list->Eof() && static_cast<int>(rows.size()) < n; list->Next())
            rows.emplace_back(list->FieldByName("id")->AsInteger(), list->FieldByName("nazwa")->AsString());
        list->First();
        return rows;
    }
    void Locate(int id) { ASSERT_TRUE(list->Locate("id", Variant(id), 0)); }
    // The own process with this many GDI objects: above 8500 there is no room for a window.
    void SetOwnGdiObjects(DWORD count)
    {
        // The entry is replaced under the same process id, so a test can call this repeatedly, for
        // example with 8501 to block a window and then with 8500 to allow it.
        processes->RemoveProcess(processes->CurrentProcessId());
        win::FakeProcessSystem::Process own;
        own.id = processes->CurrentProcessId();
        own.exePath = host->File("StartKYV.exe");
        own.gdiObjects = count;
        processes->AddProcess(own);
    }
    std::vector<host::ReceivedMessage> Received(UINT message) { return host::HostMainForm()->Received(message); }
    static WPARAM HandleOf(TWinControl* control) { return reinterpret_cast<WPARAM>(control->Handle()); }
    String EditText() { return GetResourceText("Resstrings_IDS_Edycja"); }
    // The caption expected on a copy: the copying text, " - ", then the text for a new record. The
    // row's name is not part of it, unlike the edit caption.
    String CopyText()
    {
        return GetResourceText("Resstrings_IDS_urbis__ramka_lista_fr__pKopiowanie") + " - " +
               GetResourceText("Resstrings_IDS_Nowy");
    }

    std::shared_ptr<win::FakeProcessSystem> processes;
    // Frees the form, and with it the page control, the sheet and the frame, when reset. The plain
    // pointers below do not own anything and are invalid after that.
    TOwned<TForm> form;
    TPageControl* pages = nullptr;
    TTabSheet* tabSheet = nullptr;
    Tramka_edytory_frame* frame = nullptr;
    TQVRADODataSet* list = nullptr;
};

// ---- the container window ----

TEST_F(EditorsTest, ContainerIsAMaximisedMdiChildThatTellsTheHostItsLife)
{
    host::HostMainForm()->ClearReceived();
    auto* container = New<Tpustak_child_form>(Application);
    EXPECT_EQ(container->Name(), "pustak_child_form");
    EXPECT_EQ(container->FormStyle(), fsMDIChild);
    EXPECT_EQ(container->WindowState(), wsMaximized);
    EXPECT_TRUE(container->Visible());
    EXPECT_EQ(container->Color(), clBtnFace);
    EXPECT_EQ(container->Font()->Name(), "Segoe UI");
    EXPECT_EQ(container->notificationId, 0);
    EXPECT_EQ(container->Editor(), nullptr);
    // Kept in a variable because the destroying message is compared with it after the container
    // has been freed.
    const WPARAM handle = HandleOf(container);

    // Created is posted; it arrives once the queue is served.
    EXPECT_TRUE(Received(WM_HOST_CHILD_CREATED).empty());
    Application->ProcessMessages();
    auto created = Received(WM_HOST_CHILD_CREATED);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].wParam, handle);
    EXPECT_EQ(created[0].lParam, 0);

    // One resized message per resize event, none for a move.
    container->SetBounds(0, 0, 700, 400);
    // The first call changes the size and so does this one, from 700 to 710 wide; the next changes
    // just the position. That makes two resized messages out of three calls.
    container->SetBounds(0, 0, 710, 400);
    container->SetBounds(5, 5, 710, 400);
    auto resized = Received(WM_HOST_CHILD_RESIZED);
    ASSERT_EQ(resized.size(), 2u);
    EXPECT_EQ(resized[1].wParam, handle);

    // Freed: destroying is sent at once, the release only when a notification id was set.
    container->Free();
    auto destroying = Received(WM_HOST_CHILD_DESTROYING);
    ASSERT_EQ(destroying.size(), 1u);
    EXPECT_EQ(destroying[0].wParam, handle);
    Application->ProcessMessages();
    EXPECT_TRUE(Received(WM_HOST_RELEASE_MODULE).empty());

    auto* notifying = New<Tpustak_child_form>(Application);
    // A nonzero id makes the container post the release message when it is freed, with the id in
    // wParam. The container above kept the default 0 and posted none.
    notifying->notificationId = 77;
    notifying->Free();
    Application->ProcessMessages();
    auto release = Received(WM_HOST_RELEASE_MODULE);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].wParam, 77u);
}

TEST_F(EditorsTest, AnEmptyContainerClosesWithoutAQuestionAndFreesItself)
{
    New<Tpustak_child_form>(Application)->Close();
    EXPECT_TRUE(driver->Boxes().empty());
    // The container is freed through the queue, so it may still be listed right after Close; look
    // for it after the messages are served.
    Application->ProcessMessages();
    EXPECT_TRUE(Containers().empty());
}

TEST_F(EditorsTest, ClosingAContainerAsksItsEditorAboutUnsavedChanges)
{
    SetUpList();
    frame->edycjaClick(nullptr);
    ASSERT_EQ(Containers().size(), 1u);
    Tpustak_child_form* container = Containers()[0];
    auto* editor = EditorOf(container);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(container->Editor(), editor);
    // Without a change there would be nothing to ask about. The enabled zapisz button confirms
    // that the editor noticed the text.
    editor->Type("zmienione");
    ASSERT_TRUE(editor->zapisz->Enabled());

    // Cancel keeps both open.
    driver->AnswerBox(IDCANCEL);
    // The answer has to be set before Close, because the question is put and answered inside that
    // call.
    container->Close();
    Application->ProcessMessages();
    ASSERT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(driver->Boxes()[0].text, GetResourceText("Resstrings_IDS_Dane_nie_zapisane"));
    ASSERT_EQ(Containers().size(), 1u);
    EXPECT_TRUE(editor->Visible());

    // No discards: the editor is closed first, then the container goes with it.
    driver->AnswerBox(IDNO);
    container->Close();
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(editor->closing);
    Application->ProcessMessages();
    EXPECT_TRUE(Containers().empty());
    // The count covers both attempts: one box for Cancel and one for No. Freeing the container
    // afterwards did not ask a third time.
    EXPECT_EQ(driver->Boxes().size(), 2u);
}

TEST_F(EditorsTest, TheHostClosesTheContainerWhenItsEditorAsks)
{
    SetUpList();
    frame->edycjaClick(nullptr);
    ASSERT_EQ(Containers().size(), 1u);
    // Nothing was typed, so the editor lets go without a box and no answer is prepared. The
    // container follows through queued messages.
    EditorOf(Containers()[0])->CloseEditor();
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_TRUE(Containers().empty());
}

// ---- the window way ----

TEST_F(EditorsTest, EditOfThreeMarkedRowsOpensThreeCaptionedContainersBetweenTheEditingMessages)
{
    SetUpList();
    EXPECT_EQ(frame->Parent(), form.get());
    const auto rows = Rows(3);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows)
        frame->rowMarks.Append(SCheck(row.first), true);
    // Both key flags are set by hand to show that the command clears them, so that keys held at
    // the click do not linger once the editors have opened.
    frame->ctrlHeld = true;
    frame->shiftHeld = true;

    frame->edycjaClick(nullptr);

    EXPECT_FALSE(frame->ctrlHeld);
    EXPECT_FALSE(frame->shiftHeld);
    EXPECT_FALSE(frame->busy);
    const auto containers = Containers();
    ASSERT_EQ(containers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* editor = EditorOf(containers[i]);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetRecordId(), rows[i].first);
        EXPECT_EQ(editor->GetMode(), 0);
        EXPECT_EQ(containers[i]->Caption(), EditText() + " " + rows[i].second);
        // Both carry the list's window, through which the editor finds the list frame.
        EXPECT_EQ(containers[i]->Tag, reinterpret_cast<NativeInt>(form.get()));
        EXPECT_EQ(editor->Tag, reinterpret_cast<NativeInt>(form.get()));
    }
    EXPECT_EQ(frame->prepared, 3);

    // One 1165 before, one after, and every container's 1168 in between.
    const auto all = host::HostMainForm()->Received();
    // Positions in the host's full message list, needed because the test is about order and not
    // just number. With exactly two entries, wParam 0 opens the bracket and wParam 1 closes it.
    std::vector<std::size_t> editing;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].message == WM_HOST_LIST_EDITING)
            editing.push_back(i);
    ASSERT_EQ(editing.size(), 2u);
    EXPECT_EQ(all[editing[0]].wParam, 0u);
    EXPECT_EQ(all[editing[1]].wParam, 1u);
    for (Tpustak_child_form* container : containers) {
        int ready = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].message == WM_HOST_FORM_READY && all[i].wParam == HandleOf(container)) {
                // A ready message outside the bracket would reach the host before the editing was
                // announced or after it was declared finished.
                EXPECT_GT(i, editing[0]);
                EXPECT_LT(i, editing[1]);
                ++ready;
            }
        EXPECT_GE(ready, 2) << "the frame's and the editor's own";
    }
}

TEST_F(EditorsTest, EditOfARecordWithAnOpenEditorShowsThatWindowInstead)
{
    SetUpList();
    const auto rows = Rows(2);
    // The second row is used so that a search which ignored the id and took the first row would
    // not pass. An editor is matched by record id and mode together: the same id with mode 2 finds
    // nothing.
    Locate(rows[1].first);
    frame->edycjaClick(nullptr);
    ASSERT_EQ(Containers().size(), 1u);
    Tpustak_child_form* open = Containers()[0];
    EXPECT_EQ(Tramka_lista_frame::FindEditorWindow(form.get(), rows[1].first, 0), open);
    EXPECT_EQ(Tramka_lista_frame::FindEditorWindow(form.get(), rows[1].first, 2), nullptr);
    EXPECT_EQ(Tramka_lista_frame::FindEditorWindow(form.get(), rows[0].first, 0), nullptr);

    // Hidden first, so that being visible afterwards can only come from the command. The empty
    // calls list shows that no second editor was requested.
    open->Hide();
    frame->calls.clear();
    frame->edycjaClick(nullptr);
    EXPECT_EQ(Containers().size(), 1u);
    EXPECT_TRUE(open->Visible());
    EXPECT_TRUE(frame->calls.empty());

    // A queued record id is looked for instead of the current row's.
    Locate(rows[0].first);
    open->Hide();
    // The current row is now the first one, which has no editor. If the command went by the
    // current row it would open a second container; with the queued id it finds the hidden one.
    // The test sets the field back to 0 itself.
    frame->recordIdToOpen = rows[1].first;
    frame->edycjaClick(nullptr);
    frame->recordIdToOpen = 0;
    EXPECT_EQ(Containers().size(), 1u);
    EXPECT_TRUE(open->Visible());
}

TEST_F(EditorsTest, NewOpensATaggedContainerAndNeverSendsTheEditingMessage)
{
    SetUpList();
    frame->nowyClick(nullptr);
    ASSERT_EQ(Containers().size(), 1u);
    Tpustak_child_form* container = Containers()[0];
    auto* editor = EditorOf(container);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMode(), 1);
    EXPECT_EQ(editor->Tag, reinterpret_cast<NativeInt>(form.get()));
    EXPECT_EQ(container->Caption(), GetResourceText("Resstrings_IDS_Nowy"));
    EXPECT_EQ(frame->calls, std::vector<String>{"NewRecordInWindow"});
    EXPECT_EQ(frame->prepared, 1);
    EXPECT_TRUE(Received(WM_HOST_LIST_EDITING).empty());
    // Its creation was posted and served before the command ended.
    EXPECT_EQ(Received(WM_HOST_CHILD_CREATED).size(), 1u);
    // A second container takes a numbered name.
    frame->nowyClick(nullptr);
    ASSERT_EQ(Containers().size(), 2u);
    EXPECT_EQ(Containers()[1]->Name(), "pustak_child_form_1");
}

TEST_F(EditorsTest, CopyOpensACopyCaptionedContainerAndClosesOneLeftEmpty)
{
    SetUpList();
    frame->ShowCopyCommand(true);
    const auto rows = Rows(1);
    frame->nkopiowanieClick(nullptr);
    ASSERT_EQ(Containers().size(), 1u);
    Tpustak_child_form* container = Containers()[0];
    EXPECT_EQ(container->Caption(), CopyText());
    EXPECT_EQ(EditorOf(container)->GetMode(), 2);
    // A copy can be saved straight away, before anything is typed, whereas the edit test reaches
    // this state through Type.
    EXPECT_TRUE(EditorOf(container)->zapisz->Enabled());
    EXPECT_TRUE(Received(WM_HOST_LIST_EDITING).empty());
    const auto ready = Received(WM_HOST_FORM_READY);
    EXPECT_TRUE(std::any_of(ready.begin(), ready.end(),
                            [&](const host::ReceivedMessage& m) { return m.wParam == HandleOf(container); }));

    // A second copy of the same row is a second editor.
    frame->nkopiowanieClick(nullptr);
    // The edit command would have shown the open window again; copying opens a new one each of the
    // two times.
    EXPECT_EQ(Containers().size(), 2u);

    // The derived list made no editor: the container is prepared and closed.
    for (Tpustak_child_form* c : Containers())
        c->Free();
    // The earlier containers are gone and the counter is zeroed, so the values below describe this
    // one command. The container is closed by way of the queue, hence the serving before the last
    // check.
    frame->leaveEmpty = true;
    frame->prepared = 0;
    frame->nkopiowanieClick(nullptr);
    EXPECT_EQ(frame->prepared, 1);
    Application->ProcessMessages();
    EXPECT_TRUE(Containers().empty());
}

TEST_F(EditorsTest, ThePopupCopyItemActsOnlyWhileTheCopyCommandIsOffered)
{
    SetUpList(true);
    // The menu item is enabled in both halves of the test, so the difference in outcome comes from
    // ShowCopyCommand and not from the item's enabled state.
    frame->nkopiowanie->SetEnabled(true);
    frame->pKopiowanieClick(nullptr);
    EXPECT_TRUE(frame->calls.empty());
    frame->ShowCopyCommand(true);
    frame->nkopiowanie->SetEnabled(true);
    frame->pKopiowanieClick(nullptr);
    EXPECT_EQ(frame->calls, std::vector<String>{"EditRecordModal copy"});
}

TEST_F(EditorsTest, AFailingEditorStillEndsTheEditingForTheHost)
{
    SetUpList();
    // The exception is thrown inside EditRecordInWindow, after the host was told that editing
    // began. The closing message with wParam 1 must still follow and busy must be cleared; a busy
    // frame would refuse the close question at the end of this test.
    frame->failEditing = true;
    frame->edycjaClick(nullptr);
    const auto editing = Received(WM_HOST_LIST_EDITING);
    ASSERT_EQ(editing.size(), 2u);
    EXPECT_EQ(editing[1].wParam, 1u);
    EXPECT_FALSE(frame->busy);
    bool mayClose = true;
    frame->QueryCloseEditors(mayClose);
    EXPECT_TRUE(mayClose);
}

// ---- the modal way ----

TEST_F(EditorsTest, WithTheListToolsHiddenEveryEditorIsModal)
{
    SetUpList(true);
    EXPECT_FALSE(frame->editorsInWindows);
    frame->ShowCopyCommand(true);
    const auto rows = Rows(2);
    // Two rows are marked, yet each command is recorded once: the modal way does not open one
    // editor per marked row as the window way does.
    for (const auto& row : rows)
        frame->rowMarks.Append(SCheck(row.first), true);
    frame->nowyClick(nullptr);
    frame->edycjaClick(nullptr);
    frame->nkopiowanieClick(nullptr);
    EXPECT_EQ(frame->calls, (std::vector<String>{"NewRecordModal", "EditRecordModal", "EditRecordModal copy"}));
    EXPECT_TRUE(Containers().empty());
    // The edit command still tells the host.
    EXPECT_EQ(Received(WM_HOST_LIST_EDITING).size(), 2u);
}

// ---- the tab way ----

TEST_F(EditorsTest, OnATabSheetEditorsOpenInPagesAndAnOpenPageIsReused)
{
    SetUpList();
    // Set-up moved the frame onto its form; put it back on its page to take the tab way.
    frame->SetParent(tabSheet);
    const auto rows = Rows(2);

    frame->nowyClick(nullptr);
    // Page 0 holds the list, so the first editor lands on page 1 and the count becomes 2.
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(pages->Pages(1)->Caption(), GetResourceText("Resstrings_IDS_Nowy"));
    EXPECT_EQ(EditorOf(pages->Pages(1))->GetMode(), 1);

    Locate(rows[1].first);
    frame->edycjaClick(nullptr);
    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(pages->Pages(2)->Caption(), EditText() + " " + rows[1].second);
    // The result is a page index, and 0 doubles as "not found" because that page is the list's
    // own.
    EXPECT_EQ(frame->FindEditorPage(rows[1].first, 0), 2);
    EXPECT_EQ(frame->FindEditorPage(rows[0].first, 0), 0);

    // The same row again activates its page.
    pages->SetActivePageIndex(0);
    frame->edycjaClick(nullptr);
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePageIndex(), 2);

    // A hidden tab is not looked into.
    pages->Pages(2)->SetTabVisible(false);
    EXPECT_EQ(frame->FindEditorPage(rows[1].first, 0), 0);
    // Shown again because the close question further down expects this page's editor to be asked.
    pages->Pages(2)->SetTabVisible(true);

    frame->ShowCopyCommand(true);
    frame->nkopiowanieClick(nullptr);
    ASSERT_EQ(pages->PageCount(), 4);
    EXPECT_EQ(pages->Pages(3)->Caption(), CopyText());
    EXPECT_TRUE(Containers().empty());
    EXPECT_EQ(frame->calls,
              (std::vector<String>{"NewRecordInTab", "EditRecordInTab", "EditRecordInTab copy"}));

    // The close question goes through the pages' editors; a refusal keeps the window.
    EditorOf(pages->Pages(2))->Type("zmienione");
    // The copy's page was opened after page 2. Finding page 2 active after the refusal shows that
    // the frame brought forward the editor that objected.
    driver->AnswerBox(IDCANCEL);
    bool mayClose = true;
    frame->QueryCloseEditors(mayClose);
    EXPECT_FALSE(mayClose);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
}

// ---- the resource check ----

TEST_F(EditorsTest, NoRoomForAnotherWindowOpensNothingAndSaysSo)
{
    SetUpList();
    // One above the limit of 8500. New and edit each show one box and stop before any container or
    // opening call is made.
    SetOwnGdiObjects(8501);
    frame->nowyClick(nullptr);
    frame->edycjaClick(nullptr);
    EXPECT_TRUE(Containers().empty());
    EXPECT_TRUE(frame->calls.empty());
    const auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, GetResourceText("Resstrings_IDS_limit_zakladek"));
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    // The edit command still told the host both times.
    EXPECT_EQ(Received(WM_HOST_LIST_EDITING).size(), 2u);

    // Exactly 8500 is still allowed, so the check is "greater than" and not "at least".
    SetOwnGdiObjects(8500);
    frame->nowyClick(nullptr);
    EXPECT_EQ(Containers().size(), 1u);
}

TEST_F(EditorsTest, RowsBeforeAFailedResourceCheckKeepTheirEditors)
{
    SetUpList();
    const auto rows = Rows(3);
    for (const auto& row : rows)
        frame->rowMarks.Append(SCheck(row.first), true);
    // The count jumps as soon as the first row's editor is docked, so the check fails for the
    // second row. The single box shows that the loop stops there instead of going on to the third
    // row and complaining again.
    frame->afterEditorOpened = [this] { SetOwnGdiObjects(9000); };
    frame->edycjaClick(nullptr);
    ASSERT_EQ(Containers().size(), 1u);
    EXPECT_EQ(EditorOf(Containers()[0])->GetRecordId(), rows[0].first);
    EXPECT_EQ(driver->Boxes().size(), 1u);
    EXPECT_FALSE(frame->busy);
}

// ---- the close question ----

TEST_F(EditorsTest, ARefusingEditorWindowKeepsTheListWindowOpenAndIsShown)
{
    SetUpList();
    bool mayClose = true;
    frame->QueryCloseEditors(mayClose);
    EXPECT_TRUE(mayClose);

    const auto rows = Rows(2);
    for (const auto& row : rows)
        frame->rowMarks.Append(SCheck(row.first), true);
    frame->edycjaClick(nullptr);
    const auto containers = Containers();
    ASSERT_EQ(containers.size(), 2u);
    // Just the second of the two editors has unsaved text, so one box is expected. Its window is
    // hidden to show that the frame brings a refusing editor back into view.
    EditorOf(containers[1])->Type("niezapisane");
    containers[1]->Hide();

    driver->AnswerBox(IDCANCEL);
    frame->QueryCloseEditors(mayClose);
    EXPECT_FALSE(mayClose);
    EXPECT_TRUE(containers[1]->Visible());
    EXPECT_EQ(driver->Boxes().size(), 1u);

    // Once the editor lets go, the list window may close.
    driver->AnswerBox(IDNO);
    // The refusal above left the flag false, so it is set to true again before the next question.
    mayClose = true;
    frame->QueryCloseEditors(mayClose);
    EXPECT_TRUE(mayClose);

    // While the frame works through its rows it refuses at once.
    frame->busy = true;
    // No answer is prepared, because a busy frame refuses without asking any editor; the box count
    // at the end stays at 2.
    frame->QueryCloseEditors(mayClose);
    EXPECT_FALSE(mayClose);
    frame->busy = false;

    // Modal editors are not the frame's to ask: the answer stays as it came.
    frame->editorsInWindows = false;
    // This editor now has unsaved text and would ask if the frame went through the containers. The
    // unchanged answer and the count of 2 show that it was left alone.
    EditorOf(containers[0])->Type("niezapisane");
    mayClose = true;
    frame->QueryCloseEditors(mayClose);
    EXPECT_TRUE(mayClose);
    EXPECT_EQ(driver->Boxes().size(), 2u);
}

// ---- captions ----

struct CaptionCase {
    const char* name;
    // Field names follow a percent sign, as in "Edycja %nazwa".
    const char* captionTemplate;
    const char* expected;  // {nazwa} and {skad} stand for the row's texts
    bool logged;
};

TEST_F(EditorsTest, CaptionTemplatesExpandTheirFieldTokens)
{
    SetUpList();
    Locate(Rows(1)[0].first);
    // The expected captions are built from the row's real texts, so the cases do not depend on
    // particular test data.
    const String nazwa = list->FieldByName("nazwa")->AsString();
    const String skad = list->FieldByName("skad")->AsString();
    // In "%nazwa (%skad)" the first token ends at the blank and is replaced. The second runs to
    // the end of the text and so includes the bracket: there is no field "skad)", it becomes empty
    // text, and the failure is logged. What remains is the name followed by " (".
    const CaptionCase cases[] = {
        {"one token", "Edycja %nazwa", "Edycja {nazwa}", false},
        {"a token runs to the next blank", "%nazwa (%skad)", "{nazwa} (", true},
        {"a token repeated", "%nazwa / %nazwa", "{nazwa} / {nazwa}", false},
        {"a line feed ends a token", "%nazwa\n%skad", "{nazwa}\n{skad}", false},
        {"no tokens", "Edycja", "Edycja", false},
        {"a missing field", "Edycja %brak", "Edycja ", true},
    };
    // Puts the row's texts in place of the markers; 7 and 6 are the lengths of "{nazwa}" and
    // "{skad}". The search restarts from the beginning after a replacement, so the row's texts
    // must not contain the markers themselves.
    auto expand = [&](String text) {
        for (std::size_t at; (at = text.find("{nazwa}")) != String::npos;)
            text.replace(at, 7, nazwa);
        for (std::size_t at; (at = text.find("{skad}")) != String::npos;)
            text.replace(at, 6, skad);
        return text;
    };
    for (const CaptionCase& c : cases) {
        // The log is emptied before each case, so an entry found below was written by that case
        // and not by an earlier one.
        host->Write("debug.log", "");
        EXPECT_EQ(frame->ZwrocTekstOpis(c.captionTemplate, list), expand(c.expected)) << c.name;
        const bool logged =
            host->Read("debug.log").find("CATCH | Tramka_lista_frame::ZwrocTekstOpis") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << c.name;
    }

    // The frame's own template, for the current row and on a control.
    EXPECT_EQ(frame->GetRecordCaption(list), EditText() + " " + nazwa);
    TOwned<TForm> target(New<TForm>(nullptr));
    frame->SetEditorCaption(target.get());
    EXPECT_EQ(target->Caption(), EditText() + " " + nazwa);

    // The record number appended on request.
    frame->appendRecordNumber = true;
    // The id is added after a blank even though the template has no token: a record with id 5
    // would give "Edycja 5".
    EXPECT_EQ(frame->ZwrocTekstOpis("Edycja", list), "Edycja " + list->FieldByName("id")->AsString());
}

TEST_F(EditorsTest, AFieldTextHoldingATokenIsNotExpandedAgain)
{
    // Runs before the list is opened, so the rows are loaded with the new text.
    Sql("update szablon_trasy set nazwa = '100% %nazwa %skad' where id_sztr = 1");
    SetUpList();
    Locate(1);
    const String skad = list->FieldByName("skad")->AsString();
    // The name itself holds both tokens and a lone percent sign. They must come through as plain
    // text while the template's own %skad is replaced; scanning the result again would expand the
    // inserted tokens, and %nazwa would bring itself back each time.
    EXPECT_EQ(frame->ZwrocTekstOpis("%nazwa - %skad", list), "100% %nazwa %skad - " + skad);
}

}  // namespace
