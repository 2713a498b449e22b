#include "dsp/stk/MSmoother.h"

#include <cmath>

MSmoother::MSmoother()
{
    updateCoefficient();
}

void MSmoother::setRate (double s) noexcept
{
    if (s > 0.0)
        rate = s;

    updateCoefficient();
}

void MSmoother::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    const auto previousRate = spec.sampleRate;
    spec = newSpec;

    if (! (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate)))
        spec.sampleRate = previousRate;

    updateCoefficient();
}

void MSmoother::updateCoefficient() noexcept
{
    const auto value = (double) (float) juce::jlimit (minimum, maximum, rate);

    // Beyond 1 every step would overshoot the target, and beyond 2 the value would grow without
    // bound; at 1 the smoother simply follows the target.
    coefficient = juce::jmin (1.0, value * 44100.0 / spec.sampleRate);
}
