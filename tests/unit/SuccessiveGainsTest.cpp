#include "dsp/SuccessiveGains.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

const std::vector<double> samples { 0.3, -0.7, 0.0, -0.0, 1.0e-310, -1.0e300, inf, -inf, notANumber, 1.0, -1.0, 0.125 };

void expectSameBlocks (const juce::AudioBuffer<double>& merged, const juce::AudioBuffer<double>& reference)
{
    ASSERT_EQ (merged.hasBeenCleared(), reference.hasBeenCleared());

    for (int c = 0; c < reference.getNumChannels(); ++c)
        for (int i = 0; i < reference.getNumSamples(); ++i)
            ASSERT_TRUE (sameBits (merged.getSample (c, i), reference.getSample (c, i)))
                << "channel " << c << ", sample " << i << ": " << merged.getSample (c, i) << " against "
                << reference.getSample (c, i);
}
} // namespace

// One pass with up to three gains must leave every sample, to the bit, as the gain calls in turn do,
// and the buffer's cleared mark as they leave it: over gains of 1, +0 and -0 (a clear, whose zeros
// are positive), negative, tiny, huge and non-finite, samples of every sign and kind, cleared buffers
// and lengths from none to beyond one vector.
TEST (SuccessiveGains, LeaveWhatTheGainCallsInTurnLeaveToTheBit)
{
    const std::vector<double> gains { 1.0, 0.0, -0.0, 0.5, -1.0, 1.2589254117941673, 3.0e-310, 1.0e300, inf, -inf, notANumber, 0.999999999 };
    juce::Random random (406);

    for (const auto first : gains)
        for (const auto second : gains)
            for (const auto third : gains)
                for (const int length : { 0, 1, 3, 16, 33 })
                    for (const bool cleared : { false, true })
                    {
                        SCOPED_TRACE (testing::Message() << "gains " << first << ", " << second << ", " << third
                                                         << "; " << length << " samples" << (cleared ? ", cleared" : ""));
                        const int channels = 1 + random.nextInt (3);
                        juce::AudioBuffer<double> merged (channels, length), reference (channels, length);

                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < length; ++i)
                                reference.setSample (c, i, samples[(size_t) random.nextInt ((int) samples.size())]);

                        if (cleared)
                            reference.clear();

                        merged.makeCopyOf (reference, true);
                        applySuccessiveGains (merged, first, second, third);

                        for (const auto gain : { first, second, third })
                            reference.applyGain (gain);

                        expectSameBlocks (merged, reference);
                    }
}

// Two ramped gains around a fixed one, in one pass or in turn, must leave what the two gains'
// own blocks and the fixed gain leave, and move both gains on as their own blocks do: over steady
// gains (0 and 1 among them), ramps of either or both, sudden steps and cleared buffers.
TEST (SuccessiveGains, RampedGainsLeaveWhatTheirOwnBlocksLeaveToTheBit)
{
    const float levels[] = { 1.0f, 0.0f, 0.5f, 2.0f, 1.0000001f, 100.0f, 1.0e-30f };
    const double trims[] = { 1.0, 0.0, 0.94, 1.0531 };
    std::mt19937 random (18u);
    RampedGain first, third, firstInTurn, thirdInTurn;
    RampedGain* const twins[][2] = { { &first, &firstInTurn }, { &third, &thirdInTurn } };

    for (int block = 0; block < 20000; ++block)
    {
        for (auto* pair : twins)
        {
            const auto level = levels[random() % std::size (levels)];

            switch (random() % 6)
            {
                case 0: pair[0]->setTarget (level); pair[1]->setTarget (level); break;
                case 1: pair[0]->setImmediate (level); pair[1]->setImmediate (level); break;
                default: break;
            }
        }

        const auto trim = trims[random() % std::size (trims)];
        const auto length = (int) (random() % 34u);
        juce::AudioBuffer<double> merged (2, length), reference (2, length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                reference.setSample (c, i, samples[random() % samples.size()]);

        if (random() % 10 == 0)
            reference.clear();

        merged.makeCopyOf (reference, true);
        applySuccessiveGains (merged, first.nextBlock(), trim, third.nextBlock());
        firstInTurn.process (reference);
        reference.applyGain (trim);
        thirdInTurn.process (reference);

        SCOPED_TRACE (block);
        expectSameBlocks (merged, reference);
        ASSERT_EQ (first.current.load(), firstInTurn.current.load());
        ASSERT_EQ (third.current.load(), thirdInTurn.current.load());
    }
}
