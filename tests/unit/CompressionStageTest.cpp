#include "dsp/CompressionStage.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int maxBlock = 256;

void setUp (CompressionStage& stage, juce::int64 seed)
{
    stage.setCurves();
    stage.prepare ({ 44100.0, (juce::uint32) maxBlock, 2 });
    stage.compressor->thresholdDb = -30.0;
    stage.compressor->ratio = 8.0;
    stage.compressor->floorDb = 50.0;
    stage.compressor->attackMs = 0.5;
    stage.compressor->releaseMs = 20.0;
    stage.compressor->update();
    stage.jitterRandom.setSeed (seed);
}

// The stage's gain-reduction saturation as its documentation reads, one sample at a time: the
// compressor's reduction d dB of the sample, one jitter draw t, then the cubic saturator at
// min (30, 0.75 d) (1 + t) % and the sine fold at min (50, 1.25 d) (1 + t) %, channel after channel.
void processSampleBySample (CompressionStage& stage, const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& wet)
{
    int floorReached = 0;

    for (int c = 0; c < wet.getNumChannels(); ++c)
    {
        for (int i = 0; i < wet.getNumSamples(); ++i)
        {
            auto sample = stage.compressor->processSample (c, key.getSample (c, i), wet.getSample (c, i), floorReached);
            const auto d = -stage.compressor->lastGainDb;
            const auto cubicShare = std::min (30.0f, 0.75f * d);
            const auto sineShare = std::min (50.0f, 1.25f * d);
            const auto t = (stage.jitterRandom.nextFloat() * 2.0f - 1.0f) * 0.01f;
            stage.cubic->setAmount ((cubicShare * t + cubicShare) / 100.0f);
            stage.sine->setAmount ((sineShare * t + sineShare) / 100.0f);
            stage.cubic->processSample (sample, c);
            stage.sine->processSample (sample, c);
            wet.setSample (c, i, sample);
        }
    }
}
} // namespace

TEST (CompressionStageTest, SaturatedReductionOfWholeBlocksIsSampleBySampleSaturationToTheBit)
{
    // Levels that come and go: silence (both saturators come to rest), a loud stretch the compressor
    // reduces by up to its floor, quiet stretches near the knee, a held loud tone, silence again, huge
    // values; in blocks of many lengths, so rests begin and end inside blocks and at their edges.
    stk::DSPHost host;
    CompressionStage byBlock (&host), bySample (&host);
    setUp (byBlock, 4321);
    setUp (bySample, 4321);

    juce::Random random (77);
    const double levels[] = { 0.0, 0.8, 0.003, 0.05, 0.0, 0.5, 0.0, 1.0e6, 0.02, 0.0, 0.033, 0.0316, 0.04, 0.9 };
    const int lengths[] = { 1, 16, 3, 256, 100, 255, 7, 2, 64, 17 };
    int block = 0;
    long compared = 0;
    int restsBegun = 0, restsEnded = 0;
    const auto atRest = [&] { return byBlock.cubic->isOffAtRest() && byBlock.sine->isOffAtRest(); };

    for (int stretch = 0; stretch < 40; ++stretch)
    {
        const auto level = levels[stretch % std::size (levels)];

        for (int done = 0; done < 6000; ++block)
        {
            const auto n = lengths[block % std::size (lengths)];
            juce::AudioBuffer<double> key (2, n), wet (2, n);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto tone = std::sin (0.05 * (done + i) + c);
                    key.setSample (c, i, level * (stretch % 3 == 0 ? tone : random.nextDouble() * 2.0 - 1.0));
                    wet.setSample (c, i, 0.7 * key.getSample (c, i) + 0.01 * level * (random.nextDouble() - 0.5));
                }

            auto expected = wet;
            const auto restedBefore = atRest();
            byBlock.process (key, wet, false, false, true);
            restsBegun += ! restedBefore && atRest() ? 1 : 0;
            restsEnded += restedBefore && ! atRest() ? 1 : 0;
            processSampleBySample (bySample, key, expected);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i, ++compared)
                    ASSERT_TRUE (sameBits (wet.getSample (c, i), expected.getSample (c, i)))
                        << "stretch " << stretch << ", block " << block << ", channel " << c << ", sample " << i << ": "
                        << wet.getSample (c, i) << " against " << expected.getSample (c, i);

            done += n;
        }

        ASSERT_EQ (byBlock.jitterRandom.getSeed(), bySample.jitterRandom.getSeed()) << "stretch " << stretch;
        ASSERT_EQ (byBlock.cubic->getAppliedAmount(), bySample.cubic->getAppliedAmount()) << "stretch " << stretch;
        ASSERT_EQ (byBlock.sine->getAppliedAmount(), bySample.sine->getAppliedAmount()) << "stretch " << stretch;
    }

    EXPECT_GT (compared, 400000);
    EXPECT_GT (restsBegun, 10);
    EXPECT_GT (restsEnded, 10);
    EXPECT_GT (bySample.cubic->getAppliedAmount(), 0.1) << "the last stretch is reduced and saturated";
}
