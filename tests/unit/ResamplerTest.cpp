#include "dsp/DecimatingFir.h"
#include "dsp/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// With ratio 2 and order 80 a pass lags by 19.75 base-rate samples: the filter's centre lies 40
// raised-rate samples behind the newest, and each held pair stands for the instant of its first
// half plus a quarter of a base-rate sample.
constexpr double passDelay = 19.75;

// Channel c carries a cosine of its own frequency, phase and amplitude, at 44.1 kHz.
double testTone (int c, double n, double frequency)
{
    return (0.5 - 0.1 * c) * std::cos (2.0 * pi * frequency * (1.0 + 0.1 * c) * n / 44100.0 + 0.3 * c);
}

// What one pass makes of the test tone: delayed by passDelay and lowered by the hold's droop,
// cos (pi f / 2 fs); the filter is flat in its pass band.
double roundTripTone (int c, long n, double frequency)
{
    return std::cos (pi * frequency * (1.0 + 0.1 * c) / 88200.0) * testTone (c, (double) n - passDelay, frequency);
}

// Runs consecutive blocks of the given lengths (cycled until `total` samples) of the test tone
// through process and restore; returns the restored signal.
juce::AudioBuffer<double> roundTrip (Resampler& resampler, int channels, long total, const std::vector<int>& lengths,
                                     double frequency, int preparedMaximum = 512)
{
    juce::AudioBuffer<double> result (channels, (int) total);
    juce::AudioBuffer<double> raised (channels, 2 * preparedMaximum);
    long position = 0;

    for (size_t k = 0; position < total; ++k)
    {
        const int n = (int) std::min ((long) lengths[k % lengths.size()], total - position);
        juce::AudioBuffer<double> block (channels, n);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, testTone (c, (double) (position + i), frequency));

        resampler.process (block, raised);
        EXPECT_EQ (raised.getNumSamples(), 2 * n) << "block of " << n;
        resampler.restore (block, raised);

        for (int c = 0; c < channels; ++c)
            result.copyFrom (c, (int) position, block, c, 0, n);

        position += n;
    }

    return result;
}

// The level in dB of one frequency over [start, end), which should hold whole periods.
double toneDb (const juce::AudioBuffer<double>& buffer, int channel, double cyclesPerSample, int start, int end)
{
    std::complex<double> sum;

    for (int i = start; i < end; ++i)
        sum += buffer.getSample (channel, i) * std::polar (1.0, -2.0 * pi * cyclesPerSample * i);

    return 20.0 * std::log10 (2.0 * std::abs (sum) / (end - start) + 1.0e-30);
}
} // namespace

//==================================================================================================
TEST (Resampler, HoldRepeatsEveryInputSampleAcrossBlocks)
{
    Resampler resampler;
    resampler.prepare ({ 44100.0, 8, 2 });
    juce::AudioBuffer<double> raised (2, 16);

    struct Case { std::vector<double> input, held; };

    for (const auto& c : { Case { { 1, 2, 3 }, { 1, 1, 2, 2, 3, 3 } }, Case { { 4, 5 }, { 4, 4, 5, 5 } }, Case { { 6 }, { 6, 6 } } })
    {
        juce::AudioBuffer<double> block (1, (int) c.input.size());

        for (size_t i = 0; i < c.input.size(); ++i)
            block.setSample (0, (int) i, c.input[i]);

        // A mono block on a stereo preparation: the missing channel is held as silence.
        resampler.process (block, raised);
        ASSERT_EQ (raised.getNumChannels(), 2);
        ASSERT_EQ (raised.getNumSamples(), (int) c.held.size());

        for (size_t i = 0; i < c.held.size(); ++i)
        {
            EXPECT_EQ (raised.getSample (0, (int) i), c.held[i]) << "output " << i;
            EXPECT_EQ (raised.getSample (1, (int) i), 0.0) << "output " << i;
        }
    }
}

TEST (Resampler, HoldRoundsToSinglePrecisionAndLimitsToItsRange)
{
    Resampler resampler;
    resampler.prepare ({ 44100.0, 4, 1 });
    juce::AudioBuffer<double> block (1, 3), raised (1, 8);
    block.setSample (0, 0, 1.0 + 1.0e-12);
    block.setSample (0, 1, 1.0e300);
    block.setSample (0, 2, -1.0e300);
    resampler.process (block, raised);

    EXPECT_EQ (raised.getSample (0, 0), 1.0);
    EXPECT_EQ (raised.getSample (0, 2), (double) std::numeric_limits<float>::max());
    EXPECT_EQ (raised.getSample (0, 4), -(double) std::numeric_limits<float>::max());
}

TEST (Resampler, RoundTripReturnsTheInputDelayedByTwentySamples)
{
    // Odd and one-sample blocks carry the hold and filter states as whole blocks do.
    struct Case { double frequency; std::vector<int> blocks; };

    for (const auto& c : { Case { 0.0, { 512 } }, Case { 1000.0, { 512 } }, Case { 1000.0, { 37, 1, 200, 512 } },
                           Case { 8000.0, { 64 } }, Case { 15000.0, { 511, 3 } } })
    {
        Resampler resampler;
        resampler.prepare ({ 44100.0, 512, 2 });
        const auto output = roundTrip (resampler, 2, 4000, c.blocks, c.frequency);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 100; i < 4000; ++i)
                ASSERT_NEAR (output.getSample (ch, i), roundTripTone (ch, i, c.frequency), 2.0e-4)
                    << c.frequency << " Hz, first block " << c.blocks[0] << ", channel " << ch << ", sample " << i;
    }
}

TEST (Resampler, RestoreKeepsThePassBandAndRejectsWhatWouldAlias)
{
    // A raised-rate tone as a stage's distortion would leave it: up to 0.4 of the base rate it comes
    // back unchanged; from 0.55 of the base rate on (where it would fold to 0.45 and below) it is
    // gone by at least 80 dB.
    struct Case { double baseRateFraction; double minDb, maxDb; };

    for (const auto& c : { Case { 0.05, -0.01, 0.01 }, Case { 0.25, -0.01, 0.01 }, Case { 0.4, -0.01, 0.01 },
                           Case { 0.55, -400.0, -80.0 }, Case { 0.7, -400.0, -80.0 }, Case { 0.95, -400.0, -80.0 } })
    {
        Resampler resampler;
        resampler.prepare ({ 48000.0, 1000, 1 });
        juce::AudioBuffer<double> raised (1, 2000), restored (1, 1000);

        for (int i = 0; i < 2000; ++i)
            raised.setSample (0, i, std::sin (pi * c.baseRateFraction * i));

        resampler.restore (restored, raised);

        const auto aliased = c.baseRateFraction > 0.5 ? 1.0 - c.baseRateFraction : c.baseRateFraction;
        const auto db = toneDb (restored, 0, aliased, 100, 900);
        EXPECT_GE (db, c.minDb) << c.baseRateFraction;
        EXPECT_LE (db, c.maxDb) << c.baseRateFraction;
    }
}

TEST (Resampler, RestoreCoversEveryPreparedChannel)
{
    for (const int channels : { 1, 2, 3, 6 })
    {
        Resampler resampler;
        resampler.prepare ({ 44100.0, 256, (juce::uint32) channels });
        const auto output = roundTrip (resampler, channels, 2048, { 256 }, 440.0, 256);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 100; i < 2048; ++i)
                ASSERT_NEAR (output.getSample (ch, i), roundTripTone (ch, i, 440.0), 2.0e-4)
                    << channels << " channels, channel " << ch << ", sample " << i;
    }
}

// A host may hand fewer channels than prepared for: the raised block's missing channels are silent,
// whatever an earlier, fuller or longer block left behind.
TEST (Resampler, ChannelsMissingFromABlockComeOutSilent)
{
    Resampler resampler;
    resampler.prepare ({ 44100.0, 64, 3 });
    juce::AudioBuffer<double> raised (3, 128);

    for (const auto& [channels, length] : std::initializer_list<std::pair<int, int>> { { 3, 64 }, { 1, 16 }, { 3, 5 }, { 2, 64 }, { 0, 7 } })
    {
        juce::AudioBuffer<double> block (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                block.setSample (c, i, 0.5 + 0.1 * c);

        resampler.process (block, raised);
        ASSERT_EQ (raised.getNumChannels(), 3);
        ASSERT_EQ (raised.getNumSamples(), 2 * length);

        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 2 * length; ++i)
                ASSERT_EQ (raised.getSample (c, i), c < channels ? (double) (float) (0.5 + 0.1 * c) : 0.0)
                    << channels << " channels of " << length << ", channel " << c << ", sample " << i;
    }
}

TEST (Resampler, BlocksOutsideThePreparationStayInBounds)
{
    Resampler resampler;
    resampler.prepare ({ 44100.0, 64, 1 });
    juce::AudioBuffer<double> raised (1, 128);

    // Longer than prepared: only the prepared maximum is raised and restored.
    juce::AudioBuffer<double> longBlock (2, 300);
    longBlock.clear();
    longBlock.setSample (0, 299, 5.0);
    longBlock.setSample (1, 10, 7.0);
    resampler.process (longBlock, raised);
    EXPECT_EQ (raised.getNumSamples(), 128);
    EXPECT_EQ (raised.getNumChannels(), 1);
    resampler.restore (longBlock, raised);
    EXPECT_EQ (longBlock.getSample (0, 299), 5.0);
    EXPECT_EQ (longBlock.getSample (1, 10), 7.0); // beyond the prepared channel

    // A restore asked for more than the raised block holds writes only what it holds.
    juce::AudioBuffer<double> target (1, 64);
    target.clear();
    target.setSample (0, 63, 9.0);
    juce::AudioBuffer<double> shortRaised (1, 20);
    shortRaised.clear();
    resampler.restore (target, shortRaised);
    EXPECT_EQ (target.getSample (0, 63), 9.0);

    juce::AudioBuffer<double> empty (1, 0);
    resampler.process (empty, raised);
    EXPECT_EQ (raised.getNumSamples(), 0);
    resampler.restore (empty, raised);
}

TEST (Resampler, NonFiniteAndHugeSamplesDoNotStick)
{
    Resampler resampler;
    resampler.prepare ({ 44100.0, 128, 1 });
    juce::AudioBuffer<double> block (1, 128), raised (1, 256);
    block.clear();
    block.setSample (0, 5, std::numeric_limits<double>::quiet_NaN());
    block.setSample (0, 100, 1.0e300);
    block.setSample (0, 101, -std::numeric_limits<double>::infinity());
    resampler.process (block, raised);
    resampler.restore (block, raised);

    // The not-a-number leaves the filter after its 82 raised-rate taps; samples beyond
    // single-precision range pass as its largest value rather than as infinities.
    for (int i = 50; i < 100; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0) << i;

    for (int i = 100; i < 128; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i))) << i;

    block.clear();
    resampler.process (block, raised);
    resampler.restore (block, raised);

    for (int i = 50; i < 128; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0) << i;
}

TEST (Resampler, RatiosOutsideTheUsableRangeAreLimited)
{
    struct Case { float ratio; int used; };

    for (const auto& c : { Case { 0.0f, 1 }, Case { -3.0f, 1 }, Case { std::numeric_limits<float>::quiet_NaN(), 1 },
                           Case { 3.0f, 3 }, Case { 100.0f, 16 } })
    {
        Resampler resampler;
        resampler.setRatio (c.ratio);
        EXPECT_EQ (resampler.getRatio(), c.used) << c.ratio;

        resampler.prepare ({ 44100.0, 32, 1 });
        juce::AudioBuffer<double> block (1, 32), raised (1, 32 * c.used);

        for (int i = 0; i < 32; ++i)
            block.setSample (0, i, 1.0);

        resampler.process (block, raised);
        EXPECT_EQ (raised.getNumSamples(), 32 * c.used) << c.ratio;
        resampler.restore (block, raised);

        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (0, i))) << c.ratio << ", sample " << i;
    }
}

TEST (Resampler, MadeReadyForMonoBeforeAnyPreparation)
{
    std::unique_ptr<Resampler> resampler;
    makeResampler (resampler);
    ASSERT_NE (resampler, nullptr);
    EXPECT_EQ (resampler->getRatio(), 2);

    juce::AudioBuffer<double> block (1, 512), raised (1, 1024);

    for (int i = 0; i < 512; ++i)
        block.setSample (0, i, 1.0);

    resampler->process (block, raised);
    resampler->restore (block, raised);

    // Unity gain at 0 Hz once the filter has filled.
    EXPECT_NEAR (block.getSample (0, 511), 1.0, 1.0e-6);
}

//==================================================================================================
TEST (DecimatingFir, OutputsTheCentreOfEachGroupWithAnyFactorAndOrder)
{
    // A slow raised-rate tone comes out as its value half the (even) order behind the newest
    // input of each group: the taps meet the ring oldest first, whatever padding the factor needs.
    struct Case { int factor, order, evenOrder; };

    for (const auto& c : { Case { 1, 80, 80 }, Case { 2, 80, 80 }, Case { 2, 79, 80 }, Case { 3, 80, 80 }, Case { 4, 20, 20 } })
    {
        DecimatingFir fir;
        fir.design (44100.0, 0.43 * 44100.0, c.factor, c.order);

        const double cyclesPerInput = 0.002 / c.factor;
        const int outputs = 400;
        std::vector<double> in ((size_t) (outputs * c.factor)), out ((size_t) outputs);

        for (size_t i = 0; i < in.size(); ++i)
            in[i] = std::sin (2.0 * pi * cyclesPerInput * (double) i);

        // In two calls, so the ring carries over.
        fir.process (in.data(), out.data(), 150);
        fir.process (in.data() + 150 * c.factor, out.data() + 150, outputs - 150);

        for (int k = c.evenOrder; k < outputs; ++k)
        {
            const double centre = (double) (c.factor * k + c.factor - 1 - c.evenOrder / 2);
            ASSERT_NEAR (out[(size_t) k], std::sin (2.0 * pi * cyclesPerInput * centre), 1.0e-5)
                << "factor " << c.factor << ", order " << c.order << ", output " << k;
        }
    }
}
