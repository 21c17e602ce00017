// The route segment editor opened from the list: filling from a segment and its places, the
// time entry, the name building, the via-place list, the rights and the docked way.
#include "editor_fixture.h"

namespace {

using kyvtest::EditorTest;

// The time a field shows, without the blanks the mask aligns it with.
String Shown(TComponent* form, const char* name) { return Trim(EditorTest::Get<TCustomMaskEdit>(form, name)->Text()); }

TEST_F(EditorTest, EditFillsTheSegmentWithItsStartViaPlacesAndDestination)
{
    OpenListOn(29);
    // Set inside the step and checked at the end: if the editor did not open, the checks in the
    // step would be skipped without a failure.
    bool shown = false;
    // The step is registered before the editor is opened, because EditRecordModal returns after
    // the editor has closed.
    WhenEditorShown([&](TCustomForm* f) {
        shown = true;
        // The module's exported pointer names the editor while it is open and is null again once
        // the call has returned.
        EXPECT_EQ(*editorPointer, f);
        EXPECT_EQ(TextOf(f, "nazwa"), "Gdańsk - Bydgoszcz - Toruń - Łódź - Częstochowa - Katowice");
        EXPECT_EQ(TextOf(f, "skad"), "Gdańsk (PL, 80-001)");
        EXPECT_EQ(TextOf(f, "dokad"), "Katowice (PL, 40-001)");
        EXPECT_EQ(Lines(f, "przez"), (std::vector<String>{"Bydgoszcz (PL, 85-001)", "Toruń (PL, 87-100)",
                                                          "Łódź (PL, 90-001)", "Częstochowa (PL, 42-200)"}));
        EXPECT_EQ(TextOf(f, "miasto"), "");
        EXPECT_EQ(TextOf(f, "km"), "520");
        EXPECT_FALSE(Get<TCustomCheckBox>(f, "od_zagr")->Checked());
        EXPECT_EQ(Shown(f, "cj"), "06:30");
        EXPECT_EQ(Shown(f, "cp"), "07:45");
        EXPECT_EQ(Get<TShape>(f, "kolor")->Brush()->Color(), 0x00404040);
        // Filling the fields must not count as a change. With the save button disabled, cancelling
        // needs no answer prepared.
        EXPECT_FALSE(Unsaved(f));
        f->SetModalResult(mrCancel);
    });

    Frame()->EditRecordModal(false);

    EXPECT_TRUE(shown);
    EXPECT_EQ(*editorPointer, nullptr);
}

TEST_F(EditorTest, AForeignSegmentOpensWithTheForeignDistanceAndGpsPlacesWithTheirLists)
{
    // 23 is foreign and runs through a GPS object; 21 runs between two GPS objects.
    OpenListOn(23);
    WhenEditorShown([&](TCustomForm* f) {
        EXPECT_TRUE(Get<TCustomCheckBox>(f, "od_zagr")->Checked());
        EXPECT_EQ(TextOf(f, "km"), "575");
        EXPECT_EQ(Lines(f, "przez"), (std::vector<String>{"Przejście graniczne Świecko"}));
        f->SetModalResult(mrCancel);
    });
    Frame()->EditRecordModal(false);

    // The list window stays open and is moved to the next segment; a new step is registered for
    // the second opening.
    ASSERT_TRUE(List()->Locate("id", Variant(21), 0));
    WhenEditorShown([&](TCustomForm* f) {
        EXPECT_TRUE(Get<TRadioButton>(f, "rb_obiekt")->Checked());
        // The radio button decides which of the two start fields can be used: the GPS object's is
        // enabled and the city's is not.
        EXPECT_TRUE(Get<TControl>(f, "skad_obiekt")->Enabled());
        EXPECT_FALSE(Get<TControl>(f, "skad")->Enabled());
        EXPECT_EQ(TextOf(f, "skad_obiekt"), "Baza Warszawa-Okęcie");
        EXPECT_TRUE(Get<TRadioButton>(f, "rb_obiekt_dokad")->Checked());
        EXPECT_EQ(TextOf(f, "dokad_obiekt"), "Magazyn Stryków");
        EXPECT_TRUE(Lines(f, "przez").empty());
        f->SetModalResult(mrCancel);
    });
    Frame()->EditRecordModal(false);
    // Neither opening nor cancelling an unchanged segment may bring up a message.
    EXPECT_EQ(driver->Boxes().size(), 0u);
}

TEST_F(EditorTest, TimesRoundToQuarterHoursAtLeastAnHourAndTransitNeverBelowDriving)
{
    OpenListOn(0);
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The cases sit on both sides of the middle of a quarter: 2:07 goes down to 2:00 and 2:08 up
    // to 2:15. 0:20 would round to a quarter hour but is raised to the minimum of one hour.
    const Case cases[] = {{"000:20", "01:00"}, {"002:07", "02:00"}, {"002:08", "02:15"}, {"  3:52", "03:45"}, {"  3:53", "04:00"}};
    WhenEditorShown([&](TCustomForm* f) {
        for (const Case& c : cases) {
            Get<TControl>(f, "cj")->SetText(c.typed);
            // Setting the text does not leave the field, so the exit event is raised by hand
            // before the rounded value is read.
            Exit(f, "cj");
            EXPECT_EQ(Shown(f, "cj"), c.shown) << c.typed;
        }
        // Driving 04:00 is now above transit (01:00 of a new segment): transit follows.
        EXPECT_EQ(Shown(f, "cp"), "04:00");
        // 3:00 is below the driving time of 4:00, so transit is lifted back to it. 5:10 is above
        // and is just rounded, to 5:15.
        Get<TControl>(f, "cp")->SetText("003:00");
        Exit(f, "cp");
        EXPECT_EQ(Shown(f, "cp"), "04:00");
        Get<TControl>(f, "cp")->SetText("005:10");
        Exit(f, "cp");
        EXPECT_EQ(Shown(f, "cp"), "05:15");
        EXPECT_TRUE(Unsaved(f));
        // The editor has changes, so cancelling asks about them; the answer must be waiting before
        // the editor closes.
        driver->AnswerBox(IDNO);
        f->SetModalResult(mrCancel);
    });
    Frame()->NewRecordModal();
}

TEST_F(EditorTest, TheNameFollowsStartViaPlacesAndDestination)
{
    OpenListOn(0);
    WhenEditorShown([&](TCustomForm* f) {
        // A via place added while the name is empty leaves it empty.
        Choose(f, "miasto", "Toruń (PL, 87-100)");
        Click(f, "dodaj");
        EXPECT_EQ(TextOf(f, "nazwa"), "");
        // The via place is taken out again, so that the names below are built from an empty list.
        Get<TCustomListBox>(f, "przez")->SetItemIndex(0);
        Click(f, "SpeedButton1");
        EXPECT_TRUE(Lines(f, "przez").empty());

        Choose(f, "skad", "Poznań (PL, 60-001)");
        Choose(f, "dokad", "Berlin (D, 10115)");
        EXPECT_EQ(TextOf(f, "nazwa"), "Poznań - Berlin");
        // The name takes the text before the first bracket, so "Frankfurt (Oder) (D, 15230)"
        // contributes "Frankfurt".
        Choose(f, "miasto", "Frankfurt (Oder) (D, 15230)");
        Click(f, "dodaj");
        EXPECT_EQ(TextOf(f, "nazwa"), "Poznań - Frankfurt - Berlin");
        // GPS objects go in whole.
        Get<TRadioButton>(f, "rb_obiekt_dokad")->SetChecked(true);
        Choose(f, "dokad_obiekt", "Magazyn Stryków");
        EXPECT_EQ(TextOf(f, "nazwa"), "Poznań - Frankfurt - Magazyn Stryków");
        driver->AnswerBox(IDNO);
        f->SetModalResult(mrCancel);
    });
    Frame()->NewRecordModal();
}

TEST_F(EditorTest, ViaPlacesMoveUpAndDownAndTheButtonsFollowTheSelection)
{
    OpenListOn(29);
    WhenEditorShown([&](TCustomForm* f) {
        auto* list = Get<TCustomListBox>(f, "przez");
        auto* up = Get<TControl>(f, "bt1");
        auto* down = Get<TControl>(f, "bt2");
        EXPECT_FALSE(up->Enabled());
        EXPECT_FALSE(down->Enabled());

        // The first one does not move up.
        list->SetItemIndex(0);
        // Setting the index does not raise a click, and it is the click that brings the buttons up
        // to date.
        Click(f, "przez");
        EXPECT_FALSE(up->Enabled());
        EXPECT_TRUE(down->Enabled());
        // The handler is called directly, past the disabled button, to show that it also leaves
        // the first place where it is.
        Get<TButton>(f, "bt1")->OnClick(up);
        EXPECT_EQ(Lines(f, "przez")[0], "Bydgoszcz (PL, 85-001)");

        Click(f, "bt2");
        EXPECT_EQ(Lines(f, "przez"), (std::vector<String>{"Toruń (PL, 87-100)", "Bydgoszcz (PL, 85-001)",
                                                          "Łódź (PL, 90-001)", "Częstochowa (PL, 42-200)"}));
        // The selection moves along with the place, from 0 to 1, so pressing again would move the
        // same one further.
        EXPECT_EQ(list->ItemIndex(), 1);
        EXPECT_EQ(TextOf(f, "nazwa"), "Gdańsk - Toruń - Bydgoszcz - Łódź - Częstochowa - Katowice");
        EXPECT_TRUE(Unsaved(f));

        // The last one does not move down.
        list->SetItemIndex(3);
        Click(f, "przez");
        EXPECT_FALSE(down->Enabled());
        Get<TButton>(f, "bt2")->OnClick(down);
        EXPECT_EQ(Lines(f, "przez")[3], "Częstochowa (PL, 42-200)");

        // Removing down to none disables both.
        for (int i = 0; i < 4; ++i) {
            // After each removal the next place becomes index 0, so four rounds empty the list.
            list->SetItemIndex(0);
            // 46 is the Delete key. It is held in a variable, made anew each round, because a key
            // handler takes the key by reference and may change it.
            WORD key = 46;
            list->OnKeyDown(list, key, 0);
        }
        EXPECT_TRUE(Lines(f, "przez").empty());
        EXPECT_FALSE(up->Enabled());
        EXPECT_FALSE(down->Enabled());
        EXPECT_EQ(TextOf(f, "nazwa"), "Gdańsk - Katowice");
        driver->AnswerBox(IDNO);
        f->SetModalResult(mrCancel);
    });
    Frame()->EditRecordModal(false);
}

TEST_F(EditorTest, ANewCityFromTheCitiesModuleIsChosenAndTheEndPlacesKeepTheirCities)
{
    OpenListOn(3);
    WhenEditorShown([&](TCustomForm* f) {
        Click(f, "plus");
        EXPECT_EQ(TextOf(f, "miasto"), "Nowe miasto 1 (PL)");
        // The new city joins the lists of the start and the destination as well, and the choices
        // already made there must survive that.
        EXPECT_EQ(TextOf(f, "skad"), "Warszawa (PL, 00-001)");
        EXPECT_EQ(TextOf(f, "dokad"), "Poznań (PL, 60-001)");
        EXPECT_GE(Get<TCustomComboBox>(f, "dokad")->Items()->IndexOf("Nowe miasto 1 (PL)"), 0);
        EXPECT_TRUE(f->Enabled());
        f->SetModalResult(mrCancel);
    });
    Frame()->EditRecordModal(false);
    // The city was stored by its own module, so it stays in the database although the editor was
    // cancelled.
    EXPECT_EQ(Count("miasto where nazwa = 'Nowe miasto 1'"), 1);
}

TEST_F(EditorTest, TheColourIsChosenInTheColourDialog)
{
    OpenListOn(3);
    WhenEditorShown([&](TCustomForm* f) {
        auto* shape = Get<TShape>(f, "kolor");
        // The answer is prepared before the mouse event, since the colour dialog opens and closes
        // within it. Returning true stands for OK.
        driver->AnswerDialog([](TCommonDialog* d) {
            static_cast<TColorDialog*>(d)->SetColor(0x00123456);
            return true;
        });
        shape->OnMouseUp(shape, mbLeft, 0, 5, 5);
        EXPECT_EQ(shape->Brush()->Color(), 0x00123456);
        EXPECT_TRUE(Unsaved(f));
        // Saving is a step of its own; the modal result then closes the editor without a question.
        Click(f, "zapisz");
        f->SetModalResult(mrOk);
    });
    Frame()->EditRecordModal(false);
    EXPECT_EQ(Column(3, "kolor").AsInteger(), 0x00123456);
}

TEST_F(EditorTest, AReadOnlyListOpensTheEditorWithoutTheRightToSave)
{
    // Access 0 gives no right to save, while -1 does. The same edit is made under both.
    for (int access : {0, -1}) {
        OpenListOn(3, access);
        WhenEditorShown([&](TCustomForm* f) {
            Get<TControl>(f, "km")->SetText("311");
            EXPECT_EQ(Unsaved(f), access != 0) << access;
            // A question comes up just where the change could be saved, so an answer is prepared
            // for that round alone.
            if (access != 0)
                driver->AnswerBox(IDNO);
            f->SetModalResult(mrCancel);
        });
        Frame()->EditRecordModal(false);
        // The list window is freed so that the next round opens it with its own access mode.
        Window()->Free();
        Application->ProcessMessages();
    }
    // Neither round saved the 311 that was typed: one could not and the other answered no.
    EXPECT_EQ(Column(3, "km").AsInteger(), 310);
}

TEST_F(EditorTest, InAWindowTheEditorDocksIntoItsContainerAndTheExportForgetsItWithIt)
{
    OpenListOn(4);
    TForm* container = New<TForm>(Application);

    // This call returns with the editor still open, so the checks follow it directly instead of
    // running in a step.
    Frame()->EditRecordInWindow(container, false);

    TForm* editor = *editorPointer;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Parent(), container);
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(TextOf(editor, "nazwa"), "Poznań - Berlin");
    EXPECT_TRUE(driver->ModalForms().empty());
    // Freeing the container takes the docked editor with it, and the exported pointer must not be
    // left pointing at the freed form.
    container->Free();
    EXPECT_EQ(*editorPointer, nullptr);
}

}  // namespace
