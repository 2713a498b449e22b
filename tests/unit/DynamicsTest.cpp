/*
 * Checks envelope followers, gain computers, a compressor and a limiter against numbers worked out
 * by hand or against a second instance that reaches the same state by another route. Most tests
 * set public fields, call update or prepare so that the settings take effect, feed a constant, a
 * sine or seeded random levels, and compare the output or the gain fields left behind. Closed
 * formulas are compared within a tolerance, while twin instances must agree exactly, so a change
 * of rounding shows there too. The helpers in the unnamed namespace convert between decibels and
 * gain, turn follower times into sample counts and fill blocks with a signal. State carries from
 * one call to the next, so the order of prepare, update, reset and processing calls is part of
 * what is tested.
 */
#include "core/RandomSource.h"
#include "dsp/DynamicsUnit.h"
#include "dsp/EnvelopeDetector.h"
#include "dsp/SoftKneeCompressor.h"
#include "dsp/TwoStageLimiter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The rate goes through unaltered, since one test passes zero, a negative number and NaN on
// purpose. Channel count and block size are cast to unsigned, so they must not be negative.
juce::dsp::ProcessSpec specAt (double rate, int channels, int blockSize = 512)
{
    return { rate, (juce::uint32) blockSize, (juce::uint32) channels };
}

// Amplitude decibels: 20 dB is a factor of 10, so -20 dB gives 0.1.
double toGain (double db) { return std::pow (10.0, db / 20.0); }
// Zero gives minus infinity and a negative gain gives NaN, so callers pass the ratio of output to
// input, in which a shared sign cancels.
double toDb (double gain) { return 20.0 * std::log10 (gain); }

// Time constant in samples of a follower time t ms: the coefficient is exp (-2 pi scale / (rate t)).
double timeConstantSamples (double rate, double timeMs, double timeScale)
{
    // With a scale of 1000 and 10 ms at 48000 Hz this is 480000 / (2 pi 1000), about 76.4 samples:
    // the count after which a step has covered 1 - 1/e of its way.
    return rate * timeMs / (2.0 * pi * timeScale);
}

// A sine of the given peak at frequency f, sample n.
double sine (double peak, double f, double rate, long n)
{
    return peak * std::sin (2.0 * pi * f * (double) n / rate);
}

// A prepared compressor whose followers jump to their input, so one sample shows the static law.
SoftKneeCompressor instantCompressor (double thresholdDb, double ratio, double kneeDb, int expanderMode)
{
    SoftKneeCompressor c;
    // One channel only; a test that needs a second one prepares the returned compressor again.
    c.prepare (specAt (48000.0, 1));
    c.thresholdDb = thresholdDb;
    c.ratio = ratio;
    c.kneeDb = kneeDb;
    c.expanderMode = expanderMode;
    c.attackMs = 0.0;
    c.releaseMs = 0.0;
    // The fields were set after prepare, so this call is what brings them into the law and the
    // follower coefficients.
    c.update();
    return c;
}

// Sets sample i of every channel to signal (start + i).
template <typename Signal>
void fillBlock (juce::AudioBuffer<double>& block, long start, Signal signal)
{
    // The caller passes a running start index, so a sine goes on without a phase jump from one
    // block to the next.
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, signal (start + i));
}
} // namespace

//==================================================================================================
// The float gain of a level in dB takes a cheaper exponential where its float is sure: every value,
// levels a hair either side of a float's rounding boundary too, gives pow's bits.
TEST (DynamicsMath, FloatGainOfDbGivesPowsBitsAlsoAtRoundingBoundaries)
{
    // The fixed values cover both zeros, the two sides of 200 and -200 dB, levels whose gain
    // overflows a float or vanishes to zero, the infinities, NaN and the smallest denormal.
    std::vector<double> dbs = { 0.0, -0.0, 20.0, -20.0, -100.0, 200.0, -200.0, std::nextafter (200.0, 201.0),
                                std::nextafter (-200.0, -201.0), 1.0e300, -1.0e300, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min() };
    // The fixed seed makes a failure repeat on the next run.
    std::mt19937_64 random (18);
    std::uniform_real_distribution<double> anyDb (-220.0, 220.0), anyExponent (-10.0, 10.0);

    for (int k = 0; k < 100000; ++k)
        dbs.push_back (anyDb (random));

    // Each boundary lies midway between neighbouring floats; the levels step across it by single ulps
    // of the level, about 3e-15 of the gain each.
    for (int k = 0; k < 20000; ++k)
    {
        const auto gain = (float) std::pow (10.0, anyExponent (random));
        // The gain is positive, so doubling it gives nextafter an upward direction. A midpoint of
        // two neighbouring floats needs one bit more than a float has, so the double holds it
        // exactly.
        const auto boundary = ((double) gain + (double) std::nextafter (gain, 2.0f * gain)) / 2.0;
        auto db = 20.0 * std::log10 (boundary);

        // Starting 8 steps below and then taking 16 levels covers -8 to +7 steps around the
        // computed logarithm. The spread is needed because log10 and the multiplication round, so
        // db itself may lie on either side of the true boundary.
        for (int step = 0; step < 8; ++step)
            db = std::nextafter (db, -1000.0);

        for (int step = 0; step < 16; ++step, db = std::nextafter (db, 1000.0))
            dbs.push_back (db);
    }

    int differing = 0;

    for (const auto db : dbs)
    {
        // The reference is computed in double and rounded to float once, at the end; a float pow
        // could differ in the last bit.
        const auto expected = (float) std::pow (10.0, db / 20.0);
        const auto actual = dynamics::floatGainOfDb (db);
        // Bytes are compared rather than values: NaN never equals itself, and a value comparison
        // would take -0 for 0. Mismatches are counted, so a broken shortcut gives one failure
        // instead of thousands.
        differing += std::memcmp (&expected, &actual, sizeof (float)) != 0;
    }

    EXPECT_EQ (differing, 0);
}

TEST (EnvelopeDetector, StepResponseRisesAndFallsWithTheTimeConstants)
{
    struct Case
    {
        double rate, attackMs, releaseMs;
    };

    for (const auto& c : { Case { 48000.0, 10.0, 100.0 }, Case { 96000.0, 2.0, 50.0 }, Case { 22050.0, 30.0, 300.0 } })
    {
        SCOPED_TRACE (c.rate);
        EnvelopeDetector detector;
        // Mode 0 follows the absolute value of the input, which is what makes the plain
        // exponentials below the right expectation.
        detector.mode = 0;
        detector.attackMs = c.attackMs;
        detector.releaseMs = c.releaseMs;
        detector.prepare (specAt (c.rate, 1));

        const auto attackTau = timeConstantSamples (c.rate, c.attackMs, 1000.0);
        const auto releaseTau = timeConstantSamples (c.rate, c.releaseMs, 1000.0);
        // Whole samples are needed, so the expectations use the rounded count over the exact time
        // constant. For the first case that is 76 / 76.39, giving 1 - exp (-0.9948) = 0.6302
        // instead of the textbook 0.6321.
        const auto rise = (int) std::round (attackTau);
        const auto fall = (int) std::round (releaseTau);

        double e = 0.0;
        for (int n = 0; n < rise; ++n)
            e = detector.process (n % 2 == 0 ? 1.0 : -1.0); // peak detection ignores the sign

        const auto peak = 1.0 - std::exp (-rise / attackTau);
        EXPECT_NEAR (e, peak, 1e-5) << "about 63 % after one attack time constant";

        // The fall starts from the level the rise reached, not from 1, so the expected value is
        // that peak times the decay.
        for (int n = 0; n < fall; ++n)
            e = detector.process (0.0);

        EXPECT_NEAR (e, peak * std::exp (-fall / releaseTau), 1e-5) << "about 37 % after one release time constant";
    }
}

TEST (EnvelopeDetector, RmsModeSettlesOnTheLevelOfAConstant)
{
    // Squaring drops the sign, so both constants must settle at +0.5.
    for (const double x : { 0.5, -0.5 })
    {
        EnvelopeDetector detector;
        detector.prepare (specAt (44100.0, 1));
        double e = 0.0;

        // One second at this rate, with the mode and both times left at their defaults; the
        // remaining distance must be under 1e-6 by then.
        for (int n = 0; n < 44100; ++n)
            e = detector.process (x);

        EXPECT_NEAR (e, 0.5, 1e-6);
    }
}

TEST (EnvelopeDetector, ShortTimesAndTheUnpreparedRate)
{
    // Without prepare the detector runs on the coefficients it was constructed with.
    EnvelopeDetector unprepared;
    unprepared.mode = 0;
    // The expected exponent is 0.142 as written, not 2 pi 1000 / 44100 = 0.14248. The two differ
    // by about 4e-4 in the result, far more than the tolerance, so the figure must not be replaced
    // by timeConstantSamples.
    EXPECT_NEAR (unprepared.process (1.0), 1.0 - std::exp (-0.142), 1e-7) << "a 1 ms attack at the default rate";
    // This continues from the state the line before left: one sample of release from the level one
    // sample of attack had reached.
    EXPECT_NEAR (unprepared.process (0.0), (1.0 - std::exp (-0.142)) * std::exp (-0.00142), 1e-7) << "100 ms release";

    EnvelopeDetector instant;
    instant.mode = 0;
    instant.attackMs = 0.0009;
    instant.releaseMs = 0.0;
    instant.prepare (specAt (48000.0, 1));
    // The first sample rises through the attack and the second falls through the release, so both
    // jumps are covered. 0.75 and 0.25 are exact in single precision too, which allows an exact
    // comparison.
    EXPECT_EQ (instant.process (0.75), 0.75) << "times below 0.001 ms jump to the input";
    EXPECT_EQ (instant.process (0.25), 0.25);
}

//==================================================================================================
TEST (DynamicsUnit, SteadyGainFollowsTheSoftKneeLaw)
{
    struct Case
    {
        double thresholdDb, ratio, kneeDb, levelDb, expectedDb;
    };

    // With slope s = 1/ratio - 1 and half knee w, a level d above the threshold inside the knee
    // gets (d + w)^2 (s / 2) / knee. At -17 dB that is (3 + 5)^2 x (-0.375) / 10 = -2.4 dB. Past
    // the knee it is d s, so -10 dB over a -40 dB threshold at ratio 2 gives 30 x (-0.5) = -15 dB.
    const Case cases[] = {
        { -20.0, 4.0, 0.0, -30.0, 0.0 },     // hard knee: unity below the threshold
        { -20.0, 4.0, 0.0, -10.0, -7.5 },    // slope 1/4 - 1 above it
        { -20.0, 4.0, 10.0, -26.0, 0.0 },    // below the knee
        { -20.0, 4.0, 10.0, -20.0, -0.9375 }, // (d + w)^2 (s / 2) / knee at the threshold
        { -20.0, 4.0, 10.0, -17.0, -2.4 },
        { -20.0, 4.0, 10.0, -12.0, -6.0 },   // above the knee
        { -40.0, 2.0, 6.0, -10.0, -15.0 },
        { -20.0, 1.0, 10.0, -5.0, 0.0 },     // a ratio of 1 never reduces
        { -20.0, 1.0, 0.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "threshold " << c.thresholdDb << ", ratio " << c.ratio << ", knee "
                                         << c.kneeDb << ", level " << c.levelDb);
        DynamicsUnit unit;
        unit.prepare (specAt (44100.0, 1));
        unit.thresholdDb = c.thresholdDb;
        unit.ratio = c.ratio;
        unit.kneeDb = c.kneeDb;
        // The unit was prepared with its default settings; update makes the case's own values
        // count.
        unit.update();

        const auto x = toGain (c.levelDb);
        double y = 0.0;
        // 100 ms of a constant used as both key and input, so the follower settles and y / x is
        // the steady gain alone.
        for (int n = 0; n < 4410; ++n)
            y = unit.processSample (x, x);

        EXPECT_NEAR (toDb (y / x), c.expectedDb, 1e-4);
        // The gain is read in two ways: through the processed sample above, and here from the
        // decibel value the unit stores.
        EXPECT_NEAR (unit.lastGainDb, c.expectedDb, 1e-4);
    }
}

TEST (DynamicsUnit, ReleaseLetsTheGainRecoverAfterALoudPassage)
{
    DynamicsUnit unit;
    unit.detector.mode = 0;
    unit.thresholdDb = -20.0;
    unit.ratio = 4.0;
    unit.attackMs = 1.0;
    unit.releaseMs = 100.0;
    unit.prepare (specAt (48000.0, 1));

    // 100 ms at a 1 ms attack brings the follower to 0 dB, where the reduction is 20 x 0.75 = 15
    // dB.
    for (int n = 0; n < 4800; ++n)
        unit.computeGain (toGain (0.0));

    // Silence lets the level fall by 10 dB in tau ln (10^(10/20)) samples.
    const auto tau = timeConstantSamples (48000.0, 100.0, 1000.0);
    // toGain (10) is the amplitude ratio of a 10 dB fall, so its logarithm counts time constants:
    // 763.9 x 1.1513 = 879.5, rounded to 880 samples. The half sample gained by rounding moves the
    // level by about 0.005 dB, within the tolerance.
    const auto samplesFor10Db = (int) std::round (tau * std::log (toGain (10.0)));

    for (int n = 0; n < samplesFor10Db; ++n)
        unit.computeGain (0.0);

    // At -10 dB the level is still 10 dB above the threshold, and 10 x (1/4 - 1) = -7.5 dB.
    EXPECT_NEAR (unit.lastGainDb, -7.5, 0.02) << "the level has fallen to -10 dB";
}

// Levels below the quiet level skip the gain law; the law must give exactly 0 dB for every one of
// them, and the quiet level should still reach close to the knee for the shortcut to pay.
TEST (DynamicsUnit, QuietLevelLiesJustBelowTheKnee)
{
    juce::Random random (1102);

    for (int i = 0; i < 20000; ++i)
    {
        DynamicsUnit unit;
        unit.detector.mode = 0;
        unit.thresholdDb = -99.0 + 118.0 * random.nextDouble();
        // Every fourth unit gets a hard knee, where the knee starts at the threshold itself.
        unit.kneeDb = i % 4 == 0 ? 0.0 : 20.0 * random.nextDouble();
        unit.ratio = 4.0;
        unit.prepare (specAt (44100.0, 1));

        const auto kneeStartDb = unit.thresholdDb - unit.kneeDb / 2.0;
        const auto quiet = unit.quietFollowedLevel();

        // A low threshold with a wide knee can start as far down as -109 dB; such draws are left
        // out of the two checks below.
        if (kneeStartDb <= -99.99)
            continue;

        // The largest level below the quiet level, through the law as the unit computes it.
        const auto level = std::nextafter (quiet, 0.0);
        // The difference is rounded to float before the comparison, because rounding could lift a
        // level that lies barely below the knee onto it.
        const auto overDb = (float) (dynamics::levelDb (level) - unit.thresholdDb);
        ASSERT_LE (overDb, -(float) (unit.kneeDb / 2.0)) << "threshold " << unit.thresholdDb << ", knee " << unit.kneeDb;
        // The check above alone would also accept a quiet level of 0, which never takes the
        // shortcut. This one demands that it lie no more than 0.01 dB below the start of the knee.
        ASSERT_GE (quiet, toGain (kneeStartDb - 0.01)) << "threshold " << unit.thresholdDb << ", knee " << unit.kneeDb;
    }
}

// The tape model's blend moves a band's threshold a little every block, up and down, and now and then
// far; the knee changes too, now and then alone. A unit given such a walk measures, sample for sample, exactly as a unit
// updated afresh for the settings of the moment from the same follower state, in both detector modes.
TEST (DynamicsUnit, ThresholdsThatWalkMeasureAsIfUpdatedAfresh)
{
    for (const int mode : { EnvelopeDetector::rmsMode, 0 })
    {
        SCOPED_TRACE (mode);
        juce::Random random (mode + 40);
        DynamicsUnit walking;
        walking.detector.mode = mode;
        walking.ratio = 4.0;
        walking.prepare (specAt (44100.0, 1));
        double threshold = -30.0;
        int differing = 0;

        // Every 3000th step changes the knee and leaves the threshold alone, alternating between a
        // hard knee and a random one of up to 8 dB. The other steps move the threshold, one in 200
        // of them by up to 20 dB either way.
        for (int step = 0; step < 100000; ++step)
        {
            // The knee changes alone, the threshold staying.
            if (step % 3000 == 0)
                walking.kneeDb = step % 6000 == 0 ? 0.0 : 8.0 * random.nextDouble();
            else
                threshold += random.nextInt (200) == 0 ? 40.0 * (random.nextDouble() - 0.5) : 0.1 * (random.nextDouble() - 0.45);

            // The small steps run from -0.045 to +0.055 dB and so drift upwards; the limits keep
            // the walk in range and also hold it still at times, so that some updates see an
            // unchanged threshold.
            threshold = juce::jlimit (-120.0, 20.0, threshold);
            walking.thresholdDb = threshold;

            walking.update();

            DynamicsUnit fresh;
            fresh.detector.mode = mode;
            fresh.thresholdDb = walking.thresholdDb;
            fresh.kneeDb = walking.kneeDb;
            fresh.ratio = walking.ratio;
            fresh.prepare (specAt (44100.0, 1));
            // Copied after prepare, so that nothing prepare does to the follower can replace it,
            // and before either computeGain below, since that call moves the envelope on.
            fresh.detector.envelope = walking.detector.envelope;

            // Levels about the knee's start, where a quiet level above it would show, half of them
            // within a fiftieth of a dB.
            const auto spreadDb = step % 2 == 0 ? 1.0 : 0.02;
            // With a threshold of -30 dB and a knee of 8 dB the knee starts at -34 dB, so even
            // steps draw from -35 to -33 dB and odd ones from -34.02 to -33.98 dB.
            const auto x = toGain (threshold - walking.kneeDb / 2.0 + spreadDb * (2.0 * random.nextDouble() - 1.0));
            const auto gain = walking.computeGain (x);
            // Exact comparison is meant: walking may reuse earlier results only where they are the
            // very numbers a full update gives. The gain and the stored decibel value are both
            // compared.
            differing += gain != fresh.computeGain (x) || walking.lastGainDb != fresh.lastGainDb;
        }

        EXPECT_EQ (differing, 0);
    }
}

// A unit prepared again at another rate, its settings unchanged, follows with that rate's
// coefficients, exactly as a unit prepared at that rate alone; a unit at the first rate told to
// update like it computes its own.
TEST (DynamicsUnit, PreparedAgainAtAnotherRateMeasuresAsIfNew)
{
    for (const double rate : { 96000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        DynamicsUnit moved, stayed, fresh, freshAtFirstRate;

        for (auto* unit : { &moved, &stayed, &fresh, &freshAtFirstRate })
        {
            unit->thresholdDb = -30.0;
            unit->kneeDb = 4.0;
            unit->ratio = 3.0;
            unit->attackMs = 3.0;
            unit->releaseMs = 60.0;
            unit->prepare (specAt (44100.0, 1));
        }

        moved.prepare (specAt (rate, 1));
        fresh.prepare (specAt (rate, 1));
        // stayed still runs at 44100 Hz while moved does not. Equal settings are therefore not
        // enough to take over coefficients; doing so would give stayed the wrong times and break
        // the match with freshAtFirstRate.
        stayed.updateLike (moved);
        juce::Random random (5);

        for (int i = 0; i < 2000; ++i)
        {
            // Levels from -40 to -10 dB lie on both sides of the -30 dB threshold. Both units of a
            // pair get each sample once, since every call advances a follower.
            const auto x = toGain (-40.0 + 30.0 * random.nextDouble());
            ASSERT_EQ (moved.computeGain (x), fresh.computeGain (x)) << "sample " << i;
            ASSERT_EQ (stayed.computeGain (x), freshAtFirstRate.computeGain (x)) << "sample " << i;
        }
    }
}

// A band's second channel takes what the first computed for the same settings; it must then measure
// exactly as a unit that computed them itself, and compute its own for other settings.
TEST (DynamicsUnit, UpdatedLikeAnotherMeasuresAsIfUpdatedItself)
{
    juce::Random random (2);
    DynamicsUnit first, second, own;

    for (auto* unit : { &first, &second, &own })
        unit->prepare (specAt (44100.0, 1));

    for (int round = 0; round < 200; ++round)
    {
        const auto threshold = -40.0 + 30.0 * random.nextDouble();
        const auto attack = round % 3 == 0 ? 5.0 : 20.0;
        const auto release = 50.0 + (double) (round % 5);
        // In two rounds out of eight the settings differ from the first unit's: once in the
        // threshold, 3 dB lower, and once in the attack, twice as long. In the other six
        // updateLike may take everything over.
        const bool otherThreshold = round % 8 == 3, otherAttack = round % 8 == 7;

        for (auto* unit : { &first, &second, &own })
        {
            // second and own get identical settings in every round; only first stands apart, so
            // own is a valid reference for second.
            const bool shifted = unit != &first;
            unit->thresholdDb = shifted && otherThreshold ? threshold - 3.0 : threshold;
            unit->kneeDb = round % 2 == 0 ? 6.0 : 2.0;
            unit->attackMs = shifted && otherAttack ? attack * 2.0 : attack;
            unit->releaseMs = release;
            unit->ratio = 3.0;
        }

        first.update();
        // first must be updated before this call, because its computed values are what second may
        // take. Followers are not reset between rounds, so an error in one round also carries into
        // the next.
        second.updateLike (first);
        own.update();

        // Levels about the knees, long enough for the followers to reach them.
        for (int i = 0; i < 1000; ++i)
        {
            // From 5 dB below the threshold to 1 dB above it, which crosses the start of both
            // knees, at -3 dB for the 6 dB knee and -1 dB for the 2 dB one.
            const auto x = toGain (threshold - 5.0 + 6.0 * random.nextDouble());
            // The result is not needed. The call keeps first's own follower moving, so that second
            // would be caught if it leaned on first's state.
            first.computeGain (x);
            ASSERT_EQ (second.computeGain (x), own.computeGain (x)) << "round " << round << ", sample " << i;
            ASSERT_EQ (second.lastGainDb, own.lastGainDb);
        }
    }
}

//==================================================================================================
TEST (SoftKneeCompressor, StaticGainOfTheFullLaw)
{
    struct Case
    {
        const char* what;
        double thresholdDb, ratio, kneeDb;
        int expander;
        double levelDb, expectedDb;
        int floorReached;
    };

    // Here the knee is a straight line in decibels with half the full slope, unlike the curved
    // knee of DynamicsUnit: the same -17 dB case gives (3 + 5) x (-0.375) = -3 dB instead of -2.4
    // dB. The expander mirrors it below the threshold, so -42 dB against a knee ending at -35 dB
    // gives -7 x 0.25 = -1.75 dB.
    const Case cases[] = {
        { "below a hard knee", -20.0, 4.0, 0.0, 0, -30.0, 0.0, 0 },
        { "above a hard knee", -20.0, 4.0, 0.0, 0, -10.0, -7.5, 0 },
        { "below the knee", -20.0, 4.0, 10.0, 0, -30.0, 0.0, 0 },
        { "knee at the threshold: (L - T + w) p / 2", -20.0, 4.0, 10.0, 0, -20.0, -1.875, 0 },
        { "inside the knee", -20.0, 4.0, 10.0, 0, -17.0, -3.0, 0 },
        { "above the knee", -20.0, 4.0, 10.0, 0, -12.0, -6.0, 0 },
        { "knee reaching above 0 dB: exponent p w / (w - T)", -2.0, 4.0, 10.0, 0, -4.0, -3.0 * 0.75 * 5.0 / 7.0, 0 },
        { "both knee points at 0 dB: exponent p / 2", 5.0, 4.0, 10.0, 0, 2.0, -0.75, 0 },
        { "knee reaching below -100 dB", -95.0, 2.0, 20.0, 0, -90.0, -3.75, 0 },
        { "ratio 1 has no knee", -20.0, 1.0, 10.0, 0, -20.0, 0.0, 0 },
        { "expander below the threshold", -40.0, 2.0, 0.0, 1, -50.0, -5.0, 0 },
        { "expander above the threshold", -40.0, 2.0, 0.0, 1, -30.0, 0.0, 0 },
        { "expander inside the knee", -40.0, 2.0, 10.0, 1, -42.0, -1.75, 0 },
        { "40 dB asked, within the floor", -80.0, 2.0, 0.0, 0, 0.0, -40.0, 0 },
        { "70 dB asked, held at the 50 dB floor", -80.0, 8.0, 0.0, 0, 0.0, -50.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto compressor = instantCompressor (c.thresholdDb, c.ratio, c.kneeDb, c.expander);
        const auto x = toGain (c.levelDb);
        // Starting at -1 proves that processSample writes the flag itself, 0 as well as 1.
        int floorReached = -1;
        const auto y = compressor.processSample (0, x, x, floorReached);

        EXPECT_NEAR (toDb (y / x), c.expectedDb, 1e-4);
        EXPECT_NEAR (toDb (compressor.lastGain), c.expectedDb, 1e-4);
        EXPECT_EQ (floorReached, c.floorReached);
    }
}

TEST (SoftKneeCompressor, NewThresholdAppliesAtTheNextSampleOfASteadyLevel)
{
    // At -28 dB the level lies below the knee of a -20 dB threshold, and inside the one of -26 dB.
    auto compressor = instantCompressor (-20.0, 4.0, 10.0, 0);
    const auto x = toGain (-28.0);
    int floorReached = -1;

    // The knee of the first threshold starts at -25 dB, so the level at -28 dB passes with unity
    // gain.
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ (compressor.processSample (0, x, x, floorReached), x) << i;

    // Key and input stay the same across this change, so a gain remembered for an unchanged level
    // would go stale here; the new knee starts at -31 dB and the level is suddenly 3 dB inside it.
    compressor.thresholdDb = -26.0;
    compressor.update();

    // Inside the knee: (L - (T - w / 2)) p / 2 with p = 1 / 4 - 1.
    EXPECT_NEAR (toDb (compressor.processSample (0, x, x, floorReached) / x), -1.125, 1e-4);
}

TEST (SoftKneeCompressor, BlockLawIsAHardKneeCompressorPerChannel)
{
    // Knee and floor belong to the per-sample law only: the block law ignores them.
    auto compressor = instantCompressor (-20.0, 4.0, 10.0, 0);
    compressor.prepare (specAt (48000.0, 2));
    // The hard knee asks for 7.5 dB of reduction in the loud channel, more than this floor would
    // let through, so a block law that obeyed it would fail below.
    compressor.floorDb = 5.0;
    compressor.update();

    juce::AudioBuffer<double> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, toGain (-10.0));
        // A negative constant checks that the level is taken from the magnitude while the sample
        // keeps its sign.
        buffer.setSample (1, i, -toGain (-30.0));
    }

    juce::dsp::AudioBlock<double> block (buffer);
    juce::dsp::ProcessContextReplacing<double> context (block);

    // The context works in place, so the bypassed pass has to come first, while the buffer still
    // holds the input values.
    context.isBypassed = true;
    compressor.process (context);
    EXPECT_EQ (buffer.getSample (0, 63), toGain (-10.0)) << "bypassed";

    context.isBypassed = false;
    compressor.process (context);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_NEAR (toDb (buffer.getSample (0, i) / toGain (-10.0)), -7.5, 1e-9) << "sample " << i;
        EXPECT_EQ (buffer.getSample (1, i), -toGain (-30.0)) << "below the threshold the gain is exactly 1";
    }
}

TEST (SoftKneeCompressor, TimeConstantsAreTenTimesThoseOfTheDetector)
{
    SoftKneeCompressor compressor;
    compressor.attackMs = 1.0;
    compressor.releaseMs = 10.0;
    // The compressor's coefficient uses a scale of 100 where the detector's uses 1000, so 1 ms
    // here equals 10 ms there: 100 / 1 = 1000 / 10.
    compressor.prepare (specAt (48000.0, 1));

    EnvelopeDetector detector;
    detector.mode = 0;
    detector.attackMs = 10.0;
    detector.releaseMs = 100.0;
    detector.prepare (specAt (48000.0, 1));

    int flag = 0;
    for (int n = 0; n < 3000; ++n)
    {
        // 200 samples are about 2.6 attack time constants, so the fall begins before the rise has
        // settled and the two curves are compared while both are moving.
        const auto x = n < 200 ? 0.8 : 0.0;
        const auto e = detector.process (x);
        compressor.processSample (0, x, x, flag);
        ASSERT_NEAR (compressor.envelopes[0], e, 1e-6) << "sample " << n;
    }
}

TEST (SoftKneeCompressor, LevelStepsToggleTheFlagOnlyAboveMinus60Db)
{
    struct Step
    {
        double levelDb;
        int levelAbove;
    };

    // Rises set the flag, falls clear it, each at most once in a row; nothing changes at -60 dB or below.
    const Step steps[] = {
        { -70.0, 0 }, { -65.0, 0 }, { -30.0, 1 }, { -20.0, 1 }, { -20.0, 1 }, { -25.0, 0 }, { -26.0, 0 },
        { -80.0, 0 }, { -70.0, 0 }, { -59.3, 1 }, { -60.7, 1 }, { -61.8, 1 }, { -40.2, 1 }, { -45.0, 0 },
    };

    auto compressor = instantCompressor (0.0, 4.0, 0.0, 0);

    for (const auto& step : steps)
    {
        int flag = 0;
        // The level comes from the key; the input is zero throughout, which shows that the flag
        // does not depend on the audio passing through.
        compressor.processSample (0, toGain (step.levelDb), 0.0, flag);
        // The decision uses whole decibels. -59.3 rounds to -59 and sets the flag, while the falls
        // to -61 and -62 leave it at 1 because they end below -60. The fall from -40 to -45 then
        // clears it.
        EXPECT_EQ (compressor.levelAbove, step.levelAbove) << "level " << step.levelDb << " dB";
        // The rounded level is stored even where the flag may not change, so the next step is
        // judged against the latest level.
        EXPECT_EQ (compressor.lastRoundedLevelDb, std::round (step.levelDb));
    }
}

TEST (SoftKneeCompressor, RandomShorteningStaysWithinItsBounds)
{
    struct Case
    {
        const char* what;
        double thresholdDb, ratio;
        bool automaticTimes;
        double shortestRelease, shortestAttack; // exclusive lower bounds
    };

    // The bounds follow from the nominal 100 ms and 10 ms: 10 % and 1 % off give 90 and 9.9. In
    // the second case levels of -20 and -30 dB over a -60 dB threshold are reduced by 39.6 and
    // 29.7 dB, both past 20 dB.
    const Case cases[] = {
        { "no reduction: release by up to 10 %, attack by up to 1 %", 0.0, 4.0, false, 90.0, 9.9 },
        { "20 dB of reduction or more: by up to 0.01 %", -60.0, 100.0, false, 99.99, 9.999 },
        { "automatic times are never randomised", 0.0, 4.0, true, 100.0, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The random source is shared rather than owned by a compressor, so each case seeds it to
        // be independent of what ran before.
        seedRandomJitter (7);

        SoftKneeCompressor compressor;
        compressor.prepare (specAt (48000.0, 1));
        compressor.thresholdDb = c.thresholdDb;
        compressor.ratio = c.ratio;
        compressor.attackMs = 10.0;
        compressor.releaseMs = 100.0;
        compressor.randomAttack = compressor.randomRelease = true;
        compressor.autoAttack = compressor.autoRelease = c.automaticTimes;
        compressor.update();

        auto shortestRelease = 100.0;
        auto shortestAttack = 10.0;

        for (int n = 0; n < 200; ++n)
        {
            // Every other stretch rises and falls by a few whole decibels.
            const auto x = toGain (n % 2 == 0 ? -20.0 : -30.0);
            int flag = 0;

            for (int i = 0; i < 2000; ++i)
                compressor.processSample (0, x, x, flag);

            // The times are read once at the end of each stretch of 2000 samples, and the shortest
            // of the 200 readings is kept.
            shortestRelease = std::min (shortestRelease, compressor.currentReleaseMs);
            shortestAttack = std::min (shortestAttack, compressor.currentAttackMs);
            ASSERT_LE (compressor.currentReleaseMs, 100.0);
            ASSERT_LE (compressor.currentAttackMs, 10.0);
        }

        if (c.automaticTimes)
        {
            EXPECT_EQ (shortestRelease, 100.0);
            EXPECT_EQ (shortestAttack, 10.0);
        }
        else
        {
            EXPECT_GT (shortestRelease, c.shortestRelease);
            EXPECT_GT (shortestAttack, c.shortestAttack);
            // The lower bounds alone would pass if nothing were ever randomised; these two checks
            // prove that the times did move.
            EXPECT_LT (shortestRelease, 100.0);
            EXPECT_LT (shortestAttack, 10.0);
        }

        compressor.update();
        EXPECT_EQ (compressor.currentReleaseMs, 100.0) << "an update restores the nominal times";
        EXPECT_EQ (compressor.currentAttackMs, 10.0);
    }
}

TEST (SoftKneeCompressor, ARunGivesWhatSampleBySampleProcessingGives)
{
    // Channel 0 has a follower (levels through the knee and onto the floor, with random times);
    // channel 2 has none, so its run passes unchanged and keeps the last gain in dB.
    auto makeCompressor = []
    {
        // Two channels are prepared, so index 2 is one past the last follower.
        SoftKneeCompressor c;
        c.prepare (specAt (48000.0, 2));
        c.thresholdDb = -30.0;
        c.ratio = 20.0;
        c.kneeDb = 6.0;
        c.floorDb = 12.0;
        c.attackMs = 1.0;
        c.releaseMs = 20.0;
        c.randomAttack = c.randomRelease = true;
        c.update();
        return c;
    };

    std::vector<double> key, input;

    for (int i = 0; i < 3000; ++i)
    {
        // The loud key peaks at -0.9 dB and asks for 29.1 x 0.95 = 27.6 dB, well over the 12 dB
        // floor. The quiet one peaks at -34 dB, just under the knee's start at -33 dB, so the
        // release passes through the whole knee.
        key.push_back (sine (i < 1500 ? 0.9 : 0.02, 300.0, 48000.0, i));
        input.push_back (sine (0.5, 1000.0, 48000.0, i));
    }

    for (const int channel : { 0, 2 })
    {
        SCOPED_TRACE (channel);
        auto bySample = makeCompressor();
        auto byRun = makeCompressor();
        // Both start as copies of the input; actual is processed in place, while expected is
        // overwritten sample by sample.
        std::vector<double> expected (input), actual (input);
        std::vector<float> expectedDb, actualDb (input.size());
        int expectedFloor = -1, actualFloor = -1, floorSamples = 0;

        seedRandomJitter (11);

        for (size_t i = 0; i < input.size(); ++i)
        {
            expected[i] = bySample.processSample (channel, key[i], input[i], expectedFloor);
            expectedDb.push_back (bySample.lastGainDb);
            floorSamples += expectedFloor;
        }

        // Both compressors draw from the same random source. Without seeding it again the second
        // would get other attack and release times and the exact comparison would fail.
        seedRandomJitter (11);
        // In two runs, the first ending in the loud part: the second goes on from the first's state.
        byRun.processRun (channel, key.data(), actual.data(), 1400, actualDb.data(), actualFloor);
        byRun.processRun (channel, key.data() + 1400, actual.data() + 1400, (int) actual.size() - 1400, actualDb.data() + 1400,
                          actualFloor);

        EXPECT_EQ (actual, expected);
        EXPECT_EQ (actualDb, expectedDb);
        // The flag describes the last sample processed, so the value left by the second run must
        // match that of the final single call.
        EXPECT_EQ (actualFloor, expectedFloor);
        EXPECT_EQ (byRun.currentAttackMs, bySample.currentAttackMs);
        EXPECT_EQ (byRun.currentReleaseMs, bySample.currentReleaseMs);
        EXPECT_EQ (floorSamples > 0, channel == 0) << "the loud part reaches the floor";
    }
}

TEST (SoftKneeCompressor, AutomaticTimesFollowTheCrestFactor)
{
    SoftKneeCompressor compressor;
    compressor.prepare (specAt (48000.0, 1));
    compressor.autoAttack = compressor.autoRelease = true;

    // A constant has a crest factor of 1: attack 2 x 1 ms, release 2 x 1 s - 2 ms, each scaled by 0.9.
    std::vector<double> constant (512, 0.5);
    compressor.updateAutoTimes (constant.data(), (int) constant.size());
    EXPECT_NEAR (compressor.crest.averageAttack, 0.002, 1e-12);
    EXPECT_NEAR (compressor.crest.averageRelease, 1.998, 1e-12);
    // The single-precision 0.9 is slightly below the double 0.9. On 1998 ms the difference is
    // about 5e-5 ms, far over the tolerance, so the float literal matters.
    const double scale = 0.9f;
    // The average attack of 2 ms is doubled once more before scaling, giving about 3.6 ms; the
    // release has no such factor and comes to about 1798.2 ms.
    EXPECT_NEAR (compressor.currentAttackMs, scale * 2.0 * 2.0, 1e-9);
    EXPECT_NEAR (compressor.currentReleaseMs, scale * 1998.0, 1e-9);
    // The coefficient must follow the new time at once, without a call to update.
    EXPECT_NEAR (compressor.attackCoef, std::exp (-2.0 * pi * 100.0 / 48000.0 / compressor.currentAttackMs), 1e-12);

    // An empty block has no average: the times stay.
    const auto attack = compressor.currentAttackMs;
    const auto release = compressor.currentReleaseMs;
    // A length of zero is tried with a valid pointer and with null, so the pointer must not be
    // read when there are no samples.
    compressor.updateAutoTimes (constant.data(), 0);
    compressor.updateAutoTimes (nullptr, 0);
    EXPECT_EQ (compressor.currentAttackMs, attack);
    EXPECT_EQ (compressor.currentReleaseMs, release);

    // Spikes raise the crest factor and shorten both times.
    std::vector<double> spikes (512, 0.0);
    // Eight spikes of 1 in 512 samples have an RMS of sqrt (8 / 512) = 0.125, so the crest factor
    // over the block is 8, against 1 for the constant.
    for (size_t i = 0; i < spikes.size(); i += 64)
        spikes[i] = 1.0;

    compressor.updateAutoTimes (spikes.data(), (int) spikes.size());
    EXPECT_LT (compressor.currentAttackMs, attack);
    EXPECT_LT (compressor.currentReleaseMs, release);

    compressor.update();
    EXPECT_EQ (compressor.currentAttackMs, 1.0) << "an update restores the nominal times";
    EXPECT_EQ (compressor.currentReleaseMs, 100.0);
}

TEST (SoftKneeCompressor, ThresholdAtMinus200DbOrBelowNeverMakesNaN)
{
    auto compressor = instantCompressor (-250.0, 4.0, 0.0, 0);
    int flag = -1;

    // Silence is the case where the logarithm of the level is minus infinity, and any difference
    // or product made with it could turn into NaN.
    EXPECT_EQ (compressor.processSample (0, 0.0, 0.0, flag), 0.0) << "silence";
    EXPECT_EQ (flag, 0);
    // The level at -6 dB lies 244 dB above the threshold and would be reduced by 183 dB; the floor
    // holds it at 50 dB and sets the flag.
    EXPECT_NEAR (toDb (compressor.processSample (0, 0.5, 0.5, flag) / 0.5), -50.0, 1e-4) << "every level lies above";
    EXPECT_EQ (flag, 1);

    auto limiter = makeTwoStageLimiter();
    limiter->thresholdDb = -250.0;
    limiter->prepare (specAt (48000.0, 1));
    juce::AudioBuffer<double> block (1, 64);
    // Half silence and half signal makes the limiter meet both the zero level and the step out of
    // it.
    fillBlock (block, 0, [] (long n) { return n < 32 ? 0.0 : 0.5; });
    limiter->process (block);

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i))) << "sample " << i;
}

//==================================================================================================
TEST (TwoStageLimiter, PassesPeaksBelowMinusOneDbUnchanged)
{
    auto limiter = makeTwoStageLimiter();
    limiter->thresholdDb = 0.0;
    limiter->releaseMs = 10.0;
    limiter->update();
    limiter->prepare (specAt (48000.0, 2));

    // Just under the -1 dB mark, and compared exactly below, so even a gain one rounding step off
    // unity would fail.
    const auto quiet = [] (long n) { return sine (toGain (-1.1), 997.0, 48000.0, n); };
    juce::AudioBuffer<double> block (2, 512);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "from rest" : "after a loud block and a reset");

        for (long start = 0; start < 48000; start += 512)
        {
            fillBlock (block, start, quiet);
            limiter->process (block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (block.getSample (ch, i), quiet (start + i)) << "channel " << ch << ", sample " << start + i;
        }

        // A peak of 4 is 12 dB over the threshold and leaves the limiter reducing. With a 10 ms
        // release that would still colour the next round's first samples, so the second round
        // passes only if reset clears it.
        fillBlock (block, 0, [] (long n) { return sine (4.0, 997.0, 48000.0, n); });
        limiter->process (block);
        limiter->reset();
    }
}

TEST (TwoStageLimiter, HoldsSamplePeaksAtTheCeiling)
{
    struct Case
    {
        double thresholdDb, releaseMs, inputPeakDb, rate;
    };

    for (const auto& c : { Case { -6.0, 10.0, 6.0, 48000.0 }, Case { 0.0, 10.0, 12.0, 44100.0 },
                           Case { -12.0, 100.0, -3.0, 96000.0 }, Case { -3.0, 10.0, 20.0, 22050.0 } })
    {
        SCOPED_TRACE (testing::Message() << "ceiling " << c.thresholdDb << " dB, input " << c.inputPeakDb << " dB");
        auto limiter = makeTwoStageLimiter();
        limiter->thresholdDb = c.thresholdDb;
        limiter->releaseMs = c.releaseMs;
        // No separate update here: the fields are set first, and prepare takes them up.
        limiter->prepare (specAt (c.rate, 2));

        const auto ceiling = toGain (c.thresholdDb);
        const auto signal = [&] (long n) { return sine (toGain (c.inputPeakDb), 1000.0, c.rate, n); };
        const auto length = (long) c.rate / 2;
        juce::AudioBuffer<double> block (2, 512);
        auto lastPeak = 0.0;

        for (long start = 0; start < length; start += 512)
        {
            fillBlock (block, start, signal);
            limiter->process (block);

            for (int i = 0; i < 512; ++i)
            {
                // 1000:1 lets 0.001 dB through for every dB above the ceiling.
                const auto y = std::abs (block.getSample (0, i));
                // The largest excess among the cases is 23 dB, from 20 dB into a -3 dB ceiling,
                // which lets 0.023 dB through, so 0.03 dB covers them all. The check runs from the
                // first sample, so no overshoot is allowed at the start either.
                ASSERT_LE (y, ceiling * toGain (0.03)) << "sample " << start + i;

                // Only about the last 10 ms count, ten periods of the 1 kHz sine, by which time
                // the gain has settled.
                if (start + i > length - (long) c.rate / 100)
                    lastPeak = std::max (lastPeak, y);
            }
        }

        // Without this lower bound a limiter that turned everything far down would pass.
        EXPECT_GT (lastPeak, ceiling * toGain (-0.1)) << "the peaks reach the ceiling, not far below";
    }
}

//==================================================================================================
TEST (DynamicsBadInput, NonFiniteAndHugeSamplesDoNotStick)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double bad;
        bool ignoredByFollowers;
    };

    // The finite values are chosen for the squaring in RMS mode: 1e300 squared overflows a double,
    // and 1e20 squared is 1e40, beyond the range of a float.
    for (const auto& c : { Case { std::numeric_limits<double>::quiet_NaN(), true }, Case { inf, true }, Case { -inf, true },
                           Case { 1.0e300, false }, Case { 1.0e20, false } })
    {
        SCOPED_TRACE (c.bad);

        EnvelopeDetector detector;
        detector.releaseMs = 10.0;
        detector.prepare (specAt (44100.0, 1));
        // The level must be finite at the bad sample itself, not just after the follower has
        // recovered.
        EXPECT_TRUE (std::isfinite (detector.process (c.bad)));

        double e = 0.0;
        for (int n = 0; n < 44100; ++n)
            e = detector.process (0.5);

        // The single-precision state settles within a few of its steps of the level.
        EXPECT_NEAR (e, 0.5, 1e-5) << "the RMS follower comes back";

        auto limiter = makeTwoStageLimiter();
        limiter->thresholdDb = 0.0;
        limiter->releaseMs = 10.0;
        limiter->prepare (specAt (48000.0, 1));

        const auto quiet = [] (long n) { return sine (0.5, 440.0, 48000.0, n); };
        juce::AudioBuffer<double> block (1, 512);
        fillBlock (block, 0, quiet);
        block.setSample (0, 100, c.bad);
        limiter->process (block);

        // The check starts after the bad sample; what comes out in its own place is left open.
        for (int i = 101; i < 512; ++i)
        {
            ASSERT_TRUE (std::isfinite (block.getSample (0, i))) << "sample " << i;

            if (c.ignoredByFollowers)
            {
                // The sine peaks at -6 dB and would pass untouched, so a follower that ignored the
                // bad sample leaves the rest bit for bit. The huge finite samples do enter the
                // followers, and for them the output after it need only be finite.
                ASSERT_EQ (block.getSample (0, i), quiet (i)) << "sample " << i;
            }
        }
    }
}

TEST (DynamicsBadInput, BlocksOfAnyShapeAndUnusableRates)
{
    const auto loud = [] (long n) { return sine (2.0, 1000.0, 44100.0, n); };

    // Rates that cannot divide anything keep the default 44100 Hz.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        auto reference = makeTwoStageLimiter();
        auto limiter = makeTwoStageLimiter();
        reference->thresholdDb = limiter->thresholdDb = -6.0;
        reference->prepare (specAt (44100.0, 1));
        // The limiter under test gets the unusable rate and its twin 44100 Hz. Equal output shows
        // that the rate was refused and did not end up in a coefficient.
        limiter->prepare (specAt (rate, 1));

        juce::AudioBuffer<double> expected (1, 256), block (1, 256);
        fillBlock (expected, 0, loud);
        fillBlock (block, 0, loud);
        reference->process (expected);
        limiter->process (block);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (block.getSample (0, i), expected.getSample (0, i)) << "rate " << rate << ", sample " << i;
    }

    auto limiter = makeTwoStageLimiter();
    limiter->thresholdDb = -6.0;
    limiter->prepare (specAt (44100.0, 2, 64));

    juce::AudioBuffer<double> empty (2, 0);
    // A block with channels but no samples must be accepted and must not disturb the calls that
    // follow on the same limiter.
    limiter->process (empty);

    juce::AudioBuffer<double> single (1, 1);
    single.setSample (0, 0, 4.0);
    limiter->process (single);
    // The first sample the followers ever see is 18 dB over the ceiling and must already be held,
    // so the limiter cannot rely on earlier samples to build up its reduction.
    EXPECT_LE (single.getSample (0, 0), toGain (-6.0) * toGain (0.03)) << "one sample";

    // Longer than prepared, and one channel more than prepared: that channel passes untouched.
    juce::AudioBuffer<double> wide (3, 4096);
    // 4096 samples are 64 times the prepared block size, and the third channel has no follower.
    fillBlock (wide, 0, loud);
    limiter->process (wide);

    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_LE (std::abs (wide.getSample (1, i)), toGain (-6.0) * toGain (0.03)) << "sample " << i;
        ASSERT_EQ (wide.getSample (2, i), loud (i)) << "sample " << i;
    }

    // Before any prepare there are no followers to use: the block passes unchanged.
    auto unprepared = makeTwoStageLimiter();
    // update must work without a prepared rate as well.
    unprepared->update();
    juce::AudioBuffer<double> block (2, 64);
    fillBlock (block, 0, loud);
    unprepared->process (block);
    EXPECT_EQ (block.getSample (0, 10), loud (10));

    SoftKneeCompressor compressor;
    int flag = -1;
    EXPECT_EQ (compressor.processSample (0, 1.0, 0.3, flag), 0.3);
    // A negative channel is treated like one beyond the last: the input comes back unchanged,
    // whatever the key, and the flag is cleared to 0.
    EXPECT_EQ (compressor.processSample (-1, 1.0, 0.3, flag), 0.3);
    EXPECT_EQ (flag, 0);
}

TEST (DynamicsAllocation, ProcessingDoesNotAllocate)
{
    // The count below means something only in builds where the allocation counter is active;
    // elsewhere the test is skipped.
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    auto limiter = makeTwoStageLimiter();
    limiter->thresholdDb = -6.0;
    limiter->prepare (specAt (48000.0, 2));

    SoftKneeCompressor compressor;
    compressor.randomAttack = compressor.randomRelease = compressor.autoAttack = true;
    compressor.prepare (specAt (48000.0, 2));

    DynamicsUnit unit;
    unit.prepare (specAt (48000.0, 1));

    juce::AudioBuffer<double> block (2, 512);
    // The level switches between full and 40 dB less every 500 samples, so the followers attack
    // and release while allocations are counted.
    fillBlock (block, 0, [] (long n) { return sine (2.0, 300.0, 48000.0, n) * (n % 1000 < 500 ? 1.0 : 0.01); });

    // Created after every buffer and every prepare call, which are free to allocate; only the
    // processing from here on is counted.
    ScopedAllocationCounter counter;
    limiter->process (block);
    compressor.updateAutoTimes (block.getReadPointer (0), block.getNumSamples());
    int flag = 0;

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // Channels alternate with the sample index, so both followers run, with the first buffer
        // channel as key and the second as input.
        compressor.processSample (i % 2, block.getSample (0, i), block.getSample (1, i), flag);
        unit.processSample (block.getSample (0, i), block.getSample (1, i));
    }

    EXPECT_EQ (counter.count(), 0);
}
