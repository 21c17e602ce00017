// The list colour set: variant 3's built-in colours, the colour settings of "YRB" and
// "kolory.ini" over them, and what a freshly constructed frame makes of them (grid and title
// fonts, grid colours, the row background).
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "ramka/list_colours.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using Slots = std::array<TColor, TListColours::kSlotCount>;

// The setting of every slot; slot 6 has none.
const char* const kSettingKeys[TListColours::kSlotCount] = {
    "lista_kolor_naglowek_czcionka",
    "lista_kolor_naglowek_czcionka_zaznaczona",
    "lista_kolor_naglowek_zaznaczony",
    "lista_kolor_naglowek_niezaznaczony",
    "lista_kolor_naglowek_filtr_aktywny",
    "lista_kolor_naglowek_filtr_nieaktywny",
    nullptr,
    "lista_kolor_czcionka",
    "lista_kolor_czcionka_zaznaczona",
    "lista_kolor_zaznaczone",
    "lista_kolor_niezaznaczony_gl",
    "lista_kolor_niezaznaczony_pom",
};

// The values stand in slot order, as in kSettingKeys. Slots 5 and 6 differ here (0x826459 and
// 0xF3F3F3), so the built-in set does not follow the rule that slot 6 copies slot 5, which
// kFromSettings shows.
const Slots kVariant3 = {0x383430, 0xF3F3F3, 0x4123CE, 0xF1F0EE, 0x4123CE, 0x826459,
                         0xF3F3F3, 0x3A3A3A, 0xFFFFFF, 0xC3B7B0, 0xFFFFFF, 0xEAE4E1};
// Value initialisation sets every slot to 0, which is black.
const Slots kBlack{};

// A distinct colour per slot's setting.
constexpr TColor Setting(int slot) { return 0x100000 + 0x1111 * slot; }
// What the settings alone give: each slot its own, slot 6 a copy of slot 5.
const Slots kFromSettings = {Setting(0), Setting(1), Setting(2), Setting(3),  Setting(4),  Setting(5),
                             Setting(5), Setting(7), Setting(8), Setting(9), Setting(10), Setting(11)};

// The base set comes in by value, so the shared constants stay unchanged. If a slot is listed
// twice, the later change wins.
Slots With(Slots slots, std::initializer_list<std::pair<int, TColor>> changes)
{
    for (auto [slot, colour] : changes)
        slots[static_cast<std::size_t>(slot)] = colour;
    return slots;
}

// Copying the slots into a std::array lets a test compare a whole set with one EXPECT_EQ, and a
// failure then shows all slots together.
Slots SlotsOf(const TListColours& colours)
{
    Slots slots{};
    for (int slot = 0; slot < TListColours::kSlotCount; ++slot)
        slots[static_cast<std::size_t>(slot)] = colours[slot];
    return slots;
}

// Cases start from settings without colour lines and add back only what they need, so a slot's
// value can be traced to the case itself.
class ListColoursTest : public RamkaTest {
protected:
    // The demo settings carry colours; every case here decides its own.
    void SetUp() override
    {
        // The base set-up goes first, so that what it prepares is in place before settings is
        // edited and written through host.
        RamkaTest::SetUp();
        for (const char* key : kSettingKeys) {
            // Slot 6 has a null key, and building a std::string from a null pointer is undefined.
            if (!key)
                continue;
            // The newline and the equals sign pin the search to a whole key. Without the sign,
            // "lista_kolor_czcionka" would also match the start of
            // "lista_kolor_czcionka_zaznaczona".
            const std::string line = "\n" + std::string(key) + "=";
            // The erased piece runs from the newline before the key up to, but not including, the
            // newline after the value: "a\nk=1\nb" loses four characters from index 1 and becomes
            // "a\nb". On a last line without a newline the count is larger than the rest, and
            // erase stops at the end of the string.
            if (std::size_t at = settings.find(line); at != std::string::npos)
                settings.erase(at, settings.find('\n', at + 1) - at);
        }
        host->WriteSettings(settings);
    }

    // A switch of "YRB" in host.ini. (The fixture's SetSwitch takes a value that starts with a
    // digit for part of its regex group number.)
    void SetNumberSwitch(const std::string& key, const std::string& value)
    {
        const std::string line = "\n" + key + "=";
        // An old line for the key is taken out first, so that the inserted one does not become a
        // second entry.
        if (std::size_t at = settings.find(line); at != std::string::npos)
            settings.erase(at, settings.find('\n', at + 1) - at);
        const std::string section = "[Zmienne.YRB]";
        // The new line goes directly behind the section header, which must exist in settings. It
        // brings its own leading newline and needs no trailing one: "[Zmienne.YRB]\nx=1" with k
        // and 9 becomes "[Zmienne.YRB]\nk=9\nx=1".
        settings.insert(settings.find(section) + section.size(), line + value);
        host->WriteSettings(settings);
    }
    // Every slot's setting in host.ini (Setting(slot)).
    void SetAllColourSettings()
    {
        for (int slot = 0; slot < TListColours::kSlotCount; ++slot) {
            // The colours are written in decimal: slot 1 is 0x101111 and goes out as 1052945. Slot
            // 6 has no key and is skipped.
            if (kSettingKeys[slot])
                SetNumberSwitch(kSettingKeys[slot], std::to_string(Setting(slot)));
        }
    }
    void WriteKolory(const std::string& text) { host->Write("kolory.ini", text); }
};

// The cases cross the variant, the settings, the presence of the module and the file, and compare
// all slots each time, so a change in a slot that should have stayed alone fails too.
TEST_F(ListColoursTest, TheSetComesFromVariantSettingsAndKoloryIni)
{
    struct Case {
        const char* name;
        int variant;
        bool settings;        // every colour setting in host.ini
        bool settingsModule;  // Zoltrix.dll in the host folder
        std::vector<std::pair<const char*, const char*>> extraSettings;
        // No value means that kolory.ini must be absent, which is not the same as an empty file.
        std::optional<std::string> kolory;
        Slots expected;
    };
    // Each value is the number of the slot it lands in, except slot 0, which gets 1 because 0
    // could not be told from black. Slots 1, 6 and 8 have no line.
    const std::string everyKey =
        "[Listy]\nlista_naglowek_czcionka=1\nlista_naglowek_zaznaczony=2\nlista_naglowek_niezaznaczony=3\n"
        "lista_naglowek_filtr_aktywny=4\nlista_naglowek_filtr_nieaktywny=5\nlista_czcionka=7\n"
        "lista_zaznaczone=9\nlista_niezaznaczony_gl=10\nlista_niezaznaczony_pom=11\n";
    const Case cases[] = {
        {"variant 3: built-in colours, settings and file ignored", 3, true, true, {}, everyKey, kVariant3},
        {"settings alone; slot 6 copies slot 5", 4, true, true, {}, std::nullopt, kFromSettings},
        {"every file key over the settings", 4, true, true, {}, everyKey,
         {1, Setting(1), 2, 3, 4, 5, 5, 7, Setting(8), 9, 10, 11}},
        {"no settings module and no file: all black", 4, false, false, {}, std::nullopt, kBlack},
        {"no settings module: only the file changes slots (decimal and hexadecimal)", 4, false, false, {},
         "[Listy]\nlista_naglowek_czcionka=255\nlista_czcionka=$00FF00\nlista_niezaznaczony_pom=0xFF0000\n",
         With(kBlack, {{0, 255}, {7, 0x00FF00}, {11, 0xFF0000}})},
        {"settings the host does not have, empty and null ones read as 0", 4, false, true,
         {{"lista_kolor_czcionka", ""}, {"lista_kolor_zaznaczone", "null"}, {"lista_kolor_niezaznaczony_gl", "\"\""}},
         std::nullopt, kBlack},
        {"a non-numeric file value leaves the setting's colour", 4, true, true, {},
         "[Listy]\nlista_naglowek_czcionka=czerwony\nlista_czcionka=12x\nlista_zaznaczone=\nlista_niezaznaczony_gl=255\n",
         With(kFromSettings, {{10, 255}})},
        {"lista_naglowek_filtr_nieaktywny changes slots 5 and 6", 4, true, true, {},
         "[Listy]\nlista_naglowek_filtr_nieaktywny=4660\n", With(kFromSettings, {{5, 4660}, {6, 4660}})},
        {"slots 1 and 8 have no file key; other sections do not count", 4, true, true, {},
         "[Listy]\nlista_naglowek_czcionka_zaznaczona=1\nlista_czcionka_zaznaczona=8\n"
         "lista_kolor_czcionka=7\n[Inne]\nlista_czcionka=7\n",
         kFromSettings},
    };
    const std::string original = settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so without this the settings added by one case would carry
        // over into the next.
        settings = original;
        SetVariant(c.variant);
        if (c.settings)
            SetAllColourSettings();
        // These come after the bulk settings, so a case could also replace one of them.
        for (auto [key, value] : c.extraSettings)
            SetSwitch(key, value);
        // The host folder also outlives a case, so the module and the file are put in or taken out
        // to match the case, whatever the one before left behind.
        if (c.settingsModule && !host->Exists("Zoltrix.dll"))
            host->Copy("Zoltrix.dll");
        if (!c.settingsModule)
            host->Remove("Zoltrix.dll");
        if (c.kolory)
            WriteKolory(*c.kolory);
        else if (host->Exists("kolory.ini"))
            host->Remove("kolory.ini");

        TListColours colours;
        // No expected set contains 0x5A5A5A, so a slot that ReadListColours leaves unwritten shows
        // up as a mismatch, even where black is expected.
        for (int slot = 0; slot < TListColours::kSlotCount; ++slot)
            colours[slot] = 0x5A5A5A;
        ReadListColours(colours);
        EXPECT_EQ(SlotsOf(colours), c.expected);
    }
}

TEST_F(ListColoursTest, AColourSettingThatIsNoNumberRaises)
{
    // A word in host.ini raises, whereas a word in kolory.ini is ignored and an empty or "null"
    // setting reads as 0.
    SetSwitch("lista_kolor_zaznaczone", "niebieski");
    TListColours colours;
    EXPECT_THROW(ReadListColours(colours), EVariantTypeCastError);
}

TEST_F(ListColoursTest, OverridesChangeNothingWithoutTheFileAndKeepSlot6OnSlot5WithIt)
{
    TListColours colours;
    // Slot 5 starts as 0x15 and slot 6 as 0x16, so a copy from one to the other is visible.
    for (int slot = 0; slot < TListColours::kSlotCount; ++slot)
        colours[slot] = 0x10 + slot;
    const Slots before = SlotsOf(colours);

    // Without the file not even the copy from slot 5 to slot 6 takes place.
    ReadListColourOverrides(colours);
    EXPECT_EQ(SlotsOf(colours), before) << "no kolory.ini";

    // Slot 6 follows slot 5 whenever the file is read, even without the key of slot 5.
    WriteKolory("[Listy]\nlista_czcionka=77\n");
    ReadListColourOverrides(colours);
    // Slot 6 takes the 0x15 that slot 5 already had, and slot 7 takes the 77 from the file.
    EXPECT_EQ(SlotsOf(colours), With(before, {{6, 0x15}, {7, 77}}));
}

class FrameColourSchemeTest : public ListColoursTest {};

// The expected colours come from ReadListColours, which the tests above check, so only their use
// on the grid and the frame is tested here.
TEST_F(FrameColourSchemeTest, ConstructionAppliesTheListFontAndTheGridColours)
{
    struct Case {
        const char* name;
        int variant;
        bool italicFont;
        std::optional<std::string> kolory;
    };
    const Case cases[] = {
        {"variant 3", 3, false, "[Listy]\nlista_czcionka=1\nlista_naglowek_niezaznaczony=2\n"},
        {"settings", 4, false, std::nullopt},
        {"settings with kolory.ini, italic list font", 4, true,
         "[Listy]\nlista_naglowek_czcionka=101\nlista_czcionka=107\nlista_naglowek_niezaznaczony=103\n"
         "lista_niezaznaczony_gl=110\n"},
    };
    const std::string original = settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = original;
        SetVariant(c.variant);
        SetAllColourSettings();
        SetSwitch("lista_czcionka_nazwa", "Verdana");
        SetNumberSwitch("lista_czcionka_rozmiar", "9");
        SetSwitch("lista_czcionka_italic", c.italicFont ? "True" : "False");
        if (c.kolory)
            WriteKolory(*c.kolory);
        else if (host->Exists("kolory.ini"))
            host->Remove("kolory.ini");
        TListColours expected;
        // Read before the window exists, from the same settings and file that the frame's
        // construction will find.
        ReadListColours(expected);

        // The window is not set up here, so what is checked below is the work of construction
        // alone.
        TestListWindow window;
        Tramka_lista_frame* frame = window.frame;
        TQVRDBGrid* grid = frame->ListaGrid;
        EXPECT_EQ(SlotsOf(frame->listColours), SlotsOf(expected));

        EXPECT_EQ(grid->Font()->Name(), "Verdana");
        EXPECT_EQ(grid->Font()->Size(), 9);
        EXPECT_EQ(grid->Font()->Charset(), 238);
        EXPECT_FALSE(grid->Font()->Bold());
        EXPECT_EQ(grid->Font()->Italic(), c.italicFont);
        EXPECT_EQ(grid->Font()->Color(), expected.rowFont) << "slot 7, not the list font's own colour";

        EXPECT_EQ(grid->TitleFont()->Name(), "Verdana");
        // With a list font of size 9 the title is expected at 11 and bold, while its name and
        // italic style follow the list font.
        EXPECT_EQ(grid->TitleFont()->Size(), 11);
        EXPECT_EQ(grid->TitleFont()->Charset(), 238);
        EXPECT_TRUE(grid->TitleFont()->Bold());
        EXPECT_EQ(grid->TitleFont()->Italic(), c.italicFont);
        EXPECT_EQ(grid->TitleFont()->Color(), expected.headerFont);

        EXPECT_EQ(grid->FixedColor(), expected.headerPlain);
        EXPECT_EQ(grid->Color(), expected.rowMain);
        EXPECT_EQ(frame->rowBackground, expected.rowMain);
    }
}

}  // namespace
