// Deleting a route segment from the module's list window as a user does: the window opened
// through _Execute, the delete button pressed, the question answered; the segment checked for
// references in the demo database and deleted there through the list's own presets.
#include <memory>

#include <gtest/gtest.h>

#include "ado/adodb.h"
#include "host_app.h"
#include "host_folder.h"
#include "hostapi/module_exports.h"
#include "vcl/scripted_driver.h"
#include "vcl/vcl.h"
#include "win/clock.h"
#include "win/windows.h"

namespace {

class DeleteSegmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = win::UseManualClock();
        host = std::make_unique<kyvtest::HostFolder>();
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
        ASSERT_NE(execute, nullptr);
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
    static TComponent* InFrame(const char* name)
    {
        auto* frame = Window() ? Window()->FindComponent("frame_list") : nullptr;
        return frame ? frame->FindComponent(name) : nullptr;
    }
    static TDataSet* List() { return dynamic_cast<TDataSet*>(InFrame("Lista")); }

    // The segment the list shows first, and so the one it starts on.
    int FirstShown()
    {
        List()->First();
        return List()->FieldByName("id")->AsInteger();
    }
    bool Shown(int id)
    {
        for (List()->First(); !List()->Eof(); List()->Next())
            if (List()->FieldByName("id")->AsInteger() == id)
                return true;
        return false;
    }
    int Count(const String& sql)
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select count(*) as n from " + sql);
        query->Open();
        return query->FieldByName("n")->AsInteger();
    }
    void PressDelete()
    {
        auto* button = dynamic_cast<TToolButton*>(InFrame("usun"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Enabled());
        button->Click();
    }

    std::shared_ptr<win::ManualClock> clock;
    std::unique_ptr<kyvtest::HostFolder> host;
    std::string database;
    std::shared_ptr<TScriptedDriver> driver;
    TOwned<TADOConnection> connection;
    HMODULE module = nullptr;
    decltype(&_Execute) execute = nullptr;
};

TEST_F(DeleteSegmentTest, YesDeletesTheSegmentWithItsPlacesAndTheListShowsItGone)
{
    execute(0, 1);
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(List()->Active());
    const int segment = FirstShown();
    driver->AnswerBox(IDYES);

    PressDelete();

    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Czy usunąć zaznaczone pozycje?");
    EXPECT_EQ(Count("szablon_trasy where id_sztr = " + IntToStr(segment)), 0);
    EXPECT_EQ(Count("szablon_trasy_miejsce where id_sztr = " + IntToStr(segment)), 0);
    EXPECT_EQ(Count("kyv_dziennik_usuniec where tabela = 'szablon_trasy' and nazwa_id = 'id_sztr' and id_rek = " +
                    IntToStr(segment) + " and usunieto = 1 and czy_wymuszenie = 1"),
              1);
    ASSERT_TRUE(List()->Active());
    EXPECT_FALSE(Shown(segment));
}

TEST_F(DeleteSegmentTest, NoKeepsTheSegment)
{
    execute(0, 1);
    const int segment = FirstShown();
    driver->AnswerBox(IDNO);

    PressDelete();

    EXPECT_EQ(Count("szablon_trasy where id_sztr = " + IntToStr(segment)), 1);
    EXPECT_TRUE(Shown(segment));
}

TEST_F(DeleteSegmentTest, ASegmentThatIsStillReferredToIsRefusedWithItsReference)
{
    // Segment 11 is invoiced; named to come first, it is the row the list starts on.
    connection->Execute("update szablon_trasy set nazwa = 'AAA Lublin - Warszawa' where id_sztr = 11");
    execute(0, 1);
    ASSERT_EQ(FirstShown(), 11);
    driver->AnswerBox(IDYES);

    PressDelete();

    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("Faktury sprzedaży   -FV/0007/2024"), std::string::npos);
    EXPECT_NE(boxes[1].flags & MB_TOPMOST, 0u);
    EXPECT_EQ(Count("szablon_trasy where id_sztr = 11"), 1);
    EXPECT_EQ(Count("kyv_dziennik_usuniec"), 0);
    EXPECT_TRUE(Shown(11));
}

}  // namespace
