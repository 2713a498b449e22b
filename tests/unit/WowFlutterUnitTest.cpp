#include "dsp/ModDelayLine.h"
#include "dsp/WowFlutterUnit.h"
#include "support/AllocationCounter.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Delays are measured with a rising ramp x[n] = n - offset: a linearly interpolated delay line
// returns exactly x - d for a delay of d samples, so input minus output is the delay of every sample.
namespace
{
constexpr double centreMs = 1.1;
constexpr double unitGlide = 0.0008317;  // the unit's delay-line glide per sample

// A ramp on every channel, centred on 0 to keep single-precision rounding small.
juce::AudioBuffer<double> ramp (int channels, int length)
{
    juce::AudioBuffer<double> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int n = 0; n < length; ++n)
            b.setSample (ch, n, (double) (n - length / 2));

    return b;
}

// The input processed in consecutive blocks of blockSize samples (the last may be shorter).
juce::AudioBuffer<double> run (WowFlutterUnit& unit, const juce::AudioBuffer<double>& input, int blockSize)
{
    juce::AudioBuffer<double> output (input);
    juce::AudioBuffer<double> block (input.getNumChannels(), blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (input.getNumChannels(), n, false, false, true);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);

        unit.process (block);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}

std::vector<double> lag (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output, int ch = 0)
{
    std::vector<double> d ((size_t) input.getNumSamples());

    for (size_t n = 0; n < d.size(); ++n)
        d[n] = input.getSample (ch, (int) n) - output.getSample (ch, (int) n);

    return d;
}

struct Swing
{
    double mean = 0.0;
    double amplitude = 0.0;
    double frequencyHz = 0.0;
};

// Mean, half the peak-to-peak swing and the frequency (from upward zero crossings, armed once the
// curve has gone below half its negative swing) of d over [from, end).
Swing analyse (const std::vector<double>& d, size_t from, double rate)
{
    Swing s;
    const auto count = (double) (d.size() - from);
    const auto [low, high] = std::minmax_element (d.begin() + (long) from, d.end());

    for (auto n = from; n < d.size(); ++n)
        s.mean += d[n] / count;

    s.amplitude = (*high - *low) / 2.0;

    std::vector<double> crossings;
    bool armed = false;

    for (auto n = from + 1; n < d.size(); ++n)
    {
        const auto previous = d[n - 1] - s.mean;
        const auto current = d[n] - s.mean;

        if (current < -s.amplitude / 2.0)
            armed = true;

        if (armed && previous < 0.0 && current >= 0.0)
        {
            crossings.push_back ((double) (n - 1) - previous / (current - previous));
            armed = false;
        }
    }

    if (crossings.size() > 1)
        s.frequencyHz = (double) (crossings.size() - 1) * rate / (crossings.back() - crossings.front());

    return s;
}

// Gain of the delay lines' one-pole glide at f Hz.
double glideGain (double f, double rate)
{
    const auto w = juce::MathConstants<double>::twoPi * f / rate;
    const auto r = 1.0 - unitGlide;
    return unitGlide / std::sqrt (1.0 - 2.0 * r * std::cos (w) + r * r);
}
} // namespace

//==================================================================================================
// The modulation swings around 1.1 ms, so the unit's delay averaged over whole periods is
// 1.1 ms x rate, and truncated it is the latency the processor reports while modulation runs.
TEST (WowFlutterUnit, AverageDelayIsTheCentreDelayAtEveryRate)
{
    struct Case { double rate; int blockSize; int reportedLatency; };
    const Case cases[] = { { 22050.0, 256, 24 }, { 44100.0, 512, 48 }, { 44100.0, 1, 48 },
                           { 48000.0, 480, 52 }, { 96000.0, 1024, 105 }, { 192000.0, 4096, 211 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize);
        WowFlutterUnit unit;
        unit.prepare ({ c.rate, (juce::uint32) c.blockSize, 2 });

        // Settle, then two whole periods of the default 5 Hz modulation.
        const auto settle = (int) (0.8 * c.rate);
        const auto input = ramp (2, settle + (int) (2.0 * c.rate / 5.0));
        const auto s = analyse (lag (input, run (unit, input, c.blockSize)), (size_t) settle, c.rate);

        EXPECT_NEAR (s.mean, centreMs * c.rate / 1000.0, 0.01);
        EXPECT_EQ ((int) s.mean, c.reportedLatency);
    }
}

TEST (WowFlutterUnit, EveryPreparationStartsTheDelayAtItsCentre)
{
    // One unit prepared again and again, as hosts do before renders. At each rate the delay swings
    // around its centre from the first samples on, by no more than the default swing, and the pitch
    // (on a rising ramp, how far each output sample rises) strays over the first 0.2 s no further
    // than the wow and flutter move it once settled. Gliding to the centre from 0, or from the
    // centre at the rate before, plays up to 4 % off.
    WowFlutterUnit unit;
    unit.setRatePercent (100.0f); // the owner's settings before the first preparation

    for (const double rate : { 44100.0, 96000.0, 22050.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        unit.prepare ({ rate, 512, 2 });
        const auto centre = centreMs * rate / 1000.0;
        const auto input = ramp (2, (int) (0.6 * rate));
        const auto d = lag (input, run (unit, input, 512));

        // The first samples read the silence from before the ramp; the last 0.2 s are one whole
        // period of the default 5 Hz modulation.
        const auto from = (size_t) (1.1 * centre) + 2;
        const auto firstEnd = (size_t) (0.2 * rate);
        double firstPitch = 0.0, settledPitch = 0.0;

        for (auto n = from; n < d.size(); ++n)
        {
            const auto pitch = std::abs (d[n] - d[n - 1]);

            if (n < firstEnd)
            {
                ASSERT_NEAR (d[n], centre, 0.0394 * centre + 1.0e-3) << n;
                firstPitch = std::max (firstPitch, pitch);
            }
            else if (n >= d.size() - firstEnd)
            {
                settledPitch = std::max (settledPitch, pitch);
            }
        }

        EXPECT_GT (settledPitch, 1.0e-4);
        EXPECT_LE (firstPitch, settledPitch * 1.05);
    }
}

TEST (WowFlutterUnit, RateAndDepthFollowTheirRanges)
{
    struct Case { const char* name; bool flange; float depth; float rate; double hz; double amount; };
    const Case cases[] = {
        { "normal, slowest", false, 50.0f, 0.0f, 1.88, 0.0697 },
        { "normal, fastest and shallowest", false, 0.0f, 100.0f, 5.0, 0.0394 },
        { "normal, deepest", false, 100.0f, 100.0f, 5.0, 0.1 },
        { "flange, fastest", true, 0.0f, 100.0f, 20.0, 0.0394 },
        { "flange, deepest", true, 100.0f, 50.0f, 10.94, 1.0 },
    };
    constexpr double rate = 44100.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WowFlutterUnit unit;

        if (c.flange)
            unit.enableFlange();

        unit.prepare ({ rate, 512, 2 });
        unit.setDepthPercent (c.depth);
        unit.setRatePercent (c.rate);

        const auto settle = (int) (0.8 * rate);
        const auto input = ramp (2, settle + (int) (4.0 * rate / c.hz));
        const auto s = analyse (lag (input, run (unit, input, 512)), (size_t) settle, rate);

        // The relative swing applies to the 1.1 ms centre; the glide rounds it off a little.
        const auto centre = centreMs * rate / 1000.0;
        EXPECT_NEAR (s.frequencyHz, c.hz, c.hz * 0.005);
        const auto expectedAmplitude = centre * c.amount * glideGain (c.hz, rate);
        EXPECT_NEAR (s.amplitude, expectedAmplitude, expectedAmplitude * 0.02);
        EXPECT_NEAR (s.mean, centre, 0.02);
    }
}

TEST (WowFlutterUnit, MixBlendsTheModulatedAndTheDrySignal)
{
    struct Case { double mix; double wetShare; };
    const Case cases[] = { { 1.0, 1.0 }, { 0.5, 0.5 }, { 2.0, 1.0 }, { -1.0, 0.0 } };
    constexpr double rate = 48000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        WowFlutterUnit unit;
        unit.prepare ({ rate, 512, 2 });
        unit.setMix (c.mix);

        const auto settle = (int) (0.5 * rate);
        const auto input = ramp (2, settle + (int) (2.0 * rate / 5.0));
        const auto s = analyse (lag (input, run (unit, input, 512)), (size_t) settle, rate);

        EXPECT_NEAR (s.mean, c.wetShare * centreMs * rate / 1000.0, 0.01);
    }
}

TEST (WowFlutterUnit, BypassFadesToTheExactDrySignalAndBack)
{
    constexpr double rate = 44100.0;
    WowFlutterUnit unit;
    unit.prepare ({ rate, 441, 2 });

    const auto input = ramp (2, 3 * 44100);
    juce::AudioBuffer<double> output (input);
    juce::AudioBuffer<double> block (2, 441);

    for (int b = 0; b < 300; ++b)
    {
        if (b == 50)
            unit.setBypassed (true);

        if (b == 150)
            unit.setBypassed (false);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, b * 441, 441);

        unit.process (block);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, b * 441, block, ch, 0, 441);
    }

    const auto d = lag (input, output);

    // Still blending 10 ms into the bypass, then the input alone once the 50 ms fade is over.
    EXPECT_GT (d[50 * 441 + 441], 20.0);

    for (int n = 55 * 441 + 1; n < 150 * 441; ++n)
        ASSERT_EQ (output.getSample (0, n), input.getSample (0, n)) << n;

    // Back on, the delay swings around the centre again.
    const auto s = analyse (d, 200 * 441, rate);
    EXPECT_NEAR (s.mean, centreMs * rate / 1000.0, 0.01);
    EXPECT_NEAR (s.frequencyHz, 5.0, 0.05);
}

// Both delay lines follow one modulation, so stereo stays as it was; a mono block uses only the
// first line, and channels past the second pass untouched.
TEST (WowFlutterUnit, ChannelsShareOneModulation)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 3 };
    const auto threeChannels = ramp (3, 57600);
    const auto mono = ramp (1, 57600);

    WowFlutterUnit stereoUnit, monoUnit;
    stereoUnit.prepare (spec);
    monoUnit.prepare (spec);
    const auto wide = run (stereoUnit, threeChannels, 512);
    const auto narrow = run (monoUnit, mono, 512);

    for (int n = 0; n < 57600; ++n)
    {
        ASSERT_EQ (wide.getSample (1, n), wide.getSample (0, n)) << n;
        ASSERT_EQ (narrow.getSample (0, n), wide.getSample (0, n)) << n;
        ASSERT_EQ (wide.getSample (2, n), threeChannels.getSample (2, n)) << n;
    }

    // Four whole periods of the 5 Hz modulation.
    EXPECT_NEAR (analyse (lag (threeChannels, wide), 19200, 48000.0).mean, 52.8, 0.01);
}

TEST (WowFlutterUnit, BadInputNeverSticks)
{
    constexpr double rate = 44100.0;
    const juce::dsp::ProcessSpec spec { rate, 256, 2 };

    {
        SCOPED_TRACE ("before prepare the block passes untouched");
        WowFlutterUnit unit;
        unit.setDepthPercent (50.0f);
        unit.setMix (0.5);
        const auto input = ramp (2, 300);
        const auto output = run (unit, input, 300);
        EXPECT_EQ (lag (input, output), std::vector<double> (300, 0.0));
    }

    {
        SCOPED_TRACE ("a block longer than prepared equals the same samples in prepared blocks");
        WowFlutterUnit a, b;
        a.prepare (spec);
        b.prepare (spec);
        const auto input = ramp (2, 4 * 256 + 100);
        const auto longBlock = run (a, input, input.getNumSamples());
        const auto shortBlocks = run (b, input, 256);

        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_EQ (longBlock.getSample (1, n), shortBlocks.getSample (1, n)) << n;
    }

    {
        SCOPED_TRACE ("empty blocks, non-finite settings and samples");
        WowFlutterUnit unit;
        unit.prepare (spec);

        juce::AudioBuffer<double> empty (2, 0), noChannels (0, 64);
        unit.process (empty);
        unit.process (noChannels);

        const auto nan = std::numeric_limits<float>::quiet_NaN();
        unit.setDepthPercent (nan);
        unit.setRatePercent (std::numeric_limits<float>::infinity());
        unit.setMix ((double) nan);

        // Half a second to settle, then two whole periods of the default 5 Hz modulation.
        auto input = ramp (2, (int) (0.5 * rate) + (int) (2.0 * rate / 5.0));
        input.setSample (0, 100, (double) nan);
        input.setSample (1, 200, std::numeric_limits<double>::infinity());
        const auto d = lag (input, run (unit, input, 256));

        for (auto n = (size_t) (0.3 * rate); n < d.size(); ++n)
            ASSERT_TRUE (std::isfinite (d[n])) << n;

        // The ignored settings left the default 5 Hz swing around the centre at full wet share.
        const auto s = analyse (d, (size_t) (0.5 * rate), rate);
        EXPECT_NEAR (s.mean, centreMs * rate / 1000.0, 0.01);
        EXPECT_NEAR (s.frequencyHz, 5.0, 0.05);
    }

    {
        SCOPED_TRACE ("rates beyond any range stay finite");
        for (const float percent : { 1.0e30f, -1.0e30f })
        {
            WowFlutterUnit unit;
            unit.prepare (spec);
            unit.setRatePercent (percent);
            unit.setDepthPercent (percent);
            const auto input = ramp (2, 4096);
            const auto output = run (unit, input, 256);

            for (int n = 0; n < 4096; ++n)
                ASSERT_TRUE (std::isfinite (output.getSample (0, n))) << n;
        }
    }
}

TEST (WowFlutterUnit, ProcessingAndSettingsDoNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    WowFlutterUnit unit;
    unit.enableFlange();
    unit.prepare ({ 48000.0, 512, 2 });
    auto input = ramp (2, 512);
    juce::AudioBuffer<double> one (input.getArrayOfWritePointers(), 1, 0, 37);

    ScopedAllocationCounter allocations;
    unit.process (input);
    unit.setDepthPercent (40.0f);
    unit.setRatePercent (70.0f);
    unit.setMix (0.5);
    unit.setBypassed (true);
    unit.process (input);
    unit.process (one);
    EXPECT_EQ (allocations.count(), 0);
}

//==================================================================================================
namespace
{
// A line at 1000 Hz, so milliseconds are samples.
ModDelayLine lineAt1kHz (double maxSeconds)
{
    ModDelayLine line;
    line.prepare ({ 1000.0, 64, 1 }, maxSeconds);
    return line;
}

// Runs the ramp on from `position` for `count` samples; returns the last delay that was read.
double runRamp (ModDelayLine& line, long& position, long count)
{
    double x = 0.0;

    for (long n = 0; n < count; ++n, ++position)
    {
        x = (double) position;
        line.processSample (x);
    }

    return (double) (position - 1) - x;
}
} // namespace

TEST (ModDelayLine, SettlesOrJumpsOnTheRequestedDelayWithinItsRing)
{
    struct Case { float ms; double samples; };
    const Case cases[] = { { 0.0f, 0.0 }, { 3.0f, 3.0 }, { 2.25f, 2.25 }, { -5.0f, 0.0 },
                           { 1.0e6f, 50.0 }, { std::numeric_limits<float>::quiet_NaN(), 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        auto line = lineAt1kHz (0.05);  // a ring of 51 samples
        line.setDelayMs (c.ms);
        EXPECT_EQ (line.getDelayMs(), (float) c.samples);

        long position = 1;
        EXPECT_EQ (runRamp (line, position, 30000), c.samples);

        // A jump puts the delay there for the very next sample and leaves the request as it was.
        auto jumping = lineAt1kHz (0.05);
        position = 1;
        runRamp (jumping, position, 60);
        jumping.jumpToMs (c.ms);
        EXPECT_EQ (jumping.getDelayMs(), 0.0f);
        jumping.setDelayMs (c.ms);
        EXPECT_EQ (runRamp (jumping, position, 1), c.samples);
    }
}

TEST (ModDelayLine, GlidesTowardsTheTargetAtTheSmoothingCoefficient)
{
    struct Case { float percent; double glide; };
    const Case cases[] = { { 0.0f, 0.001 }, { 17.0f, 0.0008317 }, { 100.0f, 0.00001 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        auto line = lineAt1kHz (1.0);
        line.setSmoothing (c.percent);

        long position = 1;
        runRamp (line, position, 10);
        line.setDelayMs (50.0f);
        EXPECT_NEAR (runRamp (line, position, 1), 50.0 * c.glide, 1.0e-5);
        EXPECT_NEAR (runRamp (line, position, 999), 50.0 * (1.0 - std::pow (1.0 - c.glide, 1000.0)), 0.01);
    }
}

TEST (ModDelayLine, PreparingASmallerRingKeepsTheDelayInside)
{
    auto line = lineAt1kHz (2.0);
    line.setSmoothing (0.0f);
    line.setDelayMs (1500.0f);
    long position = 1;
    EXPECT_EQ (runRamp (line, position, 30000), 1500.0);

    line.prepare ({ 1000.0, 64, 1 }, 0.1);
    EXPECT_EQ (line.getDelayMs(), 100.0f);

    position = 1;
    EXPECT_EQ (runRamp (line, position, 200), 100.0);

    ModDelayLine unprepared;
    double x = 0.75;
    unprepared.setDelayMs (2.0f);
    unprepared.processSample (x);
    EXPECT_EQ (x, 0.75);
}

TEST (ModDelayLine, ARunGivesTheBitsOfSampleBySampleProcessing)
{
    // A swing with requests outside the ring, then a held delay the glide snaps onto, in runs of
    // mixed lengths across the ring's wrap.
    constexpr int length = 24000;
    std::vector<float> delays ((size_t) length);
    std::vector<double> input ((size_t) length);

    for (int k = 0; k < length; ++k)
    {
        delays[(size_t) k] = k < 8000 ? 25.0f + 30.0f * (float) std::sin (k * 0.013) : 10.0f;
        input[(size_t) k] = std::sin (k * 0.37) + 0.25 * std::cos (k * 1.9);
    }

    delays[100] = std::numeric_limits<float>::quiet_NaN();
    delays[101] = -3.0f;
    delays[102] = 1.0e6f;

    auto bySample = lineAt1kHz (0.05);
    auto byRun = lineAt1kHz (0.05);
    bySample.setSmoothing (0.0f);
    byRun.setSmoothing (0.0f);

    auto expected = input;
    auto actual = input;
    const int runLengths[] = { 1, 2, 7, 64, 513, 3 };

    for (int start = 0, r = 0; start < length; ++r)
    {
        const auto n = std::min (runLengths[r % 6], length - start);

        for (int k = start; k < start + n; ++k)
        {
            bySample.setDelayMs (delays[(size_t) k]);
            bySample.processSample (expected[(size_t) k]);
        }

        byRun.processRun (actual.data() + start, delays.data() + start, (size_t) n);
        ASSERT_EQ (byRun.getDelayMs(), bySample.getDelayMs()) << start;
        start += n;
    }

    for (int k = 0; k < length; ++k)
        ASSERT_EQ (actual[(size_t) k], expected[(size_t) k]) << k;

    // Both have settled on the held delay: the step after the run reads exactly 10 samples back.
    double x = 0.0;
    byRun.setDelayMs (10.0f);
    byRun.processSample (x);
    EXPECT_EQ (x, (double) (float) input[(size_t) length - 10]);
}

TEST (ModDelayLine, APairGivesTheBitsOfEachLineOnItsOwn)
{
    // Two lines run as a pair and two run one after the other, over random runs: swings, requests
    // outside the ring, not-a-number requests, huge and non-finite samples, and now and then the
    // pair set apart (one line cleared, jumped or given another glide) and brought together again
    // by a preparation.
    std::mt19937 random (5u);
    std::uniform_real_distribution<double> level (-1.0, 1.0);
    ModDelayLine pair[2], apart[2];

    const auto prepareAll = [&] (double rate)
    {
        for (auto* line : { &pair[0], &pair[1], &apart[0], &apart[1] })
        {
            line->prepare ({ rate, 64, 1 }, 0.05);
            line->setSmoothing (17.0f);
            line->jumpToMs (1.1f);
        }
    };

    // Runs from one sample to a few hundred, as hosts give them.
    constexpr size_t longestRun = 300;
    prepareAll (44100.0);
    std::vector<float> delays (longestRun);
    std::vector<double> x0 (longestRun), x1 (longestRun), y0 (longestRun), y1 (longestRun);
    long compared = 0;

    for (int run = 0; run < 20000; ++run)
    {
        switch (random() % 200)
        {
            case 0: prepareAll (random() % 2 == 0 ? 44100.0 : 8000.0); break;
            case 1: pair[1].clear(); apart[1].clear(); break;
            case 2: pair[0].jumpToMs (3.0f); apart[0].jumpToMs (3.0f); break;
            case 3: pair[1].setSmoothing (50.0f); apart[1].setSmoothing (50.0f); break;
            default: break;
        }

        const auto n = 1 + (size_t) (random() % longestRun);

        for (size_t k = 0; k < n; ++k)
        {
            const auto kind = random() % 100;
            delays[k] = kind == 0 ? std::numeric_limits<float>::quiet_NaN()
                      : kind == 1 ? -2.0f
                      : kind == 2 ? 1.0e6f
                      : (float) (1.1 + 0.5 * std::sin ((run * 64 + (long) k) * 0.001));
            x0[k] = y0[k] = random() % 300 == 0 ? 1.0e300 : level (random);
            x1[k] = y1[k] = random() % 300 == 0 ? std::numeric_limits<double>::infinity() : level (random);
        }

        ModDelayLine::processRunPair (pair[0], pair[1], x0.data(), x1.data(), delays.data(), n);
        apart[0].processRun (y0.data(), delays.data(), n);
        apart[1].processRun (y1.data(), delays.data(), n);

        for (size_t k = 0; k < n; ++k, ++compared)
        {
            ASSERT_TRUE (sameBits (x0[k], y0[k]))
                << "run " << run << ", sample " << k << ": " << x0[k] << " instead of " << y0[k];
            ASSERT_TRUE (sameBits (x1[k], y1[k]))
                << "run " << run << ", sample " << k << ": " << x1[k] << " instead of " << y1[k];
        }

        for (int i = 0; i < 2; ++i)
            ASSERT_EQ (pair[i].getDelayMs(), apart[i].getDelayMs());
    }

    EXPECT_GT (compared, 100000);
}

TEST (ModDelayLine, ABlendingOutputGivesTheBitsOfTheLinesThenTheSteadyBlend)
{
    // The lines with the blend's steady volumes as their output against the lines alone, then the
    // blend's mix of their output with a kept copy of the input: a pair together, a pair set apart
    // (one line jumped) and a single line, at blends from dry alone to wet alone, over runs with
    // huge, non-finite and negative-zero samples.
    struct Case { const char* name; double wetShare; bool apart; int channels; };
    const Case cases[] = {
        { "pair, half", 0.5, false, 2 },     { "pair, wet", 1.0, false, 2 },
        { "pair, dry", 0.0, false, 2 },      { "pair, 0.3", 0.3, false, 2 },
        { "apart, 0.7", 0.7, true, 2 },      { "single line, 0.4", 0.4, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 random (11u);
        std::uniform_real_distribution<double> level (-1.0, 1.0);
        ModDelayLine blended[2], plain[2];

        for (auto* line : { &blended[0], &blended[1], &plain[0], &plain[1] })
        {
            line->prepare ({ 44100.0, 64, 1 }, 0.05);
            line->setSmoothing (17.0f);
            line->jumpToMs (1.1f);
        }

        if (c.apart)
        {
            blended[1].jumpToMs (2.0f);
            plain[1].jumpToMs (2.0f);
        }

        DryWetBlend blend;
        blend.prepare (44100.0);
        blend.setMixingRule (juce::dsp::DryWetMixingRule::linear);
        blend.setWetMixProportion (c.wetShare);
        blend.reset();
        ASSERT_TRUE (blend.isSteady());

        constexpr size_t longestRun = 300;
        std::vector<float> delays (longestRun);
        std::vector<double> x[2], y[2], dry[2];

        for (int ch = 0; ch < 2; ++ch)
            x[ch] = y[ch] = dry[ch] = std::vector<double> (longestRun);

        for (int run = 0; run < 3000; ++run)
        {
            const auto n = 1 + (size_t) (random() % longestRun);

            for (size_t k = 0; k < n; ++k)
            {
                delays[k] = (float) (1.1 + 0.5 * std::sin ((run * 64 + (long) k) * 0.001));

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto kind = random() % 400;
                    x[ch][k] = y[ch][k] = dry[ch][k] = kind == 0 ? 1.0e300
                                                     : kind == 1 ? -std::numeric_limits<double>::infinity()
                                                     : kind == 2 ? std::numeric_limits<double>::quiet_NaN()
                                                     : kind == 3 ? -0.0
                                                                 : level (random);
                }
            }

            if (c.channels == 2)
            {
                ModDelayLine::processRunPair (blended[0], blended[1], x[0].data(), x[1].data(), delays.data(), n,
                                              blend.getSteadyVolumes());
                ModDelayLine::processRunPair (plain[0], plain[1], y[0].data(), y[1].data(), delays.data(), n);
            }
            else
            {
                blended[0].processRun (x[0].data(), delays.data(), n, blend.getSteadyVolumes());
                plain[0].processRun (y[0].data(), delays.data(), n);
            }

            const double* dryChannels[] { dry[0].data(), dry[1].data() };
            double* wetChannels[] { y[0].data(), y[1].data() };
            blend.mix (dryChannels, wetChannels, c.channels, (int) n);

            for (int ch = 0; ch < c.channels; ++ch)
                for (size_t k = 0; k < n; ++k)
                    ASSERT_TRUE (sameBits (x[ch][k], y[ch][k]))
                        << "run " << run << ", channel " << ch << ", sample " << k << ": " << x[ch][k]
                        << " instead of " << y[ch][k];
        }
    }
}
