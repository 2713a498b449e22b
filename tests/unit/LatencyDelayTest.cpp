/*
 * Feeds a numbered signal through a delay line in blocks of many lengths and demands that the
 * output equal the input a fixed number of samples earlier, with no tolerance. A shared helper
 * makes the blocks and predicts the output from a position that starts at 0 on each call, so a
 * delay above 0 must start from a silent ring. Other tests run two delays side by side to show
 * that separate writing and reading, or reading into a second buffer, match processing in place. A
 * delay in samples is set after prepare, which does not keep it; one in seconds may come first.
 */
#include "dsp/LatencyDelay.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Sample n of channel ch of the test signal: never 0, different on every channel.
double testSignal (int ch, long n) { return (double) (n + 1) + 0.25 * ch; }

// Runs consecutive blocks of the given lengths through the delay and checks that every output
// sample is the input `delay` samples earlier (0 before the signal starts).
void expectExactDelay (LatencyDelay& delay, int delaySamples, int channels, const std::vector<int>& lengths)
{
    // Counts samples over all blocks of this call, so the expected signal runs on across block
    // borders, where a wrong ring index would show.
    long position = 0;

    for (const int n : lengths)
    {
        juce::AudioBuffer<double> block (channels, n);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, testSignal (ch, position + i));

        delay.process (block);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                // Negative while the delay is still filling. With a delay of 48 and a block that
                // starts at position 512, output 0 comes from source 464, which is 465.0 on
                // channel 0 and 465.25 on channel 1.
                const long source = position + i - delaySamples;
                const double expected = source < 0 ? 0.0 : testSignal (ch, source);
                // Exact comparison works because the test values are multiples of 0.25 that a
                // double holds without rounding. A failure leaves this helper only; the calling
                // test goes on.
                ASSERT_EQ (block.getSample (ch, i), expected)
                    << "block length " << n << ", channel " << ch << ", output sample " << position + i;
            }

        position += n;
    }
}

const juce::dsp::ProcessSpec stereo512 { 44100.0, 512, 2 };
} // namespace

TEST (LatencyDelay, StartsBypassedWithoutStorage)
{
    LatencyDelay delay;
    EXPECT_TRUE (delay.isBypassed());
    EXPECT_EQ (delay.getDelaySamples(), 0.0f);

    // Processing is allowed before any prepare: the single 1.0 must come back at index 3, where it
    // went in.
    juce::AudioBuffer<double> block (2, 64);
    block.clear();
    block.setSample (0, 3, 1.0);
    delay.process (block);
    EXPECT_EQ (block.getSample (0, 3), 1.0);
}

TEST (LatencyDelay, DelayInSecondsIsTruncatedAtTheRate)
{
    struct Case { double rate; int expected; };
    // 0.0011 s is 48.51 samples at 44100 Hz, 52.8 at 48000 Hz and 105.6 at 96000 Hz. Rounding to
    // nearest would give 49, 53 and 106, so each rate tells truncation from rounding.
    const Case cases[] = { { 44100.0, 48 }, { 48000.0, 52 }, { 96000.0, 105 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        LatencyDelay delay;
        delay.prepare ({ c.rate, 512, 2 });
        delay.setDelaySeconds (0.0011f);
        EXPECT_EQ (delay.getDelaySamples(), (float) c.expected);
        EXPECT_FALSE (delay.isBypassed());
        expectExactDelay (delay, c.expected, 2, { 512, 512, 100 });

        // Seconds set before any ProcessSpec is known: preparing computes the samples from the new rate.
        LatencyDelay early;
        early.setDelaySeconds (0.0011f);
        early.prepare ({ c.rate, 256, 1 });
        EXPECT_EQ (early.getDelaySamples(), (float) c.expected);
        EXPECT_FALSE (early.isBypassed());
        expectExactDelay (early, c.expected, 1, { 256, 256 });
    }
}

TEST (LatencyDelay, DelayOf480WithBlocksOf512)
{
    LatencyDelay delay;
    delay.prepare (stereo512);
    delay.setDelaySamples (480);
    ASSERT_FALSE (delay.isBypassed());

    juce::AudioBuffer<double> block (2, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            block.setSample (ch, i, testSignal (ch, i));

    // The delay is shorter than the block, so 32 input samples return within the same call: output
    // 480 is input 0 and output 511 is input 31. The start of the block has to be stored before
    // zeros overwrite it.
    delay.process (block);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (block.getSample (ch, i), 0.0) << i;

        for (int i = 480; i < 512; ++i)
            ASSERT_EQ (block.getSample (ch, i), testSignal (ch, i - 480)) << i;
    }
}

TEST (LatencyDelay, VaryingBlockLengthsKeepTheDelayExact)
{
    // The lengths include 0 and 1 and add up to 4256 samples, with none above the 512 that
    // stereo512 announces.
    const std::vector<int> lengths { 512, 1, 37, 511, 0, 300, 512, 2, 256, 499, 512, 13, 512, 512, 77 };

    // 1000 is longer than any block here: input 0 comes out at position 1000, in the fourth block,
    // which covers 550 to 1060. The delay therefore has to survive several calls.
    for (const int d : { 0, 1, 48, 480, 1000 })
    {
        SCOPED_TRACE (d);
        LatencyDelay delay;
        delay.prepare (stereo512);
        delay.setDelaySamples (5); // unbypassed
        // This overload leaves the bypass switch alone, so the call above is what turns it off.
        // With d = 0 the one-argument form would switch bypass on instead.
        delay.setDelaySamples (stereo512, d);
        ASSERT_FALSE (delay.isBypassed());
        EXPECT_EQ (delay.getDelaySamples(), (float) d);
        expectExactDelay (delay, d, 2, lengths);
    }
}

// A delay of 0 with bypass off is a state of its own. The overload with a spec reaches it, whereas
// setDelaySamples (0) would bypass.
TEST (LatencyDelay, ZeroDelayReturnsTheBlockUnchanged)
{
    LatencyDelay delay;
    delay.prepare (stereo512);
    delay.setDelaySamples (10);
    delay.setDelaySamples (stereo512, 0);
    ASSERT_FALSE (delay.isBypassed());
    expectExactDelay (delay, 0, 2, { 512, 100, 512 });
}

// The one-argument setters derive bypass from the value: above 0 turns it off, 0 or less turns it
// on. prepare and the overload with a spec change the delay but keep the switch. Negative values
// give a delay of 0.
TEST (LatencyDelay, BypassRulesOfTheSetDelayOperations)
{
    struct Case
    {
        const char* name;
        bool startBypassed;
        std::function<void (LatencyDelay&)> action;
        bool expectBypassed;
        int expectDelay;
    };

    // 0.005 s at 44100 Hz is 220.5 samples, truncated to 220. The row that prepares with bypass
    // off starts from 1 sample and still expects 0, because prepare works the delay out from the
    // seconds, which no call has set there.
    const std::vector<Case> cases {
        { "seconds > 0 unbypasses", true, [] (LatencyDelay& d) { d.setDelaySeconds (0.005f); }, false, 220 },
        { "seconds 0 bypasses", false, [] (LatencyDelay& d) { d.setDelaySeconds (0.0f); }, true, 0 },
        { "negative seconds bypass", false, [] (LatencyDelay& d) { d.setDelaySeconds (-1.0f); }, true, 0 },
        { "samples 0 bypass", false, [] (LatencyDelay& d) { d.setDelaySamples (0); }, true, 0 },
        { "negative samples bypass", false, [] (LatencyDelay& d) { d.setDelaySamples (-7); }, true, 0 },
        { "samples > 0 unbypass", true, [] (LatencyDelay& d) { d.setDelaySamples (64); }, false, 64 },
        { "spec and samples keep bypass on", true, [] (LatencyDelay& d) { d.setDelaySamples (stereo512, 64); }, true, 64 },
        { "spec and samples keep bypass off", false, [] (LatencyDelay& d) { d.setDelaySamples (stereo512, 64); }, false, 64 },
        { "spec and 0 samples keep bypass off", false, [] (LatencyDelay& d) { d.setDelaySamples (stereo512, 0); }, false, 0 },
        { "spec and negative samples: delay 0", false, [] (LatencyDelay& d) { d.setDelaySamples (stereo512, -5); }, false, 0 },
        { "prepare keeps bypass off", false, [] (LatencyDelay& d) { d.prepare (stereo512); }, false, 0 },
        { "prepare keeps bypass on", true, [] (LatencyDelay& d) { d.prepare (stereo512); }, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LatencyDelay delay;
        delay.prepare (stereo512);
        // Reaches the start state through the setter's own rule: 0 bypasses, and 1 is the smallest
        // delay that does not.
        delay.setDelaySamples (c.startBypassed ? 0 : 1);
        ASSERT_EQ (delay.isBypassed(), c.startBypassed);

        c.action (delay);

        EXPECT_EQ (delay.isBypassed(), c.expectBypassed);
        EXPECT_EQ (delay.getDelaySamples(), (float) c.expectDelay);

        // The audio agrees: bypassed leaves the block as it is, otherwise the delay is exact.
        if (c.expectBypassed)
            expectExactDelay (delay, 0, 2, { 512, 512 });
        else
            expectExactDelay (delay, c.expectDelay, 2, { 512, 300, 512 });
    }
}

// The helper restarts its signal at position 0 and expects 100 zeros first. After 1024 samples the
// last 100 inputs on channel 0 are 925 to 1024, and any of them left in the ring would appear in
// place of those zeros.
TEST (LatencyDelay, ResizingClearsTheRing)
{
    LatencyDelay delay;
    delay.prepare (stereo512);
    delay.setDelaySamples (100);
    expectExactDelay (delay, 100, 2, { 512, 512 });

    delay.setDelaySamples (100); // same delay, new sizing: what the ring held is dropped
    expectExactDelay (delay, 100, 2, { 512 });
}

// The write must come before the read: with a delay of 200 and a block of 512, output 200 is input
// 0 of the same block, and readBlock replaces what y held.
TEST (LatencyDelay, WriteThenReadEqualsProcess)
{
    LatencyDelay a, b;

    for (auto* d : { &a, &b })
    {
        d->prepare (stereo512);
        d->setDelaySamples (200);
    }

    long position = 0;

    for (const int n : { 512, 100, 333, 512, 7 })
    {
        juce::AudioBuffer<double> x (2, n), y (2, n);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                x.setSample (ch, i, testSignal (ch, position + i));

        // Copied before a.process runs, since that call overwrites x with the delayed signal.
        y.makeCopyOf (x);
        a.process (x);
        b.writeBlock (y);
        b.readBlock (y);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (y.getSample (ch, i), x.getSample (ch, i));

        position += n;
    }
}

// The owner feeds the delay on every block and reads it only on some: a block read into a second
// buffer, and a fed block that is not read, must leave the ring as processing a copy in place does.
TEST (LatencyDelay, ProcessIntoAnotherBufferAndFeedingEqualProcessingACopy)
{
    struct Case { const char* name; juce::dsp::ProcessSpec spec; int delay; int channels; };
    // The ring with one channel leaves channels 1 and 2 to be carried over undelayed, the maximum
    // of 64 is exceeded by blocks of up to 512, and the delay of 0 switches bypass on.
    const Case cases[] = {
        { "stereo", stereo512, 200, 2 },
        { "more channels than the ring", { 44100.0, 512, 1 }, 50, 3 },
        { "blocks longer than the maximum", { 44100.0, 64, 2 }, 48, 2 },
        { "bypassed", stereo512, 0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LatencyDelay inPlace, into;

        for (auto* d : { &inPlace, &into })
        {
            d->prepare (c.spec);
            d->setDelaySamples (c.delay);
        }

        long position = 0;
        int blockIndex = 0;
        // Starts longer than any block below, so process has to set the size to that of its input,
        // which the test checks against n.
        juce::AudioBuffer<double> output (c.channels, 1024);

        for (const int n : { 512, 100, 333, 512, 7, 1, 1, 64, 300, 512, 5 })
        {
            juce::AudioBuffer<double> x (c.channels, n);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    x.setSample (ch, i, testSignal (ch, position + i));

            // Keeps the undelayed samples for the second delay, because the next call replaces the
            // contents of x.
            const auto input = x;
            inPlace.process (x);

            // Blocks 1, 4, 7 and 10 are fed without a read. A wrong feed shows up in a later read:
            // in the stereo case block 1 covers positions 512 to 611, and with a delay of 200 its
            // first sample comes out at 712, inside block 2.
            if (blockIndex++ % 3 == 1)
            {
                into.feed (input);
            }
            else
            {
                into.process (input, output);
                ASSERT_EQ (output.getNumChannels(), c.channels);
                ASSERT_EQ (output.getNumSamples(), n);

                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (output.getSample (ch, i), x.getSample (ch, i)) << "block at " << position << ", channel " << ch;
            }

            // Both feed and the process with two buffers must leave their input as it was, in the
            // bypassed case too.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (input.getSample (ch, i), testSignal (ch, position + i));

            position += n;
        }
    }
}

TEST (LatencyDelay, ChannelsBeyondTheRingAreLeftUntouched)
{
    LatencyDelay delay;
    delay.prepare ({ 44100.0, 512, 1 });
    delay.setDelaySamples (50);

    juce::AudioBuffer<double> block (3, 512);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 512; ++i)
            block.setSample (ch, i, testSignal (ch, i));

    delay.process (block);

    // Channel 0 is the one the ring has room for: zeros up to index 49, then the first input
    // sample at 50.
    EXPECT_EQ (block.getSample (0, 49), 0.0);
    EXPECT_EQ (block.getSample (0, 50), testSignal (0, 0));

    for (int ch = 1; ch < 3; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (block.getSample (ch, i), testSignal (ch, i));

    // Fewer channels than the ring has: the channels present are delayed.
    LatencyDelay wide;
    wide.prepare (stereo512);
    wide.setDelaySamples (50);
    expectExactDelay (wide, 50, 1, { 512, 200 });
}

TEST (LatencyDelay, BlocksLongerThanTheMaximumKeepTheDelayExact)
{
    LatencyDelay delay;
    delay.prepare ({ 44100.0, 64, 2 });
    delay.setDelaySamples (48);
    // Blocks of 1000 and 337 samples arrive although the spec announces 64. Neither is a multiple
    // of 64 (1000 is 15 * 64 + 40), so handling them in pieces of 64 would leave a remainder that
    // must also be delayed exactly.
    expectExactDelay (delay, 48, 2, { 64, 1000, 3, 64 * 5 + 17, 64 });
}

TEST (LatencyDelay, UnsizedOrEmptyInputDoesNotCrash)
{
    // Unbypassed before any spec: no storage, so the block passes as it is.
    LatencyDelay unsized;
    unsized.setDelaySamples (10);
    EXPECT_FALSE (unsized.isBypassed());
    expectExactDelay (unsized, 0, 2, { 64, 1 });

    LatencyDelay seconds;
    seconds.setDelaySeconds (0.0011f); // the default rate gives 48 samples
    EXPECT_EQ (seconds.getDelaySamples(), 48.0f);

    LatencyDelay delay;
    delay.prepare (stereo512);
    delay.setDelaySamples (20);
    juce::AudioBuffer<double> empty (2, 0), noChannels (0, 64);
    // A block without samples or without channels must not disturb the delay: the check after
    // these calls still wants 20 zeros and then the signal from its start.
    delay.process (empty);
    delay.process (noChannels);
    delay.readBlock (empty);
    delay.writeBlock (noChannels);
    expectExactDelay (delay, 20, 2, { 512 });
}

TEST (LatencyDelay, ProcessDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    LatencyDelay delay;
    delay.prepare (stereo512);
    delay.setDelaySamples (480);
    juce::AudioBuffer<double> block (2, 512), longBlock (2, 2000), output (2, 512);
    block.clear();
    longBlock.clear();

    // Counting starts after the sizing and the buffers, which may allocate. longBlock exceeds the
    // announced 512 on purpose, and output already has the size of block, so process has no need
    // to grow it.
    ScopedAllocationCounter counter;
    delay.process (block);
    delay.process (longBlock);
    delay.process (block, output);
    delay.feed (longBlock);
    delay.writeBlock (block);
    delay.readBlock (block);
    EXPECT_EQ (counter.count(), 0);
}
