#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

// A sine modulator: the framework's sine oscillator step for step (its phase, its 50 ms frequency
// glide, the same sine of the same argument), with std::sin called directly instead of through a
// std::function, and without its channel and context handling.
class SineModulator
{
public:
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
    }

    // The phase restarts and a glide under way ends at its target.
    void reset() noexcept
    {
        phase.reset();

        if (sampleRate > 0.0)
            frequency.reset (sampleRate, 0.05);
    }

    // Glides to the new frequency, or jumps to it when forced.
    void setFrequency (double newFrequency, bool force = false) noexcept
    {
        if (force)
            frequency.setCurrentAndTargetValue (newFrequency);
        else
            frequency.setTargetValue (newFrequency);
    }

    double getFrequency() const noexcept { return frequency.getTargetValue(); }

    // The next n values of the sine.
    void process (double* out, size_t n) noexcept
    {
        const auto baseIncrement = juce::MathConstants<double>::twoPi / sampleRate;

        if (frequency.isSmoothing())
        {
            for (size_t i = 0; i < n; ++i)
                out[i] = std::sin (phase.advance (baseIncrement * frequency.getNextValue())
                                   - juce::MathConstants<double>::pi);
        }
        else
        {
            const auto increment = baseIncrement * frequency.getTargetValue();
            auto p = phase;

            if (increment == 0.0)
                processStill (p, out, n);
            else
                for (size_t i = 0; i < n; ++i)
                    out[i] = std::sin (p.advance (increment) - juce::MathConstants<double>::pi);

            phase = p;
        }
    }

private:
    // At a frequency of 0 (a bypassed modulation) the phase stands: it always lies below 2 pi, so a
    // step of 0 leaves it as it is, and every sample's sine has the argument of the first.
    static void processStill (juce::dsp::Phase<double>& p, double* out, size_t n) noexcept
    {
        if (n > 0)
            std::fill_n (out, n, std::sin (p.advance (0.0) - juce::MathConstants<double>::pi));
    }

    juce::SmoothedValue<double> frequency { 440.0 };
    juce::dsp::Phase<double> phase;
    double sampleRate = 48000.0;
};
