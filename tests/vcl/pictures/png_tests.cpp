// PNG pictures: every colour type and bit depth as libpng writes them, transparency, interlacing,
// the faults of damaged files, and the picture on a canvas.
#include <gtest/gtest.h>

#include "picture_files.h"
#include "vcl/pngimage.h"
#include "vcl/streams.h"

namespace {

using namespace pictures;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> v;
    for (int b : values)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

TOwned<TMemoryStream> StreamOf(const std::string& bytes)
{
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    if (!bytes.empty())
        s->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    s->SetPosition(0);
    return s;
}

struct PixelCheck {
    int x, y;
    TColor color;
    int alpha;
};

struct FormatCase {
    const char* name;
    PngSpec spec;
    std::vector<PixelCheck> pixels;
    bool transparent;
};

PngSpec Spec(int w, int h, int colorType, int bitDepth, std::vector<std::vector<std::uint8_t>> rows)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    s.rows = std::move(rows);
    return s;
}

std::vector<FormatCase> FormatCases()
{
    std::vector<FormatCase> cases;
    cases.push_back({"rgb 8", Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {Bytes({10, 20, 30, 200, 100, 0})}),
                     {{0, 0, 0x1E140A, 255}, {1, 0, 0x0064C8, 255}}, false});
    cases.push_back({"rgba 8", Spec(1, 2, PNG_COLOR_TYPE_RGBA, 8, {Bytes({1, 2, 3, 128}), Bytes({4, 5, 6, 0})}),
                     {{0, 0, 0x030201, 128}, {0, 1, 0x060504, 0}}, true});
    cases.push_back({"grey 1 bit", Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {Bytes({0xA0})}),
                     {{0, 0, 0xFFFFFF, 255}, {1, 0, 0x000000, 255}, {2, 0, 0xFFFFFF, 255}}, false});
    cases.push_back({"grey 16 bit", Spec(1, 1, PNG_COLOR_TYPE_GRAY, 16, {Bytes({0x80, 0x00})}),
                     {{0, 0, 0x808080, 255}}, false});
    cases.push_back({"grey and alpha", Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {Bytes({50, 200})}),
                     {{0, 0, 0x323232, 200}}, true});
    cases.push_back({"rgb 16 bit", Spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {Bytes({0xFF, 0xFF, 0, 0, 0x12, 0x34})}),
                     {{0, 0, 0x1200FF, 255}}, false});
    {
        FormatCase c{"palette 4 bit with transparency", Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {Bytes({0x01, 0x20})}),
                     {{0, 0, 0x0000FF, 255}, {1, 0, 0x00FF00, 0}, {2, 0, 0xFF0000, 255}}, true};
        c.spec.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        c.spec.paletteAlpha = {255, 0};
        cases.push_back(c);
    }
    {
        FormatCase c{"rgb with a colour key", Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {Bytes({1, 2, 3, 9, 9, 9})}),
                     {{0, 0, 0x030201, 255}, {1, 0, 0x090909, 0}}, true};
        c.spec.colorKey = true;
        c.spec.key.red = c.spec.key.green = c.spec.key.blue = 9;
        cases.push_back(c);
    }
    {
        FormatCase c{"interlaced rgb", Spec(9, 7, PNG_COLOR_TYPE_RGB, 8, {}), {}, false};
        c.spec.interlaced = true;
        for (int y = 0; y < 7; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < 9; ++x) {
                row.insert(row.end(), {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 30),
                                       static_cast<std::uint8_t>(x + y)});
                c.pixels.push_back({x, y, (x * 20) | (y * 30) << 8 | (x + y) << 16, 255});
            }
            c.spec.rows.push_back(row);
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(PngImageTest, DecodesEveryColourTypeToTheFilesValues)
{
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        auto s = StreamOf(WritePng(c.spec));
        TOwned<TPngImage> png(New<TPngImage>());
        png->LoadFromStream(s.get());
        EXPECT_EQ(png->Width(), c.spec.width);
        EXPECT_EQ(png->Height(), c.spec.height);
        EXPECT_EQ(png->BitDepth(), c.spec.bitDepth);
        EXPECT_EQ(png->ColorType(), c.spec.colorType);
        EXPECT_EQ(png->Interlaced(), c.spec.interlaced);
        EXPECT_EQ(png->Transparent, c.transparent);
        EXPECT_FALSE(png->Empty());
        for (const PixelCheck& p : c.pixels) {
            EXPECT_EQ(png->Pixels(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
            EXPECT_EQ(png->Alpha(p.x, p.y), p.alpha) << "at " << p.x << "," << p.y;
        }
    }
}

std::string WithIhdrWidth(std::string png, std::uint32_t width)
{
    std::size_t type = FindChunk(png, "IHDR");
    for (int i = 0; i < 4; ++i)
        png[type + 4 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    std::uint32_t crc = Crc32(png.substr(type, 4 + 13));
    for (int i = 0; i < 4; ++i)
        png[type + 17 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    return png;
}

TEST(PngImageTest, DamagedDataRaisesTheFaultsClassAndKeepsThePicture)
{
    const std::string good = SolidPng(4, 3, 1, 2, 3);
    std::string badCrc = good;
    badCrc[FindChunk(good, "IHDR") + 17] ^= 0x55;
    std::string badData = good;
    badData[FindChunk(good, "IDAT") + 6] ^= 0x55;
    struct Case {
        const char* name;
        std::string bytes;
        const char* exceptionClass;
        const char* messagePart;
    };
    const Case cases[] = {
        {"empty", "", "EPNGInvalidFileHeader", "signature"},
        {"not a png", "GIF89a, not a PNG at all", "EPNGInvalidFileHeader", "signature"},
        {"cut in the header", good.substr(0, 20), "EPngUnexpectedEnd", "ends too soon"},
        {"cut in the data", good.substr(0, good.size() - 20), "EPngUnexpectedEnd", "ends too soon"},
        {"without its end chunk", good.substr(0, good.size() - 12), "EPngUnexpectedEnd", "ends too soon"},
        {"a damaged checksum", badCrc, "EPngInvalidCRC", "CRC"},
        {"damaged compressed data", badData, "EPngError", "IDAT"},
        {"zero width", WithIhdrWidth(good, 0), "EPngError", "IHDR"},
        {"too wide", WithIhdrWidth(good, 100000), "EPngError", "IHDR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOwned<TPngImage> png(New<TPngImage>());
        auto before = StreamOf(SolidPng(2, 2, 7, 8, 9));
        png->LoadFromStream(before.get());
        int changes = 0;
        png->OnChange = [&](TObject*) { ++changes; };
        auto s = StreamOf(c.bytes);
        try {
            png->LoadFromStream(s.get());
            ADD_FAILURE() << "no exception";
        } catch (const EPngError& e) {
            EXPECT_EQ(e.ClassName(), c.exceptionClass);
            EXPECT_NE(e.Message().find(c.messagePart), String::npos) << e.Message();
        }
        EXPECT_EQ(png->Width(), 2);
        EXPECT_EQ(png->Pixels(1, 1), 0x090807);
        EXPECT_EQ(changes, 0);
    }
}

TEST(PngImageTest, LoadingFromAStreamStopsAfterThePicture)
{
    std::string first = SolidPng(2, 1, 255, 0, 0);
    std::string second = SolidPng(1, 3, 0, 0, 255);
    auto s = StreamOf(first + second + "tail");
    TOwned<TPngImage> png(New<TPngImage>());
    png->LoadFromStream(s.get());
    EXPECT_EQ(s->Position(), static_cast<std::int64_t>(first.size()));
    EXPECT_EQ(png->Width(), 2);
    png->LoadFromStream(s.get());
    EXPECT_EQ(png->Height(), 3);
    EXPECT_EQ(png->Pixels(0, 2), clBlue);
    EXPECT_EQ(s->Position(), static_cast<std::int64_t>(first.size() + second.size()));
}

TEST(PngImageTest, LoadFromFileNamesTheSourceAndRaisesForAMissingFile)
{
    TempDir dir;
    String name = dir.Write("flaga.png", SolidPng(5, 4, 0, 128, 0));
    TOwned<TPngImage> png(New<TPngImage>());
    std::vector<String> seen;
    png->OnChange = [&](TObject* sender) {
        ASSERT_EQ(sender, png.get());
        seen.push_back(png->Source);
    };
    png->LoadFromFile(name);
    EXPECT_EQ(png->Width(), 5);
    EXPECT_EQ(png->Pixels(4, 3), 0x008000);
    EXPECT_EQ(seen, std::vector<String>{name}) << "one change, with the file name already set";

    EXPECT_THROW(png->LoadFromFile(dir.File("brak.png")), EPNGNotExists);
    dir.Write("zepsuty.png", "not a picture");
    EXPECT_THROW(png->LoadFromFile(dir.File("zepsuty.png")), EPNGInvalidFileHeader);
    EXPECT_EQ(png->Source, name);
}

TEST(PngImageTest, ResizeKeepsWhatFitsAndAssignCopies)
{
    auto s = StreamOf(SolidPng(2, 2, 10, 20, 30));
    TOwned<TPngImage> png(New<TPngImage>());
    png->LoadFromStream(s.get());
    png->SetWidth(3);
    EXPECT_EQ(png->Width(), 3);
    EXPECT_EQ(png->Pixels(1, 1), 0x1E140A);
    EXPECT_EQ(png->Alpha(2, 0), 0);
    EXPECT_EQ(png->Pixels(3, 0), clNone);
    png->SetPixel(2, 0, clRed);
    EXPECT_EQ(png->Pixels(2, 0), clRed);

    TOwned<TPngImage> copy(New<TPngImage>());
    copy->Assign(png.get());
    EXPECT_EQ(copy->Width(), 3);
    EXPECT_EQ(copy->Pixels(2, 0), clRed);
    EXPECT_EQ(copy->RGBA(), png->RGBA());
    TOwned<TBitmap> bitmap(New<TBitmap>());
    EXPECT_THROW(copy->Assign(bitmap.get()), EConvertError);
}

TEST(PngImageTest, ACanvasRecordsThePictureAsDrawnOrStretched)
{
    auto s = StreamOf(SolidPng(16, 16, 0, 0, 0));
    TOwned<TPngImage> png(New<TPngImage>());
    png->LoadFromStream(s.get());
    TCanvas canvas;
    canvas.Draw(3, 4, png.get());
    canvas.StretchDraw(::Rect(2, 3, 18, 21), png.get());
    ASSERT_EQ(canvas.Operations().size(), 2u);
    EXPECT_EQ(canvas.Operations()[0].kind, TCanvasOp::Draw);
    EXPECT_EQ(canvas.Operations()[0].rect, ::Rect(3, 4, 19, 20));
    EXPECT_EQ(canvas.Operations()[0].graphic, png.get());
    EXPECT_EQ(canvas.Operations()[1].kind, TCanvasOp::StretchDraw);
    EXPECT_EQ(canvas.Operations()[1].rect, ::Rect(2, 3, 18, 21));
}

}  // namespace
