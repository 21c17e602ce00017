// Sessions: the records a user had open in editors, kept in sesja with one row for the module's
// own list, reopened once after the first load; and the record ids a derived list queues to be
// opened after a load.
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

constexpr const char* kSettingsModule = "YRB";
// The editor template's mode of an editor showing an existing record.
constexpr int kEditMode = 0;

String SessionCondition(const String& dllName)
{
    return "id_u = " + IntToStr(GetCurrentUserId()) + " and nazwa_dll = " + QuotedStr(dllName);
}

}  // namespace

void Tramka_lista_frame::Timer1Timer(TObject*)
{
    Timer1->SetEnabled(false);

    if (GetSwitch("cb_run_session", kSettingsModule) && !sessionRestored) {
        sessionRestored = true;
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        query->SetParamCheck(false);
        query->SetCommandText("select id_ from sesja where " + SessionCondition(dllName));
        OpenDataSetWithRetry(query.get());
        std::vector<int> sessionIds;
        if (query->Active())
            for (query->First(); !query->Eof(); query->Next())
                sessionIds.push_back(query->FieldByName("id_")->AsInteger());
        for (int id : sessionIds) {
            if (id <= 0 || !LocateById(id))
                continue;
            Application->ProcessMessages();
            {
                reopeningSession = true;
                TScopeExit done([this] { reopeningSession = false; });
                edycjaClick(nullptr);
            }
            Application->ProcessMessages();
        }

        query->Close();
        query->SetCommandText("select top 1 id_sesji from sesja where " + SessionCondition(dllName) + " and id_ = 0 ");
        OpenDataSetWithRetry(query.get());
        if (query->Active() && query->IsEmpty()) {
            query->Close();
            query->SetCommandText("insert into sesja values (" + QuotedStr(dllName) + ", 0, " +
                                  IntToStr(GetCurrentUserId()) + ")");
            ExecQueryWithRetry(query.get());
        }
    }

    // An editor opened meanwhile may queue further ids; they wait for the next load.
    const std::vector<int> queued = std::move(queuedRecordIds);
    queuedRecordIds.clear();
    for (int id : queued) {
        if (TForm* open = id > 0 ? FindEditorWindow(ListWindow(), id, kEditMode) : nullptr) {
            Application->ProcessMessages();
            open->Show();
            Application->ProcessMessages();
            continue;
        }
        const bool found = LocateById(id);
        recordIdToOpen = !found && openQueuedNotInList ? id : 0;
        TScopeExit done([this] { recordIdToOpen = 0; });
        if (found || recordIdToOpen > 0) {
            ClearRowMarks();
            Application->ProcessMessages();
            edycjaClick(nullptr);
            Application->ProcessMessages();
        }
    }
}

void Tramka_lista_frame::DeleteSessionRows()
{
    try {
        if (!GetSwitch("cb_run_session", kSettingsModule))
            return;
        if (GetSwitch("cb_save_session_closing", kSettingsModule) && GetSwitch("cb_save_session", kSettingsModule))
            return;
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        query->SetParamCheck(false);
        String sql = "delete from sesja where " + SessionCondition(dllName);
        // The tachograph list keeps its editors' rows: only its own row goes.
        if (dllName == "mirnel.dll")
            sql += " and id_ = 0";
        query->SetCommandText(sql);
        ExecQueryWithRetry(query.get());
    } catch (...) {
    }
}
