// The cell picture set: keys from file names and their translations, the folder scan, pictures
// decoded on the first ask and kept, and a file that is no PNG failing once and then answering
// no picture.
#include <cstdint>
#include <string>

#include "ramka/flags_images.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& png, const char* type, const std::string& data)
{
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    png += typed;
    PutBigEndian(png, Crc32(typed));
}

// A grey 8-bit picture `width` pixels wide and 2 high, its data in one stored deflate block; the
// width tells the test which file a picture came from.
std::string GreyPng(int width)
{
    std::string raw;
    for (int row = 0; row < 2; ++row) {
        raw += '\0';  // filter: none
        raw.append(static_cast<std::size_t>(width), static_cast<char>(0x80));
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::string zlib = "\x78\x01";
    zlib += '\x01';  // the final block, stored
    const auto length = static_cast<std::uint16_t>(raw.size());
    zlib += static_cast<char>(length & 0xFF);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xFF);
    zlib += static_cast<char>((~length >> 8) & 0xFF);
    zlib += raw;
    PutBigEndian(zlib, (b << 16) | a);

    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, 2);
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, grey, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", "");
    return png;
}

class FlagsImagesTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        host->Write("teksty.txt",
                    "Resstrings_IDS_flaga_pl=Polska\n"
                    "Resstrings_IDS_a_pl=Polska\n"
                    "Resstrings_IDS_b_pl=Polska\n"
                    "Resstrings_IDS_Tak=Tak, zrobione\n"
                    "Resstrings_IDS_Czechy=Czechy\n"
                    "Resstrings_IDS_odeslany=Resstrings_IDS_Odesłany\n");
    }
    void Icon(const std::string& name, const std::string& bytes) { host->Write("gfx/icons/" + name, bytes); }
    std::string IconPath(const std::string& name) const { return FlagsImages::IconsFolder() + "\\" + name; }
    static int Count(const FlagsImages& set) { return set.Images()->PngImages()->Count(); }
};

TEST_F(FlagsImagesTest, KeyFromFileNameIsThePrefixAndTheNameUpToItsFirstDot)
{
    const std::pair<const char*, const char*> rows[] = {
        {"Tak.png", "Resstrings_IDS_Tak"},
        {"Czechy.stara.png", "Resstrings_IDS_Czechy"},
        {"Kraków.png", "Resstrings_IDS_Kraków"},
        {".png", "Resstrings_IDS_"},
        {"bez_kropki", ""},
        {"", ""},
    };
    for (auto [name, key] : rows)
        EXPECT_EQ(FlagsImages::KeyFromFileName(name), key) << name;
}

TEST_F(FlagsImagesTest, KeyForFileIsTheTranslationElseTheStem)
{
    const std::pair<const char*, const char*> rows[] = {
        {"flaga_pl.png", "Polska"},                   // translated: the stem is not the key
        {"Tak.png", "Tak, zrobione"},                 // the whole translated text
        {"Niemcy.png", "Niemcy"},                     // no translation: the stem
        {"Niemcy.stare.wersja.png", "Niemcy"},        // several dots: up to the first
        {"niemcy.png", "niemcy"},                     // the stem as written
        {"odeslany.png", "Odesłany"},                 // a translation that starts with the prefix
        {".png", ""},                                 // empty stem
        {"bez_kropki", ""},                           // no dot
    };
    for (auto [name, key] : rows)
        EXPECT_EQ(FlagsImages::KeyForFile(name), key) << name;
}

TEST_F(FlagsImagesTest, TheScanKeysEveryPngOfTheIconsFolderFirstFileWinning)
{
    Icon("a_pl.png", GreyPng(3));   // "Polska", enumerated first
    Icon("b_pl.png", GreyPng(4));   // "Polska" too: left out
    Icon("Niemcy.png", GreyPng(5));
    Icon("Czechy.stara.png", GreyPng(6));
    Icon("DUZE.PNG", GreyPng(7));   // the pattern ignores case
    Icon("opis.txt", "not a picture");
    Icon(".png", GreyPng(8));       // no key

    FlagsImages set;
    EXPECT_EQ(set.FilePaths(), (std::map<String, String>{{"Czechy", IconPath("Czechy.stara.png")},
                                                         {"DUZE", IconPath("DUZE.PNG")},
                                                         {"Niemcy", IconPath("Niemcy.png")},
                                                         {"Polska", IconPath("a_pl.png")}}));
    EXPECT_EQ(set.ImageIndexes(), (std::map<String, int>{{"Czechy", -1}, {"DUZE", -1}, {"Niemcy", -1}, {"Polska", -1}}));
    EXPECT_EQ(Count(set), 0) << "nothing is decoded by the scan";

    TPngImage* polska = set.GetImage("Polska");
    ASSERT_NE(polska, nullptr);
    EXPECT_EQ(polska->Width(), 3);
    EXPECT_EQ(set.GetImage("a_pl"), nullptr) << "a translated file is not found under its stem";
    EXPECT_EQ(set.GetImage("polska"), nullptr) << "keys compare exactly";
}

TEST_F(FlagsImagesTest, APictureIsDecodedOnItsFirstAskAndKept)
{
    Icon("Niemcy.png", GreyPng(5));
    Icon("flaga_pl.png", GreyPng(3));
    FlagsImages set;

    TPngImage* niemcy = set.GetImage("Niemcy");
    ASSERT_NE(niemcy, nullptr);
    EXPECT_EQ(niemcy->Width(), 5);
    EXPECT_EQ(set.ImageIndexes().at("Niemcy"), 0);
    EXPECT_EQ(set.ImageIndexes().at("Polska"), -1);
    EXPECT_EQ(Count(set), 1);

    // The file is not read again: a changed or removed file does not matter any more.
    host->Write("gfx/icons/Niemcy.png", GreyPng(9));
    EXPECT_EQ(set.GetImage("Niemcy"), niemcy);
    host->Remove("gfx/icons/Niemcy.png");
    EXPECT_EQ(set.GetImage("Niemcy"), niemcy);
    EXPECT_EQ(niemcy->Width(), 5);
    EXPECT_EQ(Count(set), 1);

    TPngImage* polska = set.GetImage("Polska");
    ASSERT_NE(polska, nullptr);
    EXPECT_EQ(polska->Width(), 3);
    EXPECT_EQ(set.ImageIndexes().at("Polska"), 1);
    EXPECT_EQ(set.Images()->PngImages()->Items(1)->PngImage(), polska);
    EXPECT_EQ(Count(set), 2);

    EXPECT_EQ(set.GetImage("Francja"), nullptr) << "an unknown key";
    EXPECT_EQ(Count(set), 2);
}

TEST_F(FlagsImagesTest, AFileThatIsNoPngRaisesOnceThenAnswersNoPictureWithoutRetrying)
{
    Icon("Czechy.png", GreyPng(4));
    Icon("zepsuty.png", "this is not a PNG file at all");
    Icon("Niemcy.png", GreyPng(5));
    FlagsImages set;
    ASSERT_NE(set.GetImage("Czechy"), nullptr);

    EXPECT_THROW(set.GetImage("zepsuty"), EPngError);
    EXPECT_EQ(set.ImageIndexes().at("zepsuty"), FlagsImages::kLoadFailed);
    EXPECT_EQ(Count(set), 1) << "nothing appended for the failed file";

    // Even a file that would load now is not tried again: later repaints cost nothing.
    host->Write("gfx/icons/zepsuty.png", GreyPng(7));
    EXPECT_EQ(set.GetImage("zepsuty"), nullptr);
    EXPECT_EQ(set.GetImage("zepsuty"), nullptr);
    EXPECT_EQ(Count(set), 1);

    // The pictures after it take the next index, without a gap.
    TPngImage* niemcy = set.GetImage("Niemcy");
    ASSERT_NE(niemcy, nullptr);
    EXPECT_EQ(set.ImageIndexes().at("Niemcy"), 1);
    EXPECT_EQ(set.Images()->PngImages()->Items(1)->PngImage(), niemcy);

    // Reload forgets the failure with everything else.
    set.Reload("");
    TPngImage* repaired = set.GetImage("zepsuty");
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->Width(), 7);
    EXPECT_EQ(Count(set), 1);
}

TEST_F(FlagsImagesTest, AFileRemovedAfterTheScanRaisesOnce)
{
    Icon("Niemcy.png", GreyPng(5));
    FlagsImages set;
    host->Remove("gfx/icons/Niemcy.png");
    EXPECT_THROW(set.GetImage("Niemcy"), EPNGNotExists);
    EXPECT_EQ(set.GetImage("Niemcy"), nullptr);
    EXPECT_EQ(Count(set), 0);
}

TEST_F(FlagsImagesTest, ReloadAndScanFolderTakeTheGivenFolderElseTheIconsFolder)
{
    Icon("Niemcy.png", GreyPng(5));
    Icon("Czechy.png", GreyPng(4));
    host->Write("inne/Czechy.png", GreyPng(6));
    host->Write("inne/flaga_pl.png", GreyPng(3));
    const String other = host->Path() + "inne";
    FlagsImages set;
    ASSERT_NE(set.GetImage("Niemcy"), nullptr);

    // Reload starts over: the loaded picture and the icons folder's keys are gone.
    set.Reload(other);
    EXPECT_EQ(set.FilePaths(), (std::map<String, String>{{"Czechy", other + "\\Czechy.png"},
                                                         {"Polska", other + "\\flaga_pl.png"}}));
    EXPECT_EQ(Count(set), 0);
    EXPECT_EQ(set.GetImage("Niemcy"), nullptr);

    // ScanFolder adds: a key already known keeps its file.
    set.ScanFolder("");
    EXPECT_EQ(set.FilePaths(), (std::map<String, String>{{"Czechy", other + "\\Czechy.png"},
                                                         {"Niemcy", IconPath("Niemcy.png")},
                                                         {"Polska", other + "\\flaga_pl.png"}}));
    EXPECT_EQ(set.GetImage("Czechy")->Width(), 6);

    // A folder that is not there means the icons folder.
    set.Reload(host->Path() + "brak");
    EXPECT_EQ(set.FilePaths(), (std::map<String, String>{{"Czechy", IconPath("Czechy.png")},
                                                         {"Niemcy", IconPath("Niemcy.png")}}));
}

TEST_F(FlagsImagesTest, WithoutAnIconsFolderTheSetIsEmpty)
{
    FlagsImages set;
    EXPECT_TRUE(set.FilePaths().empty());
    EXPECT_TRUE(set.ImageIndexes().empty());
    EXPECT_EQ(set.GetImage("Polska"), nullptr);
    EXPECT_EQ(set.GetImage(""), nullptr);
}

TEST_F(FlagsImagesTest, ThereIsOneSetPerProcess)
{
    Icon("Niemcy.png", GreyPng(5));
    FlagsImages* set = GetFlagsImages();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(GetFlagsImages(), set);
    // Another test of this process may have made it over an earlier host folder.
    set->Reload("");
    ASSERT_NE(set->GetImage("Niemcy"), nullptr);
    EXPECT_EQ(GetFlagsImages()->GetImage("Niemcy"), set->GetImage("Niemcy"));
}

}  // namespace
