#pragma once

#include <juce_dsp/juce_dsp.h>

// The dry and wet volumes of a blend and the blend itself, sample for sample as the framework's
// dry/wet mixer computes them (its rules, its 50 ms linear ramps, the wet block scaled, then the dry
// block scaled and added), without the mixer's dry buffer: the caller keeps the dry block.
class DryWetBlend
{
public:
    DryWetBlend();

    // The ramps' length follows the rate; both volumes jump to their targets.
    void prepare (double sampleRate);
    void reset();

    void setMixingRule (juce::dsp::DryWetMixingRule rule);

    // 0 gives the dry block alone, 1 the wet block alone; clamped to [0, 1].
    void setWetMixProportion (double proportion);

    // wet[c][i] becomes wet[c][i] x wet volume + dry[c][i] x dry volume for the first numChannels
    // channels and numSamples samples; the volumes move on by numSamples.
    void mix (const double* const* dry, double* const* wet, int numChannels, int numSamples) noexcept
    {
        mix (dry, wet, wet, numChannels, numSamples);
    }

    // As the mix above with the result in out (which may be dry or wet) instead of wet.
    void mix (const double* const* dry, const double* const* wet, double* const* out, int numChannels, int numSamples) noexcept;

    // The volumes while neither moves, and one sample's blend by them as mix computes it.
    struct SteadyVolumes
    {
        double wet, dry;

        double operator() (double processed, double in) const noexcept { return processed * wet + in * dry; }
    };

    // While steady, mix gives each sample the steady volumes' blend and leaves the volumes as they are.
    bool isSteady() const noexcept { return ! dryVolume.isSmoothing() && ! wetVolume.isSmoothing(); }
    SteadyVolumes getSteadyVolumes() const noexcept { return { wetVolume.getTargetValue(), dryVolume.getTargetValue() }; }

private:
    void update();

    juce::SmoothedValue<double> dryVolume, wetVolume;
    double wetProportion = 1.0;
    juce::dsp::DryWetMixingRule rule = juce::dsp::DryWetMixingRule::linear;
    double rate = 44100.0;
};
