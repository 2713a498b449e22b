#pragma once

#include "dsp/DryWetBlend.h"
#include "dsp/ModDelayLine.h"
#include "dsp/SineModulator.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// Tape wow, flutter and flange: channels 0 and 1 each run through a short delay whose time a sine
// oscillator swings around a centre of 1.1 ms, then blend with the unmodulated input. At mix 1 the
// output is the modulated signal alone (pitch wobble); at 0.5 dry and modulated signals comb-filter
// each other (flange). Both channels share one modulation, so the stereo image is not widened;
// further channels pass untouched.
//
// The setters run on the thread that changes parameters and only set targets, which the oscillator
// and the smoothers pick up in the next block.
class WowFlutterUnit
{
public:
    WowFlutterUnit();

    // Depth scales the swing of the delay, rate the oscillator frequency (both 0 to 100 %). Values
    // that are not finite are ignored.
    void setDepthPercent (float percent);
    void setRatePercent (float percent);
    float getDepthPercent() const noexcept { return depthPercent; }
    float getRatePercent() const noexcept { return ratePercent; }

    // Bypassed, the wet share fades to 0 and the swing glides to 0.
    void setBypassed (bool shouldBeBypassed);

    // Wet share of the blend, clamped to [0, 1]; values that are not finite are ignored.
    void setMix (double wetShare);

    // Switches to the wide flange ranges: up to 20 Hz and a swing of the whole centre delay.
    void enableFlange();

    // Sizes the delay lines, mixer and oscillator for the ProcessSpec; the delay starts at its centre.
    void prepare (const juce::dsp::ProcessSpec& newSpec);
    void reset();

    // Apply the stored settings to the oscillator, smoother, mixer and delay lines.
    void update();

    // Turns the percentages into the oscillator frequency and relative swing, then updates.
    void updateModulation();

    // Before prepare the block is left untouched; longer blocks than prepared are run in consecutive runs of at most the prepared length.
    void processCore (juce::AudioBuffer<double>& buffer) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { processCore (buffer); }

private:
    static constexpr int modulatedChannels = 2;
    static constexpr float amountMin = 0.0394f;
    static constexpr float amountMax = 0.1f;
    static constexpr float rateMinHz = 1.88f;
    static constexpr float rateMaxHz = 5.0f;
    static constexpr float flangeAmountMax = 1.0f;
    static constexpr float flangeRateMaxHz = 20.0f;

    void processRun (juce::dsp::AudioBlock<double> block) noexcept;

    // The delay lines over the run's channels (1 or 2), each sample replaced by out (line output, sample).
    template <typename Output>
    void runLines (double* const* wet, int channels, size_t n, Output out) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 256, 2 };
    SineModulator lfo;
    std::array<ModDelayLine, modulatedChannels> delayLines;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> lfoAmountSmoother;
    DryWetBlend mixer;
    juce::AudioBuffer<double> dryBuffer;
    std::vector<double> lfoValues;
    std::vector<float> delaysMs;
    double lfoFrequency = 1.0;
    double lfoAmount = 0.5;
    double mix = 1.0;
    double centreDelayMs = 7.0;
    bool bypassed = false;
    float depthPercent = 0.0f;
    float ratePercent = 100.0f;
    bool flangeRanges = false;
};
