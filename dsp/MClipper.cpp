#include "dsp/MClipper.h"

#include <cmath>

namespace
{
double gainFromDb (double dB) noexcept
{
    return dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
}
} // namespace

void MClipper::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
}

void MClipper::setThreshold (double dB)
{
    thresholdDb = dB;
}

void MClipper::setKnee (double dB)
{
    kneeDb = dB;
}

void MClipper::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (thresholdDb != edgesThresholdDb || kneeDb != edgesKneeDb)
    {
        limit = gainFromDb (thresholdDb);
        lo = gainFromDb (thresholdDb - kneeDb / 2.0);
        hi = gainFromDb (thresholdDb + kneeDb / 2.0);
        edgesThresholdDb = thresholdDb;
        edgesKneeDb = kneeDb;
    }

    const auto loF = static_cast<float> (lo);
    const auto widthF = static_cast<float> (hi) - loF;
    const auto riseF = static_cast<float> (limit) - loF;

    // Only a knee whose upper edge lies above its lower one: otherwise t would divide by zero.
    const bool kneeOn = softKnee && kneeDb > -100.0 && widthF > 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double x = samples[i];
            double y = juce::jlimit (-limit, limit, x);

            if (kneeOn && lo <= x && x <= hi)
            {
                const float t = (static_cast<float> (x) - loF) / widthF;
                y = loF + riseF * (2.0f * t - t * t);
            }

            samples[i] = y;
        }
    }
}
