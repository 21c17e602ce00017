// The container window that docks one record editor when editors open in windows: an empty MDI
// child of the host's main window. It passes the close question and the close on to its editor
// and tells the host about its life and its size.
#pragma once

#include "vcl/vcl.h"

class Tpustak_child_form : public TForm {
    KYV_CLASS(Tpustak_child_form, TForm)
public:
    // Shown at once, maximised; the host is told the container exists.
    explicit Tpustak_child_form(TComponent* owner);
    // The host is told before the window and the editor go.
    ~Tpustak_child_form() override;

    // The editor it holds: the first form it owns; null while empty.
    TCustomForm* Editor() const;

    void FormClose(TObject* sender, TCloseAction& action);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormResize(TObject* sender);

    // When not 0, posted back to the host with WM_HOST_RELEASE_MODULE as the container goes.
    int notificationId = 0;

private:
    void CreateFormResource();
};
