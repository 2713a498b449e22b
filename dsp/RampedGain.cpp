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
    const auto endValue = target.load();
    const auto start = static_cast<double> (static_cast<float> (current.load()));
    const auto end = static_cast<double> (static_cast<float> (endValue));

    if (! buffer.hasBeenCleared() && buffer.getNumSamples() > 0)
    {
        if (juce::approximatelyEqual (start, end))
            applySteadyGain (buffer, start);
        else
            applyGainRamp (buffer, start, end);
    }

    current.store (endValue, std::memory_order_release);
}
