/*
 * Forwards to one processor's private members without keeping values of its own. Accessors that
 * return a non-const reference give the live object, so a change made through one acts on the
 * processor itself; the stage methods run a single step of processing on a given buffer, apart
 * from processBlock. The processor must outlive this object.
 */
#pragma once

#include "core/PluginProcessor.h"

// Lets tests look at the processor's private signal objects and sizes.
class ProcessorTestAccess
{
public:
    explicit ProcessorTestAccess (PluginProcessor& processorToInspect) : p (processorToInspect) {}

    DualBiquadFilter& lowShelf() { return p.lowShelf; }
    DualBiquadFilter& highShelf() { return p.highShelf; }
    DualBiquadFilter& tapeShelf() { return p.tapeShelf; }
    DualBiquadFilter& biasLowShelfA() { return p.biasLowShelfA; }
    DualBiquadFilter& biasLowShelfB() { return p.biasLowShelfB; }
    DualBiquadFilter& biasHighShelfA() { return p.biasHighShelfA; }
    // This stage and the others held behind pointers are dereferenced unchecked, so they must
    // exist before the call.
    DualBiquadFilter& cascadePeak() { return *p.cascadePeak; }
    DualBiquadFilter& cascadeHighPass() { return *p.cascadeHighPass; }
    TwoStageLimiter& limiter() { return *p.limiter; }
    double crossfeedLevelDb() const { return p.crossfeedLevelDb; }
    const std::array<float, 4>& levelThresholds() const { return p.levelThresholds; }
    int levelHistoryLength() const { return p.levelHistoryLength; }
    GivenValues<65>& bandValuesGiven() { return p.bandValuesGiven; }
    WowFlutterUnit& slowModulator() { return p.slowModulator; }
    WowFlutterUnit& fastModulator() { return p.fastModulator; }
    double preTrimTarget() const { return p.preTrimStage->target.load(); }
    double postTrimTarget() const { return p.postTrimStage->target.load(); }
    bool hissExtraShelf() const { return p.hiss.extraShelf; }
    K_512& delayUnit() { return *p.delayUnit; }
    K_512& colourDelayUnit() { return *p.colourDelayUnit; }
    SteppedPeakGroup& stepGroupA() { return *p.stepGroupA; }
    RampedGain& sideGainStage() { return *p.sideGainStage; }
    // Current and target value are set together, so the reduction stands at the new value at once
    // instead of ramping there.
    void setLimiterReduction (double db) { p.limiterReductionRamp.setCurrentAndTargetValue (db); }
    void crossfeed (juce::AudioBuffer<double>& buffer) { p.processFilterModeStage (buffer); }
    void limiterStage (juce::AudioBuffer<double>& buffer) { p.processModelStage74 (buffer); }
    void widthStage (juce::AudioBuffer<double>& buffer) { p.processWidthStage (buffer); }
    void updateWidthGain() { p.updateWidthGain(); }
    int peakHistoryLength() const { return p.peakHistoryLength; }
    // Channel 0 reads the left level; any other number reads the right.
    double inputNeedle (int channel) const { return (channel == 0 ? p.inputLevelLeft : p.inputLevelRight).getCurrentValue(); }
    // Runs the timer's work at once on the calling thread, with no wait for a message loop.
    void runRequestTimer() { p.timerCallback (PluginProcessor::requestTimer); }

private:
    PluginProcessor& p;
};
