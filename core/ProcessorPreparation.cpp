/*
 * Sizes the working buffers and puts the stages of the chain into a known starting state for one
 * sample rate and block size. prepareToPlay builds a single ProcessSpec and passes it to the
 * stages as well as to prepareMeters and prepareShelves. Fixed settings are applied first and the
 * current parameter values are replayed through parameterChanged afterwards, so a parameter has
 * the last word over a default it also controls. Latency and pending effects come at the very end,
 * once those values are in.
 */
#include "core/PluginProcessor.h"

#include "core/ParameterIds.h"

namespace
{
float gainFromDecibels (float db)
{
    // At or below -100 dB the result is exactly 0 instead of a tiny gain; 0 dB gives 1.
    return juce::Decibels::decibelsToGain (db, -100.0f);
}
} // namespace

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Hosts promise a positive rate and block size; anything else falls back to usable values.
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    currentBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    currentNumChannels = getMainBusNumInputChannels();

    const juce::dsp::ProcessSpec spec { currentSampleRate, (juce::uint32) currentBlockSize, (juce::uint32) currentNumChannels };

    // The buffers take the wider of the total input and output counts, extra buses included,
    // whereas the spec above counts the main input bus only.
    preparedChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    preparedBlockSize = currentBlockSize;

    for (auto* buffer : { &dryBuffer, &delayedDryBuffer, &sideChainBuffer, &bandSideChainBuffer, &conversionBuffer,
                          &silentBuffer, &midBuffer, &sideBuffer, &crossfeedBuffer })
        buffer->setSize (preparedChannels, currentBlockSize, false, true, false);

    // setSize leaves a buffer that already has the requested dimensions untouched, so after a
    // repeated prepare old contents could remain; this one is zeroed explicitly.
    for (int c = 0; c < silentBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (silentBuffer.getWritePointer (c), silentBuffer.getNumSamples());

    // Smaller blocks get a longer history, but less than in proportion: 1024 samples give 16
    // entries, 256 give 48. Very large blocks would truncate to 0, hence the minimum of 1.
    levelHistoryLength = juce::jmax (1, (int) (std::pow (1024.0 / currentBlockSize, 0.8) * 16.0));
    levelHistory.reset (levelHistoryLength);

    // The needles get their ramps before the 50 ms timer starts, because its callback advances
    // them.
    prepareMeters (spec);
    startTimer (meterTimer, 50);

    dryWetStage->prepare (spec);

    for (auto& band : bands)
        band.prepare (spec);

    bandValuesGiven.forget();

    tapeEngine.reset();
    tapeEngine.prepare (spec);
    slowModulator.prepare (spec);
    fastModulator.enableFlange();
    fastModulator.prepare (spec);

    latencyDelay->prepare (spec);
    latencyDelay->setDelaySeconds (0.0011f);
    thruDelay->prepare (spec);
    thruDelay->setDelaySeconds (0.0011f);

    dspHost.setSampleRate (currentSampleRate);

    delayUnit->prepare (spec);
    delayUnit->setModulationRate (0.0f);
    delayUnit->setModulationDepth (0.0f);
    delayUnit->setVoiceLevel (0.0f);
    delayUnit->setDrive (0.0f);
    // The exponent is decibels divided by 20: 0.6 is +12 dB (about 3.98) and -0.3 is -6 dB (about
    // 0.5).
    delayUnit->setInputGain (std::pow (10.0f, 0.6f));
    delayUnit->setOutputGain (std::pow (10.0f, -0.3f));
    delayUnit->setMixRule();

    colourDelayUnit->prepare (spec);
    colourDelayUnit->setDelayOffsets (0.0f, 0.0f);
    colourDelayUnit->setFeedback (0.0f);
    // Cutoffs of 21 kHz and 1 Hz lie outside the audible band, so the starting state hardly
    // colours the sound.
    colourDelayUnit->setLowPassCutoff (21000.0f);
    colourDelayUnit->setHighPassCutoff (1.0f);
    colourDelayUnit->setModulationRate (0.0f);
    colourDelayUnit->setModulationDepth (0.0f);
    colourDelayUnit->setVoiceLevel (0.0f);
    colourDelayUnit->setDrive (0.0f);
    colourDelayUnit->setInputGain (std::pow (10.0f, 0.15f));
    colourDelayUnit->setOutputGain (1.0f);
    colourDelayUnit->setVoiceSnapScale (30.0f);
    colourDelayUnit->setBlend (0.0f);

    const auto input = apvts.getRawParameterValue (ids::inputGain)->load();
    const auto output = apvts.getRawParameterValue (ids::outputGain)->load();
    inputGainStage->setImmediate (gainFromDecibels (input));
    outputGainStage->setImmediate (gainFromDecibels (output));
    // The side stage has no parameter of its own here; it starts from the output gain.
    sideGainStage->setImmediate (gainFromDecibels (output));

    crossfeedFilter->prepare (spec);
    crossfeedFilter->setType (juce::dsp::StateVariableTPTFilterType::highpass);
    crossfeedFilter->setCutoffFrequency (crossfeedCutoffHz);
    crossfeedHighPass->prepare (spec);
    crossfeedHighPass->setQ (0.707f, -1.0f);
    crossfeedHighPass->setGain (1.0f, -1.0f);
    crossfeedHighPass->setFrequency ((float) crossfeedCutoffHz, -1.0f);
    crossfeedSaturator->prepare (spec);
    crossfeedSaturator->setAmount ((float) crossfeedDriveBase);
    crossfeedSaturator->setCurve (0);

    cascadePeak->prepare (spec);
    cascadeHighPass->prepare (spec);
    cascadePeak->setQ (0.55f, -1.0f);
    cascadeHighPass->setQ (0.707f, -1.0f);
    stepGroupA->prepare (spec);
    stepGroupB->prepare (spec);
    updateSteppedPeakGroups (0.0f, -1.0f);

    limiter->reset();
    limiter->thresholdDb = modelShaperA.load();
    limiter->update();
    limiter->releaseMs = 10.0;
    limiter->update();
    limiter->prepare (spec);
    // The ramp spans two seconds of samples, 88200 at 44.1 kHz, and starts at rest on 0.
    limiterReductionRamp.reset ((int) std::floor (2.0 * currentSampleRate));
    limiterReductionRamp.setCurrentAndTargetValue (0.0);
    limiterReduction.store (0.0);

    saturatorPair.prepare (spec);
    hiss.prepare (spec);

    tapePeak.prepare (spec);
    tapePeak.setFrequency (647.8f, -1.0f);
    tapePeak.setGain (std::pow (10.0f, -0.0605f), -1.0f);
    tapePeak.setQ (0.85f, -1.0f);

    prepareShelves (spec);

    loFiLowShelf.mode = 2;
    loFiHighShelf.mode = 3;
    loFiPeak.mode = 5;

    for (auto* band : { &loFiLowShelf, &loFiHighShelf, &loFiPeak })
    {
        band->prepare (spec);
        band->enabled = true;
    }

    loFiLowShelf.setCutoff (95.0);
    loFiHighShelf.setCutoff (5000.0);
    loFiPeak.setCutoff (800.0);
    loFiLowShelf.setGain (-0.5);
    loFiHighShelf.setGain (-0.5);
    loFiPeak.setGain (0.63);
    loFiPeak.q = 0.5;
    loFiPeak.setCutoff (800.0);

    // The setting is stored one higher than its meaning, so that 0 can stand for "not chosen": 0
    // becomes -1 and selects the default, 1 becomes 0, 2 becomes 1.
    const auto dimming = (int) getGlobalSetting (ids::dimmingTransition, ids::extraType) - 1;
    dimmingTransitionEnabled.store ((float) (dimming == -1 ? dimmingTransitionDefault : dimming));

    // The two trims are reciprocal, -9 dB (about 0.355) and +9 dB (about 2.82), so their product
    // is 1; change one and the other must follow to keep the overall level.
    preTrimStage->setImmediate (std::pow (10.0f, -0.45f));
    postTrimStage->setImmediate (std::pow (10.0f, 0.45f));

    const auto storedHissDim = (float) getGlobalSetting (ids::hissDim, ids::extraType);
    // A stored NaN or infinity is replaced by 0 here, since serviceRequests may later write this
    // state back out.
    hissDimState.store (std::isfinite (storedHissDim) ? storedHissDim : 0.0f);

    // Every listed id is pushed through the change handler even if its value never moved. This has
    // to follow the prepare calls and defaults above, which would otherwise overwrite what the
    // handler sets.
    for (auto& id : parameterIds)
        parameterChanged (id, apvts.getRawParameterValue (id)->load());

    updateLatency();
    applyPendingEffects();
}

void PluginProcessor::prepareMeters (const juce::dsp::ProcessSpec& spec)
{
    // Grows only slowly as blocks shrink: 1024 samples give 2 entries, 64 give 3. Beyond 32768
    // samples the result truncates to 0 and the fallback of 16 applies.
    peakHistoryLength = (int) (2.0 * std::pow (1024.0 / spec.maximumBlockSize, 0.2));

    if (peakHistoryLength < 1)
        peakHistoryLength = 16;

    // Clearing before the insert keeps each history at exactly peakHistoryLength zeros; without
    // it, every further prepare would lengthen it.
    for (auto& history : peakHistories)
    {
        history.clearQuick();
        history.insertMultiple (0, 0.0f, peakHistoryLength);
    }

    const auto rampLength = (int) std::floor (2.0 * spec.sampleRate);

    for (auto* needle : { &inputLevelLeft, &inputLevelRight, &outputLevelLeft, &outputLevelRight })
        needle->reset (rampLength, meterFloorDb);
}

void PluginProcessor::prepareShelves (const juce::dsp::ProcessSpec& spec)
{
    // The filter is held by reference, so the loop below configures the processor's own members.
    // The table carries Q and frequency only; shelf gains are not set here.
    struct ShelfSetting
    {
        DualBiquadFilter& filter;
        float q, frequency;
    };

    const ShelfSetting settings[] = {
        { lowShelf, 0.15f, 65.406f },      { highShelf, 0.6f, 2637.02f },    { tapeShelf, 0.6f, 2637.02f },
        { biasLowShelfA, 0.5f, 150.0f },   { biasLowShelfB, 0.4f, 80.0f },
        { biasHighShelfA, 0.4f, 8000.0f }, { biasHighShelfB, 0.4f, 12000.0f },
    };

    for (const auto& setting : settings)
    {
        setting.filter.prepare (spec);
        setting.filter.setQ (setting.q, -1.0f);
        setting.filter.setFrequency (setting.frequency, -1.0f);
    }
}
