#pragma once

#include "dsp/DynamicsMath.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

#include <emmintrin.h>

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

// Two RMS detectors' follower steps side by side, one SSE2 lane each, for owners that follow both
// channels of a signal in one loop. Each step is follow's operations on both lanes at once, so each
// detector gets exactly the bits of its own step; store puts the states back.
struct FollowerPair
{
    FollowerPair (const EnvelopeDetector& d0, const EnvelopeDetector& d1) noexcept
        : attack (_mm_set_pd (d1.attackCoef, d0.attackCoef)), release (_mm_set_pd (d1.releaseCoef, d0.releaseCoef)),
          attackOrRelease (_mm_xor_pd (attack, release)), state (_mm_set_pd ((double) d1.envelope, (double) d0.envelope))
    {
        jassert (d0.mode == EnvelopeDetector::rmsMode && d1.mode == EnvelopeDetector::rmsMode);
    }

    // Both follow steps: the new states before narrowing. The coefficient is picked bit by bit.
    __m128d follow (__m128d x) noexcept
    {
        const auto magnitude = _mm_and_pd (x, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff)));
        const auto finite = _mm_cmple_pd (magnitude, _mm_set1_pd (std::numeric_limits<double>::max()));
        const auto level = _mm_and_pd (finite, _mm_min_pd (_mm_mul_pd (x, x), _mm_set1_pd ((double) std::numeric_limits<float>::max())));
        const auto rising = _mm_cmpgt_pd (level, state);
        const auto coefficient = _mm_xor_pd (release, _mm_and_pd (rising, attackOrRelease));
        const auto next = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (state, level), coefficient), level);
        state = _mm_cvtps_pd (_mm_cvtpd_ps (next));
        return next;
    }

    void store (EnvelopeDetector& d0, EnvelopeDetector& d1) const noexcept { store (state, d0, d1); }

    // Puts states of both lanes back, as store does.
    static void store (__m128d states, EnvelopeDetector& d0, EnvelopeDetector& d1) noexcept
    {
        d0.envelope = (float) _mm_cvtsd_f64 (states);
        d1.envelope = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (states, states));
    }

    const __m128d attack, release, attackOrRelease;
    __m128d state;  // each lane a single-precision value, as the detectors keep it
};
