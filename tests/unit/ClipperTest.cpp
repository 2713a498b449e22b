/*
 * Pins down the transfer curve of MClipper by sending chosen samples through process(), which
 * works in place, and comparing the results with a formula written out in the tests. Positive
 * samples follow a quadratic knee into the threshold, while negative ones are only clamped. The
 * helper clipped() runs a list of samples as one stereo block and returns channel 0. Further tests
 * cover the starting values, very low thresholds, knees without width, odd buffer shapes and
 * settings changed between blocks.
 */
#include "dsp/MClipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Has no lower cut-off, so -100 dB gives 1e-5 and not 0. At -6 dB the result is about 0.501.
double dbToGain (double dB)
{
    return std::pow (10.0, dB / 20.0);
}

// Runs the samples through the clipper as one block on channel 0 (and a copy on channel 1).
std::vector<double> clipped (MClipper& clipper, const std::vector<double>& input)
{
    juce::AudioBuffer<double> buffer (2, (int) input.size());

    for (int i = 0; i < (int) input.size(); ++i)
    {
        buffer.setSample (0, i, input[(size_t) i]);
        buffer.setSample (1, i, input[(size_t) i]);
    }

    clipper.process (buffer);
    std::vector<double> out;

    for (int i = 0; i < (int) input.size(); ++i)
    {
        // The comparison is exact, so state carried from one channel into the next would show up
        // here.
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "channels are clipped alike";
        out.push_back (buffer.getSample (0, i));
    }

    return out;
}
} // namespace

TEST (MClipper, StartsAtZeroDecibelsWithATenDecibelSoftKnee)
{
    MClipper clipper;
    EXPECT_EQ (clipper.thresholdDb, 0.0);
    EXPECT_EQ (clipper.kneeDb, 10.0);
    EXPECT_TRUE (clipper.softKnee);
    EXPECT_EQ (clipper.spec.sampleRate, 44100.0);
    EXPECT_EQ (clipper.spec.maximumBlockSize, 512u);
    EXPECT_EQ (clipper.spec.numChannels, 2u);

    clipper.prepare ({ 96000.0, 64, 1 });
    EXPECT_EQ (clipper.spec.sampleRate, 96000.0);
    EXPECT_EQ (clipper.spec.maximumBlockSize, 64u);
    EXPECT_EQ (clipper.spec.numChannels, 1u);
}

TEST (MClipper, PositiveSamplesBendIntoTheThresholdAlongAQuadraticKnee)
{
    struct Setting
    {
        double thresholdDb, kneeDb;
    };

    for (const auto s : { Setting { -3.0, 3.0 }, Setting { 0.0, 10.0 }, Setting { -12.0, 6.0 } })
    {
        SCOPED_TRACE (testing::Message() << s.thresholdDb << " dB, knee " << s.kneeDb << " dB");
        // The knee is centred on the threshold in decibels. For -3 dB with a 3 dB knee it runs
        // from -4.5 dB (0.596) to -1.5 dB (0.841), with the limit at 0.708.
        const double limit = dbToGain (s.thresholdDb);
        const double lo = dbToGain (s.thresholdDb - s.kneeDb / 2.0);
        const double hi = dbToGain (s.thresholdDb + s.kneeDb / 2.0);

        MClipper clipper;
        clipper.setThreshold (s.thresholdDb);
        clipper.setKnee (s.kneeDb);

        // The values fall on, between and just outside the edges of the knee, then repeat on the
        // negative side. The checks after the loop pick samples by position, so a new value
        // belongs at the end.
        const std::vector<double> input { 0.0, 0.5 * lo, lo * 0.999, lo, (lo + limit) / 2.0, limit, (limit + hi) / 2.0,
                                          hi, hi * 1.001, 4.0, -0.5 * lo, -(lo + limit) / 2.0, -limit * 1.01, -4.0 };
        const auto out = clipped (clipper, input);

        for (size_t i = 0; i < input.size(); ++i)
        {
            const double x = input[i];
            double expected = std::clamp (x, -limit, limit);

            // As lo is above zero, negative samples never enter this branch and keep the clamped
            // value.
            if (x >= lo && x <= hi)
            {
                // The position t is measured in linear amplitude, not decibels. The curve starts
                // at lo for t = 0 and arrives at the limit with zero slope for t = 1. With -3 dB
                // and a 3 dB knee, input 0.7 gives t = 0.425 and an output of about 0.671.
                const double t = (x - lo) / (hi - lo);
                expected = lo + (limit - lo) * (2.0 * t - t * t);
            }

            EXPECT_NEAR (out[i], expected, 1e-6) << "input " << x;
        }

        EXPECT_EQ (out[1], input[1]) << "below the knee samples pass unchanged";
        EXPECT_NEAR (out[7], limit, 1e-6) << "the knee ends at the threshold";
        EXPECT_EQ (out[9], limit);
        EXPECT_EQ (out[11], input[11]) << "negative samples are only clamped";
        EXPECT_EQ (out[13], -limit);
    }
}

TEST (MClipper, DelayEffectSettingPassesUpToMinusFourAndAHalfDecibels)
{
    MClipper clipper;
    clipper.setThreshold (-3.0);
    clipper.setKnee (3.0);

    // The knee starts at 0.5957, so 0.595 must come back unchanged, while 0.7 is lowered although
    // it is still under the limit of 0.708. The mirrored -0.65 lies inside the knee's range by
    // size but passes, having no knee on its side.
    const auto out = clipped (clipper, { 0.3, 0.595, 0.7, 0.841, 0.9, -0.65, -0.9 });
    EXPECT_EQ (out[0], 0.3);
    EXPECT_EQ (out[1], 0.595);
    EXPECT_GT (out[2], 0.595);
    EXPECT_LT (out[2], 0.7);
    EXPECT_NEAR (out[3], 0.708, 1e-3);
    EXPECT_NEAR (out[4], 0.7079458, 1e-6);
    EXPECT_EQ (out[5], -0.65);
    EXPECT_NEAR (out[6], -0.7079458, 1e-6);
}

TEST (MClipper, ThresholdAtOrBelowMinusHundredDecibelsSilences)
{
    for (const double threshold : { -100.0, -140.0 })
    {
        MClipper clipper;
        clipper.setThreshold (threshold);

        // The inputs 1e-6 and 1e-5 do not exceed the 1e-5 that -100 dB converts to, so an ordinary
        // clamp would let them through. Zero output shows that the threshold is treated as
        // silence.
        for (const double y : clipped (clipper, { 1.0, 1.0e-6, 1.0e-5, -0.5, 1.0e6, 0.0 }))
            EXPECT_EQ (y, 0.0) << threshold;
    }
}

TEST (MClipper, WithoutAKneeItIsASymmetricHardClip)
{
    struct Case
    {
        bool softKnee;
        double kneeDb;
    };

    // A knee without width (or with its edges reversed) is not applied.
    for (const auto c : { Case { false, 10.0 }, Case { true, 0.0 }, Case { true, -6.0 }, Case { true, -100.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.softKnee << ", knee " << c.kneeDb);
        MClipper clipper;
        clipper.setThreshold (-6.0);
        clipper.setKnee (c.kneeDb);
        clipper.softKnee = c.softKnee;
        const double limit = dbToGain (-6.0);

        // The 0.45 tells the cases apart from a working knee: a 10 dB knee would start at -11 dB
        // (0.282) and bend it, yet here it has to stay exact.
        const std::vector<double> input { 0.2, 0.45, limit, 0.6, 3.0, -0.2, -0.45, -0.6, -3.0 };
        const auto out = clipped (clipper, input);

        for (size_t i = 0; i < input.size(); ++i)
            EXPECT_EQ (out[i], std::clamp (input[i], -limit, limit)) << "input " << input[i];
    }
}

TEST (MClipper, HandlesEveryChannelAndEmptyBlocks)
{
    MClipper clipper;
    clipper.setThreshold (-6.0);
    clipper.prepare ({ 48000.0, 16, 2 });

    juce::AudioBuffer<double> empty (2, 0);
    clipper.process (empty);

    // Five channels go in although prepare() announced two, so the channel count has to come from
    // the buffer.
    juce::AudioBuffer<double> buffer (5, 3);
    // A new AudioBuffer holds undefined samples, and only some of them are set below.
    buffer.clear();

    for (int ch = 0; ch < 5; ++ch)
        buffer.setSample (ch, 1, -2.0);

    // Infinity has to end at the limit too; put through the knee formula it would not give a
    // finite value.
    buffer.setSample (4, 2, std::numeric_limits<double>::infinity());
    clipper.process (buffer);

    for (int ch = 0; ch < 5; ++ch)
        EXPECT_EQ (buffer.getSample (ch, 1), -dbToGain (-6.0)) << "channel " << ch;

    EXPECT_EQ (buffer.getSample (4, 2), dbToGain (-6.0));
}

// Settings changed between blocks, by the setters or written directly, clip the very next block as a
// clipper that never had the old ones would.
TEST (MClipper, NewSettingsApplyFromTheNextBlock)
{
    struct Setting { double thresholdDb, kneeDb; bool direct; };
    // After the first two equal rows, each row changes one value: the threshold by setter, the
    // knee directly, the threshold directly, then the knee to zero by setter. Anything derived
    // from the settings and kept between blocks must therefore notice direct writes as well.
    const Setting settings[] = { { -6.0, 10.0, false }, { -6.0, 10.0, false }, { -12.0, 10.0, false },
                                 { -12.0, 4.0, true }, { -3.0, 4.0, true }, { -3.0, 0.0, false } };

    MClipper clipper;
    clipper.prepare ({ 44100.0, 64, 1 });

    for (const auto& s : settings)
    {
        if (s.direct)
        {
            clipper.thresholdDb = s.thresholdDb;
            clipper.kneeDb = s.kneeDb;
        }
        else
        {
            clipper.setThreshold (s.thresholdDb);
            clipper.setKnee (s.kneeDb);
        }

        MClipper fresh;
        fresh.prepare ({ 44100.0, 64, 1 });
        fresh.setThreshold (s.thresholdDb);
        fresh.setKnee (s.kneeDb);

        juce::AudioBuffer<double> block (1, 64), expected (1, 64);

        // The 64 samples span about one full sine period with peaks near 1.2, so both signs occur,
        // from below the knee to beyond the limit.
        for (int i = 0; i < 64; ++i)
            block.setSample (0, i, 1.2 * std::sin (0.1 * i));

        // The copy has to be taken before process() overwrites the block.
        expected.makeCopyOf (block);
        clipper.process (block);
        fresh.process (expected);

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (0, i), expected.getSample (0, i)) << s.thresholdDb << " dB, knee " << s.kneeDb << ", sample " << i;
    }
}
