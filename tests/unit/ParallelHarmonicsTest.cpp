/*
 * Compares ParallelHarmonics with a plain model that works one sample at a time and demands the
 * same bits from both. Random lengths, contents and amounts drive the real class through its
 * different ways of handling a block, while the model takes the same way for every sample. Both
 * sides therefore need the same curves, low cut, preparation and amounts before a block is
 * processed, because glides run on from one block to the next. Two smaller tests cover equal
 * amounts, which must leave the signal unchanged, and processing without allocation.
 */
#include "dsp/ParallelHarmonics.h"
#include "support/AllocationCounter.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// The harmonics written out sample by sample: each sample of each channel through the driven
// pair and through the reference pair, and the difference times the gain added to it.
class SampleBySampleHarmonics
{
public:
    explicit SampleBySampleHarmonics (stk::DSPHost* host)
        : cubicDriven (host), sineDriven (host), cubicReference (host), sineReference (host)
    {
        // A driven saturator and its reference share a curve, so they differ by their amounts
        // alone and cancel when these are equal.
        cubicDriven.setCurve (0);
        cubicReference.setCurve (0);
        sineDriven.setCurve (1);
        sineReference.setCurve (1);
    }

    void process (juce::AudioBuffer<double>& buffer, float gain)
    {
        // Samples form the outer loop, so all channels of one instant are done before any
        // saturator sees the next. Swapping the loops would change the order of calls on
        // saturators that are shared by the channels.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto x = buffer.getSample (c, i);
                auto d = x, r = x;
                // Each call replaces its argument, so the sine stage receives the output of the
                // cubic one; the order matters because the curves are not linear.
                cubicDriven.processSample (d, c);
                sineDriven.processSample (d, c);
                cubicReference.processSample (r, c);
                sineReference.processSample (r, c);
                // With x = 0.5, d = 0.48, r = 0.49 and a gain of 0.5 the result is 0.495. The
                // grouping is part of the expectation: the same sum arranged differently could
                // round to other bits.
                buffer.setSample (c, i, x + (d - r) * gain);
            }
    }

    K_518 cubicDriven, sineDriven, cubicReference, sineReference;
};

// Blocks of random length and content: program material, silence, huge values and, now and then,
// a sample that is not finite.
juce::AudioBuffer<double> randomBlock (std::mt19937& random, int numChannels, int length)
{
    juce::AudioBuffer<double> block (numChannels, length);
    // Drawn once for the block: 0 makes it silent, 1 scales it to as much as 1500 either way, and
    // the other eight leave it between -1.5 and 1.5.
    const auto kind = std::uniform_int_distribution<int> (0, 9) (random);
    std::uniform_real_distribution<double> level (-1.5, 1.5);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
        {
            auto x = kind == 0 ? 0.0 : level (random);

            if (kind == 1)
                x *= 1.0e3;

            // Four of 401 outcomes replace the sample, so about one in a hundred is odd, even in a
            // silent block.
            const auto oddOne = std::uniform_int_distribution<int> (0, 400) (random);

            if (oddOne == 0)
                x = std::numeric_limits<double>::quiet_NaN();
            else if (oddOne == 1)
                x = -std::numeric_limits<double>::infinity();
            else if (oddOne == 2)
                x = 3.0e300;
            else if (oddOne == 3)
                x = -0.0;

            block.setSample (c, i, x);
        }

    return block;
}
} // namespace

TEST (ParallelHarmonicsTest, EveryBlockGivesExactlyWhatSampleBySampleProcessingGives)
{
    // Settings that change, repeat and return (some glide, some jump, some switch a saturator off)
    // over blocks of every short and long length, so that every way through the block is taken.
    struct Case { const char* name; int channels; bool glides; };
    const Case cases[] = { { "stereo, amounts jump", 2, false }, { "stereo, amounts glide", 2, true },
                           { "mono", 1, true }, { "three channels", 3, false } };
    const juce::dsp::ProcessSpec spec { 2000.0, 256, 2 };

    for (const auto& c : cases)
    {
        stk::DSPHost host;
        ParallelHarmonics harmonics (&host);
        SampleBySampleHarmonics expected (&host);
        harmonics.prepare ({ spec.sampleRate, spec.maximumBlockSize, (juce::uint32) c.channels });
        harmonics.setLowCut (20.0f);

        // The model's saturators have to be given the low cut directly, while the real ones get it
        // through their owner.
        for (auto* s : { &expected.cubicDriven, &expected.sineDriven, &expected.cubicReference, &expected.sineReference })
            s->setLowCut (20.0f);

        // A saturator the engine never prepares takes each amount at once; prepared, it glides.
        if (c.glides)
            for (auto* s : { harmonics.cubicDriven.get(), harmonics.sineDriven.get(), harmonics.cubicReference.get(),
                             harmonics.sineReference.get(), &expected.cubicDriven, &expected.sineDriven,
                             &expected.cubicReference, &expected.sineReference })
                s->prepare (spec);

        // The fixed seed lets a failing block number be found again, and each case starts the
        // sequence afresh.
        std::mt19937 random (1234);
        const float amounts[] = { 0.02f, 0.025f, 0.3f, 0.0f, 0.9f };
        float cubicAmount = 0.02f, sineAmount = 0.025f, drive = 0.5f;
        int blocksWithLanes = 0;

        for (int block = 0; block < 3000; ++block)
        {
            // Happens about once in 61 blocks, some 49 times in a run, which leaves glides time to
            // end and settled stretches in between.
            if (std::uniform_int_distribution<int> (0, 60) (random) == 0)
            {
                cubicAmount = amounts[std::uniform_int_distribution<int> (0, 4) (random)];
                sineAmount = amounts[std::uniform_int_distribution<int> (0, 4) (random)];
                drive = std::uniform_int_distribution<int> (0, 4) (random) * 0.25f;
                harmonics.gain = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
            }

            // Called for every block, changed or not, so repeated settings are covered too. The
            // model then copies the resulting amounts instead of deriving them, so this test
            // judges the processing and not the formula behind the drive.
            harmonics.setDrive (cubicAmount, sineAmount, drive);
            expected.cubicReference.setAmount (harmonics.cubicReference->amount);
            expected.sineReference.setAmount (harmonics.sineReference->amount);
            expected.cubicDriven.setAmount (harmonics.cubicDriven->amount);
            expected.sineDriven.setAmount (harmonics.sineDriven->amount);

            // Has to be read between setting the amounts and processing, since processing moves a
            // glide on.
            const auto settled = ! harmonics.cubicDriven->isGliding() && ! harmonics.sineDriven->isGliding()
                                 && ! harmonics.cubicReference->isGliding() && ! harmonics.sineReference->isGliding();
            blocksWithLanes += settled && cubicAmount > 0.0f && sineAmount > 0.0f ? 1 : 0;

            // Three blocks in four have 1 to 19 samples, where short remainders matter most; the
            // rest reach up to 256.
            const auto length = std::uniform_int_distribution<int> (0, 3) (random) == 0 ? std::uniform_int_distribution<int> (1, 256) (random)
                                                                                         : std::uniform_int_distribution<int> (1, 19) (random);
            auto buffer = randomBlock (random, c.channels, length);
            auto reference = buffer;
            harmonics.process (buffer);
            expected.process (reference, harmonics.gain);

            // An ordinary comparison would not do: NaN is unequal to itself, and 0.0 equals -0.0
            // although the bits differ.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (sameBits (buffer.getSample (ch, i), reference.getSample (ch, i)))
                        << c.name << ", block " << block << ", channel " << ch << ", sample " << i << ": "
                        << buffer.getSample (ch, i) << " instead of " << reference.getSample (ch, i);
        }

        // Makes sure the run was worth something: over a third of the 3000 blocks must have been
        // settled with both amounts above zero.
        EXPECT_GT (blocksWithLanes, 1000) << c.name;
    }
}

TEST (ParallelHarmonicsTest, EqualAmountsAddNothing)
{
    stk::DSPHost host;
    ParallelHarmonics harmonics (&host);
    harmonics.prepare ({ 48000.0, 64, 2 });
    // A drive of 0 gives the driven pair the amounts of the reference pair, so d - r is exactly
    // zero and the input comes back unchanged whatever the gain.
    harmonics.setDrive (0.3f, 0.4f, 0.0f);

    juce::AudioBuffer<double> buffer (2, 64);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, 0.8 * std::sin (0.1 * (i + 7 * c)));

    auto input = buffer;
    harmonics.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ", " << i;
}

TEST (ParallelHarmonicsTest, ProcessDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    stk::DSPHost host;
    ParallelHarmonics harmonics (&host);
    harmonics.prepare ({ 48000.0, 64, 2 });
    harmonics.setDrive (0.02f, 0.025f, 0.5f);
    juce::AudioBuffer<double> buffer (2, 64);
    buffer.clear();
    buffer.setSample (1, 3, 0.7);

    ScopedAllocationCounter counter;

    // The lone non-zero sample at index 3 falls inside the blocks of 64 and 16, while those of 1
    // and 3 samples hold none of it.
    for (const int length : { 64, 1, 16, 3 })
    {
        juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), 2, length);
        harmonics.process (block);
    }

    EXPECT_EQ (counter.count(), 0);
}
