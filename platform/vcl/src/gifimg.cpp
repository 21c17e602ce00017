#include "vcl/gifimg.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "vcl/extctrls.h"
#include "vcl/streams.h"

namespace {

// Pictures whose frames together would take more memory than this are refused.
constexpr std::uint64_t kMaxFrameBytes = 256ull * 1024 * 1024;

struct MemoryReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), r->size - r->position);
    if (n > 0)
        std::memcpy(out, r->data + r->position, n);
    r->position += n;
    return static_cast<int>(n);
}

String GifReason(int code)
{
    const char* text = GifErrorString(code);
    return text ? String(text) : "GIF error " + IntToStr(code);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The loop count of a NETSCAPE2.0 (or ANIMEXTS1.0) application extension among the blocks; -1
// when there is none.
int LoopCountOf(const ExtensionBlock* blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& app = blocks[i];
        if (app.Function != APPLICATION_EXT_FUNC_CODE || app.ByteCount != 11)
            continue;
        if (std::memcmp(app.Bytes, "NETSCAPE2.0", 11) != 0 && std::memcmp(app.Bytes, "ANIMEXTS1.0", 11) != 0)
            continue;
        const ExtensionBlock& sub = blocks[i + 1];
        if (sub.Function == CONTINUE_EXT_FUNC_CODE && sub.ByteCount >= 3 && sub.Bytes[0] == 1)
            return sub.Bytes[1] | (sub.Bytes[2] << 8);
    }
    return -1;
}

TDisposalMethod DisposalOf(int mode)
{
    switch (mode) {
    case DISPOSE_DO_NOT: return dmNoDisposal;
    case DISPOSE_BACKGROUND: return dmBackground;
    case DISPOSE_PREVIOUS: return dmPrevious;
    default: return dmNone;
    }
}

}  // namespace

// ---- TGIFFrame ----

TColor TGIFFrame::Pixels(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clNone;
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return static_cast<TColor>(p[0] | (p[1] << 8) | (p[2] << 16));
}

std::uint8_t TGIFFrame::Alpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4 + 3];
}

// ---- TGIFImage ----

TGIFImage::TGIFImage() = default;

TGIFImage::~TGIFImage()
{
    own_.reset();
    for (TGIFRenderer* r : renderers_)
        r->Detach();
    renderers_.clear();
}

void TGIFImage::Changed()
{
    if (OnChange)
        OnChange(this);
}

TGIFFrame* TGIFImage::Frames(int index) const
{
    return index >= 0 && index < FrameCount() ? frames_[static_cast<std::size_t>(index)].get() : nullptr;
}

void TGIFImage::Decode(const std::vector<std::uint8_t>& bytes, std::size_t& consumed)
{
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif)
        throw GIFException("The GIF picture cannot be read: " + GifReason(error));
    if (DGifSlurp(gif.get()) != GIF_OK)
        throw GIFException("The GIF picture cannot be read: " + GifReason(gif->Error));

    const int width = gif->SWidth;
    const int height = gif->SHeight;
    const std::size_t screenBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (static_cast<std::uint64_t>(screenBytes) * static_cast<std::uint64_t>(std::max(gif->ImageCount, 1)) >
        kMaxFrameBytes)
        throw GIFException("The GIF picture is too large");

    std::vector<std::unique_ptr<TGIFFrame, TObjectFree>> frames;
    std::vector<std::uint8_t> screen(screenBytes, 0);  // transparent until drawn
    int loopCount = -1;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        if (loopCount < 0)
            loopCount = LoopCountOf(image.ExtensionBlocks, image.ExtensionBlockCount);
        GraphicsControlBlock gcb;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif.get(), i, &gcb);
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map)
            throw GIFException("The GIF picture cannot be read: frame " + IntToStr(i) + " has no colour table");

        std::vector<std::uint8_t> before;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            before = screen;
        const int left = std::max(desc.Left, 0);
        const int top = std::max(desc.Top, 0);
        const int right = std::min(desc.Left + desc.Width, width);
        const int bottom = std::min(desc.Top + desc.Height, height);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                int c = image.RasterBits[static_cast<std::size_t>(y - desc.Top) * desc.Width + (x - desc.Left)];
                if (c == gcb.TransparentColor)
                    continue;
                std::uint8_t* p = &screen[(static_cast<std::size_t>(y) * width + x) * 4];
                if (c < map->ColorCount) {
                    p[0] = map->Colors[c].Red;
                    p[1] = map->Colors[c].Green;
                    p[2] = map->Colors[c].Blue;
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
                p[3] = 255;
            }

        auto* frame = New<TGIFFrame>();
        frame->image_ = this;
        frame->index_ = i;
        frame->width_ = width;
        frame->height_ = height;
        frame->bounds_ = ::Rect(desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height);
        frame->delay_ = gcb.DelayTime * 10;
        frame->disposal_ = DisposalOf(gcb.DisposalMode);
        frame->interlaced_ = desc.Interlace;
        frame->Transparent = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
        frame->rgba_ = screen;
        frames.emplace_back(frame);

        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = top; y < bottom; ++y)
                std::fill_n(screen.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * width + left) * 4),
                            static_cast<std::size_t>(std::max(right - left, 0)) * 4, std::uint8_t{0});
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            screen = std::move(before);
        }
    }
    if (loopCount < 0)
        loopCount = LoopCountOf(gif->ExtensionBlocks, gif->ExtensionBlockCount);

    consumed = reader.position;
    frames_ = std::move(frames);
    width_ = width;
    height_ = height;
    loopCount_ = loopCount;
    Transparent = std::any_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->Transparent; });
}

void TGIFImage::LoadFromStream(TStream* stream)
{
    if (!stream)
        return;
    std::int64_t start = stream->Position();
    std::int64_t available = std::max<std::int64_t>(stream->Size() - start, 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(available));
    if (!bytes.empty())
        bytes.resize(static_cast<std::size_t>(std::max(stream->Read(bytes.data(), static_cast<int>(bytes.size())), 0)));
    std::size_t consumed = 0;
    Decode(bytes, consumed);
    stream->SetPosition(start + static_cast<std::int64_t>(consumed));
    for (TGIFRenderer* r : renderers_)
        r->SetFrameIndex(0);
    Changed();
}

void TGIFImage::LoadFromFile(const String& fileName)
{
    TOwned<TFileStream> file(New<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(file.get());
    Source = fileName;
}

void TGIFImage::Assign(TPersistent* source)
{
    auto* g = dynamic_cast<TGIFImage*>(source);
    if (!g) {
        TGraphic::Assign(source);
        return;
    }
    if (g == this)
        return;
    std::vector<std::unique_ptr<TGIFFrame, TObjectFree>> frames;
    for (const auto& f : g->frames_) {
        auto* copy = New<TGIFFrame>();
        copy->image_ = this;
        copy->index_ = f->index_;
        copy->width_ = f->width_;
        copy->height_ = f->height_;
        copy->bounds_ = f->bounds_;
        copy->delay_ = f->delay_;
        copy->disposal_ = f->disposal_;
        copy->interlaced_ = f->interlaced_;
        copy->Transparent = f->Transparent;
        copy->rgba_ = f->rgba_;
        frames.emplace_back(copy);
    }
    frames_ = std::move(frames);
    width_ = g->width_;
    height_ = g->height_;
    loopCount_ = g->loopCount_;
    speed_ = g->speed_;
    loop_ = g->loop_;
    Transparent = g->Transparent;
    Source = g->Source;
    for (TGIFRenderer* r : renderers_)
        r->SetFrameIndex(0);
    Changed();
}

void TGIFImage::Clear()
{
    frames_.clear();
    width_ = height_ = 0;
    loopCount_ = -1;
    for (TGIFRenderer* r : renderers_)
        r->SetFrameIndex(0);
    Changed();
}

bool TGIFImage::Animate() const { return own_ && own_->Animate(); }

void TGIFImage::SetAnimate(bool on)
{
    if (!own_ && !on)
        return;
    if (!own_)
        own_.reset(New<TGIFRenderer>(this));
    own_->SetAnimate(on);
}

void TGIFImage::SetAnimationSpeed(int percent) { speed_ = std::clamp(percent, 1, 1000); }

int TGIFImage::FrameIndex() const { return own_ ? own_->FrameIndex() : 0; }

// ---- TGIFRenderer ----

TGIFRenderer::TGIFRenderer(TGIFImage* image) : image_(image)
{
    if (image_)
        image_->renderers_.push_back(this);
}

TGIFRenderer::~TGIFRenderer()
{
    if (image_)
        std::erase(image_->renderers_, this);
}

void TGIFRenderer::Detach()
{
    image_ = nullptr;
    animate_ = false;
    timer_.reset();
}

TGIFFrame* TGIFRenderer::Frame() const { return image_ ? image_->Frames(frameIndex_) : nullptr; }

void TGIFRenderer::SetAnimate(bool on)
{
    animate_ = on;
    if (on && image_) {
        switch (image_->AnimateLoop()) {
        case glDisabled: playsLeft_ = 0; break;
        case glContinously: playsLeft_ = -1; break;
        case glEnabled: playsLeft_ = image_->LoopCount() < 0 ? 0 : image_->LoopCount() == 0 ? -1 : image_->LoopCount(); break;
        }
    }
    Schedule();
}

void TGIFRenderer::SetFrameIndex(int index)
{
    int count = image_ ? image_->FrameCount() : 0;
    frameIndex_ = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    Schedule();
}

int TGIFRenderer::FrameDelay() const
{
    TGIFFrame* frame = Frame();
    if (!frame)
        return 0;
    int delay = frame->Delay() <= 10 ? 100 : frame->Delay();
    return std::max(static_cast<int>(static_cast<long long>(delay) * 100 / image_->AnimationSpeed()), 1);
}

void TGIFRenderer::Schedule()
{
    if (!animate_ || !image_ || image_->FrameCount() < 2) {
        if (timer_)
            timer_->SetEnabled(false);
        return;
    }
    if (!timer_) {
        timer_.reset(New<TTimer>(nullptr));
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { NextFrame(); });
    }
    timer_->SetInterval(static_cast<unsigned>(FrameDelay()));
    timer_->SetEnabled(true);
}

void TGIFRenderer::NextFrame()
{
    if (!image_ || image_->FrameCount() == 0)
        return;
    if (frameIndex_ + 1 < image_->FrameCount()) {
        ++frameIndex_;
    } else if (animate_ && playsLeft_ == 0) {
        animate_ = false;
        Schedule();
        return;
    } else {
        if (animate_ && playsLeft_ > 0)
            --playsLeft_;
        frameIndex_ = 0;
    }
    if (image_->FrameCount() < 2)
        return;
    Schedule();
    // The handler may stop or free this renderer; nothing of it is touched afterwards.
    image_->Changed();
}

void TGIFRenderer::Draw(TCanvas* canvas, const TRect& rect) const
{
    TGIFFrame* frame = Frame();
    if (!canvas || !frame)
        return;
    bool same = rect.Width() == frame->Width() && rect.Height() == frame->Height();
    TCanvasOp op = canvas->Current(same ? TCanvasOp::Draw : TCanvasOp::StretchDraw);
    op.rect = rect;
    op.graphic = frame;
    op.imageIndex = frameIndex_;
    canvas->Record(std::move(op));
}
