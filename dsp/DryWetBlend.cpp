/*
 * A mixing rule and a wet proportion become two target volumes, which update computes again
 * whenever either setting changes. Outside prepare and reset the volumes glide to new targets, and
 * mix moves them on as it blends. Once both rest, mix takes a simpler loop with fixed volumes that
 * gives the same blend.
 */
#include "dsp/DryWetBlend.h"

#include <cmath>

namespace
{
constexpr double rampSeconds = 0.05;
}

DryWetBlend::DryWetBlend()
{
    update();
    reset();
}

void DryWetBlend::prepare (double sampleRate)
{
    rate = sampleRate;
    update();
    reset();
}

// Setting a ramp's length also puts its current value on its target, so update has to run first
// for the volumes to start at the present settings.
void DryWetBlend::reset()
{
    dryVolume.reset (rate, rampSeconds);
    wetVolume.reset (rate, rampSeconds);
}

void DryWetBlend::setMixingRule (juce::dsp::DryWetMixingRule newRule)
{
    rule = newRule;
    update();
}

void DryWetBlend::setWetMixProportion (double proportion)
{
    // The clamp also keeps 1 - mix from going negative, where the square roots in update would
    // give NaN.
    wetProportion = juce::jlimit (0.0, 1.0, proportion);
    update();
}

void DryWetBlend::update()
{
    using Rule = juce::dsp::DryWetMixingRule;
    const auto mix = wetProportion;
    const auto halfPi = 0.5 * juce::MathConstants<double>::pi;
    double dry, wet;

    switch (rule)
    {
        case Rule::balanced:
            // The volumes overlap at full level in the middle: mix 0.25 gives dry 1 and wet 0.5,
            // and mix 0.5 gives 1 for both.
            dry = 2.0 * juce::jmin (0.5, 1.0 - mix);
            wet = 2.0 * juce::jmin (0.5, mix);
            break;

        case Rule::linear:
            dry = 1.0 - mix;
            wet = mix;
            break;

        case Rule::sin3dB:
            dry = std::sin (halfPi * (1.0 - mix));
            wet = std::sin (halfPi * mix);
            break;

        case Rule::sin4p5dB:
            // The exponent sets the dip at the centre: at mix 0.5 the sine is 0.707, so the powers
            // 1, 1.5 and 2 give about 0.707, 0.595 and 0.5.
            dry = std::pow (std::sin (halfPi * (1.0 - mix)), 1.5);
            wet = std::pow (std::sin (halfPi * mix), 1.5);
            break;

        case Rule::sin6dB:
            dry = std::pow (std::sin (halfPi * (1.0 - mix)), 2.0);
            wet = std::pow (std::sin (halfPi * mix), 2.0);
            break;

        case Rule::squareRoot3dB:
            dry = std::sqrt (1.0 - mix);
            wet = std::sqrt (mix);
            break;

        case Rule::squareRoot4p5dB:
            dry = std::pow (std::sqrt (1.0 - mix), 1.5);
            wet = std::pow (std::sqrt (mix), 1.5);
            break;

        default:
            dry = juce::jmin (0.5, 1.0 - mix);
            wet = juce::jmin (0.5, mix);
            break;
    }

    dryVolume.setTargetValue (dry);
    wetVolume.setTargetValue (wet);
}

void DryWetBlend::mix (const double* const* dry, const double* const* wet, double* const* out, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0 || numSamples <= 0)
        return;

    if (isSteady())
    {
        const auto blend = getSteadyVolumes();

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = dry[c];
            const auto* processed = wet[c];
            auto* result = out[c];

            for (int i = 0; i < numSamples; ++i)
                result[i] = blend (processed[i], in[i]);
        }

        return;
    }

    // Frames form the outer loop because each volume must step once per frame: every channel then
    // gets the same volumes, and the ramp's length does not depend on the channel count.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = wetVolume.getNextValue();
        const auto d = dryVolume.getNextValue();

        for (int c = 0; c < numChannels; ++c)
            out[c][i] = wet[c][i] * w + dry[c][i] * d;
    }
}
