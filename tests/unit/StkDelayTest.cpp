/*
 * Checks the smoother, which moves a value towards a target by a fixed fraction per step, and the
 * interpolating delay line that uses it to glide its delay. Expected values come from the same
 * recurrence and from closed-form step counts, while impulses sent through the line show where its
 * read position really is. Lines and smoothers keep state between calls, so the order of calls
 * within a test is part of what it checks. Block processing is held to the results of the
 * sample-by-sample path.
 */
#include "dsp/stk/DSPHost.h"
#include "dsp/stk/DelayL.h"
#include "dsp/stk/MSmoother.h"
#include "dsp/stk/StkError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Goes through float on purpose: 1.0e-6f widened to double is not the same number as the double
// 1.0e-6, and the landing checks compare against this threshold.
constexpr double snapDistance = (double) 1.0e-6f;

// Only the rate varies between tests; the block size of 256 and the single channel are fixed.
juce::dsp::ProcessSpec specAt (double rate) { return { rate, 256, 1 }; }

// The coefficient of a rate: taken in single precision and scaled from 44.1 kHz to the running rate.
double coefficientFor (double rate, double sampleRate) { return (double) (float) rate * 44100.0 / sampleRate; }

// Feeds a unit impulse followed by zeros and returns the outputs.
std::vector<double> impulseResponse (stk::DelayL& line, int length)
{
    // The index of an output equals the delay in samples, as the impulse enters at index 0. The
    // line is left advanced by length samples, with the impulse possibly still stored.
    std::vector<double> out;

    for (int n = 0; n < length; ++n)
        out.push_back (line.processSample (n == 0 ? 1.0 : 0.0));

    return out;
}

// Drains what the line already holds without adding anything, so a non-zero output must come from
// an earlier write.
std::vector<double> silence (stk::DelayL& line, int length)
{
    std::vector<double> out;

    for (int n = 0; n < length; ++n)
        out.push_back (line.processSample (0.0));

    return out;
}

// Index of the first output that is not 0, or -1.
int firstNonZero (const std::vector<double>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0.0)
            return (int) i;

    // 0 cannot serve as the not-found value, because a delay of 0 puts the impulse at index 0.
    return -1;
}
} // namespace

static_assert (std::is_base_of_v<juce::Component, MSmoother>, "the smoother is a value-holding component");
static_assert (std::is_base_of_v<stk::Filter, stk::DelayL>);

//==================================================================================================
TEST (MSmoother, EachStepClosesTheRateOfTheDistanceScaledToTheRunningRate)
{
    struct Case { double sampleRate; double rate; };
    const Case cases[] = {
        { 44100.0, 0.001 },  // the default: 0.1 % per sample
        { 88200.0, 0.001 },  // 0.05 % per sample: the glide takes the same time
        { 22050.0, 0.001 },
        { 48000.0, 0.0001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        MSmoother smoother;
        smoother.prepare (specAt (c.sampleRate));
        smoother.setRate (c.rate);

        const double k = coefficientFor (c.rate, c.sampleRate);
        // Starting from 0, the first step is (1 - 0) * k, so the coefficient itself can be read
        // off exactly.
        EXPECT_EQ (smoother.getNextValue (1.0), k);

        // Starts at k because the smoother has already taken one step; both then take 1000 more.
        double expected = k;

        for (int n = 0; n < 1000; ++n)
            expected += (1.0 - expected) * k;

        double value = 0.0;

        for (int n = 0; n < 1000; ++n)
            value = smoother.getNextValue (1.0);

        // Compared within a few units in the last place, as the smoother may round its operations
        // in another order than the loop above.
        EXPECT_DOUBLE_EQ (value, expected);
    }

    MSmoother fresh; // before any preparation: 44.1 kHz and 0.001
    EXPECT_EQ (fresh.getNextValue (2.0), 2.0 * coefficientFor (0.001, 44100.0));
}

TEST (MSmoother, LandsExactlyOnTheTargetOnceWithinTheScaledSnapDistance)
{
    // Scale 1 is the plain snap distance; 30 shows that the threshold is multiplied and the glide
    // ends sooner.
    for (const double scale : { 1.0, 30.0 })
    {
        SCOPED_TRACE (scale);
        MSmoother smoother;
        smoother.setRate (0.01);
        smoother.setSnapScale (scale);
        smoother.setCurrent (-1.0);

        int steps = 0;
        double previous = -1.0;
        double value = -1.0;

        // The step limit turns a glide that never lands into a failed check below instead of an
        // endless loop.
        while (value != 2.0 && steps < 100000)
        {
            previous = value;
            value = smoother.getNextValue (2.0);
            ++steps;

            if (value != 2.0)
            {
                // The converse of landing: a value still short of the target must be at least the
                // snap distance away, otherwise the smoother should have landed one step earlier.
                ASSERT_GE (2.0 - value, scale * snapDistance) << "still short of the target at step " << steps;
            }
        }

        ASSERT_EQ (value, 2.0);

        // The landing step would have left less than the snap distance.
        const double k = coefficientFor (0.01, 44100.0);
        // previous is the value before the landing step, so this repeats that step without the
        // snap and shows that the jump was justified.
        EXPECT_LT (2.0 - (previous + (2.0 - previous) * k), scale * snapDistance);

        // The distance of 3 shrinks by 1 - k per step, so n solves 3 * (1 - k)^n = scale *
        // snapDistance. With k near 0.01 that gives 1484 steps for scale 1 and 1146 for scale 30.
        // One step of slack covers rounding at the threshold.
        const int expectedSteps = (int) std::ceil (std::log (scale * snapDistance / 3.0) / std::log (1.0 - k));
        EXPECT_NEAR (steps, expectedSteps, 1);
    }
}

TEST (MSmoother, RateIsKeptWhenNotPositiveAndClampedToItsLimits)
{
    struct Case { double rate; double expectedFirstStep; };
    const Case cases[] = {
        { 0.0, coefficientFor (0.01, 44100.0) },      // keeps the previous rate
        { -5.0, coefficientFor (0.01, 44100.0) },
        { std::numeric_limits<double>::quiet_NaN(), coefficientFor (0.01, 44100.0) },
        { 1.0e-9, coefficientFor (1.0e-6f, 44100.0) }, // the minimum
        { 50.0, 1.0 },                                 // clamps to 10: far beyond a full step, so it follows
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        MSmoother smoother;
        // Set to 0.01 rather than the default 0.001, so keeping the previous rate can be told
        // apart from falling back to the default.
        smoother.setRate (0.01);
        smoother.setRate (c.rate);
        EXPECT_EQ (smoother.getNextValue (1.0), c.expectedFirstStep);
    }
}

TEST (MSmoother, StaysStableAtEveryRateWithinItsLimits)
{
    // A coefficient above 1 would overshoot, above 2 diverge; the largest rates follow the target.
    for (const double sampleRate : { 22050.0, 44100.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        MSmoother smoother;
        smoother.prepare (specAt (sampleRate));
        // Even at 192 kHz the scaled rate is 10 * 44100 / 192000, about 2.3, so the coefficient
        // has to be limited to 1 after scaling; limiting the rate alone is not enough.
        smoother.setRate (10.0);

        // The target flips between 1 and -1, so a full jump of 2 is needed at nearly every sample
        // and any overshoot would show at once.
        for (int n = 0; n < 100; ++n)
            ASSERT_EQ (smoother.getNextValue (n % 2 == 0 ? 1.0 : -1.0), n % 2 == 0 ? 1.0 : -1.0);
    }
}

TEST (MSmoother, StartsFromTheCurrentValueAndIgnoresValuesThatAreNotFinite)
{
    MSmoother smoother;
    smoother.setRate (0.5);
    const double k = coefficientFor (0.5, 44100.0);

    // With k = 0.5 the first step from 4 gives 2 and the next gives 1, which is the value held
    // below.
    smoother.setCurrent (4.0);
    EXPECT_EQ (smoother.getNextValue (0.0), 4.0 - 4.0 * k);

    const double held = smoother.getNextValue (0.0);
    // A target that is not finite returns the current value and leaves it alone. Had NaN entered
    // the recurrence, all later values would be NaN too.
    EXPECT_EQ (smoother.getNextValue (std::numeric_limits<double>::quiet_NaN()), held);
    EXPECT_EQ (smoother.getNextValue (std::numeric_limits<double>::infinity()), held);

    smoother.setCurrent (std::numeric_limits<double>::quiet_NaN());
    // Asking for the held value as target shows that the NaN was not stored: there is no distance
    // left to close.
    EXPECT_EQ (smoother.getNextValue (held), held);

    // A rate of 0 would be a divisor in the coefficient, so it must not replace the running one.
    // The step of k below also shows that the smoothing rate of 0.5 survived the call.
    smoother.prepare (specAt (0.0)); // keeps 44.1 kHz
    smoother.setCurrent (0.0);
    EXPECT_EQ (smoother.getNextValue (1.0), k);
}

//==================================================================================================
TEST (DelayL, ConstructorRejectsBadArgumentsWithTheirMessages)
{
    // The order of the checks matters: delay 0 with maximum 0 must give the first message, while
    // 10.5 against 10 passes that check and fails the second.
    struct Case { double delay; unsigned long maxDelay; const char* message; };
    const Case cases[] = {
        { -1.0, 10, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { 0.0, 0, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { 10.5, 10, "DelayL::DelayL: maxDelay must be > than delay argument!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        stk::DSPHost host;
        // Silences the text only; the error is still thrown, and its message is read from the
        // exception.
        host.printErrors = false;

        try
        {
            stk::DelayL line (&host, c.delay, c.maxDelay);
            // Reached only if the constructor returns, which would otherwise let a bad argument
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        }
        catch (stk::StkError& error)
        {
            EXPECT_EQ (error.getMessage(), c.message);
            EXPECT_EQ (error.getType(), stk::StkError::FUNCTION_ARGUMENT);
        }
    }

    stk::DSPHost host;
    stk::DelayL widest (&host, 10.0, 10); // delay = maxDelay is allowed
    EXPECT_EQ (widest.getDelay(), 10.0);
}

TEST (DelayL, DelaysByWholeAndFractionalSamples)
{
    // Lists only the outputs that differ from 0. A fractional delay splits the impulse over two
    // neighbours: 2.25 gives 0.75 at index 2 and 0.25 at index 3.
    struct Case { double delay; std::vector<std::pair<int, double>> nonZero; };
    const Case cases[] = {
        { 0.0, { { 0, 1.0 } } },  // the sample just written
        { 1.0, { { 1, 1.0 } } },  // the one before
        { 7.0, { { 7, 1.0 } } },
        { 2.25, { { 2, 0.75 }, { 3, 0.25 } } },
        { 16.0, { { 16, 1.0 } } }, // ring size - 1
        // Just above the write position's 5 samples: the read position rounds up to the ring size
        // and must read sample 0 with no fraction.
        { std::nextafter (5.0, 6.0), { { 5, 1.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        stk::DSPHost host;
        // A maximum of 16 makes a ring of 17 values, one more than the delay, so that the sample
        // just written and the one 16 earlier fit together.
        stk::DelayL line (&host, 0.0, 16);

        // Start away from the ring's origin so that the read position wraps.
        for (int n = 0; n < 5; ++n)
            line.processSample (0.0);

        // Set after the five samples, with the write position at 5: a delay of 7 gives 5 - 7 = -2,
        // which wraps to 15 in the ring of 17.
        line.setDelay (c.delay);
        const auto out = impulseResponse (line, 40);

        std::vector<double> expected (40, 0.0);

        for (const auto& [index, value] : c.nonZero)
            expected[(size_t) index] = value;

        // Exact comparison is possible because the weights 0.75 and 0.25 have exact binary forms.
        EXPECT_EQ (out, expected);
        EXPECT_EQ (line.lastOutput[0], out.back());
    }
}

TEST (DelayL, OutOfRangeDelaysAreClampedWithAWarning)
{
    struct Case { double requested; double applied; const char* warning; };
    // The huge value must be caught while still a double, since converting it to an index is
    // undefined. NaN is neither too big nor below zero, so it leaves the delay of 3 and prints
    // nothing.
    const Case cases[] = {
        { 16.0, 16.0, "" },
        { 16.5, 16.0, "DelayL::setDelay: argument too big ... setting to maximum!" },
        { 1.0e300, 16.0, "DelayL::setDelay: argument too big ... setting to maximum!" },
        { -0.5, 0.0, "DelayL::setDelay: argument less than zero ... setting to zero!" },
        { std::numeric_limits<double>::quiet_NaN(), 3.0, "" }, // not a delay: the previous one stays
    };

    // The flag may change only the text: the clamped delay has to be the same with warnings shown
    // and hidden.
    for (const bool showWarnings : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.requested) + (showWarnings ? " shown" : " silent"));
            stk::DSPHost host;
            host.showWarnings = showWarnings;
            stk::DelayL line (&host, 3.0, 16);

            testing::internal::CaptureStderr();
            line.setDelay (c.requested);
            const auto printed = testing::internal::GetCapturedStderr();

            const std::string warning = c.warning;
            EXPECT_EQ (printed, warning.empty() || ! showWarnings ? std::string() : "\n" + warning + "\n\n");
            EXPECT_EQ (line.getDelay(), c.applied);
            // getDelay reports the stored number, whereas the impulse shows that the read position
            // moved with it. The applied delays are whole, so the cast loses nothing.
            EXPECT_EQ (firstNonZero (impulseResponse (line, 40)), (int) c.applied);
        }
}

TEST (DelayL, GlidesOneSmootherStepPerSampleTowardItsTarget)
{
    for (const double sampleRate : { 44100.0, 88200.0 })
    {
        SCOPED_TRACE (sampleRate);
        stk::DSPHost host;
        stk::DelayL line (&host, 0.0, 100);
        // The rate is given before the glide starts, because the step size depends on it.
        line.prepare (specAt (sampleRate));
        line.setGliding (true);

        // While gliding, this only records the target; processSample then moves the delay by one
        // smoother step.
        line.setDelayTarget (10.0);
        EXPECT_EQ (line.getDelay(), 0.0) << "nothing moves before the next sample";

        line.processSample (0.0);
        const double k = coefficientFor (0.001, sampleRate); // 0.1 % at 44.1 kHz, 0.05 % at 88.2 kHz
        EXPECT_EQ (line.getDelay(), 10.0 * k);

        line.processSample (0.0);
        // The second step closes k of what the first one left: from 10k, another (10 - 10k) * k.
        EXPECT_DOUBLE_EQ (line.getDelay(), 10.0 * k + (10.0 - 10.0 * k) * k);

        int steps = 2;

        while (line.getDelay() != 10.0 && steps < 1000000)
        {
            ASSERT_GE (10.0 - line.getDelay(), snapDistance);
            line.processSample (0.0);
            ++steps;
        }

        EXPECT_EQ (line.getDelay(), 10.0);

        // The choice is read when the target is set, so with gliding off the delay is 4 before
        // another sample is processed.
        line.setGliding (false);
        line.setDelayTarget (4.0);
        EXPECT_EQ (line.getDelay(), 4.0) << "without gliding the target applies at once";
    }
}

TEST (DelayL, SnapScaleWidensTheLandingDistance)
{
    auto stepsToLand = [] (double scale)
    {
        // A new line for each scale, since both counts must start from a delay of 0.
        stk::DSPHost host;
        stk::DelayL line (&host, 0.0, 100);
        line.prepare (specAt (44100.0));
        line.setSnapScale (scale);
        line.setGliding (true);
        line.setDelayTarget (10.0);

        int steps = 0;

        while (line.getDelay() != 10.0 && steps < 1000000)
        {
            line.processSample (0.0);
            ++steps;
        }

        return steps;
    };

    // The glide covers 10 samples of delay with k near 0.001, so landing takes about 16110 steps
    // at scale 1 and about 12710 at scale 30.
    const double k = coefficientFor (0.001, 44100.0);
    EXPECT_NEAR (stepsToLand (1.0), std::ceil (std::log (snapDistance / 10.0) / std::log (1.0 - k)), 1);
    EXPECT_NEAR (stepsToLand (30.0), std::ceil (std::log (30.0 * snapDistance / 10.0) / std::log (1.0 - k)), 1);
}

TEST (DelayL, MaximumDelayOnlyGrowsAndKeepsTheDelay)
{
    stk::DSPHost host;
    host.showWarnings = false;

    stk::DelayL kept (&host, 3.0, 8); // ring of 9
    kept.processSample (1.0);
    // A maximum of 5 would need only 6 values, fewer than the 9 present, so the ring and the
    // impulse in it must survive.
    kept.setMaximumDelay (5); // below the ring size: nothing changes
    // The index is 2, not 3, because the impulse was itself the first of the samples counted.
    EXPECT_EQ (firstNonZero (silence (kept, 20)), 2) << "the impulse comes out 3 samples after it went in";

    kept.processSample (1.0);
    kept.setMaximumDelay (9); // at least the ring size: 10 values, the stored samples discarded
    // The delay is still 3, so a surviving impulse would show up at index 2 again; -1 means the
    // larger ring started out cleared.
    EXPECT_EQ (firstNonZero (silence (kept, 20)), -1);
    // The old maximum of 8 would have clamped this, so 9 proves that the limit grew with the ring.
    kept.setDelay (9.0);
    EXPECT_EQ (kept.getDelay(), 9.0);

    // A fresh line reads from behind the ring's start; after growing it still delays by 3.
    stk::DelayL grown (&host, 3.0, 8);
    // In the ring of 9 the read position is 0 - 3 + 9 = 6. Kept unchanged in a ring of 101, it
    // would lie 95 samples behind the write position, so growing has to recompute it as 98.
    grown.setMaximumDelay (100);
    EXPECT_EQ (grown.getDelay(), 3.0);
    EXPECT_EQ (firstNonZero (impulseResponse (grown, 120)), 3);

    grown.setDelay (100.0);
    EXPECT_EQ (grown.getDelay(), 100.0) << "no clamping within the grown ring";
}

TEST (DelayL, ProcessFramesGlidesOncePerCallAndMatchesProcessSample)
{
    stk::DSPHost host;
    // Two identical lines, one fed by frames and one by single samples, so a difference can only
    // come from the way of processing.
    stk::DelayL framed (&host, 2.0, 16), single (&host, 2.0, 16);

    stk::FrameBuffer frames (6, 0.0);
    std::vector<double> expected;

    for (size_t i = 0; i < 6; ++i)
    {
        // processFrames overwrites its input, so the single line takes its sample from the formula
        // and not from the buffer.
        frames[i] = (double) i + 1.0;
        expected.push_back (single.processSample ((double) i + 1.0));
    }

    EXPECT_EQ (&framed.processFrames (frames), &frames);

    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (frames[i], expected[i]);

    EXPECT_EQ (framed.lastOutput[0], expected.back());

    framed.processFrames (frames, 1); // no such channel: untouched
    EXPECT_EQ (frames[0], expected[0]);

    framed.prepare (specAt (44100.0));
    framed.setGliding (true);
    framed.setDelayTarget (12.0);
    framed.processFrames (frames); // the glide starts from the smoother's value, 0
    // Six samples were processed but the delay moved only one step, to 12k or about 0.012. It also
    // started from the smoother's 0 rather than from the delay of 2 in use until then.
    EXPECT_EQ (framed.getDelay(), 12.0 * coefficientFor (0.001, 44100.0));
}

TEST (DelayL, ProcessSamplesGivesProcessSamplesBitsInRunsOfAnyLength)
{
    // Each target for 12000 samples, both lines given it at the same sample.
    constexpr int targetLength = 12000;
    // The targets follow one another at fixed intervals on the same pair of lines, so a later one
    // starts from the positions the earlier one left.
    struct Case { bool gliding; std::vector<double> targets; unsigned long maxDelay; };
    const Case cases[] = {
        // Glides, then settles between samples at a delay of many binary places, whose difference
        // from the write position rounds once that position has grown.
        { true, { 37.3 }, 4095 },
        { true, { 20.5 }, 99 },   // settles half-way between samples
        { true, { 98.0 }, 99 },   // settles on the longest delay of the ring
        { false, { 12.75 }, 99 }, // set at once
        // Settles on a delay whose positions step exactly, then on one whose positions round,
        // and back.
        { true, { 20.5, 37.3, 20.5 }, 4095 },
        { false, { 37.3, 12.75, 37.3 }, 4095 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.targets.front());
        SCOPED_TRACE (c.targets.size());
        stk::DSPHost host;
        stk::DelayL run (&host, 0.0, c.maxDelay), single (&host, 0.0, c.maxDelay);

        for (auto* line : { &run, &single })
        {
            line->prepare (specAt (48000.0));
            line->setGliding (c.gliding);
            // Raises the landing distance to about 0.1, so the glides finish well within 12000
            // samples; the one to 37.3 needs roughly 6400. Both the moving and the settled part
            // are then covered.
            line->setSnapScale (1.0e5);
        }

        std::vector<double> samples;
        std::vector<double> expected;
        const auto total = targetLength * (int) c.targets.size();

        for (int n = 0; n < total; ++n)
        {
            if (n % targetLength == 0)
                single.setDelayTarget (c.targets[(size_t) (n / targetLength)]);

            // The small term repeating every 7 samples keeps neighbours clearly different, so
            // reading one position off would change the output.
            samples.push_back (std::sin (0.01 * n) + 1.0e-3 * (n % 7));
            // The reference outputs are finished before the run starts, because processSamples
            // later replaces the inputs in samples.
            expected.push_back (single.processSample (samples.back()));
        }

        // Mixes a single sample, short runs, and runs of 300 and 1000 that are longer than the
        // ring of 100, so one call may have to wrap several times.
        const int lengths[] { 1, 7, 300, 1000, 64 };

        for (int start = 0, k = 0; start < total; ++k)
        {
            // k counts runs while start counts samples. Clipping the run lengths makes start hit
            // each multiple of targetLength exactly; otherwise a target change would be skipped.
            if (start % targetLength == 0)
                run.setDelayTarget (c.targets[(size_t) (start / targetLength)]);

            // Runs end where the target changes.
            const auto count = std::min (lengths[k % 5], targetLength - start % targetLength);
            run.processSamples (samples.data() + start, count);
            start += count;
        }

        // Exact equality, not a tolerance: a shortcut for settled delays may not round differently
        // from the sample path.
        for (size_t n = 0; n < samples.size(); ++n)
            ASSERT_EQ (samples[n], expected[n]) << "sample " << n;

        EXPECT_EQ (run.getDelay(), c.targets.back()) << "the glide has settled";
        EXPECT_EQ (run.lastOutput[0], single.lastOutput[0]);

        // Both carry on from the same positions and read fraction, without and then with the glide.
        for (int n = 0; n < 200; ++n)
        {
            // The first 100 samples run without the glide and the last 100 with it, so a smoother
            // left in a different state by the runs would show up here.
            for (auto* line : { &run, &single })
                line->setGliding (n >= 100);

            // The lines advance on each call, and both must advance once per pass; the macro
            // evaluates each argument a single time.
            ASSERT_EQ (run.processSample ((double) n), single.processSample ((double) n)) << "sample " << n;
        }
    }
}

TEST (DelayL, ResetAndPrepareClearTheRingButKeepTheDelay)
{
    stk::DSPHost host;
    stk::DelayL line (&host, 4.0, 16);
    line.processSample (1.0);
    line.processSample (0.5);

    line.reset();
    EXPECT_EQ (line.lastOutput[0], 0.0);
    // Without clearing, the stored 1.0 would come out at index 2, ahead of the new impulse at 4.
    EXPECT_EQ (firstNonZero (impulseResponse (line, 20)), 4);

    line.processSample (1.0);
    // Prepare has to clear the ring as well: the 1.0 written just before would otherwise appear at
    // index 3.
    line.prepare (specAt (48000.0));
    EXPECT_EQ (line.getDelay(), 4.0);
    EXPECT_EQ (firstNonZero (impulseResponse (line, 20)), 4);
}

TEST (DelayL, GainScalesEveryWrittenSample)
{
    stk::DSPHost host;
    stk::DelayL line (&host, 1.0, 16);
    line.gain = 0.5;
    // The gain is applied on the way in, so 3 * 0.5 = 1.5 is what the ring holds and what comes
    // out one sample later.
    line.processSample (3.0);
    EXPECT_EQ (line.processSample (0.0), 1.5);
}
