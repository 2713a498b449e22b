#pragma once

#include "dsp/RateConverter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>

// A self-contained converter for a processing step that its owner runs at a raised rate: the
// step runs on the up-sampled block through one of four half-band oversamplers (0 to 3 stages,
// chosen by the mode and the sample rate) or the two-times resampler, and three dry-path delays
// follow the latency so the owner can align up to three dry signals with the converted one.
//
// Disabled until the owner enables it; disabled, the step runs at the base rate with no latency.
// Runs on the thread that prepares and processes audio; nothing allocates after prepare.
class OversamplingEngine
{
public:
    using Callback = std::function<void (juce::dsp::AudioBlock<double>&)>;

    // 0 = resampler, 1 = one stage, 2 = stages by sample rate, other = no conversion.
    enum Mode
    {
        resamplerMode = 0,
        oneStageMode = 1,
        byRateMode = 2
    };

    static constexpr int maxDryDelay = 500;
    static constexpr size_t numDryDelays = 3;

    OversamplingEngine();

    // Readies the converters and the dry delays for the ProcessSpec and makes the choice again
    // for its rate. Allocates.
    void prepare (const juce::dsp::ProcessSpec& s);

    // Each makes the choice again and sets the dry delays when the latency changes.
    void setEnabled (bool shouldBeEnabled);
    void setMode (int newMode);

    bool isEnabled() const noexcept { return enabled; }
    int getOversamplingIndex() const noexcept { return oversamplingIndex; }
    int getLatencySamples() const noexcept { return latencySamples; }

    // Raises the buffer's samples, runs the callback on the raised block and lowers the result back
    // into the buffer. An empty callback leaves the raised block as it is.
    void processOversampled (juce::AudioBuffer<double>& buffer, const Callback& callback) noexcept;

    // Delays the buffer through dry delay `line` (0 to 2) by the latency, on the prepared channels.
    void delayDry (size_t line, juce::AudioBuffer<double>& buffer) noexcept;

private:
    void updateChoice();
    RatePath path() const noexcept;

    std::array<juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::None>, numDryDelays> dryDelays;
    bool enabled = false;
    int mode = oneStageMode;
    int latencySamples = 0;
    RateConverter converter;
    int oversamplingIndex = 0;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
};
