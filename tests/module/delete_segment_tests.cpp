// Deleting a route segment from the module's list window as a user does: the window opened
// through _Execute, the delete button pressed, the question answered; the segment checked for
// references in the demo database and deleted there through the list's own presets.
#include "editor_fixture.h"

namespace {

class DeleteSegmentTest : public kyvtest::EditorTest {
protected:
    static TComponent* InFrame(const char* name) { return Frame() ? Frame()->FindComponent(name) : nullptr; }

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
    void PressDelete()
    {
        auto* button = dynamic_cast<TToolButton*>(InFrame("usun"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Enabled());
        button->Click();
    }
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
