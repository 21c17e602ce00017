// Extra controls: the timer (and, with the controls that need them, panels, shapes, images, the
// control bar).
#pragma once

#include "vcl/controls.h"

// Fires OnTimer every Interval milliseconds of the process clock while enabled, from the message
// queue of the thread that made it.
class TTimer : public TComponent {
    KYV_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    // Assign through SetOnTimer: a timer without a handler does not run.
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

private:
    void Update();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    HWND window_ = nullptr;
    bool running_ = false;
};
