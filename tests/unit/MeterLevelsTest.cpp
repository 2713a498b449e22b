#include "core/NeedleLevel.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

// The needles the editor's meters show: each rises at once to the block's peak in dB (20 log10 of
// the largest magnitude, -100 for silence) and, between the meter timer's ticks, never falls.
namespace
{
double peakDb (const juce::AudioBuffer<double>& block, int channel)
{
    return juce::Decibels::gainToDecibels (block.getMagnitude (channel, 0, block.getNumSamples()), -100.0);
}

// Mostly levels that grow from block to block (so most blocks raise the needles), with silence and
// now and then a value whose square is not finite.
double randomSample (std::mt19937& random, double scale)
{
    std::uniform_real_distribution<double> level (-1.0, 1.0);

    switch (random() % 400)
    {
        case 0: return level (random) * 1.0e200;
        case 1: case 2: case 3: case 4: return 0.0;
        default: return level (random) * scale;
    }
}
// A meter's peak history as the meters describe it: the last block levels in dB (zeros after
// preparing), summed from the oldest in double precision, and held at the highest average until taken.
class HeldPeak
{
public:
    explicit HeldPeak (int length) : levels ((size_t) length, 0.0f) {}

    // The value a take after this block's level reads (the take lowers the hold to the floor).
    float takeAfter (double rms)
    {
        levels.pop_front();
        levels.push_back ((float) juce::Decibels::gainToDecibels (rms, -100.0));
        double sum = 0.0;

        for (const auto level : levels)
            sum += (double) level;

        return (float) juce::jmax (meterFloorDb, sum / (double) levels.size());
    }

private:
    static constexpr double meterFloorDb = -60.0;
    std::deque<float> levels;
};
} // namespace

// Each channel's peak lamp follows that channel's own block levels, in stereo and (both lamps on the
// one channel) in mono, at short and long blocks, the two channels at different levels or the same.
TEST (MeterLevels, HeldPeaksAverageEachChannelsOwnBlockLevels)
{
    const auto savedOption = PluginProcessor::ioRawInState.load();
    PluginProcessor::ioRawInState.store (0.0f); // the input meters read the block as received

    for (const int channels : { 2, 1 })
    {
        for (const int blockLength : { 1, 16, 512 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, blocks of " << blockLength);
            std::mt19937 random ((unsigned) (blockLength * channels));
            ProcessorHarness h;

            if (channels == 1)
            {
                juce::AudioProcessor::BusesLayout mono;
                mono.inputBuses.add (juce::AudioChannelSet::mono());
                mono.outputBuses.add (juce::AudioChannelSet::mono());
                h.processor->setBusesLayout (mono);
            }

            h.prepare (44100.0, blockLength);
            const auto length = ProcessorTestAccess (*h.processor).peakHistoryLength();
            std::vector<HeldPeak> input ((size_t) 2, HeldPeak (length)), output ((size_t) 2, HeldPeak (length));

            for (int b = 0; b < 300; ++b)
            {
                juce::AudioBuffer<double> block (channels, blockLength);
                const double scales[] = { 1.0e-3 * std::pow (1.05, b % 120), random() % 8 == 0 ? 0.0 : 3.0e-2 };

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockLength; ++i)
                        block.setSample (c, i, randomSample (random, scales[c]));

                // Now and then a mono source on both channels, or its mirror image.
                if (channels == 2 && random() % 4 == 0)
                    for (int i = 0; i < blockLength; ++i)
                        block.setSample (1, i, (random() % 2 == 0 ? 1.0 : -1.0) * block.getSample (0, i));

                const auto received = block;
                h.processor->processBlock (block, h.midi);

                for (int row = 0; row < 2; ++row)
                {
                    const auto channel = channels == 1 ? 0 : row;
                    const auto n = blockLength;
                    ASSERT_EQ (h.processor->takePeakLevel (false, row), input[(size_t) row].takeAfter (received.getRMSLevel (channel, 0, n)))
                        << "input, block " << b << ", row " << row;
                    ASSERT_EQ (h.processor->takePeakLevel (true, row), output[(size_t) row].takeAfter (block.getRMSLevel (channel, 0, n)))
                        << "output, block " << b << ", row " << row;
                }
            }
        }
    }

    PluginProcessor::ioRawInState.store (savedOption);
}

TEST (MeterLevels, NeedlesRiseToEachBlocksPeakAtEveryBlockLength)
{
    const auto savedOption = PluginProcessor::ioRawInState.load();
    PluginProcessor::ioRawInState.store (0.0f); // the input meters read the block as received

    for (const int blockLength : { 1, 2, 3, 16 })
    {
        SCOPED_TRACE (blockLength);
        std::mt19937 random ((unsigned) blockLength);
        ProcessorHarness h;
        h.prepare (44100.0, blockLength);
        juce::MidiBuffer midi;
        double needles[2][2] = { { -60.0, -60.0 }, { -60.0, -60.0 } };

        for (int b = 0; b < 3000; ++b)
        {
            if (b % 100 == 0)
            {
                // Preparing again puts the needles back on the floor.
                h.prepare (44100.0, blockLength);
                needles[0][0] = needles[0][1] = needles[1][0] = needles[1][1] = -60.0;
            }

            juce::AudioBuffer<double> block (2, blockLength);
            const auto scale = 1.0e-4 * std::pow (1.1, b % 100);

            for (int i = 0; i < blockLength; ++i)
            {
                const auto left = randomSample (random, scale);
                block.setSample (0, i, left);
                block.setSample (1, i, random() % 4 == 0 ? -left : randomSample (random, scale));
            }

            const auto input = block;
            h.processor->processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
            {
                needles[0][ch] = juce::jmax (needles[0][ch], peakDb (input, ch));
                needles[1][ch] = juce::jmax (needles[1][ch], peakDb (block, ch));
                ASSERT_EQ (h.processor->getMeterLevel (false, ch), (float) needles[0][ch]) << "input, block " << b << ", channel " << ch;
                ASSERT_EQ (h.processor->getMeterLevel (true, ch), (float) needles[1][ch]) << "output, block " << b << ", channel " << ch;
            }
        }
    }

    PluginProcessor::ioRawInState.store (savedOption);
}

// A block's peak right at the needle's value, a hair above or below it (by a few steps of the last
// bit, or by up to a few parts in a billion), while the needle also falls on the meter timer: each
// needle value must be the one of a needle given every block's level in dB.
TEST (MeterLevels, PeaksAtTheNeedlesEdgeRiseItExactlyWhileItFalls)
{
    const auto savedOption = PluginProcessor::ioRawInState.load();
    PluginProcessor::ioRawInState.store (0.0f);
    constexpr double rate = 44100.0;

    for (const int blockLength : { 2, 16 })
    {
        SCOPED_TRACE (blockLength);
        std::mt19937 random (100u + (unsigned) blockLength);
        ProcessorHarness h;
        h.prepare (rate, blockLength);
        ProcessorTestAccess access (*h.processor);
        juce::MidiBuffer midi;
        NeedleLevel expected[2];

        for (auto& needle : expected)
            needle.reset ((int) std::floor (2.0 * rate), -60.0);

        long rises = 0;

        for (int b = 0; b < 20000; ++b)
        {
            if (b % 7 == 6)
            {
                h.processor->timerCallback (17);

                for (auto& needle : expected)
                    needle.skip ((int) (rate * 0.1));
            }

            juce::AudioBuffer<double> block (2, blockLength);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto edge = std::pow (10.0, expected[ch].getCurrentValue() / 20.0);
                double peak;

                switch (random() % 6)
                {
                    case 0: peak = edge; break;
                    case 1: peak = edge * (1.0 + (double) ((int) (random() % 11u) - 5) * std::ldexp (1.0, -52)); break;
                    case 2: peak = edge * (1.0 + std::uniform_real_distribution<double> (-4.0e-9, 4.0e-9) (random)); break;
                    case 3: peak = random() % 50 == 0 ? 0.0 : edge * std::uniform_real_distribution<double> (0.5, 1.05) (random); break;
                    default: peak = edge * std::uniform_real_distribution<double> (0.9, 0.99999) (random); break;
                }

                for (int i = 0; i < blockLength; ++i)
                    block.setSample (ch, i, peak * std::uniform_real_distribution<double> (-0.9, 0.9) (random));

                block.setSample (ch, (int) (random() % (unsigned) blockLength), random() % 2 == 0 ? peak : -peak);
            }

            const auto input = block;
            h.processor->processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto level = peakDb (input, ch);

                if (level > expected[ch].getCurrentValue())
                {
                    expected[ch].rise (level);
                    ++rises;
                }
                else
                {
                    expected[ch].setTargetValue (-60.0);
                }

                ASSERT_EQ (access.inputNeedle (ch), expected[ch].getCurrentValue()) << "block " << b << ", channel " << ch;
            }
        }

        EXPECT_GT (rises, 2000);
    }

    PluginProcessor::ioRawInState.store (savedOption);
}
