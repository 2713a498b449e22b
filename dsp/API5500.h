#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// One band of the lo-fi stage: a per-channel state-variable filter (topology-preserving, trapezoidal
// integration) whose output is one mix of its low-pass, high-pass and band-pass responses, scaled by
// a gain that moves to each new setting along a quarter-second linear ramp.
//
// The owner writes `mode`, `q` and `enabled` directly; a change of `q` reaches the coefficients
// with the next `setCutoff` or `setGain`. Not thread-safe: the setters, `prepare` and `process`
// must not overlap.
template <typename Sample>
class API5500
{
public:
    // Output mixes; any value outside 0 to 4 acts as `peak`.
    enum Mode
    {
        lowPass = 0,
        highPass = 1,
        lowShelf = 2,
        highShelf = 3,
        bandPass = 4,
        peak = 5
    };

    explicit API5500 (juce::String bandName) : name (std::move (bandName))
    {
        // The ramp length is fixed here, at the default rate: the start-up fade takes 11025 calls
        // whatever the rate the filter is later prepared with.
        gainRamp.reset (defaultSampleRate, rampSeconds);
        updateCoefficients();
        q = 0.5;
    }

    // Sizes the states for the ProcessSpec's channels and clears them. The gain ramp carries on, so a
    // later preparation does not restart a fade.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        if (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate))
            sampleRate = spec.sampleRate;

        rampSkip = juce::jmax (1, (int) (sampleRate * 1.0e-5));
        s1.assign ((size_t) spec.numChannels, 0.0);
        s2.assign ((size_t) spec.numChannels, 0.0);
        updateCoefficients();
    }

    void setCutoff (double hz) noexcept
    {
        if (! std::isfinite (hz))
            return;

        cutoff = hz;
        updateCoefficients();
    }

    // The ramp runs from the gain in force to the new value; the same value again changes nothing.
    void setGain (double newGain) noexcept
    {
        if (! std::isfinite (newGain))
            return;

        gainRamp.setTargetValue (newGain);
        updateCoefficients();
    }

    // Every call advances the gain ramp, so a block of several channels advances it once per
    // channel and sample. A channel without a state passes unchanged.
    double processSample (int channel, double x) noexcept
    {
        if (channel < 0 || (size_t) channel >= s1.size())
            return x;

        const double G = gainRamp.skip (rampSkip);
        auto& z1 = s1[(size_t) channel];
        auto& z2 = s2[(size_t) channel];

        const double hp = (x - (g + k) * z1 - z2) * h;
        const double bp = g * hp + z1;
        z1 = g * hp + bp;
        const double lp = g * bp + z2;
        z2 = g * bp + lp;

        const double qs = safeQ();

        switch (mode)
        {
            case lowPass:   return G * lp;
            case highPass:  return G * hp;
            case lowShelf:  return x + G * lp / qs;
            case highShelf: return x + G * hp / qs;
            case bandPass:  return G * bp;
            default:        return G >= 0.0 ? x + G * bp / qs : x + G * bp / (3.0 * qs);
        }
    }

    // In place, while `enabled`; channels beyond the prepared count pass unchanged.
    void process (juce::AudioBuffer<Sample>& buffer) noexcept
    {
        if (! enabled)
            return;

        const int numChannels = juce::jmin (buffer.getNumChannels(), (int) s1.size());

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = (Sample) processSample (ch, (double) samples[i]);
        }

        flushStates (s1);
        flushStates (s2);
    }

    juce::String name;
    int mode = peak;
    double q = 0.70710678;
    bool enabled = false;

private:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr double rampSeconds = 0.25;

    // k and the shelf and peak mixes divide by Q.
    double safeQ() const noexcept { return juce::jmax (1.0e-3, q); }

    void updateCoefficients() noexcept
    {
        // Beyond half the rate tan() turns negative and the filter unstable; below 0 likewise.
        const double hz = juce::jlimit (0.0, 0.476 * sampleRate, cutoff);
        g = std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
        k = 1.0 / safeQ();
        h = 1.0 / (1.0 + k * g + g * g);
    }

    // Decayed states go to exactly 0 (no denormals in silence), and a state that a non-finite
    // sample has poisoned is cleared rather than kept for ever.
    static void flushStates (std::vector<double>& states) noexcept
    {
        static constexpr double threshold = (double) 1.0e-8f;

        for (auto& s : states)
            if (std::abs (s) <= threshold || ! std::isfinite (s))
                s = 0.0;
    }

    double sampleRate = defaultSampleRate;
    double cutoff = 1000.0;
    double g = 0.0, k = 0.0, h = 1.0;
    std::vector<double> s1, s2;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> gainRamp { 0.0 };
    int rampSkip = 1;
};
