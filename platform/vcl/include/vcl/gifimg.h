// GIF pictures, decoded with the system's giflib, and their animation.
//
// Every frame is kept as the whole picture looks while it shows (the frame drawn over what the
// earlier frames left, after their disposal), in 8-bit RGBA. An animation advances frame by frame
// after each frame's delay on the Windows layer's clock (a timer in the message queue), so a test
// on the manual clock steps it by advancing the clock and handling messages. Every step fires the
// image's OnChange.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/graphics.h"

class TStream;
class TTimer;
class TGIFImage;
class TGIFRenderer;

// Pictures that cannot be decoded.
KYV_EXCEPTION(EInvalidGraphic, Exception);
KYV_EXCEPTION(GIFException, EInvalidGraphic);

// How the stored frame is cleared before the next one is drawn.
enum TDisposalMethod { dmNone, dmNoDisposal, dmBackground, dmPrevious };

// One frame of a GIF: the whole picture (the image's size) as it shows during this frame.
class TGIFFrame : public TGraphic {
    KYV_CLASS(TGIFFrame, TGraphic)
public:
    int Index() const { return index_; }
    TGIFImage* Image() const { return image_; }
    // Where the frame's own pixels lie in the picture.
    TRect Bounds() const { return bounds_; }
    // The delay stored with the frame, in milliseconds.
    int Delay() const { return delay_; }
    TDisposalMethod Disposal() const { return disposal_; }
    bool Interlaced() const { return interlaced_; }
    // The colour as 0x00BBGGRR and the opacity (0 or 255) of a pixel; clNone / 0 outside.
    TColor Pixels(int x, int y) const;
    std::uint8_t Alpha(int x, int y) const;

private:
    friend class TGIFImage;
    TGIFImage* image_ = nullptr;
    int index_ = 0;
    TRect bounds_;
    int delay_ = 0;
    TDisposalMethod disposal_ = dmNone;
    bool interlaced_ = false;
    std::vector<std::uint8_t> rgba_;
};

// What happens at the end of the last frame: stop there, follow the picture's own loop count
// (no loop extension: play once; 0: for ever; n: n more times), or start again for ever.
enum TGIFAnimationLoop { glDisabled, glEnabled, glContinously };

class TGIFImage : public TGraphic {
    KYV_CLASS(TGIFImage, TGraphic)
public:
    TGIFImage();
    ~TGIFImage() override;

    // Reads one GIF from the stream's position, up to its trailer. Raises GIFException with
    // giflib's reason; the picture keeps what it held before.
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const String& fileName);
    void Assign(TPersistent* source) override;
    void Clear();

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    TGIFFrame* Frames(int index) const;
    // The loop count of the picture's loop extension; -1 when it has none.
    int LoopCount() const { return loopCount_; }

    // The image's own animation: while on, the frames advance and OnChange fires per step.
    bool Animate() const;
    void SetAnimate(bool on);
    // Percent of the stored speed (100: as stored; 200: twice as fast), 1..1000.
    int AnimationSpeed() const { return speed_; }
    void SetAnimationSpeed(int percent);
    TGIFAnimationLoop AnimateLoop() const { return loop_; }
    void SetAnimateLoop(TGIFAnimationLoop loop) { loop_ = loop; }
    // The frame the image's own animation shows; 0 when it never ran.
    int FrameIndex() const;
    TGIFFrame* CurrentFrame() const { return Frames(FrameIndex()); }

    // Fired when the picture was loaded or changed, and on every animation step of the image or
    // of one of its renderers, with the image as sender.
    TNotifyEvent OnChange;

private:
    friend class TGIFRenderer;
    void Changed();
    void Decode(const std::vector<std::uint8_t>& bytes, std::size_t& consumed);

    std::vector<std::unique_ptr<TGIFFrame, TObjectFree>> frames_;
    int loopCount_ = -1;
    int speed_ = 100;
    TGIFAnimationLoop loop_ = glEnabled;
    std::unique_ptr<TGIFRenderer, TObjectFree> own_;  // the image's own animation
    std::vector<TGIFRenderer*> renderers_;
};

// Shows a GIF image: the frame it is at, animated on its own timer when asked to.
class TGIFRenderer : public TObject {
    KYV_CLASS(TGIFRenderer, TObject)
public:
    explicit TGIFRenderer(TGIFImage* image);
    ~TGIFRenderer() override;

    // Null once the image was freed.
    TGIFImage* Image() const { return image_; }
    bool Animate() const { return animate_; }
    // Starts advancing from the current frame (the loop count starts anew), or stops.
    void SetAnimate(bool on);
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int index);
    TGIFFrame* Frame() const;
    // The time the current frame shows at the image's speed, in milliseconds (a stored delay of
    // 0 or 10 ms shows for 100 ms, as browsers show it).
    int FrameDelay() const;
    // One animation step: the next frame, or the end of the animation as the loop setting says;
    // fires the image's OnChange when the frame changed.
    void NextFrame();
    // Records the current frame on the canvas, stretched into the rectangle (a Draw when the
    // sizes match); the recorded graphic is the TGIFFrame and imageIndex its index.
    void Draw(TCanvas* canvas, const TRect& rect) const;

private:
    friend class TGIFImage;
    void Detach();
    void Schedule();

    TGIFImage* image_;
    bool animate_ = false;
    int frameIndex_ = 0;
    int playsLeft_ = 0;  // -1: for ever
    std::unique_ptr<TTimer, TObjectFree> timer_;
};
