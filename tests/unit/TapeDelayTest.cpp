#include "dsp/K_512.h"
#include "dsp/stk/DSPHost.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 512;

juce::AudioBuffer<double> filled (int channels, int length, const std::function<double (int, int)>& value)
{
    juce::AudioBuffer<double> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int n = 0; n < length; ++n)
            b.setSample (ch, n, value (ch, n));

    return b;
}

juce::AudioBuffer<double> silence (int channels, int length)
{
    return filled (channels, length, [] (int, int) { return 0.0; });
}

juce::AudioBuffer<double> noise (int channels, int length, double level = 0.1)
{
    juce::Random random (407);
    return filled (channels, length, [&] (int, int) { return level * (2.0 * random.nextDouble() - 1.0); });
}

int firstNonZero (const juce::AudioBuffer<double>& b, int ch)
{
    for (int n = 0; n < b.getNumSamples(); ++n)
        if (b.getSample (ch, n) != 0.0)
            return n;

    return -1;
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// Magnitude of one frequency over [from, from + length) of a channel.
double magnitudeAt (const juce::AudioBuffer<double>& b, int ch, double hz, double rate, int from, int length)
{
    std::complex<double> sum;

    for (int n = 0; n < length; ++n)
        sum += b.getSample (ch, from + n) * std::polar (1.0, -2.0 * pi * hz * n / rate);

    return std::abs (sum);
}

double peak (const juce::AudioBuffer<double>& b, int ch, int from, int to)
{
    double p = 0.0;

    for (int n = from; n < to; ++n)
        p = std::max (p, std::abs (b.getSample (ch, n)));

    return p;
}
// A delay effect on a host of its own, set up the way the processor sets up its two units.
struct Effect
{
    // Built at the host's default rate, then the rate is set, as in the processor.
    explicit Effect (double rate, int channels = 2) : sampleRate (rate), numChannels (channels)
    {
        unit = std::make_unique<K_512> (host);
        host.setSampleRate (rate);
    }

    void prepare() { unit->prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels }); }

    // The "DLY" unit with the given echo times, feedback, offset and wet share, cut-offs open.
    // The times are set before preparing, so the voices start at them rather than gliding to them.
    Effect& asDelayUnit (float left, float right, float feedback, float offset, float wetShare)
    {
        unit->setDelayTimes (left, right);
        prepare();
        unit->setModulationRate (0.0f);
        unit->setModulationDepth (0.0f);
        unit->setVoiceLevel (0.0f);
        unit->setDrive (0.0f);
        unit->setInputGain (std::pow (10.0f, 0.6f));
        unit->setOutputGain (std::pow (10.0f, -0.3f));
        unit->setMixRule();
        unit->setFeedback (feedback);
        unit->setDelayOffsets (offset, offset);
        unit->setBlend (wetShare);
        unit->setLowPassCutoff (21000.0f);
        unit->setHighPassCutoff (1.0f);
        return *this;
    }

    // The second unit, which the processor runs on every block.
    Effect& asColourUnit()
    {
        prepare();
        unit->setDelayOffsets (0.0f, 0.0f);
        unit->setFeedback (0.0f);
        unit->setLowPassCutoff (21000.0f);
        unit->setHighPassCutoff (1.0f);
        unit->setModulationRate (0.0f);
        unit->setModulationDepth (0.0f);
        unit->setVoiceLevel (0.0f);
        unit->setDrive (0.0f);
        unit->setInputGain (std::pow (10.0f, 0.15f));
        unit->setOutputGain (1.0f);
        unit->setVoiceSnapScale (30.0f);
        unit->setBlend (0.0f);
        return *this;
    }

    // The input processed in consecutive blocks, each preceded by the blend step the processor makes.
    juce::AudioBuffer<double> run (const juce::AudioBuffer<double>& input)
    {
        juce::AudioBuffer<double> output (input);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, input.getNumSamples() - start);
            juce::AudioBuffer<double> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            unit->skipBlend (n);
            unit->process (block);
        }

        return output;
    }

    // Long enough for the time low-pass, the pre-delay, the cut-offs and the blend to settle.
    Effect& settle (double seconds = 3.0)
    {
        run (silence (numChannels, (int) (seconds * sampleRate)));
        return *this;
    }

    double sampleRate;
    int numChannels;
    stk::DSPHost host;
    std::unique_ptr<K_512> unit;
};

} // namespace

TEST (TapeDelay, EchoArrivesAfterThePreDelayAndTheDelayTime)
{
    struct Case { double rate; float left; float right; float offset; int channels; };
    const Case cases[] = {
        { 44100.0, 0.25f, 0.25f, 0.0f, 2 },    // "DLY Ips" speeds 0, 1 and 2
        { 44100.0, 0.125f, 0.125f, 0.0f, 2 },
        { 44100.0, 0.0625f, 0.0625f, 0.0f, 2 },
        { 48000.0, 0.125f, 0.0625f, 0.0f, 2 }, // each channel has its own voice
        { 22050.0, 0.25f, 0.25f, 0.1f, 2 },    // the longest offset
        { 192000.0, 0.0625f, 0.0625f, 0.05f, 2 },
        { 44100.0, 0.125f, 0.125f, 0.0f, 1 },  // a mono buffer on a stereo preparation
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, " + std::to_string (c.left) + " s, offset "
                      + std::to_string (c.offset) + ", " + std::to_string (c.channels) + " channels");
        Effect e (c.rate);
        e.asDelayUnit (c.left, c.right, 0.0f, c.offset, 1.0f).settle();

        const auto input = filled (c.channels, (int) (0.4 * c.rate), [] (int, int n) { return n == 0 ? 0.1 : 0.0; });
        const auto output = e.run (input);

        // At least one sample of pre-delay, even at offset 0.
        const auto preDelay = std::floor (juce::jlimit (1.0, c.rate, (double) c.offset * c.rate));
        const float times[] = { c.left, c.right };

        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ (firstNonZero (output, ch), (int) (preDelay + std::floor ((float) (times[ch] * c.rate))))
                << "channel " << ch;
    }
}

TEST (TapeDelay, FeedbackRepeatsDecayMoreSlowlyWithMoreFeedback)
{
    constexpr double rate = 44100.0;
    constexpr float seconds = 0.125f;
    const auto period = (int) (seconds * rate);

    // Peak level in dB of the first four repeats of a 5 ms burst of 500 Hz, one delay time apart.
    auto repeatLevels = [&] (float feedback)
    {
        Effect e (rate);
        e.asDelayUnit (seconds, seconds, feedback, 0.0f, 1.0f).settle();
        const auto output = e.run (filled (1, 5 * period, [&] (int, int n)
                                           { return n < 0.005 * rate ? 0.05 * std::sin (2.0 * pi * 500.0 * n / rate) : 0.0; }));
        std::vector<double> levels;

        for (int k = 1; k <= 4; ++k)
            levels.push_back (decibels (peak (output, 0, k * period - period / 2, k * period + period / 2)));

        return levels;
    };

    const auto highest = repeatLevels (0.7f); // "DLY FB" 100
    const auto half = repeatLevels (0.35f);
    const auto none = repeatLevels (0.0f);

    for (size_t k = 1; k < highest.size(); ++k)
    {
        SCOPED_TRACE ("repeat " + std::to_string (k + 1));
        const auto highestDecay = highest[k - 1] - highest[k];
        const auto halfDecay = half[k - 1] - half[k];

        EXPECT_GT (highestDecay, 0.0);
        EXPECT_GT (halfDecay, 0.0);

        // Half the loop gain adds about 6 dB per repeat while the compander tracks the level.
        EXPECT_GT (halfDecay - highestDecay, 3.0);
    }

    // At the highest feedback the first repeats lose about 6.5 dB each.
    EXPECT_NEAR (highest[0] - highest[1], 6.5, 1.0);
    EXPECT_NEAR (highest[1] - highest[2], 6.5, 1.0);

    EXPECT_EQ (none[0], highest[0]) << "the first echo does not depend on the feedback";
    EXPECT_GT (none[0] - none[1], 80.0) << "without feedback there is a single echo";
}

TEST (TapeDelay, BlendWeighsTheDryInputAgainstTheEchoes)
{
    constexpr double rate = 48000.0;
    const auto input = noise (2, (int) (0.5 * rate));
    const auto settled = (int) (0.1 * rate); // past the 10 ms blend ramp and the 50 ms mixer ramp

    struct Case { float blend; int rule; double dryWeight; double wetWeight; };
    const Case cases[] = {
        { 0.0f, 0, 1.0, 0.0 },
        { 0.5f, 0, 0.5, 0.5 },
        { 0.5f, 2, std::sin (pi / 4.0), std::sin (pi / 4.0) },
        { 1.0f, 2, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blend " + std::to_string (c.blend) + ", rule " + std::to_string (c.rule));

        // The cut-offs are set far inside the band, so a dry path that they touched would show.
        auto make = [&] (float wetShare)
        {
            auto e = std::make_unique<Effect> (rate);
            e->unit->setDelayTimes (0.0625f, 0.0625f);
            e->prepare();
            e->unit->setFeedback (0.5f);
            e->unit->setLowPassCutoff (400.0f);
            e->unit->setHighPassCutoff (200.0f);
            e->unit->setBlend (wetShare);

            if (c.rule == 2)
                e->unit->setMixRule();

            return e;
        };

        const auto mixed = make (c.blend)->run (input);
        const auto echoes = make (1.0f)->run (input);

        double worst = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int n = settled; n < input.getNumSamples(); ++n)
                worst = std::max (worst, std::abs (mixed.getSample (ch, n) - (c.dryWeight * input.getSample (ch, n)
                                                                              + c.wetWeight * echoes.getSample (ch, n))));

        EXPECT_LT (worst, 1e-12);
    }
}

TEST (TapeDelay, BlendAutomationReachesTheMixInBlocksOfAnyLength)
{
    constexpr double rate = 44100.0;
    const auto hold = (int) (0.15 * rate);
    const auto settled = (int) (0.1 * rate); // into each hold: past the blend ramp and the mixer ramp

    // Wet shares that change, repeat and return, each held for a while, in blocks of every length.
    const float blends[] { 0.3f, 0.3f, 0.8f, 0.0f, 0.3f, 1.0f, 0.55f, 0.8f, 0.125f };
    const int lengths[] { 1, 3, 16, 1, 64, 200, 512, 7 };
    const auto total = hold * (int) std::size (blends);
    const auto input = noise (2, total);

    auto make = [&] (float wetShare)
    {
        auto e = std::make_unique<Effect> (rate);
        e->unit->setDelayTimes (0.03f, 0.02f);
        e->prepare();
        e->unit->setFeedback (0.4f);
        e->unit->setBlend (wetShare);
        return e;
    };

    auto automated = make (blends[0]);
    auto echoes = make (1.0f);
    auto mixed = input;
    auto wet = input;
    int step = 0;

    for (int start = 0; start < total; ++step)
    {
        const auto n = std::min (lengths[(size_t) step % std::size (lengths)], total - start);
        automated->unit->setBlend (blends[(size_t) (start / hold)]);

        for (const auto& run : { std::make_pair (automated.get(), &mixed), std::make_pair (echoes.get(), &wet) })
        {
            juce::AudioBuffer<double> block (run.second->getArrayOfWritePointers(), 2, start, n);
            run.first->unit->skipBlend (n);
            run.first->unit->process (block);
        }

        start += n;
    }

    for (size_t h = 0; h < std::size (blends); ++h)
    {
        SCOPED_TRACE ("hold " + std::to_string (h));
        const double w = blends[h];
        double worst = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int n = (int) h * hold + settled; n < ((int) h + 1) * hold; ++n)
                worst = std::max (worst, std::abs (mixed.getSample (ch, n) - ((1.0 - w) * input.getSample (ch, n)
                                                                              + w * wet.getSample (ch, n))));

        // The mixer takes the share in single precision.
        EXPECT_LT (worst, 1e-7);
    }
}

TEST (TapeDelay, SecondUnitPassesItsInputOnceItsRampsHaveSettled)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Effect e (rate);
        e.asColourUnit();

        const auto input = noise (2, (int) (0.3 * rate), 0.5);
        const auto output = e.run (input);
        const auto settled = (int) (0.06 * rate);

        for (int ch = 0; ch < 2; ++ch)
            for (int n = settled; n < input.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (ch, n), input.getSample (ch, n)) << "channel " << ch << ", sample " << n;
    }
}

TEST (TapeDelay, CutOffsShapeTheEchoesAsButterworthSections)
{
    constexpr double rate = 44100.0;
    constexpr double open = 0.45 * rate; // where the low-pass stops, 21 kHz and above

    // The response of a second-order Butterworth section pre-warped at its cut-off.
    auto lowPass = [] (double hz, double cutoff) { return 1.0 / std::sqrt (1.0 + std::pow (std::tan (pi * hz / rate) / std::tan (pi * cutoff / rate), 4.0)); };
    auto highPass = [] (double hz, double cutoff) { return 1.0 / std::sqrt (1.0 + std::pow (std::tan (pi * cutoff / rate) / std::tan (pi * hz / rate), 4.0)); };

    struct Case { const char* name; float lowCutoff; float highCutoff; double toneHz; double expectedDb; };
    const Case cases[] = {
        { "low-pass at the tone", 1050.0f, 1.0f, 1050.0, decibels (lowPass (1050.0, 1050.0) / lowPass (1050.0, open)) },
        { "low-pass an octave below", 525.0f, 1.0f, 1050.0, decibels (lowPass (1050.0, 525.0) / lowPass (1050.0, open)) },
        { "high-pass at the tone", 21000.0f, 210.0f, 210.0, decibels (highPass (210.0, 210.0) / highPass (210.0, 1.0)) },
        { "high-pass an octave above", 21000.0f, 420.0f, 210.0, decibels (highPass (210.0, 420.0) / highPass (210.0, 1.0)) },
    };

    // The echo of a steady tone, measured over whole periods once everything has settled.
    auto echoOf = [&] (double toneHz, float lowCutoff, float highCutoff)
    {
        Effect e (rate);
        e.asDelayUnit (0.0625f, 0.0625f, 0.0f, 0.0f, 1.0f);
        e.unit->setLowPassCutoff (lowCutoff);
        e.unit->setHighPassCutoff (highCutoff);
        e.settle();

        const auto output = e.run (filled (2, (int) (2.0 * rate), [&] (int, int n) { return 0.02 * std::sin (2.0 * pi * toneHz * n / rate); }));
        EXPECT_LT (peak (output, 0, 0, output.getNumSamples()), 0.59) << "below the clipper's knee";
        return magnitudeAt (output, 0, toneHz, rate, (int) rate, (int) rate);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto measured = decibels (echoOf (c.toneHz, c.lowCutoff, c.highCutoff) / echoOf (c.toneHz, 21000.0f, 1.0f));
        EXPECT_NEAR (measured, c.expectedDb, 0.02) << "expected " << c.expectedDb;
    }
}

TEST (TapeDelay, LowPassStopsAtTheUpperLimit)
{
    // A third channel has no voice, so the band-limit shows directly on the input.
    constexpr double rate = 44100.0;
    constexpr double toneHz = 0.4 * rate; // five samples hold two periods
    Effect e (rate, 3);
    e.asDelayUnit (0.0625f, 0.0625f, 0.0f, 0.0f, 1.0f);
    e.unit->setLowPassCutoff (30000.0f);
    e.settle (1.0);

    const auto input = filled (3, (int) rate, [&] (int, int n) { return 0.05 * std::sin (2.0 * pi * toneHz * n / rate); });
    const auto output = e.run (input);

    const auto half = input.getNumSamples() / 2;
    const auto measured = decibels (magnitudeAt (output, 2, toneHz, rate, half, half) / magnitudeAt (input, 2, toneHz, rate, half, half));

    // Input and output gains, then a low-pass at 0.45 x the rate (19845 Hz) rather than 30 kHz.
    const auto gains = (double) (float) std::pow (10.0f, 0.6f) * (double) (float) std::pow (10.0f, -0.3f);
    const auto lowPass = 1.0 / std::sqrt (1.0 + std::pow (std::tan (pi * 0.4) / std::tan (pi * 0.45), 4.0));
    EXPECT_NEAR (measured, decibels (gains * lowPass), 0.005);
}

TEST (TapeDelay, BadSamplesLeaveNoTraceInTheEchoes)
{
    constexpr double rate = 44100.0;
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1.0e300 };

    for (const auto value : bad)
    {
        SCOPED_TRACE (value);

        // Four channels: the two voices' and two that take the wet path without a voice.
        Effect clean (rate, 4), hit (rate, 4);

        for (auto* e : { &clean, &hit })
            e->asDelayUnit (0.0625f, 0.0625f, 0.7f, 0.05f, 0.5f).settle (0.5);

        auto spoilt = noise (4, blockSize);

        for (int ch = 0; ch < 4; ++ch)
            spoilt.setSample (ch, 100, value);

        clean.run (noise (4, blockSize));
        const auto struck = hit.run (spoilt);

        for (int ch = 0; ch < 4; ++ch)
            for (int n = 0; n < blockSize; ++n)
                ASSERT_TRUE (n == 100 || std::isfinite (struck.getSample (ch, n))) << "channel " << ch << ", sample " << n;

        const auto input = noise (4, (int) (3.0 * rate));
        const auto expected = clean.run (input);
        const auto output = hit.run (input);

        for (int ch = 0; ch < 4; ++ch)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, n))) << "channel " << ch << ", sample " << n;

        // The voices start their loops afresh; without a voice the filters' own tail of a sample at
        // the single-precision limit takes tens of seconds to fade.
        for (int ch = 0; ch < 2; ++ch)
        {
            double worst = 0.0;

            for (int n = (int) (2.5 * rate); n < output.getNumSamples(); ++n)
                worst = std::max (worst, std::abs (output.getSample (ch, n) - expected.getSample (ch, n)));

            EXPECT_LT (worst, 1e-9) << "channel " << ch << " has recovered";
        }
    }
}

TEST (TapeDelay, BlockShapesDoNotChangeTheResult)
{
    constexpr double rate = 48000.0;
    const auto input = noise (2, 3 * blockSize + 17);

    auto settledUnit = [&]
    {
        auto e = std::make_unique<Effect> (rate);
        e->asDelayUnit (0.0625f, 0.0625f, 0.5f, 0.01f, 0.7f).settle (1.0);
        return e;
    };

    const auto reference = settledUnit()->run (input);

    // Split into prepared-size blocks inside the effect; empty blocks change nothing. The
    // framework's filters flush states below 1e-8 at the end of each block, hence the tolerance.
    struct Case { const char* name; std::vector<int> lengths; double tolerance; };
    const Case cases[] = {
        { "one block longer than prepared", { 3 * blockSize + 17 }, 0.0 },
        { "empty blocks in between", { blockSize, 0, blockSize, 0, 0, blockSize, 17 }, 0.0 },
        { "blocks of one sample", std::vector<int> ((size_t) input.getNumSamples(), 1), 1e-7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto e = settledUnit();
        auto output = input;
        int start = 0;

        for (const auto n : c.lengths)
        {
            juce::AudioBuffer<double> block (output.getArrayOfWritePointers(), 2, start, n);
            e->unit->skipBlend (n);
            e->unit->process (block);
            start += n;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (ch, n), reference.getSample (ch, n), c.tolerance) << "channel " << ch << ", sample " << n;
    }
}

TEST (TapeDelay, EachChannelSoundsTheSameWhetherTheLastChannelComesOrNot)
{
    constexpr double rate = 44100.0;

    // Blocks that alternately carry every prepared channel and all but the last: the others
    // must sound as in blocks that always carry all of them (the last one pauses).
    for (const int channels : { 2, 3, 4 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        const auto input = noise (channels, 6000);

        auto make = [&]
        {
            auto e = std::make_unique<Effect> (rate, channels);
            e->asDelayUnit (0.01f, 0.02f, 0.5f, 0.001f, 0.6f);
            return e;
        };

        auto full = make();
        auto alternating = make();
        auto reference = input;
        auto output = input;
        const int lengths[] { 1, 5, 64, 1, 300, 17 };

        for (int start = 0, k = 0; start < input.getNumSamples(); ++k)
        {
            const auto n = std::min (lengths[k % 6], input.getNumSamples() - start);
            juce::AudioBuffer<double> all (reference.getArrayOfWritePointers(), channels, start, n);
            juce::AudioBuffer<double> some (output.getArrayOfWritePointers(), k % 2 == 0 ? channels : channels - 1, start, n);

            for (auto [unit, block] : { std::make_pair (full.get(), &all), std::make_pair (alternating.get(), &some) })
            {
                unit->unit->skipBlend (n);
                unit->unit->process (*block);
            }

            start += n;
        }

        for (int ch = 0; ch < channels - 1; ++ch)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (ch, n), reference.getSample (ch, n)) << "channel " << ch << ", sample " << n;
    }
}

TEST (TapeDelay, ChannelsItWasNotPreparedForAreLeftUntouched)
{
    constexpr double rate = 44100.0;
    const auto input = noise (3, 4 * blockSize);

    Effect unprepared (rate);
    const auto before = unprepared.run (input);

    // A stereo preparation given three channels, and a twin given only the first two.
    Effect wide (rate), twin (rate);
    wide.asDelayUnit (0.0625f, 0.0625f, 0.5f, 0.0f, 0.5f);
    twin.asDelayUnit (0.0625f, 0.0625f, 0.5f, 0.0f, 0.5f);
    juce::AudioBuffer<double> firstTwo (2, input.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        firstTwo.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    const auto three = wide.run (input);
    const auto two = twin.run (firstTwo);

    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ (before.getSample (ch, n), input.getSample (ch, n)) << "before preparation";

        ASSERT_EQ (three.getSample (2, n), input.getSample (2, n)) << "the third channel";

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (three.getSample (ch, n), two.getSample (ch, n)) << "channel " << ch;
    }
}

TEST (TapeDelay, ProcessingAndSettingsDoNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    Effect e (96000.0);
    e.asDelayUnit (0.125f, 0.125f, 0.7f, 0.05f, 0.5f);
    auto stereo = noise (2, 3 * blockSize + 5);
    auto mono = noise (1, blockSize);

    ScopedAllocationCounter allocations;

    for (const int n : { blockSize, 1, 0, 3 * blockSize + 5, 37 })
    {
        juce::AudioBuffer<double> block (stereo.getArrayOfWritePointers(), 2, 0, n);
        e.unit->skipBlend (n);
        e.unit->process (block);
    }

    e.unit->setDelayTimes (0.25f, 0.0625f);
    e.unit->setFeedback (0.3f);
    e.unit->setDelayOffsets (0.1f, 0.0f);
    e.unit->setBlend (0.2f);
    e.unit->setLowPassCutoff (3000.0f);
    e.unit->setHighPassCutoff (300.0f);
    e.unit->setInputGain (2.0f);
    e.unit->setOutputGain (0.5f);
    e.unit->setDrive (0.8f);
    e.unit->setVoiceLevel (1.0f);
    e.unit->setModulationRate (2.0f);
    e.unit->setModulationDepth (0.5f);
    e.unit->process (mono);
    e.unit->process (stereo);

    EXPECT_EQ (allocations.count(), 0);
}
