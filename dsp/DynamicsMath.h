#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// Arithmetic shared by the level followers and gain computers.
namespace dynamics
{

// What the time-constant factor holds before the first prepare: 44100 Hz at a time scale of 1000.
constexpr double defaultExpFactor = -0.142;

inline double expFactorFor (float timeScale, double sampleRate) noexcept
{
    return -2.0 * 3.14159265358979323846 * (double) timeScale / sampleRate;
}

// The follower coefficient of a time in ms. Times below 0.001 ms (and times that are not numbers)
// give 0, so that the follower jumps to its input.
inline double timeCoefficient (double expFactor, double timeMs) noexcept
{
    return timeMs >= 0.001 ? std::exp (expFactor / timeMs) : 0.0;
}

// 20 log10 (x) in dB, at least -100 dB (and -100 dB for x <= 0), as one natural logarithm: it
// costs half of log10 and differs from it only in the last bits.
inline double levelDb (double x) noexcept
{
    constexpr double dbPerNeper = 20.0 / 2.302585092994045684;
    return x > 0.0 ? std::max (-100.0, dbPerNeper * std::log (x)) : -100.0;
}

// A requested sample rate, or the current one when the requested rate cannot divide anything.
inline double usableSampleRate (double requested, double current) noexcept
{
    return requested > 0.0 && std::isfinite (requested) ? requested : current;
}

// The level a follower takes in: |x|, or x squared. A sample that is not a finite number carries no
// level and a level beyond the state type's range is held at its largest value, so that one bad
// sample never leaves a state infinite or not a number.
template <typename State>
double followerLevel (double x, bool squared) noexcept
{
    if (! std::isfinite (x))
        return 0.0;

    return std::min (squared ? x * x : std::abs (x), (double) std::numeric_limits<State>::max());
}

// One attack/release step: a level above the state rises with the attack coefficient, any other
// level moves it with the release coefficient.
inline double followLevel (double state, double level, double attackCoef, double releaseCoef) noexcept
{
    const auto coefficient = level > state ? attackCoef : releaseCoef;
    return (state - level) * coefficient + level;
}

} // namespace dynamics
