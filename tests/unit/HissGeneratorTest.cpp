/*
 * Renders hiss over silent or known buffers from a fixed seed, so that a run can be repeated
 * sample by sample. The generator draws from one shared random source, which the tests replay
 * through a private source with the same seed or seed again for a second render. Setting up a new
 * seeded generator restarts that source, so one render has to finish before the next generator is
 * built. Shaping is checked against filters computed here, the rest through loudness, exact
 * equality and counts.
 */
#include "core/RandomSource.h"
#include "dsp/HissGenerator.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr juce::uint32 seed = 20240611u;

// A generator prepared at `rate` whose noise starts from `seed` (construction reseeds the shared
// source from the clock, so the seed is set afterwards).
struct SeededHiss
{
    HissGenerator hiss;

    explicit SeededHiss (double rate = 48000.0, double level = 100.0, double factor = 1.0, bool extraShelf = false)
    {
        hiss.prepare ({ rate, 512, 2 });
        hiss.setLevel (level);
        hiss.setFactor (factor);
        hiss.extraShelf = extraShelf;
        RandomSource::shared().seed (seed);
    }
};

// Hiss alone: processes `samples` of silence in blocks of 512.
juce::AudioBuffer<double> render (HissGenerator& hiss, int samples, int channels = 2)
{
    juce::AudioBuffer<double> out (channels, samples);
    // A new AudioBuffer holds undefined samples and process adds to what it finds, so the buffer
    // must be zero for the result to be hiss alone.
    out.clear();

    for (int start = 0; start < samples; start += 512)
    {
        // The chunk refers to the memory of out from start onwards, so process writes straight
        // into the result without a copy. The last chunk may be shorter: 2000 samples run as 512,
        // 512, 512 and 464.
        juce::AudioBuffer<double> chunk (out.getArrayOfWritePointers(), channels, start, juce::jmin (512, samples - start));
        hiss.process (chunk);
    }

    return out;
}

// The floor of -400 dB keeps silence finite and leaves levels below JUCE's default floor of -100
// dB measurable.
double rmsDb (const juce::AudioBuffer<double>& b, int channel, int start, int length)
{
    return juce::Decibels::gainToDecibels (b.getRMSLevel (channel, start, length), -400.0);
}

// Compares bit patterns, so 0.0 and -0.0 count as different and equal NaN patterns as the same.
// The size comes from a, so b must have at least as many channels and samples.
bool identical (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (double)) != 0)
                return false;

    return true;
}

// Cookbook biquad in direct form I, written out independently of the framework's coefficient code.
struct ReferenceBiquad
{
    enum Kind { lowShelf, highShelf, peak };

    // gainFactor is a linear amplitude. A is its square root because the formulas reach a gain of
    // A squared: at the centre of a peak the ratio is alpha * A over alpha / A. A factor of
    // 10^0.15, about 1.41, gives A = 1.19 and a lift of 3 dB.
    ReferenceBiquad (Kind kind, double fs, double f0, double q, double gainFactor)
    {
        const double w = 2.0 * pi * f0 / fs, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        const double A = std::sqrt (gainFactor), s = 2.0 * std::sqrt (A) * alpha;
        double a0 = 1.0;

        switch (kind)
        {
            case lowShelf:
                b = { A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s) };
                a0 = (A + 1) + (A - 1) * c + s;
                a = { -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s };
                break;
            case highShelf:
                b = { A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s) };
                a0 = (A + 1) - (A - 1) * c + s;
                a = { 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s };
                break;
            case peak:
                b = { 1 + alpha * A, -2 * c, 1 - alpha * A };
                a0 = 1 + alpha / A;
                a = { -2 * c, 1 - alpha / A };
                break;
        }

        for (auto& x : b) x /= a0;
        for (auto& x : a) x /= a0;
    }

    // Filters one sample and advances the history, so samples must come in order and each channel
    // needs a filter of its own. The older value is moved before the newer one is overwritten.
    double operator() (double x)
    {
        const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }

    std::array<double, 3> b {};
    std::array<double, 2> a {};
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The power is taken in single precision and then widened, so the result keeps float rounding.
// That rounding is far larger than the 1e-12 allowed in the chain comparison, so it has to be part
// of the reference.
double tenTo (float exponent) { return (double) std::pow (10.0f, exponent); }

// Mean power in [lowHz, highHz] of channel 0, from Hann-windowed frames of 4096 samples.
double bandPowerDb (const juce::AudioBuffer<double>& b, double rate, double lowHz, double highHz)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> frame (2 * size);
    double power = 0.0;

    for (int start = 0; start + size <= b.getNumSamples(); start += size)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);

        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = (float) (b.getSample (0, start + i) * 0.5 * (1.0 - std::cos (2.0 * pi * i / size)));

        fft.performFrequencyOnlyForwardTransform (frame.data());

        // Bin k lies at k * rate / size. At 48 kHz a bin is 11.7 Hz wide, so 100 to 400 Hz covers
        // bins 9 to 34.
        for (int k = (int) std::ceil (lowHz * size / rate); k <= (int) (highHz * size / rate); ++k)
            power += (double) frame[(size_t) k] * (double) frame[(size_t) k];
    }

    // The sum is not scaled for window or frame count, so only the difference between renders of
    // equal length has a meaning.
    return 10.0 * std::log10 (power);
}
} // namespace

//==================================================================================================
TEST (HissGenerator, OutputIsTheRectifiedNoiseThroughTheShapingChain)
{
    // The 22 kHz shelf keeps its frequency below half the rate, 44.1 kHz included, so the hiss keeps
    // its colour there; at or above half the rate it sits at 0.476 times the rate.
    struct Case { double rate, shelfHz; bool extraShelf; };
    const Case cases[] = { { 48000.0, 22000.0, false }, { 48000.0, 22000.0, true }, { 44100.0, 22000.0, false },
                           { 44100.0, 22000.0, true }, { 32000.0, 0.476 * 32000.0, false } };
    const double factor = tenTo (0.1f);

    for (const auto& c : cases)
    {
        const auto rate = c.rate;
        const auto extraShelf = c.extraShelf;
        SCOPED_TRACE (testing::Message() << rate << " Hz" << (extraShelf ? ", with the extra shelf" : ""));
        SeededHiss seeded (rate, 100.0, factor, extraShelf);
        const auto out = render (seeded.hiss, 2000);

        RandomSource reference (seed);
        std::vector<std::vector<ReferenceBiquad>> chains;

        for (int ch = 0; ch < 2; ++ch)
        {
            chains.push_back ({ { ReferenceBiquad::highShelf, rate, c.shelfHz, 0.45, tenTo (1.035f) },
                                { ReferenceBiquad::lowShelf, rate, 19.546, 0.400005, tenTo (0.317f) },
                                { ReferenceBiquad::peak, rate, 160.53, (double) 0.2121f, tenTo (1.0625f) },
                                { ReferenceBiquad::peak, rate, 5756.9, (double) 0.707f, tenTo (0.1695f) } });

            if (extraShelf)
                chains.back().push_back ({ ReferenceBiquad::highShelf, rate, 2000.0, (double) 0.707f, tenTo (0.15f) });
        }

        const double gain = std::pow (10.0, 15.0 / 20.0); // level 100: +15 dB
        double worst = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < 2; ++ch) // channel 0 draws first at every sample
            {
                // Maps a draw to a range that starts at -1: 0 gives -1, 16384 gives 0 and 24576
                // gives 0.5.
                const double n = reference.next() * 2.0 / 32768.0 - 1.0;
                // The lower limit of 0 does the rectifying by dropping the negative half. The
                // noise is scaled by about 0.00047, so the upper limit of about 0.032 stays out of
                // reach for draws up to 32768.
                double s = juce::jlimit (0.0, tenTo (-1.5f), n * tenTo (-66.6f / 20.0f));

                for (auto& section : chains[(size_t) ch])
                    s = section (s);

                worst = std::max (worst, std::abs (out.getSample (ch, i) - gain * factor * s));
            }
        }

        EXPECT_LT (worst, 1.0e-12);
        EXPECT_GT (rmsDb (out, 0, 0, out.getNumSamples()), -80.0) << "the comparison must not be against silence";
    }
}

// The same seed gives both renders the same noise, so their RMS levels differ by the gain alone
// and can be compared to 1e-6 dB. Level 100 gives D = 15 dB. Level 40 gives -24 dB and a factor of
// 10^-0.1 takes off 2 dB more, so the difference is -26 - 15 = -41 dB.
TEST (HissGenerator, LevelAndFactorScaleTheHissInDecibels)
{
    struct Case { double level, factor, expectedDb; };

    // Relative to level 100 and factor 1; D = level x 65 / 100 - 50, the factor adds 20 log10 (factor).
    const Case cases[] = {
        { 0.0, 1.0, -65.0 },
        { 50.0, 1.0, -32.5 },
        { 100.0, tenTo (-0.5f), -10.0 },
        { 100.0, tenTo (0.1f), 2.0 },
        { 40.0, tenTo (-0.1f), -41.0 },
        { 1.0e6, 1.0, 0.0 }, // levels above 100 count as 100
    };

    SeededHiss full;
    const auto reference = render (full.hiss, 48000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "level " << c.level << ", factor " << c.factor);
        SeededHiss seeded (48000.0, c.level, c.factor);
        const auto out = render (seeded.hiss, 48000);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (rmsDb (out, ch, 0, 48000) - rmsDb (reference, ch, 0, 48000), c.expectedDb, 1.0e-6);
    }
}

TEST (HissGenerator, AddsNothingWhenTheFactorOrTheGainIsZero)
{
    struct Case { const char* name; double level, factor; };

    const Case cases[] = {
        { "factor 0, the value before the tape sets it", 100.0, 0.0 },
        { "level -100: D is at or below -100 dB", -100.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SeededHiss seeded (44100.0, c.level, c.factor);
        juce::AudioBuffer<double> block (2, 1000);

        // With a signal that is not zero, an unchanged block also shows that process does not
        // clear or replace its input. Level -100 gives D = -115 dB.
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, std::sin (0.01 * i + ch) * 0.5);

        const juce::AudioBuffer<double> original (block);
        seeded.hiss.process (block);

        EXPECT_TRUE (identical (block, original));
    }
}

TEST (HissGenerator, ExtraShelfLiftsTheHighsByThreeDecibels)
{
    constexpr double rate = 48000.0;
    constexpr int samples = 1 << 17;

    SeededHiss plain (rate, 100.0, 1.0, false);
    const auto without = render (plain.hiss, samples);
    // Seeding again gives both renders the same noise, so the difference between them comes from
    // the shelf alone.
    SeededHiss bright (rate, 100.0, 1.0, true);
    const auto with = render (bright.hiss, samples);

    // A 2 kHz shelf of gain 10^0.15: +3 dB well above it, nothing well below it.
    EXPECT_NEAR (bandPowerDb (with, rate, 100.0, 400.0) - bandPowerDb (without, rate, 100.0, 400.0), 0.0, 0.2);
    EXPECT_NEAR (bandPowerDb (with, rate, 12000.0, 20000.0) - bandPowerDb (without, rate, 12000.0, 20000.0), 3.0, 0.2);
}

TEST (HissGenerator, StaysStableWhereTheHighShelfLiesAboveNyquist)
{
    struct Case { double rate; bool extraShelf; };

    for (const auto& c : { Case { 22050.0, false }, Case { 32000.0, true } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz");
        SeededHiss seeded (c.rate, 100.0, tenTo (0.1f), c.extraShelf);
        const int second = (int) c.rate;
        const auto out = render (seeded.hiss, 10 * second);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LT (out.getMagnitude (ch, 0, out.getNumSamples()), 0.1);
            // Compares the tenth second with the second one: growing filter state would raise the
            // later level. The first second is left out, as the filters start from rest.
            EXPECT_NEAR (rmsDb (out, ch, 9 * second, second), rmsDb (out, ch, second, second), 0.5);
            EXPECT_GT (rmsDb (out, ch, 9 * second, second), -80.0);
        }
    }
}

TEST (HissGenerator, HissesOnTheFirstTwoChannelsWithOneDrawEachPerSample)
{
    constexpr int samples = 300;

    for (const int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << channels << " channels");
        SeededHiss seeded (44100.0, 100.0, 1.0);
        const auto out = render (seeded.hiss, samples, channels);

        RandomSource reference (seed);
        // Replays the expected number of draws: 300 for one channel, 600 for two and also for
        // three. One draw more or less in the generator would put the shared source out of step
        // with the reference.
        for (int i = 0; i < samples * juce::jmin (channels, 2); ++i)
            reference.next();

        EXPECT_EQ (RandomSource::shared().next(), reference.next());
        EXPECT_GT (rmsDb (out, 0, 0, samples), -80.0);

        if (channels > 1)
        {
            EXPECT_GT (rmsDb (out, 1, 0, samples), -80.0);
        }

        if (channels > 2)
        {
            EXPECT_EQ (out.getMagnitude (2, 0, samples), 0.0);
        }
    }
}

TEST (HissGenerator, BeforePreparationRunsAtFortyFourPointOneKilohertz)
{
    HissGenerator unprepared;
    unprepared.setLevel (100.0);
    unprepared.setFactor (1.0);
    RandomSource::shared().seed (seed);
    const auto first = render (unprepared, 4000);

    // Building this generator seeds the shared source again, so the first render must be complete
    // by now.
    SeededHiss prepared (44100.0);
    EXPECT_TRUE (identical (first, render (prepared.hiss, 4000)));
}

TEST (HissGenerator, BadInputChangesNothingThatLasts)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    SeededHiss clean (48000.0, 50.0, 1.0);
    const auto expected = render (clean.hiss, 1024);

    SeededHiss tested (48000.0, 50.0, 1.0);
    tested.hiss.setLevel (nan);
    tested.hiss.setFactor (inf);
    tested.hiss.prepare ({ 0.0, 512, 2 }); // keeps the rate of 48 kHz
    // Puts the noise back at its start after the bad settings, so that the two blocks of 512 line
    // up with the 1024 expected samples.
    RandomSource::shared().seed (seed);

    juce::AudioBuffer<double> poisoned (2, 512);
    poisoned.clear();
    poisoned.setSample (0, 10, nan);
    poisoned.setSample (1, 20, inf);
    tested.hiss.process (poisoned);
    EXPECT_TRUE (std::isnan (poisoned.getSample (0, 10)));

    juce::AudioBuffer<double> rest (2, 512);
    rest.clear();
    tested.hiss.process (rest);

    // The second block must equal samples 512 to 1023 of the undisturbed run exactly. A NaN or
    // infinity that had entered the filter state would show here.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            EXPECT_EQ (rest.getSample (ch, i), expected.getSample (ch, 512 + i));
}

TEST (HissGenerator, ProcessDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    SeededHiss seeded (44100.0, 60.0, 1.0, true);
    juce::AudioBuffer<double> longBlock (3, 4096), single (1, 1), empty (2, 0);
    longBlock.clear();
    single.clear();

    // The buffers are made before the counter, since their own allocations would otherwise be
    // counted.
    ScopedAllocationCounter counter;
    seeded.hiss.process (longBlock); // longer than prepared
    seeded.hiss.process (single);
    seeded.hiss.process (empty);
    seeded.hiss.setLevel (10.0);
    seeded.hiss.setFactor (0.5);
    EXPECT_EQ (counter.count(), 0);
}
