// A host folder of the test's own with the sibling modules that answer from the database, a fresh
// copy of the demo database, settings and texts of its own, the scripted user and a manual clock.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/adodb.h"
#include "host_folder.h"
#include "hostapi/siblings.h"
#include "shared/funkcje.h"
#include "vcl/scripted_driver.h"
#include "win/clock.h"
#include "win/modules.h"

namespace bridgetest {

// The misbehaving stand-ins of bridge_fixture.cpp.
inline std::string Fixture(const std::string& file) { return std::string(BRIDGE_FIXTURES) + file; }

struct HostSettings {
    int user = 1;
    int variant = 4;
    std::string activeCompany = "1";
    bool background = false;  // the configured form background 0x00FF00

    std::string Text() const
    {
        return "[Uzytkownik]\nid=" + std::to_string(user) +
               "\n[Baza]\nplik=baza\\marvex.db\n[Jezyk]\nid=1\nkod=en\n[Aplikacja]\nwariant=" +
               std::to_string(variant) + "\n[Zmienne.YRB]\naktywna_firma=" + activeCompany +
               "\nczy_kolor_tla_formatek_KYV_4_0=" + (background ? "True" : "False") +
               "\nkolor_tla_formatek_KYV_4_0=65280\n";
    }
};

class BridgeTest : public ::testing::Test {
protected:
    static std::vector<std::string> Modules()
    {
        return {"vorne.dll", "Kelmont.dll", "Zoltrix.dll", "revlin.dll", "urbis.dll", "vorne/saldor_new/gen_hub.dll"};
    }

    void SetUp() override
    {
        clock = win::UseManualClock();
        NewHostFolder();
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
        win::SetClock(nullptr);
    }

    // A fresh host folder in place of the current one. A test that wants another file under the
    // name of a module it has loaded takes a fresh folder: a path once loaded keeps its image.
    void NewHostFolder()
    {
        host.reset();  // its executable path goes back before the next folder sets its own
        host = std::make_unique<kyvtest::HostFolder>(Modules());
        host->UseDemoDatabase();
        Configure(HostSettings());
        host->Write("teksty.txt",
                    "Resstrings_IDS_Brak_modulu=Brak modułu w katalogu programu Marvex.\n"
                    "Resstrings_IDS_Brak_Upr=Brak uprawnień do modułu.\n"
                    "Resstrings_IDS_urbis__ramka_lista_fr__szukany_tekstl=Wyszukiwanie wg frazy\n");
    }

    void Configure(const HostSettings& settings) { host->WriteSettings(settings.Text()); }

    // What the host did on the module's requests ("host_actions.log").
    std::string HostActions() const { return host->Read("host_actions.log"); }

    // The connections vorne.dll of this host folder hands out.
    TADOConnection* MainConnection() const { return GetHostConnection(); }
    TADOConnection* SpeedConnection() const
    {
        TSiblingModule vorne("vorne.dll");
        auto bazaSpeed = vorne.Find<decltype(&_BazaSpeed)>("_BazaSpeed");
        return bazaSpeed ? bazaSpeed() : nullptr;
    }
    // The host's shared record of Kelmont.dll (its rights query).
    THostSharedRecord* SharedRecord() const
    {
        TSiblingModule kelmont("Kelmont.dll");
        auto getDane = kelmont.Find<decltype(&GetDane)>("GetDane");
        return getDane ? getDane() : nullptr;
    }

    std::shared_ptr<win::ManualClock> clock;
    std::unique_ptr<kyvtest::HostFolder> host;
    std::shared_ptr<TScriptedDriver> driver;
    String previousTitle;
};

}  // namespace bridgetest
