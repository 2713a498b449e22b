/*
 * Turns the numbered engine values into settings of the processing members. setParameter stores a
 * value and hands it to applySideEffect, which passes it on to the compressor, filters, saturators
 * or limiters it concerns; values without a case wait in the store until the audio code reads
 * them. prepare readies the members first and then loads the snapshot through the same route, so
 * settings made before it are overwritten. updateOversamplingChoice keeps the conversion path, the
 * dry delay and the reported latency in step.
 */
#include "dsp/TapeMachine.h"

#include "core/LevelSnapshots.h"
#include "dsp/DynamicsMath.h"
#include "dsp/RateConverter.h"

namespace
{
// The low cut of every saturator by code; codes outside 0 ... 4 give 3 Hz.
float lowCutForCode (float code)
{
    constexpr float corners[] = { 3.0f, 5.0f, 10.0f, 15.0f, 20.0f };

    // The match is exact: code 2 gives 10 Hz, while 2.5 matches nothing and falls back to 3 Hz.
    for (int i = 0; i < 5; ++i)
        if (code == (float) i)
            return corners[i];

    return corners[0];
}

// The drive of a stage as a saturator amount: 0.6 per `fullScaleDb`, nothing below 0.001.
float stageAmount (float db, float fullScaleDb)
{
    // 12 dB gives 0.3 on the output's 24 dB scale but 0.6 on the input's 12 dB scale; a negative
    // db ends at 0.
    const auto c = db * 0.6f / fullScaleDb;
    return c < 0.001f ? 0.0f : c;
}

float automaticTimeScale (float v)
{
    // Linear in v: -10 gives 0.045, 0 gives 0.9225 and 10 gives 1.8.
    return ((v + 10.0f) * 1.95f / 20.0f + 0.05f) * 0.9f;
}

void setLimiterThreshold (TwoStageLimiter& limiter, double db)
{
    limiter.thresholdDb = db;
    limiter.update();
}

void resetLimiter (TwoStageLimiter& limiter, double thresholdDb)
{
    limiter.reset();
    setLimiterThreshold (limiter, thresholdDb);
    // Written after the threshold's own update, so a second update must carry it to the hard
    // stage. TwoStageLimiter::prepare leaves releaseMs alone, so the 10 ms outlast a following
    // prepare.
    limiter.releaseMs = 10.0;
    limiter.update();
}
} // namespace

TapeMachine::TapeMachine()
{
    attachRateConverters (std::make_unique<RateConverter>(), std::make_unique<RateConverter>());
}

void TapeMachine::attachRateConverters (std::unique_ptr<StageRateConverter> input, std::unique_ptr<StageRateConverter> output)
{
    inputStage.attachConverter (std::move (input));
    outputStage.attachConverter (std::move (output));
}

//==================================================================================================
void TapeMachine::setParameter (int index, float value)
{
    if (std::isfinite (value) && values.store (index, value))
        applySideEffect (index, value);
}

void TapeMachine::updateCompressor()
{
    compression.compressor->update();
}

void TapeMachine::applySideEffect (int index, float v)
{
    auto& compressor = *compression.compressor;

    // The store already holds v here, so helpers such as retuneGroup can read it back together
    // with its partner values.
    switch (index)
    {
        case engine::keyHighPassFrequency: keyHighPass.setCutoff (v); break;

        case engine::outputDrive:
            // A cut still sets the stage's gain, but leaves its saturation as it was.
            if (v >= 0.0f)
                outputStage.setAmount (stageAmount (v, 24.0f));
            break;

        // Unlike the output drive, a cut sets the amount to 0 here: -6 dB comes to -0.3, which
        // stageAmount turns into 0.
        case engine::inputDrive: inputStage.setAmount (stageAmount (v, 12.0f)); break;

        case engine::inputTrimOff:
        case engine::inputSaturationMode:
        case engine::outputSaturationMode:
        case engine::limiterPosition:
        case engine::rateConversionOn:
        case engine::rateConversionKind:
            // Running this again for an unchanged choice does not interrupt the dry audio, because
            // alignDryPath leaves matching delay lines alone.
            updateOversamplingChoice();
            break;

        case engine::compressorThreshold: compressor.thresholdDb = v; updateCompressor(); break;
        case engine::compressorRatio:     compressor.ratio = v; updateCompressor(); break;
        // Attack and release arrive in seconds and are kept in milliseconds: 0.02 becomes 20.
        case engine::compressorAttack:    compressor.attackMs = (double) v * 1000.0; updateCompressor(); break;
        case engine::compressorRelease:   compressor.releaseMs = (double) v * 1000.0; updateCompressor(); break;
        case engine::compressorFloor:     compressor.floorDb = v; updateCompressor(); break;
        case engine::compressorKnee:      compressor.kneeDb = v; updateCompressor(); break;

        case engine::wetLowAmount:
        case engine::wetLowFrequency:   retuneGroup (0); break;
        case engine::wetHighAmount:
        case engine::wetHighFrequency:  retuneGroup (1); break;
        case engine::keyLowAmount:
        case engine::keyLowFrequency:   retuneGroup (2); break;
        case engine::keyHighAmount:
        case engine::keyHighFrequency:  retuneGroup (3); break;

        case engine::autoRelease:
            compressor.autoRelease = v != 0.0f;
            // Written again from the store with the switch, so the field matches the engine value
            // whichever way automatic release is turned.
            compressor.releaseMs = (double) values[engine::compressorRelease] * 1000.0;
            updateCompressor();
            break;

        case engine::autoAttack:
            compressor.autoAttack = v != 0.0f;
            compressor.attackMs = (double) values[engine::compressorAttack] * 1000.0;
            updateCompressor();
            break;

        case engine::limiterThreshold: setLimiterThreshold (*limiterA, v); break;

        case engine::harmonicDrive:
            setHarmonicDrive (v);
            // The path loses 2.5 dB per unit of drive: 4 gives -10 dB, a gain of about 0.316, and
            // 40 or more gives 0. Random drift calls setHarmonicDrive alone, so this gain does not
            // wander.
            harmonics.gain = juce::Decibels::decibelsToGain (-2.5f * v, -100.0f);
            break;

        case engine::compressorTimeScale:
            // 0 gives 100, -1 gives 10 and 10 gives 1000; values beyond those ends are held there.
            compressor.timeScale = juce::jlimit (10.0f, 1000.0f, 100.0f + 90.0f * v);
            compressor.updateTimeCoefficients();
            break;

        case engine::compressorLaw:
            compressor.expanderMode = v == 1.0f ? SoftKneeCompressor::expanderLaw : 0;
            updateCompressor();
            break;

        case engine::outputLimiterThreshold: setLimiterThreshold (*outputLimiter, v); break;

        case engine::colourDrive:
            setColourDrive (v);
            // The harmonic drive is computed from the colour saturators' amounts, so it is sent
            // again once the colour drive has changed them.
            setParameter (engine::harmonicDrive, values[engine::harmonicDrive]);
            break;

        case engine::autoAttackScale:  compressor.attackScale = automaticTimeScale (v); break;
        case engine::autoReleaseScale: compressor.releaseScale = automaticTimeScale (v); break;
        case engine::saturatorLowCut:  setLowCut (lowCutForCode (v)); break;
        case engine::randomAttack:     compressor.randomAttack = v != 0.0f; break;
        case engine::randomRelease:    compressor.randomRelease = v != 0.0f; break;

        default: break; // read by the processing as it stands
    }
}

void TapeMachine::retuneGroup (int group)
{
    const auto& v = groupValues[(size_t) group];
    groups[(size_t) group].retune (values[v.amount], values[v.frequency]);
    // The group's band pass follows its frequency, because processGroups feeds that band to the
    // group along with the signal.
    bandPasses.tune ((size_t) group, values[v.frequency]);
}

void TapeMachine::setColourDrive (double x)
{
    colour.setDrive (x);
}

void TapeMachine::setHarmonicDrive (float v)
{
    // Reads the amounts the colour stage holds now, so call it after setColourDrive when both
    // change.
    harmonics.setDrive (colour.cubic->amount, colour.sine->amount, v);
}

void TapeMachine::setLowCut (float hz)
{
    compression.setLowCut (hz);
    inputStage.setLowCut (hz);
    colour.setLowCut (hz);
    outputStage.setLowCut (hz);
    harmonics.setLowCut (hz);
}

//==================================================================================================
void TapeMachine::updateOversamplingChoice()
{
    const auto on = values.isOn (engine::rateConversionOn);
    const auto kind = values[engine::rateConversionKind];

    // For kind 2 the index depends on the host rate: 44100 gives 3, 96000 gives 2, and 192000 or a
    // rate between 48000 and 88200 gives 1. It must be settled before ratePath is read below.
    if (! on)
        oversamplingIndex = 0;
    else if (kind == 1.0f)
        oversamplingIndex = 1;
    else if (kind == 2.0f)
        oversamplingIndex = sampleRateHz <= 48000 ? 3 : (sampleRateHz >= 88200 && sampleRateHz <= 96000 ? 2 : 1);
    else
        oversamplingIndex = 0;

    // Both delays stay 0 unless the test below passes. runStage decides whether to convert by the
    // same test, so change the two together or the dry path loses its alignment.
    int inputDelay = 0, outputDelay = 0;

    if (on && (kind == 0.0f || kind == 1.0f || kind == 2.0f))
    {
        inputDelay = inputStage.getLatencySamples (ratePath());
        outputDelay = outputStage.getLatencySamples (ratePath());
    }

    alignDryPath (inputStageAlign, inputDelay);
    alignDryPath (outputStageAlign, outputDelay);
    // The dry path runs through both delay lines in turn, so their lengths add up: 32 and 32
    // samples would report 64.
    latencySamples = inputDelay + outputDelay;
}

void TapeMachine::alignDryPath (LatencyDelay& delay, int samples)
{
    // Setting a delay clears its line: an unchanged delay keeps the dry audio flowing.
    if ((int) delay.getDelaySamples() != samples || delay.isBypassed() != (samples <= 0))
        delay.setDelaySamples (samples);
}

RatePath TapeMachine::ratePath() const noexcept
{
    return { values[engine::rateConversionKind] == 0.0f, oversamplingIndex };
}

//==================================================================================================
void TapeMachine::reset()
{
    inputStage.reset();
    outputStage.reset();

    compression.setCurves();
    colour.setCurves();
    inputStage.setCurves();
    outputStage.setCurves();

    // Also gives the limiter its 10 ms release, which replaces the default of 100 ms.
    resetLimiter (*limiterA, values[engine::limiterThreshold]);
    compression.clearEnvelopes();
    keyHighPass.reset (values[engine::keyHighPassFrequency]);
    resetLimiter (*outputLimiter, values[engine::outputLimiterThreshold]);
}

void TapeMachine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // Rates and sizes that cannot be worked with keep a usable rate and a block of at least one.
    spec = { dynamics::usableSampleRate (newSpec.sampleRate, spec.sampleRate),
             juce::jmax ((juce::uint32) 1, newSpec.maximumBlockSize),
             newSpec.numChannels };

    // Set before the snapshot is loaded, since updateOversamplingChoice picks the index from it.
    sampleRateHz = (int) spec.sampleRate;
    host.setSampleRate (spec.sampleRate);
    host.resetRateDivisor();

    harmonics.prepare (spec);
    keyHighPass.prepareBiquad (spec);

    for (auto& group : groups)
        group.prepare (spec);

    bandPasses.prepare (spec);

    compression.prepare (spec);
    limiterA->prepare (spec);
    keyHighPass.prepareStateVariable (spec, sampleRateHz, values[engine::keyHighPassFrequency]);
    outputLimiter->prepare (spec);

    inputStage.prepare (spec);
    outputStage.prepare (spec);
    inputStageAlign.prepare (spec);
    outputStageAlign.prepare (spec);

    const auto numChannels = (int) spec.numChannels;
    const auto blockSize = (int) spec.maximumBlockSize;

    // Full size is claimed here so that the copies and resizes made while processing, which ask to
    // avoid reallocation, fit the memory already held.
    for (auto* buffer : { &blockBuffer, &keyBuffer, &wetBuffer, &dryBuffer, &midBuffer, &sideBuffer })
        buffer->setSize (numChannels, blockSize);

    for (auto& buffer : bandBuffers)
        buffer.setSize (numChannels, blockSize);

    // Comes last because the side effects write to members that must already be prepared. Values
    // that work in pairs may meet a stale partner at first, but the partner's own turn repeats the
    // retune with both in place. Indices past the snapshot's end load 0.
    for (int i = 0; i < engine::numValues; ++i)
        setParameter (i, (size_t) i < snapshots::engineReset.size() ? snapshots::engineReset[(size_t) i] : 0.0f);
}
