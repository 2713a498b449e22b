#include "dsp/API5500.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int rampCalls = 11025; // a quarter of a second at 44100 Hz, at any rate

struct Settings
{
    int mode;
    double gain;
    double q;
    double cutoff;
    double sampleRate = 44100.0;
    int channels = 1;
};

// Configured the way the processor does it: mode and Q written, prepared, enabled, then cutoff and
// gain.
API5500<double> makeBand (const Settings& s)
{
    API5500<double> band ("band");
    band.mode = s.mode;
    band.q = s.q;
    band.prepare ({ s.sampleRate, 512, (juce::uint32) s.channels });
    band.enabled = true;
    band.setCutoff (s.cutoff);
    band.setGain (s.gain);
    return band;
}

// Runs the ramp to its target on silence, which leaves the filter states at 0.
void settleRamp (API5500<double>& band, int channels)
{
    juce::AudioBuffer<double> silence (channels, rampCalls / channels + 1);
    silence.clear();
    band.process (silence);
}

// Feeds `length` samples of value(i) to every channel in blocks of 512 and returns channel 0.
std::vector<double> run (API5500<double>& band, int channels, long length, const std::function<double (long)>& value)
{
    std::vector<double> out;
    juce::AudioBuffer<double> block (channels, 512);

    for (long start = 0; start < length; start += 512)
    {
        const int n = (int) std::min<long> (512, length - start);
        juce::AudioBuffer<double> chunk (block.getArrayOfWritePointers(), channels, 0, n);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                chunk.setSample (ch, i, value (start + i));

        band.process (chunk);

        for (int i = 0; i < n; ++i)
            out.push_back (chunk.getSample (0, i));
    }

    return out;
}

// Linear gain of a sine at integer frequency f, measured over one second after half a second of
// settling (a whole number of periods, so the projections are exact).
double gainAt (API5500<double>& band, double f, double fs)
{
    const long settle = (long) (fs / 2), measure = (long) fs;
    const auto out = run (band, 1, settle + measure, [&] (long n) { return std::sin (2.0 * pi * f * (double) n / fs); });
    double s = 0.0, c = 0.0;

    for (long n = settle; n < settle + measure; ++n)
    {
        s += out[(size_t) n] * std::sin (2.0 * pi * f * (double) n / fs);
        c += out[(size_t) n] * std::cos (2.0 * pi * f * (double) n / fs);
    }

    return 2.0 * std::sqrt (s * s + c * c) / (double) measure;
}
} // namespace

//==================================================================================================
// At the cutoff the prewarped filter matches its analog prototype exactly: the low-pass, high-pass
// and band-pass responses all have magnitude q there, with phases -90, +90 and 0 degrees.
TEST (LoFiFilter, EachModeMixesTheResponsesAsDocumented)
{
    struct Case
    {
        Settings settings;
        double gainAtCutoff;
        double dcGain;
    };

    const double shelfAtCutoff = std::sqrt (1.0 + 0.25); // |1 -+ j G| with G = -0.5

    const Case cases[] = {
        { { 0, 1.0, 0.5, 1000.0 }, 0.5, 1.0 },                    // low-pass, G lp
        { { 1, 1.0, 2.0, 1000.0 }, 2.0, 0.0 },                    // high-pass, G hp
        { { 2, -0.5, 0.5, 95.0 }, shelfAtCutoff, 0.0 },           // x - lp: the lows removed
        { { 3, -0.5, 0.5, 5000.0 }, shelfAtCutoff, 1.0 },         // x - hp: the highs removed
        { { 4, 0.5, 2.0, 1000.0 }, 1.0, 0.0 },                    // band-pass, G bp
        { { 5, 0.63, 0.5, 800.0 }, 1.63, 1.0 },                   // peak: x + G bp / q
        { { 5, -0.6, 0.5, 800.0 }, 1.0 - 0.6 / 3.0, 1.0 },        // dip: x + G bp / (3 q)
        { { 9, -0.6, 0.5, 800.0 }, 1.0 - 0.6 / 3.0, 1.0 },        // other modes act as mode 5
        { { 5, 0.63, 0.5, 800.0, 22050.0 }, 1.63, 1.0 },
        { { 3, -0.5, 0.5, 5000.0, 192000.0 }, shelfAtCutoff, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.settings.mode << ", G " << c.settings.gain << ", q "
                                         << c.settings.q << ", fs " << c.settings.sampleRate);

        auto band = makeBand (c.settings);
        settleRamp (band, 1);
        EXPECT_NEAR (gainAt (band, c.settings.cutoff, c.settings.sampleRate), c.gainAtCutoff, 1.0e-4);

        band.prepare ({ c.settings.sampleRate, 512, 1 });
        const auto dc = run (band, 1, (long) c.settings.sampleRate / 2, [] (long) { return 1.0; });
        EXPECT_NEAR (dc.back(), c.dcGain, 1.0e-9);
    }
}

TEST (LoFiFilter, ProcessorSettingsShapeTheLoFiBand)
{
    // The peak band lifts its cutoff by 1 + 0.63, about 4.2 dB.
    auto peak = makeBand ({ 5, 0.63, 0.5, 800.0 });
    settleRamp (peak, 1);
    EXPECT_NEAR (20.0 * std::log10 (gainAt (peak, 800.0, 44100.0)), 4.2438, 1.0e-3);

    // The low shelf at -0.5 removes a constant input completely.
    auto lowShelf = makeBand ({ 2, -0.5, 0.5, 95.0 });
    settleRamp (lowShelf, 1);
    const auto out = run (lowShelf, 1, 44100, [] (long) { return 0.8; });
    EXPECT_NEAR (out.back(), 0.0, 1.0e-12);
}

//==================================================================================================
// Low-pass near the top of the band: a constant input comes out as G within a few samples, so the
// output traces the ramp. Every call advances it, so two channels reach the target about twice as
// fast.
TEST (LoFiFilter, GainFadesInFromZeroOverElevenThousandCalls)
{
    struct Case
    {
        int channels;
        long index;
        double expectedGain;
    };

    // Channels are processed one after the other within a block, so channel 0 of sample 512 b + j
    // is call 1024 b + j + 1 on two channels.
    const Case cases[] = {
        { 1, 99, 100.0 / rampCalls },
        { 1, 5511, 5512.0 / rampCalls },
        { 1, 11023, 11024.0 / rampCalls },
        { 1, 11024, 1.0 },
        { 1, 20000, 1.0 },
        { 2, 2756, 5317.0 / rampCalls },
        { 2, 5631, 10752.0 / rampCalls },
        { 2, 5632, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, sample " << c.index);
        auto band = makeBand ({ 0, 1.0, 0.707, 15000.0, 44100.0, c.channels });
        const auto out = run (band, c.channels, c.index + 1, [] (long) { return 1.0; });
        EXPECT_NEAR (out.back(), c.expectedGain, 1.0e-9);
    }
}

TEST (LoFiFilter, SameGainAgainAndLaterPreparesDoNotRestartTheFade)
{
    const Settings settings { 0, 1.0, 0.707, 15000.0 };
    auto resetAgain = makeBand (settings);
    auto untouched = makeBand (settings);
    const auto dc = [] (long) { return 1.0; };
    run (resetAgain, 1, 3000, dc);
    run (untouched, 1, 3000, dc);

    // As every preparation of the processor does: prepare again, then set the same gain.
    resetAgain.prepare ({ 44100.0, 512, 1 });
    resetAgain.setGain (1.0);
    untouched.prepare ({ 44100.0, 512, 1 });

    const auto a = run (resetAgain, 1, 9000, dc);
    const auto b = run (untouched, 1, 9000, dc);
    EXPECT_EQ (a, b);

    // The ramp completes at the 11025th call overall, 3000 of them before the second preparation.
    EXPECT_NEAR (a[7000], 10001.0 / rampCalls, 1.0e-9);
    EXPECT_NEAR (a[rampCalls - 3000 - 1], 1.0, 1.0e-12);

    // A new value ramps from the gain in force to the new target over the full length.
    resetAgain.setGain (0.5);
    const auto c = run (resetAgain, 1, rampCalls, dc);
    EXPECT_NEAR (c[(size_t) rampCalls / 2 - 1], 0.75, 1.0e-4);
    EXPECT_NEAR (c.back(), 0.5, 1.0e-12);
}

//==================================================================================================
TEST (LoFiFilter, DecayedStatesAreFlushedSoSilenceComesOutAsExactZeros)
{
    auto band = makeBand ({ 5, 0.63, 0.5, 800.0 });
    settleRamp (band, 1);
    juce::AudioBuffer<double> block (1, 512);
    block.clear();
    block.setSample (0, 0, 1.0);
    band.process (block);
    EXPECT_NE (block.getSample (0, 100), 0.0);

    // The impulse response falls below 1e-8 within the first block. Without the flush the states
    // would decay on far above the smallest double for much longer than the blocks checked here.
    for (int b = 1; b < 12; ++b)
    {
        block.clear();
        band.process (block);

        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_EQ (block.getSample (0, i), 0.0) << "block " << b << ", sample " << i;
    }
}

TEST (LoFiFilter, BadInputAndSettingsNeverLeaveItUnstableOrPoisoned)
{
    // Out-of-range settings written by an owner: cutoff above half the rate or below 0, Q of 0 or less.
    const Settings cases[] = {
        { 5, 0.63, 0.5, 30000.0 },
        { 3, -0.5, 0.5, 22050.0 },
        { 2, -0.5, 0.5, -100.0 },
        { 5, 0.63, 0.0, 800.0 },
        { 2, -0.5, -1.0, 95.0 },
    };

    for (const auto& s : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << s.mode << ", cutoff " << s.cutoff << ", q " << s.q);
        auto band = makeBand (s);
        const auto out = run (band, 1, 44100, [] (long n) { return std::sin (0.05 * (double) n); });

        for (const auto y : out)
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 1.0e4);
    }

    // A non-finite sample spoils only its own block.
    auto band = makeBand ({ 5, 0.63, 0.5, 800.0, 44100.0, 2 });
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), 1.0e308 })
    {
        run (band, 2, 512, [bad] (long n) { return n == 10 ? bad : 0.1; });
        const auto after = run (band, 2, 512, [] (long n) { return std::sin (0.05 * (double) n); });

        for (const auto y : after)
            ASSERT_TRUE (std::isfinite (y));
    }

    // Channels beyond the prepared count pass unchanged; a band that was never prepared and
    // enabled leaves the block alone; empty blocks are fine.
    juce::AudioBuffer<double> wide (3, 64);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            wide.setSample (ch, i, 0.5);

    band.process (wide);
    EXPECT_NE (wide.getSample (1, 63), 0.5);
    EXPECT_EQ (wide.getSample (2, 63), 0.5);

    API5500<double> fresh ("fresh");
    fresh.enabled = true;
    const auto before = wide;
    fresh.process (wide);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (wide.getSample (ch, i), before.getSample (ch, i));

    juce::AudioBuffer<double> empty (2, 0);
    band.process (empty);
}

TEST (LoFiFilter, ProcessDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    auto band = makeBand ({ 5, 0.63, 0.5, 800.0, 48000.0, 2 });
    juce::AudioBuffer<double> block (2, 512);
    block.clear();

    ScopedAllocationCounter allocations;
    band.setCutoff (1200.0);
    band.setGain (0.4);
    band.process (block);
    EXPECT_EQ (allocations.count(), 0);
}
