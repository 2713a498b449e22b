#include "dsp/RampedGain.h"

namespace
{
// As the buffer's own applyGain: a gain of exactly 1 leaves the samples, 0 clears them.
void applySteadyGain (juce::AudioBuffer<double>& buffer, double gain) noexcept
{
    if (gain == 1.0)
        return;

    const auto n = buffer.getNumSamples();

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        if (gain == 0.0)
            std::fill_n (samples, n, 0.0);
        else
            for (int k = 0; k < n; ++k)
                samples[k] *= gain;
    }
}

// Kept out of line: the steady gain, the usual case, then needs no registers saved for the ramp.
[[gnu::noinline]] void applyGainRamp (juce::AudioBuffer<double>& buffer, double start, double end) noexcept
{
    const int n = buffer.getNumSamples();
    const auto step = (end - start) / n;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int k = 0; k < n; ++k)
            samples[k] *= start + k * step;
    }
}

// The buffer's end of both `process` and `apply`, written into each.
[[gnu::always_inline]] inline void applyBlockGain (juce::AudioBuffer<double>& buffer, RampedGain::Block gain) noexcept
{
    if (buffer.hasBeenCleared() || buffer.getNumSamples() <= 0)
        return;

    if (gain.steady)
        applySteadyGain (buffer, gain.start);
    else
        applyGainRamp (buffer, gain.start, gain.end);
}
} // namespace

void RampedGain::setTarget (float gain) noexcept
{
    target.store (gain);
}

void RampedGain::setImmediate (float gain) noexcept
{
    const auto g = static_cast<double> (juce::jlimit (0.0f, 100.0f, gain));
    target.store (g);
    current.store (g);
}

void RampedGain::process (juce::AudioBuffer<double>& buffer) noexcept
{
    applyBlockGain (buffer, nextBlock());
}

void RampedGain::apply (juce::AudioBuffer<double>& buffer, Block gain) noexcept
{
    applyBlockGain (buffer, gain);
}
