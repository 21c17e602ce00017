// The module's one window: an MDI child of the host's main window carrying the route segment
// list on the first page of a page control.
#pragma once

#include "lista_wirsaki_frame.h"

class Tlista_wirsaki_form : public TForm {
    KYV_CLASS(Tlista_wirsaki_form, TForm)
public:
    explicit Tlista_wirsaki_form(TComponent* owner);
    ~Tlista_wirsaki_form() override;

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormClose(TObject* sender, TCloseAction& action);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    Tlista_wirsaki_frame* frame_list = nullptr;

    // Given by the host through _SetDllInstance; posted back when the window is destroyed.
    int hostValue = 0;

private:
    void CreateFormResource();
};
