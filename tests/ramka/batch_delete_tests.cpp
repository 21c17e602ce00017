// Deleting several records on the worker thread under the progress dialog, the dialog itself, and
// offering the attached documents of the records before the delete question.
#include <algorithm>
#include <atomic>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "ado/adodb.h"
#include "ramka/Progress_unit.h"
#include "ramka/usuwanie_watek.h"
#include "ramka_fixture.h"
#include "win/sync.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::Tramka_testowa_frame;

// Asked before the records are deleted. It is compared word for word, so a changed text in the
// frame must be changed here as well.
const String kQuestion = "Czy usunąć zaznaczone pozycje?";
const String kDeleteFailed = "Usunięcie rekordu nie powiodło sie!";
constexpr UINT kYesNo = MB_ICONQUESTION | MB_YESNO;

// The dialog that is up, looked for on the GUI thread.
TNewProgressForm* ShownDialog()
{
    // Hidden dialogs are passed over, so the result is null before the dialog is shown and after
    // it has closed, even if the object still exists.
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* dialog = dynamic_cast<TNewProgressForm*>(Screen->Forms(i)); dialog && dialog->Visible())
            return dialog;
    return nullptr;
}

// Runs on the GUI thread and returns its value; at once when called there.
template <class F>
auto OnGui(F f)
{
    // The result is created first and assigned later, so `f` must return a value of a
    // default-constructible type. That is why callers with nothing to report return 0.
    decltype(f()) result{};
    // Synchronize returns only after the lambda has run, so capturing the locals by reference
    // works. The calling thread waits, and the GUI thread must be handling messages for it to go
    // on.
    TThread::Synchronize(nullptr, [&] { result = f(); });
    return result;
}

// A route segment list whose deletion hooks record what they saw, on whichever thread runs them.
class Tramka_wsadowa_frame : public Tramka_testowa_frame {
    KYV_CLASS(Tramka_wsadowa_frame, Tramka_testowa_frame)
public:
    explicit Tramka_wsadowa_frame(TComponent* owner) : Tramka_testowa_frame(owner)
    {
        // Both delete commands are pointed at the segment table, with id_sztr as its key column,
        // before any test runs them.
        usun_rekord->Parameters()->ParamByName("@tabela")->SetValue(Variant("szablon_trasy"));
        usun_rekord->Parameters()->ParamByName("@nazwa_id")->SetValue(Variant("id_sztr"));
        usuwanie->Parameters()->ParamByName("@tabela")->SetValue(Variant("szablon_trasy"));
    }

    // Called before each record is deleted. Returning false leaves that record in place.
    bool BeforeDeleteRecord(int id) override
    {
        before.push_back(id);
        // The three flags accumulate over the calls: one call on the GUI thread turns onGuiThread
        // on for good, and one failing call turns either of the others off for good.
        onGuiThread = onGuiThread || IsGuiThread();
        busyInHooks = busyInHooks && busy;
        // Both commands must have left the host's connection and share the same other one.
        ownConnection = ownConnection && usun_rekord->Connection() != GetHostConnection() &&
                        usuwanie->Connection() == usun_rekord->Connection();
        // The caption is read through the GUI thread, since this hook runs on the worker. It
        // records what a user would see at the moment this record is about to go.
        steps.push_back(OnGui([] {
            TNewProgressForm* dialog = ShownDialog();
            return dialog ? dialog->lblDesc->Caption() : String("no dialog");
        }));
        // The id has already been added above, so a size of 1 means the first record.
        if (duringFirst && before.size() == 1)
            duringFirst();
        return refused.count(id) == 0;
    }
    void AfterDeleteBatch() override { ++batchEnds; }

    // Filled on the worker and read by the tests after the command returns. The command waits for
    // the worker to end, so no lock is needed.
    std::vector<int> before;
    std::vector<String> steps;
    bool onGuiThread = false;
    // Starts as true because the calls combine into it with "and". It would also stay true if no
    // hook ran, so the tests check `before` as well.
    bool busyInHooks = true;
    bool ownConnection = true;
    int batchEnds = 0;
    std::set<int> refused;
    // Runs on the worker inside the first hook, which holds the deletion up until it returns.
    std::function<void()> duringFirst;
};

class BatchDeleteTest : public RamkaTest {
protected:
    void TearDown() override
    {
        form.reset();
        RamkaTest::TearDown();
    }

    // Uses the real set-up, so the commands and the grid are in the state a user's list would
    // have. `frame` belongs to the form.
    void Make()
    {
        form.reset(New<TForm>(nullptr));
        form->SetName("lista_testowa_form_2");
        form->SetCaption("Lista testowa");
        form->SetBounds(0, 0, 1000, 700);
        frame = New<Tramka_wsadowa_frame>(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        frame->SetUpList("wirsaki.dll", false, form->Caption(), form->Name(), false);
        ASSERT_TRUE(frame->Lista->Active());
        // Wrapped after set-up, so the first open is not counted and `opens` is the number of
        // later reopenings. The frame's own handler still runs, as the list depends on it.
        auto frameHandler = frame->Lista->BeforeOpen;
        frame->Lista->BeforeOpen = [this, frameHandler](TDataSet* dataSet) {
            ++opens;
            frameHandler(dataSet);
        };
    }
    void Select(std::initializer_list<int> ids)
    {
        // Old marks are cleared first, so one test can select several times without the selections
        // adding up.
        frame->rowMarks.UncheckAll();
        for (int id : ids)
            frame->rowMarks.Mark(SCheck(id));
    }
    // Gives the id of the row the list should return to once `id` is deleted. It moves the cursor
    // there as a side effect. For the first row Prior has nowhere to go and the result would be
    // `id` itself.
    int RowBefore(int id)
    {
        EXPECT_TRUE(LocateById(frame->Lista, id, "id"));
        frame->Lista->Prior();
        return frame->Lista->FieldByName("id")->AsInteger();
    }
    void UseRight(bool granted)
    {
        // The changed text is kept in `settings`, and the key survives the replacement, so a later
        // call can switch the right back.
        settings = std::regex_replace(settings, std::regex("upr_usun_rekord_powiaz=\\w+"),
                                      std::string("upr_usun_rekord_powiaz=") + (granted ? "True" : "False"));
        host->WriteSettings(settings);
    }
    // `sql` is whatever follows "from", so a table name alone counts all its rows and a "where"
    // part may be added.
    static int Count(const String& sql) { return SelectInt("select count(*) as n from " + sql, "n"); }
    static bool SegmentExists(int id) { return Count("szablon_trasy where id_sztr = " + IntToStr(id)) == 1; }
    std::vector<String> BoxTexts() const
    {
        std::vector<String> texts;
        for (const auto& box : driver->Boxes())
            texts.push_back(box.text);
        return texts;
    }

    // Shared body of the three cancel tests: `closeBox` picks the way of cancelling,
    // `firstRefused` makes the hook refuse record 3.
    void CancelDuringTheFirst(bool closeBox, bool firstRefused);

    TOwned<TForm> form;
    Tramka_wsadowa_frame* frame = nullptr;
    int opens = 0;
};

// ---- the deletion worker ----

TEST_F(BatchDeleteTest, TwoRecordsAreDeletedOnTheWorkerStepByStep)
{
    Make();
    const int back = RowBefore(3);
    Select({3, 12});
    // The dialog and the question come up inside usunClick, which returns only when all is over,
    // so the driver has to be told beforehand what to do with them.
    driver->LetRun("TNewProgressForm");
    driver->AnswerBox(IDYES);
    const int threadsBefore = win::RunningThreadCount();

    frame->usunClick(frame->usun);

    EXPECT_FALSE(SegmentExists(3));
    EXPECT_FALSE(SegmentExists(12));
    EXPECT_EQ(frame->before, (std::vector<int>{3, 12}));
    // The caption shows the records finished so far: the hook for record 3 sees "0/2" and the one
    // for record 12 sees "1/2".
    EXPECT_EQ(frame->steps, (std::vector<String>{"0/2", "1/2"})) << "step 2 of 2 is never shown";
    EXPECT_FALSE(frame->onGuiThread);
    EXPECT_TRUE(frame->busyInHooks);
    EXPECT_TRUE(frame->ownConnection) << "the worker deletes on a connection of its own";
    // The commands are back on the host's connection after the run. Left on the worker's, later
    // deletions would use a connection that ended with it.
    EXPECT_EQ(frame->usun_rekord->Connection(), GetHostConnection());
    EXPECT_EQ(frame->usuwanie->Connection(), GetHostConnection());
    EXPECT_EQ(win::RunningThreadCount(), threadsBefore) << "the worker has ended when the command returns";

    auto forms = driver->ModalForms();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].className, "TNewProgressForm");
    EXPECT_TRUE(forms[0].scripted);
    EXPECT_EQ(forms[0].caption, Application->Title());
    // Nothing scripted is left over, so both the dialog and the question really appeared.
    EXPECT_EQ(driver->PendingSteps(), 0);

    EXPECT_EQ(frame->batchEnds, 1);
    EXPECT_FALSE(frame->busy);
    EXPECT_TRUE(frame->ListaGrid->Visible());
    // One reopening for the whole batch, not one for each record.
    EXPECT_EQ(opens, 1);
    // The row before the first deleted record is remembered, and the cursor stands on it after the
    // reopening.
    EXPECT_EQ(frame->returnPosition, SCheck(back));
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), back);
    EXPECT_EQ(frame->rowMarks.CountChecked(), 0);
}

// Five records, the run cancelled while the first is in progress.
void BatchDeleteTest::CancelDuringTheFirst(bool closeBox, bool firstRefused)
{
    Make();
    // Five records, so that four are still waiting when the first is cancelled and a run that goes
    // on too far is seen.
    Select({3, 5, 7, 8, 10});
    if (firstRefused)
        frame->refused.insert(3);
    bool stillShowing = false;
    // Captures locals by reference, which holds because usunClick below does not return before the
    // worker has ended.
    frame->duringFirst = [&] {
        // The window handle is fetched on the GUI thread, which owns the dialog. Posting to it
        // afterwards may be done from the worker.
        HWND window = OnGui([] { return ShownDialog()->Handle(); });
        // Posting does not wait for the message to be handled, so the cancelled flag may still be
        // off when this returns. The loop below waits for it.
        if (closeBox)
            PostMessageW(window, WM_CLOSE, 0, 0);
        else
            OnGui([] {
                ShownDialog()->btnCancel->Click();
                return 0;
            });
        // The GUI thread handles the close box's message in its own time.
        while (!OnGui([] { return ShownDialog()->cancelled.load(); }))
            std::this_thread::yield();
        // Sampled after the flag is on and before the worker goes on, so it tells whether
        // cancelling by itself hides the dialog.
        stillShowing = OnGui([] { return ShownDialog() != nullptr; });
    };
    driver->LetRun("TNewProgressForm");

    // With a null sender the delete question is not asked, so no answer is scripted.
    frame->usunClick(nullptr);

    EXPECT_EQ(frame->before, std::vector<int>{3});
    EXPECT_TRUE(stillShowing) << "the dialog waits for the worker";
    // Cancelling takes effect between records. Record 3 is still deleted although the flag was set
    // during its hook, unless the hook refused it.
    EXPECT_EQ(SegmentExists(3), firstRefused);
    for (int id : {5, 7, 8, 10})
        EXPECT_TRUE(SegmentExists(id)) << id;
    EXPECT_EQ(opens, firstRefused ? 0 : 1) << "the list is reopened only when the first was deleted";
    // The end-of-batch hook runs once for a cancelled batch too, so clean-up placed there is not
    // skipped.
    EXPECT_EQ(frame->batchEnds, 1);
    EXPECT_FALSE(frame->busy);
    EXPECT_EQ(driver->ModalForms().size(), 1u);
}

// First argument: close box instead of button. Second argument: the first record refused by its
// hook.
TEST_F(BatchDeleteTest, CancelStopsAfterTheRecordInProgress) { CancelDuringTheFirst(false, false); }
TEST_F(BatchDeleteTest, TheCloseBoxCancelsLikeTheButton) { CancelDuringTheFirst(true, false); }
TEST_F(BatchDeleteTest, CancelAfterARefusedFirstRecordDeletesNothing) { CancelDuringTheFirst(false, true); }

TEST_F(BatchDeleteTest, TheChecksBoxesComeFromTheWorkerTopmost)
{
    Make();
    // Without this right, segment 6 brings up a warning before its deletion. Segment 3 goes
    // without one, so the two answers below are enough.
    UseRight(false);
    Select({3, 6});
    driver->LetRun("TNewProgressForm");
    driver->AnswerBox(IDYES);  // the delete question
    driver->AnswerBox(IDNO);   // the warning about segment 6

    frame->usunClick(frame->usun);

    EXPECT_FALSE(SegmentExists(3));
    EXPECT_TRUE(SegmentExists(6));
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The progress dialog stays on top, so a box from the worker without this flag could open
    // behind it while the run waits for an answer.
    EXPECT_NE(boxes[1].flags & MB_TOPMOST, 0u);
    // Other bits such as MB_TOPMOST are masked out to compare the icon and the buttons alone.
    EXPECT_EQ(boxes[1].flags & (MB_ICONMASK | MB_TYPEMASK), kYesNo);
    EXPECT_EQ(opens, 1);
}

TEST_F(BatchDeleteTest, WithoutAConnectionTheRunEndsInBoundedTimeAndSaysSo)
{
    Make();
    Select({3, 12});
    driver->LetRun("TNewProgressForm");
    // The worker's connection is made from the host's connection string.
    const String saved = GetHostConnection()->ConnectionString();
    // A copy left by an earlier run would make the rename below fail on Windows.
    host->Remove("baza/marvex.db.kopia");
    // With the database file moved away, the worker's new connection cannot be opened, and that is
    // the failure under test.
    std::rename(host->File("baza/marvex.db").c_str(), host->File("baza/marvex.db.kopia").c_str());
    // Forgets the waits made up to now, so the list checked below holds the worker's alone.
    clock->ClearSleeps();

    frame->usunClick(nullptr);

    // Put back before the checks, because SegmentExists at the end reads the database and so do
    // the tests that follow.
    std::rename(host->File("baza/marvex.db.kopia").c_str(), host->File("baza/marvex.db").c_str());
    EXPECT_EQ(BoxTexts(), std::vector<String>{kDeleteFailed});
    // There is a wait between attempts but none after the last: three attempts, for example, would
    // leave two sleeps of equal length.
    EXPECT_EQ(clock->Sleeps(), (std::vector<DWORD>(kWorkerConnectAttempts - 1, kWorkerConnectRetryMs)));
    // The connection is made before the first hook, so a failure leaves every record untouched and
    // the hook uncalled.
    EXPECT_TRUE(frame->before.empty());
    EXPECT_EQ(opens, 0);
    // Even a run that never connected ends the batch properly and gives the commands their host
    // connection back.
    EXPECT_EQ(frame->batchEnds, 1);
    EXPECT_EQ(frame->usun_rekord->Connection(), GetHostConnection());
    EXPECT_EQ(GetHostConnection()->ConnectionString(), saved);
    EXPECT_TRUE(SegmentExists(3));
}

// ---- progress_thread and the dialog ----

struct TOwnerStub {
    // Raised in the worker function, which proves that the owner pointer given to progress_thread
    // is the one passed on.
    int calls = 0;
};

TEST_F(BatchDeleteTest, RunShowsTheDialogAsToldAndEndsWithTheWorker)
{
    for (bool showCancel : {true, false}) {
        SCOPED_TRACE(showCancel ? "cancel shown" : "cancel hidden");
        // The driver keeps its records between passes, so the second pass starts from an empty
        // one.
        driver->Clear();
        driver->LetRun("TNewProgressForm");
        TOwnerStub owner;
        struct Seen {
            String title, desc, caption;
            // Most start values are the opposite of what is expected, so the checks would fail if
            // the worker function never filled them in. cancelVisible is the exception in the pass
            // with a hidden button.
            bool titleVisible = false, descVisible = false, cancelVisible = false, suspendVisible = true;
            bool onTop = false, gui = true;
        } seen;
        // This function is the worker's body. It gets the owner and a handle through which it
        // reports progress, instead of touching the dialog's controls itself.
        progress_thread<TOwnerStub> worker(&owner, [&](TOwnerStub* o, progress_handle progress) {
            ++o->calls;
            seen.gui = IsGuiThread();
            // The controls belong to the GUI thread, so they are read there, in one trip.
            OnGui([&] {
                TNewProgressForm* d = ShownDialog();
                seen.title = d->lblTitle->Caption();
                seen.titleVisible = d->lblTitle->Visible();
                seen.desc = d->lblDesc->Caption();
                seen.descVisible = d->lblDesc->Visible();
                seen.cancelVisible = d->btnCancel->Visible();
                seen.suspendVisible = d->btnSuspend->Visible();
                seen.caption = d->Caption();
                seen.onTop = d->FormStyle() == fsStayOnTop;
                return 0;
            });
            progress.SetMaximum(4);
            // The maximum is set first, so the position falls inside the gauge's range. Both
            // values are still found in the gauge after the run.
            progress.SetPosition(3);
            EXPECT_EQ(progress.Position(), 3);
        });

        // Shows the dialog modally and returns when the worker is done, so the results can be read
        // straight away.
        worker.run("Usuwanie", "", showCancel);

        EXPECT_EQ(owner.calls, 1);
        EXPECT_FALSE(seen.gui);
        EXPECT_EQ(seen.title, "Usuwanie");
        EXPECT_TRUE(seen.titleVisible);
        EXPECT_EQ(seen.desc, "");
        // An empty description leaves the label visible, so step messages can write into it later.
        EXPECT_TRUE(seen.descVisible);
        EXPECT_EQ(seen.cancelVisible, showCancel);
        EXPECT_FALSE(seen.suspendVisible);
        EXPECT_EQ(seen.caption, Application->Title());
        EXPECT_TRUE(seen.onTop);
        // The dialog is only hidden at the end of the run and can still be examined through the
        // worker object.
        TNewProgressForm* dialog = worker.Dialog();
        EXPECT_TRUE(dialog->finished);
        EXPECT_FALSE(dialog->Visible());
        EXPECT_EQ(dialog->workerThread, nullptr);
        EXPECT_EQ(dialog->progressBar->MaxValue(), 4);
        EXPECT_EQ(dialog->progressBar->Progress(), 3);
    }
}

TEST_F(BatchDeleteTest, AWorkerThatFailsStillClosesTheDialog)
{
    driver->LetRun("TNewProgressForm");
    TOwnerStub owner;
    // The exception must not leave the thread function, where nothing could handle it. It ends up
    // in the log and the dialog is closed as after a normal run.
    progress_thread<TOwnerStub> worker(&owner, [](TOwnerStub*, progress_handle) { throw Exception("worker"); });

    worker.run("Tytuł", "", true);

    EXPECT_TRUE(worker.Dialog()->finished);
    EXPECT_NE(host->Read("debug.log").find("progress_thread::ThreadProc"), std::string::npos);
}

TEST_F(BatchDeleteTest, WithoutAThreadTheRunRaisesAndShowsNothing)
{
    TOwnerStub owner;
    progress_thread<TOwnerStub> worker(&owner, [](TOwnerStub* o, progress_handle) { ++o->calls; });
    // Affects thread starts beyond this object, so it is switched off again right after the call.
    // EXPECT_THROW lets the test go on to that line even when the check fails.
    win::SetThreadStartFailure(true);
    EXPECT_THROW(worker.run("Tytuł", "", true), EThread);
    win::SetThreadStartFailure(false);
    EXPECT_EQ(owner.calls, 0);
    // The thread is started before the dialog is shown. Otherwise a failed start would leave a
    // modal dialog that nobody closes.
    EXPECT_TRUE(driver->ModalForms().empty());
}

TEST_F(BatchDeleteTest, TheStepMessageShowsStepAndMaximum)
{
    TOwned<TNewProgressForm> dialog(New<TNewProgressForm>(nullptr));
    dialog->progressBar->SetMaxValue(5);

    // Sent, not posted, so the message has been handled by the next line. The step travels in
    // wParam and the maximum comes from the gauge, which gives "2/5".
    SendMessageW(dialog->Handle(), WM_PROGRESS_STEP, 2, 0);

    EXPECT_EQ(dialog->progressBar->Progress(), 2);
    EXPECT_EQ(dialog->lblDesc->Caption(), "2/5");
    // Other messages still reach the form: its close box closes it only once the worker finished.
    dialog->Show();
    SendMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog->Visible());
    dialog->finished = true;
    SendMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->Visible());
}

// A worker with nothing to do: it ends as soon as it is allowed to run.
DWORD Idle(LPVOID) { return 0; }

TEST_F(BatchDeleteTest, PauseResumeAndCancelOfAPausedWorker)
{
    TOwned<TNewProgressForm> dialog(New<TNewProgressForm>(nullptr));
    // Without a worker the buttons do nothing.
    dialog->btnSuspend->Click();
    dialog->btnCancel->Click();
    // Tag holds the pause state: 0 is running, 1 is paused. The caption names what the next click
    // will do.
    EXPECT_EQ(dialog->btnSuspend->Tag, 0);
    EXPECT_FALSE(dialog->cancelled);

    // Created suspended so that the thread cannot finish while the buttons are tried on it. Its
    // suspend count starts at 1 and each pause adds one.
    HANDLE thread = CreateThread(nullptr, 0, &Idle, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    dialog->workerThread = thread;

    dialog->btnSuspend->Click();
    EXPECT_EQ(dialog->btnSuspend->Tag, 1);
    EXPECT_EQ(dialog->btnSuspend->Caption(), "Wznów");
    dialog->btnSuspend->Click();
    EXPECT_EQ(dialog->btnSuspend->Tag, 0);
    EXPECT_EQ(dialog->btnSuspend->Caption(), "Wstrzymaj");

    dialog->btnSuspend->Click();
    // Cancelling only sets a flag that the worker has to look at, and a paused worker never would.
    // Hence the resume that the checks below expect.
    dialog->btnCancel->Click();
    EXPECT_TRUE(dialog->cancelled);
    EXPECT_EQ(dialog->btnSuspend->Tag, 0) << "a paused worker is resumed before it is cancelled";
    EXPECT_EQ(dialog->btnSuspend->Caption(), "Wstrzymaj");
    // Created suspended (1), paused and resumed twice: back at 1, so one resume lets it run.
    EXPECT_EQ(ResumeThread(thread), 1u);
    // The resume above brought the suspend count to 0, so Idle returns and this wait ends.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    // The handle is closed, so the dialog must not keep it for a later click or its own
    // destruction.
    dialog->workerThread = nullptr;

    // Closing is refused until the worker has finished.
    bool canClose = true;
    // Called directly with `canClose` set to true, so a false afterwards was put there by the
    // handler.
    dialog->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    dialog->finished = true;
    dialog->FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(BatchDeleteTest, AnimationModeShowsTheHostsClipInPlaceOfTheGauge)
{
    TOwned<TNewProgressForm> dialog(New<TNewProgressForm>(nullptr));

    dialog->SetAnimation(true);

    EXPECT_FALSE(dialog->progressBar->Visible());
    EXPECT_TRUE(dialog->animateProgress->Visible());
    // Just above the buttons, where the gauge was.
    EXPECT_EQ(dialog->animateProgress->Top() + dialog->animateProgress->Height(), dialog->pnlBottom->Top());
    // Together with the check above, this means that the clip fills the space between the two
    // panels exactly.
    EXPECT_EQ(dialog->animateProgress->Top(), dialog->pnlTop->Top() + dialog->pnlTop->Height());
    EXPECT_EQ(dialog->animateProgress->ResName(), "ANIMATE_PROGRESS");
    EXPECT_TRUE(dialog->animateProgress->Active()) << "the host executable carries the clip";

    dialog->SetAnimation(false);

    EXPECT_TRUE(dialog->progressBar->Visible());
    EXPECT_FALSE(dialog->animateProgress->Visible());
    // The clip is stopped as well as hidden, so it does not go on playing unseen.
    EXPECT_FALSE(dialog->animateProgress->Active());
}

// ---- attached documents ----

class AttachedFilesTest : public BatchDeleteTest {
protected:
    // The base set-up comes first because it provides the host folder and the settings used here.
    void SetUp() override
    {
        BatchDeleteTest::SetUp();
        SetSwitch("sciezka_dokumenty", host->Path() + "dokumenty");
        Make();
        // The frame is given the table's name, while the document rows carry a number. The number
        // is found through definicja_tabela, as the test with the quoted name shows.
        frame->linkedFilesTable = "szablon_trasy";
    }
    // A document of a segment (table 62) with its file.
    void Attach(int segment, const String& name, bool withFile = true)
    {
        // The stored path is relative to the documents folder and uses a backslash: "KYV\a.pdf"
        // stands for dokumenty/KYV/a.pdf.
        Sql("insert into dokument_plik (tabela, id_, sciezka, id_u) values (62, " + IntToStr(segment) + ", 'KYV\\" +
            name + "', 1)");
        if (withFile)
            host->Write("dokumenty/KYV/" + name, "x");
    }
    static String Continue()
    {
        // When the text is not found, the lookup gives the key back. The fallback then stands in
        // for it.
        const String next = GetResourceText("Resstrings_IDS_CzyKontynuujesz");
        return next == "Resstrings_IDS_CzyKontynuujesz" ? String("Kontynuujesz?") : next;
    }
    // Builds the expected box text: the heading, one line for each document, then the closing
    // question, with no line break after it.
    static String Question(const std::vector<String>& lines)
    {
        String text = GetResourceText("Resstrings_IDS_czyusunpliki") + "\n";
        for (const String& line : lines)
            text += line + "\n";
        return text + Continue();
    }
};

TEST_F(AttachedFilesTest, YesRemovesTheDocumentsAndNoKeepsTheRecords)
{
    Attach(3, "a.pdf");
    Attach(3, "b.pdf");
    Attach(5, "c.pdf");
    Select({3, 5});
    // The documents are asked about first, so the answers must be queued in this order.
    driver->AnswerBox(IDYES);  // the documents
    driver->AnswerBox(IDNO);   // the records

    frame->usunClick(frame->usun);

    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Listed in the order of the records and, within a record, in the order in which they were
    // attached.
    EXPECT_EQ(boxes[0].text, Question({"- KYV\\a.pdf", "- KYV\\b.pdf", "- KYV\\c.pdf"}));
    EXPECT_EQ(boxes[0].flags & (MB_ICONMASK | MB_TYPEMASK), kYesNo);
    EXPECT_EQ(boxes[0].owner, frame->Handle());
    EXPECT_EQ(boxes[1].text, kQuestion);
    EXPECT_EQ(Count("dokument_plik where tabela = 62"), 0);
    EXPECT_FALSE(host->Exists("dokumenty/KYV/a.pdf"));
    EXPECT_FALSE(host->Exists("dokumenty/KYV/b.pdf"));
    EXPECT_FALSE(host->Exists("dokumenty/KYV/c.pdf"));
    EXPECT_EQ(Count("dokument_plik"), 3) << "the documents of other tables stay";
    // The two answers are independent: the documents are already gone when the second question is
    // declined, and the records stay.
    EXPECT_TRUE(SegmentExists(3));
    EXPECT_TRUE(SegmentExists(5));
}

TEST_F(AttachedFilesTest, MoreThanTenDocumentsAreCountedNotListed)
{
    // The two sides of the limit: ten documents are still listed by name, eleven are given as a
    // number.
    for (int count : {10, 11}) {
        SCOPED_TRACE(count);
        // Removes the rows of the previous pass, so each count starts from nothing.
        Sql("delete from dokument_plik where tabela = 62");
        driver->Clear();
        std::vector<String> lines;
        for (int i = 0; i < count; ++i) {
            // Spread as 6 + 4 and 6 + 5, so neither record passes ten alone and the limit must
            // apply to the whole selection.
            Attach(i < 6 ? 3 : 5, "d" + IntToStr(i) + ".pdf");
            lines.push_back("- KYV\\d" + IntToStr(i) + ".pdf");
        }
        Select({3, 5});
        driver->AnswerBox(IDNO);  // the documents
        driver->AnswerBox(IDNO);  // the records

        frame->usunClick(frame->usun);

        auto boxes = driver->Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        if (count == 10) {
            EXPECT_EQ(boxes[0].text, Question(lines));
        } else {
            // The number replaces "%1" in the text, and the list of names is left out.
            const String counted = StringReplace(GetResourceText("Resstrings_IDS_usunxpliki"), "%1", "11", rfReplaceAll);
            EXPECT_EQ(boxes[0].text, counted + "\n" + Continue());
        }
        EXPECT_EQ(Count("dokument_plik where tabela = 62"), count) << "No deletes nothing";
        EXPECT_TRUE(host->Exists("dokumenty/KYV/d0.pdf"));
    }
}

TEST_F(AttachedFilesTest, RecordsWithoutDocumentsAreNotAskedAbout)
{
    // Segment 7 has a document but is not selected, so a search that ignores the selection would
    // raise a second box.
    Attach(7, "a.pdf");
    Select({3});
    driver->AnswerBox(IDNO);

    frame->usunClick(frame->usun);

    EXPECT_EQ(BoxTexts(), std::vector<String>{kQuestion});
}

TEST_F(AttachedFilesTest, OneFileOfTwoRecordsIsListedTwiceAndBothRowsGo)
{
    Attach(3, "wspolny.pdf");
    Attach(5, "wspolny.pdf");
    Attach(5, "brak.pdf", false);  // the file is already gone: passed over, its row deleted
    Select({3, 5});
    driver->AnswerBox(IDYES);
    driver->AnswerBox(IDNO);

    frame->usunClick(frame->usun);

    ASSERT_FALSE(driver->Boxes().empty());
    // One line for each row, not for each file, so the shared document appears twice and the lost
    // one is listed too.
    EXPECT_EQ(driver->Boxes()[0].text, Question({"- KYV\\wspolny.pdf", "- KYV\\wspolny.pdf", "- KYV\\brak.pdf"}));
    EXPECT_EQ(Count("dokument_plik where tabela = 62"), 0);
    // The first row removes the shared file. For the second it is already missing, which is passed
    // over like "brak.pdf".
    EXPECT_FALSE(host->Exists("dokumenty/KYV/wspolny.pdf"));
    EXPECT_EQ(driver->Boxes().size(), 2u) << "no message about the missing file";
}

TEST_F(AttachedFilesTest, ATableNameWithAQuoteFindsItsTable)
{
    Sql("insert into definicja_tabela (tabela, tabela_slownie, nazwa_tabeli) values (99, 'trasy''s', 'x')");
    Sql("insert into dokument_plik (tabela, id_, sciezka, id_u) values (99, 3, 'KYV\\q.pdf', 1)");
    // Here the quote is a plain character, while the SQL above doubles it. The frame has to escape
    // it when it looks up the table, or the statement would break at the quote.
    frame->linkedFilesTable = "trasy's";
    Select({3});
    driver->AnswerBox(IDYES);
    driver->AnswerBox(IDNO);

    frame->usunClick(frame->usun);

    ASSERT_EQ(driver->Boxes().size(), 2u);
    EXPECT_EQ(driver->Boxes()[0].text, Question({"- KYV\\q.pdf"}));
    EXPECT_EQ(Count("dokument_plik where tabela = 99"), 0);
}

TEST_F(AttachedFilesTest, WithoutADocumentsFolderNoFileIsTouched)
{
    // Set after the list was set up, so the frame must honour the value in force when the deletion
    // runs.
    SetSwitch("sciezka_dokumenty", "null");
    Attach(3, "a.pdf");
    Select({3});
    driver->AnswerBox(IDYES);
    driver->AnswerBox(IDNO);

    frame->usunClick(frame->usun);

    // The rows are deleted although their files cannot be located. The file on disk stays behind.
    EXPECT_EQ(Count("dokument_plik where tabela = 62"), 0);
    EXPECT_TRUE(host->Exists("dokumenty/KYV/a.pdf"));
}

}  // namespace
