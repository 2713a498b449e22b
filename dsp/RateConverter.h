#pragma once

#include "dsp/Resampler.h"
#include "dsp/StageRateConverter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// The rate conversion of one signal path: the framework's oversamplers with 0 to 3 half-band
// equiripple stages (maximum quality, fractional latency kept as it is), and the two-times
// resampler as the alternative. Ready for stereo blocks of up to 512 samples at 44.1 kHz from
// construction; prepare rebuilds the oversamplers when the channel count changes.
//
// raise and lower work on at most the prepared channels and maximum block size: further channels
// and samples are neither raised nor written back. Nothing allocates after prepare.
class RateConverter : public StageRateConverter
{
public:
    RateConverter();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() noexcept override;
    int getLatencySamples (RatePath path) const noexcept override;
    juce::dsp::AudioBlock<double> raise (const juce::AudioBuffer<double>& block, RatePath path) noexcept override;
    void lower (juce::AudioBuffer<double>& block, RatePath path) noexcept override;

    // What one resampler pass counts as: its filter's group delay of 19.75 samples, rounded up.
    static constexpr int resamplerLatency = 20;

private:
    static constexpr size_t numOversamplers = 4;

    void buildOversamplers (int numChannels);
    juce::dsp::Oversampling<double>& oversamplerFor (RatePath path) const noexcept;
    size_t fittedChannels (const juce::AudioBuffer<double>& block) const noexcept;
    size_t fittedSamples (const juce::AudioBuffer<double>& block) const noexcept;

    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, numOversamplers> oversamplers;
    int oversamplerChannels = 0;
    std::unique_ptr<Resampler> resampler;
    juce::AudioBuffer<double> resampleBuffer;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
};
