// Window translation on a small form with a frame, from translation rows written into a fresh
// copy of the demo database, and on an editor window from the demo database's own rows.
#include <optional>
#include <string>

#include "ado/adodb.h"
#include "services_fixture.h"

namespace {

using sharedtest::ServicesTest;

constexpr TColor kBackground = 0xEAF0F7;
const char* const kSearchHintKey = "Resstrings_IDS_urbis__ramka_lista_fr__szukany_tekstl";

class Tbaza_testowa_form : public TForm {
    KYV_CLASS(Tbaza_testowa_form, TForm)
public:
    using TForm::TForm;
};

class Tokno_testowe_form : public Tbaza_testowa_form {
    KYV_CLASS(Tokno_testowe_form, Tbaza_testowa_form)
public:
    using Tbaza_testowa_form::Tbaza_testowa_form;
};

class Tramka_testowa_frame : public TFrame {
    KYV_CLASS(Tramka_testowa_frame, TFrame)
public:
    using TFrame::TFrame;
};

// This frame publishes a caption, so that the rule keeping a frame's caption is what keeps it.
const struct FramePublished {
    FramePublished() { TPublisher<TCustomFrame>("Tramka_testowa_frame").Text("Caption", &TControl::Caption, &TControl::SetCaption); }
} framePublished;

template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name)
{
    T* c = New<T>(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>)
        if (parent)
            c->SetParent(parent);
    return c;
}

// Every text starts Polish, every control at (1, 2) sized 30 x 20.
struct TestWindow {
    TOwned<Tokno_testowe_form> form{New<Tokno_testowe_form>(nullptr)};
    TLabel* label = Make<TLabel>(form.get(), form.get(), "Label1");
    TLabel* baseLabel = Make<TLabel>(form.get(), form.get(), "Label2");
    TEdit* edit = Make<TEdit>(form.get(), form.get(), "Edit1");
    TListView* list = Make<TListView>(form.get(), form.get(), "ListView1");
    TMenuItem* menuItem = Make<TMenuItem>(form.get(), nullptr, "MenuItem1");
    Tramka_testowa_frame* frame = Make<Tramka_testowa_frame>(form.get(), form.get(), "ramka");
    TButton* frameButton = Make<TButton>(frame, frame, "FrameButton");
    TLabel* frameLabel = Make<TLabel>(frame, frame, "Label1");
    TQVRVirtualStringTree* tree = Make<TQVRVirtualStringTree>(form.get(), form.get(), "vst");

    explicit TestWindow(const char* name = "okno_testowe_form_12")
    {
        form->SetName(name);
        form->SetCaption("Okno testowe");
        form->SetClientWidth(200);
        form->SetClientHeight(100);
        for (TLabel* l : {label, baseLabel, frameLabel})
            l->SetAutoSize(false);
        label->SetCaption("Nazwa");
        baseLabel->SetCaption("Etykieta bazowa");
        frameLabel->SetCaption("Etykieta ramki");
        frame->SetCaption("Ramka");
        frameButton->SetCaption("Zatwierdź");
        menuItem->SetCaption("Plik");
        for (TControl* c : std::initializer_list<TControl*>{label, baseLabel, edit, list, frame, frameButton, frameLabel})
            c->SetBounds(1, 2, 30, 20);
    }
};

struct Row {
    const char* module;
    const char* window;
    const char* component;
    const char* property;
    const char* text;
    std::optional<int> left, top, height, width, visible;
    int language = 1;
};

Variant Optional(const std::optional<int>& v) { return v ? Variant(*v) : Variant::Null(); }

class TranslationTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->UseDemoDatabase();
        host->Write("teksty.txt", std::string(kSearchHintKey) + "=Szukaj\n");
        UseLanguage("en", 1);
    }
    void UseLanguage(const std::string& code, int id)
    {
        host->WriteSettings("[Aplikacja]\nwariant=4\n[Jezyk]\nid=" + std::to_string(id) + "\nkod=" + code +
                            "\n[Zmienne.YRB]\nczy_kolor_tla_formatek_KYV_4_0=True\nkolor_tla_formatek_KYV_4_0=" +
                            std::to_string(kBackground) + "\n");
    }
    TADOConnection* Database()
    {
        TADOConnection* db = GetHostConnection();
        EXPECT_NE(db, nullptr);
        return db;
    }
    void Add(const Row& r)
    {
        TADOConnection* db = Database();
        db->RunNative("insert or ignore into element (nazwa_dll, formularz, komponent, wlasciwosc) values (?, ?, ?, ?)",
                      {Variant(r.module), Variant(r.window), Variant(r.component), Variant(r.property)});
        Variant element = db->RunNative("select id_el from element where nazwa_dll = ? and formularz = ? and "
                                        "komponent = ? and wlasciwosc = ?",
                                        {Variant(r.module), Variant(r.window), Variant(r.component), Variant(r.property)})
                              .rows.at(0)
                              .at(0);
        db->RunNative("insert into tlumaczenie (id_el, id_jezyka, tresc, left_, top_, height_, width_, visible_) "
                      "values (?, ?, ?, ?, ?, ?, ?, ?)",
                      {element, Variant(r.language), Variant(r.text), Optional(r.left), Optional(r.top),
                       Optional(r.height), Optional(r.width), Optional(r.visible)});
    }
    void Add(std::initializer_list<Row> rows)
    {
        for (const Row& r : rows)
            Add(r);
    }
    // The rows of "test.dll" for the test window, in the order the window reads them.
    void AddWindowRows()
    {
        Add({
            {"test.dll", "okno_testowe_form", "okno_testowe_form", "Caption", "Test window", {}, {}, 300, 400, {}},
            {"test.dll", "okno_testowe_form", "Label1", "Caption", "Name%sof%nthing", 11, 12, 13, 140, 0},
            {"test.dll", "okno_testowe_form", "Edit1", "Caption", "no such property", 21, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "Edit1", "Hint", "Edit hint", {}, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "ListView1", "Hint", "List hint", 31, 32, {}, {}, 0},
            {"test.dll", "okno_testowe_form", "MenuItem1", "Caption", "File", 41, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "ramka", "Caption", "Frame caption", 51, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "ramka", "Hint", "Frame hint", {}, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "FrameButton", "Caption", "OK inside", {}, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "Nieznany", "Caption", "nobody", 1, {}, {}, {}, {}},
            {"test.dll", "okno_testowe_form", "Label2", "Hint", "Tylko po polsku", {}, {}, {}, {}, {}, 2},
            {"test.dll", "inne_okno_form", "Label1", "Caption", "Another window's label", {}, {}, {}, {}, {}},
        });
    }
};

TEST_F(TranslationTest, AFormAndItsFrameAreTranslatedFromTheRowsOfTheUsersLanguage)
{
    AddWindowRows();
    TestWindow w;
    TranslateForm("test.dll", w.form.get());

    // Style and search hints come first, in every language.
    EXPECT_EQ(w.form->Color(), kBackground);
    EXPECT_EQ(w.tree->FLabelHint(), "Szukaj");

    // The window's own row, under its name without "_12": text and client size.
    EXPECT_EQ(w.form->Caption(), "Test window");
    EXPECT_EQ(w.form->ClientHeight(), 300);
    EXPECT_EQ(w.form->ClientWidth(), 400);

    // An owned component: "%s" a blank, "%n" a line feed, then position, size and visibility.
    EXPECT_EQ(w.label->Caption(), "Name of\nthing");
    EXPECT_EQ(w.label->BoundsRect(), Rect(11, 12, 151, 25));
    EXPECT_FALSE(w.label->Visible());
    // The form's Label1 is found before the frame's.
    EXPECT_EQ(w.frameLabel->Caption(), "Etykieta ramki");

    // An edit has no Caption: that text is skipped, its position is not, and the next row applies.
    EXPECT_EQ(w.edit->Left(), 21);
    EXPECT_EQ(w.edit->Hint(), "Edit hint");

    // A list view takes its position and visibility but no text.
    EXPECT_EQ(w.list->Left(), 31);
    EXPECT_EQ(w.list->Top(), 32);
    EXPECT_FALSE(w.list->Visible());
    EXPECT_EQ(w.list->Hint(), "");

    // A menu item has no Left: the positions are skipped as one step, the text still applies.
    EXPECT_EQ(w.menuItem->Caption(), "File");

    // A row naming the frame moves it and sets its hint, but never its caption.
    EXPECT_EQ(w.frame->Left(), 51);
    EXPECT_EQ(w.frame->Hint(), "Frame hint");
    EXPECT_EQ(w.frame->Caption(), "Ramka");
    // A component inside the frame.
    EXPECT_EQ(w.frameButton->Caption(), "OK inside");

    // Rows of another language and of another window are not for this one.
    EXPECT_EQ(w.baseLabel->Hint(), "");
}

TEST_F(TranslationTest, TheWindowsOwnRowsAreFoundUnderItsNameWithoutAnUnderscoreAndDigits)
{
    AddWindowRows();
    struct Case {
        const char* name;
        bool ownRowApplies;
    };
    for (const Case& c : {Case{"okno_testowe_form_12", true}, Case{"okno_testowe_form", true},
                          Case{"okno_testowe_form12", false}, Case{"okno_testowe_form_", false},
                          Case{"okno_testowe_form_1_2", false}}) {
        SCOPED_TRACE(c.name);
        TestWindow w(c.name);
        TranslateForm("test.dll", w.form.get());
        EXPECT_EQ(w.form->Caption(), c.ownRowApplies ? "Test window" : "Okno testowe");
        EXPECT_EQ(w.form->ClientWidth(), c.ownRowApplies ? 400 : 200);
        // The rows are for the window's class whatever its name.
        EXPECT_EQ(w.label->Caption(), "Name of\nthing");
    }
}

TEST_F(TranslationTest, AnMdiChildKeepsItsClientSize)
{
    AddWindowRows();
    TestWindow w;
    w.form->SetFormStyle(fsMDIChild);
    const int height = w.form->ClientHeight(), width = w.form->ClientWidth();
    TranslateForm("test.dll", w.form.get());
    EXPECT_EQ(w.form->Caption(), "Test window");
    EXPECT_EQ(w.form->ClientHeight(), height);
    EXPECT_EQ(w.form->ClientWidth(), width);
}

TEST_F(TranslationTest, RowsOfTheParentClassChangeTextsButNeverPositionsSizesOrVisibility)
{
    Add({
        {"przodek.dll", "baza_testowa_form", "Label2", "Caption", "Base label", 99, 98, 97, 96, 0},
        {"przodek.dll", "baza_testowa_form", "okno_testowe_form", "Hint", "Base hint", {}, {}, 999, 999, {}},
        // The grandparent class is no ancestor in this sense.
        {"przodek.dll", "Form", "Label1", "Caption", "Grandparent's label", {}, {}, {}, {}, {}},
    });
    TestWindow w;
    TranslateForm("przodek.dll", w.form.get());
    EXPECT_EQ(w.baseLabel->Caption(), "Base label");
    EXPECT_EQ(w.baseLabel->BoundsRect(), Rect(1, 2, 31, 22));
    EXPECT_TRUE(w.baseLabel->Visible());
    EXPECT_EQ(w.form->Hint(), "Base hint");
    EXPECT_EQ(w.form->ClientHeight(), 100);
    EXPECT_EQ(w.form->ClientWidth(), 200);
    EXPECT_EQ(w.label->Caption(), "Nazwa");
}

TEST_F(TranslationTest, AWindowTakesTheRowsOfEveryWindowNameItsComponentNameOccursIn)
{
    Add({
        {"nazwa.dll", "wlasne_okno_form", "Label1", "Caption", "By name", {}, {}, {}, {}, {}},
        {"nazwa.dll", "wlasne", "Label1", "Hint", "Not for it", {}, {}, {}, {}, {}},
    });
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetName("wlasne_okno");
    TLabel* label = Make<TLabel>(form.get(), form.get(), "Label1");
    TranslateForm("nazwa.dll", form.get());
    EXPECT_EQ(label->Caption(), "By name");
    EXPECT_EQ(label->Hint(), "");
}

TEST_F(TranslationTest, AFrameTranslatedAsAWindowKeepsItsCaptionAndSize)
{
    Add({
        {"ramka.dll", "ramka_testowa_frame", "ramka", "Caption", "Frame caption", {}, {}, 500, 600, {}},
        {"ramka.dll", "ramka_testowa_frame", "ramka", "Hint", "Own frame hint", {}, {}, 500, 600, {}},
        {"ramka.dll", "ramka_testowa_frame", "FrameButton", "Caption", "Inside", {}, {}, {}, {}, {}},
    });
    TestWindow w;
    TranslateForm("ramka.dll", w.frame);
    EXPECT_EQ(w.frame->Caption(), "Ramka");
    EXPECT_EQ(w.frame->Hint(), "Own frame hint");
    EXPECT_EQ(w.frame->BoundsRect(), Rect(1, 2, 31, 22));
    EXPECT_EQ(w.frameButton->Caption(), "Inside");
}

TEST_F(TranslationTest, AMissingPropertyIsSkippedAndAValueThatDoesNotConvertEndsTheTranslation)
{
    struct Case {
        const char* component;
        const char* property;
        const char* value;
        bool goesOn;
    };
    const Case cases[] = {
        {"Label1", "Nieistniejaca", "x", true},     // no such property
        {"Label1", "Font", "Arial", true},          // read-only
        {"Label1", "Width", "szeroki", false},      // EConvertError
        {"Label1", "Visible", "może", false},       // EPropertyConvertError
        {"Label1", "Color", "niebieski", false},    // not a colour
        // On the window itself every failure of its own property is skipped.
        {"okno_testowe_form", "ClientWidth", "szeroki", true},
        {"okno_testowe_form", "Nieistniejaca", "x", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.property + " = " + c.value);
        const std::string module = "blad" + std::to_string(++n) + ".dll";
        Add({
            {module.c_str(), "okno_testowe_form", "Edit1", "Hint", "Before", {}, {}, {}, {}, {}},
            {module.c_str(), "okno_testowe_form", c.component, c.property, c.value, {}, {}, {}, {}, {}},
            {module.c_str(), "okno_testowe_form", "FrameButton", "Caption", "After", {}, {}, {}, {}, {}},
        });
        TestWindow w;
        TranslateForm(module, w.form.get());
        EXPECT_EQ(w.edit->Hint(), "Before");  // what was done stays done
        EXPECT_EQ(w.frameButton->Caption(), c.goesOn ? "After" : "Zatwierdź");
        EXPECT_EQ(w.label->Width(), 30);
    }
}

TEST_F(TranslationTest, AWindowNameWithAQuoteIsReadAsTextAndCannotWidenTheRowsTaken)
{
    // The window names come from the database. This one is for the window (its name occurs in
    // it), and spliced into the filter as it stands it would take another window's rows as well.
    Add({
        {"cudzy.dll", "okno_testowe_form' or formularz like 'inne%", "Edit1", "Hint", "Quoted window", {}, {}, {}, {}, {}},
        {"cudzy.dll", "inne_okno_form", "Label1", "Caption", "Another window's label", {}, {}, {}, {}, {}},
    });
    TestWindow w("okno_testowe_form");
    TranslateForm("cudzy.dll", w.form.get());
    EXPECT_EQ(w.edit->Hint(), "Quoted window");
    EXPECT_EQ(w.label->Caption(), "Nazwa");
}

// Polish, and a host that cannot answer: the style and the search hints, nothing else.
TEST_F(TranslationTest, WithoutTranslationRowsOnlyTheStyleAndTheSearchHintsApply)
{
    AddWindowRows();
    struct Case {
        const char* description;
        const char* language;
        bool withoutVorne;
        bool procedureFails;
    };
    for (const Case& c : {Case{"Polish", "pl", false, false}, Case{"Polish without vorne.dll", "pl", true, false},
                          Case{"English without vorne.dll", "en", true, false},
                          Case{"English, the procedure answers a code", "en", false, true}}) {
        SCOPED_TRACE(c.description);
        UseLanguage(c.language, 1);
        if (c.procedureFails)
            Database()->RunNative("insert into kyv_wynik_procedury (procedura, wynik) values ('PPobTlumacz', 5)");
        if (c.withoutVorne)
            host->Remove("vorne.dll");
        TestWindow w;
        TranslateForm("test.dll", w.form.get());
        EXPECT_EQ(w.form->Color(), kBackground);
        EXPECT_EQ(w.tree->FLabelHint(), c.withoutVorne ? String(kSearchHintKey) : String("Szukaj"));
        EXPECT_EQ(w.form->Caption(), "Okno testowe");
        EXPECT_EQ(w.form->ClientWidth(), 200);
        EXPECT_EQ(w.label->Caption(), "Nazwa");
        EXPECT_TRUE(w.label->Visible());
        EXPECT_EQ(w.edit->Hint(), "");
        EXPECT_EQ(w.frameButton->Caption(), "Zatwierdź");
        EXPECT_TRUE(driver->Boxes().empty());
        if (c.withoutVorne)
            host->Copy("vorne.dll");  // a new file: the loaded one must not be overwritten
        Database()->RunNative("delete from kyv_wynik_procedury");
    }
}

// ---- the demo database's English rows ----

class Tszablon_edycja_form : public TForm {
    KYV_CLASS(Tszablon_edycja_form, TForm)
public:
    using TForm::TForm;
};

class Tedycja_wirsaka_form : public Tszablon_edycja_form {
    KYV_CLASS(Tedycja_wirsaka_form, Tszablon_edycja_form)
public:
    using Tszablon_edycja_form::Tszablon_edycja_form;
};

TEST_F(TranslationTest, TheDemoDatabaseTranslatesTheRouteSegmentEditorIntoEnglish)
{
    TOwned<Tedycja_wirsaka_form> form(New<Tedycja_wirsaka_form>(nullptr));
    form->SetName("edycja_wirsaka_form_3");
    TLabel* driving = Make<TLabel>(form.get(), form.get(), "Label8");
    TLabel* coefficient = Make<TLabel>(form.get(), form.get(), "Label6");
    TPanel* colour = Make<TPanel>(form.get(), form.get(), "kolor");
    TCheckBox* foreign = Make<TCheckBox>(form.get(), form.get(), "od_zagr");
    TSpeedButton* save = Make<TSpeedButton>(form.get(), form.get(), "zapisz");
    foreign->SetBounds(8, 8, 100, 17);
    save->SetBounds(8, 40, 23, 22);

    TranslateForm("wirsaki.dll", form.get());
    EXPECT_EQ(form->Caption(), "Route segment - edit, add");
    EXPECT_EQ(form->ClientHeight(), 473);
    EXPECT_EQ(form->ClientWidth(), 520);
    EXPECT_EQ(driving->Caption(), "Driving time");
    EXPECT_FALSE(coefficient->Visible());
    EXPECT_EQ(colour->Hint(), "Click to choose\nthe colour");
    EXPECT_EQ(foreign->Caption(), "Foreign segment");
    EXPECT_EQ(foreign->Width(), 160);
    // The template's rows.
    EXPECT_EQ(save->Caption(), "Save");
    EXPECT_EQ(save->Hint(), "Save changes | Saves the changes without closing the form (CTRL+S)");
}

}  // namespace
