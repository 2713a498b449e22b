/*
 * Fixes the arithmetic of two gain stages that work on double-precision blocks. RampedGain moves
 * from its current gain to its target in a straight line across one block, and its tests compare
 * the samples as well as the target and current values afterwards. DryWetStage blends the block
 * passed to mix with the one placed in storedBuffer beforehand, and writes the result over the
 * passed block. Its usual order is prepare, wet amount, then for each block a copy into
 * storedBuffer followed by mix. Both stages are also checked for allocations while they process.
 */
#include "dsp/DryWetStage.h"
#include "dsp/RampedGain.h"
#include "support/AllocationCounter.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <functional>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The function gets channel and sample index, so channels can carry different signals. setSample
// also drops the buffer's cleared flag, which matters because RampedGain leaves a buffer with that
// flag untouched.
void fill (juce::AudioBuffer<double>& buffer, const std::function<double (int, int)>& value)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, value (ch, i));
}

juce::AudioBuffer<double> filled (int channels, int samples, const std::function<double (int, int)>& value)
{
    juce::AudioBuffer<double> buffer (channels, samples);
    fill (buffer, value);
    return buffer;
}
} // namespace

//==================================================================================================
TEST (RampedGain, StartsAtUnityAndLeavesTheBlockAsItIs)
{
    RampedGain gain;
    EXPECT_EQ (gain.target.load(), 1.0);
    EXPECT_EQ (gain.current.load(), 1.0);

    auto block = filled (2, 64, [] (int ch, int i) { return 0.01 * i - ch; });
    const auto original = block;
    gain.process (block);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (block.getSample (ch, i), original.getSample (ch, i));
}

TEST (RampedGain, FadeToSilenceIsAStraightLineEndingAtOneOverN)
{
    for (const int n : { 4, 64, 511 })
    {
        SCOPED_TRACE (n);
        RampedGain gain;
        gain.setTarget (0.0f);
        EXPECT_EQ (gain.current.load(), 1.0) << "the target alone does not change the gain";

        auto block = filled (2, n, [] (int, int) { return 1.0; });
        gain.process (block);

        // Sample k gets the gain 1 - k/n, so for n = 4 the gains are 1, 0.75, 0.5 and 0.25. The
        // target itself is first heard in the next block, which must then be exactly zero.
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR (block.getSample (ch, k), 1.0 - (double) k / n, 1e-12) << "channel " << ch << " sample " << k;

        EXPECT_NEAR (block.getSample (0, n - 1), 1.0 / n, 1e-12);
        EXPECT_GT (block.getSample (0, n - 1), 0.0);
        EXPECT_EQ (gain.current.load(), 0.0);

        auto next = filled (2, n, [] (int, int) { return 1.0; });
        gain.process (next);

        for (int k = 0; k < n; ++k)
            EXPECT_EQ (next.getSample (1, k), 0.0);
    }
}

TEST (RampedGain, RampsBetweenArbitraryGains)
{
    RampedGain gain;
    // Sets target and current together, so the ramp starts at 0.5 and not at the initial 1. Over
    // 10 samples the step is (2 - 0.5) / 10 = 0.15, and the last sample has a gain of 1.85.
    gain.setImmediate (0.5f);
    gain.setTarget (2.0f);

    auto block = filled (1, 10, [] (int, int) { return -2.0; });
    gain.process (block);

    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR (block.getSample (0, k), -2.0 * (0.5 + k * 0.15), 1e-12);

    // The ramp has arrived: the next block is a constant gain of 2.
    auto next = filled (1, 10, [] (int, int) { return -2.0; });
    gain.process (next);

    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (next.getSample (0, k), -4.0);
}

TEST (RampedGain, SetTargetDoesNotClamp)
{
    RampedGain gain;
    // Both values lie outside the 0 to 100 that setImmediate keeps to, and the target takes them
    // unchanged.
    gain.setTarget (250.0f);
    EXPECT_EQ (gain.target.load(), 250.0);
    gain.setTarget (-3.0f);
    EXPECT_EQ (gain.target.load(), -3.0);
}

TEST (RampedGain, SetImmediateClampsAndSkipsTheRamp)
{
    struct Case { float requested; double expected; };
    const Case cases[] = { { 250.0f, 100.0 }, { -1.0f, 0.0 }, { 0.25f, 0.25 }, { 100.0f, 100.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        RampedGain gain;
        gain.setImmediate (c.requested);
        EXPECT_EQ (gain.target.load(), c.expected);
        EXPECT_EQ (gain.current.load(), c.expected);

        // No sample is zero, so a ramp from the initial gain would show at once: with 0.25
        // requested, the first sample would still carry a gain of 1.
        auto block = filled (2, 32, [] (int ch, int i) { return 0.001 * (i + 1) * (ch + 1); });
        const auto original = block;
        gain.process (block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 32; ++i)
                EXPECT_DOUBLE_EQ (block.getSample (ch, i), original.getSample (ch, i) * c.expected);
    }
}

TEST (RampedGain, ClearedBufferIsLeftUntouchedButTheGainMovesOn)
{
    RampedGain gain;
    gain.setTarget (0.5f);

    juce::AudioBuffer<double> block (2, 16);
    block.clear();
    ASSERT_TRUE (block.hasBeenCleared());

    // Data behind the cleared flag (written without clearing the flag) must survive untouched.
    for (int ch = 0; ch < 2; ++ch)
    {
        // getWritePointer would drop the cleared flag and spoil the setup, so the samples are
        // written through the read pointer.
        auto* data = const_cast<double*> (block.getReadPointer (ch));

        for (int i = 0; i < 16; ++i)
            data[i] = 1.0;
    }

    gain.process (block);

    EXPECT_TRUE (block.hasBeenCleared());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (block.getReadPointer (ch)[i], 1.0);

    // The gain has arrived at its target although no sample was multiplied. A gain still at 1
    // would make the next audible block fade when it should start at 0.5.
    EXPECT_EQ (gain.current.load(), 0.5);

    // No ramp is left over for the next block.
    auto next = filled (1, 8, [] (int, int) { return 1.0; });
    gain.process (next);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (next.getSample (0, i), 0.5);
}

// A settled gain is the buffer's own gain step, bit for bit: a gain of exactly 1 leaves every sample
// (a not-a-number too), exactly 0 clears to +0 (no -0 or not-a-number from a product), and any other
// multiplies; a moving gain multiplies each sample by its step of the line.
TEST (RampedGain, GivesTheBitsOfTheBuffersGainStepAndOfItsLine)
{
    // 1.0000001f is stored as the nearest float above 1, so it must still multiply and not be
    // taken for unity.
    const float gains[] = { 1.0f, 0.0f, 0.5f, 1.0000001f, 2.0f, 100.0f, 1.0e-30f };
    // These are samples on which a shortcut and a product can differ: infinity times 0 is a
    // not-a-number where clearing gives +0, and -0.0 times 0 keeps its sign. The last one,
    // 1.0e-310, is below the normal range of a double.
    const double samples[] = { 0.25, -0.0, 0.0, -1.0e300, 1.0e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), -0.75, 1.0e-310 };
    constexpr int n = (int) std::size (samples);
    RampedGain gain;
    double current = 1.0;

    for (int round = 0; round < 3; ++round)
        for (const auto g : gains)
            for (const bool immediate : { true, false })
            {
                SCOPED_TRACE (g);

                if (immediate)
                    gain.setImmediate (g);
                else
                    gain.setTarget (g);

                // The second channel holds the negated samples, so zeros and infinities occur with
                // both signs.
                auto block = filled (2, n, [&samples] (int ch, int i) { return ch == 0 ? samples[i] : -samples[i]; });
                auto expected = block;
                const auto start = (double) (float) (immediate ? (double) g : current);
                const auto end = (double) (float) g;

                if (juce::approximatelyEqual (start, end))
                    expected.applyGain (start);
                else
                    for (int ch = 0; ch < 2; ++ch)
                        for (int k = 0; k < n; ++k)
                            expected.getWritePointer (ch)[k] *= start + k * ((end - start) / n);

                gain.process (block);
                current = g;

                for (int ch = 0; ch < 2; ++ch)
                    for (int k = 0; k < n; ++k)
                    {
                        const auto a = block.getSample (ch, k), b = expected.getSample (ch, k);
                        // An ordinary comparison would not do here: it takes -0 and +0 as equal
                        // and a not-a-number as different from itself.
                        EXPECT_TRUE (sameBits (a, b))
                            << "channel " << ch << ", sample " << k << ": " << a << " instead of " << b;
                    }
            }
}

TEST (RampedGain, HandlesEmptyBlocks)
{
    RampedGain gain;
    gain.setTarget (0.0f);
    // With no samples there is no line to walk, yet the gain must still reach its target, so that
    // the next real block does not begin with an outdated ramp.
    juce::AudioBuffer<double> empty (2, 0);
    gain.process (empty);
    EXPECT_EQ (gain.current.load(), 0.0);

    // The other empty shape: 16 samples long but without a channel to scale. The gain moves on
    // from 0 to 1 all the same.
    juce::AudioBuffer<double> noChannels (0, 16);
    gain.setTarget (1.0f);
    gain.process (noChannels);
    EXPECT_EQ (gain.current.load(), 1.0);
}

TEST (RampedGain, ProcessDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    RampedGain gain;
    auto block = filled (2, 512, [] (int, int) { return 1.0; });

    // Counting starts after the block has been built, so the buffer's own allocation stays out of
    // the result.
    ScopedAllocationCounter counter;
    // The three process calls take different paths: a ramp from 1 to 0.25, a settled gain of 0.25,
    // and a gain of 2 set without a ramp.
    gain.setTarget (0.25f);
    gain.process (block);
    gain.process (block);
    gain.setImmediate (2.0f);
    gain.process (block);
    EXPECT_EQ (counter.count(), 0);
}

//==================================================================================================
namespace
{
constexpr double rate = 44100.0;

// The phase shift per channel here and the offset per channel in the wet signal keep the channels
// distinct, so a swap of channels or of the two inputs changes the result.
double drySignal (int ch, int i) { return std::sin (2.0 * pi * 440.0 * i / rate + ch); }
double wetSignal (int ch, int i) { return 0.5 * std::cos (2.0 * pi * 1000.0 * i / rate) - 0.1 * ch; }

// Mixes `blocks` blocks of the two signals, as the owners do (copying the wet block into the stage's
// buffer first), and returns the last mixed block with the index of its first sample.
juce::AudioBuffer<double> runMix (DryWetStage& stage, int blockSize, int blocks, int& firstIndex,
                                  int channels = 2)
{
    juce::AudioBuffer<double> dry (channels, blockSize), wet (channels, blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        // Position of this block in the continuous signals. The caller needs it to compute
        // expected samples: after 20 blocks of 512 it is 19 * 512 = 9728.
        firstIndex = b * blockSize;
        const int offset = firstIndex;
        fill (dry, [offset] (int ch, int i) { return drySignal (ch, offset + i); });
        fill (wet, [offset] (int ch, int i) { return wetSignal (ch, offset + i); });
        // The copy also gives storedBuffer the size of the wet block, so both inputs of mix have
        // the same shape. The second argument keeps the existing memory when the block fits into
        // it.
        stage.storedBuffer.makeCopyOf (wet, true);
        stage.mix (dry);
    }

    return dry;
}
} // namespace

TEST (DryWetStage, MakeCreatesAStageWithItsBuffer)
{
    auto stage = makeDryWetStage();
    ASSERT_NE (stage, nullptr);
    // A new stage already has a buffer before prepare is called. prepare then resizes it to the
    // given block size and channel count, and leaves it silent.
    EXPECT_EQ (stage->storedBuffer.getNumChannels(), 2);
    EXPECT_EQ (stage->storedBuffer.getNumSamples(), 4096);

    stage->prepare ({ 48000.0, 256, 1 });
    EXPECT_EQ (stage->storedBuffer.getNumChannels(), 1);
    EXPECT_EQ (stage->storedBuffer.getNumSamples(), 256);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (stage->storedBuffer.getSample (0, i), 0.0);
}

TEST (DryWetStage, WetAmountSelectsDryOrProcessedAndClamps)
{
    // The amount is the weight of the block passed to mix, and the stored block gets the rest:
    // 0.25 gives a quarter of dry and three quarters of stored.
    struct Case { float wetAmount; double dryWeight; double wetWeight; };
    const Case cases[] = {
        { 1.0f, 1.0, 0.0 },   // dry block alone
        { 0.0f, 0.0, 1.0 },   // processed block alone
        { 1.5f, 1.0, 0.0 },   // clamped
        { -0.5f, 0.0, 1.0 },  // clamped
        { 0.25f, 0.25, 0.75 } // linear: wet proportion 1 - x
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wetAmount);
        auto stage = makeDryWetStage();
        stage->prepare ({ rate, 512, 2 });
        stage->setWetAmount (c.wetAmount);

        int first = 0;
        // 20 blocks are 10240 samples, while a 50 ms ramp at 44100 Hz takes 2205, so the last
        // block has constant weights.
        const auto out = runMix (*stage, 512, 20, first); // the mixer's 50 ms ramps have settled

        ASSERT_EQ (out.getNumChannels(), 2);
        ASSERT_EQ (out.getNumSamples(), 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                EXPECT_NEAR (out.getSample (ch, i),
                             c.dryWeight * drySignal (ch, first + i) + c.wetWeight * wetSignal (ch, first + i), 1e-12);
    }
}

TEST (DryWetStage, DefaultIsTheProcessedBlockAlone)
{
    auto stage = makeDryWetStage();
    stage->prepare ({ rate, 128, 2 });
    int first = 0;
    // One block is enough: with no wet amount set, the stored block must come through alone from
    // the first sample, without a ramp after prepare.
    const auto out = runMix (*stage, 128, 1, first);

    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (out.getSample (1, i), wetSignal (1, i), 1e-12);
}

TEST (DryWetStage, HalfLinearMixOfEqualBlocksIsUnchanged)
{
    auto stage = makeDryWetStage();
    stage->prepare ({ rate, 256, 2 });
    stage->setWetAmount (0.5f);

    juce::AudioBuffer<double> dry (2, 256);

    // Both inputs hold the same signal, so weights of 0.5 and 0.5 must give it back. Only the last
    // block, starting at 39 * 256 = 9984, is compared.
    for (int b = 0; b < 40; ++b)
    {
        const int offset = b * 256;
        fill (dry, [offset] (int ch, int i) { return drySignal (ch, offset + i); });
        stage->storedBuffer.makeCopyOf (dry, true);
        stage->mix (dry);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR (dry.getSample (ch, i), drySignal (ch, 39 * 256 + i), 1e-12);
}

TEST (DryWetStage, MixRulesWeighDryAndWet)
{
    struct Case { int rule; double dryWeight; double wetWeight; };
    // Sine of a quarter turn's half, about 0.7071, with a square of 0.5. At an amount of 0.5,
    // rules 2 and 5 therefore share one weight, and so do rules 0 and 4.
    const double s = std::sin (pi / 4.0);
    const Case cases[] = {
        { 0, 0.5, 0.5 },                          // linear
        { 1, 1.0, 1.0 },                          // balanced
        { 2, s, s },                              // sin3dB
        { 4, s * s, s * s },                      // sin6dB
        { 5, std::sqrt (0.5), std::sqrt (0.5) },  // squareRoot3dB
        { 99, 0.5, 0.5 },                         // not a rule: stays linear
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        auto stage = makeDryWetStage();
        // The rule is set before prepare, so the weights found below also show that prepare keeps
        // it.
        stage->setMixingRule (c.rule);
        stage->prepare ({ rate, 512, 2 });
        stage->setWetAmount (0.5f);

        int first = 0;
        const auto out = runMix (*stage, 512, 20, first);

        for (int i = 0; i < 512; i += 7)
            EXPECT_NEAR (out.getSample (0, i), c.dryWeight * drySignal (0, first + i) + c.wetWeight * wetSignal (0, first + i), 1e-12);
    }
}

TEST (DryWetStage, WetChangeIsRampedByTheMixer)
{
    auto stage = makeDryWetStage();
    stage->prepare ({ rate, 64, 1 });
    stage->setWetAmount (1.0f); // towards dry alone, from processed alone

    juce::AudioBuffer<double> dry (1, 64);
    // With silence as dry and ones as stored block, an output sample is the wet weight itself.
    // After 64 of 2205 steps that is 1 - 64 / 2205, about 0.97, which lies between the two bounds
    // below.
    dry.clear();
    stage->storedBuffer.setSize (1, 64, false, false, true);
    fill (stage->storedBuffer, [] (int, int) { return 1.0; });
    stage->mix (dry);

    // Wet weight moves from 1 towards 0 over 50 ms (2205 samples): after 64 samples it is still high.
    EXPECT_LT (dry.getSample (0, 63), 1.0);
    EXPECT_GT (dry.getSample (0, 63), 0.9);
}

TEST (DryWetStage, LongerBlocksThanPreparedAndOddShapesDoNotOverrun)
{
    auto stage = makeDryWetStage();
    stage->prepare ({ rate, 64, 2 });
    stage->setWetAmount (1.0f);

    int first = 0;
    // Blocks of 1000 samples go through a stage prepared for 64. Ten of them outlast the ramp of
    // 2205 samples, so the last must be the dry signal alone.
    const auto out = runMix (*stage, 1000, 10, first);

    for (int i = 0; i < 1000; ++i)
        EXPECT_NEAR (out.getSample (1, i), drySignal (1, first + i), 1e-12);

    // More channels than prepared: nothing outside the mixer's buffers is touched.
    juce::AudioBuffer<double> wide (4, 64);
    wide.clear();
    stage->storedBuffer.setSize (4, 64, false, false, false);
    // setSize does not clear the memory it gets here, so the new samples have no defined value
    // until this call.
    stage->storedBuffer.clear();
    stage->mix (wide);
    EXPECT_EQ (wide.getNumChannels(), 4);
}

TEST (DryWetStage, MixWorksBeforePrepare)
{
    auto stage = makeDryWetStage();
    stage->setWetAmount (0.0f);
    int first = 0;
    // Amount 0 asks for the stored block alone, and its 512 samples fit into the 4096 that a new
    // stage has room for.
    const auto out = runMix (*stage, 512, 2, first);

    for (int i = 0; i < 512; ++i)
        EXPECT_NEAR (out.getSample (0, i), wetSignal (0, first + i), 1e-12);
}

TEST (DryWetStage, MixDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    auto stage = makeDryWetStage();
    stage->prepare ({ rate, 512, 2 });
    // Buffers are created and filled before the counter starts, so only the stage's own work and
    // the copies into its buffer are counted.
    juce::AudioBuffer<double> dry (2, 512), wet (2, 512), shorter (2, 100);
    fill (dry, drySignal);
    fill (wet, wetSignal);
    fill (shorter, wetSignal);

    ScopedAllocationCounter counter;
    stage->setWetAmount (0.3f); // ramps are active while mixing
    stage->storedBuffer.makeCopyOf (wet, true);
    stage->mix (dry);
    stage->storedBuffer.makeCopyOf (shorter, true); // a shorter block keeps the allocation
    // The dry block must shrink along with the stored one. The last argument makes it keep its
    // memory, as a new allocation here would be counted too.
    dry.setSize (2, 100, false, false, true);
    stage->mix (dry);
    EXPECT_EQ (counter.count(), 0);
}
