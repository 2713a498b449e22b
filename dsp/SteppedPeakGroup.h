#pragma once

#include "dsp/DualBiquadFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

// Three peak filters whose cut depth and bandwidth come from built-in tables indexed by a step:
// a fixed low-frequency filter (C), a main filter (A) whose gain and Q follow the step, and a
// companion (B) with twice A's Q that only runs for cuts (step below 0).
//
// Every setter stores its value and recomputes the whole group for both channels. B copies A's
// frequency and Q as they are at that moment, before A has glided to its new targets. Not
// thread-safe: setters, `prepare` and `process` must not overlap.
//
// Owners give the settings again every block, several in a row. Recomputing for the settings of the
// last recomputation, with no block filtered since, sets every filter to what it already holds, so a
// setter given its present value is then skipped. Once blocks have been filtered, the same holds
// while A's frequencies and Qs, which B copies, are still those B copied: the other targets are
// functions of the settings alone.
class SteppedPeakGroup
{
public:
    SteppedPeakGroup() = default;

    // Prepares the three filters, then recomputes the group.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Recomputes every filter's targets with channel factors 1 + a and 1 + b (a channel-1 factor
    // that comes out at 0 or below takes channel 0's value).
    void update (float a, float b);

    // C, then A, then B when the step is a cut.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // The filters process runs, in its order, written from `filters` on; returns how many.
    size_t filtersToProcess (DualBiquadFilter** filters) noexcept;

    // Non-finite values are ignored.
    void setBaseFrequency (float hz);
    // 0 or negative: the magnitude selects the cut depth (0 to 12; beyond is clamped).
    void setStep (float newStep);
    // Selects a pair of the Q table (0 to 2; beyond is clamped).
    void setQIndex (float newQIndex);
    void setGainOffsetDb (float db);

    const DualBiquadFilter& getFilterA() const noexcept { return filterA; }
    const DualBiquadFilter& getFilterB() const noexcept { return filterB; }
    const DualBiquadFilter& getFilterC() const noexcept { return filterC; }

private:
    void updateUnscaled();
    bool holds (float setting, float value) const noexcept;
    std::array<std::uint32_t, 8> unscaledInputs() const noexcept;

    DualBiquadFilter filterA { DualBiquadFilter::peak };
    DualBiquadFilter filterB { DualBiquadFilter::peak };
    DualBiquadFilter filterC { DualBiquadFilter::peak };

    float baseFrequency = 10.0f;
    float step = -2.0f;
    float qIndex = 1.0f;
    float gainOffsetDb = 0.0f;

    // The filters hold what update (0, -1) gave for the present settings and have not run since.
    bool unscaledAndUnrun = false;

    // The settings and A's frequencies and Qs, bit for bit, as the last update (0, -1) left them,
    // while no other update has come since.
    std::array<std::uint32_t, 8> lastUnscaledInputs {};
    bool lastUpdateUnscaled = false;

    // Copies of the filters would share their coefficient objects.
    JUCE_DECLARE_NON_COPYABLE (SteppedPeakGroup)
};
