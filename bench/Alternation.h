#pragma once

#include <chrono>
#include <functional>

// Two ways of doing the same thing, each run reporting its own figure (a time in
// milliseconds, or a size), run in alternation (measured, reference, measured, ...)
// so that drift of the machine or of the server falls on both alike.
struct Comparison {
    // The median figure of each side.
    double measured = 0;
    double reference = 0;
    // The middle half of the ratios of each run to the reference run next to it:
    // how far noise of the machine moves the ratio.
    double pairedRatioLow = 0;
    double pairedRatioHigh = 0;
    double ratio() const { return measured / reference; }
};

// Each side runs once more first, untimed, to warm caches and connections.
Comparison Alternate(int repetitions, const std::function<double()>& measured,
                     const std::function<double()>& reference);

// Wall-clock milliseconds since construction.
class Stopwatch {
public:
    double milliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
    }

private:
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

// The milliseconds `work` takes.
inline double Milliseconds(const std::function<void()>& work)
{
    const Stopwatch watch;
    work();
    return watch.milliseconds();
}
