// Settings files: reading without regard to case, the number and boolean readers, sections and
// keys, encodings, and the difference between TIniFile (the file itself) and TMemIniFile (a copy
// written on UpdateFile).
#include <gtest/gtest.h>

#include "temp_folder.h"
#include "vcl/inifiles.h"
#include "win/locale.h"

namespace {

// "Zażółć" in Windows-1250.
const std::string kAnsiPolish = "Za\xBF\xF3\xB3\xE6";

const std::string kSample =
    "; kolory listy\r\n"
    "orphan=przed sekcja\r\n"
    "[Kolory]\r\n"
    "  Tlo = 16777215 \r\n"
    "tekst=" + kAnsiPolish + "\r\n"
    "hex=0x1F\r\n"
    "dolar=$10\r\n"
    "zly=12abc\r\n"
    "pusty=\r\n"
    "rownanie=a=b\r\n"
    "; komentarz=nie klucz\r\n"
    "bez znaku rownosci\r\n"
    "cytat=\"w cudzyslowie\"\r\n"
    "\r\n"
    "[Flagi]\r\n"
    "jeden=1\r\n"
    "zero=0\r\n"
    "minus=-1\r\n"
    "prawda=True\r\n"
    "\r\n"
    "[Liczby]\r\n"
    "przecinek=12,5\r\n"
    "kropka=12.5\r\n"
    "\r\n"
    "[Pusta]\r\n"
    "\r\n"
    "[kolory]\r\n"
    "tlo=drugi raz\r\n";

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder.Write("ust.ini", kSample); }
    std::string Path() const { return folder.File("ust.ini"); }
    vcltest::TempFolder folder;
};

TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
    for (bool mem : {false, true}) {
        SCOPED_TRACE(mem ? "TMemIniFile" : "TIniFile");
        TOwned<TCustomIniFile> ini(mem ? static_cast<TCustomIniFile*>(New<TMemIniFile>(Path()))
                                       : New<TIniFile>(Path()));
        EXPECT_EQ(ini->ReadString("KOLORY", "TLO", "x"), "16777215");  // trimmed; the first section wins
        EXPECT_EQ(ini->ReadString("kolory", "tekst", ""), "Zażółć");    // ANSI read as Windows-1250
        EXPECT_EQ(ini->ReadString("Kolory", "pusty", "domyślny"), "");  // present but empty
        EXPECT_EQ(ini->ReadString("Kolory", "rownanie", ""), "a=b");
        EXPECT_EQ(ini->ReadString("Kolory", "brak", "domyślny"), "domyślny");
        EXPECT_EQ(ini->ReadString("Brak", "tlo", "domyślny"), "domyślny");
        EXPECT_EQ(ini->ReadString("Kolory", "; komentarz", "-"), "-");
        EXPECT_EQ(ini->ReadString("", "orphan", "-"), "-");  // lines before the first section
    }
}

struct NumberCase {
    const char* section;
    const char* key;
    int integer;     // ReadInteger with default -7
    bool boolean;    // ReadBool with default true
};

TEST_F(IniFileTest, ReadsIntegersAndBooleansAsTheClassLibraryDoes)
{
    const NumberCase cases[] = {
        {"Kolory", "Tlo", 16777215, true},
        {"Kolory", "hex", 31, true},
        {"Kolory", "dolar", 16, true},
        {"Kolory", "zly", -7, true},
        {"Kolory", "pusty", -7, true},
        {"Kolory", "brak", -7, true},
        {"Flagi", "jeden", 1, true},
        {"Flagi", "zero", 0, false},
        {"Flagi", "minus", -1, true},
        {"Flagi", "prawda", -7, true},  // not a number: the default
    };
    TOwned<TIniFile> ini(New<TIniFile>(Path()));
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini->ReadInteger(c.section, c.key, -7), c.integer);
        EXPECT_EQ(ini->ReadBool(c.section, c.key, true), c.boolean);
    }
    EXPECT_FALSE(ini->ReadBool("Flagi", "prawda", false));
    EXPECT_FALSE(ini->ReadBool("Flagi", "brak", false));
}

TEST_F(IniFileTest, ReadsFloatsWithTheLocaleDecimalSeparator)
{
    TOwned<TMemIniFile> ini(New<TMemIniFile>(Path()));
    EXPECT_DOUBLE_EQ(ini->ReadFloat("Liczby", "przecinek", -1), 12.5);
    EXPECT_DOUBLE_EQ(ini->ReadFloat("Liczby", "kropka", -1), -1);
    EXPECT_DOUBLE_EQ(ini->ReadFloat("Liczby", "brak", 3.25), 3.25);
}

TEST_F(IniFileTest, ListsSectionsKeysAndValues)
{
    TOwned<TIniFile> ini(New<TIniFile>(Path()));
    TStringList list;
    list.Add("stare");
    ini->ReadSections(&list);
    EXPECT_EQ(list.Text(), "Kolory\r\nFlagi\r\nLiczby\r\nPusta\r\n");
    ini->ReadSection("flagi", &list);
    EXPECT_EQ(list.Text(), "jeden\r\nzero\r\nminus\r\nprawda\r\n");
    ini->ReadSectionValues("Liczby", &list);
    EXPECT_EQ(list.Text(), "przecinek=12,5\r\nkropka=12.5\r\n");
    ini->ReadSection("Brak", &list);
    EXPECT_EQ(list.Count(), 0);

    EXPECT_TRUE(ini->SectionExists("LICZBY"));
    // As the class library decides: a section without keys does not exist.
    EXPECT_FALSE(ini->SectionExists("Pusta"));
    EXPECT_FALSE(ini->SectionExists("Brak"));
    EXPECT_TRUE(ini->ValueExists("Kolory", "PUSTY"));
    EXPECT_FALSE(ini->ValueExists("Kolory", "brak"));
    EXPECT_FALSE(ini->ValueExists("Brak", "tlo"));
}

TEST_F(IniFileTest, OnlyTheProfileReaderDropsSurroundingQuotes)
{
    TOwned<TIniFile> ini(New<TIniFile>(Path()));
    TOwned<TMemIniFile> mem(New<TMemIniFile>(Path()));
    EXPECT_EQ(ini->ReadString("Kolory", "cytat", ""), "w cudzyslowie");
    EXPECT_EQ(mem->ReadString("Kolory", "cytat", ""), "\"w cudzyslowie\"");
}

TEST_F(IniFileTest, TIniFileWritesThroughAtOnceAndSeesChangesMadeByOthers)
{
    TOwned<TIniFile> ini(New<TIniFile>(Path()));
    TOwned<TIniFile> other(New<TIniFile>(Path()));
    ini->WriteString("Kolory", "TLO", "255");
    EXPECT_EQ(other->ReadString("Kolory", "tlo", ""), "255");
    ini->WriteInteger("Flagi", "nowy", 42);
    ini->WriteBool("Flagi", "tak", true);
    ini->WriteBool("Flagi", "nie", false);
    ini->WriteFloat("Liczby", "pol", 0.5);
    ini->WriteString("Nowa", "klucz", "Łódź");

    std::string bytes = folder.Read("ust.ini");
    // The key kept its line (with the writer's spelling), comments stay, new keys go after the
    // section's last line, a new section at the end; everything in Windows-1250.
    EXPECT_NE(bytes.find("[Kolory]\r\nTLO=255\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("; komentarz=nie klucz\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("prawda=True\r\nnowy=42\r\ntak=1\r\nnie=0\r\n\r\n[Liczby]"), std::string::npos);
    EXPECT_NE(bytes.find("kropka=12.5\r\npol=0,5\r\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("tlo=drugi raz\r\n\r\n[Nowa]\r\nklucz=\xA3\xF3" "d\x9F\r\n"));

    // A change made behind its back is read.
    folder.Write("ust.ini", "[A]\r\nb=c\r\n");
    EXPECT_EQ(ini->ReadString("a", "B", ""), "c");
    EXPECT_FALSE(ini->SectionExists("Kolory"));
}

TEST_F(IniFileTest, TMemIniFileWritesOnlyOnUpdateFile)
{
    TOwned<TMemIniFile> mem(New<TMemIniFile>(Path()));
    mem->WriteString("Kolory", "Tlo", "0");
    mem->DeleteKey("Kolory", "tekst");
    mem->EraseSection("Flagi");
    EXPECT_EQ(mem->ReadString("Kolory", "tlo", ""), "0");
    EXPECT_FALSE(mem->SectionExists("Flagi"));
    EXPECT_EQ(folder.Read("ust.ini"), kSample);

    mem->UpdateFile();
    TOwned<TIniFile> ini(New<TIniFile>(Path()));
    EXPECT_EQ(ini->ReadString("Kolory", "Tlo", ""), "0");
    EXPECT_EQ(ini->ReadString("Kolory", "tekst", "-"), "-");
    EXPECT_FALSE(ini->SectionExists("Flagi"));
    EXPECT_TRUE(ini->SectionExists("Liczby"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKeyOfTIniFileChangeTheFile)
{
    TOwned<TIniFile> ini(New<TIniFile>(Path()));
    ini->EraseSection("FLAGI");
    ini->DeleteKey("Liczby", "KROPKA");
    ini->DeleteKey("Brak", "x");  // nothing to delete
    std::string bytes = folder.Read("ust.ini");
    EXPECT_EQ(bytes.find("[Flagi]"), std::string::npos);
    EXPECT_EQ(bytes.find("jeden=1"), std::string::npos);
    EXPECT_NE(bytes.find("[Liczby]\r\nprzecinek=12,5\r\n\r\n[Pusta]"), std::string::npos);
}

TEST(IniFileEncoding, AFileWithAByteOrderMarkIsWrittenBackInItsEncoding)
{
    vcltest::TempFolder folder;
    folder.Write("utf8.ini", "\xEF\xBB\xBF[Sekcja]\r\nnazwa=Łódź\r\n");
    TOwned<TIniFile> ini(New<TIniFile>(folder.File("utf8.ini")));
    EXPECT_EQ(ini->ReadString("sekcja", "nazwa", ""), "Łódź");
    ini->WriteString("Sekcja", "inna", "żółw");
    EXPECT_EQ(folder.Read("utf8.ini"), "\xEF\xBB\xBF[Sekcja]\r\nnazwa=Łódź\r\ninna=żółw\r\n");

    folder.Write("utf16.ini", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\x42\x01\r\0\n\0", 22));
    TOwned<TMemIniFile> mem(New<TMemIniFile>(folder.File("utf16.ini")));
    EXPECT_EQ(mem->ReadString("a", "K", ""), "ł");
    mem->WriteString("A", "k", "ą");
    mem->UpdateFile();
    EXPECT_EQ(folder.Read("utf16.ini"), std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\x05\x01\r\0\n\0", 22));
}

TEST(IniFileEncoding, AMissingFileReadsAsEmptyAndIsMadeInAnsiOnTheFirstWrite)
{
    vcltest::TempFolder folder;
    TOwned<TIniFile> ini(New<TIniFile>(folder.File("nowy.ini")));
    EXPECT_EQ(ini->ReadString("A", "b", "brak"), "brak");
    TStringList sections;
    ini->ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 0);
    ini->WriteString("Ustawienia", "miasto", "Łódź");
    EXPECT_EQ(folder.Read("nowy.ini"), "[Ustawienia]\r\nmiasto=\xA3\xF3" "d\x9F\r\n");
}

TEST(IniFileEncoding, AFileThatCannotBeWrittenRaisesTheIniFileError)
{
    vcltest::TempFolder folder;
    const std::string path = folder.File("brak/folderu/ust.ini");
    TOwned<TIniFile> ini(New<TIniFile>(path));
    EXPECT_THROW(ini->WriteString("A", "b", "c"), EIniFileException);
    TOwned<TMemIniFile> mem(New<TMemIniFile>(path));
    mem->WriteString("A", "b", "c");
    try {
        mem->UpdateFile();
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
}

}  // namespace
