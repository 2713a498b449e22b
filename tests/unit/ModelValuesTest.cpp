/*
 * Checks the path from a measured input level to the model values, and from the model values to
 * the stages that use them. The level tests prepare a harness, feed it a constant level until the
 * averaged history holds nothing else, then compare the processor's values with the snapshot
 * table. The value tests skip the level analysis and call setModelValue directly, then read the
 * result back through the test access classes. The last test renders one seeded random course
 * twice and compares the two outputs bit for bit, which works only if both runs start every random
 * source and the drift clock from the same state.
 */
#include "core/LevelSnapshots.h"
#include "core/RandomSource.h"
#include "core/ParameterIds.h"
#include "support/ModelValueAccess.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"
#include "support/TapeMachineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
// Feeds blocks of a constant level on each channel so that the tape path (after the "456" pre-trim
// of a 15 ips speed) measures `levelsDb`, one a channel, long enough to fill the level history.
void driveAtLevels (ProcessorHarness& h, const std::vector<float>& levelsDb)
{
    // Dividing by this gain cancels the 4.5 dB the path takes off ahead of the analysis: for a
    // wanted -8 dB the block carries -3.5 dB, and the analysis sees -8 again.
    const auto preTrim = std::pow (10.0f, -0.225f);
    const auto channels = (int) levelsDb.size();
    juce::AudioBuffer<float> block (channels, 512);

    // At 512 samples the average spans 27 blocks, so 80 blocks replace the whole history almost
    // three times and nothing from before the call is left in it.
    for (int i = 0; i < 80; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto levelDb = levelsDb[(size_t) c];
            const auto value = juce::Decibels::decibelsToGain (levelDb, -200.0f) / preTrim;
            juce::FloatVectorOperations::fill (block.getWritePointer (c), levelDb <= -200.0f ? 0.0f : value, 512);
        }

        h.process (block);
    }
}

void driveAt (ProcessorHarness& h, float levelDb, int channels = 2)
{
    driveAtLevels (h, std::vector<float> ((size_t) channels, levelDb));
}

ProcessorHarness& prepared (ProcessorHarness& h, int channels = 2)
{
    // The bus layout is changed ahead of prepare, so that the processor is prepared for the
    // channel count the blocks will have.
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
    // With the 456 / 15 ips thresholds, -8 dB lies above the first (-12.9) and takes step 0, while
    // -60 dB lies below the last (-50) and takes step 3. No blend is involved at either end, so
    // the values must match the table exactly.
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

TEST (LevelAnalysis, AFormulaOrSpeedChangeUnderLoudInputAppliesTheNewPairsSnapshotWhole)
{
    struct Case { int formula, speed; };

    for (const auto& to : { Case { 1, 0 }, Case { 0, 1 }, Case { 1, 1 } })
    {
        ProcessorHarness h;
        // Driving the old pair first puts its snapshot in force, so the comparison below can pass
        // only if the switch really replaces it.
        driveAt (prepared (h), -5.0f);
        h.set (ids::tapeFormula, (float) to.formula);
        h.set (ids::tapeIps, (float) to.speed);
        h.switchWithoutFades();
        // The helper still compensates for 456 at 15 ips, so the new pairs measure other levels
        // than -5 dB. The lowest is 456 at 30 ips: the input of -0.5 dB loses 9 dB and 0.9 dB and
        // arrives at -10.4 dB, still above that pair's first threshold of -13.9, so step 0 applies
        // to all three.
        driveAt (h, -5.0f);
        const auto& expected = snapshots::levelSnapshot (to.formula, to.speed, 0);

        for (int i = 0; i < snapshots::numModelValues; ++i)
            ASSERT_EQ (modelValue (*h.processor, i), expected[(size_t) i]) << to.formula << ", " << to.speed << ", index " << i;
    }
}

// Halfway between th1 = -12.9 and th2 = -18.9 dB: both channels there, or the mean of the two
// channels' levels in dB there.
TEST (LevelAnalysis, LevelsBetweenThresholdsBlendTheNeighbouringSnapshots)
{
    // The uneven pairs tell a mean in dB from a mean of gains: -21.9 and -9.9 dB average to -15.9
    // dB, but their mean gain is about -14 dB, which would weight the louder snapshot by about
    // 0.82 instead of 0.5. Both orders are tried so that neither channel can dominate unnoticed.
    for (const auto& levels : { std::vector<float> { -15.9f, -15.9f }, std::vector<float> { -21.9f, -9.9f },
                                std::vector<float> { -9.9f, -21.9f } })
    {
        ProcessorHarness h;
        driveAtLevels (prepared (h), levels);

        ProcessorTestAccess access (*h.processor);
        EXPECT_EQ (access.levelThresholds()[1], -18.9f);
        const auto& t1 = snapshots::levelSnapshot (0, 0, 0);
        const auto& t2 = snapshots::levelSnapshot (0, 0, 1);

        for (const int i : { 5, 35, 77 })
        {
            // A value that is equal in both snapshots would show nothing about the blend.
            ASSERT_NE (t1[(size_t) i], t2[(size_t) i]);
            EXPECT_NEAR (modelValue (*h.processor, i), (t1[(size_t) i] + t2[(size_t) i]) / 2.0f, 0.01f)
                << levels[0] << " and " << levels[1] << " dB, index " << i;
        }
    }
}

TEST (LevelAnalysis, SnapshotsKeepSwitchesWithinAPairAndLightenTowardQuiet)
{
    // The first fifteen entries are fields 0, 4 and 12 (on, direction, solo) of each band, at 13
    // times the band number plus the field. Blending mixes neighbouring snapshots linearly, so a
    // switch that differed between two steps would take fractional values between their
    // thresholds.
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

    // Going from 4 back to 3 shows that the level set for mode 4 does not stick.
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

    // Index 13 is the on switch of band 2; turning a band off must leave the reported latency as
    // it was.
    const auto latency = p.getLatencySamples();
    p.setModelValue (13, 0.0f);
    EXPECT_EQ (p.bandModelValues[13].load(), 0.0f);
    EXPECT_EQ (p.getLatencySamples(), latency);

    juce::MemoryBlock before, after;
    p.getStateInformation (before);
    // Valid indices run from 0 to 80, five bands of 13 values plus 16 more, so 81 and -1 are the
    // nearest ones outside and must leave the saved state byte for byte the same.
    p.setModelValue (81, 9.0f);
    p.setModelValue (-1, 9.0f);
    p.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (p.modelWidthFollowsLevel.load(), 0.0f);
}

TEST (ModelValues, SlowModulatorAmountsScaleAroundTheNeutralPercentage)
{
    struct Case { juce::String control; float percent; bool loFi; int index; float value; float expected; };
    // At 10 percent the model value passes unchanged and at 5 percent it is halved. Above 10 the
    // growth is slower than proportional: 100 percent gives 3.8 times the wow value and 4 times
    // the flutter value, not ten times. The last row expects an exact value with lo-fi on, so
    // flutter must stay free of jitter there.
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
    // The starting extremes lie outside the expected range, so the first reading replaces both.
    float lowest = 10.0f, highest = 0.0f;

    for (int i = 0; i < 200; ++i)
    {
        h.processor->setModelValue (65, 2.0f);
        lowest = std::min (lowest, access.slowModulator().getDepthPercent());
        highest = std::max (highest, access.slowModulator().getDepthPercent());
    }

    EXPECT_GE (lowest, 2.0f);
    EXPECT_LT (highest, 2.0f * 1.618f);
    // A constant depth of 2 would satisfy both bounds above; the spread shows that the amount
    // really varies.
    EXPECT_GT (highest - lowest, 0.5f);
}

namespace
{
// The tape engine's drift clock: milliseconds of rendered audio.
juce::uint32 renderedMilliseconds = 0;

juce::uint32 renderClock()
{
    return renderedMilliseconds;
}

// One processor through a fixed random course, every random source of the process seeded first:
// levels that apply snapshots whole and blend them, silence, formula and speed changes, and new
// preparations, also while the bands still glide toward their last values. With `giveEveryValue` the
// bands are given every model value of every block, as the blend states them.
std::vector<float> renderModelCourse (bool giveEveryValue)
{
    constexpr juce::uint32 seed = 1102u;
    ProcessorHarness h;
    RandomSource::shared().seed (seed);
    seedRandomJitter ((juce::int64) seed);
    TapeMachineTestAccess (h.processor->tapeEngine).makeRepeatable ((juce::int64) seed, &renderClock);
    renderedMilliseconds = 0;

    // This generator decides the course alone, and the giveEveryValue branch draws nothing from
    // it. A draw made in only one of the two modes would shift all later events and make the
    // outputs incomparable.
    juce::Random random (seed);
    int blockSize = 16;
    double rate = 44100.0;
    h.prepare (rate, blockSize).switchWithoutFades();
    float levelDb = -10.0f;
    std::vector<float> output;
    double renderedSeconds = 0.0;

    int blocksToPreparation = -1;

    for (int block = 0; block < 12000; ++block)
    {
        const auto event = random.nextInt (400);

        // The countdown is compared before it is decremented: set to 2, it prepares on the third
        // block after. Once past 0 it stays negative and does nothing until it is set again.
        if (event == 0 || blocksToPreparation-- == 0)
        {
            blockSize = std::array<int, 4> { { 1, 16, 64, 512 } }[(size_t) random.nextInt (4)];
            rate = random.nextBool() ? 44100.0 : 48000.0;
            h.prepare (rate, blockSize).switchWithoutFades();
        }
        else if (event == 1)
        {
            h.set (random.nextBool() ? ids::tapeFormula : ids::tapeIps, (float) random.nextInt (2));
            h.switchWithoutFades();

            // Often prepared again while the bands glide to the new pair's values.
            if (random.nextBool())
                blocksToPreparation = random.nextInt (8);
        }
        else if (event < 40)
        {
            // Loud enough for the loudest snapshot, between the thresholds, quiet, or silent.
            levelDb = std::array<float, 5> { { 0.0f, -12.0f, -20.0f, -45.0f, -300.0f } }[(size_t) random.nextInt (5)]
                      + 6.0f * random.nextFloat();
        }

        // Between 1 and 64 samples, and never more than the block size last prepared.
        const auto n = 1 + random.nextInt (juce::jmin (blockSize, 64));
        const auto gain = juce::Decibels::decibelsToGain (levelDb, -200.0f);
        juce::AudioBuffer<float> buffer (2, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, gain * (random.nextFloat() - 0.5f));

        if (giveEveryValue)
            ProcessorTestAccess (*h.processor).bandValuesGiven().forget();

        h.process (buffer);
        // Summed as a double because short blocks last under a millisecond: 16 samples at 44100 Hz
        // are about 0.36 ms, which whole milliseconds would lose each time.
        renderedSeconds += n / rate;
        renderedMilliseconds = (juce::uint32) (renderedSeconds * 1000.0);

        // Each block adds all of channel 0 and then all of channel 1, so a reported sample number
        // counts through both channels and is not a time position.
        for (int c = 0; c < 2; ++c)
            output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
    }

    return output;
}
} // namespace

// The bands are given a model value only when it changes; bands given every value sound the same.
TEST (ModelValues, BandsGivenOnlyNewValuesSoundAsBandsGivenEveryValue)
{
    const auto skipping = renderModelCourse (false);
    const auto givingAll = renderModelCourse (true);
    // The mismatch call below reads as many samples from the second run as the first one has, so
    // the sizes must agree first.
    ASSERT_EQ (skipping.size(), givingAll.size());

    // Comparing bytes is stricter than comparing with ==, which takes 0 and -0 as equal, and it
    // lets identical NaN bits match.
    const auto differing = std::mismatch (skipping.begin(), skipping.end(), givingAll.begin(),
                                          [] (float a, float b) { return std::memcmp (&a, &b, sizeof (a)) == 0; });
    EXPECT_TRUE (differing.first == skipping.end())
        << "sample " << (differing.first - skipping.begin()) << " of " << skipping.size();
}
