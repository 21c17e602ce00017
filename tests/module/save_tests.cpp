// Saving a route segment from its editor: the segment and its places in one transaction, the
// trimming of place rows, domestic and foreign distances, the checks before saving and the
// procedure's return codes.
#include "editor_fixture.h"

namespace {

class SaveTest : public kyvtest::EditorTest {};

TEST_F(SaveTest, SavingWithFewerViaPlacesRewritesThePlacesAndDropsTheRest)
{
    OpenListOn(29);
    WhenEditorShown([&](TCustomForm* f) {
        auto* list = Get<TCustomListBox>(f, "przez");
        list->SetItemIndex(1);
        Click(f, "SpeedButton1");
        list->SetItemIndex(2);
        Click(f, "SpeedButton1");
        ASSERT_EQ(Lines(f, "przez"), (std::vector<String>{"Bydgoszcz (PL, 85-001)", "Łódź (PL, 90-001)"}));
        Click(f, "zapisz");
        EXPECT_FALSE(Unsaved(f));
        f->SetModalResult(mrOk);
    });

    Frame()->EditRecordModal(false);

    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Places(29), (std::vector<String>{"11:4", "11:14", "11:6", "11:7"}));
    EXPECT_EQ(Column(29, "nazwa").AsString(), "Gdańsk - Bydgoszcz - Łódź - Katowice");
    EXPECT_FALSE(connection->InTransaction());
    // The list stands on the saved row.
    EXPECT_EQ(List()->FieldByName("id")->AsInteger(), 29);
    EXPECT_EQ(List()->FieldByName("nazwa")->AsString(), "Gdańsk - Bydgoszcz - Łódź - Katowice");
}

TEST_F(SaveTest, ADistanceGoesToKmOrKmZagrByTheForeignCheckBox)
{
    OpenListOn(3);
    for (bool foreign : {true, false}) {
        WhenEditorShown([&](TCustomForm* f) {
            Get<TCustomCheckBox>(f, "od_zagr")->SetChecked(foreign);
            Get<TControl>(f, "km")->SetText("315");
            Click(f, "zapisz");
            f->SetModalResult(mrOk);
        });
        Frame()->EditRecordModal(false);

        EXPECT_EQ(Column(3, "km").IsNull(), foreign);
        EXPECT_EQ(Column(3, "km_zagr").IsNull(), !foreign);
        EXPECT_EQ(Column(3, foreign ? "km_zagr" : "km").AsInteger(), 315);
        // Description and cost are never edited: an update keeps them.
        EXPECT_EQ(Places(3), (std::vector<String>{"11:1", "11:3"}));
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SaveTest, WhatIsMissingIsToldAndNothingIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(TCustomForm*)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no name", [](TCustomForm* f) { Get<TControl>(f, "nazwa")->SetText(""); },
         "Nie wprowadzono nazwy szablonu trasy."},
        {"GPS destination without an object",
         [](TCustomForm* f) { Get<TRadioButton>(f, "rb_obiekt_dokad")->SetChecked(true); },
         "Należy wybrać miejsce początkowe i docelowe trasy."},
        {"no start city", [](TCustomForm* f) { Get<TCustomComboBox>(f, "skad")->SetItemIndex(-1); },
         "Należy wybrać miejsce początkowe i docelowe trasy."},
        {"a distance that is no number", [](TCustomForm* f) { Get<TControl>(f, "km")->SetText("1x"); },
         "Wprowadzono niepoprawne dane."},
    };
    OpenListOn(3);
    for (const Case& c : cases) {
        driver->Clear();
        WhenEditorShown([&](TCustomForm* f) {
            Get<TControl>(f, "km")->SetText("0310");
            c.change(f);
            Click(f, "zapisz");
            EXPECT_TRUE(Unsaved(f)) << c.what;
            driver->AnswerBox(IDNO);
            f->SetModalResult(mrCancel);
        });
        Frame()->EditRecordModal(false);
        auto texts = BoxTexts();
        ASSERT_FALSE(texts.empty()) << c.what;
        EXPECT_EQ(texts[0], c.message) << c.what;
        EXPECT_EQ(Column(3, "nazwa").AsString(), "Warszawa - Poznań") << c.what;
        EXPECT_EQ(Places(3), (std::vector<String>{"11:1", "11:3"})) << c.what;
    }
}

TEST_F(SaveTest, ARefusedSaveRollsBackAndShowsTheCodesMessageFirst)
{
    connection->Execute("insert into kyv_wynik_procedury (procedura, wynik) values ('PZapSzablTrasy', 102)");
    OpenListOn(0);
    const int before = Count("szablon_trasy");
    WhenEditorShown([&](TCustomForm* f) {
        Choose(f, "skad", "Poznań (PL, 60-001)");
        Choose(f, "dokad", "Berlin (D, 10115)");
        Click(f, "zapisz");
        EXPECT_TRUE(Unsaved(f));
        driver->AnswerBox(IDNO);
        f->SetModalResult(mrCancel);
    });

    Frame()->NewRecordModal();

    auto texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Nie można wprowadzać nowych rekordów do czasu synchronizacji danych");
    EXPECT_EQ(texts[1], "Nie można zapisać szablonu trasy.");
    EXPECT_EQ(Count("szablon_trasy"), before);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(SaveTest, AFailedPlaceRollsBackTheSegmentToo)
{
    // The place procedure's call itself fails: its return value is not what tells.
    connection->RunNative("create trigger kyv_test_no_places before insert on szablon_trasy_miejsce "
                          "begin select raise(abort, 'no places'); end");
    OpenListOn(0);
    const int before = Count("szablon_trasy");
    std::vector<String> texts;
    WhenEditorShown([&](TCustomForm* f) {
        Choose(f, "skad", "Poznań (PL, 60-001)");
        Choose(f, "dokad", "Berlin (D, 10115)");
        Click(f, "zapisz");
        texts = BoxTexts();
        EXPECT_TRUE(Unsaved(f));
        driver->AnswerBox(IDNO);
        f->SetModalResult(mrCancel);
    });

    Frame()->NewRecordModal();

    // The database layer reports the failed call; the editor then says the save failed.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Nie można zapisać szablonu trasy.");
    EXPECT_EQ(Count("szablon_trasy"), before);
    EXPECT_EQ(Count("szablon_trasy_miejsce where id_sztr > 34"), 0);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(SaveTest, AfterAnInsertTheNextSaveUpdatesTheSameSegment)
{
    OpenListOn(0);
    const int before = Count("szablon_trasy");
    WhenEditorShown([&](TCustomForm* f) {
        Choose(f, "skad", "Poznań (PL, 60-001)");
        Choose(f, "dokad", "Berlin (D, 10115)");
        Get<TControl>(f, "km")->SetText("280");
        Click(f, "zapisz");
        EXPECT_FALSE(Unsaved(f));
        Choose(f, "miasto", "Świecko (PL, 69-100)");
        Click(f, "dodaj");
        Click(f, "zapisz");
        EXPECT_FALSE(Unsaved(f));
        f->SetModalResult(mrOk);
    });

    Frame()->NewRecordModal();

    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(Count("szablon_trasy"), before + 1);
    const int id = LastSegment();
    EXPECT_EQ(Column(id, "nazwa").AsString(), "Poznań - Świecko - Berlin");
    EXPECT_EQ(Column(id, "km").AsInteger(), 280);
    EXPECT_EQ(Column(id, "kolor").AsInteger(), 9870591);
    EXPECT_NEAR(Column(id, "czas_jazdy").AsDouble(), 1 / 24.0, 1e-9);
    EXPECT_EQ(Places(id), (std::vector<String>{"11:3", "11:22", "11:24"}));
}

}  // namespace
