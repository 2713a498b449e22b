#include "core/PluginProcessor.h"

#include "core/BlockHistory.h"
#include "core/MeanChannelRms.h"
#include "dsp/SuccessiveGains.h"

namespace
{
// Fixed trims of the tape path, computed in single precision as the chain has always applied them.
const double trimMinus0_015 = (double) std::pow (10.0f, -0.015f);
const double trimMinus0_045 = (double) std::pow (10.0f, -0.045f);
const double trimPlus0_0225 = (double) std::pow (10.0f, 0.0225f);
const double loFiMakeUp = (double) std::pow (10.0f, -0.15f);
const double hissFactors[2][2] = { { 1.0, (double) std::pow (10.0f, -0.5f) },
                                   { (double) std::pow (10.0f, 0.1f), (double) std::pow (10.0f, -0.1f) } };

double levelInDb (double x)
{
    return juce::Decibels::gainToDecibels (x, -100.0);
}

enum MeterChannel { inputLeft, inputRight, outputLeft, outputRight };

// The filter before them (unless null), then the low shelf then the high shelf, each when switched
// on, in one pass when more than one runs.
void processShelves (DualBiquadFilter* before, DualBiquadFilter& low, bool lowOn, DualBiquadFilter& high, bool highOn,
                     juce::AudioBuffer<double>& w)
{
    std::array<DualBiquadFilter*, 3> filters {};
    size_t count = 0;

    for (auto* filter : { before, lowOn ? &low : nullptr, highOn ? &high : nullptr })
        if (filter != nullptr)
            filters[count++] = filter;

    if (count == 1)
        filters[0]->process (w);
    else if (count > 1)
        DualBiquadFilter::processInSeries (filters.data(), count, w);
}
} // namespace

//==================================================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    startHostBlock (buffer.getNumSamples());
    forEachChunk (buffer, [this] (auto& chunk) { processBlockDriver (chunk); });
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    startHostBlock (buffer.getNumSamples());
    forEachChunk (buffer, [this] (auto& chunk) { processBlockDriver (chunk); });
}

void PluginProcessor::startHostBlock (int numSamples)
{
    delayUnit->skipBlend (numSamples);
    colourDelayUnit->skipBlend (numSamples);

    auto* playHead = getPlayHead();
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    isPlaying.store (position.hasValue() && position->getIsPlaying(), std::memory_order_release);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    forEachChunk (buffer, [this] (auto& chunk) { processBypassedBlock (chunk); });
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    forEachChunk (buffer, [this] (auto& chunk) { processBypassedBlock (chunk); });
}

// Runs `step` over the host's block in pieces no longer than the prepared block size, on the prepared
// channels only, in double precision. Hands pending parameter effects to the DSP objects first.
template <typename Sample, typename Step>
void PluginProcessor::forEachChunk (juce::AudioBuffer<Sample>& hostBuffer, Step&& step)
{
    const auto numSamples = hostBuffer.getNumSamples();
    const auto numChannels = juce::jmin (hostBuffer.getNumChannels(), preparedChannels);

    if (numSamples <= 0 || numChannels <= 0 || preparedBlockSize <= 0)
        return;

    applyPendingEffects();

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);

        if constexpr (std::is_same_v<Sample, double>)
        {
            juce::AudioBuffer<double> chunk (hostBuffer.getArrayOfWritePointers(), numChannels, start, length);
            step (chunk);
        }
        else
        {
            conversionBuffer.setSize (numChannels, length, false, false, true);

            for (int c = 0; c < numChannels; ++c)
            {
                const auto* source = hostBuffer.getReadPointer (c, start);
                auto* converted = conversionBuffer.getWritePointer (c);

                for (int i = 0; i < length; ++i)
                    converted[i] = (double) source[i];
            }

            step (conversionBuffer);

            for (int c = 0; c < numChannels; ++c)
            {
                const auto* result = conversionBuffer.getReadPointer (c);
                auto* destination = hostBuffer.getWritePointer (c, start);

                for (int i = 0; i < length; ++i)
                    destination[i] = (float) result[i];
            }
        }
    }
}

//==================================================================================================
bool PluginProcessor::isLatencyReported() const
{
    return modulationOnValue.load() != 0.0f && flangeValue.load() == 0.0f;
}

void PluginProcessor::processBypassedBlock (juce::AudioBuffer<double>& buffer)
{
    // The delay is fed on every block, so switching bypass on never replays old audio.
    if (isLatencyReported())
        latencyDelay->process (buffer);
    else
        latencyDelay->feed (buffer);
}

void PluginProcessor::processBlockDriver (juce::AudioBuffer<double>& buffer)
{
    replaceNonFiniteSamples (buffer);

    const bool bypassed = bypassValue.load() != 0.0f;
    const bool latencyReported = isLatencyReported();

    // While a latency is reported the processed signal arrives that much later than the block as
    // received, so the dry share of the mix, and the block a bypass passes on, come from the latency
    // delay (a mix below 100 % would comb). The delay takes every block either way, so switching
    // never replays old audio.
    if (latencyReported)
        latencyDelay->process (buffer, delayedDryBuffer);
    else
        latencyDelay->feed (buffer);

    if (bypassed || ! latencyReported)
        dryBuffer.makeCopyOf (buffer, true);

    if (bypassed)
        buffer.clear();

    if (ioRawInState.load() == 0.0f)
        measureLevels (buffer, inputLeft, inputLevelLeft, inputLevelRight);

    // A bypassed block runs silence through the chain, so its states decay; silence is its dry share too.
    processChain (buffer, bypassed ? silentBuffer : latencyReported ? delayedDryBuffer : dryBuffer);

    measureLevels (buffer, outputLeft, outputLevelLeft, outputLevelRight);

    if (bypassed)
        buffer.makeCopyOf (latencyReported ? delayedDryBuffer : dryBuffer, true);
}

// A sample that is not a finite number would stay in every filter state of the chain until the next
// preparation; it is taken as silence instead.
void PluginProcessor::replaceNonFiniteSamples (juce::AudioBuffer<double>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (auto* sample = buffer.getWritePointer (c), *end = sample + buffer.getNumSamples(); sample != end; ++sample)
            if (! std::isfinite (*sample))
                *sample = 0.0;
}

// The histories of meter channels firstMeter and firstMeter + 1, then the two needles. The two rows
// measure channels 0 and 1 in one pass, or, where fewer are prepared, both channel 0, measured once.
void PluginProcessor::measureLevels (const juce::AudioBuffer<double>& buffer, int firstMeter, NeedleLevel& left, NeedleLevel& right)
{
    const auto inputChannels = getMainBusNumInputChannels();
    const auto numChannels = buffer.getNumChannels();
    auto measured = [] (int channel, double rms) { return MeasuredLevel { channel, rms, levelInDb (rms) }; };
    MeasuredLevel leftRms, rightRms;

    if (currentNumChannels >= 2 && numChannels >= 2)
    {
        // Channels of the same level (a mono source on both) take one logarithm.
        const auto rms = stereoRmsLevels (buffer);
        leftRms = measured (0, rms[0]);
        rightRms = rms[1] == rms[0] ? MeasuredLevel { 1, rms[1], leftRms.db } : measured (1, rms[1]);
    }
    else if (numChannels >= 1)
    {
        leftRms = measured (0, buffer.getRMSLevel (0, 0, buffer.getNumSamples()));

        if (currentNumChannels < 2)
            rightRms = leftRms;
    }

    updatePeakHistory (leftRms, firstMeter);
    updatePeakHistory (rightRms, firstMeter + 1);
    measureChannelLevel (buffer, 0, left, inputChannels, leftRms);
    measureChannelLevel (buffer, 1, right, inputChannels, rightRms);
}

// Processes the block in place; dry is the block as the mix takes it for its dry share.
void PluginProcessor::processChain (juce::AudioBuffer<double>& buffer, const juce::AudioBuffer<double>& dry)
{
    auto& w = buffer;

    const bool tapeOn = activeTapeSwitch.load() == 0;
    const auto formula = activeFormula.load();
    const auto speed = activeIps.load();
    const bool stereoInput = getMainBusNumInputChannels() > 1;

    inputGainStage->process (w);

    if (shelfPositionValue.load() == 1.0f)
        processShelves (nullptr, lowShelf, lowShelfOnValue.load() != 0.0f, highShelf, highShelfOnValue.load() != 0.0f, w);

    if (ioRawInState.load() != 0.0f)
        measureLevels (w, inputLeft, inputLevelLeft, inputLevelRight);

    if (tapeOn && formulaValue.load() == 0.0f)
        preTrimStage->process (w);

    sideChainBuffer.makeCopyOf (w, true);
    alignThruPath (w, tapeOn);

    if (tapeOn)
    {
        if (loFiOnValue.load() != 0.0f)
        {
            loFiLowShelf.process (w);
            loFiHighShelf.process (w);
            loFiPeak.process (w);
            w.applyGain (loFiMakeUp);
        }

        if (formula == 1 && speed == 0)
            w.applyGain (trimMinus0_015);
        else if (speed == 1 && (formula == 1 || formula == 0))
            w.applyGain (trimMinus0_045);

        SubProcessor::processInSeries (bands.data(), bands.size(), w, sideChainBuffer, bandSideChainBuffer);

        updateLevelDependentModel (w);

        if (highBiasOnValue.load() != 0.0f)
            DualBiquadFilter::processInSeries (biasHighShelfA, biasHighShelfB, w);

        if (modelTapeEngineOn.load() != 0.0f)
            tapeEngine.process (w);

        const auto modulationMode = modulationModeValue.load();

        if (modulationMode == 1.0f)
            slowModulator.process (w);
        else if (modulationMode == 0.0f)
            fastModulator.process (w);

        if (delayOnValue.load() != 0.0f)
            delayUnit->process (w);

        colourDelayUnit->process (w);
    }

    if (modelFilterMode.load() > 2.0f)
        processFilterModeStage (w);

    if (modelStereoStageOn.load() != 0.0f)
        processStereoStage (w);

    if (tapeOn)
    {
        // The low bias shelves (when on) and the cascade's filters in series, taken through the block
        // together.
        std::array<DualBiquadFilter*, 10> cascade {};
        size_t numCascade = 0;

        if (lowBiasOnValue.load() != 0.0f)
        {
            cascade[numCascade++] = &biasLowShelfA;
            cascade[numCascade++] = &biasLowShelfB;
        }

        cascade[numCascade++] = cascadePeak.get();
        numCascade += stepGroupA->filtersToProcess (cascade.data() + numCascade);

        if (! cascadePeak->isBypassed() && modelCascadeGroupOn.load() != 0.0f)
            numCascade += stepGroupB->filtersToProcess (cascade.data() + numCascade);

        cascade[numCascade++] = cascadeHighPass.get();
        DualBiquadFilter::processInSeries (cascade.data(), numCascade, w);
        saturatorPair.process (w);
        tapePeak.process (w);
        updateWidthGain();

        if (modelWidthPost.load() == 0.0f && stereoInput)
            processWidthStage (w);
    }

    if (activeTapeSwitch.load() == 1 && modelShaperA.load() != 0.0f)
        setModelValue (75, 0.0f);

    if (modelStage74On.load() != 0.0f)
        processModelStage74 (w);

    if (shelfPositionValue.load() == 0.0f)
        processShelves (tapeOn ? &tapeShelf : nullptr, lowShelf, lowShelfOnValue.load() != 0.0f, highShelf,
                        highShelfOnValue.load() != 0.0f, w);
    else if (tapeOn)
        tapeShelf.process (w);

    if (tapeOn && modelWidthPost.load() == 1.0f && stereoInput)
        processWidthStage (w);

    if (tapeOn && hissEffective.load() > 0.0f)
    {
        const auto liveFormula = formulaValue.load();
        const auto liveSpeed = ipsValue.load();

        if ((liveFormula == 0.0f || liveFormula == 1.0f) && (liveSpeed == 0.0f || liveSpeed == 1.0f))
            hiss.setFactor (hissFactors[(int) liveFormula][(int) liveSpeed]);

        if (liveFormula == 1.0f)
            hiss.extraShelf = true;
        else if (liveFormula == 0.0f)
            hiss.extraShelf = false;

        const auto level = hissDimState.load() == 0.0f ? hissEffective.load()
                                                       : hissEffective.load() * (isPlaying.load() ? 1.0f : 0.0f);
        hiss.setLevel (level);
        hiss.process (w);
    }

    // The post trim, the fixed trim and the output gain, in one pass while none ramps.
    RampedGain::Block postTrim;
    auto trim = 1.0;

    if (tapeOn)
    {
        if (formulaValue.load() == 0.0f)
            postTrim = postTrimStage->nextBlock();

        if (formula == 0 && speed == 1)
            trim = trimPlus0_0225;
        else if ((formula == 0 || formula == 1) && (speed == 0 || speed == 1))
            trim = trimMinus0_015;
    }

    applySuccessiveGains (w, postTrim, trim, outputGainStage->nextBlock());
    dryWetStage->mixInto (dry, w);

    if (tapeOn && ! isNonRealtime())
        buffer.applyGain ((double) fadeGain.load());

    if (polarityValue.load() != 0.0f)
        invertPolarity (buffer);
}

// While a latency is reported the tape path's modulation delays the signal by it; THRU must arrive at
// the same time, or a host that compensates the latency plays the track early.
void PluginProcessor::alignThruPath (juce::AudioBuffer<double>& buffer, bool tapeOn)
{
    if (! tapeOn && isLatencyReported())
    {
        thruDelay->process (buffer);
        return;
    }

    thruDelay->feed (buffer);
}

void PluginProcessor::invertPolarity (juce::AudioBuffer<double>& buffer)
{
    buffer.applyGain (-1.0);
}

//==================================================================================================
void PluginProcessor::updatePeakHistory (const MeasuredLevel& measured, int meterChannel)
{
    auto& history = peakHistories[(size_t) meterChannel];

    if (measured.channel < 0 || peakHistoryLength < 1 || history.isEmpty())
        return;

    const auto average = pushAndAverage<double> (history, peakHistoryLength, peakHistoryOldest[(size_t) meterChannel], (float) measured.db);

    if (average > heldPeaks[(size_t) meterChannel].load())
        heldPeaks[(size_t) meterChannel].store (average, std::memory_order_release);

    // Release stores: the editor's exchange of the flag then sees the held peak; a full fence per
    // block buys nothing the meters need.
    peakFresh[(size_t) meterChannel].store (true, std::memory_order_release);
}

// A one-sample block's peak is its RMS; a level of the same value needs no second logarithm, and a
// peak that surely stays below the needle needs none at all.
void PluginProcessor::measureChannelLevel (const juce::AudioBuffer<double>& buffer, int channel, NeedleLevel& needle,
                                           int inputChannels, const MeasuredLevel& rms)
{
    auto level = (double) meterFloorDb;

    if (inputChannels > channel && channel < buffer.getNumChannels())
    {
        const auto peak = buffer.getMagnitude (channel, 0, buffer.getNumSamples());

        if (rms.channel == channel && peak == rms.linear)
        {
            level = rms.db;
        }
        else if (needle.cannotRise (peak))
        {
            needle.setTargetValue (meterFloorDb);
            return;
        }
        else
        {
            level = levelInDb (peak);
        }
    }

    if (level > needle.getCurrentValue())
        needle.rise (level);
    else
        needle.setTargetValue (meterFloorDb);
}

float PluginProcessor::getMeterLevel (bool isOutput, int channel) const
{
    const bool stereo = getMainBusNumInputChannels() > 1;
    const auto& left = isOutput ? outputLevelLeft : inputLevelLeft;
    const auto& right = isOutput ? outputLevelRight : inputLevelRight;

    if (channel == 0)
        return (float) left.getCurrentValue();

    if (channel == 1)
        return (float) (stereo ? right : left).getCurrentValue();

    return meterFloorDb;
}

float PluginProcessor::takePeakLevel (bool isOutput, int channel)
{
    if (channel != 0 && channel != 1)
        return meterFloorDb;

    const auto m = (size_t) ((isOutput ? outputLeft : inputLeft) + channel);

    if (peakFresh[m].exchange (false))
    {
        const auto peak = heldPeaks[m].exchange (meterFloorDb);
        takenPeaks[m].store (peak);
        return (float) peak;
    }

    return (float) takenPeaks[m].load();
}
