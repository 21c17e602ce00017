// Runs an action when a scope ends, however it ends: the restore half of every "set a flag,
// disable controls, detach handlers" walk, so that an exception never leaves the state behind.
#pragma once

#include <utility>

template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F action) : action_(std::move(action)) {}
    ~TScopeExit() { Run(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

    // Runs the action now instead of at the end of the scope; it runs once only.
    void Run()
    {
        if (pending_) {
            pending_ = false;
            action_();
        }
    }
    // The action will not run.
    void Dismiss() { pending_ = false; }

private:
    F action_;
    bool pending_ = true;
};
