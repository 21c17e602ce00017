// A shown form to put controls on, and a recorder of the events they fire.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"
#include "win/process.h"

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        form->Show();
    }
    void TearDown() override { form->Free(); }

    // A control owned by the form, on `parent` (the form by default).
    template <class T>
    T* Make(TWinControl* parent = nullptr)
    {
        T* c = New<T>(form);
        c->SetParent(parent ? parent : form);
        return c;
    }

    // A handler that records its name.
    TNotifyEvent Log(const std::string& name)
    {
        return [this, name](TObject*) { events.push_back(name); };
    }

    TForm* form = nullptr;
    std::vector<std::string> events;
};
