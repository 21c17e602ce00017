#include "vcl/extctrls.h"

#include "vcl/forms.h"

// ---- TTimer ----

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    window_ = win::CreateWindowHandle(
        [this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == WM_TIMER && running_ && onTimer_) {
                try {
                    onTimer_(this);
                } catch (const std::exception& e) {
                    if (Application)
                        Application->HandleException(this, e);
                }
            }
            return 0;
        },
        nullptr, "TTimer");
}

TTimer::~TTimer()
{
    if (running_)
        KillTimer(window_, 1);
    win::SetWindowProcedure(window_, nullptr);
    DestroyWindow(window_);
}

void TTimer::Update()
{
    if (running_)
        KillTimer(window_, 1);
    running_ = enabled_ && interval_ > 0 && onTimer_;
    if (running_)
        SetTimer(window_, 1, interval_, nullptr);
}

void TTimer::SetEnabled(bool on)
{
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(unsigned ms)
{
    interval_ = ms;
    Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    Update();
}
