// The route segment editor as the host sees it: the module loaded by name on the demo database,
// its list window opened through _Execute, its editor reached through the list frame's editor
// operations (virtual calls into the module's frame) or through _NewRecord, and driven through
// its components by name.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ado/adodb.h"
#include "host_app.h"
#include "host_folder.h"
#include "hostapi/module_exports.h"
#include "ramka/ramka_lista_fr.h"
#include "vcl/scripted_driver.h"
#include "vcl/vcl.h"
#include "win/clock.h"
#include "win/windows.h"

namespace kyvtest {

class EditorTest : public ::testing::Test {
public:
    void SetUp() override
    {
        clock = win::UseManualClock();
        host = std::make_unique<HostFolder>();
        database = host->UseDemoDatabase();
        host::StartHostApplication();
        driver = UseScriptedDriver();
        connection.reset(New<TADOConnection>(nullptr));
        connection->SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + database);
        connection->SetLoginPrompt(false);
        connection->Open();
        module = LoadLibraryW(win::Utf8ToUtf16(host->File("wirsaki.dll")).c_str());
        ASSERT_NE(module, nullptr) << win::LastLoadError();
        execute = win::GetProc<decltype(&_Execute)>(module, "_Execute");
        newRecord = win::GetProc<decltype(&_NewRecord)>(module, "_NewRecord");
        editorPointer = win::GetProc<TForm**>(module, "_edycja_wirsaka_form");
        ASSERT_NE(execute, nullptr);
        ASSERT_NE(newRecord, nullptr);
        ASSERT_NE(editorPointer, nullptr);
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        if (TForm* window = Window())
            window->Free();
        Application->ProcessMessages();
        connection.reset();
        SetInteractionDriver(nullptr);
        host.reset();
        win::SetClock(nullptr);
    }

    static TForm* Window() { return dynamic_cast<TForm*>(Application->FindComponent("lista_wirsaki_form")); }
    // The module's list frame; its editor operations are virtual, so calls reach the module's own.
    static Tramka_lista_frame* Frame()
    {
        TComponent* frame = Window() ? Window()->FindComponent("frame_list") : nullptr;
        return static_cast<Tramka_lista_frame*>(static_cast<TFrame*>(frame));
    }
    static TDataSet* List() { return Frame()->Lista; }

    // Opens the list with an access mode and puts it on a segment.
    void OpenListOn(int segment, int access = 1)
    {
        execute(0, access);
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(List()->Active());
        if (segment > 0) {
            ASSERT_TRUE(List()->Locate("id", Variant(segment), 0));
        }
    }

    // Runs `step` on the editor once it is shown modally; the step leaves it open or ends it.
    void WhenEditorShown(std::function<void(TCustomForm*)> step)
    {
        driver->OnModal("edycja_wirsaka_form", [step](TCustomForm* form) {
            step(form);
            return true;
        });
    }

    template <class T>
    static T* Get(TComponent* form, const char* name)
    {
        auto* c = dynamic_cast<T*>(form->FindComponent(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Chooses an item by its text as a user does: the selection, then the combo's select event.
    static void Choose(TComponent* form, const char* combo, const String& text)
    {
        auto* c = Get<TCustomComboBox>(form, combo);
        const int index = c->Items()->IndexOf(text);
        ASSERT_GE(index, 0) << text;
        c->SetItemIndex(index);
        if (c->OnSelect)
            c->OnSelect(c);
    }
    static void Click(TComponent* form, const char* name) { Get<TControl>(form, name)->Click(); }
    static void Exit(TComponent* form, const char* name)
    {
        auto* c = Get<TWinControl>(form, name);
        if (c->OnExit)
            c->OnExit(c);
    }
    static String TextOf(TComponent* form, const char* name) { return Get<TControl>(form, name)->Text(); }
    static bool Unsaved(TComponent* form) { return Get<TControl>(form, "zapisz")->Enabled(); }
    static std::vector<String> Lines(TComponent* form, const char* name)
    {
        std::vector<String> out;
        TStrings* items = Get<TCustomListBox>(form, name)->Items();
        for (int i = 0; i < items->Count(); ++i)
            out.push_back(items->Strings(i));
        return out;
    }

    int Count(const String& sql)
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select count(*) as n from " + sql);
        query->Open();
        return query->FieldByName("n")->AsInteger();
    }
    // The segment's places as "tabela:id_" in position order.
    std::vector<String> Places(int segment)
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select tabela, id_, numer from szablon_trasy_miejsce where id_sztr = " +
                              IntToStr(segment) + " order by numer");
        query->Open();
        std::vector<String> out;
        for (int n = 0; !query->Eof(); query->Next(), ++n) {
            EXPECT_EQ(query->FieldByName("numer")->AsInteger(), n);
            out.push_back(query->FieldByName("tabela")->AsString() + ":" + query->FieldByName("id_")->AsString());
        }
        return out;
    }
    int LastSegment()
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select max(id_sztr) as id from szablon_trasy");
        query->Open();
        return query->FieldByName("id")->AsInteger();
    }
    Variant Column(int segment, const String& column)
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select " + column + " as v from szablon_trasy where id_sztr = " + IntToStr(segment));
        query->Open();
        return query->IsEmpty() ? Variant() : query->FieldByName("v")->Value();
    }
    std::vector<String> BoxTexts() const
    {
        std::vector<String> out;
        for (const auto& box : driver->Boxes())
            out.push_back(box.text);
        return out;
    }

    std::shared_ptr<win::ManualClock> clock;
    std::unique_ptr<HostFolder> host;
    std::string database;
    std::shared_ptr<TScriptedDriver> driver;
    TOwned<TADOConnection> connection;
    HMODULE module = nullptr;
    decltype(&_Execute) execute = nullptr;
    decltype(&_NewRecord) newRecord = nullptr;
    TForm** editorPointer = nullptr;
};

}  // namespace kyvtest
