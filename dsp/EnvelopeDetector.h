#pragma once

#include "dsp/DynamicsMath.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// One-channel attack/release level follower, peak or RMS. The coefficient of a time t in ms is
// exp (expFactor / t) with expFactor = -2 pi timeScale / sampleRate, so with the default time
// scale of 1000 a time t gives a time constant of t / (2 pi) ms.
class EnvelopeDetector
{
public:
    static constexpr int rmsMode = 1;

    EnvelopeDetector() = default;

    // Takes the ProcessSpec's rate, recomputes the coefficients and clears the state.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    // expFactor from timeScale and sampleRate, then both coefficients from the times. Owners that
    // change one time directly compute its coefficient with dynamics::timeCoefficient.
    void updateCoefficients() noexcept;

    // One follower step on x; returns the level (the square root of the squared level in RMS mode).
    double process (double x) noexcept { return levelOf (follow (x)); }

    // The follower step alone: the new state before narrowing, a squared level in RMS mode.
    double follow (double x) noexcept
    {
        const auto next = dynamics::followLevel (envelope, dynamics::followerLevel<float> (x, mode == rmsMode),
                                                 attackCoef, releaseCoef);
        envelope = (float) next;
        return next;
    }

    // The level of a followed state.
    double levelOf (double followed) const noexcept { return mode == rmsMode ? std::sqrt (followed) : followed; }

    int mode = rmsMode;  // any other value detects peaks
    float timeScale = 1000.0f;
    float envelope = 0.0f;  // a squared level in RMS mode
    double sampleRate = 44100.0;
    double expFactor = dynamics::defaultExpFactor;
    double attackMs = 1.0;
    double releaseMs = 100.0;
    double attackCoef = dynamics::timeCoefficient (dynamics::defaultExpFactor, 1.0);
    double releaseCoef = dynamics::timeCoefficient (dynamics::defaultExpFactor, 100.0);
};
