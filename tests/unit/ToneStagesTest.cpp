/*
 * Runs single processing stages on hand-made blocks and compares the outcome with fixed numbers or
 * with a slower reference. In most tests a harness prepares a processor, model values are set by
 * number, and ProcessorTestAccess then calls one stage, which changes its block in place, so
 * inputs needed later are copied first. Two tests use seeded random blocks and demand equal bits,
 * because the one-pass code must match plain buffer steps even for signed zeros, infinities and
 * JUCE's cleared flag.
 */
#include "core/CrossedChannels.h"
#include "core/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Reads the value the filter is heading for, not the smoothed one, so a setting can be checked
// before any audio has run.
float target (const DualBiquadFilter& filter, int setting)
{
    return filter.baseValues[(size_t) setting].getTargetValue();
}

// The right channel stays at exact zero, so whatever a stage leaves there came from the left. At
// 44100 Hz the tone is 1 kHz.
juce::AudioBuffer<double> sineLeftOnly (int samples, double amplitude)
{
    juce::AudioBuffer<double> buffer (2, samples);
    buffer.clear();

    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0));

    return buffer;
}

// The -300 dB floor keeps a silent channel finite and far below the levels compared here, so a
// stage that adds nothing fails the tolerance.
double rmsDb (const juce::AudioBuffer<double>& buffer, int channel)
{
    return juce::Decibels::gainToDecibels (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()), -300.0);
}
} // namespace

TEST (ToneStages, CascadeLiftsAtTheShelfStepWithAHighPassAFifthBelow)
{
    ProcessorHarness h;
    h.prepare();
    h.processor->setModelValue (72, 21.7f);
    ProcessorTestAccess access (*h.processor);

    EXPECT_FLOAT_EQ (target (access.cascadePeak(), DualBiquadFilter::frequency0), 21.7f);
    EXPECT_NEAR (target (access.cascadePeak(), DualBiquadFilter::gain0), 1.5375f, 1.0e-4f);
    // A fifth of the shelf frequency: 21.7 / 5 = 4.34.
    EXPECT_NEAR (target (access.cascadeHighPass(), DualBiquadFilter::frequency1), 4.34f, 1.0e-4f);
}

TEST (ToneStages, CrossfeedAddsEachChannelToTheOtherFarBelowTheSignal)
{
    // The filter modes in turn on one processor: each mode's level holds from its first block on.
    struct Case { float mode; double levelDb; };
    // The first mode comes back at the end, so state left over from the second would show.
    const Case cases[] = { { 4.0f, -91.9 }, { 3.0f, -89.9 }, { 4.0f, -91.9 } };
    ProcessorHarness h;
    h.prepare();
    ProcessorTestAccess access (*h.processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        h.processor->setModelValue (69, c.mode);

        // 44100 samples hold 1000 whole periods, so no partial period skews the RMS.
        auto buffer = sineLeftOnly (44100, 0.5);
        const auto original = buffer;
        access.crossfeed (buffer);

        // The right channel started silent, so its level after the stage is the crossed signal
        // alone, measured against the untouched left input.
        EXPECT_NEAR (rmsDb (buffer, 1) - rmsDb (original, 0), c.levelDb, 0.5);
        // Exact equality holds because the right input is zero and has nothing to add to the left.
        EXPECT_EQ (buffer.getSample (0, 1000), original.getSample (0, 1000));
    }
}

// The crossed channels' sum in one pass against the buffer operations it stands for, over random
// blocks: gains of exactly 0 and 1 among others, cleared blocks, zeros of both signs, huge values and
// values that are not finite.
TEST (ToneStages, CrossedChannelsGiveTheBitsOfTheBuffersGainAndAddSteps)
{
    std::mt19937 random (3u);
    std::uniform_real_distribution<double> level (-1.0, 1.0);
    const double gains[] = { 0.0, 1.0, 3.2e-5, 2.0, -0.5 };

    const auto sample = [&]
    {
        // Of 40 equally likely draws, four give special values, one a huge value and 35 ordinary
        // samples, so most blocks mix both kinds.
        switch (random() % 40)
        {
            case 0: return -0.0;
            case 1: return 0.0;
            case 2: return std::numeric_limits<double>::infinity();
            case 3: return std::numeric_limits<double>::quiet_NaN();
            case 4: return level (random) * 1.0e300;
            default: return level (random);
        }
    };

    for (int block = 0; block < 5000; ++block)
    {
        const auto n = 1 + (int) (random() % 40u);
        const auto gain = gains[random() % 5];
        juce::AudioBuffer<double> crossed (2, n), buffer (2, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                crossed.setSample (c, i, sample());
                buffer.setSample (c, i, sample());
            }

        if (random() % 5 == 0)
            buffer.clear();

        auto expectedCrossed = crossed;
        auto expected = buffer;

        // The flag has to match as well as the samples: JUCE's addFrom copies into a cleared
        // buffer instead of adding.
        if (buffer.hasBeenCleared())
            expected.clear();

        // At a gain of 0 JUCE writes zeros instead of multiplying, so an infinity becomes 0 and
        // not NaN.
        expectedCrossed.applyGain (gain);
        // The order matters on a cleared block. The first addFrom is a copy, so channel 1 can keep
        // a -0.0, and it drops the flag; the second really adds, and 0.0 + -0.0 gives 0.0 in
        // channel 0.
        expected.addFrom (1, 0, expectedCrossed, 0, 0, n);
        expected.addFrom (0, 0, expectedCrossed, 1, 0, n);
        addCrossedChannels (crossed, gain, buffer);

        ASSERT_EQ (buffer.hasBeenCleared(), expected.hasBeenCleared());

        // Bits are compared because == treats -0.0 and 0.0 as equal and a NaN as unequal to
        // itself.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (buffer.getSample (c, i), expected.getSample (c, i)))
                    << "block " << block << ", channel " << c << ", sample " << i << ": " << buffer.getSample (c, i)
                    << " instead of " << expected.getSample (c, i);
    }
}

TEST (ToneStages, CrossfeedLeavesAMonoBlockAlone)
{
    ProcessorHarness h;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout is changed before prepare, so the processor is prepared as mono.
    ASSERT_TRUE (h.processor->setBusesLayout (mono));
    h.prepare();
    ProcessorTestAccess access (*h.processor);
    h.processor->setModelValue (69, 4.0f);

    juce::AudioBuffer<double> buffer (1, 256);
    buffer.clear();
    buffer.setSample (0, 3, 0.7);
    access.crossfeed (buffer);
    EXPECT_EQ (buffer.getSample (0, 3), 0.7);
    // Samples 4 to 255 must still be zero: nothing may trail after the single impulse at 3.
    EXPECT_EQ (buffer.getMagnitude (0, 4, 252), 0.0);
}

TEST (ToneStages, SideGainFollowsTheWidthAndTheLimiter)
{
    struct Case { float widener, width, follows, reductionDb, expectedGain; };
    // The width acts in decibels: 2.84 dB is 10^(2.84 / 20) = 1.387. Following the limiter raises
    // that to 1.697 at 4 dB of reduction, while a width of 0 stays at unity gain even when
    // following.
    const Case cases[] = {
        { 2.0f, 2.84f, 0.0f, 0.0f, 1.387f },
        { 2.0f, 2.84f, 1.0f, 4.0f, 1.697f },
        { 0.0f, 2.84f, 0.0f, 0.0f, std::pow (10.0f, 2.84f / 2.6180341f * 0.05f) },
        { 2.0f, 0.0f, 1.0f, 1.0f, 1.0f },
    };

    // One processor through the cases and back: each setting gives its own gain whatever came before.
    ProcessorHarness h;
    h.prepare();
    ProcessorTestAccess access (*h.processor);

    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            h.set (ids::widener, c.widener);
            h.processor->setModelValue (78, c.width);
            h.processor->setModelValue (80, c.follows);
            access.setLimiterReduction (c.reductionDb);
            // Called after all four inputs are set; the gain's target is then read, so no ramp has
            // to finish.
            access.updateWidthGain();
            EXPECT_NEAR (access.sideGainStage().target.load(), c.expectedGain, 1.0e-3) << c.width << ", " << c.reductionDb;
        }
}

TEST (ToneStages, WidthStageScalesTheSideAndKeepsTheMid)
{
    ProcessorHarness h;
    h.prepare();
    ProcessorTestAccess access (*h.processor);
    // Set without a ramp, so the gain is already 2 at the first of the four samples.
    access.sideGainStage().setImmediate (2.0f);

    juce::AudioBuffer<double> buffer (2, 4);
    const double left[] = { 0.5, -0.25, 0.0, 1.0 }, right[] = { 0.1, 0.25, -0.5, 1.0 };

    for (int i = 0; i < 4; ++i)
    {
        buffer.setSample (0, i, left[i]);
        buffer.setSample (1, i, right[i]);
    }

    access.widthStage (buffer);

    for (int i = 0; i < 4; ++i)
    {
        // For the first sample, 0.5 and 0.1 give mid 0.3 and side 0.2, hence 0.7 and -0.1 at gain
        // 2. The last has equal channels, so its side is 0 and it passes unchanged.
        const auto mid = (left[i] + right[i]) * 0.5, side = (left[i] - right[i]) * 0.5;
        EXPECT_NEAR (buffer.getSample (0, i), mid + 2.0 * side, 1.0e-7) << i;
        EXPECT_NEAR (buffer.getSample (1, i), mid - 2.0 * side, 1.0e-7) << i;
    }
}

namespace
{
// The width stage as copies of the block: the mid (rounded to single precision) and the side on both
// channels of two copies, the side gain on its copy, the block cleared and decoded.
void widthStageByCopies (RampedGain& sideGain, juce::AudioBuffer<double>& buffer)
{
    juce::AudioBuffer<double> mid, side;
    mid.makeCopyOf (buffer);
    side.makeCopyOf (buffer);

    for (auto* b : { &mid, &side })
    {
        auto* l = b->getWritePointer (0);
        auto* r = b->getWritePointer (1);

        // Both old samples are read before either is overwritten. The cast is part of the expected
        // result: a mid near 1.0e300 exceeds single precision and becomes infinity.
        for (int i = 0; i < b->getNumSamples(); ++i)
            l[i] = r[i] = b == &mid ? (double) (float) ((l[i] + r[i]) * 0.5) : (l[i] - r[i]) * 0.5;
    }

    // Writing through the pointers dropped the flag, so it is set again before the gain sees the
    // side.
    if (buffer.hasBeenCleared())
        side.clear();

    sideGain.process (side);
    // Clears every channel, but just the first two are rewritten, so a third one ends up silent.
    buffer.clear();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, mid.getSample (0, i) + side.getSample (0, i));
        buffer.setSample (1, i, mid.getSample (0, i) - side.getSample (0, i));
    }
}
} // namespace

TEST (ToneStages, WidthStageGivesTheBitsOfTheStageByCopies)
{
    ProcessorHarness h;
    h.prepare (44100.0, 64);
    ProcessorTestAccess access (*h.processor);
    // Mirrors the stage's own gain. Both must get the same settings and block lengths in the same
    // order, since a ramp carries on from block to block.
    RampedGain sideGain;
    std::mt19937 random (11u);
    std::uniform_real_distribution<double> level (-1.0, 1.0);
    const float gains[] = { 1.0f, 0.0f, 2.0f, 0.5f, 1.0e30f, 1.0000001f, 0.7071f, std::numeric_limits<float>::infinity() };

    for (int block = 0; block < 20000; ++block)
    {
        const auto gain = gains[random() % 8];

        // Half the blocks leave the gain alone, so ramps also continue across block borders.
        switch (random() % 4)
        {
            case 0: access.sideGainStage().setTarget (gain); sideGain.setTarget (gain); break;
            case 1: access.sideGainStage().setImmediate (gain); sideGain.setImmediate (gain); break;
            default: break;
        }

        const auto n = 1 + (int) (random() % 64u);
        juce::AudioBuffer<double> buffer (random() % 8 == 0 ? 3 : 2, n);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
            {
                const auto kind = random() % 50;
                buffer.setSample (c, i, kind == 0 ? std::numeric_limits<double>::infinity()
                                        : kind == 1 ? -0.0
                                        : kind == 2 ? level (random) * 1.0e300
                                        : level (random));
            }

        if (random() % 10 == 0)
            buffer.clear();

        auto expected = buffer;

        if (buffer.hasBeenCleared())
            expected.clear();

        access.widthStage (buffer);
        widthStageByCopies (sideGain, expected);

        // Even a cleared block is written by the decode, so the flag must be gone afterwards.
        ASSERT_FALSE (buffer.hasBeenCleared());

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (buffer.getSample (c, i), expected.getSample (c, i)))
                    << "block " << block << ", channel " << c << ", sample " << i << ": " << buffer.getSample (c, i)
                    << " instead of " << expected.getSample (c, i);
    }
}

TEST (ToneStages, LimiterStageReportsItsGainReduction)
{
    ProcessorHarness h;
    h.prepare();
    ProcessorTestAccess access (*h.processor);
    h.processor->setModelValue (75, -12.0f);

    juce::AudioBuffer<double> silence (2, 512);
    silence.clear();
    access.limiterStage (silence);
    EXPECT_EQ (h.processor->getLimiterReductionDb(), 0.0f);

    auto loud = sineLeftOnly (512, 0.9);
    loud.copyFrom (1, 0, loud, 0, 0, 512);

    for (int i = 0; i < 40; ++i)
    {
        // A fresh copy each time, because the stage limits in place and would otherwise be fed its
        // own output.
        auto block = loud;
        access.limiterStage (block);
    }

    EXPECT_GT (h.processor->getLimiterReductionDb(), 3.0f);
}
