// Tautoreleaselock: a scoped busy lock for long operations on the GUI thread. While it lives the
// application's main window is disabled and the screen and the main window show the hourglass;
// leaving the scope in any way (also by an exception) restores them. Only the outermost of
// nested locks acts: an inner one finds the main window disabled already and does nothing.
#pragma once

class TAutoReleaseLock {
public:
    TAutoReleaseLock();
    ~TAutoReleaseLock();
    TAutoReleaseLock(const TAutoReleaseLock&) = delete;
    TAutoReleaseLock& operator=(const TAutoReleaseLock&) = delete;

    bool Active() const { return active_; }

private:
    int savedScreenCursor_ = 0;
    int savedMainCursor_ = 0;
    bool active_ = false;
};
