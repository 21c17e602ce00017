// The route segment editor: construction, clearing, pick lists, filling from the list row and
// the handlers of its fields.
#include "edycja_wirsaka_form.h"

#include "hostapi/module_exports.h"
#include "wirsaki_names.h"

extern "C" {
// The editor created last by the list frame's editor operations.
TForm* _edycja_wirsaka_form = nullptr;
}

namespace {

constexpr int kCityTable = 11;
constexpr TColor kNewSegmentColour = 9870591;
constexpr double kOneHour = 1.0 / 24;
constexpr WORD kDeleteKey = 46;

int SelectedId(const TCustomComboBox* combo)
{
    const int index = combo->ItemIndex();
    return index < 0 ? 0 : static_cast<int>(ObjectInteger(combo->Items()->Objects(index)));
}

// Selects the item carrying that id; none when there is no such item.
void SelectId(TCustomComboBox* combo, int id)
{
    combo->SetItemIndex(combo->Items()->IndexOfObject(IntegerObject(id)));
}

}  // namespace

Tedycja_wirsaka_form::Tedycja_wirsaka_form(TComponent* owner)
    : Tszablon_edycja_form(owner, wirsaki::kModuleFileName, "Resstrings_IDS_wirsaki__edycja_wirsaka_unit__edycja_wirsaka_form",
                           "Resstrings_IDS_edycja_wirsaka")
{
    CreateFormResource();
    // The template translated its own components before these existed.
    TranslateForm(dllName, this);

    przez_lista.clear();
    GroupBox4->SetCaption(GetResourceText("Resstrings_IDS_ListaTrSkad"));
    GroupBox5->SetCaption(GetResourceText("Resstrings_IDS_ListaTrDokad"));
    GroupBox2->SetCaption(GetResourceText("Resstrings_IDS_miejsca_posrednie"));
    rb_obiekt->SetCaption(GetResourceText("Resstrings_IDS_ObiektyGPS"));
    rb_obiekt_dokad->SetCaption(rb_obiekt->Caption());
    rb_obiekt_przez->SetCaption(rb_obiekt->Caption());
    rb_miasto->SetCaption(GetResourceText("Resstrings_IDS_urbis__lista_miast_unit__lista_miast_form"));
    rb_miasto_dokad->SetCaption(rb_miasto->Caption());
    rb_miasto_przez->SetCaption(rb_miasto->Caption());

    lista_miast->SQL()->SetText(CityQueryText());

    plus->SetHint(GetResourceText("Resstrings_IDS_compra__edycja_adresu_unit__adres_nowemiasto_Hint"));
    dodaj->SetHint(GetResourceText("Resstrings_IDS_Dodaj"));
    SpeedButton1->SetHint(GetResourceText("Resstrings_IDS_Szablon_usun"));
}

Tedycja_wirsaka_form::~Tedycja_wirsaka_form()
{
    // A docked editor frees itself with its container; the export must not outlive it.
    if (_edycja_wirsaka_form == this)
        _edycja_wirsaka_form = nullptr;
}

String Tedycja_wirsaka_form::CityQueryText() const
{
    const String postCode = GetSwitch("cb_kod_pocz_bez", wirsaki::kModuleName)
                                ? String("IsNull(Replace(', ' + kod_pocz,'-',''),'')")
                                : String("IsNull(', '+ kod_pocz,'')");
    return "select miasto + ' (' + IsNull(p.sam,'') + " + postCode +
           "  + ')' as miasto,  id, id_panstwa, kod_pocz, miasto,panstwo_miasto from VListaMiast v join panstwo p "
           "on v.id_panstwa = p.id_p where widoczne = 1 and id_jezyka = " +
           IntToStr(GetUserLanguageId()) + " order by miasto  ASC";
}

void Tedycja_wirsaka_form::AfterCreate()
{
    SetButtonGlyphFromImageList(plus, 0, smallButtonsImages);
    SetButtonGlyphFromImageList(dodaj, 12, smallButtonsImages);
    SetButtonGlyphFromImageList(SpeedButton1, 22, smallButtonsImages);
    SetButtonGlyphFromImageList(bt1, 10, smallButtonsImages);
    SetButtonGlyphFromImageList(bt2, 9, smallButtonsImages);
}

// ---- clearing, pick lists, filling ----

bool Tedycja_wirsaka_form::Wyczysc_Pola()
{
    try {
        nazwa->SetText("");
        skad->SetItemIndex(-1);
        dokad->SetItemIndex(-1);
        miasto->SetItemIndex(-1);
        przez->Clear();
        przez_lista.clear();
        bt1->SetEnabled(false);
        bt2->SetEnabled(false);
        km->SetText("0");
        cj->SetText("01:00");
        cp->SetText("01:00");
        cjExit(cj);
        cpExit(cp);
        wsp->SetValue(0);
        kolor->Brush()->SetColor(kNewSegmentColour);
        if (CanFocusControl(nazwa, false))
            nazwa->SetFocus();
        return true;
    } catch (...) {
        return false;
    }
}

void Tedycja_wirsaka_form::Wypelnij_Listy()
{
    FillComboFromQuery(lista_miast, "miasto", "id", true, false, skad);
    FillComboFromQuery(lista_miast, "miasto", "id", true, false, dokad);
    FillComboFromQuery(lista_miast, "miasto", "id", true, false, miasto);
    lista_obiektow->Parameters()->ParamByName("id_jezyka")->SetValue(Variant(GetUserLanguageId()));
    FillComboFromQuery(lista_obiektow, "nazwa", "id", true, false, skad_obiekt);
    FillComboFromQuery(lista_obiektow, "nazwa", "id", true, false, dokad_obiekt);
    FillComboFromQuery(lista_obiektow, "nazwa", "id", true, false, obiekt);
}

bool Tedycja_wirsaka_form::Wypelnij_Pola()
{
    // An editor without a list has no row to fill from.
    if (!listDataSet)
        return false;
    recordId = listDataSet->FieldByName("id")->AsInteger();

    pob_miejsca->Close();
    pob_miejsca->Parameters()->ParamByName("id")->SetValue(Variant(recordId));
    OpenDataSetWithRetry(pob_miejsca);
    if (pob_miejsca->Active() && !pob_miejsca->IsEmpty()) {
        const int count = pob_miejsca->RecordCount();
        int row = 0;
        for (pob_miejsca->First(); !pob_miejsca->Eof(); pob_miejsca->Next(), ++row) {
            const int id = pob_miejsca->FieldByName("id_")->AsInteger();
            const bool city = pob_miejsca->FieldByName("tabela")->AsInteger() == kCityTable;
            // A single place row is both the start and the destination.
            if (row == 0) {
                (city ? rb_miasto : rb_obiekt)->SetChecked(true);
                SelectId(city ? skad : skad_obiekt, id);
            }
            if (row == count - 1) {
                (city ? rb_miasto_dokad : rb_obiekt_dokad)->SetChecked(true);
                SelectId(city ? dokad : dokad_obiekt, id);
            }
            if (row > 0 && row < count - 1) {
                (city ? rb_miasto_przez : rb_obiekt_przez)->SetChecked(true);
                TQVRComboBox* combo = city ? miasto : obiekt;
                SelectId(combo, id);
                przez->Items()->AddObject(combo->Text(), IntegerObject(id));
                przez_lista.push_back({id, !city});
                combo->SetItemIndex(-1);
            }
        }
    }
    pob_miejsca->Close();

    nazwa->SetText(listDataSet->FieldByName("nazwa")->AsString());
    miasto->SetItemIndex(-1);

    TField* domestic = listDataSet->FieldByName("km");
    if (domestic->IsNull()) {
        od_zagr->SetChecked(true);
        km->SetText(listDataSet->FieldByName("km_zagr")->AsString());
    } else {
        od_zagr->SetChecked(false);
        km->SetText(domestic->AsString());
    }

    czas_jazdy = listDataSet->FieldByName("czas_jazdy")->AsFloat();
    czas_przejazdu = listDataSet->FieldByName("czas_przejazdu")->AsFloat();
    cj->SetText(TimeText(czas_jazdy));
    cp->SetText(TimeText(czas_przejazdu));

    wsp->SetValue(listDataSet->FieldByName("wsp_trasy")->AsFloat());
    kolor->Brush()->SetColor(static_cast<TColor>(listDataSet->FieldByName("kolor")->AsInteger()));
    return true;
}

// ---- name ----

void Tedycja_wirsaka_form::BuildName()
{
    String name = rb_miasto->Checked() ? GetTextBeforeParenthesis(skad->Text()) : skad_obiekt->Text();
    for (int i = 0; i < przez->Items()->Count(); ++i)
        name += " - " + GetTextBeforeParenthesis(przez->Items()->Strings(i));
    if (rb_miasto_dokad->Checked() && !dokad->Text().empty())
        name += " - " + GetTextBeforeParenthesis(dokad->Text());
    else if (rb_obiekt_dokad->Checked() && !dokad_obiekt->Text().empty())
        name += " - " + dokad_obiekt->Text();
    if (name == " - ")
        name.clear();
    nazwa->SetText(name);
}

// ---- places ----

void Tedycja_wirsaka_form::rb_miastoClick(TObject* sender)
{
    skad->SetEnabled(rb_miasto->Checked());
    skad_obiekt->SetEnabled(rb_obiekt->Checked());
    EditChange(sender);
}

void Tedycja_wirsaka_form::rb_miasto_dokadClick(TObject* sender)
{
    dokad->SetEnabled(rb_miasto_dokad->Checked());
    dokad_obiekt->SetEnabled(rb_obiekt_dokad->Checked());
    EditChange(sender);
}

void Tedycja_wirsaka_form::rb_miasto_przezClick(TObject* sender)
{
    miasto->SetEnabled(rb_miasto_przez->Checked());
    obiekt->SetEnabled(rb_obiekt_przez->Checked());
    EditChange(sender);
}

void Tedycja_wirsaka_form::skadChange(TObject*) { BuildName(); }

void Tedycja_wirsaka_form::dokadExit(TObject*) { BuildName(); }

void Tedycja_wirsaka_form::dodajClick(TObject* sender)
{
    TQVRComboBox* combo = nullptr;
    if (rb_miasto_przez->Checked() && miasto->ItemIndex() >= 0)
        combo = miasto;
    else if (rb_obiekt_przez->Checked() && obiekt->ItemIndex() >= 0)
        combo = obiekt;
    if (!combo)
        return;
    const int id = SelectedId(combo);
    przez->Items()->AddObject(combo->Text(), IntegerObject(id));
    przez_lista.push_back({id, combo == obiekt});
    przezClick(sender);
    EditChange(sender);
    if (!nazwa->Text().empty())
        BuildName();
}

void Tedycja_wirsaka_form::przezDblClick(TObject* sender)
{
    const int index = przez->ItemIndex();
    if (index < 0 || index >= przez->Items()->Count())
        return;
    przez->Items()->Delete(index);
    if (index < static_cast<int>(przez_lista.size()))
        przez_lista.erase(przez_lista.begin() + index);
    EditChange(sender);
    BuildName();
    if (przez->Items()->Count() == 0) {
        bt1->SetEnabled(false);
        bt2->SetEnabled(false);
    }
}

void Tedycja_wirsaka_form::przezKeyDown(TObject* sender, WORD& key, TShiftState)
{
    if (key == kDeleteKey)
        przezDblClick(sender);
}

void Tedycja_wirsaka_form::przezClick(TObject*)
{
    const int index = przez->ItemIndex();
    bt1->SetEnabled(index > 0);
    bt2->SetEnabled(index >= 0 && index < przez->Items()->Count() - 1);
}

void Tedycja_wirsaka_form::bt1Click(TObject* sender)
{
    const int index = przez->ItemIndex();
    if (index < 1 || index >= przez->Items()->Count())
        return;
    przez->Items()->Exchange(index, index - 1);
    std::swap(przez_lista[index], przez_lista[index - 1]);
    przez->SetItemIndex(index - 1);
    przezClick(sender);
    EditChange(sender);
    BuildName();
}

void Tedycja_wirsaka_form::bt2Click(TObject* sender)
{
    const int index = przez->ItemIndex();
    if (index < 0 || index >= przez->Items()->Count() - 1)
        return;
    przez->Items()->Exchange(index, index + 1);
    std::swap(przez_lista[index], przez_lista[index + 1]);
    przez->SetItemIndex(index + 1);
    przezClick(sender);
    EditChange(sender);
    BuildName();
}

void Tedycja_wirsaka_form::plusClick(TObject*)
{
    const int id = NewRecord("urbis.dll", HostPath("urbis.dll"), this, false);
    if (id <= 0)
        return;
    FillComboFromQuery(lista_miast, "miasto", "id", true, false, miasto);
    SelectId(miasto, id);
    const int start = SelectedId(skad);
    const int destination = SelectedId(dokad);
    skad->SetItems(miasto->Items());
    dokad->SetItems(miasto->Items());
    skad->SetItemIndex(start > 0 ? skad->Items()->IndexOfObject(IntegerObject(start)) : -1);
    dokad->SetItemIndex(destination > 0 ? dokad->Items()->IndexOfObject(IntegerObject(destination)) : -1);
}

// ---- colour, distance, times ----

void Tedycja_wirsaka_form::kolorMouseUp(TObject* sender, TMouseButton, TShiftState, int, int)
{
    cd->SetColor(kolor->Brush()->Color());
    if (cd->Execute())
        kolor->Brush()->SetColor(cd->Color());
    EditChange(sender);
}

void Tedycja_wirsaka_form::kmExit(TObject*)
{
    if (km->Text().empty())
        km->SetText("0");
}

void Tedycja_wirsaka_form::cpKeyPress(TObject*, char16_t& key) { FilterDigitKeyPress(key); }

void Tedycja_wirsaka_form::cjKeyPress(TObject*, char16_t& key)
{
    if (key != u'\b' && key != u',' && !(key >= u'0' && key <= u'9'))
        key = 0;
}

String Tedycja_wirsaka_form::TimeText(double days) { return FormatDuration(static_cast<float>(days * 360), true); }

void Tedycja_wirsaka_form::TimeExit(TQVRMaskEdit* edit, double& time)
{
    String text = edit->Text();
    for (char& c : text)
        if (c == ' ')
            c = '0';
    edit->SetText(text);
    const double kept = time;
    try {
        double value = RoundTimeToMinutes(ParseDuration(text) / 1440.0, 15, false);
        if (value < kOneHour)
            value = kOneHour;
        time = value;
        if (czas_przejazdu < czas_jazdy) {
            czas_przejazdu = czas_jazdy;
            cp->SetText(TimeText(czas_przejazdu));
        }
        edit->SetText(TimeText(time));
    } catch (...) {
        edit->SetText(text);
        time = kept;
    }
}

void Tedycja_wirsaka_form::cjExit(TObject*) { TimeExit(cj, czas_jazdy); }

void Tedycja_wirsaka_form::cpExit(TObject*) { TimeExit(cp, czas_przejazdu); }
