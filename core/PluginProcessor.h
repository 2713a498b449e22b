#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "core/GivenValues.h"
#include "core/LevelHistory.h"
#include "core/LevelSnapshots.h"
#include "core/NeedleLevel.h"
#include "core/ParameterHandOver.h"
#include "core/RandomSource.h"
#include "dsp/API5500.h"
#include "dsp/DryWetStage.h"
#include "dsp/DualBiquadFilter.h"
#include "dsp/HissGenerator.h"
#include "dsp/K_512.h"
#include "dsp/K_518.h"
#include "dsp/LatencyDelay.h"
#include "dsp/RampedGain.h"
#include "dsp/SteppedPeakGroup.h"
#include "dsp/SubProcessor.h"
#include "dsp/TapeMachine.h"
#include "dsp/TwoStageLimiter.h"
#include "dsp/WowFlutterUnit.h"
#include "dsp/stk/DSPHost.h"

#include <array>
#include <atomic>
#include <limits>
#include <memory>

// The processor the host creates: owns the parameter tree, every signal object, the meter state,
// the preset list and the A/B compare slots.
//
// Threads: parameter and model fields are atomics that any thread may write. DSP objects belong to
// the audio thread (and to preparation, which the host never overlaps with processing); other
// threads reach them only through `handOver`, which the audio thread drains at the top of a block.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer,
                        public juce::AudioProcessorParameter::Listener
{
public:
    using Field = std::atomic<float>;

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback (int timerID) override;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================================
    void updateHostInfo();
    juce::AudioProcessorValueTreeState& getParameterTreeState() { return apvts; }
    juce::UndoManager& getUndoManager() { return undoManager; }
    float getLimiterReductionDb() const;

    void setControlEnabled (const juce::String& parameterID, int enabled);
    bool isControlEnabled (const juce::String& parameterID) const;

    juce::var getExtraValue (juce::String key, juce::String type) const;
    void setExtraValue (juce::var value, juce::String key, juce::String type);

    juce::var getGlobalSetting (juce::String key, juce::String type) const;
    void setGlobalSettingEverywhere (juce::var value, juce::String key, juce::String type, juce::var initial);
    void setGlobalSettingInDefault (juce::var value, juce::String key, juce::String type);

    float getMeterLevel (bool isOutput, int channel) const;
    float takePeakLevel (bool isOutput, int channel);

    // Reports the latency that the switches call for. Message thread or preparation only.
    void updateLatency();

    // Asks for the tape engine's 65 reset values to be loaded again; they take effect at the top of
    // the next block. Any thread.
    void requestEngineReset();

    // Sets one of the 81 model values of the tape model and the signal object it configures.
    // Audio thread (the level analysis and the chain).
    void setModelValue (int index, float value);

    // The preset bar's watch for edits (timer 1): while it runs, every parameter change marks the
    // preset as modified.
    void startModifiedWatch (int periodMs);
    void stopModifiedWatch();

    //==============================================================================================
    // Parameter and internal fields (first values as the processor starts).
    juce::StringArray parameterIds;
    Field infoDumpValue { 0.0f }, bypassValue { 0.0f }, polarityValue { 0.0f }, widenerValue { 2.0f };
    std::array<Field, 65> bandModelValues;
    Field bandSelectValue { 2.0f }, mixValue { 100.0f }, modulationOnValue { 1.0f };
    Field modelWowDepth { 0.0f }, modelFlutterDepth { 0.0f };
    Field delayOnValue { 0.0f }, delayIpsValue { 0.0f }, delayFeedbackValue { 0.0f }, delayOffsetValue { 0.0f },
          delayBlendValue { 50.0f }, delayLowPassValue { 21000.0f }, delayHighPassValue { 1.0f };
    Field inputGainValue { 0.0f }, outputGainValue { 0.0f };
    Field modelTapeEngineOn { 0.0f }, modelStereoStageOn { 0.0f }, modelFilterMode { 0.0f }, modelEngineDrive { 0.35f },
          modelCascadeOn { 0.0f }, modelShelfStep { 10.0f }, modelCascadeGroupOn { 0.0f }, modelStage74On { 0.0f },
          modelShaperA { 0.0f }, modelShaperB { 3.0f }, modelSaturatorDrive { 0.0f };
    Field hissValue { 0.0f }, hissEffective { 0.0f };
    Field modelWidthDb { 0.0f }, modelWidthPost { 0.0f }, modelWidthFollowsLevel { 0.0f };
    Field shelfPositionValue { 0.0f }, lowShelfOnValue { 1.0f }, lowShelfGainValue { 0.0f },
          highShelfOnValue { 1.0f }, highShelfGainValue { 0.0f };
    Field tapeSwitchValue { 0.0f }, formulaValue { 0.0f }, ipsValue { 0.0f };
    Field loFiOnValue { 0.0f }, loFiRangeValue { 0.0f };
    Field lowBiasOnValue { 1.0f }, lowBiasValue { 0.0f }, lowBiasEffective { 0.0f };
    Field highBiasOnValue { 1.0f }, highBiasValue { 0.0f }, highBiasEffective { 0.0f };
    float wowFlutterNeutral = 10.0f;
    Field modulationModeValue { 1.0f };
    Field wowValue { 10.0f }, wowEffective { 10.0f }, flutterValue { 10.0f }, flutterEffective { 10.0f };
    Field flangeValue { 0.0f };
    std::atomic<int> activeTapeSwitch { 0 }, activeFormula { 0 }, activeIps { 0 };

    // Shared by every instance in the process.
    static Field hissDimState;
    static Field ioRawInState;

    //==============================================================================================
    // Editor and preset-bar state (message thread).
    float guiDesignHeight = 100.0f;
    juce::String wrapperTypeName, hostOsName;
    juce::File presetsFolder;
    juce::StringArray presetFiles;
    std::atomic<bool> modifiedPending { false };
    std::atomic<bool> modifiedWatchRunning { false };
    juce::MemoryBlock compareSlotB, compareSlotA;
    int compareSlotBActive = 0;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    bool hostNotifyPending = false;
    // Held while the state tree is copied, replaced or its "EXTRA" entries are read or written, so a
    // host saving the state on its own thread never sees a half-written entry.
    juce::CriticalSection stateLock;

    Field dimmingTransitionEnabled { 1.0f };
    int dimmingTransitionDefault = 1;
    float fadeFloorDb = -6.0f;
    Field fadeGain { 1.0f };
    std::atomic<bool> isPlaying { false };
    std::array<std::atomic<int>, 13> controlEnabled;

    TapeMachine tapeEngine;
    std::array<SubProcessor, 5> bands;

private:
    friend class ProcessorTestAccess;

    void startHostBlock (int numSamples);
    void processBlockDriver (juce::AudioBuffer<double>& buffer);
    void processChain (juce::AudioBuffer<double>& buffer, const juce::AudioBuffer<double>& dry);
    void alignThruPath (juce::AudioBuffer<double>& buffer, bool tapeOn);
    void processBypassedBlock (juce::AudioBuffer<double>& buffer);
    template <typename Sample, typename Step>
    void forEachChunk (juce::AudioBuffer<Sample>& hostBuffer, Step&& step);
    // A channel's level as measured for a meter: its linear value and that value in dB.
    struct MeasuredLevel
    {
        int channel = -1; // none measured
        double linear = 0.0, db = 0.0;
    };

    void updatePeakHistory (const MeasuredLevel& measured, int meterChannel);
    void measureChannelLevel (const juce::AudioBuffer<double>& buffer, int channel, NeedleLevel& needle, int inputChannels,
                              const MeasuredLevel& rms);
    void measureLevels (const juce::AudioBuffer<double>& buffer, int firstMeter, NeedleLevel& left, NeedleLevel& right);
    static void invertPolarity (juce::AudioBuffer<double>& buffer);
    static void replaceNonFiniteSamples (juce::AudioBuffer<double>& buffer);
    bool isLatencyReported() const;

    void updateLevelDependentModel (const juce::AudioBuffer<double>& buffer);
    void applyModelBlend (const snapshots::Snapshot& upper, const snapshots::Snapshot& lower, const snapshots::BlendedValues& blended,
                          float upperDb, float lowerDb, float level);

    void processFilterModeStage (juce::AudioBuffer<double>& buffer);
    void processStereoStage (juce::AudioBuffer<double>& buffer);
    void processModelStage74 (juce::AudioBuffer<double>& buffer);
    void processWidthStage (juce::AudioBuffer<double>& buffer);
    static void encodeMidSide (const juce::AudioBuffer<double>& buffer, double* mid, double* side);
    static void decodeMidSide (const double* mid, const double* side, juce::AudioBuffer<double>& out);
    void updateWidthGain();
    void updateSteppedPeakGroups (float a, float b);

    void prepareMeters (const juce::dsp::ProcessSpec& spec);
    void prepareShelves (const juce::dsp::ProcessSpec& spec);

    void applyParameterEffect (int slot);
    void applyPendingEffects();
    void applyPendingSwitches();
    void applyEngineReset();
    void applyLoFiCutoffs();
    void switchStep();
    void requestPendingSwitches();
    void startSwitchTransition();
    void serviceRequests();
    void requestLatencyUpdate();
    void writeHissDimEverywhere (float value);

    void buildPresetList();
    void loadStartUpPreset();

    //==============================================================================================
    juce::AudioBuffer<double> dryBuffer, delayedDryBuffer, sideChainBuffer, bandSideChainBuffer, conversionBuffer;
    juce::AudioBuffer<double> silentBuffer; // zeros of the prepared shape
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    int currentNumChannels = 2;
    int preparedChannels = 0;
    int preparedBlockSize = 0;

    std::array<std::atomic<double>, 4> heldPeaks, takenPeaks;
    std::array<std::atomic<bool>, 4> peakFresh;
    float meterFloorDb = -60.0f;
    std::array<juce::Array<float>, 4> peakHistories;
    std::array<int, 4> peakHistoryOldest {};
    int peakHistoryLength = 8;
    NeedleLevel inputLevelLeft, inputLevelRight, outputLevelLeft, outputLevelRight;

    std::unique_ptr<DryWetStage> dryWetStage;
    WowFlutterUnit slowModulator, fastModulator;
    float latencyMs = 1.1f;
    std::unique_ptr<LatencyDelay> latencyDelay;
    // Delays the THRU path by the reported latency; fed on every block so THRU never replays old audio.
    std::unique_ptr<LatencyDelay> thruDelay;
    stk::DSPHost dspHost;
    std::unique_ptr<K_512> delayUnit, colourDelayUnit;
    std::unique_ptr<RampedGain> inputGainStage, outputGainStage, sideGainStage;
    float widthGainDb = std::numeric_limits<float>::quiet_NaN(), widthGain = 1.0f; // the side gain of that width
    juce::AudioBuffer<double> midBuffer, sideBuffer, crossfeedBuffer;
    std::unique_ptr<juce::dsp::StateVariableTPTFilter<double>> crossfeedFilter;
    std::unique_ptr<DualBiquadFilter> crossfeedHighPass;
    double crossfeedCutoffHz = 60.0;
    std::unique_ptr<K_518> crossfeedSaturator;
    double crossfeedDriveBase = 0.04;
    double crossfeedLevelDb = 0.00031622776601683794;
    double crossfeedGainLevelDb = std::numeric_limits<double>::quiet_NaN(), crossfeedGain = 1.0; // the gain of that level
    std::unique_ptr<DualBiquadFilter> cascadePeak;
    std::unique_ptr<SteppedPeakGroup> stepGroupA, stepGroupB;
    std::unique_ptr<DualBiquadFilter> cascadeHighPass;
    SaturatorPair saturatorPair;
    HissGenerator hiss;
    DualBiquadFilter tapePeak { 4 };
    std::unique_ptr<TwoStageLimiter> limiter;
    juce::SmoothedValue<double> limiterReductionRamp; // audio thread; published through limiterReduction
    std::atomic<double> limiterReduction { 0.0 };
    API5500<double> loFiLowShelf { "lowShelf" }, loFiHighShelf { "highShelf" }, loFiPeak { "peak" };
    DualBiquadFilter lowShelf { 7 }, highShelf { 8 }, tapeShelf { 8 };
    DualBiquadFilter biasLowShelfA { 7 }, biasLowShelfB { 7 };
    DualBiquadFilter biasHighShelfA { 8 }, biasHighShelfB { 8 };
    LevelHistory levelHistory;
    GivenValues<65> bandValuesGiven; // the band model values as the bands were last given them
    int levelHistoryLength = 8;
    std::array<float, 4> levelThresholds { -12.0f, -18.0f, -24.0f, -30.0f };
    std::unique_ptr<RampedGain> preTrimStage, postTrimStage;

    ParameterHandOver handOver;
    // Work other threads ask of the message thread; timer `requestTimer` picks it up.
    // Instances of this process; while the start-up preset of a later one loads, the Hiss Dim state
    // the open ones share stays as it is.
    static std::atomic<int> liveInstances;
    bool keepSharedHissDim = false;
    std::atomic<bool> hissDimWritePending { false }, switchTransitionRequested { false }, latencyUpdatePending { false };

    enum TimerId
    {
        modifiedWatchTimer = 1,
        requestTimer = 2,
        fadeDownTimer = 15,
        fadeUpTimer = 16,
        meterTimer = 17
    };

    static constexpr int requestPollMs = 10;
    static constexpr int fadeStepMs = 30;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

// Delay time in seconds of a "DLY Ips" speed (0, 1 or 2); 0 for any other value.
float delayTimeForIps (int speed);

// The lo-fi stage's shelf cut-offs for a "Lo-fi Range" value: positive values raise the low shelf,
// negative ones lower the high shelf.
struct LoFiCutoffs
{
    double lowShelfHz, highShelfHz;
};

LoFiCutoffs loFiCutoffsForRange (float range);
