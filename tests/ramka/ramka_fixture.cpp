#include "ramka_fixture.h"

#include <regex>

#include "ado/adodb.h"
#include "hostapi/module_exports.h"

// The test executable stands in for the module the frame is linked into.
extern "C" UnicodeString _GetDllCode() { return UnicodeString(ramkatest::kTestDllCode); }

namespace ramkatest {

Tramka_testowa_frame::Tramka_testowa_frame(TComponent* owner) : Tramka_lista_frame(owner)
{
    SetName("lista_testowa_frame");
    Lista->SetCommandText(kSegmentSql);
    DesignColumns({{"nazwa", "Resstrings_IDS_Nazwa", 200},
                   {"skad", "Skąd", 120},
                   {"dokad", "Resstrings_IDS_Dokad", 120},
                   {"km", "Km", 50}});
}

void Tramka_testowa_frame::DesignColumns(const std::vector<TColumnDesign>& columns)
{
    ListaGrid->Columns()->Clear();
    for (const TColumnDesign& design : columns) {
        TColumn* column = ListaGrid->Columns()->Add();
        column->SetFieldName(design.fieldName);
        column->Title()->SetCaption(design.caption);
        column->SetWidth(design.width);
    }
}

bool Tramka_testowa_frame::AcceptRecord(TDataSet* dataSet)
{
    const int id = dataSet->FieldByName("id")->AsInteger();
    return std::find(refusedIds.begin(), refusedIds.end(), id) == refusedIds.end();
}

TestListWindow::TestListWindow(const String& sql, bool onTabSheet, const char* formName)
    : form(New<TForm>(nullptr))
{
    form->SetName(formName);
    form->SetCaption("Lista testowa");
    form->SetBounds(0, 0, 1000, 700);
    pages = New<TPageControl>(form.get());
    pages->SetName("PageControl1");
    pages->SetParent(form.get());
    pages->SetAlign(alClient);
    tabSheet = New<TTabSheet>(form.get());
    tabSheet->SetName("TabSheet1");
    tabSheet->SetPageControl(pages);
    frame = New<Tramka_testowa_frame>(form.get());
    frame->SetParent(onTabSheet ? static_cast<TWinControl*>(tabSheet) : form.get());
    frame->SetAlign(alClient);
    frame->Lista->SetCommandText(sql);
}

void TestListWindow::SetUp(bool hideListTools, bool externalData)
{
    frame->SetUpList("wirsaki.dll", hideListTools, form->Caption(), form->Name(), externalData);
}

void RamkaTest::SetUp()
{
    clock = win::UseManualClock();
    host = std::make_unique<kyvtest::HostFolder>();
    host->UseDemoDatabase();
    settings = host->Read("host.ini");
    host::StartHostApplication();
    driver = UseScriptedDriver();
    ResetSelectExpressionCapture();
}

void RamkaTest::TearDown()
{
    SetInteractionDriver(nullptr);
    host.reset();
    win::SetClock(nullptr);
}

void RamkaTest::SetSwitch(const std::string& key, const std::string& value)
{
    const std::regex line("(\\n" + key + "=)[^\\n]*");
    if (std::regex_search(settings, line))
        settings = std::regex_replace(settings, line, "$1" + value);
    else
        settings = std::regex_replace(settings, std::regex("\\[Zmienne\\.YRB\\]"), "[Zmienne.YRB]\n" + key + "=" + value);
    host->WriteSettings(settings);
}

void RamkaTest::SetVariant(int variant)
{
    settings = std::regex_replace(settings, std::regex("\\nwariant=[^\\n]*"), "\nwariant=" + std::to_string(variant));
    host->WriteSettings(settings);
}

void RamkaTest::Sql(const String& sql) { GetHostConnection()->Execute(sql); }

}  // namespace ramkatest
