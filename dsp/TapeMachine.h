#pragma once

#include "core/RandomSource.h"
#include "dsp/ColourStage.h"
#include "dsp/CompressionStage.h"
#include "dsp/DecibelGain.h"
#include "dsp/DriftClock.h"
#include "dsp/KeyHighPass.h"
#include "dsp/LatencyDelay.h"
#include "dsp/ParallelHarmonics.h"
#include "dsp/ResonanceBandPasses.h"
#include "dsp/ResonanceGroup.h"
#include "dsp/SaturationStage.h"
#include "dsp/StageRateConverter.h"
#include "dsp/TapeEngineValues.h"
#include "dsp/TwoStageLimiter.h"
#include "dsp/stk/DSPHost.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// The tape machine engine: a compressor keyed by a filtered copy of the input whose gain reduction
// drives two saturators, input and output drive stages (optionally at a raised rate), four
// resonance groups, a colour saturator, a drive-dependent harmonic path, slow random drift, a
// dry/processed mix, a limiter and output trims. It is configured entirely by the 65 engine values
// (TapeEngineValues.h) set through setParameter; prepare loads the engine reset snapshot.
//
// The engine is the host of its own saturators. Nothing allocates after prepare. setParameter
// stores atomically but its side effects write filter, saturator and dynamics settings without a
// lock, so callers hand changes to the audio thread rather than overlap a block.
class TapeMachine
{
public:
    // Both drive stages get their own rate converter.
    TapeMachine();

    // Stores the value and applies its side effect; indices outside 0 ... 64, and 29, 41 and 64,
    // do nothing, and so do values that are not finite.
    void setParameter (int index, float value);

    // Clears the rate converters, limiters, compressor and key filter and gives every stage
    // saturator its curve. Runs right before prepare.
    void reset();

    // Readies every member for the ProcessSpec, then loads the engine reset snapshot value by value.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Processes the first prepared channels in place; further channels are left untouched, and
    // blocks longer than prepared are processed in prepared-size runs.
    void process (juce::AudioBuffer<double>& io) noexcept;

    // The conversion latency the dry path is aligned to (0 without rate conversion).
    int getLatencySamples() const noexcept { return latencySamples; }

    // Gives the input and output stages their rate converters (nullptr: that stage runs at the
    // host rate). Before prepare, never while processing.
    void attachRateConverters (std::unique_ptr<StageRateConverter> input, std::unique_ptr<StageRateConverter> output);

private:
    struct GroupValues
    {
        int amount, frequency, mode, on;
    };

    static constexpr std::array<GroupValues, 4> groupValues { {
        { engine::wetLowAmount, engine::wetLowFrequency, engine::wetLowMode, engine::wetLowOn },
        { engine::wetHighAmount, engine::wetHighFrequency, engine::wetHighMode, engine::wetHighOn },
        { engine::keyLowAmount, engine::keyLowFrequency, engine::keyLowMode, engine::keyLowOn },
        { engine::keyHighAmount, engine::keyHighFrequency, engine::keyHighMode, engine::keyHighOn },
    } };

    void applySideEffect (int index, float v);
    void retuneGroup (int group);
    void updateCompressor();
    void updateOversamplingChoice();
    void alignDryPath (LatencyDelay& delay, int samples);
    void setColourDrive (double x);
    void setHarmonicDrive (float v);
    void setLowCut (float hz);

    void processRun (juce::AudioBuffer<double>& block) noexcept;
    void processCore (juce::AudioBuffer<double>& block) noexcept;
    void runStage (SaturationStage& stage, DecibelGain& driveGain, int driveIndex, int modeIndex) noexcept;
    void filterKey() noexcept;
    void processGroups() noexcept;
    void narrowKey() noexcept;
    void applyRandomDrift() noexcept;
    void mixAndFinish (juce::AudioBuffer<double>& block, bool delta) noexcept;
    void mix (juce::AudioBuffer<double>& block) noexcept;
    void decodeMidSide (float midSide) noexcept;
    RatePath ratePath() const noexcept;

    stk::DSPHost host;
    juce::AudioBuffer<double> keyBuffer;
    TapeEngineValues values;
    juce::AudioBuffer<double> wetBuffer, dryBuffer;
    CompressionStage compression { &host };
    SaturationStage inputStage { &host };
    ColourStage colour { &host };
    SaturationStage outputStage { &host };
    std::unique_ptr<TwoStageLimiter> limiterA = makeTwoStageLimiter();
    int sampleRateHz = 44100;
    std::array<juce::AudioBuffer<double>, 4> bandBuffers;
    KeyHighPass keyHighPass;

    // wetLowGroup and wetHighGroup filter the processed path, keyLowGroup and keyHighGroup the key.
    std::array<ResonanceGroup, 4> groups { { { DualBiquadFilter::lowShelf, 0.907f },
                                             { DualBiquadFilter::highShelf, 0.707f },
                                             { DualBiquadFilter::lowShelf, 0.707f },
                                             { DualBiquadFilter::highShelf, 0.707f } } };
    ResonanceBandPasses bandPasses;

    AtomicRandom driftRandom { juce::Time::getHighResolutionTicks() };
    DriftClock slowDrift, fastDrift;
    ParallelHarmonics harmonics { &host };
    int oversamplingIndex = 0;
    LatencyDelay inputStageAlign, outputStageAlign;
    std::unique_ptr<TwoStageLimiter> outputLimiter = makeTwoStageLimiter();
    juce::AudioBuffer<double> midBuffer, sideBuffer;
    juce::AudioBuffer<double> blockBuffer;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    int latencySamples = 0;
    DecibelGain inputTrimGain, inputDriveGain, outputDriveGain, processedOutputGain, outputTrimGain;

    friend class TapeMachineTestAccess;

    JUCE_DECLARE_NON_COPYABLE (TapeMachine)
};
