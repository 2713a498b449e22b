#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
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
} // namespace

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
