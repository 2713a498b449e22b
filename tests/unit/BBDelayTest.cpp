#include "dsp/stk/BBDelay.h"
#include "dsp/stk/DSPHost.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// A voice on a host of its own, constructed at the host's rate.
struct Voice
{
    explicit Voice (double rate) : sampleRate (rate)
    {
        host.setSampleRate (rate);
        voice = std::make_unique<stk::BBDelay> (&host);
    }

    void prepare() { voice->prepare ({ sampleRate, 512, 1 }); }

    // Echoes only, no saturation, no feedback; then time for the delay's 2 Hz low-pass to settle.
    void prepareForEchoes (double delayTime)
    {
        voice->setLevel (0.0f);
        voice->setFeedback (0.0);
        voice->setMix (1.0);
        voice->setDelayTime (delayTime);
        prepare();
        run (std::vector<double> ((size_t) (3.0 * sampleRate), 0.0));
    }

    std::vector<double> run (const std::vector<double>& input)
    {
        std::vector<double> out;
        out.reserve (input.size());

        for (const auto x : input)
            out.push_back (voice->processSample (x));

        return out;
    }

    double sampleRate;
    stk::DSPHost host;
    std::unique_ptr<stk::BBDelay> voice;
};

std::vector<double> impulse (size_t length)
{
    std::vector<double> x (length, 0.0);
    x[0] = 1.0;
    return x;
}

// A 10 ms burst of 1 kHz, then silence.
std::vector<double> burst (double rate, size_t length)
{
    std::vector<double> x (length, 0.0);

    for (size_t n = 0; n < (size_t) (0.01 * rate); ++n)
        x[n] = 0.5 * std::sin (2.0 * pi * 1000.0 * (double) n / rate);

    return x;
}

double energy (const std::vector<double>& y, size_t from, size_t to)
{
    double sum = 0.0;

    for (size_t n = from; n < std::min (to, y.size()); ++n)
        sum += y[n] * y[n];

    return sum;
}

int firstNonZero (const std::vector<double>& values)
{
    const auto it = std::find_if (values.begin(), values.end(), [] (double v) { return v != 0.0; });
    return it == values.end() ? -1 : (int) (it - values.begin());
}

// The delay in samples that a settled voice reaches: the clamped time at the rate, in single precision.
float settledDelay (double seconds, double rate)
{
    return (float) (std::clamp (seconds, (double) 0.001f, 18.0) * rate);
}
// Two voices for the pair: echo times of their own, feedback, part saturated, not modulated.
void prepareUnmodulated (Voice* voices)
{
    for (int v = 0; v < 2; ++v)
    {
        voices[v].voice->setDelayTime (v == 0 ? 0.02 : 0.0071);
        voices[v].voice->setFeedback (0.5);
        voices[v].voice->setLevel (0.3f);
        voices[v].voice->setModulationDepth (0.0f);
        voices[v].voice->setModulationRate (0.0f);
        voices[v].prepare();
    }
}
} // namespace

TEST (BBDelay, SilenceInGivesSilenceOut)
{
    struct Case { double rate; float level; bool prepared; };
    const Case cases[] = {
        { 44100.0, 0.0f, true },
        { 44100.0, 1.0f, true },  // fully saturated
        { 96000.0, 0.5f, true },
        { 44100.0, 1.0f, false }, // with the defaults, before any preparation
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " level " + std::to_string (c.level));
        Voice v (c.rate);
        v.voice->setLevel (c.level);
        v.voice->setFeedback (0.7);
        v.voice->setModulationDepth (1.0f);
        v.voice->setModulationRate (3.0f);
        v.voice->setDelayTime (0.0625);

        if (c.prepared)
            v.prepare();

        const auto out = v.run (std::vector<double> ((size_t) c.rate, 0.0));
        EXPECT_EQ (firstNonZero (out), -1);
    }
}

TEST (BBDelay, EchoArrivesAfterTheClampedDelayTime)
{
    struct Case { double rate; double seconds; };
    const Case cases[] = {
        { 44100.0, 0.125 },  // 5512.5 samples
        { 48000.0, 0.0625 }, // 3000
        { 96000.0, 0.25 },   // 24000
        { 44100.0, 0.0 },    // clamped to 0.001 s: 44.1 samples
        { 44100.0, 30.0 },   // clamped to 18 s: 793800
        { 192000.0, 18.0 },  // the line has grown to 18 s at the higher rate
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, " + std::to_string (c.seconds) + " s");
        Voice v (c.rate);
        testing::internal::CaptureStderr();
        v.prepareForEchoes (c.seconds);

        const auto expected = settledDelay (c.seconds, c.rate);
        EXPECT_EQ (v.voice->getDelaySamples(), (double) expected);

        const auto out = v.run (impulse ((size_t) expected + 100));
        EXPECT_EQ (firstNonZero (out), (int) std::floor (expected)) << "nothing comes out before the echo";
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "") << "no delay was clamped by the line";
    }
}

TEST (BBDelay, TimeStepGlidesThenSweepsThroughTheTwoHertzLowPass)
{
    for (const double rate : { 44100.0, 88200.0 })
    {
        SCOPED_TRACE (rate);
        Voice v (rate);
        v.prepareForEchoes (0.25);
        v.voice->setDelayTime (0.125);

        // 0.0001 of the remaining distance per sample at 44.1 kHz, half of that at 88.2 kHz.
        const double k = (double) 0.0001f * 44100.0 / rate;
        v.voice->processSample (0.0);
        EXPECT_DOUBLE_EQ (v.voice->getSmoothedTime(), 0.25 - 0.125 * k);

        double previousDelay = v.voice->getDelaySamples();

        for (int n = 1; n <= 10000; ++n)
        {
            v.voice->processSample (0.0);
            const double delay = v.voice->getDelaySamples();
            ASSERT_LE (delay, previousDelay) << "sample " << n;
            ASSERT_GT (delay, v.voice->getSmoothedTime() * rate) << "the low-pass lags behind the glide";
            previousDelay = delay;
        }

        EXPECT_NEAR (v.voice->getSmoothedTime(), 0.125 + 0.125 * std::pow (1.0 - k, 10001.0), 1e-12);
        EXPECT_LT (previousDelay, 0.25 * rate);

        v.run (std::vector<double> ((size_t) (8.0 * rate), 0.0));
        EXPECT_EQ (v.voice->getSmoothedTime(), 0.125);
        EXPECT_EQ (v.voice->getDelaySamples(), (double) settledDelay (0.125, rate));
    }
}

TEST (BBDelay, SnapScaleWidensTheLandingDistanceOfTheGlides)
{
    const double k = (double) 0.0001f;

    for (const double scale : { 1.0, 30.0 })
    {
        SCOPED_TRACE (scale);
        Voice v (44100.0);
        v.voice->setSnapScale (scale);
        v.prepareForEchoes (0.25);
        v.voice->setDelayTime (0.125);

        int steps = 0;

        while (v.voice->getSmoothedTime() != 0.125 && steps < 1000000)
        {
            v.voice->processSample (0.0);
            ++steps;
        }

        const double expected = std::ceil (std::log (scale * (double) 1.0e-6f / 0.125) / std::log (1.0 - k));
        EXPECT_NEAR (steps, expected, 2);
    }
}

TEST (BBDelay, PrepareRestartsTheTimeGlideFromTheSetting)
{
    Voice v (44100.0);
    v.prepareForEchoes (0.25);
    v.voice->setDelayTime (0.125);
    v.run (std::vector<double> (1000, 0.0));
    ASSERT_GT (v.voice->getSmoothedTime(), 0.13);

    v.prepare();
    v.voice->processSample (0.0);
    EXPECT_EQ (v.voice->getSmoothedTime(), 0.125);
}

TEST (BBDelay, FeedbackRepeatsTheEchoAtMultiplesOfTheDelay)
{
    const double rate = 44100.0;
    const auto d = (size_t) settledDelay (0.0625, rate);
    std::vector<double> secondEcho;

    for (const double feedback : { 0.0, 0.7 })
    {
        SCOPED_TRACE (feedback);
        Voice v (rate);
        v.prepareForEchoes (0.0625);
        v.voice->setFeedback (feedback);
        v.run (std::vector<double> (20000, 0.0)); // the feedback glide settles

        const auto out = v.run (burst (rate, 4 * d));
        const double first = energy (out, d, 2 * d);
        secondEcho.push_back (energy (out, 2 * d, 3 * d) / first);
        EXPECT_GT (first, 0.0);
    }

    EXPECT_LT (secondEcho[0], 1e-12) << "without feedback only the first echo's tail";
    EXPECT_GT (secondEcho[1], 0.1) << "with feedback the echo comes again";
}

TEST (BBDelay, MixZeroPassesTheScaledInputAlone)
{
    Voice v (44100.0);
    v.voice->setMix (0.0);
    v.voice->setFeedback (0.7);
    v.voice->setDelayTime (0.01);
    v.prepare();

    const auto input = burst (44100.0, 5000);
    const auto out = v.run (input);

    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ (out[n], input[n] * (double) 0.3f) << "sample " << n;
}

TEST (BBDelay, ModulationSwingsTheDelayAroundItsCentre)
{
    struct Case { float depth; double lowest; double highest; }; // as factors of the settled delay
    const Case cases[] = {
        { 0.0f, 1.0, 1.0 },
        { 0.5f, 0.65, 1.35 },
        { 1.0f, 0.3, 1.7 },
        { 4.0f, 0.3, 1.7 },  // at most 1
        { -10.0f, 0.0, 8.0 }, // swings below 1 sample and is held there
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depth);
        Voice v (44100.0);
        v.voice->setModulationRate (5.0f);
        v.voice->setModulationDepth (c.depth);
        v.prepareForEchoes (0.0625);
        v.run (std::vector<double> (44100 * 2, 0.0)); // the depth glide settles

        double lowest = 1.0e9, highest = 0.0;

        for (int n = 0; n < 44100; ++n)
        {
            v.voice->processSample (0.0);
            lowest = std::min (lowest, v.voice->getDelaySamples());
            highest = std::max (highest, v.voice->getDelaySamples());
        }

        const double d = settledDelay (0.0625, 44100.0);

        if (c.depth == 0.0f)
        {
            EXPECT_EQ (lowest, d);
            EXPECT_EQ (highest, d);
        }
        else
        {
            EXPECT_NEAR (lowest, std::max (1.0, c.lowest * d), 1e-3 * d);
            EXPECT_NEAR (highest, c.highest * d, 1e-3 * d);
        }

        EXPECT_GE (lowest, 1.0);
    }
}

TEST (BBDelay, ValuesThatAreNotFiniteAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    auto configure = [] (Voice& v)
    {
        v.voice->setFeedback (0.7);
        v.voice->setModulationDepth (0.5f);
        v.voice->setModulationRate (2.0f);
        v.voice->setLevel (0.5f);
        v.voice->setDelayTime (0.01);
        v.prepare();
    };

    Voice tested (44100.0), reference (44100.0);
    configure (tested);
    configure (reference);

    auto input = burst (44100.0, 20000);
    auto clean = input;

    for (const size_t n : { 10u, 200u, 3000u, 3001u })
    {
        input[n] = n % 2 == 0 ? nan : -inf;
        clean[n] = 0.0;
    }

    tested.voice->setDelayTime (nan);
    tested.voice->setMix (nan);
    tested.voice->setLevel ((float) nan);
    tested.voice->setModulationDepth ((float) inf);
    tested.voice->setModulationRate ((float) nan);
    tested.voice->setFeedback (inf);

    const auto out = tested.run (input);
    const auto expected = reference.run (clean);

    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_EQ (out[n], expected[n]) << "sample " << n;
}

TEST (BBDelay, HugeInputLeavesNothingNonFiniteBehind)
{
    auto echoEnergyOfABurst = [] (Voice& v)
    {
        const auto out = v.run (burst (44100.0, 4410));
        return energy (out, 441, 4410);
    };

    // Saturated, the line holds limited values; unsaturated, it takes the huge pre-filtered ones.
    for (const float level : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (level);
        Voice tested (44100.0), fresh (44100.0);

        for (auto* v : { &tested, &fresh })
        {
            v->voice->setDelayTime (0.01);
            v->voice->setFeedback (0.7);
            v->voice->setMix (1.0);
            v->voice->setLevel (level);
            v->prepare();
        }

        auto input = burst (44100.0, 44100);
        input[5] = -3.0e38;
        input[6] = 1.0e300;
        input[100] = 1.0e300;
        input[2000] = -1.0e250;

        for (const auto y : tested.run (input))
            ASSERT_TRUE (std::isfinite (y));

        // Levels beyond the single-precision range restart the loop instead of ringing in it, so
        // after a while the voice sounds as a fresh one does.
        const std::vector<double> silence (441000, 0.0);
        tested.run (silence);
        fresh.run (silence);
        const double expected = echoEnergyOfABurst (fresh);
        EXPECT_NEAR (echoEnergyOfABurst (tested), expected, 1e-3 * expected);
    }
}

// Two voices run side by side give each voice's own samples to the bit, whatever the runs' lengths
// and whichever voice's loop restarts on a huge level or discards a bad sample; with the delay
// swinging, with it still, and settled (the tape-delay effect's setting).
TEST (BBDelay, PairGivesEachVoiceItsOwnSamples)
{
    constexpr double rate = 48000.0;

    // Settled: every glide has landed and the low-passed delay time no longer moves.
    enum class Setup { modulated, still, settled };

    for (const auto setup : { Setup::modulated, Setup::still, Setup::settled })
    {
        SCOPED_TRACE ((int) setup);
        Voice single[2] { Voice (rate), Voice (rate) };
        Voice paired[2] { Voice (rate), Voice (rate) };

        for (auto* pair : { single, paired })
        {
            pair[0].voice->setDelayTime (0.01);
            pair[0].voice->setFeedback (0.7);
            pair[0].voice->setLevel (0.5f);
            pair[0].voice->setModulationDepth (setup == Setup::settled ? 0.0f : 0.5f);
            pair[0].voice->setModulationRate (setup == Setup::settled ? 0.0f : 2.0f);
            pair[1].voice->setDelayTime (0.003);
            pair[1].voice->setFeedback (0.3);
            pair[1].voice->setLevel (0.0f);
            pair[1].voice->setModulationRate (setup == Setup::settled ? 0.0f : 1.0f);
            pair[1].voice->setSnapScale (30.0);

            for (int v = 0; v < 2; ++v)
            {
                pair[v].voice->setMix (1.0);
                pair[v].prepare();
            }

            if (setup == Setup::settled)
            {
                for (int v = 0; v < 2; ++v)
                    pair[v].run (std::vector<double> (200000, 0.0));

                continue;
            }

            // Glides under way.
            pair[0].voice->setDelayTime (0.012);
            pair[0].voice->setLevel (0.8f);
            pair[1].voice->setFeedback (0.6);

            // Still: the sines stop part way through their period, and voice 1 is not modulated.
            if (setup == Setup::still)
            {
                for (int v = 0; v < 2; ++v)
                {
                    pair[v].run (std::vector<double> (1000, 0.0));
                    pair[v].voice->setModulationRate (0.0f);
                }

                pair[1].voice->setModulationDepth (0.0f);
            }
        }

        std::vector<double> input[2] { burst (rate, 24000), burst (rate, 24000) };
        input[0][6] = 1.0e300; // beyond the single-precision range before the line
        input[0][9000] = std::numeric_limits<double>::quiet_NaN();
        input[1][5] = -3.0e38; // expanded beyond half that range after it
        input[1][3000] = 1.0e300;
        input[1][12000] = -std::numeric_limits<double>::infinity();

        for (size_t n = 15000; n < 24000; ++n)
            input[1][n] = 0.25 * std::sin (2.0 * pi * 300.0 * (double) n / rate);

        // Runs of every length (across the pair's history window too), each voice on its own in
        // between, another pair taking the voices over, and a preparation halfway: every way of
        // running the voices gives the same bits.
        enum class Run { pair, alone, otherPair, prepare };
        const struct { Run run; size_t length; } steps[] {
            { Run::pair, 1 }, { Run::pair, 3 }, { Run::pair, 512 }, { Run::alone, 5 }, { Run::pair, 1 },
            { Run::pair, 63 }, { Run::pair, 64 }, { Run::pair, 65 }, { Run::otherPair, 17 }, { Run::pair, 4000 },
            { Run::alone, 1 }, { Run::pair, 2048 }, { Run::prepare, 0 }, { Run::pair, 700 }, { Run::pair, 24000 }
        };

        std::vector<double> expected[2] { input[0], input[1] };
        std::vector<double> output[2] { input[0], input[1] };
        stk::BBDelayPair voicePair, otherVoicePair;
        size_t start = 0;

        for (const auto& step : steps)
        {
            const auto n = std::min (start + step.length, input[0].size()) - start;

            if (step.run == Run::prepare)
            {
                for (int v = 0; v < 2; ++v)
                {
                    single[v].prepare();
                    paired[v].prepare();
                }
            }

            for (int v = 0; v < 2; ++v)
                for (size_t i = start; i < start + n; ++i)
                    expected[v][i] = single[v].voice->processSample (input[v][i]);

            if (step.run == Run::alone)
            {
                for (int v = 0; v < 2; ++v)
                    for (size_t i = start; i < start + n; ++i)
                        output[v][i] = paired[v].voice->processSample (input[v][i]);
            }
            else
            {
                auto& runner = step.run == Run::otherPair ? otherVoicePair : voicePair;
                runner.process (*paired[0].voice, *paired[1].voice, output[0].data() + start, output[1].data() + start, (int) n);
            }

            start += n;
        }

        for (int v = 0; v < 2; ++v)
        {
            SCOPED_TRACE (v);

            for (size_t i = 0; i < expected[v].size(); ++i)
                ASSERT_EQ (output[v][i], expected[v][i]) << "sample " << i;

            EXPECT_EQ (paired[v].voice->getSmoothedTime(), single[v].voice->getSmoothedTime());
            EXPECT_EQ (paired[v].voice->getDelaySamples(), single[v].voice->getDelaySamples());
        }
    }
}

TEST (BBDelay, PairFollowsDelaysThatSettleMoveAndSettleAgain)
{
    // Below and above the ring size up to which a settled line's read position is placed once.
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Voice single[2] { Voice (rate), Voice (rate) };
        Voice paired[2] { Voice (rate), Voice (rate) };

        for (auto* pair : { single, paired })
            prepareUnmodulated (pair);

        // Each phase changes one voice's settings, then runs host blocks of 16 samples and of 1
        // (every fifth block sample by sample on each voice alone).
        struct Phase
        {
            int voice;
            double delayTime;
            float depth;
            double feedback;
            float level;
            double seconds;
            bool settles;
        };

        const Phase phases[] {
            { 0, 0.02, 0.0f, 0.5, 0.3f, 5.0, true },     // both settle
            { 0, 0.05, 0.0f, 0.5, 0.3f, 0.5, false },    // one moves, the other stays settled
            { 1, 0.003, 0.0f, 0.5, 0.3f, 5.0, true },    // both move, then settle again
            { 0, 0.05, 0.4f, 0.5, 0.3f, 0.3, false },    // modulation swings one of them
            { 0, 0.05, 0.0f, 0.5, 0.3f, 5.0, true },     // and it settles back
            { 0, 0.05, 0.0f, 0.5, 0.9f, 0.5, false },    // the delays stay still, one saturated share glides
            { 0, 0.05, 0.0f, 0.5, 0.9f, 5.0, true },     // and lands
            { 1, 0.003, 0.0f, 0.2, 0.3f, 0.5, false },   // then one feedback glides
            { 1, 20.0, 0.0f, 0.2, 0.3f, 5.0, true }      // clamped to the longest time
        };

        stk::BBDelayPair voicePair;
        constexpr int blockSize = 16;
        double block[2][blockSize];
        size_t sample = 0;

        for (const auto& phase : phases)
        {
            for (auto* pair : { single, paired })
            {
                pair[phase.voice].voice->setDelayTime (phase.delayTime);
                pair[phase.voice].voice->setModulationDepth (phase.depth);
                pair[phase.voice].voice->setModulationRate (phase.depth > 0.0f ? 3.0f : 0.0f);
                pair[phase.voice].voice->setFeedback (phase.feedback);
                pair[phase.voice].voice->setLevel (phase.level);
            }

            const auto blocks = (int) (phase.seconds * rate) / 11; // 11 samples a block on average
            double lastDelays[2] {};
            int stillSamples = 0;

            for (int b = 0; b < blocks; ++b)
            {
                const int length = b % 3 == 2 ? 1 : blockSize;

                for (int i = 0; i < length; ++i, ++sample)
                    for (int v = 0; v < 2; ++v)
                        block[v][i] = 0.4 * std::sin (2.0 * pi * (v == 0 ? 440.0 : 170.0) * (double) sample / rate);

                double expected[2][blockSize];

                for (int v = 0; v < 2; ++v)
                    for (int i = 0; i < length; ++i)
                        expected[v][i] = single[v].voice->processSample (block[v][i]);

                if (b % 5 == 4)
                {
                    for (int v = 0; v < 2; ++v)
                        for (int i = 0; i < length; ++i)
                            block[v][i] = paired[v].voice->processSample (block[v][i]);
                }
                else
                {
                    voicePair.process (*paired[0].voice, *paired[1].voice, block[0], block[1], length);
                }

                bool still = true;

                for (int v = 0; v < 2; ++v)
                {
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (block[v][i], expected[v][i]) << "voice " << v << ", block " << b << ", sample " << i;

                    ASSERT_EQ (paired[v].voice->getDelaySamples(), single[v].voice->getDelaySamples());
                    still = still && paired[v].voice->getDelaySamples() == lastDelays[v];
                    lastDelays[v] = paired[v].voice->getDelaySamples();
                }

                stillSamples = still ? stillSamples + length : 0;
            }

            // The settling phases end with both lines' delays standing still for a good while, so
            // that the runs above read from settled lines (a tenth of a second at least).
            if (phase.settles)
            {
                EXPECT_GE (stillSamples, (int) rate / 10);
            }
        }
    }
}

// A preparation keeps the low-passed delay time and lands every glide on its setting, so settled
// voices run on settled at once: their lines must still be placed for the delay at the new rate.
TEST (BBDelay, PairPlacesTheLinesAgainWhenSettledVoicesArePrepared)
{
    for (const auto newRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (newRate);
        Voice single[2] { Voice (44100.0), Voice (44100.0) };
        Voice paired[2] { Voice (44100.0), Voice (44100.0) };
        stk::BBDelayPair voicePair;
        constexpr int blockSize = 16;
        double block[2][blockSize];
        size_t sample = 0;

        // Blocks through the pair and through the voices alone, compared sample by sample if asked.
        auto run = [&] (int blocks, bool compare)
        {
            for (int b = 0; b < blocks; ++b)
            {
                double expected[2][blockSize];

                for (int i = 0; i < blockSize; ++i, ++sample)
                    for (int v = 0; v < 2; ++v)
                        block[v][i] = 0.4 * std::sin (2.0 * pi * (v == 0 ? 440.0 : 170.0) * (double) sample / 44100.0);

                for (int v = 0; v < 2; ++v)
                    for (int i = 0; i < blockSize; ++i)
                        expected[v][i] = single[v].voice->processSample (block[v][i]);

                voicePair.process (*paired[0].voice, *paired[1].voice, block[0], block[1], blockSize);

                for (int v = 0; v < 2 && compare; ++v)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ (block[v][i], expected[v][i]) << "voice " << v << ", block " << b << ", sample " << i;
            }
        };

        for (auto* pair : { single, paired })
            prepareUnmodulated (pair);

        run (6 * 44100 / blockSize, false);

        for (auto* pair : { single, paired })
        {
            for (int v = 0; v < 2; ++v)
            {
                pair[v].sampleRate = newRate;
                pair[v].prepare();
            }
        }

        run (44100 / blockSize, true);

        for (int v = 0; v < 2; ++v)
            EXPECT_EQ (paired[v].voice->getDelaySamples(), single[v].voice->getDelaySamples());
    }
}

TEST (BBDelay, ProcessingDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    Voice v (48000.0);
    v.voice->setModulationDepth (0.3f);
    v.prepare();
    const auto input = burst (48000.0, 4096);
    double sum = 0.0;

    ScopedAllocationCounter allocations;

    for (size_t n = 0; n < input.size(); ++n)
    {
        if (n == 1000)
        {
            v.voice->setDelayTime (0.5);
            v.voice->setFeedback (0.4);
            v.voice->setModulationRate (4.0f);
        }

        sum += v.voice->processSample (input[n]);
    }

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_TRUE (std::isfinite (sum));
}
