#include "dsp/RampedGain.h"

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

    if (! buffer.hasBeenCleared())
    {
        const int n = buffer.getNumSamples();

        if (n > 0)
        {
            if (juce::approximatelyEqual (start, end))
            {
                buffer.applyGain (start);
            }
            else
            {
                const auto step = (end - start) / n;

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                {
                    auto* samples = buffer.getWritePointer (ch);

                    for (int k = 0; k < n; ++k)
                        samples[k] *= start + k * step;
                }
            }
        }
    }

    current.store (endValue);
}
