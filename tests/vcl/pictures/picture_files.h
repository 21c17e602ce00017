// Test pictures written with libpng and giflib themselves, and a folder of the test's own.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// A PNG as the file stores it: rows already packed for the colour type and bit depth.
struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> paletteAlpha;  // tRNS of a palette picture
    bool colorKey = false;                   // tRNS of a grey or RGB picture
    png_color_16 key{};
};

// The file's bytes; raises std::runtime_error when libpng refuses the picture described.
std::string WritePng(const PngSpec& spec);
// An 8-bit RGBA picture of one colour.
std::string SolidPng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

// CRC-32 as PNG chunks use it, to build chunks with valid checksums.
std::uint32_t Crc32(const std::string& bytes);
// Offset of a chunk's type field ("IHDR", "IDAT", ...) in PNG bytes; npos when absent.
std::size_t FindChunk(const std::string& png, const char* type);

struct GifFrameSpec {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<std::uint8_t> pixels;  // colour indexes, row by row
    std::vector<GifColorType> localMap;
    int delayCs = 10;  // hundredths of a second
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
};

struct GifSpec {
    int width = 1;
    int height = 1;
    std::vector<GifColorType> globalMap;  // power-of-two size, or empty
    int loopCount = -1;                   // -1: no loop extension
    std::vector<GifFrameSpec> frames;
};

std::string WriteGif(const GifSpec& spec);

// The bytes of a file.
std::string ReadBytes(const std::string& path);

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace pictures
