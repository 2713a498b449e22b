#pragma once

#include "dsp/K_518.h"
#include "dsp/SoftKneeCompressor.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// The tape's compression: the compressor listens to the key signal and reduces the processed
// path, and its gain reduction of d dB can drive a cubic saturator with 0.0075 d (at most 0.30)
// and a sine-fold saturator with 0.0125 d (at most 0.50), each varied by up to 1 % per sample.
class CompressionStage
{
public:
    explicit CompressionStage (stk::DSPHost* host);

    // The gain-reduction saturators' curves: cubic and sine fold.
    void setCurves();

    // Cubic first, then sine fold.
    void setLowCut (float hz);

    // Sizes the key mean for the ProcessSpec, prepares both saturators (their amounts glide over
    // 0.6 s at the ProcessSpec's rate) and the compressor, and sets both saturators to 0.01.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Every follower back to 0.
    void clearEnvelopes() noexcept;

    // Once per block: the automatic times from the mean of the key's channels, then every sample
    // of `wet` through the compressor keyed by the same sample of `key`, channel by channel, and
    // through the gain-reduction saturators when `saturateReduction` is set.
    void process (const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& wet,
                  bool autoAttack, bool autoRelease, bool saturateReduction) noexcept;

    std::unique_ptr<SoftKneeCompressor> compressor = std::make_unique<SoftKneeCompressor>();
    std::unique_ptr<K_518> cubic, sine;
    juce::Random jitterRandom;

private:
    // The longest run the compressor and the saturators take in turn.
    static constexpr int runLength = 256;

    void updateAutoTimes (const juce::AudioBuffer<double>& key) noexcept;
    // The gain-reduction saturators on a run of samples, gainDb[i] the reduction of sample i: each
    // sample's amounts from its reduction and its jitter draw, then both saturators over the run.
    void saturateRun (double* samples, int numSamples, int channel, const float* gainDb) noexcept;
    void drawSkippedJitter() noexcept;

    juce::AudioBuffer<double> keyMean;
    int floorReached = 0;
    int skippedJitter = 0; // jitter draws owed by samples that left both saturators off
};
