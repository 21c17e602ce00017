// A host folder of the test's own with the sibling modules the shared services ask, its own
// settings and texts, the scripted user, and the application's title put back afterwards.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "host_folder.h"
#include "shared/funkcje.h"
#include "vcl/scripted_driver.h"

namespace sharedtest {

// Records the drop-down widths a combo box is asked for.
struct DroppedWidthProbe {
    explicit DroppedWidthProbe(TControl* control) : control_(control), previous_(control->WindowProc)
    {
        control->WindowProc = [this](TMessage& m) {
            if (m.Msg == CB_SETDROPPEDWIDTH)
                asked.push_back(static_cast<int>(m.WParam));
            previous_(m);
        };
    }
    ~DroppedWidthProbe() { control_->WindowProc = previous_; }
    std::vector<int> asked;

private:
    TControl* control_;
    TWndMethod previous_;
};


inline std::vector<std::string> SiblingModules()
{
    return {"vorne.dll", "Kelmont.dll", "Zoltrix.dll", "revlin.dll"};
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<kyvtest::HostFolder>(SiblingModules());
        host->WriteSettings("[Aplikacja]\nwariant=4\n");
        host->Write("teksty.txt", "");
        ResetReportRunnerHostCache();
        driver = UseScriptedDriver();
        previousTitle = Application->Title();
        Application->SetTitle("Marvex");
    }
    void TearDown() override
    {
        Application->SetTitle(previousTitle);
        SetInteractionDriver(nullptr);
        host.reset();
        ResetReportRunnerHostCache();
    }

    std::unique_ptr<kyvtest::HostFolder> host;
    std::shared_ptr<TScriptedDriver> driver;
    String previousTitle;
};

}  // namespace sharedtest
