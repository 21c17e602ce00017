// The delete confirmation against "PCanDel;1" on a fresh demo database: the first check as the
// list frame runs it, then the decision, the forced run and the boxes the user sees.
#include <optional>
#include <string>
#include <thread>

#include "ado/adodb.h"
#include "services_fixture.h"

namespace {

using sharedtest::ServicesTest;

const String kRefusal = "Nie można usunąć rekordu.";
const String kOwnKeyRefusal = "Tej trasy nie można usunąć.";
const String kLinked = "Rekord ma powiązania:";
const String kLinkedContinued = "Czy usunąć rekord razem z powiązaniami?";
const String kWarned = "Rekord posiada powiązania:";
const String kDeleteAnyway = "Czy mimo to usunąć rekord?";
// The module's own text, whatever the host's texts hold.
const String kRemoveLinks = "Aby wykonać operację, usuń powiązania.";

constexpr UINT kWarningOk = MB_ICONWARNING | MB_OK | MB_TOPMOST;
constexpr UINT kQuestionYesNo = MB_ICONQUESTION | MB_YESNO | MB_TOPMOST;

// The demo data's references of route segments.
constexpr int kWarningOnly = 6;        // "^Zlecenia transportowe-ZT/0042/2024"
constexpr int kForceRemoves = 9;       // "Rozliczenia kierowców-RK/2024/03^", gone in a forced run
constexpr int kForceCannotRemove = 11; // "Faktury sprzedaży-FV/0007/2024^", also in a forced run
const String kWarningEntry = "Zlecenia transportowe   -ZT/0042/2024";
const String kRemovableEntry = "Rozliczenia kierowców   -RK/2024/03";
const String kKeptEntry = "Faktury sprzedaży   -FV/0007/2024";

enum class Right { Granted, Refused, Unset };

class DeleteConfirmationTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->UseDemoDatabase();
        host->Write("teksty.txt", "Resstrings_IDS_nie_mozna_us_rek=" + kRefusal +
                                      "\nResstrings_IDS_klucz_testowy=" + kOwnKeyRefusal +
                                      "\nResstrings_IDS_uwaga_powiazania_del=" + kLinked +
                                      "\nResstrings_IDS_uwaga_powiazania_del_cd=" + kLinkedContinued +
                                      "\nResstrings_IDS_Rek_pos_pow=" + kWarned +
                                      "\nResstrings_IDS_Czy_us_pow=" + kDeleteAnyway + "\n");
        UseRight(Right::Granted);
        connection = GetHostConnection();
        ASSERT_NE(connection, nullptr);
        check = MakeCheck("PCanDel;1");
        check->SetConnection(connection);
    }
    void TearDown() override
    {
        check.reset();
        ServicesTest::TearDown();
    }
    void UseRight(Right right)
    {
        std::string settings = "[Uzytkownik]\nid=1\n[Aplikacja]\nwariant=4\n[Ustawienia.YRB.1]\n";
        if (right != Right::Unset)
            settings += std::string("upr_usun_rekord_powiaz=") + (right == Right::Granted ? "True" : "False") + "\n";
        host->WriteSettings(settings);
    }
    // The list frame's `usuwanie`.
    static TOwned<TADOStoredProc> MakeCheck(const String& name)
    {
        TOwned<TADOStoredProc> proc(New<TADOStoredProc>(nullptr));
        proc->SetName("usuwanie");
        proc->SetProcedureName(name);
        TParameters* p = proc->Parameters();
        p->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant::Null());
        p->CreateParameter("@id", ftInteger, pdInput, 0, Variant::Null());
        p->CreateParameter("@tabela", ftString, pdInput, 50, Variant("szablon_trasy"));
        p->CreateParameter("@id_jezyka", ftInteger, pdInput, 0, Variant(2));
        p->CreateParameter("@czy_wymuszenie", ftInteger, pdInput, 0, Variant(0));
        p->CreateParameter("@odp", ftWideString, pdInputOutput, 4000, Variant::Null());
        return proc;
    }
    // The first, normal check of a record, as the list frame runs it.
    String FirstCheck(int id)
    {
        check->Parameters()->ParamByName("@id")->SetValue(Variant(id));
        check->Parameters()->ParamByName("@czy_wymuszenie")->SetValue(Variant(0));
        EXPECT_EQ(ExecProcWithRetry(check.get()), 1);
        return check->Parameters()->ParamByName("@odp")->Value().AsString();
    }
    bool Confirm(int id, const String& messageKey = "")
    {
        String answer = FirstCheck(id);
        return ConfirmRecordDeletion(answer, check.get(), nullptr, messageKey);
    }
    int Forced() const { return check->Parameters()->ParamByName("@czy_wymuszenie")->Value().AsInteger(); }
    void AddReference(int id, bool blocking, bool forceRemoves, const char* text)
    {
        connection->RunNative("insert into kyv_powiazanie (tabela, id_rek, blokuje, wymuszenie_usuwa, tresc) "
                              "values ('szablon_trasy', ?, ?, ?, ?)",
                              {Variant(id), Variant(blocking ? 1 : 0), Variant(forceRemoves ? 1 : 0), Variant(text)});
    }
    void ExpectOneBox(const String& text, UINT flags)
    {
        auto boxes = driver->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].flags, flags);
    }

    TADOConnection* connection = nullptr;
    TOwned<TADOStoredProc> check;
};

TEST_F(DeleteConfirmationTest, TheDecisionFollowsTheRightTheAnswerAndTheUser)
{
    struct Case {
        const char* description;
        Right right;
        int id;
        std::optional<int> reply;
        bool allowed;
        String box;
        UINT flags;
        int forcedAfterwards;
    };
    const String refusedKept = kRefusal + "\n" + kKeptEntry + "\n" + kRemoveLinks;
    const String refusedRemovable = kRefusal + "\n" + kRemovableEntry + "\n" + kRemoveLinks;
    const String linkedQuestion = kLinked + "\n" + kRemovableEntry + "\n" + kLinkedContinued;
    const String warnedQuestion = kWarned + "\n" + kWarningEntry + "\n" + kDeleteAnyway;
    const Case cases[] = {
        // With the right the forced run decides; warnings alone are not shown.
        {"right, warnings only, Yes", Right::Granted, kWarningOnly, IDYES, true, kLinkedContinued, kQuestionYesNo, 1},
        {"right, warnings only, No", Right::Granted, kWarningOnly, IDNO, false, kLinkedContinued, kQuestionYesNo, 1},
        {"right, forced run clears, Yes", Right::Granted, kForceRemoves, IDYES, true, linkedQuestion, kQuestionYesNo, 1},
        {"right, forced run clears, No", Right::Granted, kForceRemoves, IDNO, false, linkedQuestion, kQuestionYesNo, 1},
        {"right, forced run still blocks", Right::Granted, kForceCannotRemove, {}, false, refusedKept, kWarningOk, 1},
        {"unset right counts as granted", Right::Unset, kForceRemoves, IDYES, true, linkedQuestion, kQuestionYesNo, 1},
        // Without it the first answer decides.
        {"no right, warnings, Yes", Right::Refused, kWarningOnly, IDYES, true, warnedQuestion, kQuestionYesNo, 0},
        {"no right, warnings, No", Right::Refused, kWarningOnly, IDNO, false, warnedQuestion, kQuestionYesNo, 0},
        {"no right, blocked", Right::Refused, kForceRemoves, {}, false, refusedRemovable, kWarningOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        driver->Clear();
        UseRight(c.right);
        if (c.reply)
            driver->AnswerBox(*c.reply);
        EXPECT_EQ(Confirm(c.id), c.allowed);
        ExpectOneBox(c.box, c.flags);
        EXPECT_EQ(Forced(), c.forcedAfterwards);
    }
}

TEST_F(DeleteConfirmationTest, AnEmptyAnswerAllowsTheDeletionWithoutAQuestionOrAForcedRun)
{
    for (Right right : {Right::Granted, Right::Refused}) {
        for (const char* answer : {"", "^"}) {
            SCOPED_TRACE(answer);
            UseRight(right);
            EXPECT_TRUE(ConfirmRecordDeletion(answer, check.get(), nullptr, ""));
            EXPECT_TRUE(driver->Boxes().empty());
            EXPECT_EQ(Forced(), 0);
        }
    }
    // The check of a record nothing refers to answers "".
    EXPECT_EQ(FirstCheck(1), "");
    EXPECT_TRUE(Confirm(1));
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(DeleteConfirmationTest, TheRefusalShowsTheForcedAnswersEntriesNotTheFirstAnswers)
{
    AddReference(101, true, true, "Rozliczenia-R/1");
    AddReference(101, true, false, "Faktury-F/2");
    AddReference(101, false, true, "Zlecenia-Z/3");
    EXPECT_EQ(FirstCheck(101), "Rozliczenia-R/1;Faktury-F/2^Zlecenia-Z/3");
    EXPECT_FALSE(Confirm(101));
    ExpectOneBox(kRefusal + "\nFaktury   -F/2\n" + kRemoveLinks, kWarningOk);
    EXPECT_EQ(check->Parameters()->ParamByName("@odp")->Value().AsString(), "Faktury-F/2^");
}

TEST_F(DeleteConfirmationTest, AMessageKeyGivesTheRefusalsFirstLine)
{
    for (Right right : {Right::Granted, Right::Refused}) {
        driver->Clear();
        UseRight(right);
        EXPECT_FALSE(Confirm(kForceCannotRemove, "Resstrings_IDS_klucz_testowy"));
        ExpectOneBox(kOwnKeyRefusal + "\n" + kKeptEntry + "\n" + kRemoveLinks, kWarningOk);
    }
}

TEST_F(DeleteConfirmationTest, ARepeatedEntryIsShownOnceAndEveryLineThenEndsWithCrLf)
{
    AddReference(102, true, false, "Faktury-F/2");
    AddReference(102, true, false, "Rozliczenia-R/1");
    AddReference(102, true, false, "Faktury-F/2");
    UseRight(Right::Refused);
    EXPECT_FALSE(Confirm(102));
    ExpectOneBox(kRefusal + "\nFaktury   -F/2\r\nRozliczenia   -R/1\r\n\n" + kRemoveLinks, kWarningOk);
}

TEST_F(DeleteConfirmationTest, ADeletingProcedureIsNotRunAgainAndItsAnswerReadAgainDecides)
{
    for (const char* name : {"PUsunU;1", "pusunu;1", "dbo.PUSUNU;1"}) {
        SCOPED_TRACE(name);
        driver->Clear();
        TOwned<TADOStoredProc> proc = MakeCheck(name);  // on no connection: it must not run
        proc->Parameters()->ParamByName("@odp")->SetValue(Variant("Powiązanie-X^Ostrzeżenie"));
        EXPECT_FALSE(ConfirmRecordDeletion("Powiązanie-X^Ostrzeżenie", proc.get(), nullptr, ""));
        ExpectOneBox(kRefusal + "\nPowiązanie   -X\n" + kRemoveLinks, kWarningOk);
        EXPECT_EQ(proc->Parameters()->ParamByName("@czy_wymuszenie")->Value().AsInteger(), 0);
    }
}

// A forced run that fails must not read as "nothing blocks".
TEST_F(DeleteConfirmationTest, AFailedForcedCheckRefusesWithTheFirstAnswersBlockingPart)
{
    struct Case {
        const char* description;
        int id;
        bool injected;  // else the procedure answers a code of its own
        String refusal;
    };
    const Case cases[] = {
        {"the procedure answers a code", kForceRemoves, false, kRefusal + "\n" + kRemovableEntry + "\n" + kRemoveLinks},
        {"the procedure answers a code, warnings only", kWarningOnly, false, kRefusal},
        {"the command fails", kForceRemoves, true, kRefusal + "\n" + kRemovableEntry + "\n" + kRemoveLinks},
        {"the command fails, warnings only", kWarningOnly, true, kRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        driver->Clear();
        String answer = FirstCheck(c.id);
        if (c.injected)
            connection->InjectFailure({TADOErrorInfo{547, "23000", "Konflikt instrukcji", -2147217873}},
                                      "Konflikt instrukcji");
        else
            connection->RunNative("insert into kyv_wynik_procedury (procedura, wynik) values ('PCanDel', 50000)");
        // Unscripted boxes are answered with their first button: Yes, had a question been asked.
        EXPECT_FALSE(ConfirmRecordDeletion(answer, check.get(), nullptr, ""));
        auto boxes = driver->Boxes();
        ASSERT_EQ(boxes.size(), c.injected ? 2u : 1u);
        if (c.injected) {
            EXPECT_EQ(boxes[0].text, "Konflikt instrukcji");  // reported by the database access
        }
        EXPECT_EQ(boxes.back().text, c.refusal);
        EXPECT_EQ(boxes.back().flags, kWarningOk);
        connection->RunNative("delete from kyv_wynik_procedury");
    }
}

TEST_F(DeleteConfirmationTest, TheBoxesMayBeShownFromTheBatchWorkersThread)
{
    UseRight(Right::Refused);
    String answer = FirstCheck(kForceRemoves);
    bool allowed = true;
    DWORD worker = 0;
    std::thread t([&] {
        worker = GetCurrentThreadId();
        allowed = ConfirmRecordDeletion(answer, check.get(), nullptr, "");
    });
    t.join();
    EXPECT_FALSE(allowed);
    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].thread, worker);
    EXPECT_EQ(boxes[0].flags, kWarningOk);
}

TEST(RemoveDuplicateLines, KeepsTheFirstOfEachLineAndRebuildsOnlyWhenOneWasRemoved)
{
    struct Case {
        const char* text;
        const char* result;
    };
    for (const Case& c : {Case{"a\nb\na", "a\r\nb\r\n"}, Case{"a\na\na", "a\r\n"}, Case{"x\r\ny\rx\nz", "x\r\ny\r\nz\r\n"},
                          Case{"a\nb", "a\nb"}, Case{"A\na", "A\na"}, Case{"a \na", "a \na"}, Case{"", ""},
                          Case{"a\n\nb\n", "a\n\nb\n"}, Case{"a\n\nb\n\n", "a\r\n\r\nb\r\n"},
                          Case{"b\na\nb\na", "b\r\na\r\n"}}) {
        String text = c.text;
        RemoveDuplicateLines(text);
        EXPECT_EQ(text, c.result) << '"' << c.text << '"';
    }
}

}  // namespace
