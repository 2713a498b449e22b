#pragma once

#include <juce_dsp/juce_dsp.h>

// Delays a whole block by a fixed number of samples through a ring of delay + maximum block size
// samples per channel. Starts bypassed and empty: it must be sized (prepare, or a set-delay
// operation once a spec is known) before it processes unbypassed. Every sizing clears the ring.
//
// Robustness beyond the sizing contract: only the channels that both the block and the ring have
// are touched, and a block longer than the sized maximum is processed in consecutive runs of at
// most that maximum, so the delay stays exact and nothing outside the ring is read or written.
class LatencyDelay
{
public:
    LatencyDelay() = default;

    // Stores the ProcessSpec; the delay in samples becomes delaySeconds x rate (truncated), the ring
    // spec channels x (delay + maximum block) samples, cleared. The bypass is not changed.
    void prepare (const juce::dsp::ProcessSpec& s);

    // The delay in seconds (0 when t is not above 0); bypassed exactly when t is not above 0.
    // Resizes through prepare with the stored spec.
    void setDelaySeconds (float t);

    // Stores the ProcessSpec and sets the delay in samples; the bypass is not changed.
    void setDelaySamples (const juce::dsp::ProcessSpec& s, int n);

    // Sets the delay in samples with the stored spec; bypassed exactly when n is not above 0.
    void setDelaySamples (int n);

    float getDelaySamples() const noexcept { return (float) delaySamples; }

    bool isBypassed() const noexcept { return bypassed; }

    // Nothing when bypassed; otherwise writes the block into the ring, then reads the block that
    // lies the delay behind it. A delay of 0 returns the block unchanged.
    void process (juce::AudioBuffer<double>& block) noexcept;

    // As process on a copy of input that output then holds (output takes input's shape within its
    // allocation), without the copy.
    void process (const juce::AudioBuffer<double>& input, juce::AudioBuffer<double>& output) noexcept;

    // As process on a copy of the block whose result nobody reads: the ring takes the block and
    // moves on, and nothing is read from it.
    void feed (const juce::AudioBuffer<double>& block) noexcept;

    // The two halves of process: writeBlock writes the block at the write position (which it does
    // not move); readBlock reads the block that lies the delay behind the write position and moves
    // it on by the block's length. writeBlock then readBlock on the same block equals process.
    // Both do nothing when bypassed. Each handles at most the sized maximum block length; samples
    // beyond it are not touched.
    void readBlock (juce::AudioBuffer<double>& block) noexcept;
    void writeBlock (const juce::AudioBuffer<double>& block) noexcept;

private:
    void resizeRing (int numChannels);
    int maxRunLength() const noexcept { return size - delaySamples; }
    bool delays() const noexcept { return ! bypassed && maxRunLength() > 0; }
    // The write position stays within the ring; a run is never longer than the ring.
    void advance (int n) noexcept { writePos = writePos + n >= size ? writePos + n - size : writePos + n; }
    void writeRun (const juce::AudioBuffer<double>& block, int start, int n) noexcept;
    void readRun (juce::AudioBuffer<double>& block, int start, int n) noexcept;

    // A valid default rate before any spec arrives.
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    juce::AudioBuffer<double> ring;
    int size = 0;
    int delaySamples = 0;
    float delaySeconds = 0.0f;
    int writePos = 0;
    bool bypassed = true;
};
