#include "ramka_fixture.h"


#include "ado/adodb.h"
#include "hostapi/module_exports.h"

// The test executable stands in for the module the frame is linked into.
extern "C" UnicodeString _GetDllCode() { return UnicodeString(ramkatest::kTestDllCode); }

namespace ramkatest {

Tramka_testowa_frame::Tramka_testowa_frame(TComponent* owner) : Tramka_lista_frame(owner)
{
    SetName("lista_testowa_frame");
    Lista->SetCommandText(kSegmentSql);
    // The tests look at the rows in the order the SELECT gives them.
    defaultSortOn = false;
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
    // The test window's columns keep their designed widths: its one-time fit counts as done.
    Sql("insert into ustawienia (co, wartosc, kod, id_u, id_f) "
        "values ('lista_testowa_form_2_', '1', 'ramka_lista_fr', 1, NULL)");
}

void RamkaTest::TearDown()
{
    SetInteractionDriver(nullptr);
    host.reset();
    win::SetClock(nullptr);
}

namespace {

// Replaces the value of `key` in the section's lines, or adds the key right after the header.
void PutSetting(std::string& settings, const std::string& section, const std::string& key, const std::string& value)
{
    const std::string line = "\n" + key + "=";
    if (std::size_t at = settings.find(line); at != std::string::npos) {
        const std::size_t from = at + line.size();
        settings.replace(from, settings.find('\n', from) - from, value);
        return;
    }
    const std::string header = "[" + section + "]";
    settings.insert(settings.find(header) + header.size(), line + value);
}

}  // namespace

void RamkaTest::SetSwitch(const std::string& key, const std::string& value)
{
    PutSetting(settings, "Zmienne.YRB", key, value);
    host->WriteSettings(settings);
}

void RamkaTest::SetVariant(int variant)
{
    PutSetting(settings, "Aplikacja", "wariant", std::to_string(variant));
    host->WriteSettings(settings);
}

void RamkaTest::Sql(const String& sql) { GetHostConnection()->Execute(sql); }

}  // namespace ramkatest
