/*
 * Runs the whole processor as a host would and checks what comes back: layouts, latency, bypass,
 * gains, meters and the presets loaded at start. Most tests build a harness, prepare it with a
 * rate and block size, set parameters, render a known signal and compare the output with the input
 * shifted by the latency, or with a second render. Parameters stay set between steps of one test,
 * so a fresh harness stands for a fresh state. The last two tests construct the processor
 * directly, after redirecting the documents folder.
 */
#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// JUCE's layout check also compares the number of buses, so exactly one input and one output bus
// are filled in.
juce::AudioProcessor::BusesLayout layout (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (Processor, AnswersTheHostsQuestionsAboutItself)
{
    PluginProcessor p;
    EXPECT_EQ (p.getName(), "K407 VRX Tape");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    ASSERT_NE (p.getBypassParameter(), nullptr);
    // The base parameter class returned here carries no ID, hence the cast; the null check before
    // it must stay an ASSERT, because the result is dereferenced.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (p.getBypassParameter())->getParameterID(), ids::bypass);
    ASSERT_EQ (p.parameterIds.size(), 34);
    // First and last entry together with the count pin the order at both ends.
    EXPECT_EQ (p.parameterIds[0], ids::infoDump);
    EXPECT_EQ (p.parameterIds[33], ids::flange);
}

// Matching channel counts are not enough: 5.1 to 5.1 is refused as well as mono to stereo.
TEST (Processor, AcceptsOnlyMatchingMonoAndStereoLayouts)
{
    PluginProcessor p;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, PreparationSizesHistoriesAndReportsLatency)
{
    struct Case { double rate; int block; int levelHistory; int peakHistory; int latency; };
    // The latency is 1.1 ms cut down to whole samples: 44100 * 0.0011 = 48.51 gives 48, and 192000
    // * 0.0011 = 211.2 gives 211. It ignores the block size, as the two 44100 Hz rows show; the
    // history lengths do depend on it.
    const Case cases[] = {
        { 44100.0, 512, 27, 2, 48 },   { 48000.0, 1024, 16, 2, 52 }, { 96000.0, 256, 48, 2, 105 },
        { 192000.0, 2048, 9, 1, 211 }, { 22050.0, 64, 147, 3, 24 },  { 44100.0, 65536, 1, 16, 48 },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.prepare (c.rate, c.block);
        ProcessorTestAccess access (*h.processor);
        EXPECT_EQ (access.levelHistoryLength(), c.levelHistory) << c.rate << " Hz, " << c.block;
        EXPECT_EQ (access.peakHistoryLength(), c.peakHistory) << c.rate << " Hz, " << c.block;
        EXPECT_EQ (h.processor->getLatencySamples(), c.latency) << c.rate << " Hz, " << c.block;
        EXPECT_FLOAT_EQ (h.processor->getMeterLevel (false, 0), -60.0f);
    }
}

// Latency is reported only while modulation is on and the flange is off; the tape delay leaves it
// alone. Each step builds on the settings before it, so reordering them changes the expected
// numbers.
TEST (Processor, LatencyFollowsModulationAndFlange)
{
    ProcessorHarness h;
    h.prepare (48000.0, 512);
    EXPECT_EQ (h.processor->getLatencySamples(), 52);

    h.set (ids::flange, 1.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 0);
    h.set (ids::modulationOn, 0.0f);
    h.set (ids::flange, 0.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 0);
    h.set (ids::delayOn, 1.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 0);
    h.set (ids::modulationOn, 1.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 52);
}

TEST (Processor, BypassOutputsTheInputDelayedByTheReportedLatency)
{
    // With the flange on the latency is 0, so the same loop then expects the input back with no
    // shift at all.
    for (const bool flange : { false, true })
    {
        ProcessorHarness h;
        h.prepare (44100.0, 256);
        h.set (ids::flange, flange ? 1.0f : 0.0f);
        h.set (ids::bypass, 1.0f);
        const auto latency = h.processor->getLatencySamples();
        EXPECT_EQ (latency, flange ? 0 : 48);

        const auto input = makeNoise (2, 2000);
        // Blocks of 100 are shorter than the prepared 256, so the delayed input has to carry over
        // from block to block.
        const auto output = h.render (input, 100);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_FLOAT_EQ (output.getSample (c, i), i < latency ? 0.0f : input.getSample (c, i - latency))
                    << "channel " << c << ", sample " << i << ", flange " << flange;
    }
}

TEST (Processor, EngagingBypassContinuesTheDelayedInputWithoutStaleAudio)
{
    ProcessorHarness h;
    h.prepare (44100.0, 512);
    auto input = makeNoise (2, 4096);
    juce::AudioBuffer<float> first (2, 2048), second (2, 2048);

    for (int c = 0; c < 2; ++c)
    {
        first.copyFrom (c, 0, input, c, 0, 2048);
        second.copyFrom (c, 0, input, c, 2048, 2048);
    }

    h.render (first, 512);
    h.set (ids::bypass, 1.0f);
    const auto output = h.render (second, 512);

    // The first 48 outputs after the switch come from the earlier render: output 0 must equal
    // input 2000. The bypass delay therefore has to be fed while bypass is still off, and the
    // switch itself may not fade.
    for (int i = 0; i < 2048; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), input.getSample (0, 2048 + i - 48)) << i;
}

TEST (Processor, ThruPassesTheSignalAtUnityDelayedByTheReportedLatency)
{
    ProcessorHarness h;
    h.prepare (48000.0, 512).switchWithoutFades();
    h.set (ids::tapeSwitch, 1.0f);
    const auto input = makeSine (2, 48000, 1000.0, 48000.0, 0.5f);
    const auto output = h.render (input, 512);
    // Must hold before the loop, which uses 52 as a fixed shift.
    ASSERT_EQ (h.processor->getLatencySamples(), 52);

    // Skips the first 0.1 s. A period is 48 samples and 97 = 2 * 48 + 1, so successive checks move
    // one sample along the sine and cover its whole cycle.
    for (int i = 4800; i < 48000; i += 97)
        ASSERT_NEAR (output.getSample (1, i), input.getSample (1, i - 52), 1.0e-5f) << i;
}

TEST (Processor, InputAndOutputGainScaleTheOutputInDecibels)
{
    // The tape stages react to the level they are driven at, so the input gain is measured with them
    // switched out; the output gain comes after them.
    struct Case { juce::String id; float db; bool thru; };
    const Case cases[] = { { ids::inputGain, 6.0f, true }, { ids::inputGain, -12.5f, true },
                           { ids::outputGain, 18.0f, false }, { ids::outputGain, -18.0f, false } };
    // Quiet enough that +18 dB (about 7.94 times) still peaks near 0.4, below full scale.
    const auto input = makeSine (2, 24000, 1000.0, 48000.0, 0.05f);

    auto levelDb = [&input] (bool thru, const juce::String& id, float db)
    {
        ProcessorHarness h;
        h.prepare (48000.0, 480).switchWithoutFades();
        h.set (ids::tapeSwitch, thru ? 1.0f : 0.0f);
        h.set (id, db);
        // The second half is measured, 12000 samples or 250 whole periods, so a partial cycle
        // cannot bias the RMS.
        return rmsDb (h.render (input, 480), 0, 12000, 12000);
    };

    // Each level is taken against 0 dB with the tape switched the same way, so any fixed gain of
    // the path cancels out.
    for (const auto& c : cases)
        EXPECT_NEAR (levelDb (c.thru, c.id, c.db) - levelDb (c.thru, c.id, 0.0f), c.db, 0.01) << c.id << " " << c.db;
}

TEST (Processor, PolarityFlipInvertsTheOutput)
{
    // Each instance's tape engine drifts and jitters at random, so two instances agree only to below
    // -80 dB; an inverted output differs from the other by twice the signal.
    const auto input = makeNoise (2, 3000);
    ProcessorHarness normal, flipped;
    normal.prepare (44100.0, 512);
    flipped.prepare (44100.0, 512);
    flipped.set (ids::polarity, 1.0f);
    const auto a = normal.render (input, 512);
    const auto b = flipped.render (input, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_NEAR (b.getSample (c, i), -a.getSample (c, i), 1.0e-4f);
}

TEST (Processor, BlocksOfAnyLengthKeepBypassExactAndTheLevelSteady)
{
    // Blocks of one sample, odd sizes and blocks longer than prepared (processed in prepared-size
    // pieces): bypass stays sample-exact, and the level of the processed sound does not jump.
    const auto input = makeNoise (2, 44100);
    // The processed sound is compared by level, not by sample, because every instance drifts
    // differently; only bypass can be held to exact equality.
    ProcessorHarness reference;
    reference.prepare (44100.0, 512);
    const auto referenceDb = rmsDb (reference.render (input, 512), 0, 22050, 22050);

    // A block of 2000 splits into three pieces of 512 and one of 464, so the last piece is usually
    // a short one.
    for (const int block : { 1, 37, 511, 2000, 44100 })
    {
        ProcessorHarness h, bypassed;
        h.prepare (44100.0, 512);
        EXPECT_NEAR (rmsDb (h.render (input, block), 0, 22050, 22050), referenceDb, 0.5) << "block " << block;

        bypassed.prepare (44100.0, 512);
        bypassed.set (ids::bypass, 1.0f);
        const auto output = bypassed.render (input, block);

        for (int i = 48; i < 44100; ++i)
            ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - 48)) << "block " << block << ", sample " << i;
    }
}

TEST (Processor, LeavesEmptyBlocksAndUnpreparedChannelsUntouched)
{
    ProcessorHarness h;
    h.prepare (44100.0, 512);

    juce::AudioBuffer<float> empty (2, 0);
    h.process (empty);

    auto wide = makeNoise (4, 512);
    // Processing works in place, so a copy taken beforehand is needed to compare channels 2 and 3.
    const auto original = wide;
    h.process (wide);

    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (wide.getSample (c, i), original.getSample (c, i));
}

TEST (Processor, NonFiniteInputIsTakenAsSilenceAndHugeInputLeavesNoTrace)
{
    ProcessorHarness h;
    h.prepare (44100.0, 512);
    auto bad = makeNoise (2, 512);
    bad.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 20, std::numeric_limits<float>::infinity());
    bad.setSample (0, 30, 1.0e30f);
    h.process (bad);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (bad.getSample (c, i))) << c << ", " << i;

    // Goes through the same harness on purpose: a NaN or a huge value left in a filter or delay
    // would show up here. Half a second is allowed for settling before the bound applies.
    auto good = makeSine (2, 44100, 440.0, 44100.0, 0.5f);
    const auto output = h.render (good, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 22050; i < 44100; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i)) && std::abs (output.getSample (c, i)) < 2.0f) << c << ", " << i;
}

TEST (Processor, MetersHoldTheirPeakUntilTaken)
{
    ProcessorHarness h;
    h.prepare (44100.0, 512);
    auto loud = makeSine (2, 512, 1000.0, 44100.0, 0.5f);
    h.process (loud);

    // Two-entry history at 512 samples, starting from zeros: (0 + -9.03 dB) / 2.
    const auto first = h.processor->takePeakLevel (false, 0);
    // The -9.03 dB is the RMS of a sine of amplitude 0.5 (0.354), whereas the meter level below
    // reads the amplitude itself, 20 * log10 (0.5) = -6.02 dB.
    EXPECT_NEAR (first, -4.515, 0.05);
    // With no block processed in between, a second take returns the identical value.
    EXPECT_EQ (h.processor->takePeakLevel (false, 0), first);
    EXPECT_NEAR (h.processor->getMeterLevel (false, 0), -6.02, 0.05);
}

TEST (Processor, StartsFromTheDefaultPresetItCreatesAndFillsBothCompareSlots)
{
    // Must be declared before the processor, whose constructor already looks for presets; it is
    // also destroyed after it.
    TemporaryDocumentsRoot root;
    PluginProcessor p;

    const auto defaultFile = getPresetsFolder().getChildFile ("Default.K407Preset");
    ASSERT_TRUE (defaultFile.existsAsFile());
    ASSERT_EQ (p.presetFiles.size(), 1);
    EXPECT_EQ (juce::File (p.presetFiles[0]), defaultFile);

    juce::MemoryBlock live;
    p.getStateInformation (live);
    // Both slots start as the exact bytes of the current state, so switching before any edit
    // changes nothing.
    EXPECT_EQ (p.compareSlotA, live);
    EXPECT_EQ (p.compareSlotB, live);
    EXPECT_EQ (p.compareSlotBActive, 0);
    EXPECT_EQ (p.getExtraValue (ids::presetName, ids::extraType).toString(), "Default");
}

TEST (Processor, StartsWithDefaultsWhenThePresetsFolderCannotBeWritten)
{
    TemporaryDocumentsRoot root;
    const auto blocker = root.folder.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    // A path below a regular file cannot be created as a folder, which makes the failure
    // independent of user permissions.
    root.point (blocker.getChildFile ("documents").getFullPathName());

    PluginProcessor p;
    EXPECT_TRUE (p.presetFiles.isEmpty());
    EXPECT_TRUE (p.compareSlotA.isEmpty());
    EXPECT_TRUE (p.compareSlotB.isEmpty());
    // With no preset loaded the name lookup yields this placeholder text, while the parameters
    // still hold their defaults.
    EXPECT_EQ (p.getExtraValue (ids::presetName, ids::extraType).toString(), "Invalid Tree!!");
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (ids::delayBlend)->load(), 50.0f);
}
