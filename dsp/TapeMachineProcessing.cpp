/*
 * Runs the audio through the engine block by block. process cuts the input into runs of at most
 * the prepared size, processRun trims a run and copies it as the compressor's key, and processCore
 * then works on wetBuffer while the block itself stays behind as the dry signal. mixAndFinish
 * joins the two in the block and applies limiting, gains and the listening modes. The stages pass
 * audio through shared member buffers, so the order of the calls is part of the result.
 */
#include "dsp/TapeMachine.h"

#include "dsp/SuccessiveGains.h"

namespace
{
// A saturation mode value as the whole number it is read as; only 1 and 2 select a saturator.
int saturationMode (float v)
{
    // Fractions are cut off, so 2.9 selects 2, while 0.9 and 3 both select 0.
    return v >= 1.0f && v < 3.0f ? (int) v : 0;
}

void invert (juce::AudioBuffer<double>& buffer)
{
    buffer.applyGain (-1.0);
}

// Channels 0 and 1 both become (L + R) / 2, or (L - R) / 2 for the side, in single precision.
void encode (juce::AudioBuffer<double>& buffer, double sideSign)
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // L = 0.8 and R = 0.2 give a mid of 0.5 and a side of 0.3. Two channels are required;
        // processCore turns mid/side off for mono.
        const auto value = (double) (float) ((left[i] + sideSign * right[i]) * 0.5);
        left[i] = value;
        right[i] = value;
    }
}
} // namespace

//==================================================================================================
void TapeMachine::process (juce::AudioBuffer<double>& io) noexcept
{
    const int numSamples = io.getNumSamples();
    const int numChannels = juce::jmin ((int) spec.numChannels, io.getNumChannels());

    if (numSamples == 0 || numChannels == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    const int maxRun = (int) spec.maximumBlockSize;

    // A block that fits the prepared shape is processed where it lies; copying it in and out again
    // is a large part of a short block's cost.
    if (numSamples <= maxRun && numChannels == io.getNumChannels() && ! io.hasBeenCleared())
    {
        // processRun works on every channel of its block, so a buffer wider than the prepared
        // shape must take the copying route to keep its further channels untouched.
        processRun (io);
        return;
    }

    // With 512 prepared, 1200 samples run as 512, 512 and 176. prepare keeps the maximum at 1 or
    // more, so the loop always advances.
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const int length = juce::jmin (maxRun, numSamples - start);
        blockBuffer.setSize (numChannels, length, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            blockBuffer.copyFrom (c, 0, io, c, start, length);

        processRun (blockBuffer);

        for (int c = 0; c < numChannels; ++c)
            io.copyFrom (c, start, blockBuffer, c, 0, length);
    }
}

void TapeMachine::processRun (juce::AudioBuffer<double>& block) noexcept
{
    if (! values.isOn (engine::inputTrimOff))
        block.applyGain ((double) inputTrimGain (values[engine::inputTrim]));

    // Taken after the input trim but before any other processing, so the key follows the trim and
    // none of the later wet stages.
    keyBuffer.makeCopyOf (block, true);
    processCore (block);
}

void TapeMachine::processCore (juce::AudioBuffer<double>& block) noexcept
{
    // Settings reach the engine between blocks, so the mid/side mode and the delta output read here
    // hold for the whole block: the buffers only they use are filled only for them.
    const bool stereo = block.getNumChannels() > 1;
    const auto midSide = stereo ? values[engine::midSideMode] : 0.0f;
    const bool codeMidSide = midSide == 1.0f || midSide == 2.0f;
    const bool delta = values.isOn (engine::deltaListen);

    // Must precede the alignment below: the wet copy gets its delay from the conversion itself,
    // and only the block is held back to match.
    wetBuffer.makeCopyOf (block, true);

    // The dry side of the mix waits for the conversion's whole latency.
    if (values[engine::rateConversionOn] > 0.5f)
    {
        inputStageAlign.process (block);
        outputStageAlign.process (block);
    }

    // Copied after the alignment, so the difference formed at the end compares samples of the same
    // moment.
    if (delta)
        dryBuffer.makeCopyOf (block, true);

    if (values.isOn (engine::processedPolarity))
        invert (wetBuffer);

    // The one limiter serves a single place per block: 0 is the wet input, 3 the key, 1 the wet
    // signal after the colour stage, and 2 is handled in mixAndFinish.
    const auto position = values[engine::limiterPosition];

    if (position == 0.0f)
        limiterA->process (wetBuffer);
    else if (position == 3.0f)
        limiterA->process (keyBuffer);

    if (codeMidSide)
    {
        // Both halves are kept although only one goes on through the stages; the other waits
        // unprocessed for decodeMidSide.
        midBuffer.makeCopyOf (wetBuffer, true);
        sideBuffer.makeCopyOf (wetBuffer, true);
        encode (midBuffer, 1.0);
        encode (sideBuffer, -1.0);
        wetBuffer.makeCopyOf (midSide == 1.0f ? midBuffer : sideBuffer, true);
    }

    runStage (inputStage, inputDriveGain, engine::inputDrive, engine::inputSaturationMode);
    filterKey();
    processGroups();
    // The key must be complete here, since the compressor reads it next.
    narrowKey();

    compression.process (keyBuffer, wetBuffer, values.isOn (engine::autoAttack), values.isOn (engine::autoRelease),
                         values[engine::saturationCharacter] > 0.5f);
    colour.process (wetBuffer, values.isOn (engine::saturationCharacter), values[engine::colourDrive]);
    // Drifted colour and resonance settings are heard from the next run on, because those stages
    // have already processed this one; the harmonic path still follows in this run.
    applyRandomDrift();

    if (values[engine::limiterPosition] == 1.0f)
        limiterA->process (wetBuffer);

    runStage (outputStage, outputDriveGain, engine::outputDrive, engine::outputSaturationMode);

    if (codeMidSide)
    {
        (midSide == 1.0f ? midBuffer : sideBuffer).makeCopyOf (wetBuffer, true);
        decodeMidSide (midSide);
    }

    mixAndFinish (block, delta);
}

void TapeMachine::runStage (SaturationStage& stage, DecibelGain& driveGain, int driveIndex, int modeIndex) noexcept
{
    const auto kind = values[engine::rateConversionKind];
    const auto convert = values.isOn (engine::rateConversionOn) && (kind == 0.0f || kind == 1.0f || kind == 2.0f);
    stage.process (wetBuffer, driveGain (values[driveIndex]), saturationMode (values[modeIndex]), convert, ratePath());
}

void TapeMachine::filterKey() noexcept
{
    // Below 10 Hz the filter is skipped altogether rather than run at a very low cutoff.
    if (values[engine::keyHighPassFrequency] >= 10.0f)
        keyHighPass.process (keyBuffer, values.isOn (engine::keyHighPassKind));
}

void TapeMachine::processGroups() noexcept
{
    // The bands are taken before any group alters the wet or key signal, and also for groups that
    // are switched off.
    bandPasses.process ({ { &wetBuffer, &wetBuffer, &keyBuffer, &keyBuffer } }, bandBuffers);

    std::array<ResonanceGroup::Work, 4> work;

    // The first two groups work on the wet signal and the last two on the key, in the order of
    // groupValues; a null buffer marks a group that is off.
    for (size_t g = 0; g < groups.size(); ++g)
        work[g] = { values.isOn (groupValues[g].on) ? (g < 2 ? &wetBuffer : &keyBuffer) : nullptr, &bandBuffers[g],
                    values[groupValues[g].amount], values[groupValues[g].mode] };

    ResonanceGroup::processTogether (groups.data(), work.data(), work.size());
}

void TapeMachine::narrowKey() noexcept
{
    if (! values.isOn (engine::keyWidthOn) || keyBuffer.getNumChannels() != 2)
        return;

    // 0 leaves the key as it is and 100 makes both channels the mid. At 50, 0.8 and 0.2 become
    // 0.65 and 0.35.
    const auto k = (double) (values[engine::keyWidthAmount] / 100.0f);
    auto* left = keyBuffer.getWritePointer (0);
    auto* right = keyBuffer.getWritePointer (1);

    for (int i = 0; i < keyBuffer.getNumSamples(); ++i)
    {
        const auto l = left[i];
        const auto r = right[i];
        const auto m = (l + r) * 0.5;
        left[i] = l + k * (m - l);
        right[i] = r + k * (m - r);
    }
}

void TapeMachine::applyRandomDrift() noexcept
{
    // Slow: the limiter threshold, colour and harmonic drives wander by up to 1 % and 0.15 %,
    // at most every 1.2 to 1.8 s; the engine values themselves stay.
    const auto r = (float) (driftRandom.nextInt (200) - 100) / 100.0f / 100.0f;

    // One reading of the counter, taken when a check first needs it, serves both checks of the block.
    juce::uint32 reading = 0;
    // A separate flag is needed because 0 is itself a possible counter reading.
    bool read = false;

    const auto now = [&]
    {
        if (! read)
            reading = slowDrift.clock();

        read = true;
        return reading;
    };

    if (slowDrift.isDue (r, (20.0f * r + 1.0f) * 1500.0f, now))
    {
        // Computed from the stored value, not the last drifted one, so the wandering cannot build
        // up. With r at -0.01, a threshold of -10 dB becomes -9.95 dB.
        limiterA->thresholdDb = (0.5f * r + 1.0f) * values[engine::limiterThreshold];
        limiterA->update();
        const auto s = (float) (r * 0.15);
        // The colour drive goes first, as setHarmonicDrive reads the amounts it leaves behind.
        setColourDrive ((s + 1.0f) * values[engine::colourDrive]);
        setHarmonicDrive ((s + 1.0f) * values[engine::harmonicDrive]);
        slowDrift.markApplied (r);
    }

    // Fast: every resonance filter's frequency, Q and gain wander by up to 0.15 %, about every 30 ms.
    const auto r2 = (float) (driftRandom.nextInt (200) - 100) / 100.0f / 100.0f;
    const auto m = (float) (r2 * 0.15);

    if (fastDrift.isDue (r2, (m + 1.0f) * 30.0f, now))
    {
        // Groups and band passes take the same m, so each band keeps to its group's drifted
        // frequency.
        for (auto& group : groups)
            group.setDrift (m);

        bandPasses.setDrift (m);

        fastDrift.markApplied (r2);
    }
}

void TapeMachine::mix (juce::AudioBuffer<double>& block) noexcept
{
    // The block still holds the aligned dry signal and is overwritten by the mix: a share of 0.25
    // with wet 0.8 and dry 0.4 gives 0.7.
    const auto dry = values[engine::dryShare];
    const auto wetShare = (double) (1.0f - dry);
    const int numChannels = juce::jmin (wetBuffer.getNumChannels(), block.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* wet = wetBuffer.getReadPointer (c);
        auto* out = block.getWritePointer (c);

        for (int i = 0; i < block.getNumSamples(); ++i)
            out[i] = wetShare * wet[i] + (double) dry * out[i];
    }
}

void TapeMachine::mixAndFinish (juce::AudioBuffer<double>& block, bool delta) noexcept
{
    const auto harmonicsBeforeMix = values[engine::harmonicPosition] == 0.0f;
    const auto outputGain = (double) processedOutputGain (values[engine::outputGain]);
    const auto gainBeforeMix = values[engine::gainBeforeMix] == 1.0f;

    if (gainBeforeMix)
    {
        if (values[engine::limiterPosition] == 2.0f)
            limiterA->process (wetBuffer);

        // In this branch the gain touches the wet signal alone; in the other it comes after the
        // mix and scales the dry share too.
        wetBuffer.applyGain (outputGain);

        if (harmonicsBeforeMix)
            harmonics.process (wetBuffer);

        mix (block);

        if (! harmonicsBeforeMix)
            harmonics.process (block);
    }
    else
    {
        if (harmonicsBeforeMix)
            harmonics.process (wetBuffer);

        mix (block);

        if (! harmonicsBeforeMix)
            harmonics.process (block);

        if (values[engine::limiterPosition] == 2.0f)
            limiterA->process (block);
    }

    const auto trimGain = (double) outputTrimGain (values[engine::outputTrim]);

    if (gainBeforeMix || values.isOn (engine::outputLimiterOn))
    {
        // The output limiter has to sit between the two gains, so they are applied apart here;
        // with nothing between them, the other branch hands both over in one call.
        if (! gainBeforeMix)
            block.applyGain (outputGain);

        if (values.isOn (engine::outputLimiterOn))
            outputLimiter->process (block);

        block.applyGain (trimGain);
    }
    else
    {
        applySuccessiveGains (block, outputGain, trimGain);
    }

    if (delta)
    {
        // Adding the inverted output to the dry copy leaves dry minus output: 0.5 and 0.3 give
        // 0.2. Output gain and trim are already in, so they count as part of the difference.
        invert (block);

        for (int c = 0; c < juce::jmin (dryBuffer.getNumChannels(), block.getNumChannels()); ++c)
            dryBuffer.addFrom (c, 0, block, c, 0, block.getNumSamples());

        block.makeCopyOf (dryBuffer, true);
    }

    // Replaces whatever was built so far, the delta included, and so bypasses the output gains;
    // the output polarity below still applies.
    if (values.isOn (engine::keyListen))
        block.makeCopyOf (keyBuffer, true);

    if (values.isOn (engine::outputPolarity))
        invert (block);
}

void TapeMachine::decodeMidSide (float midSide) noexcept
{
    wetBuffer.clear();

    const auto* mid = midBuffer.getReadPointer (0);
    const auto* side = sideBuffer.getReadPointer (0);
    auto* left = wetBuffer.getWritePointer (0);
    auto* right = wetBuffer.getWritePointer (1);

    const auto solo = values[engine::midSideSolo] == 1.0f;

    for (int i = 0; i < wetBuffer.getNumSamples(); ++i)
    {
        if (midSide == 2.0f && solo)
        {
            // A solo equals the normal decode with the other half at zero, hence the inverted
            // right channel for the side.
            left[i] = side[i];
            right[i] = -side[i];
        }
        else if (midSide == 1.0f && solo)
        {
            left[i] = mid[i];
            right[i] = mid[i];
        }
        else
        {
            // Undoes encode: 0.5 and 0.3 return 0.8 and 0.2. If processing halves the side to
            // 0.15, the result narrows to 0.65 and 0.35.
            left[i] = mid[i] + side[i];
            right[i] = mid[i] - side[i];
        }
    }
}
