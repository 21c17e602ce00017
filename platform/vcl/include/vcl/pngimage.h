// PNG pictures, decoded with the system's libpng into 8-bit RGBA: every colour type and bit depth,
// palettes, transparency chunks and interlacing. No gamma correction is applied, so the pixels
// are the file's values (16-bit samples scaled to 8 bits).
//
// A picture that cannot be decoded raises one of the EPngError classes with a message that names
// the fault; the picture keeps what it held before.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/graphics.h"

class TStream;

// Base of the PNG faults; also raised with libpng's own text for faults without a class.
KYV_EXCEPTION(EPngError, Exception);
// The data does not start with the PNG signature.
KYV_EXCEPTION(EPNGInvalidFileHeader, EPngError);
// The data ends before the image does.
KYV_EXCEPTION(EPngUnexpectedEnd, EPngError);
// A chunk's checksum does not match its contents.
KYV_EXCEPTION(EPngInvalidCRC, EPngError);
// LoadFromFile of a file that does not exist.
KYV_EXCEPTION(EPNGNotExists, EPngError);

// Colour types as the PNG header names them.
constexpr int COLOR_GRAYSCALE = 0;
constexpr int COLOR_RGB = 2;
constexpr int COLOR_PALETTE = 3;
constexpr int COLOR_GRAYSCALEALPHA = 4;
constexpr int COLOR_RGBALPHA = 6;

class TPngImage : public TGraphic {
    KYV_CLASS(TPngImage, TGraphic)
public:
    TPngImage() = default;

    // Reads one PNG from the stream's position; the stream is left just after its end chunk.
    void LoadFromStream(TStream* stream);
    // Raises EPNGNotExists for a missing file, EFOpenError when it cannot be opened.
    void LoadFromFile(const String& fileName);
    void Assign(TPersistent* source) override;

    // Changes the size, keeping the pixels that still fit; new pixels are transparent black.
    void SetWidth(int w) override { Resize(w, height_); }
    void SetHeight(int h) override { Resize(width_, h); }
    void Resize(int width, int height);

    // The file's header values of the last picture loaded (0 before any).
    int BitDepth() const { return bitDepth_; }
    int ColorType() const { return colorType_; }
    bool Interlaced() const { return interlaced_; }

    // The colour of a pixel as 0x00BBGGRR and its opacity (0 transparent ... 255 opaque);
    // clNone / 0 outside the picture.
    TColor Pixels(int x, int y) const;
    void SetPixel(int x, int y, TColor color, std::uint8_t alpha = 255);
    std::uint8_t Alpha(int x, int y) const;
    // Rows of RGBA bytes, top row first.
    const std::vector<std::uint8_t>& RGBA() const { return rgba_; }

    // Fired when the picture changed (loaded, assigned, resized).
    TNotifyEvent OnChange;

private:
    void Changed();
    const std::uint8_t* At(int x, int y) const;

    std::vector<std::uint8_t> rgba_;
    int bitDepth_ = 0;
    int colorType_ = 0;
    bool interlaced_ = false;
};
