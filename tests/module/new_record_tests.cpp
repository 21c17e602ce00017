// Adding a route segment from elsewhere: _NewRecord shows the editor modally without a list and
// answers the id of the segment saved last, or 0.
#include "editor_fixture.h"

namespace {

using kyvtest::EditorTest;
class NewRecordTest : public EditorTest {};

void FillPoznanBerlin(TCustomForm* f)
{
    EditorTest::Choose(f, "skad", "Poznań (PL, 60-001)");
    EditorTest::Choose(f, "dokad", "Berlin (D, 10115)");
}

TEST_F(NewRecordTest, ClosingWithoutSavingAnswersZero)
{
    WhenEditorShown([&](TCustomForm* f) {
        FillPoznanBerlin(f);
        driver->AnswerBox(IDNO);
        f->SetModalResult(mrCancel);
    });
    const int before = Count("szablon_trasy");

    EXPECT_EQ(newRecord(Application, module), 0);

    EXPECT_EQ(Count("szablon_trasy"), before);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(NewRecordTest, ASavedSegmentAnswersItsNewIdWithoutAList)
{
    WhenEditorShown([&](TCustomForm* f) {
        FillPoznanBerlin(f);
        Click(f, "zapisz");
        EXPECT_FALSE(Unsaved(f));
        f->SetModalResult(mrOk);
    });

    const int id = newRecord(Application, module);

    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_GT(id, 34);
    EXPECT_EQ(id, LastSegment());
    EXPECT_EQ(Column(id, "nazwa").AsString(), "Poznań - Berlin");
    EXPECT_EQ(Places(id), (std::vector<String>{"11:3", "11:24"}));
}

TEST_F(NewRecordTest, AfterSaveAndNewTheAnswerIsTheSecondSegmentOrZero)
{
    for (bool saveSecond : {true, false}) {
        WhenEditorShown([&](TCustomForm* f) {
            FillPoznanBerlin(f);
            Click(f, "zapisz_nast");
            EXPECT_EQ(TextOf(f, "nazwa"), "");
            Choose(f, "skad", "Warszawa (PL, 00-001)");
            Choose(f, "dokad", "Łódź (PL, 90-001)");
            if (saveSecond)
                Click(f, "zapisz");
            else
                driver->AnswerBox(IDNO);
            f->SetModalResult(mrCancel);
        });

        const int id = newRecord(Application, module);

        if (saveSecond) {
            EXPECT_EQ(id, LastSegment());
            EXPECT_EQ(Column(id, "nazwa").AsString(), "Warszawa - Łódź");
            EXPECT_EQ(Column(id - 1, "nazwa").AsString(), "Poznań - Berlin");
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(Column(LastSegment(), "nazwa").AsString(), "Poznań - Berlin");
        }
    }
}

}  // namespace
