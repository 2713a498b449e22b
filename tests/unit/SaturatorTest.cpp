/*
 * Checks a saturator, and a pair of them in series, against curves worked out independently in
 * double precision. Samples go one at a time through the helper processed, and each such call also
 * moves the saturator's glide and low-cut follower on by one step, so the tests count calls to
 * reach a given state. Later tests take that sample-by-sample path as the reference and require
 * the block, multi-channel, two-saturator, changing-amount and stereo calls to match it exactly,
 * NaNs aside where the comparison says so. Two equally set up saturators are used for this, since
 * both the outputs and the state carried between calls must agree. The low-cut corner is static,
 * so the fixture resets it before each test and restores it afterwards.
 */
#include "dsp/K_518.h"
#include "support/AllocationCounter.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Minus 4 dB as a factor, 10^(-4/20) = 0.63096; the sine fold's gain below is the reciprocal,
// 1.58489.
const double cubicGain = std::pow (10.0, -0.2);
const double sineGain = std::pow (10.0, 0.2);

// The documented curves, written out in double precision.
double cubicReference (double x)
{
    // Clamping comes first, so the passes never see more than 1 in size. Each pass maps 1 to (1 -
    // 1/3) * 1.5 = 1, so inputs at or past the limits come out as exactly plus or minus the gain.
    double b = std::clamp (x, -1.0, 1.0);

    for (int pass = 0; pass < 3; ++pass)
        b = (1.0 - b * b / 3.0) * 1.5 * b;

    // For x = 0.5 the passes give 0.6875, 0.8688 and 0.9753, and the gain brings that to 0.6154.
    return b * cubicGain;
}

double sineFoldRaw (double u)
{
    // The even powers and the 0.1 offsets make the fold asymmetric, so it does not map 0 to 0: u =
    // 0 gives s = 0, c = -0.0998, d = -0.1984 and a result of about -0.259.
    const double s = std::sin (u);
    const double c = std::sin (std::pow (s, 8) + s - 0.1);
    const double d = std::sin (std::pow (c, 4) + c - 0.1);
    return d * d + d - 0.1;
}

// What the fold gives for silence, about -0.259 before the gain. The low cut has to take this
// constant out, and channels without a low cut keep it.
const double restValue = sineFoldRaw (0.0);

juce::dsp::ProcessSpec specAt (double rate, int channels = 2)
{
    return { rate, 512, (juce::uint32) channels };
}

double processed (K_518& saturator, double x, int channel = 0)
{
    // processSample overwrites its argument, so the by-value x becomes the output and the caller's
    // sample stays as it was. Calls whose result is dropped still matter, as they advance the
    // glide and the follower.
    saturator.processSample (x, channel);
    return x;
}

// The low-cut corner is shared by every saturator: each test starts from the start-up corner and
// leaves it as it found it.
class SaturatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before it is overwritten, so that TearDown can put back the corner that was in
        // force before the test.
        savedCorner = K_518::lowCutFrequency.load();
        K_518::lowCutFrequency.store (3.0f);
    }

    void TearDown() override { K_518::lowCutFrequency.store (savedCorner); }

    // Saturators are built with this object's address. As a fixture member it outlives those local
    // to a test body.
    stk::DSPHost host;
    float savedCorner = 0.0f;
};
} // namespace

//==================================================================================================
TEST_F (SaturatorTest, CurveGainsAreMinusAndPlusFourDecibels)
{
    EXPECT_FLOAT_EQ (K_518::cubicCurveGain, 0.6309574f);
    EXPECT_FLOAT_EQ (K_518::sineFoldCurveGain, 1.5848932f);
}

TEST_F (SaturatorTest, ANewSaturatorLeavesSamplesUntouched)
{
    std::unique_ptr<K_518> saturator;
    makeSaturator (saturator, &host);
    ASSERT_NE (saturator, nullptr);
    // The amount already reads 0.5 although samples still pass unchanged, so this field alone does
    // not tell whether a saturator is switched on.
    EXPECT_FLOAT_EQ (saturator->amount, 0.5f);

    saturator->prepare (specAt (44100.0));

    // Channel 2 lies beyond the two channels prepared for, and 3.0 beyond the curve's limit; both
    // must still pass exactly.
    for (const double x : { 0.5, -0.9, 3.0, 0.0 })
        for (const int channel : { 0, 1, 2 })
            EXPECT_EQ (processed (*saturator, x, channel), x);
}

TEST_F (SaturatorTest, AmountSwitchesOnAboveOneTenThousandthAndIsLimitedToOne)
{
    struct Case
    {
        // x is the amount asked for, amount the value that must be kept, and on tells whether
        // samples are then changed.
        float x;
        float amount;
        bool on;
    };

    // The threshold itself still counts as off, and just above it the amount is kept as given.
    // Above 1 it is limited to 1, while negative values and NaN end up as 0.
    const Case cases[] = {
        { 1.0e-4f, 0.0f, false },
        { 1.0001e-4f, 1.0001e-4f, true },
        { 0.25f, 0.25f, true },
        { 3.0f, 1.0f, true },
        { -0.5f, 0.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        K_518 saturator (&host); // unprepared: no glide, the amount applies at once
        // Each case starts from a saturator that is switched on, so the off cases show that
        // setAmount really switches it off and does not merely leave it off.
        saturator.setAmount (0.7f);
        saturator.setAmount (c.x);
        EXPECT_EQ (saturator.amount, c.amount);

        const double x = 0.5;
        const double a = c.amount;
        // The amount scales the curve's input and takes the same share away from the dry sample;
        // the curve's output is not scaled by it. With a = 0.25 and x = 0.5 this is cubic (0.125)
        // + 0.75 * 0.5 = 0.2551 + 0.375 = 0.6301.
        const double expected = c.on ? cubicReference (a * x) + (1.0 - a) * x : x;
        const double y = processed (saturator, x);

        if (c.on)
        {
            EXPECT_NE (y, x);
            EXPECT_NEAR (y, expected, 1e-7);
        }
        else
        {
            // Exact equality, because a switched-off saturator must not even add a rounding error.
            EXPECT_EQ (y, x);
        }
    }
}

TEST_F (SaturatorTest, CubicCurveAtFullAmount)
{
    K_518 saturator (&host);
    // Set before prepare, which settles the glide at its target, so the first sample already gets
    // the full amount and no dry signal is left in the output.
    saturator.setAmount (1.0f);
    saturator.prepare (specAt (44100.0));

    EXPECT_EQ (processed (saturator, 1.0), (double) K_518::cubicCurveGain);
    EXPECT_EQ (processed (saturator, 5.0), (double) K_518::cubicCurveGain);
    // The square of 1e300 overflows a double, so this holds only if the input is limited before it
    // is squared.
    EXPECT_EQ (processed (saturator, 1.0e300), (double) K_518::cubicCurveGain);
    EXPECT_EQ (processed (saturator, -7.0), -(double) K_518::cubicCurveGain);
    EXPECT_EQ (processed (saturator, 0.0), 0.0);
    EXPECT_EQ (processed (saturator, -0.5), -processed (saturator, 0.5));
    EXPECT_EQ (processed (saturator, 0.3, 0), processed (saturator, 0.3, 5)) << "the cubic curve ignores the channel";

    for (const double x : { 0.05, 0.3, 0.5, 0.8, -0.65 })
        EXPECT_NEAR (processed (saturator, x), cubicReference (x), 1e-6) << x;

    // Close to 0 the cubed term vanishes and each of the three passes multiplies by 1.5, which
    // with the gain makes a slope of about 2.13.
    EXPECT_NEAR (processed (saturator, 1.0e-4) / 1.0e-4, 1.5 * 1.5 * 1.5 * cubicGain, 1e-5) << "slope 3.375 x gain at 0";
}

TEST_F (SaturatorTest, AmountGlidesLinearlyOverSixTenthsOfASecond)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // The glide's length in samples, for example 13230 at 22050 Hz and 26460 at 44100 Hz.
        const int n = (int) std::floor (0.6 * (int) rate);
        K_518 saturator (&host);
        // Here prepare comes before setAmount, so the glide starts from 0. The other order would
        // settle it at 1 at once.
        saturator.prepare (specAt (rate));
        saturator.setAmount (1.0f);

        // At x = 1 the output is cubic (a) + 1 - a, which reaches the curve's gain only at a = 1.
        for (int k = 1; k < n; ++k)
        {
            const double y = processed (saturator, 1.0);

            // The midpoint shows that the glide is linear, and the last step before the end that
            // it does not arrive early. Halfway, a = 0.5 gives cubic (0.5) + 0.5 = 1.1154.
            if (k == n / 2 || k == n - 1)
            {
                const double a = (double) (float) ((double) k / n);
                EXPECT_NEAR (y, cubicReference (a) + 1.0 - a, 1e-6) << "step " << k;
                // The curve is flat at its limit, so one step before the end the output is still
                // about 1/n above the gain. Even for the longest glide here, 115200 steps, that is
                // 8.7e-6 and so larger than the tolerance above.
                EXPECT_GT (y, (double) K_518::cubicCurveGain) << "step " << k;
            }
        }

        EXPECT_EQ (processed (saturator, 1.0), (double) K_518::cubicCurveGain) << "target reached at step n";
        EXPECT_EQ (processed (saturator, 1.0), (double) K_518::cubicCurveGain);
    }
}

TEST_F (SaturatorTest, GlideKeepsItsPlaceWhenSwitchedOffAndRestartsOnlyForANewTarget)
{
    const int n = 26460; // 0.6 s at 44.1 kHz
    K_518 saturator (&host);
    saturator.prepare (specAt (44100.0));
    saturator.setAmount (1.0f);

    for (int k = 0; k < n / 2; ++k)
        processed (saturator, 1.0);

    // Half a glide plus a quarter must bring the amount to 0.75. Had this call started a new glide
    // from 0.5, the amount would only be 0.625 after the next n / 4 samples.
    saturator.setAmount (1.0f); // the same target: the glide runs on

    for (int k = 0; k < n / 4; ++k)
        processed (saturator, 1.0);

    saturator.setAmount (0.0f);

    // These samples must not count as glide steps, or the 0.75 expected further down would be off.
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ (processed (saturator, 0.5), 0.5) << "switched off, the glide stands still";

    saturator.setAmount (1.0f); // glides on from 0.75 over another full length
    // The first of n new steps that cover the remaining 0.25, rounded to float as the applied
    // amount is.
    const double a1 = (double) (float) (0.75 + 0.25 / n);
    EXPECT_NEAR (processed (saturator, 1.0), cubicReference (a1) + 1.0 - a1, 1e-6);

    // Together with the sample above this makes n - 1 steps, so the check that follows falls on
    // step n, where the target is reached.
    for (int k = 2; k < n; ++k)
        processed (saturator, 1.0);

    EXPECT_EQ (processed (saturator, 1.0), (double) K_518::cubicCurveGain);

    // Starts a glide from 1 down to 0.5 and takes a single step. Without the settling in prepare
    // the next output would still be close to 0.631 instead of 1.1154.
    saturator.setAmount (0.5f);
    processed (saturator, 1.0);
    saturator.prepare (specAt (44100.0));
    const double y = processed (saturator, 1.0);
    EXPECT_NEAR (y, cubicReference (0.5) + 0.5, 1e-7) << "prepare settles the glide at its target";
}

TEST_F (SaturatorTest, CurveSelection)
{
    // At an input of 0 on channel 2 the cubic curve gives 0 and the sine fold its raw offset.
    const double sineAtZero = sineGain * restValue;
    K_518 saturator (&host);
    // Never prepared, so the full amount applies at once and the steps below need no settling.
    saturator.setAmount (1.0f);

    struct Step
    {
        int mode;
        double expected;
    };

    // Mode 2 follows each of the curves once and gives what the step before gave, so it keeps the
    // current curve. Mode 7 comes after 1 and still gives the sine fold. Repeating 1 must not
    // change anything either.
    const Step steps[] = { { 1, sineAtZero }, { 1, sineAtZero }, { 2, sineAtZero }, { 0, 0.0 },
                           { 2, 0.0 }, { 1, sineAtZero }, { 7, sineAtZero }, { 0, 0.0 } };

    EXPECT_EQ (processed (saturator, 0.0, 2), 0.0) << "cubic by default";

    for (const auto& step : steps)
    {
        saturator.setCurve (step.mode);
        EXPECT_NEAR (processed (saturator, 0.0, 2), step.expected, 1e-6) << "mode " << step.mode;
    }
}

TEST_F (SaturatorTest, SineFoldLowCutIsAFirstOrderHighPassOnChannelsZeroAndOne)
{
    // The one-pole coefficient for the 3 Hz corner set in SetUp, about 0.99957. The follower
    // tracks the slow part of the fold's output, which is then subtracted.
    const double p = std::exp (-2.0 * pi * 3.0 / 44100.0);
    const double u = 0.4;
    const double e = sineFoldRaw (u);

    for (const int channel : { 0, 1 })
    {
        SCOPED_TRACE (channel);
        K_518 saturator (&host);
        saturator.setCurve (1);
        saturator.setAmount (1.0f);
        saturator.prepare (specAt (44100.0));
        EXPECT_DOUBLE_EQ (saturator.lowPassLeft.coefficient, p);
        EXPECT_DOUBLE_EQ (saturator.lowPassRight.coefficient, p);

        // The fold gives a constant offset for silence, so exact zeros from the first sample need
        // a follower that starts at that offset. Starting from 0 would let a step of about -0.41
        // through that takes thousands of samples to fade.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (processed (saturator, 0.0, channel), 0.0) << "silence gives exactly 0 from the first sample";

        // A step from silence to u decays as (e (u) - e (0)) p^k.
        for (int k = 1; k <= 44100; ++k)
        {
            const double y = processed (saturator, u, channel);

            if (k == 1 || k == 100 || k == 10000 || k == 44100)
            {
                // The exponent is k and not k - 1 because the follower moves before it is
                // subtracted: p * e (0) + (1 - p) * e (u) taken from e (u) leaves p * (e (u) - e
                // (0)) on the very first sample. The step is about 0.61 high and has shrunk to 1.4
                // % of that by k = 10000.
                EXPECT_NEAR (y, sineGain * (e - restValue) * std::pow (p, k), 2e-6) << "sample " << k;
            }
        }
    }
}

TEST_F (SaturatorTest, SineFoldPassesNoLowCutOnOtherChannels)
{
    K_518 saturator (&host);
    saturator.setCurve (1);
    saturator.setAmount (1.0f);
    saturator.prepare (specAt (44100.0));

    // A 3 Hz low cut would have reduced a constant to about 65 % after 1000 samples, so a steady
    // level shows that none is applied.
    for (const int channel : { 2, 5 })
        for (int k = 0; k < 1000; ++k)
            ASSERT_NEAR (processed (saturator, 0.4, channel), sineGain * sineFoldRaw (0.4), 1e-6);

    EXPECT_EQ (processed (saturator, 0.0, 0), 0.0) << "channel 0's follower was not moved";
}

TEST_F (SaturatorTest, SineFoldFollowersRecoverFromNonFiniteSamplesAndRestartOnPrepare)
{
    K_518 saturator (&host);
    saturator.setCurve (1);
    saturator.setAmount (1.0f);
    saturator.prepare (specAt (48000.0));

    // The sine of infinity is NaN, so both inputs would poison a recursive follower for good. An
    // exact 0 on the next silent sample means it went back to its rest value and did not just drop
    // the bad sample.
    for (const double bad : { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        processed (saturator, bad, 0);
        processed (saturator, bad, 1);
        EXPECT_EQ (processed (saturator, 0.0, 0), 0.0);
        EXPECT_EQ (processed (saturator, 0.0, 1), 0.0);
    }

    // A tenth of a second of loud input moves the follower well away from rest, so that prepare
    // has something to clear.
    for (int k = 0; k < 4800; ++k)
        processed (saturator, 0.9, 0);

    saturator.prepare (specAt (48000.0));
    EXPECT_EQ (processed (saturator, 0.0, 0), 0.0) << "prepare leaves no stale follower state";
}

TEST_F (SaturatorTest, LowCutCornerIsSharedByEverySaturator)
{
    host.setSampleRate (48000.0);
    host.rateDivisor = 2;
    // The rate that counts is 48000 / 2 = 24000 Hz, which makes the coefficient about 0.99478.
    const double expected = std::exp (-2.0 * pi * 20.0 / 24000.0);

    K_518 a (&host), b (&host);
    // Saturator a is never prepared: setLowCut itself stores the shared corner and updates the
    // coefficients of the object it is called on.
    a.setLowCut (20.0f);
    EXPECT_EQ (K_518::lowCutFrequency.load(), 20.0f);
    EXPECT_DOUBLE_EQ (a.lowPassLeft.coefficient, expected);
    EXPECT_DOUBLE_EQ (a.lowPassRight.coefficient, expected);
    EXPECT_EQ (b.lowPassLeft.coefficient, 1.0) << "other saturators keep theirs until they prepare";

    b.prepare (specAt (48000.0));
    EXPECT_DOUBLE_EQ (b.lowPassLeft.coefficient, expected);
    EXPECT_DOUBLE_EQ (b.lowPassRight.coefficient, expected);
}

//==================================================================================================
TEST_F (SaturatorTest, PairSplitsTheDriveBetweenItsSaturators)
{
    struct Case
    {
        float drive, first, second;
    };

    // The first saturator takes the drive up to 1 and the second what is left, also up to 1: 1.5
    // becomes 1 and 0.5, and 3 becomes 1 and 1. One pair takes all the drives in turn, so 0.4
    // after 1.5 also shows the second one's share being taken back to 0.
    const Case cases[] = { { 1.5f, 1.0f, 0.5f }, { 0.4f, 0.4f, 0.0f }, { 1.0f, 1.0f, 0.0f },
                           { 2.0f, 1.0f, 1.0f }, { 3.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f } };

    SaturatorPair pair (&host);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drive);
        pair.setDrive (c.drive);
        EXPECT_FLOAT_EQ (pair.first->amount, c.first);
        EXPECT_FLOAT_EQ (pair.second->amount, c.second);
    }

    pair.setDrive (0.4f);
    EXPECT_EQ (processed (*pair.second, 0.5), 0.5) << "the second is switched off";
}

TEST_F (SaturatorTest, PairPreparesCubicSwitchedOffAtItsLowCut)
{
    SaturatorPair pair (&host);
    EXPECT_EQ (pair.lowCut, 15.0f);

    // The sine fold and full drive are set first so that the checks below can show prepare undoing
    // both.
    pair.first->setCurve (1);
    pair.second->setCurve (1);
    pair.setDrive (2.0f);
    pair.prepare (specAt (44100.0, 3));

    // Preparing the pair writes its own low cut into the shared corner, replacing the 3 Hz from
    // SetUp, before the coefficients are worked out.
    EXPECT_EQ (K_518::lowCutFrequency.load(), 15.0f);
    const double p = std::exp (-2.0 * pi * 15.0 / 44100.0);

    for (auto* s : { pair.first.get(), pair.second.get() })
    {
        EXPECT_DOUBLE_EQ (s->lowPassLeft.coefficient, p);
        EXPECT_DOUBLE_EQ (s->lowPassRight.coefficient, p);
        EXPECT_EQ (s->amount, 0.0f);
    }

    // A different constant for each channel, so that mixed-up channels would show.
    const double inputs[] = { 0.5, -0.8, 0.2 };
    juce::AudioBuffer<double> buffer (3, 64);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, inputs[ch]);

    pair.process (buffer);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), inputs[ch]) << "switched off by prepare";

    // Full drive, once the glides are over: both cubic curves in series on every channel.
    pair.setDrive (2.0f);
    // The length of the 0.6 s glide at 44.1 kHz. Both saturators start from 0 and step once per
    // sample on one channel, so the 16 samples after it are settled on every channel.
    const int n = 26460;
    juce::AudioBuffer<double> run (3, n + 16);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < n + 16; ++i)
            run.setSample (ch, i, inputs[ch]);

    pair.process (run);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = n; i < n + 16; ++i)
            EXPECT_NEAR (run.getSample (ch, i), cubicReference (cubicReference (inputs[ch])), 1e-6) << "channel " << ch;
}

TEST_F (SaturatorTest, PairProcessDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    SaturatorPair pair (&host);
    pair.prepare (specAt (44100.0));
    // Drive and curve are set after prepare, which would reset both. The counted block then runs a
    // gliding cubic at 1.0 into a gliding sine fold at 0.7.
    pair.setDrive (1.7f);
    pair.second->setCurve (1);
    juce::AudioBuffer<double> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 3, 0.7);

    // Counting starts here, after everything that may allocate during setup.
    ScopedAllocationCounter counter;
    pair.process (buffer);
    EXPECT_EQ (counter.count(), 0);
}

TEST_F (SaturatorTest, ARunGivesExactlyWhatSampleBySampleProcessingGives)
{
    // At 100 Hz the glide lasts 60 samples, so it ends within the second channel's run.
    struct Case { const char* name; int curve; bool settled; double rate; };
    // The input below has 53 values, so a glide of 60 steps outlasts channel 0 and ends on the
    // seventh sample of channel 1.
    const Case cases[] = { { "cubic, settled", 0, true, 48000.0 }, { "cubic, gliding", 0, false, 48000.0 },
                           { "cubic, glide ending", 0, false, 100.0 }, { "sine fold, settled", 1, true, 48000.0 },
                           { "sine fold, gliding", 1, false, 48000.0 }, { "sine fold, glide ending", 1, false, 100.0 } };

    // Values beyond the curve's limits and beyond 120 (where the vector sine hands over to the
    // scalar one), tiny ones, both zeros and a NaN, in a run of odd length.
    std::vector<double> input { 0.3, -0.7, 2.5, -4.0, 0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 1.0, -1.0,
                                300.0, -1.0e6, 1.0e-5, -3.0e-9 };

    for (int i = 0; i < 40; ++i)
        input.push_back (1.6 * std::sin (0.37 * i));

    for (const auto& c : cases)
    {
        K_518 bySample (&host), byRun (&host);

        for (auto* s : { &bySample, &byRun })
        {
            s->prepare (specAt (c.rate));
            s->setCurve (c.curve);
            s->setAmount (0.8f);

            // One second at 48 kHz, longer than the 0.6 s glide. Silence keeps channel 0's
            // follower at rest meanwhile.
            if (c.settled)
                for (int i = 0; i < 48000; ++i)
                    processed (*s, 0.0);
        }

        // Makes sure that each case really starts in the state its name gives.
        ASSERT_EQ (byRun.isGliding(), ! c.settled) << c.name;

        // Neither saturator is prepared again between channels. The glide is common to all
        // channels, so both must take them in the same order.
        for (const int channel : { 0, 1, 2 })
        {
            auto run = input;
            byRun.processBlock (run.data(), (int) run.size(), channel);

            for (size_t i = 0; i < input.size(); ++i)
            {
                const auto expected = processed (bySample, input[i], channel);

                if (std::isnan (expected))
                    EXPECT_TRUE (std::isnan (run[i])) << c.name << ", sample " << i;
                else
                    EXPECT_EQ (run[i], expected) << c.name << ", channel " << channel << ", sample " << i;
            }
        }
    }
}

TEST_F (SaturatorTest, ARunOfTheSineFoldGivesTheScalarSinesInEveryQuadrant)
{
    // At full amount the fold's first sine takes each sample itself: a sweep through every quadrant up
    // to and beyond 120, and the few values either side of each quadrant's edge, in runs where large
    // arguments sit among small ones.
    std::vector<double> input;

    // Covers -130 to 130 in steps of 0.013.
    for (int i = 0; i <= 20000; ++i)
        input.push_back (-130.0 + 0.013 * i);

    // Multiples of pi / 4 take in the sine's zeros and peaks and the points halfway between them;
    // k = 170 lies at about 133.5, past the hand-over at 120.
    for (int k = -170; k <= 170; ++k)
    {
        auto below = static_cast<float> (k * pi / 4.0), above = below;

        for (int step = 0; step < 3; ++step)
        {
            // Stepping in float gives the closest neighbours that remain distinct in single
            // precision; between 64 and 128 they lie 2^-17 apart, about 7.6e-6.
            below = std::nextafter (below, -200.0f);
            above = std::nextafter (above, 200.0f);
            input.insert (input.end(), { (double) below, (double) above, 0.25 * step });
        }
    }

    K_518 bySample (&host), byRun (&host);

    for (auto* s : { &bySample, &byRun })
    {
        // Left unprepared, so the amount applies at once. At 1 the dry share is 0 and the fold
        // sees the sample unscaled.
        s->setCurve (1);
        s->setAmount (1.0f);
    }

    for (const int channel : { 2, 0 })
    {
        auto run = input;
        byRun.processBlock (run.data(), (int) run.size(), channel);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_TRUE (sameBits (run[i], processed (bySample, input[i], channel)))
                << "channel " << channel << ", sample " << i << " (" << input[i] << ")";
    }
}

TEST_F (SaturatorTest, AllChannelsAtOnceGiveExactlyWhatSampleBySampleProcessingGives)
{
    // The first two channels of a settled sine fold take their low cuts side by side; a NaN on one
    // channel (which resets only that channel's follower) must not reach the other.
    // At 100 Hz the glide lasts 60 samples, so it ends within a block.
    struct Case { const char* name; int curve; bool settled; int channels; double rate = 48000.0; };
    const Case cases[] = { { "sine fold, settled, stereo", 1, true, 2 }, { "sine fold, settled, three channels", 1, true, 3 },
                           { "sine fold, gliding", 1, false, 2 }, { "cubic, settled", 0, true, 3 },
                           { "cubic, settled, stereo", 0, true, 2 }, { "cubic, gliding, stereo", 0, false, 2 },
                           { "cubic, gliding, three channels", 0, false, 3 }, { "cubic, glide ending, stereo", 0, false, 2, 100.0 } };

    for (const auto& c : cases)
    {
        K_518 bySample (&host), atOnce (&host);

        for (auto* s : { &bySample, &atOnce })
        {
            s->prepare (specAt (c.rate));
            s->setCurve (c.curve);
            s->setAmount (0.7f);

            if (c.settled)
                for (int i = 0; i < 48000; ++i)
                    processed (*s, 0.0);
        }

        juce::AudioBuffer<double> buffer (c.channels, 203);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 1.3 * std::sin (0.05 * (ch + 1) * i));

        // Every case has at least two channels, so both bad samples always have a place. They are
        // written before the copy below, so the reference meets them too.
        buffer.setSample (0, 70, std::numeric_limits<double>::quiet_NaN());
        buffer.setSample (1, 150, std::numeric_limits<double>::infinity());
        auto expected = buffer;

        // In blocks of every length up to a few vectors, so that short and long runs both go through;
        // a glide steps through each block's channels in turn.
        for (int start = 0, k = 0; start < buffer.getNumSamples(); ++k)
        {
            // One round of lengths covers 125 samples, the next 61 and a last block of 17
            // completes the 203. The NaN at 70 falls in the block of 64 and the infinity at 150 in
            // one of 13.
            const int lengths[] = { 1, 2, 3, 4, 7, 13, 15, 16, 64 };
            const auto length = std::min (lengths[k % (int) std::size (lengths)], buffer.getNumSamples() - start);

            // The reference has to work through the same blocks channel by channel: while gliding,
            // the order of the calls decides which amount a sample gets.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = start; i < start + length; ++i)
                    expected.setSample (ch, i, processed (bySample, expected.getSample (ch, i), ch));

            atOnce.processChannels (juce::dsp::AudioBlock<double> (buffer).getSubBlock ((size_t) start, (size_t) length));
            start += length;
        }

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (std::isnan (expected.getSample (ch, i)))
                    EXPECT_TRUE (std::isnan (buffer.getSample (ch, i))) << c.name << ", channel " << ch << ", sample " << i;
                else
                    EXPECT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << c.name << ", channel " << ch << ", sample " << i;
            }
    }
}

TEST_F (SaturatorTest, TwoSaturatorsTogetherGiveExactlyWhatSampleBySampleProcessingGives)
{
    // Two settled sine folds at different amounts take their four low cuts side by side; a NaN in
    // one channel of one of them resets only that follower, and a third channel has none.
    K_518 firstAlone (&host), secondAlone (&host), firstTogether (&host), secondTogether (&host);
    // The two saturators of each amount get identical setups: one serves as the sample-by-sample
    // reference, the other goes through the joint call.
    const std::pair<K_518*, float> saturators[] = { { &firstAlone, 0.6f }, { &firstTogether, 0.6f },
                                                    { &secondAlone, 0.25f }, { &secondTogether, 0.25f } };

    for (const auto& [s, amount] : saturators)
    {
        s->prepare (specAt (48000.0));
        s->setCurve (1);
        s->setAmount (amount);

        for (int i = 0; i < 48000; ++i)
            processed (*s, 0.0);
    }

    juce::AudioBuffer<double> x (3, 150), y (3, 150);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 150; ++i)
        {
            x.setSample (ch, i, 1.2 * std::sin (0.04 * (ch + 1) * i));
            y.setSample (ch, i, 0.9 * std::cos (0.03 * (ch + 2) * i));
        }

    // Falls in the first block of 75, so the second block has to start from the follower state
    // that the reset left behind.
    y.setSample (1, 40, std::numeric_limits<double>::quiet_NaN());
    auto xAlone = x, yAlone = y;

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 150; ++i)
        {
            // All glides are over and each follower belongs to one channel, so the order in which
            // the reference visits channels and saturators does not affect the result.
            xAlone.setSample (ch, i, processed (firstAlone, xAlone.getSample (ch, i), ch));
            yAlone.setSample (ch, i, processed (secondAlone, yAlone.getSample (ch, i), ch));
        }

    // In two blocks, so that the second starts from the states the first left.
    for (const int start : { 0, 75 })
        K_518::processChannelsTogether (firstTogether, juce::dsp::AudioBlock<double> (x).getSubBlock ((size_t) start, 75), secondTogether,
                                        juce::dsp::AudioBlock<double> (y).getSubBlock ((size_t) start, 75));

    for (const auto& [together, alone] : { std::pair<juce::AudioBuffer<double>*, juce::AudioBuffer<double>*> { &x, &xAlone }, { &y, &yAlone } })
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 150; ++i)
            {
                if (std::isnan (alone->getSample (ch, i)))
                    EXPECT_TRUE (std::isnan (together->getSample (ch, i))) << "channel " << ch << ", sample " << i;
                else
                    EXPECT_EQ (together->getSample (ch, i), alone->getSample (ch, i)) << "channel " << ch << ", sample " << i;
            }
}

TEST_F (SaturatorTest, ARunTowardsNewAmountsGivesExactlyWhatSettingEachAndProcessingItGives)
{
    // Amounts that switch off and on, repeat, go past 1, and a NaN; samples beyond the curves'
    // limits, both zeros, huge and non-finite ones; both curves and a mode that keeps the sine fold,
    // on channels with and without a follower. At 1 kHz the glide lasts 600 samples, so targets are
    // reached as well.
    juce::Random random (5);
    // 1.0e-4 is still off and 1.1e-4 just on, the repeated 0.3 must not restart a glide, 2 is
    // limited to 1, and -1 and NaN switch off.
    const float fixedAmounts[] = { 0.0f, 1.0e-4f, 1.1e-4f, 0.3f, 0.3f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.3f };
    const double fixedSamples[] = { 0.3, -0.7, 2.5, -4.0, 0.0, -0.0, 300.0, -1.0e6, std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(), 1.0e-5 };

    for (const int mode : { 0, 1, 2 })
        for (const int channel : { 0, 1, 2 })
        {
            K_518 bySample (&host), byRun (&host);

            for (auto* s : { &bySample, &byRun })
            {
                s->prepare (specAt (1000.0));
                // Mode 2 keeps the current curve, so the sine fold is selected first. For modes 0
                // and 1 the second call just repeats the first.
                s->setCurve (mode == 2 ? 1 : mode);
                s->setCurve (mode);
            }

            // The state carries over from run to run, so a run may begin in the middle of a glide
            // or switched off.
            for (int run = 0; run < 300; ++run)
            {
                const auto n = 1 + random.nextInt (40);
                std::vector<float> amounts ((size_t) n);
                std::vector<double> samples ((size_t) n);

                for (int i = 0; i < n; ++i)
                {
                    // About three in ten amounts are fixed ones and three in ten repeat the one
                    // before, which lets a glide run on. The first of a run has none to repeat and
                    // takes a random value instead.
                    const auto pick = random.nextInt (10);
                    amounts[(size_t) i] = pick < 3 ? fixedAmounts[random.nextInt ((int) std::size (fixedAmounts))]
                                        : pick < 6 && i > 0 ? amounts[(size_t) i - 1]
                                                            : random.nextFloat() * 0.6f;
                    samples[(size_t) i] = random.nextInt (20) == 0 ? fixedSamples[random.nextInt ((int) std::size (fixedSamples))]
                                                                   : 3.0 * (random.nextDouble() - 0.5);
                }

                auto expected = samples;

                for (int i = 0; i < n; ++i)
                {
                    // Each amount is set before its own sample, so sample i already takes the
                    // first glide step towards amount i.
                    bySample.setAmount (amounts[(size_t) i]);
                    bySample.processSample (expected[(size_t) i], channel);
                }

                byRun.processTowardsAmounts (samples.data(), n, channel, amounts.data());

                // The samples hold NaNs, which == would call unequal, and both zeros, which it
                // would call equal, so bits are compared.
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (samples[(size_t) i], expected[(size_t) i]))
                        << "mode " << mode << ", channel " << channel << ", run " << run << ", sample " << i;

                // Equal outputs do not prove equal states, for instance while switched off, and
                // the next run starts from whatever state is left here.
                ASSERT_EQ (byRun.getAppliedAmount(), bySample.getAppliedAmount()) << "run " << run;
                ASSERT_EQ (byRun.isOffAtRest(), bySample.isOffAtRest()) << "run " << run;
            }
        }
}

TEST_F (SaturatorTest, AStereoRunInTurnGivesExactlyWhatProcessingLeftThenRightSampleBySampleGives)
{
    // At 100 Hz the glide lasts 60 samples, so it ends within a block; an amount switched off in the
    // middle of a glide holds it where it stands until switched on again.
    struct Case { const char* name; int curve; bool settled; double rate; bool switchedOffOnce; };
    const Case cases[] = { { "cubic, gliding", 0, false, 48000.0, false }, { "cubic, glide ending", 0, false, 100.0, false },
                           { "cubic, switched off while gliding", 0, false, 1000.0, true }, { "cubic, settled", 0, true, 48000.0, false },
                           { "sine fold, gliding", 1, false, 48000.0, false }, { "sine fold, glide ending", 1, false, 100.0, false },
                           { "sine fold, settled", 1, true, 48000.0, false } };

    const double fixedSamples[] = { 2.5, -4.0, 0.0, -0.0, 300.0, -1.0e6, 1.0e-5, std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN() };

    for (const auto& c : cases)
    {
        juce::Random random (11);
        K_518 bySample (&host), inTurn (&host);

        for (auto* s : { &bySample, &inTurn })
        {
            s->prepare (specAt (c.rate));
            s->setCurve (c.curve);
            s->setAmount (0.9f);

            if (c.settled)
                for (int i = 0; i < 48000; ++i)
                    processed (*s, 0.0);
        }

        ASSERT_EQ (inTurn.isGliding(), ! c.settled) << c.name;

        // Blocks shorter than a vector, of a few vectors, and longer than the glide's run of amounts.
        const int lengths[] = { 1, 2, 3, 4, 5, 7, 8, 9, 16, 33, 64, 65, 150 };

        for (int block = 0; block < 40; ++block)
        {
            // At 1 kHz the glide has 600 steps and each stereo frame takes two. The first ten
            // blocks hold 88 frames, so the amount stops at 0.9 * 176 / 600 = 0.264. From block 14
            // it glides on from there to 0.2.
            if (c.switchedOffOnce && (block == 10 || block == 14))
                for (auto* s : { &bySample, &inTurn })
                    s->setAmount (block == 10 ? 0.0f : 0.2f);

            const auto n = lengths[block % (int) std::size (lengths)];
            std::vector<double> left ((size_t) n), right ((size_t) n);

            for (auto* channel : { &left, &right })
                for (auto& x : *channel)
                    x = random.nextInt (15) == 0 ? fixedSamples[random.nextInt ((int) std::size (fixedSamples))]
                                                 : 3.0 * (random.nextDouble() - 0.5);

            auto expectedLeft = left, expectedRight = right;

            // Left and right alternate for every frame, so within one frame the right sample gets
            // the amount one step later than the left. Running all of left before right would give
            // other amounts during a glide.
            for (int i = 0; i < n; ++i)
            {
                bySample.processSample (expectedLeft[(size_t) i], 0);
                bySample.processSample (expectedRight[(size_t) i], 1);
            }

            inTurn.processStereoInTurn (left.data(), right.data(), n);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (left[(size_t) i], expectedLeft[(size_t) i])) << c.name << ", block " << block << ", left sample " << i;
                ASSERT_TRUE (sameBits (right[(size_t) i], expectedRight[(size_t) i])) << c.name << ", block " << block << ", right sample " << i;
            }

            // Compared after each block, so a glide that drifts apart is caught in the block where
            // it happens, even if the samples still agree.
            ASSERT_EQ (inTurn.getAppliedAmount(), bySample.getAppliedAmount()) << c.name << ", block " << block;
        }
    }
}
