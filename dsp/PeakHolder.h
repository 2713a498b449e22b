#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// Keeps the value of largest magnitude on its side of 0 for a hold time, then lets it fall along a
// straight line to 0 over the release time. Fed once per block from the audio thread; time is
// counted in audio, one prepared block (maximum block size at the prepared rate) per push, so the
// holder needs no timer and keeps its timing when the message thread is busy.
//
// Threads: prepare, the time setters and pushValue run on the audio thread (or while it is
// stopped); getValue and reset may be called from any thread.
class PeakHolder
{
public:
    PeakHolder();

    // Ramp length for the fall to rest; the value is put back at rest.
    void setReleaseTime (float ms);
    // How long a new peak is held before it falls (whole milliseconds count).
    void setHoldTime (float ms);
    // Takes the rate and block size; the ramp length follows the rate and the value stops ramping.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Puts the value back at rest: readers see it at once, the audio side takes it at its next push.
    void reset() noexcept;
    double getValue() const noexcept { return published.load (std::memory_order_relaxed); }

    // One block's value.
    void pushValue (double x) noexcept;

private:
    static constexpr double restValue = 0.0;

    void setRampLength() noexcept;
    double samplesPerPush() const noexcept;

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> ramp;
    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    bool releasing = false;
    bool holding = false;          // a peak has arrived and its hold time is being counted
    double holdSamplesLeft = 0.0;
    float releaseMs = 1000.0f;
    float holdMs = 1000.0f;

    std::atomic<double> published { restValue };
    std::atomic<bool> resetPending { false };

    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread publishes without locking");
};
