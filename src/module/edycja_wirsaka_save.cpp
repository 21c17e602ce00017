// Saving a route segment: the segment through "PZapSzablTrasy;1" and its places through
// "PZapSzablTrasyM;1", all in one transaction; place rows beyond the new destination go.
#include "edycja_wirsaka_form.h"

namespace {

constexpr int kCityTable = 11;
constexpr int kGpsObjectTable = 50;

int SelectedId(const TCustomComboBox* combo)
{
    const int index = combo->ItemIndex();
    return index < 0 ? 0 : static_cast<int>(ObjectInteger(combo->Items()->Objects(index)));
}

void SetParam(TADOStoredProc* procedure, const char* name, const Variant& value)
{
    procedure->Parameters()->ParamByName(name)->SetValue(value);
}

}  // namespace

bool Tedycja_wirsaka_form::SavePlace(int segmentId, int placeId, bool gpsObject, int number)
{
    SetParam(zap_miasta, "@id_sztr", Variant(segmentId));
    SetParam(zap_miasta, "@id_", Variant(placeId));
    SetParam(zap_miasta, "@tabela", Variant(gpsObject ? kGpsObjectTable : kCityTable));
    SetParam(zap_miasta, "@numer", Variant(number));
    return ExecProcWithRetry(zap_miasta) == 1;
}

bool Tedycja_wirsaka_form::ZapiszZmiany(int saveMode)
{
    if (nazwa->Text().empty()) {
        ShowMessage(GetResourceText("Resstrings_IDS_Nie_wprow_nazwy_wirsaka"));
        return false;
    }
    const bool startMissing = (rb_miasto->Checked() && skad->Text().empty()) ||
                              (rb_obiekt->Checked() && skad_obiekt->Text().empty());
    const bool destinationMissing = (rb_miasto_dokad->Checked() && dokad->Text().empty()) ||
                                    (rb_obiekt_dokad->Checked() && dokad_obiekt->Text().empty());
    if (startMissing || destinationMissing) {
        ShowMessage(GetResourceText("Resstrings_IDS_Wybrac_skad_dokad"));
        return false;
    }

    try {
        SetParam(spZapiszTrase, "@id", saveMode == 0 ? Variant::Null() : Variant(recordId));
        SetParam(spZapiszTrase, "@nazwa", Variant(nazwa->Text()));
        const int distance = StrToInt(Trim(km->Text()));
        SetParam(spZapiszTrase, "@km", od_zagr->Checked() ? Variant::Null() : Variant(distance));
        SetParam(spZapiszTrase, "@km_zagr", od_zagr->Checked() ? Variant(distance) : Variant::Null());
        SetParam(spZapiszTrase, "@koszt_trasy", Variant::Null());
        SetParam(spZapiszTrase, "@czas_jazdy", Variant(czas_jazdy));
        SetParam(spZapiszTrase, "@czas_przejazdu", Variant(czas_przejazdu));
        SetParam(spZapiszTrase, "@opis", Variant::Null());
        SetParam(spZapiszTrase, "@kolor", Variant(static_cast<int>(kolor->Brush()->Color())));
        SetParam(spZapiszTrase, "@wsp_trasy", Variant(wsp->Value()));
        SetParam(spZapiszTrase, "@czy_duza", Variant(0));
    } catch (...) {
        ShowMessage(GetResourceText("Resstrings_IDS_Nie_wprow_danych"));
        return false;
    }

    TADOConnection* connection = spZapiszTrase->Connection();
    // A rolled-back insert must not leave its id behind (_NewRecord answers it).
    const int previousId = recordId;
    auto rollBack = [connection] {
        try {
            if (connection && connection->InTransaction())
                connection->RollbackTrans();
        } catch (...) {
        }
    };
    try {
        if (!connection)
            throw EDatabaseError("No connection");
        connection->BeginTrans();
        // A call that did not complete (logged by the database layer) confirms no record id.
        if (ExecProcWithRetry(spZapiszTrase) != 1)
            throw EDatabaseError("PZapSzablTrasy failed");

        const Variant result = spZapiszTrase->Parameters()->ParamByName("@RETURN_VALUE")->Value();
        const int code = result.IsNull() || result.IsEmpty() ? 0 : result.AsInteger();
        if (code != 0) {
            rollBack();
            if (code == 101)
                AppMessageBox(GetResourceText("Resstrings_IDS_Rekord_usuniety"), MB_OK, Handle());
            else if (code == 102)
                AppMessageBox(GetResourceText("Resstrings_IDS_nie_mozna_zapisac_do_synchr"), MB_OK, Handle());
            else
                ShowSaveErrorMessage(code);
            ShowMessage(GetResourceText("Resstrings_IDS_Nie_mozna_us_wirsaka"));
            return false;
        }

        const Variant id = spZapiszTrase->Parameters()->ParamByName("@id")->Value();
        if (id.IsNull() || id.IsEmpty())
            throw EDatabaseError("PZapSzablTrasy returned no id");
        const int savedId = id.AsInteger();
        recordId = savedId;

        const int viaCount = static_cast<int>(przez_lista.size());
        usun_miasta->Parameters()->ParamByName("id")->SetValue(Variant(savedId));
        usun_miasta->Parameters()->ParamByName("numer")->SetValue(Variant(viaCount + 1));
        usun_miasta->Execute();

        const bool startIsCity = rb_miasto->Checked();
        bool placesSaved = SavePlace(savedId, SelectedId(startIsCity ? skad : skad_obiekt), !startIsCity, 0);
        for (int i = 0; placesSaved && i < viaCount; ++i)
            placesSaved = SavePlace(savedId, przez_lista[i].id, przez_lista[i].is_gps_object, i + 1);
        const bool destinationIsCity = rb_miasto_dokad->Checked();
        if (placesSaved)
            placesSaved = SavePlace(savedId, SelectedId(destinationIsCity ? dokad : dokad_obiekt), !destinationIsCity,
                                    viaCount + 1);
        if (!placesSaved)
            throw EDatabaseError("PZapSzablTrasyM failed");

        if (listDataSet) {
            listDataSet->Close();
            OpenDataSetWithRetry(listDataSet);
            listDataSet->Locate("id", Variant(savedId), 0);
        }
        UpdateNavigation();
        DisableSave();
        connection->CommitTrans();
    } catch (...) {
        rollBack();
        recordId = previousId;
        ShowMessage(GetResourceText("Resstrings_IDS_Nie_mozna_us_wirsaka"));
        return false;
    }
    if (saveMode == 0)
        mode = 0;
    return true;
}
