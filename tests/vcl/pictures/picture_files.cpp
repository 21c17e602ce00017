#include "picture_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace pictures {

namespace {

struct PngSink {
    std::string* out;
    char error[200];
};

void SinkWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->append(reinterpret_cast<const char*>(data), length);
}

void SinkFlush(png_structp) {}

void SinkError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->error, sizeof sink->error, "%s", message);
    png_longjmp(png, 1);
}

void SinkWarning(png_structp, png_const_charp) {}

// Only plain data in this frame: libpng leaves it by longjmp.
bool WriteRaw(PngSink* sink, const PngSpec* spec, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, SinkError, SinkWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, SinkWrite, SinkFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec->width), static_cast<png_uint_32>(spec->height),
                 spec->bitDepth, spec->colorType, spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty())
        png_set_PLTE(png, info, spec->palette.data(), static_cast<int>(spec->palette.size()));
    if (!spec->paletteAlpha.empty())
        png_set_tRNS(png, info, spec->paletteAlpha.data(), static_cast<int>(spec->paletteAlpha.size()), nullptr);
    if (spec->colorKey)
        png_set_tRNS(png, info, nullptr, 0, &spec->key);
    png_write_info(png, info);
    if (spec->interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string WritePng(const PngSpec& spec)
{
    std::string out;
    PngSink sink{&out, {}};
    std::vector<png_bytep> rows;
    std::vector<std::vector<std::uint8_t>> copies = spec.rows;
    for (auto& r : copies)
        rows.push_back(r.data());
    if (static_cast<int>(rows.size()) != spec.height)
        throw std::runtime_error("row count differs from height");
    if (!WriteRaw(&sink, &spec, rows.data()))
        throw std::runtime_error(std::string("libpng: ") + sink.error);
    return out;
}

std::string SolidPng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGBA;
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), {r, g, b, a});
        spec.rows.push_back(row);
    }
    return WritePng(spec);
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::size_t FindChunk(const std::string& png, const char* type)
{
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        std::uint32_t length = (static_cast<std::uint8_t>(png[at]) << 24) | (static_cast<std::uint8_t>(png[at + 1]) << 16) |
                               (static_cast<std::uint8_t>(png[at + 2]) << 8) | static_cast<std::uint8_t>(png[at + 3]);
        if (png.compare(at + 4, 4, type) == 0)
            return at + 4;
        at += 12 + length;
    }
    return std::string::npos;
}

namespace {

int SinkGif(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

ColorMapObject* MakeMap(const std::vector<GifColorType>& colors)
{
    return colors.empty() ? nullptr : GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
}

}  // namespace

std::string WriteGif(const GifSpec& spec)
{
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, SinkGif, &error);
    if (!gif)
        throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
    bool ok = true;
    auto check = [&](int result) { ok = ok && result == GIF_OK; };
    EGifSetGifVersion(gif, true);
    // giflib copies the colour tables it is given.
    ColorMapObject* global = MakeMap(spec.globalMap);
    check(EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, global));
    if (global)
        GifFreeMapObject(global);
    for (std::size_t i = 0; i < spec.frames.size() && ok; ++i) {
        const GifFrameSpec& f = spec.frames[i];
        if (i == 0 && spec.loopCount >= 0) {
            const unsigned char loop[] = {1, static_cast<unsigned char>(spec.loopCount & 0xFF),
                                          static_cast<unsigned char>(spec.loopCount >> 8)};
            check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
            check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
            check(EGifPutExtensionBlock(gif, 3, loop));
            check(EGifPutExtensionTrailer(gif));
        }
        GraphicsControlBlock gcb;
        gcb.DisposalMode = f.disposal;
        gcb.UserInputFlag = false;
        gcb.DelayTime = f.delayCs;
        gcb.TransparentColor = f.transparent;
        GifByteType extension[4];
        std::size_t length = EGifGCBToExtension(&gcb, extension);
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        ColorMapObject* local = MakeMap(f.localMap);
        check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local));
        if (local)
            GifFreeMapObject(local);
        // An interlaced image is written in its passes' row order.
        std::vector<int> order;
        if (f.interlaced) {
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.height; y += step)
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y)
                order.push_back(y);
        }
        std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
        for (int y : order) {
            std::copy_n(f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width, f.width, row.begin());
            check(EGifPutLine(gif, row.data(), f.width));
        }
    }
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) != GIF_OK || !ok)
        throw std::runtime_error("giflib could not write the picture");
    return out;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TempDir::TempDir()
{
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() /
                   ("kyv-pictures-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
    fs::create_directories(dir);
    path_ = dir.string() + "/";
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(path_ + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path_ + name;
}

}  // namespace pictures
