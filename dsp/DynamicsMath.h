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

// (float) std::pow (10.0, db / 20.0) to the bit, mostly by the base-2 exponential, which costs half
// of pow. For |db| <= 200 the exponential lies within 6e-15 of pow's result relatively (the roundings
// of the exponent's product, within 7.4e-15 absolute, and of both functions, within an ulp each);
// where both ends of a band twice that wide round to one float, pow's result rounds to it as well.
// Values near a float's rounding boundary, and all others, take pow itself.
inline float floatGainOfDb (double db) noexcept
{
    const auto exponent = db / 20.0;

    if (std::abs (exponent) <= 10.0)
    {
        const auto approximate = std::exp2 (exponent * 3.32192809488736234787);
        const auto low = (float) (approximate * (1.0 - 1.0e-14));

        if (low == (float) (approximate * (1.0 + 1.0e-14)))
            return low;
    }

    return (float) std::pow (10.0, exponent);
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
