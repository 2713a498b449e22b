#include "core/LevelSnapshots.h"
#include "core/ParameterIds.h"
#include "support/ModelValueAccess.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
// Feeds blocks of a constant level so that the tape path (after the "456" pre-trim of a 15 ips
// speed) measures `levelDb`, long enough to fill the level history.
void driveAt (ProcessorHarness& h, float levelDb, int channels = 2)
{
    const auto preTrim = std::pow (10.0f, -0.225f);
    const auto value = juce::Decibels::decibelsToGain (levelDb, -200.0f) / preTrim;
    juce::AudioBuffer<float> block (channels, 512);

    for (int i = 0; i < 80; ++i)
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), levelDb <= -200.0f ? 0.0f : value, 512);

        h.process (block);
    }
}

ProcessorHarness& prepared (ProcessorHarness& h, int channels = 2)
{
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        h.processor->setBusesLayout (mono);
    }

    h.prepare (44100.0, 512).switchWithoutFades();
    return h;
}
} // namespace

TEST (LevelAnalysis, LoudAndQuietLevelsApplyTheOuterSnapshotsWhole)
{
    struct Case { const char* name; float levelDb; int channels; int step; };
    const Case cases[] = {
        { "loud stereo", -8.0f, 2, 0 },
        { "silent stereo", -300.0f, 2, 3 },
        { "quiet mono follows its own level", -60.0f, 1, 3 },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        driveAt (prepared (h, c.channels), c.levelDb, c.channels);
        const auto& expected = snapshots::levelSnapshot (0, 0, c.step);

        for (int i = 0; i < snapshots::numModelValues; ++i)
            ASSERT_EQ (modelValue (*h.processor, i), expected[(size_t) i]) << c.name << ", index " << i;
    }
}

TEST (LevelAnalysis, LevelsBetweenThresholdsBlendTheNeighbouringSnapshots)
{
    ProcessorHarness h;
    driveAt (prepared (h), -15.9f); // halfway between th1 = -12.9 and th2 = -18.9 dB

    ProcessorTestAccess access (*h.processor);
    EXPECT_EQ (access.levelThresholds()[1], -18.9f);
    const auto& t1 = snapshots::levelSnapshot (0, 0, 0);
    const auto& t2 = snapshots::levelSnapshot (0, 0, 1);

    for (const int i : { 5, 35, 77 })
    {
        ASSERT_NE (t1[(size_t) i], t2[(size_t) i]);
        EXPECT_NEAR (modelValue (*h.processor, i), (t1[(size_t) i] + t2[(size_t) i]) / 2.0f, 0.01f) << "index " << i;
    }
}

TEST (LevelAnalysis, SnapshotsKeepSwitchesWithinAPairAndLightenTowardQuiet)
{
    const int switches[] = { 0, 4, 12, 13, 17, 25, 26, 30, 38, 39, 43, 51, 52, 56, 64, 67, 68, 69, 71, 74, 79, 80 };

    for (int formula = 0; formula < 2; ++formula)
        for (int speed = 0; speed < 2; ++speed)
        {
            const auto& loud = snapshots::levelSnapshot (formula, speed, 0);
            const auto& quiet = snapshots::levelSnapshot (formula, speed, 3);

            for (int step = 1; step < 4; ++step)
                for (const int i : switches)
                    EXPECT_EQ (snapshots::levelSnapshot (formula, speed, step)[(size_t) i], loud[(size_t) i]) << i;

            EXPECT_LE (quiet[77], loud[77]) << "saturator drive";
            EXPECT_LE (quiet[70], loud[70]) << "engine drive";
            EXPECT_GE (quiet[5], loud[5]) << "band 1 threshold";
            EXPECT_GE (quiet[75], loud[75]) << "limiter threshold";
        }
}

TEST (ModelValues, WidthFollowsTheWidener)
{
    struct Case { float widener; float expected; };

    for (const auto& c : { Case { 2.0f, 1.0f }, Case { 1.0f, 0.618034f }, Case { 0.0f, 0.381966f } })
    {
        ProcessorHarness h;
        h.set (ids::widener, c.widener);
        h.processor->setModelValue (78, 1.0f);
        EXPECT_NEAR (h.processor->modelWidthDb.load(), c.expected, 1.0e-5f) << c.widener;
    }
}

TEST (ModelValues, ReachTheStagesTheyConfigure)
{
    ProcessorHarness h;
    h.prepare();
    ProcessorTestAccess access (*h.processor);
    auto& p = *h.processor;

    p.setModelValue (69, 4.0f);
    EXPECT_EQ (access.crossfeedLevelDb(), -91.9);
    p.setModelValue (69, 3.0f);
    EXPECT_EQ (access.crossfeedLevelDb(), -89.9);
    p.setModelValue (69, 5.0f);
    EXPECT_EQ (access.crossfeedLevelDb(), -89.9);
    EXPECT_EQ (p.modelFilterMode.load(), 5.0f);

    p.setModelValue (75, -4.5f);
    p.setModelValue (76, 3.3f);
    EXPECT_FLOAT_EQ ((float) access.limiter().thresholdDb, -4.5f);
    EXPECT_FLOAT_EQ ((float) access.limiter().releaseMs, 3.3f);

    p.setModelValue (71, 0.0f);
    EXPECT_TRUE (access.cascadePeak().isBypassed());
    EXPECT_TRUE (access.cascadeHighPass().isBypassed());

    const auto latency = p.getLatencySamples();
    p.setModelValue (13, 0.0f);
    EXPECT_EQ (p.bandModelValues[13].load(), 0.0f);
    EXPECT_EQ (p.getLatencySamples(), latency);

    juce::MemoryBlock before, after;
    p.getStateInformation (before);
    p.setModelValue (81, 9.0f);
    p.setModelValue (-1, 9.0f);
    p.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (p.modelWidthFollowsLevel.load(), 0.0f);
}

TEST (ModelValues, SlowModulatorAmountsScaleAroundTheNeutralPercentage)
{
    struct Case { juce::String control; float percent; bool loFi; int index; float value; float expected; };
    const Case cases[] = {
        { ids::wow, 10.0f, false, 65, 2.0f, 2.0f },
        { ids::wow, 100.0f, false, 65, 2.0f, 7.6f },
        { ids::wow, 5.0f, false, 65, 2.0f, 1.0f },
        { ids::flutter, 100.0f, false, 66, 1.0f, 4.0f },
        { ids::flutter, 10.0f, true, 66, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.set (c.control, c.percent);
        h.set (ids::loFiOn, c.loFi ? 1.0f : 0.0f);
        h.processor->setModelValue (c.index, c.value);
        ProcessorTestAccess access (*h.processor);
        auto& unit = access.slowModulator();
        EXPECT_NEAR (c.index == 65 ? unit.getDepthPercent() : unit.getRatePercent(), c.expected, 1.0e-5f)
            << c.control << " " << c.percent;
    }
}

TEST (ModelValues, LoFiJittersTheWholeWowAmount)
{
    ProcessorHarness h;
    h.set (ids::loFiOn, 1.0f);
    ProcessorTestAccess access (*h.processor);
    float lowest = 10.0f, highest = 0.0f;

    for (int i = 0; i < 200; ++i)
    {
        h.processor->setModelValue (65, 2.0f);
        lowest = std::min (lowest, access.slowModulator().getDepthPercent());
        highest = std::max (highest, access.slowModulator().getDepthPercent());
    }

    EXPECT_GE (lowest, 2.0f);
    EXPECT_LT (highest, 2.0f * 1.618f);
    EXPECT_GT (highest - lowest, 0.5f);
}
