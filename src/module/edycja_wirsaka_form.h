// The route segment editor: the segment's name, its start, an ordered list of via places, its
// destination, its distance (domestic or foreign), driving and transit times and its colour.
// Every place is a city of the city register or a GPS object.
//
// Code: the form resource (edycja_wirsaka_form_form.cpp), filling and the handlers
// (edycja_wirsaka_form.cpp), saving (edycja_wirsaka_save.cpp).
#pragma once

#include <vector>

#include "ramka/szablon_edycja_form.h"

// One via place: a city (`is_gps_object` false) or a GPS object, by its id.
struct miejsca_przez {
    int id = 0;
    bool is_gps_object = false;
};

class Tedycja_wirsaka_form : public Tszablon_edycja_form {
    KYV_CLASS(Tedycja_wirsaka_form, Tszablon_edycja_form)
public:
    explicit Tedycja_wirsaka_form(TComponent* owner);
    ~Tedycja_wirsaka_form() override;

    void AfterCreate() override;
    bool Wyczysc_Pola() override;
    void Wypelnij_Listy() override;
    bool Wypelnij_Pola() override;
    bool ZapiszZmiany(int saveMode) override;

    // ---- handlers ----
    void rb_miastoClick(TObject* sender);
    void rb_miasto_dokadClick(TObject* sender);
    void rb_miasto_przezClick(TObject* sender);
    void skadChange(TObject* sender);
    void dokadExit(TObject* sender);
    void dodajClick(TObject* sender);
    void przezDblClick(TObject* sender);
    void przezKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void przezClick(TObject* sender);
    void bt1Click(TObject* sender);
    void bt2Click(TObject* sender);
    void plusClick(TObject* sender);
    void kolorMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void kmExit(TObject* sender);
    void cpKeyPress(TObject* sender, char16_t& key);
    void cjKeyPress(TObject* sender, char16_t& key);
    void cjExit(TObject* sender);
    void cpExit(TObject* sender);

    // ---- components of the form resource ----
    TLabel* Label2 = nullptr;
    TQVREdit* nazwa = nullptr;
    TGroupBox* GroupBox4 = nullptr;
    TRadioButton* rb_miasto = nullptr;
    TQVRComboBox* skad = nullptr;
    TRadioButton* rb_obiekt = nullptr;
    TQVRComboBox* skad_obiekt = nullptr;
    TGroupBox* GroupBox5 = nullptr;
    TQVRComboBox* dokad = nullptr;
    TQVRComboBox* dokad_obiekt = nullptr;
    TRadioButton* rb_miasto_dokad = nullptr;
    TRadioButton* rb_obiekt_dokad = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TRadioButton* rb_miasto_przez = nullptr;
    TRadioButton* rb_obiekt_przez = nullptr;
    TQVRComboBox* miasto = nullptr;
    TQVRComboBox* obiekt = nullptr;
    TSpeedButton* plus = nullptr;
    TSpeedButton* dodaj = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TListBox* przez = nullptr;
    TButton* bt1 = nullptr;
    TButton* bt2 = nullptr;
    TQVRCheckBox* od_zagr = nullptr;
    TLabel* Label10 = nullptr;
    TShape* kolor = nullptr;
    TLabel* Label7 = nullptr;
    TQVREdit* km = nullptr;
    TLabel* Label8 = nullptr;
    TQVRMaskEdit* cj = nullptr;
    TLabel* Label9 = nullptr;
    TQVRMaskEdit* cp = nullptr;
    TLabel* Label6 = nullptr;
    TQVRFloatEdit* wsp = nullptr;
    TColorDialog* cd = nullptr;
    TADOQuery* lista_miast = nullptr;
    TADOQuery* lista_obiektow = nullptr;
    TADOQuery* pob_miejsca = nullptr;
    TADOCommand* usun_miasta = nullptr;
    TADOStoredProc* zap_miasta = nullptr;
    TADOStoredProc* spZapiszTrase = nullptr;

    // ---- fields ----
    // Days; at least one hour once edited.
    double czas_jazdy = 0;
    // Days; never below the driving time once edited.
    double czas_przejazdu = 0;
    // One entry per line of `przez`, in the same order.
    std::vector<miejsca_przez> przez_lista;

private:
    void CreateFormResource();
    void CreateSaveComponents();
    // The city query, by the user's language and the post-code setting.
    String CityQueryText() const;
    void BuildName();
    // The time entry of `cj` (driving) or `cp` (transit).
    void TimeExit(TQVRMaskEdit* edit, double& time);
    // "HH:MM" of a time in days.
    static String TimeText(double days);
    // Runs one place row of the save; false when the call did not complete.
    bool SavePlace(int recordId, int placeId, bool gpsObject, int number);
};
