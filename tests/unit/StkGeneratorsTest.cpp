/*
 * Checks the stk filters and generators sample by sample against references worked out here: a
 * plain difference equation, std::sin, or a second RandomSource with the same seed. The general
 * filter and the generators hang off a DSPHost, which is declared first and so outlives them. For
 * whole buffers, a twin object fed one sample at a time gives the expected values. Comparisons are
 * exact where both sides should yield the same bits, with a tolerance where rounding or table
 * interpolation comes between them.
 */
#include "core/RandomSource.h"
#include "dsp/stk/DSPHost.h"
#include "dsp/stk/FixedIir.h"
#include "dsp/stk/Iir.h"
#include "dsp/stk/Noise.h"
#include "dsp/stk/SineWave.h"
#include "dsp/stk/StkError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The filter comes in by reference and keeps its history, so a second call carries on where the
// first one stopped.
std::vector<double> filterAll (stk::Iir& filter, const std::vector<double>& input)
{
    std::vector<double> out;

    for (const auto x : input)
        out.push_back (filter.processSample (x));

    return out;
}

// y[n] = sum b[k] x[n-k] - sum a[k] y[n-k], for a[0] = 1.
std::vector<double> differenceEquation (const std::vector<double>& b, const std::vector<double>& a,
                                        const std::vector<double>& x)
{
    std::vector<double> y (x.size(), 0.0);

    for (size_t n = 0; n < x.size(); ++n)
    {
        // The k <= n bound treats everything before the first sample as zero and keeps n - k from
        // wrapping in size_t.
        for (size_t k = 0; k < b.size() && k <= n; ++k)
            y[n] += b[k] * x[n - k];

        // Feedback starts at k = 1, since a[0] is taken as 1, and reads only earlier outputs,
        // which are complete by now. With b = {1}, a = {1, -0.9} and input 1, 0 the result is 1,
        // 0.9.
        for (size_t k = 1; k < a.size() && k <= n; ++k)
            y[n] -= a[k] * y[n - k];
    }

    return y;
}

// The zeros at the end let a recursive filter ring on by itself, so errors in the feedback terms
// show.
const std::vector<double> testInput { 1.0, 2.0, -1.0, 0.5, 0.0, 0.0, 3.0, -2.0, 0.0, 0.0, 0.0, 0.0 };
} // namespace

static_assert (std::is_base_of_v<stk::Filter, stk::Iir>);
static_assert (std::is_base_of_v<stk::Generator, stk::Noise>);
static_assert (std::is_base_of_v<stk::Generator, stk::SineWave>);
static_assert (std::is_abstract_v<stk::Generator>, "processFrames is pure");

//==================================================================================================
TEST (StkIir, StartsAsAPassThroughScaledByTheGain)
{
    stk::DSPHost host;
    stk::Iir filter (&host);
    EXPECT_EQ (filter.numerator, std::vector<double> { 1.0 });
    EXPECT_EQ (filter.denominator, std::vector<double> { 1.0 });
    EXPECT_EQ (filterAll (filter, testInput), testInput);

    filter.gain = 0.5;
    EXPECT_EQ (filter.processSample (3.0), 1.5);
    EXPECT_EQ (filter.lastOutput[0], 1.5);
}

TEST (StkIir, FollowsTheDirectFormDifferenceEquation)
{
    struct Case { std::vector<double> b, a; };
    const Case cases[] = {
        { { 0.5, 0.25, 0.125 }, { 1.0, -0.5, 0.25 } },
        { { 0.2, 0.0, -0.2 }, { 1.0 } },                  // FIR
        { { 1.0 }, { 1.0, -0.9 } },                       // one pole
        { { 0.1, 0.3, 0.3, 0.1 }, { 1.0, -0.6, 0.2, -0.05 } },
    };

    for (const auto& c : cases)
    {
        // The trace number packs both lengths: 33 for the first case, 31 for the FIR, 12 for the
        // one pole, 44 for the last.
        SCOPED_TRACE (c.b.size() * 10 + c.a.size());
        stk::DSPHost host;
        stk::Iir filter (&host);
        filter.setCoefficients (c.b, c.a);

        const auto out = filterAll (filter, testInput);
        const auto expected = differenceEquation (c.b, c.a, testInput);

        // The tolerance lets the filter add its terms in another order than the reference, which
        // can change the last bits.
        for (size_t n = 0; n < out.size(); ++n)
            EXPECT_NEAR (out[n], expected[n], 1e-12) << "sample " << n;
    }
}

TEST (StkIir, LeadingDenominatorCoefficientNormalisesTheOthers)
{
    stk::DSPHost host;
    stk::Iir filter (&host);
    filter.setNumerator ({ 2.0 });
    // This call changes the numerator too: dividing by a[0] = 2 turns b[0] from 2 into 1 and a[1]
    // from 1 into 0.5.
    filter.setDenominator ({ 2.0, 1.0 }); // y[n] = x[n] - 0.5 y[n-1]

    EXPECT_EQ (filter.numerator, std::vector<double> { 1.0 });
    EXPECT_EQ (filter.denominator, (std::vector<double> { 2.0, 0.5 })) << "a[0] itself stays";
    // Traced: 1, then -0.5 * 1 = -0.5, then -0.5 * -0.5 = 0.25, then 4 - 0.5 * 0.25 = 3.875.
    EXPECT_EQ (filterAll (filter, { 1.0, 0.0, 0.0, 4.0 }), (std::vector<double> { 1.0, -0.5, 0.25, 3.875 }));
}

TEST (StkIir, ListsOfTheSameLengthKeepTheHistoryAndNewLengthsClearIt)
{
    stk::DSPHost host;
    stk::Iir filter (&host);
    // From here on each expected value rests on the history left by the calls before it, so no
    // step can be moved or dropped alone.
    filter.setCoefficients ({ 0.0, 1.0 }, { 1.0, -0.5 }); // y[n] = x[n-1] + 0.5 y[n-1]
    EXPECT_EQ (filterAll (filter, { 1.0, 0.0 }), (std::vector<double> { 0.0, 1.0 }));

    filter.setCoefficients ({ 0.0, 2.0 }, { 1.0, -0.25 }); // same lengths: y[n-1] = 1 is kept
    // This is 2 * 0 + 0.25 * 1; a cleared history would give 0.
    EXPECT_EQ (filter.processSample (0.0), 0.25);
    EXPECT_EQ (filter.processSample (1.0), 0.0625);

    filter.setNumerator ({ 0.0, 1.0 }); // same length: x[n-1] = 1 is kept
    EXPECT_EQ (filter.processSample (0.0), 1.0 + 0.25 * 0.0625);
    // The input 1.0 has no direct term and is only stored as x[n-1], which the next length change
    // must drop.
    EXPECT_EQ (filter.processSample (1.0), 0.25 * 1.015625);

    filter.setNumerator ({ 0.0, 1.0, 0.0 }); // new length: x[n-1] = 1 is forgotten, y[n-1] kept
    // If x[n-1] were still there, the result would be 1 higher.
    EXPECT_EQ (filter.processSample (0.0), 0.25 * 0.25390625);

    filter.setDenominator ({ 1.0, -0.25, 0.0 }); // new length: y[n-1] is forgotten
    EXPECT_EQ (filter.processSample (0.0), 0.0);
}

// The fixed-order form must give the general filter's bits, sample for sample, at each order the
// voices use; a filter whose histories were mixed up or summed in another order would drift.
template <size_t N>
void expectSameBitsAsTheGeneralFilter (const std::vector<double>& b, const std::vector<double>& a)
{
    SCOPED_TRACE (N);
    stk::DSPHost host;
    stk::Iir general (&host);
    general.setCoefficients (b, a);

    stk::FixedIir<N> fixed;
    std::array<double, N> fixedB {}, fixedA {};
    // The lists must not be longer than N, or the copies would write past the arrays; the calls
    // below pass exactly N values each.
    std::copy (b.begin(), b.end(), fixedB.begin());
    std::copy (a.begin(), a.end(), fixedA.begin());
    fixed.setCoefficients (fixedB, fixedA);

    RandomSource random (99u);

    for (int n = 0; n < 2000; ++n)
    {
        // next() runs from 0 to 32767, so x spans -1 up to just under 1. Sample 1500 is an exact
        // zero and draws no number.
        const auto x = n == 1500 ? 0.0 : random.next() / 16384.0 - 1.0;
        // A failed ASSERT_EQ leaves only this helper, so one difference is reported instead of
        // thousands and the other orders still run.
        ASSERT_EQ (fixed.processSample (x), general.processSample (x)) << "sample " << n;
    }

    fixed.reset();
    general.reset();
    EXPECT_EQ (fixed.processSample (0.5), general.processSample (0.5)) << "reset clears both histories";
}

TEST (StkFixedIir, GivesTheGeneralFiltersBits)
{
    expectSameBitsAsTheGeneralFilter<2> ({ 0.3, 0.0 }, { 1.0, -0.7 });
    expectSameBitsAsTheGeneralFilter<3> ({ 0.0144, 0.1237, 0.0132 }, { 1.0, -1.7567, 0.9081 });
    expectSameBitsAsTheGeneralFilter<6> ({ 0.0005, 0.0304, 0.0675, 0.0477, 0.0103, 1.1e-05 },
                                         { 1.0, -0.633, -1.1646, 0.7653, 0.3378, -0.149 });
    expectSameBitsAsTheGeneralFilter<8> ({ 2.8e-05, 0.0032, 0.0123, 0.0178, 0.0119, 0.0035, 0.00034, 6.7e-06 },
                                         { 1.0, 0.27, -2.3521, -0.4762, 1.8583, 0.3079, -0.4815, -0.0772 });
}

TEST (StkIir, BadCoefficientListsAreErrors)
{
    struct Case { std::function<void (stk::Iir&)> call; const char* message; };
    const Case cases[] = {
        { [] (stk::Iir& f) { f.setNumerator ({}); }, "Iir::setNumerator: coefficient vector must have size > 0!" },
        { [] (stk::Iir& f) { f.setDenominator ({}); }, "Iir::setDenominator: coefficient vector must have size > 0!" },
        { [] (stk::Iir& f) { f.setDenominator ({ 0.0, 1.0 }); }, "Iir::setDenominator: a[0] coefficient cannot == 0!" },
        { [] (stk::Iir& f) { f.setCoefficients ({ 1.0 }, { 0.0 }); }, "Iir::setDenominator: a[0] coefficient cannot == 0!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        stk::DSPHost host;
        stk::Iir filter (&host);

        // Capturing starts before the call because the error is printed to stderr as well as
        // thrown. ADD_FAILURE does not return, so the capture is closed below on either path.
        testing::internal::CaptureStderr();

        try
        {
            c.call (filter);
            ADD_FAILURE() << "no error";
        }
        catch (stk::StkError& error)
        {
            EXPECT_EQ (error.getMessage(), c.message);
            EXPECT_EQ (error.getType(), stk::StkError::FUNCTION_ARGUMENT);
        }

        EXPECT_EQ (testing::internal::GetCapturedStderr(), std::string ("\n") + c.message + "\n\n");
    }
}

TEST (StkIir, ProcessFramesFiltersTheChannelInPlace)
{
    stk::DSPHost host;
    stk::Iir framed (&host), single (&host);
    framed.setCoefficients ({ 0.5, 0.5 }, { 1.0, -0.25 });
    single.setCoefficients ({ 0.5, 0.5 }, { 1.0, -0.25 });

    stk::FrameBuffer frames (testInput.size());
    std::copy (testInput.begin(), testInput.end(), frames.getData());

    EXPECT_EQ (&framed.processFrames (frames), &frames);
    EXPECT_EQ (std::vector<double> (frames.getData(), frames.getData() + frames.size()), filterAll (single, testInput));
    // By now single has run through the whole input, as a side effect of filterAll in the
    // comparison above.
    EXPECT_EQ (framed.lastOutput[0], single.lastOutput[0]);
}

//==================================================================================================
TEST (StkSineWave, TableHoldsOnePeriodAndRepeatsItsFirstEntry)
{
    const auto& table = stk::sineTable();
    // The entry after the 2048 steps gives interpolation from entry 2047 a right-hand neighbour
    // without wrapping.
    ASSERT_EQ (table.size(), 2049u);

    for (size_t i = 0; i < 2048; ++i)
        ASSERT_NEAR (table[i], std::sin (2.0 * pi * (double) i / 2048.0), 1e-15) << "entry " << i;

    EXPECT_EQ (table[2048], table[0]);
    EXPECT_EQ (table[512], 1.0);
}

TEST (StkSineWave, PlaysItsFrequencyAndKeepsItWhenTheHostRateChanges)
{
    struct Case { double rate; double hz; };
    // The steps range from about 20 table entries per sample (2048 * 440 / 44100) down to about
    // 0.02 (2048 / 96000); the negative frequency reads the table backwards.
    const Case cases[] = { { 44100.0, 440.0 }, { 48000.0, 1000.0 }, { 96000.0, 1.0 }, { 44100.0, -250.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        stk::DSPHost host;
        host.setSampleRate (c.rate);
        stk::SineWave sine (&host);
        sine.setFrequency (c.hz);

        // Linear interpolation in a 2048-step table is within (2 pi / 2048)^2 / 8 of the sine.
        for (int n = 0; n < 2000; ++n)
            ASSERT_NEAR (sine.processSample(), std::sin (2.0 * pi * c.hz * n / c.rate), 1.2e-6) << "sample " << n;

        host.setSampleRate (2.0 * c.rate); // the rate per sample halves, the frequency in Hz stays

        for (int n = 2000; n < 4000; ++n)
        {
            // Phase is frequency times elapsed time, summed over 2000 samples at the old rate and
            // the rest at twice that rate. A phase restarted at the change would not match.
            const double phase = 2.0 * pi * c.hz * (2000.0 / c.rate + (n - 2000) / (2.0 * c.rate));
            ASSERT_NEAR (sine.processSample(), std::sin (phase), 1.2e-6) << "sample " << n;
        }
    }
}

TEST (StkSineWave, RatesOfNoStepAndOfOneTableRepeatAValue)
{
    stk::DSPHost host;
    stk::SineWave sine (&host);

    sine.setFrequency (44100.0); // 2048 steps: one whole table per sample
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ (sine.processSample(), stk::sineTable()[0]);

    // Seven samples of 2048 * 1234.5 / 44100 = 57.3 entries each move the position to about 401,
    // well away from a zero of the sine.
    sine.setFrequency (1234.5);
    for (int n = 0; n < 7; ++n)
        sine.processSample();

    sine.setFrequency (0.0);
    const double held = sine.processSample();
    EXPECT_NE (held, 0.0);

    for (int n = 0; n < 10; ++n)
        ASSERT_EQ (sine.processSample(), held);

    EXPECT_EQ (sine.lastOutput[0], held);
    // The step is still zero, so the next output can only be 0 if the table position itself went
    // back.
    sine.reset();
    EXPECT_EQ (sine.lastOutput[0], 0.0);
    EXPECT_EQ (sine.processSample(), 0.0) << "back at the start of the table";
}

TEST (StkSineWave, FrequenciesOutOfAnyUsefulRangeNeitherStallNorLeaveTheTable)
{
    stk::DSPHost host;
    stk::SineWave sine (&host);
    sine.setFrequency (440.0);
    sine.processSample();
    const double expected = std::sin (2.0 * pi * 440.0 / 44100.0);

    sine.setFrequency (std::numeric_limits<double>::quiet_NaN()); // ignored
    EXPECT_NEAR (sine.processSample(), expected, 1.2e-6);

    // Taking 2048 off a phase near 1.0e300 leaves it unchanged, so wrapping by repeated
    // subtraction would not end; 1.0e308 * 2048 even exceeds the range of a double.
    for (const double hz : { 1.0e300, -1.0e300, 1.0e308 })
    {
        sine.setFrequency (hz);

        for (int n = 0; n < 4; ++n)
        {
            const auto out = sine.processSample();
            // NaN fails this check too, since its comparisons are false.
            ASSERT_TRUE (out >= -1.0 && out <= 1.0) << hz;
        }
    }
}

TEST (StkSineWave, RegistersWithItsHostForItsLifetime)
{
    stk::DSPHost host;
    {
        // The list follows construction order, and the inner scope destroys both while the host
        // still lives.
        stk::SineWave a (&host), b (&host);
        EXPECT_EQ (host.clients, (std::vector<stk::DSPClient*> { &a, &b }));
    }
    EXPECT_TRUE (host.clients.empty());
}

TEST (StkSineWave, ProcessFramesFillsTheChannel)
{
    stk::DSPHost host;
    stk::SineWave framed (&host), single (&host);
    framed.setFrequency (3000.0);
    single.setFrequency (3000.0);

    // 9.0 lies outside the sine's range, so a frame left unwritten cannot match.
    stk::FrameBuffer frames (32, 9.0);
    EXPECT_EQ (&framed.processFrames (frames), &frames);

    for (size_t i = 0; i < 32; ++i)
        ASSERT_EQ (frames[i], single.processSample());

    EXPECT_EQ (framed.lastOutput[0], frames[31]);
}

//==================================================================================================
TEST (StkNoise, DrawsFromTheSharedRandomSource)
{
    stk::DSPHost host;
    stk::Noise noise (&host);
    // Seeding has to follow the construction, as a new Noise reseeds the shared source from the
    // clock.
    RandomSource::shared().seed (4711u);
    RandomSource reference (4711u);

    double lowest = 1.0, highest = -1.0, value = 0.0;

    // This makes about six draws per possible value, and the fixed seed makes the outcome
    // repeatable.
    for (int n = 0; n < 200000; ++n)
    {
        value = noise.processSample();
        ASSERT_EQ (value, reference.next() * 2.0 / 32768.0 - 1.0);
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }

    EXPECT_EQ (noise.lastOutput[0], value);

    // The whole range of a 15-bit rand is reached, and nothing beyond it.
    EXPECT_EQ (lowest, -1.0);
    // A draw of 0 maps to -1 and 32767 to 0.99993896, so +1 itself is not reached.
    EXPECT_EQ (highest, 32767.0 / 16384.0 - 1.0);

    stk::FrameBuffer frames (16, 5.0);
    EXPECT_EQ (&noise.processFrames (frames), &frames);

    // reference goes on in step with the shared source; one draw too many or too few in
    // processFrames would part them.
    for (size_t i = 0; i < 16; ++i)
        ASSERT_EQ (frames[i], reference.next() * 2.0 / 32768.0 - 1.0);

    EXPECT_EQ (noise.lastOutput[0], frames[15]);
}

TEST (StkNoise, EveryConstructionReseedsFromTheClock)
{
    RandomSource::shared().seed (1u);
    // The clock counts whole seconds and may tick during the construction, so the readings on both
    // sides give the two seeds accepted below.
    const auto before = (juce::uint32) std::time (nullptr);
    stk::DSPHost host;
    stk::Noise noise (&host);
    const auto after = (juce::uint32) std::time (nullptr);

    const double value = noise.processSample();
    RandomSource first (before), second (after);
    const double fromBefore = first.next() * 2.0 / 32768.0 - 1.0;
    const double fromAfter = second.next() * 2.0 / 32768.0 - 1.0;
    EXPECT_TRUE (value == fromBefore || value == fromAfter);
}
