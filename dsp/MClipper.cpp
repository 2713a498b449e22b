#include "dsp/MClipper.h"

#include <cmath>

namespace
{
double gainFromDb (double dB) noexcept
{
    return dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
}

// The framework's clamp to [lower, upper] for lower <= upper, NaN passing through, as two selects
// the compiler makes a minimum and a maximum instead of a branch on the sample's sign: below lower
// exactly when x's minimum with upper is.
double clamped (double x, double lower, double upper) noexcept
{
    const auto belowUpper = upper < x ? upper : x;
    return belowUpper < lower ? lower : belowUpper;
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

    // In locals: the stores to the samples could otherwise alias the members and force reloads.
    const auto upper = limit, lower = -limit, kneeLo = lo, kneeHi = hi;
    const auto n = buffer.getNumSamples();

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
        {
            const double x = samples[i];
            double y = clamped (x, lower, upper);

            if (kneeOn && kneeLo <= x && x <= kneeHi)
            {
                const float t = (static_cast<float> (x) - loF) / widthF;
                y = loF + riseF * (2.0f * t - t * t);
            }

            samples[i] = y;
        }
    }
}
