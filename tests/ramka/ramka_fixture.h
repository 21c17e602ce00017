// A list window as a module builds one, over a fresh copy of the demo database: a form with a
// page control whose TabSheet1 carries a small derived list frame, on the host's main form (its
// image lists) with the scripted user and the manual clock.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host_app.h"
#include "host_folder.h"
#include "ramka/ramka_lista_fr.h"
#include "vcl/scripted_driver.h"
#include "win/clock.h"

namespace ramkatest {

// The module code the frame reads through the test executable's own "_GetDllCode".
inline constexpr const char* kTestDllCode = "YRB_testy";

// The route segments with a start place, as the module's list shows them.
inline constexpr const char* kSegmentSql =
    "select id, nazwa, skad, dokad, km, czas_j, czas_p, czy_duza from VListaSzablTras "
    "where id_m_skad is not null and czy_duza = 0 order by nazwa";

struct TColumnDesign {
    const char* fieldName;
    const char* caption;
    int width;
};

// A derived list: its SQL and columns, and the hooks it overrides counted.
class Tramka_testowa_frame : public Tramka_lista_frame {
    KYV_CLASS(Tramka_testowa_frame, Tramka_lista_frame)
public:
    explicit Tramka_testowa_frame(TComponent* owner);

    // Replaces the grid's columns.
    void DesignColumns(const std::vector<TColumnDesign>& columns);

    void AfterSetUp() override { ++afterSetUpCalls; }
    bool AcceptRecord(TDataSet* dataSet) override;
    bool HasCustomColumnSetup() override { return customColumnSetup; }

    int afterSetUpCalls = 0;
    // Rows whose "id" is listed here are refused by AcceptRecord.
    std::vector<int> refusedIds;
    bool customColumnSetup = false;
};

// The window that hosts the frame.
struct TestListWindow {
    TOwned<TForm> form;
    TPageControl* pages = nullptr;
    TTabSheet* tabSheet = nullptr;
    Tramka_testowa_frame* frame = nullptr;

    // The frame on TabSheet1 (onTabSheet) or straight on the form.
    explicit TestListWindow(const String& sql = kSegmentSql, bool onTabSheet = true,
                            const char* formName = "lista_testowa_form_2");
    // SetUpList as the module's list window calls it.
    void SetUp(bool hideListTools = false, bool externalData = false);
};

class RamkaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces a module switch of "YRB" in host.ini (read anew on every ask).
    void SetSwitch(const std::string& key, const std::string& value);
    // Sets the application variant in host.ini.
    void SetVariant(int variant);
    // Runs SQL on the host's shared connection.
    void Sql(const String& sql);

    std::shared_ptr<win::ManualClock> clock;
    std::unique_ptr<kyvtest::HostFolder> host;
    std::shared_ptr<TScriptedDriver> driver;
    std::string settings;
};

}  // namespace ramkatest
