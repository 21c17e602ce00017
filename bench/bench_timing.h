// Timing shared by the measurements: best of several runs, the two sides taking turns, and the
// one line per measurement that scripts/bench prints.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace bench {

inline double Seconds(const std::function<void()>& f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of `runs` for each side, the sides taking turns. Each side answers the seconds of its
// own timed part, so that preparing and clearing away stay outside the figure.
inline double BestRatio(int runs, const std::function<double()>& measured, const std::function<double()>& reference,
                        double* bestMeasured = nullptr, double* bestReference = nullptr)
{
    double a = 1e9, b = 1e9;
    for (int i = 0; i < runs; ++i) {
        a = std::min(a, measured());
        b = std::min(b, reference());
    }
    if (bestMeasured)
        *bestMeasured = a;
    if (bestReference)
        *bestReference = b;
    return a / b;
}

inline double Ratio(int runs, const std::function<void()>& measured, const std::function<void()>& reference)
{
    return BestRatio(runs, [&] { return Seconds(measured); }, [&] { return Seconds(reference); });
}

inline void Report(const char* name, double ratio, double goal)
{
    std::printf("%s ratio %.2f goal %.1f\n", name, ratio, goal);
    std::fflush(stdout);
}

}  // namespace bench
