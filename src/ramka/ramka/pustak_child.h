// The container window that docks a record editor when editors open in windows.
//
// Not built yet: an empty form.
#pragma once

#include "vcl/vcl.h"

class Tpustak_child_form : public TForm {
    KYV_CLASS(Tpustak_child_form, TForm)
public:
    explicit Tpustak_child_form(TComponent* owner) : TForm(owner) { SetName("pustak_child_form"); }
};
