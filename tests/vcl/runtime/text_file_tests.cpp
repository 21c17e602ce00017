// Text files of string lists: the byte-order mark chooses the encoding and is kept for saving,
// a file without one is ANSI (Windows-1250) unless the caller names an encoding, lines break at
// CR LF, LF and CR.
#include <gtest/gtest.h>

#include "temp_folder.h"
#include "vcl/classes.h"

namespace {

struct EncodingCase {
    const char* name;
    std::string bytes;          // the file as written by someone else
    TEncoding::Kind kind;       // what it is read as
    bool remembered;            // whether the list keeps an encoding for saving
    std::string savedBack;      // the same lines saved again
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// "Łódź" and "żółw" on two lines in each encoding.
const std::string kUtf8Lines = "\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n\xC5\xBC\xC3\xB3\xC5\x82w\r\n";
const std::string kAnsiLines = "\xA3\xF3" "d\x9F\r\n\xBF\xF3\xB3w\r\n";
const std::string kUtf16LeLines("\x41\x01\xF3\x00" "d\x00\x7A\x01\r\x00\n\x00\x7C\x01\xF3\x00\x42\x01w\x00\r\x00\n\x00", 24);
const std::string kUtf16BeLines("\x01\x41\x00\xF3\x00" "d\x01\x7A\x00\r\x00\n\x01\x7C\x00\xF3\x01\x42\x00w\x00\r\x00\n", 24);

class TextFileEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextFileEncoding, ReadsByTheMarkAndSavesInTheSameEncoding)
{
    const EncodingCase& c = GetParam();
    vcltest::TempFolder folder;
    folder.Write("in.txt", c.bytes);
    TStringList list;
    list.LoadFromFile(folder.File("in.txt"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "Łódź");
    EXPECT_EQ(list[1], "żółw");
    if (c.remembered) {
        ASSERT_NE(list.Encoding(), nullptr);
        EXPECT_EQ(list.Encoding()->kind(), c.kind);
    } else {
        EXPECT_EQ(list.Encoding(), nullptr);
    }
    list.SaveToFile(folder.File("out.txt"));
    EXPECT_EQ(folder.Read("out.txt"), c.savedBack);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextFileEncoding,
    ::testing::Values(
        EncodingCase{"Ansi", kAnsiLines, TEncoding::Kind::Ansi, false, kAnsiLines},
        EncodingCase{"Utf8Bom", "\xEF\xBB\xBF" + kUtf8Lines, TEncoding::Kind::Utf8, true, "\xEF\xBB\xBF" + kUtf8Lines},
        EncodingCase{"Utf16LeBom", "\xFF\xFE" + kUtf16LeLines, TEncoding::Kind::Utf16LE, true,
                     "\xFF\xFE" + kUtf16LeLines},
        EncodingCase{"Utf16BeBom", "\xFE\xFF" + kUtf16BeLines, TEncoding::Kind::Utf16BE, true,
                     "\xFE\xFF" + kUtf16BeLines}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, AnEncodingNamedByTheCallerReadsAFileWithoutAMarkAndIsKeptForSaving)
{
    vcltest::TempFolder folder;
    folder.Write("in.txt", kUtf8Lines);
    TStringList list;
    list.LoadFromFile(folder.File("in.txt"), TEncoding::UTF8());
    EXPECT_EQ(list[0], "Łódź");
    // Saved in the encoding it was read in, with that encoding's mark.
    list.SaveToFile(folder.File("out.txt"));
    EXPECT_EQ(folder.Read("out.txt"), "\xEF\xBB\xBF" + kUtf8Lines);

    // A mark wins over the caller's encoding.
    folder.Write("bom.txt", "\xFF\xFE" + kUtf16LeLines);
    list.LoadFromFile(folder.File("bom.txt"), TEncoding::UTF8());
    EXPECT_EQ(list[1], "żółw");
    EXPECT_EQ(list.Encoding()->kind(), TEncoding::Kind::Utf16LE);
}

TEST(TextFile, AnEncodingGivenToSaveToFileWins)
{
    vcltest::TempFolder folder;
    folder.Write("in.txt", "\xEF\xBB\xBF" + kUtf8Lines);
    TStringList list;
    list.LoadFromFile(folder.File("in.txt"));
    list.SaveToFile(folder.File("ansi.txt"), TEncoding::ANSI());
    EXPECT_EQ(folder.Read("ansi.txt"), kAnsiLines);
    list.SaveToFile(folder.File("le.txt"), TEncoding::Unicode());
    EXPECT_EQ(folder.Read("le.txt"), "\xFF\xFE" + kUtf16LeLines);
}

TEST(TextFile, CharactersOutsideTheCodePageBecomeQuestionMarksInAnsi)
{
    vcltest::TempFolder folder;
    TStringList list;
    list.Add("ąβ€");  // Greek beta is not in Windows-1250, the euro sign is (0x80)
    list.SaveToFile(folder.File("out.txt"));
    EXPECT_EQ(folder.Read("out.txt"), "\xB9?\x80\r\n");
}

TEST(TextFile, LinesBreakAtCrLfLfAndCr)
{
    vcltest::TempFolder folder;
    folder.Write("in.txt", "a\r\nb\nc\rd\r\n\r\ne");
    TStringList list;
    list.LoadFromFile(folder.File("in.txt"));
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list[2], "c");
    EXPECT_EQ(list[4], "");
    EXPECT_EQ(list[5], "e");
    list.SaveToFile(folder.File("out.txt"));
    EXPECT_EQ(folder.Read("out.txt"), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
}

TEST(TextFile, AnEmptyFileAndAMarkAloneGiveAnEmptyList)
{
    vcltest::TempFolder folder;
    folder.Write("empty.txt", "");
    folder.Write("bom.txt", "\xEF\xBB\xBF");
    TStringList list;
    list.Add("stare");
    list.LoadFromFile(folder.File("empty.txt"));
    EXPECT_EQ(list.Count(), 0);
    list.Add("stare");
    list.LoadFromFile(folder.File("bom.txt"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Encoding()->kind(), TEncoding::Kind::Utf8);
}

TEST(TextFile, FilesThatCannotBeOpenedOrMadeRaiseTheStreamErrors)
{
    vcltest::TempFolder folder;
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(folder.File("brak.txt")), EFOpenError);
    list.Add("x");
    EXPECT_THROW(list.SaveToFile(folder.File("brak/folderu/out.txt")), EFCreateError);
}

}  // namespace
