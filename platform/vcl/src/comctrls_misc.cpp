// Rich edit, progress bar, animation control.
#include <algorithm>
#include <cstring>

#include "vcl/comctrls.h"
#include "win/resources.h"
#include "win/strings.h"

// ---- TCustomRichEdit ----

TCustomRichEdit::TCustomRichEdit(TComponent* owner) : TCustomMemo(owner) { SetColor(clWindow); }

// ---- TProgressBar ----

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetMin(int value)
{
    min_ = value;
    max_ = std::max(max_, min_);
    SetPosition(position_);
}

void TProgressBar::SetMax(int value)
{
    max_ = value;
    min_ = std::min(min_, max_);
    SetPosition(position_);
}

void TProgressBar::SetPosition(int value) { position_ = std::clamp(value, min_, max_); }

void TProgressBar::StepIt()
{
    // Past the end the bar starts over from the beginning.
    int next = position_ + step_;
    int range = max_ - min_;
    if (range > 0 && next > max_)
        next = min_ + (next - max_) % range;
    else if (range > 0 && next < min_)
        next = max_ - (min_ - next) % range;
    SetPosition(next);
}

// ---- TAnimate ----

namespace {

std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct ClipInfo {
    std::uint32_t microseconds = 0;
    std::uint32_t frames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Looks for the main header ("avih") among the chunks of [from, to), descending into lists.
bool FindMainHeader(const unsigned char* data, std::size_t from, std::size_t to, ClipInfo& info)
{
    while (from + 8 <= to) {
        const unsigned char* chunk = data + from;
        std::size_t size = Le32(chunk + 4);
        std::size_t end = std::min(to, from + 8 + size);
        if (std::memcmp(chunk, "avih", 4) == 0 && end - from >= 8 + 40) {
            info.microseconds = Le32(chunk + 8);
            info.frames = Le32(chunk + 8 + 16);
            info.width = Le32(chunk + 8 + 32);
            info.height = Le32(chunk + 8 + 36);
            return true;
        }
        if (std::memcmp(chunk, "LIST", 4) == 0 && FindMainHeader(data, from + 12, end, info))
            return true;
        from = from + 8 + size + (size & 1);
    }
    return false;
}

}  // namespace

TAnimate::TAnimate(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 100, 80);
    SetAutoSize(true);
}

TAnimate::~TAnimate()
{
    if (timerRunning_ && HandleAllocated())
        KillTimer(Handle(), 1);
}

void TAnimate::SourceChanged()
{
    bool wasOpen = open_;
    if (open_)
        SetOpen(false);
    if (wasOpen && (!resName_.empty() || resId_))
        SetOpen(true);
}

void TAnimate::SetResHandle(HINSTANCE module)
{
    if (module == resHandle_)
        return;
    resHandle_ = module;
    SourceChanged();
}

void TAnimate::SetResName(const String& name)
{
    if (name == resName_)
        return;
    resName_ = name;
    if (!name.empty())
        resId_ = 0;
    SourceChanged();
}

void TAnimate::SetResId(int id)
{
    if (id == resId_)
        return;
    resId_ = id;
    if (id)
        resName_.clear();
    SourceChanged();
}

void TAnimate::SetOpen(bool on)
{
    if (on == open_)
        return;
    if (!on) {
        Stop();
        open_ = false;
        frameCount_ = frameWidth_ = frameHeight_ = frameMicroseconds_ = 0;
        if (OnClose)
            OnClose(this);
        return;
    }
    std::u16string name = win::Utf8ToUtf16(resName_);
    LPCWSTR id = !resName_.empty() ? name.c_str() : resId_ ? MAKEINTRESOURCEW(static_cast<WORD>(resId_)) : nullptr;
    HRSRC resource = id ? FindResourceW(resHandle_, id, u"AVI") : nullptr;
    const auto* data = resource ? static_cast<const unsigned char*>(LockResource(LoadResource(resHandle_, resource)))
                                : nullptr;
    std::size_t size = resource ? SizeofResource(resHandle_, resource) : 0;
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "AVI ", 4) != 0)
        throw Exception("Cannot open AVI");
    ClipInfo info;
    std::size_t riffEnd = std::min<std::size_t>(size, 8 + static_cast<std::size_t>(Le32(data + 4)));
    FindMainHeader(data, 12, riffEnd, info);
    frameCount_ = static_cast<int>(info.frames);
    frameWidth_ = static_cast<int>(info.width);
    frameHeight_ = static_cast<int>(info.height);
    frameMicroseconds_ = static_cast<int>(info.microseconds);
    open_ = true;
    if (AutoSize() && frameWidth_ > 0 && frameHeight_ > 0)
        SetBounds(Left(), Top(), frameWidth_, frameHeight_);
    if (OnOpen)
        OnOpen(this);
}

void TAnimate::CheckOpen()
{
    if (!open_)
        SetOpen(true);
}

int TAnimate::FrameCount()
{
    if (!resName_.empty() || resId_)
        CheckOpen();
    return frameCount_;
}

int TAnimate::FrameWidth()
{
    if (!resName_.empty() || resId_)
        CheckOpen();
    return frameWidth_;
}

int TAnimate::FrameHeight()
{
    if (!resName_.empty() || resId_)
        CheckOpen();
    return frameHeight_;
}

void TAnimate::SetActive(bool on)
{
    if (on)
        Play(startFrame_, stopFrame_, repetitions_);
    else
        Stop();
}

void TAnimate::Play(int fromFrame, int toFrame, int count)
{
    CheckOpen();
    Stop();
    startFrame_ = std::max(fromFrame, 1);
    stopFrame_ = std::max(toFrame, 0);
    repetitions_ = std::max(count, 0);
    active_ = true;
    if (OnStart)
        OnStart(this);
    if (repetitions_ > 0) {
        // A counted run ends by itself once its frames have all been shown that many times.
        int last = stopFrame_ ? stopFrame_ : std::max(frameCount_, startFrame_);
        int frames = std::max(last - startFrame_ + 1, 1);
        int frameMs = frameMicroseconds_ > 0 ? std::max(frameMicroseconds_ / 1000, 1) : 100;
        SetTimer(Handle(), 1, static_cast<UINT>(frames * repetitions_ * frameMs), nullptr);
        timerRunning_ = true;
    }
}

void TAnimate::Stop()
{
    if (timerRunning_) {
        KillTimer(Handle(), 1);
        timerRunning_ = false;
    }
    if (!active_)
        return;
    active_ = false;
    if (OnStop)
        OnStop(this);
}

void TAnimate::Seek(int frame)
{
    CheckOpen();
    Stop();
    (void)frame;
}

void TAnimate::SetStartFrame(int frame)
{
    startFrame_ = std::max(frame, 1);
    if (active_)
        Play(startFrame_, stopFrame_, repetitions_);
}

void TAnimate::SetStopFrame(int frame)
{
    stopFrame_ = std::max(frame, 0);
    if (active_)
        Play(startFrame_, stopFrame_, repetitions_);
}

void TAnimate::WndProc(TMessage& message)
{
    if (message.Msg == WM_TIMER && message.WParam == 1) {
        Stop();
        return;
    }
    TWinControl::WndProc(message);
}
