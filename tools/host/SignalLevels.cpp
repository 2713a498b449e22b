/*
 * Measures a buffer's RMS and peak over all channels together, and formats a linear gain as
 * decibel text.
 */
#include "SignalLevels.h"

#include <cmath>

namespace k407host
{
SignalLevels measureLevels (const juce::AudioBuffer<float>& audio)
{
    double sumOfSquares = 0.0;
    float peak = 0.0f;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            sumOfSquares += (double) samples[i] * samples[i];
            peak = std::max (peak, std::abs (samples[i]));
        }
    }

    // Multiplied as doubles, so a long buffer cannot overflow an int; an empty one gives 0 for
    // both levels.
    const auto count = (double) audio.getNumChannels() * audio.getNumSamples();
    return { count > 0.0 ? (float) std::sqrt (sumOfSquares / count) : 0.0f, peak };
}

juce::String toDbfsText (float gain)
{
    if (! (gain > 0.0f))
        return "-inf dBFS";

    // Rounded first, so that a full-scale peak reads 0.00 rather than -0.00.
    const auto hundredths = std::round (2000.0 * std::log10 ((double) gain));
    // A gain of 0.5 becomes -602 hundredths and reads "-6.02 dBFS".
    return juce::String (hundredths == 0.0 ? 0.0 : hundredths / 100.0, 2) + " dBFS";
}
} // namespace k407host
