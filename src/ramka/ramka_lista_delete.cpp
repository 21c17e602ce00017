// Deleting records: the question, one record through "PCanDel;1" and "PUsunW;1", several on the
// batch worker, the attached files of the records, the way back to the row before the first
// deleted one.
#include <vector>

#include "ado/adodb.h"
#include "ramka/ramka_lista_fr.h"
#include "ramka/usuwanie_watek.h"
#include "shared/resstrings.h"
#include "shared/scope_exit.h"
#include "vcl/sysutils.h"
#include "vcl/threads.h"

String DeleteFailedText() { return TranslatedResString(Resstrings::IDS_Usuniecie_nieudane); }

namespace {

// The procedure's return value; a procedure that set none answered 0.
int ReturnCode(TADOStoredProc* procedure)
{
    TParameter* returnValue = procedure->Parameters()->FindParam("@RETURN_VALUE");
    if (!returnValue || returnValue->Value().IsNull() || returnValue->Value().IsEmpty())
        return 0;
    return returnValue->Value().AsInteger();
}

// Runs "PUsunW;1". True when the record is gone: deleted now, or already deleted by someone else
// (101). A call that failed has been reported by ExecProcWithRetry; a procedure that refused
// with a code of its own deleted nothing, so neither may count as a deletion.
bool RunDelete(TADOStoredProc* procedure)
{
    if (ExecProcWithRetry(procedure) != 1)
        return false;
    const int code = ReturnCode(procedure);
    if (code == 0 || code == 101)
        return true;
    throw Exception("PUsunW: " + IntToStr(code));
}

// The frame's window for the check's boxes; a worker thread must not create it.
HWND FrameWindow(Tramka_lista_frame* frame)
{
    return (IsGuiThread() || frame->HandleAllocated()) ? frame->Handle() : nullptr;
}

String ContinueQuestionText() { return TranslatedResString(Resstrings::IDS_CzyKontynuujesz); }

// The documents attached to the selected records, in the order found, and the question that
// lists them. True when at least one record has one.
bool CollectAttachedFiles(Tramka_lista_frame* frame, std::vector<int>& rowKeys, std::vector<String>& paths,
                          const std::vector<SCheck>& keys, String& question)
{
    question = GetResourceText("Resstrings_IDS_czyusunpliki") + "\n";
    TADOQuery* query = frame->qListaPowiazPliki;
    query->DisableControls();
    TScopeExit enable([query] { query->EnableControls(); });

    // The display name is quoted: it must not be able to change the statement.
    const int table = SelectInt("select tabela from definicja_tabela where tabela_slownie = " +
                                    QuotedStr(frame->linkedFilesTable),
                                "tabela", GetHostConnection());
    bool found = false;
    for (const SCheck& key : keys) {
        query->Close();
        TParameter* tableParam = query->Parameters()->ParamByName("tabela");
        tableParam->SetDataType(ftSmallint);
        tableParam->SetValue(Variant(table));
        TParameter* idParam = query->Parameters()->ParamByName("id_");
        idParam->SetDataType(ftInteger);
        idParam->SetValue(Variant(key.id));
        query->Open();
        if (query->IsEmpty())
            continue;
        found = true;
        for (query->First(); !query->Eof(); query->Next()) {
            const String path = query->FieldByName("sciezka")->AsString();
            paths.push_back(path);
            rowKeys.push_back(query->FieldByName("id_dp")->AsInteger());
            question += "- " + path + "\n";
        }
    }
    return found;
}

// Asks whether to delete the collected documents; on Yes deletes their files and their rows.
void DeleteAttachedFiles(Tramka_lista_frame* frame, const std::vector<int>& rowKeys, const std::vector<String>& paths,
                         const std::vector<SCheck>&, String question)
{
    if (paths.size() > 10)
        question = StringReplace(GetResourceText("Resstrings_IDS_usunxpliki"), "%1",
                                 IntToStr(static_cast<int>(paths.size())), rfReplaceAll) +
                   "\n";
    question += ContinueQuestionText();
    if (AppMessageBoxHwnd(frame->Handle(), question, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;

    // Without a documents folder the stored paths would resolve against the root of the drive.
    const Variant baseSetting = GetVariable("sciezka_dokumenty", "YRB");
    const String base = baseSetting.IsNull() || baseSetting.IsEmpty() ? String() : baseSetting.AsString();
    if (!base.empty())
        for (const String& path : paths)
            DeleteFileW(win::Utf8ToUtf16(base + "\\" + path).c_str());

    TParameters* remove = frame->UsunPowiazPliki->Parameters();
    remove->ParamByName("@id_u")->SetValue(Variant(GetCurrentUserId()));
    for (int rowKey : rowKeys) {
        remove->ParamByName("@id")->SetValue(Variant(rowKey));
        ExecProcWithRetry(frame->UsunPowiazPliki);
    }
}

void OfferAttachedFiles(Tramka_lista_frame* frame, const std::vector<SCheck>& keys)
{
    std::vector<int> rowKeys;
    std::vector<String> paths;
    String question;
    if (CollectAttachedFiles(frame, rowKeys, paths, keys, question))
        DeleteAttachedFiles(frame, rowKeys, paths, keys, question);
}

// Two or more records: the worker deletes them under the progress dialog.
void DeleteInBatch(Tramka_lista_frame* frame, const std::vector<SCheck>&)
{
    progress_thread<Tramka_lista_frame> worker(frame, &doSmth);
    worker.run(GetResourceText("Resstrings_IDS_Usuwanie"), "", true);
}

}  // namespace

String Tramka_lista_frame::GetDeleteQuestion() { return GetResourceText("Resstrings_IDS_Czy_usunac_zaznaczone_pozycje"); }
bool Tramka_lista_frame::BeforeDeleteRecord(int) { return true; }
bool Tramka_lista_frame::AfterDeleteRecord(int) { return true; }
void Tramka_lista_frame::AfterDeleteBatch() {}

void Tramka_lista_frame::TakeReturnPosition(const SCheck& key, const char* where)
{
    if (!LocateByKey(Lista, key, "id"))
        return;
    try {
        Lista->Prior();
    } catch (...) {
        WriteDebugLog(__FILE__, where, __LINE__, "CATCH");
    }
    // A guid that does not convert leaves no way back; the deletion goes on all the same.
    try {
        returnPosition = SCheck(Lista->FindField("id"), Lista->FindField("guid"));
    } catch (...) {
        returnPosition.Clear();
        WriteDebugLog(__FILE__, where, __LINE__, "CATCH");
    }
}

bool Tramka_lista_frame::Usuwanie_rekordu(int recordId)
{
    if (recordId == 0)
        return true;
    try {
        const bool forcedRight =
            GetSetting("upr_usun_rekord_powiaz", "YRB", GetCurrentUserId(), Variant(true)).AsBoolean();

        if (linkedRecordCheck) {
            TParameters* check = usuwanie->Parameters();
            check->ParamByName("@id")->SetValue(Variant(recordId));
            check->ParamByName("@id_jezyka")->SetValue(Variant(GetUserLanguageId()));
            check->ParamByName("@czy_wymuszenie")->SetValue(Variant(0));
            // An answer that never came must not read as "nothing refers to the record".
            if (ExecProcWithRetry(usuwanie) != 1)
                return false;
            if (const int code = ReturnCode(usuwanie); code != 0)
                throw Exception("PCanDel: " + IntToStr(code));
            const String answer = check->ParamByName("@odp")->Value().AsString();
            if (!ConfirmRecordDeletion(answer, usuwanie, FrameWindow(this), ""))
                return false;
        }

        if (!BeforeDeleteRecord(recordId))
            return false;
        if (!userIdFunction)
            throw Exception("GetIdu");

        TParameters* remove = usun_rekord->Parameters();
        if (remove->ParamByName("@tabela")->Value().AsString() == "koszt") {
            const int leasingId = SelectInt("select id_leasing from flota_leasing where id_koszt = " + IntToStr(recordId),
                                            "id_leasing", usun_rekord->Connection());
            if (leasingId > 0) {
                // A cost of a leasing contract goes with its leasing row; the presets come back
                // however that ends, or the next cost would be deleted from the leasing table.
                TScopeExit restore([remove] {
                    remove->ParamByName("@tabela")->SetValue(Variant("koszt"));
                    remove->ParamByName("@nazwa_id")->SetValue(Variant("id_koszt"));
                });
                remove->ParamByName("@tabela")->SetValue(Variant("flota_leasing"));
                remove->ParamByName("@id_u")->SetValue(Variant(userIdFunction()));
                remove->ParamByName("@czy_wymuszenie")->SetValue(Variant(0));
                remove->ParamByName("@nazwa_id")->SetValue(Variant("id_leasing"));
                remove->ParamByName("@id")->SetValue(Variant(leasingId));
                return RunDelete(usun_rekord);
            }
        }

        remove->ParamByName("@id_u")->SetValue(Variant(userIdFunction()));
        remove->ParamByName("@czy_wymuszenie")->SetValue(Variant(forcedRight ? 1 : 0));
        remove->ParamByName("@id")->SetValue(Variant(recordId));
        if (!RunDelete(usun_rekord))
            return false;
        AfterDeleteRecord(recordId);
        return true;
    } catch (...) {
        AppMessageBox(DeleteFailedText(), MB_OK);
        WriteDebugLog(__FILE__, "Tramka_lista_frame::Usuwanie_rekordu", __LINE__, "CATCH");
        return false;
    }
}

void Tramka_lista_frame::usunClick(TObject* sender)
{
    if (!sharedDataHandle)
        return;
    std::vector<SCheck> keys;
    CollectSelectedKeys(keys);

    if (!linkedFilesTable.empty())
        OfferAttachedFiles(this, keys);

    if (sender && !keys.empty() && AppMessageBoxHwnd(Handle(), GetDeleteQuestion(), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;

    {
        // The window refuses to close while busy: no failure may leave it so.
        busy = true;
        TScopeExit idle([this] { busy = false; });
        anyDeleted = false;
        returnPosition.Clear();

        if (keys.size() <= 1) {
            if (!keys.empty()) {
                TakeReturnPosition(keys[0], "Tramka_lista_frame::usunClick");
                if (Usuwanie_rekordu(keys[0].id))
                    anyDeleted = true;
            }
        } else {
            ListaGrid->SetVisible(false);
            TScopeExit show([this] { ListaGrid->SetVisible(true); });
            DeleteInBatch(this, keys);
        }

        AfterDeleteBatch();
    }

    if (!anyDeleted)
        return;
    Application->ProcessMessages();
    CancelLoad(true);
    OpenList();
    if (!returnPosition.IsEmpty())
        LocateByKey(Lista, returnPosition, "id");
    rowMarks.UncheckAll();
    shiftRange.Reset();
    shiftRange.fromRow = Lista->Active() ? Lista->RecNo() : -1;
    shiftRange.fromKey = returnPosition;
    if (companyToRefresh != 0)
        RefreshCompanies(companyToRefresh);
    if (!dictionaryToRefresh.empty()) {
        UnicodeString name(dictionaryToRefresh);
        RefreshCompanyDictionary(&name);
    }
}
