#include "vcl/pngimage.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "vcl/streams.h"

namespace {

// Larger pictures are refused before memory is taken for them.
constexpr png_uint_32 kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 64u * 1024 * 1024;

// Everything the decoder touches lives here, so that a longjmp out of libpng leaves no C++ object
// half done: the decode function holds only plain pointers, freed through this record.
struct PngDecode {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    bool truncated = false;
    char error[256] = {};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    bool transparent = false;
    std::uint8_t* pixels = nullptr;  // malloc'ed, width * height * 4
    png_bytep* rows = nullptr;       // malloc'ed
};

void ReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (length > d->size - d->position) {
        d->truncated = true;
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, d->data + d->position, length);
    d->position += length;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(d->error, sizeof d->error, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Decodes d->data into d->pixels; answers false with d->error set. Nothing with a destructor may
// live in this frame: libpng leaves it by longjmp.
bool Decode(PngDecode* d)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, OnError, OnWarning);
    if (!png) {
        std::snprintf(d->error, sizeof d->error, "%s", "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(d->error, sizeof d->error, "%s", "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(d->rows);
        d->rows = nullptr;
        std::free(d->pixels);
        d->pixels = nullptr;
        return false;
    }
    png_set_read_fn(png, d, ReadData);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    png_get_IHDR(png, info, &d->width, &d->height, &d->bitDepth, &d->colorType, &d->interlace, nullptr, nullptr);
    if (static_cast<std::uint64_t>(d->width) * d->height > kMaxPixels)
        png_error(png, "picture too large");
    d->transparent = (d->colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

    // Everything becomes 8-bit RGBA.
    if (d->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (d->colorType == PNG_COLOR_TYPE_GRAY && d->bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (d->bitDepth == 16)
        png_set_scale_16(png);
    if (d->colorType == PNG_COLOR_TYPE_GRAY || d->colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(d->width) * 4)
        png_error(png, "unsupported pixel layout");

    std::size_t stride = static_cast<std::size_t>(d->width) * 4;
    d->pixels = static_cast<std::uint8_t*>(std::malloc(stride * d->height));
    d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * d->height));
    if (!d->pixels || !d->rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < d->height; ++y)
        d->rows[y] = d->pixels + stride * y;
    png_read_image(png, d->rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(d->rows);
    d->rows = nullptr;
    return true;
}

}  // namespace

void TPngImage::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPngImage::LoadFromStream(TStream* stream)
{
    if (!stream)
        return;
    std::int64_t start = stream->Position();
    std::int64_t available = std::max<std::int64_t>(stream->Size() - start, 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(available));
    if (!bytes.empty())
        bytes.resize(static_cast<std::size_t>(std::max(stream->Read(bytes.data(), static_cast<int>(bytes.size())), 0)));

    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw EPNGInvalidFileHeader("The data is not a PNG picture: its header is not the PNG signature");

    PngDecode d;
    d.data = bytes.data();
    d.size = bytes.size();
    if (!Decode(&d)) {
        String detail = d.error;
        if (d.truncated)
            throw EPngUnexpectedEnd("The PNG picture is damaged: its data ends too soon");
        if (detail.find("CRC") != String::npos)
            throw EPngInvalidCRC("The PNG picture is damaged: a checksum does not match (" + detail + ")");
        throw EPngError("The PNG picture cannot be read: " + detail);
    }
    std::size_t count = static_cast<std::size_t>(d.width) * d.height * 4;
    rgba_.assign(d.pixels, d.pixels + count);
    std::free(d.pixels);
    width_ = static_cast<int>(d.width);
    height_ = static_cast<int>(d.height);
    bitDepth_ = d.bitDepth;
    colorType_ = d.colorType;
    interlaced_ = d.interlace != PNG_INTERLACE_NONE;
    Transparent = d.transparent;
    stream->SetPosition(start + static_cast<std::int64_t>(d.position));
    Changed();
}

void TPngImage::LoadFromFile(const String& fileName)
{
    if (!FileExists(fileName))
        throw EPNGNotExists("The PNG picture \"" + fileName + "\" cannot be loaded: the file does not exist");
    TOwned<TFileStream> file(New<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite));
    // Loaded aside, so that OnChange sees the picture together with its file name.
    TOwned<TPngImage> loaded(New<TPngImage>());
    loaded->LoadFromStream(file.get());
    loaded->Source = fileName;
    Assign(loaded.get());
}

void TPngImage::Assign(TPersistent* source)
{
    if (auto* p = dynamic_cast<TPngImage*>(source)) {
        if (p == this)
            return;
        rgba_ = p->rgba_;
        width_ = p->width_;
        height_ = p->height_;
        bitDepth_ = p->bitDepth_;
        colorType_ = p->colorType_;
        interlaced_ = p->interlaced_;
        Transparent = p->Transparent;
        Source = p->Source;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TPngImage::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    std::vector<std::uint8_t> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    int keepW = std::min(width, width_);
    for (int y = 0; keepW > 0 && y < std::min(height, height_); ++y)
        std::memcpy(&next[static_cast<std::size_t>(y) * width * 4], At(0, y), static_cast<std::size_t>(keepW) * 4);
    rgba_ = std::move(next);
    width_ = width;
    height_ = height;
    Changed();
}

const std::uint8_t* TPngImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return nullptr;
    return &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
}

TColor TPngImage::Pixels(int x, int y) const
{
    const std::uint8_t* p = At(x, y);
    return p ? static_cast<TColor>(p[0] | (p[1] << 8) | (p[2] << 16)) : clNone;
}

std::uint8_t TPngImage::Alpha(int x, int y) const
{
    const std::uint8_t* p = At(x, y);
    return p ? p[3] : 0;
}

void TPngImage::SetPixel(int x, int y, TColor color, std::uint8_t alpha)
{
    auto* p = const_cast<std::uint8_t*>(At(x, y));
    if (!p)
        return;
    TColor rgb = ColorToRGB(color);
    p[0] = static_cast<std::uint8_t>(rgb & 0xFF);
    p[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    p[2] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
    p[3] = alpha;
}
