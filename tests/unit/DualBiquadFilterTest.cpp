/*
 * Checks a two-channel biquad filter in three ways: measured gains against formulas written out
 * here, glide positions against worked arithmetic, and one filter instance against another that is
 * driven differently. The gain tests push sines through process() and project the output onto sine
 * and cosine, while the comparisons between instances ask for equal samples without a tolerance.
 * At ordinary rates a setter only starts a glide that moves on once per processed block, so a test
 * that needs settled values first runs about a dozen silent blocks through processBlocks. Glide
 * position and section state both carry over from block to block. Two filters under comparison
 * therefore need the same order of prepare, setters and block count, or they differ for reasons
 * the test is not about.
 */
#include "dsp/DualBiquadFilter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Analytic magnitude in dB of the bilinear-transform (cookbook) responses, written out here
// independently of the filter's own coefficient code.
double analyticDb (int type, double fs, double f0, double q, double gain, double f)
{
    // These defaults make h equal to 1, so a type without a case below, such as 6, yields 0 dB at
    // any frequency.
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    const double w0 = 2.0 * pi * f0 / fs;
    const double c = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    // gain is linear and A is its square root, because the peak and shelf formulas apply A once in
    // the numerator and once in the denominator. With gain 4, A is 2 and a peak's centre reaches A
    // x A = 4, or 12.04 dB.
    const double A = std::sqrt (gain);
    // Tangent prewarping for the first-order types: it puts their -3 dB point exactly at f0 in
    // spite of the bilinear transform's bent frequency axis.
    const double k = std::tan (pi * f0 / fs);

    switch (type)
    {
        // None of these sets is divided by a0. The quotient at the end keeps a0 in its
        // denominator, so normalising here would change nothing.
        case 0: b0 = k; b1 = k; a0 = k + 1; a1 = k - 1; break;
        case 2: b0 = 1; b1 = -1; a0 = k + 1; a1 = k - 1; break;
        case 1: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case 3: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case 5: b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        // At gain 1, A is 1 and numerator and denominator coincide, so the peak is flat at 0 dB.
        case 4:
            b0 = 1 + alpha * A; b1 = -2 * c; b2 = 1 - alpha * A;
            a0 = 1 + alpha / A; a1 = -2 * c; a2 = 1 - alpha / A;
            break;
        case 7:
        {
            // The terms in s cancel at both ends of the spectrum. At 0 Hz the coefficient sums
            // leave 4A²(1 - c) over 4(1 - c), which is A², the full gain; at half the sample rate
            // the ratio is 1.
            const double s = 2 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1) - (A - 1) * c + s);
            b1 = 2 * A * ((A - 1) - (A + 1) * c);
            b2 = A * ((A + 1) - (A - 1) * c - s);
            a0 = (A + 1) + (A - 1) * c + s;
            a1 = -2 * ((A - 1) + (A + 1) * c);
            a2 = (A + 1) + (A - 1) * c - s;
            break;
        }
        case 8:
        {
            // The low shelf mirrored: c changes its sign throughout, and so do b1 and a1 as a
            // whole. The full gain A² now lies at half the sample rate and 0 Hz stays at 1.
            const double s = 2 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1) + (A - 1) * c + s);
            b1 = -2 * A * ((A - 1) + (A + 1) * c);
            b2 = A * ((A + 1) + (A - 1) * c - s);
            a0 = (A + 1) - (A - 1) * c + s;
            a1 = 2 * ((A - 1) - (A + 1) * c);
            a2 = (A + 1) - (A - 1) * c - s;
            break;
        }
        default: break;
    }

    // A delay of one sample seen at frequency f, a point on the unit circle; its square is the
    // delay of two samples.
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto z2 = z1 * z1;
    const auto h = (b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}

// The phase comes from the absolute sample index and not from a running sum, so blocks generated
// with successive start values join without a step and without accumulated rounding.
double sine (double f, double fs, long n) { return std::sin (2.0 * pi * f * (double) n / fs); }

// Runs a sine of integer frequency f through every channel of the filter in blocks, lets the
// glides and the transient settle for `settleSeconds`, then measures each channel's gain in dB over
// one second (a whole number of periods, so the sine and cosine projections are exact).
std::vector<double> measureDb (DualBiquadFilter& filter, double fs, int blockSize, int channels, double f,
                               double settleSeconds = 0.5)
{
    const long settle = (long) (settleSeconds * fs);
    // One second of samples. This is why f has to be a whole number of hertz: a fractional f would
    // leave part of a period over and spoil the projections.
    const long measure = (long) fs;
    std::vector<double> s ((size_t) channels, 0.0), c ((size_t) channels, 0.0);
    juce::AudioBuffer<double> block (channels, blockSize);

    for (long start = 0; start < settle + measure; start += blockSize)
    {
        const int n = (int) std::min<long> (blockSize, settle + measure - start);
        // The last block is usually shorter. At 44.1 kHz and the default settling time there are
        // 66150 samples, 129 blocks of 512 and one of 102. The final argument lets the buffer
        // shrink without reallocating; its old content is not needed, as the loop below fills each
        // sample.
        block.setSize (channels, n, false, false, true);

        // All channels get the same sine, so a difference between the returned gains comes from
        // the channels' own settings.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, sine (f, fs, start + i));

        filter.process (block);

        for (int i = 0; i < n; ++i)
        {
            // The settling time may end inside a block, so the decision is made per sample: 22050
            // samples are 43 blocks of 512 and 34 more, and measuring starts at sample 34 of the
            // 44th block.
            const long index = start + i;

            if (index < settle)
                continue;

            // The reference phase starts at 0 where measuring starts. It need not match the phase
            // of the input or of the output, since both projections are combined below.
            const double phase = 2.0 * pi * f * (double) (index - settle) / fs;

            for (int ch = 0; ch < channels; ++ch)
            {
                s[(size_t) ch] += block.getSample (ch, i) * std::sin (phase);
                c[(size_t) ch] += block.getSample (ch, i) * std::cos (phase);
            }
        }
    }

    std::vector<double> db;

    // A sine of amplitude a over N samples projects to a length of a x N / 2, whatever its phase,
    // and 2 / N undoes that. For a unity filter at 44.1 kHz the length is 22050, the result 1 and
    // the gain 0 dB.
    for (int ch = 0; ch < channels; ++ch)
        db.push_back (20.0 * std::log10 (2.0 / (double) measure * std::hypot (s[(size_t) ch], c[(size_t) ch])));

    return db;
}

// Moves the glides on by count blocks of silence. A filter whose sections are at rest stays at
// rest, so its settings can settle before a comparison without leaving any signal in its state.
void processBlocks (DualBiquadFilter& filter, int count, int blockSize = 512, int channels = 2)
{
    juce::AudioBuffer<double> block (channels, blockSize);

    for (int b = 0; b < count; ++b)
    {
        // Cleared in each round because process() works in place: otherwise the output of one
        // block would be the input of the next.
        block.clear();
        filter.process (block);
    }
}

// Channel ch carries f x (ch + 1), for instance 1200 and 2400 Hz, so that swapped or mixed
// channels show up in a comparison. The pitch assumes fs, which need not be the filter's rate
// where only equality matters.
juce::AudioBuffer<double> sineBlock (int channels, int n, double f, long start = 0, double fs = 44100.0)
{
    juce::AudioBuffer<double> block (channels, n);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            block.setSample (ch, i, sine (f * (ch + 1), fs, start + i));

    return block;
}

// Exact comparison over the length of a; b must hold at least as many samples. Empty buffers count
// as equal, 0 and -0 are equal, and a NaN differs even from itself, so a comparison with NaN in it
// fails.
bool sameSamples (const juce::AudioBuffer<double>& a, int channelA, const juce::AudioBuffer<double>& b, int channelB)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channelA, i) != b.getSample (channelB, i))
            return false;

    return true;
}

const juce::dsp::ProcessSpec stereo { 44100.0, 512, 2 };

struct FilterSettings
{
    // Filled by position from braces, so the order of the fields matters. Frequency and Q may
    // differ between the channels, while the one gain goes to both.
    int type, channels;
    float f0, f1, q0, q1, gain;
    bool bypassed;
};

using FilterList = std::vector<std::unique_ptr<DualBiquadFilter>>;

// A filter of these settings, prepared at 48 kHz, added to each list.
void addAlike (std::initializer_list<FilterList*> lists, const FilterSettings& settings)
{
    // Each list gets a filter of its own that sees the same calls in the same order. The copies
    // therefore start with equal glides and can be compared block by block, however each list is
    // then processed.
    for (auto* filters : lists)
    {
        auto& f = *filters->emplace_back (std::make_unique<DualBiquadFilter> (settings.type));
        // prepare comes before the setters because it ends a running glide where it stands; the
        // other way round the settings below would be lost.
        f.prepare ({ 48000.0, 512, (juce::uint32) settings.channels });
        f.setFrequency (settings.f0, settings.f1);
        f.setQ (settings.q0, settings.q1);
        f.setGain (settings.gain, settings.gain);
        f.setBypassed (settings.bypassed);
    }
}
} // namespace

//==================================================================================================
struct ResponseCase
{
    // The numbers are the filter's own type codes, which analyticDb uses too.
    int type;
    float f0, f1, q, gain;
    // Whole numbers of hertz, as measureDb needs. They include the corner frequencies of both
    // channels, where a wrong Q or gain shows most clearly.
    std::vector<double> testFrequencies;
};

// Takes each type that has a response; 6 has none and is tested further down. The two channels get
// different corner frequencies, so a section using the other channel's settings would miss its
// expected gain.
TEST (DualBiquadFilter, MagnitudeResponsesMatchTheAnalyticBiquad)
{
    const std::vector<ResponseCase> cases {
        { 0, 2000.0f, 500.0f, 0.707f, 1.0f, { 200, 500, 2000, 10000 } },      // first-order low-pass
        { 1, 1000.0f, 4000.0f, 0.707f, 1.0f, { 200, 1000, 4000, 12000 } },    // low-pass
        { 2, 300.0f, 3000.0f, 0.707f, 1.0f, { 50, 300, 3000, 8000 } },        // first-order high-pass
        { 3, 500.0f, 150.0f, 2.0f, 1.0f, { 100, 150, 500, 3000 } },           // high-pass, resonant
        { 4, 1000.0f, 6000.0f, 1.0f, 4.0f, { 300, 1000, 6000, 15000 } },      // peak +12 dB
        { 4, 2500.0f, 250.0f, 4.0f, 0.25f, { 250, 2500, 2600, 9000 } },       // peak -12 dB, narrow
        { 5, 2000.0f, 700.0f, 4.0f, 1.0f, { 700, 1000, 2000, 8000 } },        // band-pass
        { 7, 200.0f, 800.0f, 0.707f, 0.25f, { 20, 200, 800, 5000 } },         // low shelf -12 dB
        { 8, 4000.0f, 8000.0f, 0.707f, 2.0f, { 500, 4000, 8000, 15000 } },    // high shelf +6 dB
    };

    const double fs = 44100.0;

    for (const auto& c : cases)
    {
        for (const double f : c.testFrequencies)
        {
            SCOPED_TRACE ("type " + std::to_string (c.type) + " at " + std::to_string (f) + " Hz");
            // A new filter for each frequency, so that neither the ringing of the previous sine
            // nor a finished glide carries over. The glides from the initial values are over after
            // 11 blocks, well within the 43 whole blocks of settling in measureDb.
            DualBiquadFilter filter (c.type);
            filter.prepare (stereo);
            filter.setFrequency (c.f0, c.f1);
            filter.setQ (c.q, c.q);
            filter.setGain (c.gain, c.gain);

            const auto db = measureDb (filter, fs, 512, 2, f);
            const double expected0 = analyticDb (c.type, fs, c.f0, (double) c.q, (double) c.gain, f);
            const double expected1 = analyticDb (c.type, fs, c.f1, (double) c.q, (double) c.gain, f);
            // 0.02 dB is about 0.23 % in amplitude.
            EXPECT_NEAR (db[0], expected0, 0.02) << "channel 0";
            EXPECT_NEAR (db[1], expected1, 0.02) << "channel 1";
        }
    }
}

TEST (DualBiquadFilter, KnownPointsOfTheResponses)
{
    // Independent of the analytic model: a second-order low-pass is -3 dB at its cutoff with
    // Q = 1/sqrt 2, and a peak reaches its gain at its centre.
    DualBiquadFilter lowPass (1);
    lowPass.prepare (stereo);
    lowPass.setFrequency (1000.0f, 1000.0f);
    lowPass.setQ (0.70710678f, 0.70710678f);
    // 20 log10 (1 / sqrt 2) is -3.0103 dB. The buffer has a single channel, so this reads section
    // 0 alone.
    EXPECT_NEAR (measureDb (lowPass, 44100.0, 512, 1, 1000.0)[0], -3.0103, 0.02);

    DualBiquadFilter peak (4);
    peak.prepare (stereo);
    peak.setFrequency (3000.0f, 3000.0f);
    peak.setQ (2.0f, 2.0f);
    peak.setGain (2.0f, 2.0f);
    // A linear gain of 2 is 20 log10 (2) = 6.0206 dB.
    EXPECT_NEAR (measureDb (peak, 44100.0, 512, 1, 3000.0)[0], 6.0206, 0.02);
}

TEST (DualBiquadFilter, GainDoesNothingForTypesThatDoNotUseIt)
{
    // The peak, 4, is the control: it shows that a gain which is used does change the samples, so
    // the equality found for the others means something.
    for (const int type : { 0, 1, 2, 3, 5, 4 })
    {
        SCOPED_TRACE (type);
        DualBiquadFilter plain (type), withGain (type);

        for (auto* f : { &plain, &withGain })
        {
            f->prepare (stereo);
            f->setFrequency (1500.0f, 3000.0f);
            f->setQ (1.5f, 0.8f);
        }

        withGain.setGain (8.0f, 0.1f);
        // Twelve blocks outlast the 11 that a glide takes at 44.1 kHz, and their silence leaves
        // both filters with empty states. What remains between the two is their gain.
        processBlocks (plain, 12);
        processBlocks (withGain, 12);

        auto a = sineBlock (2, 512, 1200.0), b = sineBlock (2, 512, 1200.0);
        plain.process (a);
        withGain.process (b);

        const bool identical = sameSamples (a, 0, b, 0) && sameSamples (a, 1, b, 1);
        EXPECT_EQ (identical, type != 4) << "only the peak of these types uses its gain";
    }
}

//==================================================================================================
TEST (DualBiquadFilter, StartsWithItsInitialSettings)
{
    // prepare is left out on purpose here: this is what the constructor alone provides.
    DualBiquadFilter filter (8);
    EXPECT_EQ (filter.getType(), 8);
    EXPECT_FALSE (filter.isBypassed());

    for (const int ch : { 0, 1 })
    {
        EXPECT_EQ (filter.getFrequency (ch), 100.0f);
        EXPECT_EQ (filter.getQ (ch), 0.707f);
        EXPECT_EQ (filter.getGain (ch), 1.0f);
    }

    // Unity sections until something computes coefficients.
    auto block = sineBlock (2, 256, 5000.0);
    const auto original = block;
    filter.process (block);
    EXPECT_TRUE (sameSamples (block, 0, original, 0) && sameSamples (block, 1, original, 1));
}

struct GlideCase
{
    double rate;
    int blockSize;
    // The first block after which the value equals its target; the blocks before it must stay
    // short of it. 44100 Hz has 44 steps at 4 per block, so 11 blocks. 48000 Hz has 48 at 4, so
    // 12. 96000 Hz has 96 at 9, so 10.67, rounded up to 11.
    int blocksToSettle;
};

TEST (DualBiquadFilter, SettingsGlideOverAboutTenBlocksAtAnyBlockSize)
{
    // Ramp of floor (fs x 0.001) steps, advanced max (1, int (0.0001 fs)) steps per block.
    const GlideCase cases[] = { { 44100.0, 512, 11 }, { 44100.0, 16, 11 }, { 48000.0, 4096, 12 }, { 96000.0, 64, 11 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, blocks of " + std::to_string (c.blockSize));
        DualBiquadFilter filter (1);
        filter.prepare ({ c.rate, (juce::uint32) c.blockSize, 2 });
        filter.setFrequency (1000.0f, 2000.0f);
        filter.setQ (2.0f, 3.0f);

        EXPECT_EQ (filter.getFrequency (0), 100.0f) << "the new value applies from the next block";

        // 0.001f widened to double lies slightly above 0.001, which keeps the product on the right
        // side of the floor: 48000 Hz gives 48.000002 and thus 48 steps.
        const double rampSteps = std::floor (c.rate * (double) 0.001f);
        const double stepsPerBlock = std::max (1, (int) (0.0001 * c.rate));

        processBlocks (filter, 1, c.blockSize);
        // At 44.1 kHz the first block takes 4 of 44 steps: 100 + 900 x 4 / 44 = 181.82 Hz on
        // channel 0, and 100 + 1900 x 4 / 44 = 272.73 Hz on channel 1.
        EXPECT_NEAR (filter.getFrequency (0), 100.0 + 900.0 * stepsPerBlock / rampSteps, 0.01);
        EXPECT_NEAR (filter.getFrequency (1), 100.0 + 1900.0 * stepsPerBlock / rampSteps, 0.01);

        float previous = filter.getFrequency (0);

        // Starts at 2 because one block has already run, and stops one short of the settling
        // block.
        for (int b = 2; b < c.blocksToSettle; ++b)
        {
            processBlocks (filter, 1, c.blockSize);
            EXPECT_GT (filter.getFrequency (0), previous) << "block " << b;
            EXPECT_LT (filter.getFrequency (0), 1000.0f) << "block " << b;
            previous = filter.getFrequency (0);
        }

        // The settling block. Equality is exact because the end of a glide takes over the target
        // itself and not a sum of steps; at 96 kHz the 11th block would reach step 99 of 96 and
        // still must not overshoot.
        processBlocks (filter, 1, c.blockSize);
        EXPECT_EQ (filter.getFrequency (0), 1000.0f);
        EXPECT_EQ (filter.getFrequency (1), 2000.0f);
        EXPECT_EQ (filter.getQ (0), 2.0f);
        EXPECT_EQ (filter.getQ (1), 3.0f);

        processBlocks (filter, 3, c.blockSize);
        EXPECT_EQ (filter.getFrequency (0), 1000.0f);
    }
}

TEST (DualBiquadFilter, ModulationGlidesOverAbout2000Blocks)
{
    DualBiquadFilter filter (4);
    filter.prepare (stereo);
    filter.setFrequencyModulation (0.5, 0.0); // m1 <= 0: the same as m0
    filter.setGainModulation (1.0, 0.5);

    // floor (44100 x 0.2) = 8820 steps, 4 per block: 2205 blocks. The block length does not matter.
    processBlocks (filter, 1, 1);
    // After one block the offset has made 4 of its 8820 steps towards 0.5, so the frequency is
    // about 100.0227 Hz. A block of one sample counts as much as a long one.
    EXPECT_NEAR (filter.getFrequency (0), 100.0 * (1.0 + 0.5 * 4.0 / 8820.0), 1e-3);

    // 2204 blocks have now run, which is 8816 steps. The glide is 4 steps short, exactly what the
    // next block adds.
    processBlocks (filter, 2203, 1);
    EXPECT_LT (filter.getFrequency (0), 150.0f);
    EXPECT_LT (filter.getFrequency (1), 150.0f);

    processBlocks (filter, 1, 1);
    EXPECT_EQ (filter.getFrequency (0), 150.0f);
    EXPECT_EQ (filter.getFrequency (1), 150.0f);
    // The base gain is still 1, so the offsets 1.0 and 0.5 give 2 and 1.5.
    EXPECT_EQ (filter.getGain (0), 2.0f);
    EXPECT_EQ (filter.getGain (1), 1.5f);

    // Effective value = base x (1 + modulation), also while the base glides.
    filter.setFrequency (1000.0f, 200.0f);
    // Eleven blocks finish the glide of the base. The offset of 0.5 has already settled, so 1000
    // becomes 1500 Hz and 200 becomes 300 Hz.
    processBlocks (filter, 11);
    EXPECT_EQ (filter.getFrequency (0), 1500.0f);
    EXPECT_EQ (filter.getFrequency (1), 300.0f);
}

TEST (DualBiquadFilter, DirectModulationWritesApplyAfterUpdateCoefficients)
{
    DualBiquadFilter filter (1);
    filter.prepare (stereo);
    filter.setFrequency (1000.0f, 1000.0f);
    processBlocks (filter, 11);

    // Writes past the setters. Setting current and target value together leaves no glide, and the
    // loop reaches each offset, so frequency, Q and gain of both channels all grow by a quarter.
    for (auto& offset : filter.modulation)
        offset.setCurrentAndTargetValue (0.25);

    // Without a block to process, this call is what carries the written offsets into the effective
    // values and the coefficients.
    filter.updateCoefficients();
    EXPECT_EQ (filter.getFrequency (0), 1250.0f);
    // The product is formed in double and then rounded to float once; equality depends on the
    // filter rounding in the same place.
    EXPECT_EQ (filter.getQ (1), (float) (0.707f * 1.25));
    EXPECT_EQ (filter.getGain (1), 1.25f);
}

TEST (DualBiquadFilter, FrequencyIsLimitedTo0476TimesTheRate)
{
    DualBiquadFilter filter (1);
    filter.prepare (stereo);
    // Far above the limit on channel 0 and already at its target on channel 1, so that the limit
    // must act on one channel alone.
    filter.setFrequency (30000.0f, 100.0f);
    processBlocks (filter, 20);

    EXPECT_NEAR (filter.getFrequency (0), 20991.6, 0.01);
    EXPECT_EQ (filter.getFrequency (0), (float) (0.476 * 44100.0));
    EXPECT_EQ (filter.getFrequency (1), 100.0f);

    // The limited section is a low-pass at 20991.6 Hz, the other one at 100 Hz.
    const auto db = measureDb (filter, 44100.0, 512, 2, 1000.0);
    EXPECT_NEAR (db[0], analyticDb (1, 44100.0, 0.476 * 44100.0, 0.707, 1.0, 1000.0), 0.02);
    EXPECT_NEAR (db[1], analyticDb (1, 44100.0, 100.0, 0.707, 1.0, 1000.0), 0.02);
    // 1000 Hz lies a decade above a 100 Hz second-order low-pass, which makes about -40 dB. This
    // bound does not rely on analyticDb.
    EXPECT_LT (db[1], -35.0);

    DualBiquadFilter slow (8);
    slow.prepare ({ 32000.0, 512, 2 });
    // The limit scales with the rate: 0.476 x 32000 = 15232 Hz. Channel 1 follows channel 0
    // through the -1 and has to end at the same limit.
    slow.setFrequency (22000.0f, -1.0f);
    processBlocks (slow, 20);
    EXPECT_NEAR (slow.getFrequency (0), 15232.0, 0.01);
    EXPECT_NEAR (slow.getFrequency (1), 15232.0, 0.01);
}

TEST (DualBiquadFilter, FrequencySetterRules)
{
    // The expected values are those the getters return once the glide is over.
    struct Case { float f0, f1; float expected0, expected1; };
    const Case cases[] = {
        { 0.0f, -1.0f, 5.0f, 5.0f },      // f0 <= 0 becomes 5 Hz; f1 <= 0 follows f0
        { -3.0f, 200.0f, 5.0f, 200.0f },
        { 300.0f, 0.0f, 300.0f, 300.0f },
        { 300.0f, 700.0f, 300.0f, 700.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.f0) + ", " + std::to_string (c.f1));
        DualBiquadFilter filter (3);
        filter.prepare (stereo);
        filter.setFrequency (c.f0, c.f1);
        processBlocks (filter, 11);
        EXPECT_EQ (filter.getFrequency (0), c.expected0);
        EXPECT_EQ (filter.getFrequency (1), c.expected1);
        EXPECT_EQ (filter.getFrequency (7), c.expected0) << "any other channel reads channel 0";
    }
}

TEST (DualBiquadFilter, QAndGainHaveLowerLimits)
{
    DualBiquadFilter filter (4);
    filter.prepare (stereo);
    filter.setFrequency (1000.0f, 1000.0f);
    // The two channels reach the limit by different ways: channel 0 is given 0, and channel 1
    // follows channel 0 through its negative value.
    filter.setQ (0.0f, -1.0f);
    // A gain of 0 would divide by zero in the peak formula, where alpha / A occurs, just as a Q of
    // 0 would in alpha itself. The lower limit of 1e-5 is -100 dB.
    filter.setGain (0.0f, 0.0f);
    processBlocks (filter, 11);

    EXPECT_EQ (filter.getQ (0), 1e-3f);
    EXPECT_EQ (filter.getQ (1), 1e-3f);
    EXPECT_EQ (filter.getGain (0), 1e-5f);
    EXPECT_EQ (filter.getGain (1), 1e-5f);

    auto block = sineBlock (2, 512, 440.0);
    filter.process (block);

    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i)));

    // q1 and g1 at or below 0 follow channel 0.
    filter.setQ (2.0f, 0.0f);
    filter.setGain (3.0f, -2.0f);
    processBlocks (filter, 11);
    EXPECT_EQ (filter.getQ (1), 2.0f);
    EXPECT_EQ (filter.getGain (1), 3.0f);
}

TEST (DualBiquadFilter, BadValuesNeverBreakTheFilter)
{
    for (const int type : { 0, 1, 2, 3, 4, 5, 7, 8 })
    {
        SCOPED_TRACE (type);
        DualBiquadFilter filter (type);
        filter.prepare (stereo);
        filter.setFrequency (std::nanf (""), 1.0f);
        filter.setQ (INFINITY, 1.0f);
        EXPECT_EQ (filter.getFrequency (0), 100.0f) << "non-finite settings are ignored";

        // Offsets that drive every effective value to or below 0.
        for (auto& offset : filter.modulation)
            offset.setCurrentAndTargetValue (-2.0);

        // The effective value is base x (1 + offset), so an offset of -2 negates the base, for
        // example 100 Hz to -100 Hz. The coefficients computed from such values must still be
        // usable.
        filter.updateCoefficients();

        auto block = sineBlock (2, 512, 440.0);
        filter.process (block);
        // The second pass takes the output of the first as its input and continues with the same
        // states, so a state that had become infinite or NaN would reach the samples checked
        // below.
        filter.process (block);

        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i))) << i;
    }

    DualBiquadFilter unassigned (6);
    unassigned.prepare (stereo);
    unassigned.setFrequency (1000.0f, 1000.0f);
    processBlocks (unassigned, 11);
    auto block = sineBlock (2, 128, 440.0);
    const auto original = block;
    unassigned.process (block);
    EXPECT_TRUE (sameSamples (block, 0, original, 0)) << "an unassigned type passes the audio";

    DualBiquadFilter badRate (1);
    badRate.prepare ({ 0.0, 512, 2 }); // keeps its previous, valid rate
    badRate.setFrequency (30000.0f, 30000.0f);
    processBlocks (badRate, 11);
    // The limit of 20991.6 Hz shows which rate is in force after the refused 0: 44100 Hz, although
    // no valid prepare came before.
    EXPECT_EQ (badRate.getFrequency (0), (float) (0.476 * 44100.0));
}

//==================================================================================================
TEST (DualBiquadFilter, MonoBufferUsesSectionZeroOnly)
{
    DualBiquadFilter mono (1), reference (1);

    // Both filters settle on silence in two channels, so that their four sections start out empty.
    for (auto* f : { &mono, &reference })
    {
        f->prepare (stereo);
        f->setFrequency (500.0f, 5000.0f);
        processBlocks (*f, 11);
    }

    for (int b = 0; b < 4; ++b)
    {
        auto one = sineBlock (1, 512, 2000.0, b * 512);
        // The reference gets the same signal on both channels. A two-channel sineBlock would not
        // do, as its channel 1 plays twice the frequency.
        juce::AudioBuffer<double> two (2, 512);
        two.copyFrom (0, 0, one, 0, 0, 512);
        two.copyFrom (1, 0, one, 0, 0, 512);

        mono.process (one);
        reference.process (two);

        EXPECT_TRUE (sameSamples (one, 0, two, 0)) << "mono is filtered as channel 0";
        EXPECT_FALSE (sameSamples (one, 0, two, 1)) << "channel 1 has other settings";
    }

    // Section 1 of the mono filter has not run: it answers a fresh signal as a fresh section does.
    DualBiquadFilter fresh (1);
    fresh.prepare (stereo);
    fresh.setFrequency (500.0f, 5000.0f);
    processBlocks (fresh, 11);

    auto a = sineBlock (2, 512, 300.0), b = sineBlock (2, 512, 300.0);
    mono.process (a);
    fresh.process (b);
    // Only channel 1 is compared: section 0 of the mono filter still rings from the four blocks
    // above, while the fresh one has heard nothing but silence.
    EXPECT_TRUE (sameSamples (a, 1, b, 1));
}

TEST (DualBiquadFilter, ChannelsBeyondTwoAreUntouched)
{
    DualBiquadFilter filter (3);
    // The filter is told of four channels and must still filter the first two alone.
    filter.prepare ({ 44100.0, 512, 4 });
    filter.setFrequency (2000.0f, 3000.0f);
    processBlocks (filter, 11);

    auto block = sineBlock (4, 512, 400.0);
    const auto original = block;
    filter.process (block);

    EXPECT_FALSE (sameSamples (block, 0, original, 0));
    EXPECT_FALSE (sameSamples (block, 1, original, 1));
    EXPECT_TRUE (sameSamples (block, 2, original, 2));
    EXPECT_TRUE (sameSamples (block, 3, original, 3));

    // No samples in one buffer and no channels in the other. There is no output to compare; the
    // calls just have to return.
    juce::AudioBuffer<double> empty (2, 0), noChannels (0, 512);
    filter.process (empty);
    filter.process (noChannels);
}

TEST (DualBiquadFilter, BypassedFilterLeavesAudioButStillGlides)
{
    DualBiquadFilter bypassed (8), reference (8);

    for (auto* f : { &bypassed, &reference })
    {
        f->prepare (stereo);
        f->setQ (1.0f, 1.0f);
    }

    bypassed.setBypassed (true);
    EXPECT_TRUE (bypassed.isBypassed());

    for (auto* f : { &bypassed, &reference })
    {
        f->setFrequency (3000.0f, 6000.0f);
        f->setGain (4.0f, 0.5f);
    }

    // Eleven blocks complete the glides of frequency, Q and gain, moving on one block at a time in
    // both filters.
    for (int b = 0; b < 11; ++b)
    {
        auto block = sineBlock (2, 512, 7000.0, b * 512);
        const auto original = block;
        bypassed.process (block);
        ASSERT_TRUE (sameSamples (block, 0, original, 0) && sameSamples (block, 1, original, 1));
        // The reference hears silence while the bypassed filter hears a sine. If bypassing really
        // keeps the sections from running, both states are still empty afterwards, and the exact
        // comparison at the end depends on that.
        processBlocks (reference, 1);
    }

    EXPECT_EQ (bypassed.getFrequency (0), 3000.0f);
    EXPECT_EQ (bypassed.getFrequency (1), 6000.0f);
    EXPECT_EQ (bypassed.getGain (1), 0.5f);

    // Removing the bypass uses the current settings at once.
    bypassed.setBypassed (false);
    auto a = sineBlock (2, 512, 7000.0), b = sineBlock (2, 512, 7000.0);
    bypassed.process (a);
    reference.process (b);
    EXPECT_TRUE (sameSamples (a, 0, b, 0) && sameSamples (a, 1, b, 1));
}

TEST (DualBiquadFilter, PrepareDropsAPendingSetting)
{
    DualBiquadFilter filter (1);
    filter.prepare (stereo);
    filter.setFrequency (1000.0f, 1000.0f);
    processBlocks (filter, 11);

    filter.setFrequency (5000.0f, 5000.0f); // not reached before preparing
    // Three blocks make 12 of the 44 steps, which leaves the frequency near 1000 + 4000 x 12 / 44
    // = 2091 Hz.
    processBlocks (filter, 3);
    const float reached = filter.getFrequency (0);
    EXPECT_GT (reached, 1000.0f);
    EXPECT_LT (reached, 5000.0f);

    // prepare turns the value reached into the target as well. The 20 blocks that follow would be
    // more than enough to finish the old glide to 5000 Hz, had it survived.
    filter.prepare ({ 48000.0, 256, 2 });
    EXPECT_EQ (filter.getFrequency (0), reached);
    processBlocks (filter, 20, 256);
    EXPECT_EQ (filter.getFrequency (0), reached);

    // A setting after preparing glides to the new value.
    filter.setFrequency (2000.0f, 2000.0f);
    // At 48 kHz a glide takes 48 steps at 4 per block, hence 12 blocks and not 11.
    processBlocks (filter, 12, 256);
    EXPECT_EQ (filter.getFrequency (0), 2000.0f);
}

TEST (DualBiquadFilter, PrepareClearsTheSectionState)
{
    DualBiquadFilter filter (1), fresh (1);

    for (auto* f : { &filter, &fresh })
    {
        f->prepare (stereo);
        f->setFrequency (200.0f, 200.0f);
        processBlocks (*f, 11);
    }

    // Leaves a ringing state in one filter only. Both are then prepared, so that they have had the
    // same calls, and any remainder of this sine would make the samples below differ.
    auto loud = sineBlock (2, 512, 100.0);
    filter.process (loud);
    filter.prepare (stereo);
    fresh.prepare (stereo);

    auto a = sineBlock (2, 512, 150.0), b = sineBlock (2, 512, 150.0);
    filter.process (a);
    fresh.process (b);
    EXPECT_TRUE (sameSamples (a, 0, b, 0) && sameSamples (a, 1, b, 1));
}

TEST (DualBiquadFilter, SettersAndProcessDoNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    for (const int type : { 0, 1, 2, 3, 4, 5, 7, 8 })
    {
        SCOPED_TRACE (type);
        DualBiquadFilter filter (type);
        filter.prepare (stereo);
        // Made before the counter exists, since creating the buffer allocates. What follows the
        // counter must be calls to the filter alone, or the count no longer speaks for the filter.
        auto block = sineBlock (2, 512, 1000.0);

        ScopedAllocationCounter counter;
        filter.setFrequency (3000.0f, 200.0f);
        filter.setQ (2.0f, 0.5f);
        filter.setGain (2.0f, 0.5f);
        // The offsets glide over 2205 blocks at this rate. The other settings are done after 11,
        // so this is what keeps the coefficients moving through the last of the 15 blocks.
        filter.setFrequencyModulation (0.1, 0.2);

        for (int b = 0; b < 15; ++b) // gliding: coefficients are recomputed every block
            filter.process (block);

        filter.updateCoefficients();
        EXPECT_EQ (counter.count(), 0);
    }
}

TEST (DualBiquadFilter, FiltersInSeriesGiveExactlyWhatTwoPassesGive)
{
    // firstGain applies to the first filter of the pair. The second has fixed gains that differ
    // between the channels.
    struct Case { const char* name; int first, second, channels; float firstGain; };
    const Case cases[] = {
        { "low-pass into high-pass", 1, 3, 2, 1.0f },
        { "shelf into shelf", 7, 8, 2, 2.0f },
        { "a first-order filter into a peak", 0, 4, 2, 1.0f },
        { "a 0 dB peak that passes unchanged into a shelf", 4, 7, 2, 1.0f },
        { "mono", 1, 3, 1, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Two equal pairs: one goes through processInSeries, the other through process one filter
        // after the other.
        DualBiquadFilter fusedFirst (c.first), fusedSecond (c.second), first (c.first), second (c.second);

        for (auto* f : { &fusedFirst, &fusedSecond, &first, &second })
        {
            f->prepare ({ 48000.0, 512, (juce::uint32) c.channels });
            f->setFrequency (900.0f, 1400.0f);
            f->setQ (0.8f, 1.3f);
        }

        for (auto* f : { &fusedFirst, &first })
            f->setGain (c.firstGain, c.firstGain);

        for (auto* f : { &fusedSecond, &second })
            f->setGain (1.5f, 0.6f);

        // There is no settling beforehand. A glide takes 12 blocks at 48 kHz, so all six blocks
        // run with moving settings, and the joint path has to step its glides just as two separate
        // calls do.
        for (int block = 0; block < 6; ++block)
        {
            // A glide in the middle of the run.
            if (block == 3)
                for (auto* f : { &fusedSecond, &second })
                    f->setFrequency (3000.0f, 250.0f);

            auto fused = sineBlock (c.channels, 512, 300.0 + 700.0 * block);
            // Copied before either path runs, because both work in place.
            auto twoPasses = fused;
            DualBiquadFilter::processInSeries (fusedFirst, fusedSecond, fused);
            first.process (twoPasses);
            second.process (twoPasses);

            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_TRUE (sameSamples (fused, ch, twoPasses, ch)) << c.name << ", block " << block << ", channel " << ch;
        }
    }
}

TEST (DualBiquadFilter, ManyFiltersInSeriesGiveExactlyWhatProcessGivesOneAfterAnother)
{
    // Each case is a chain: more filters than one loop takes, filters that do not join the loop
    // (first order, at rest at 0 dB, bypassed) between those that do, and a single one.
    struct Stage { int type; float gain; bool bypassed; };
    struct Case { const char* name; int channels; std::vector<Stage> stages; };
    const Case cases[] = {
        { "one peak", 2, { { DualBiquadFilter::peak, 2.0f, false } } },
        { "two shelves", 2, { { DualBiquadFilter::lowShelf, 0.5f, false }, { DualBiquadFilter::highShelf, 3.0f, false } } },
        { "seven second-order filters", 2,
          { { DualBiquadFilter::peak, 2.0f, false }, { DualBiquadFilter::lowShelf, 0.3f, false },
            { DualBiquadFilter::highPass, 1.0f, false }, { DualBiquadFilter::bandPass, 1.0f, false },
            { DualBiquadFilter::peak, 0.4f, false }, { DualBiquadFilter::highShelf, 2.5f, false },
            { DualBiquadFilter::lowPass, 1.0f, false } } },
        { "loops broken by filters that do not join them", 2,
          { { DualBiquadFilter::peak, 2.0f, false }, { DualBiquadFilter::firstOrderLowPass, 1.0f, false },
            { DualBiquadFilter::lowShelf, 1.0f, false }, { DualBiquadFilter::highShelf, 0.2f, false },
            { DualBiquadFilter::lowPass, 1.0f, true }, { DualBiquadFilter::peak, 0.7f, false },
            { DualBiquadFilter::firstOrderHighPass, 1.0f, false } } },
        { "mono", 1, { { DualBiquadFilter::peak, 2.0f, false }, { DualBiquadFilter::highPass, 1.0f, false } } },
    };
    // Seven lengths, among them an empty block, a single sample and odd sizes. The empty one
    // yields no samples to compare, but if the two paths treated its step of the glide
    // differently, later blocks would.
    const int lengths[] = { 512, 16, 1, 0, 7, 16, 33 };

    for (const auto& c : cases)
    {
        FilterList series, alone;

        for (const auto& stage : c.stages)
            addAlike ({ &series, &alone }, { stage.type, c.channels, 800.0f, 1700.0f, 0.9f, 1.6f, stage.gain, stage.bypassed });

        // Plain pointers for the call; series keeps the ownership and is not changed after this.
        std::vector<DualBiquadFilter*> filters;

        for (auto& f : series)
            filters.push_back (f.get());

        // A fixed seed, so that a failure comes back at the same block.
        juce::Random random (17);
        long start = 0;

        for (int block = 0; block < 40; ++block)
        {
            // Settings that glide, return and settle; the first filter's gain now and then back at
            // 0 dB, so that it comes to rest and starts again.
            if (block % 5 == 2)
            {
                const auto f0 = 100.0f + 5000.0f * random.nextFloat(), f1 = 100.0f + 5000.0f * random.nextFloat();
                // Settings change in blocks 2, 7, 12 and so on. Blocks 2, 12, 22 and 32 aim at a
                // gain of 1, the others at something from 0.25 up to 3.25.
                const auto gain = block % 10 == 2 ? 1.0f : 0.25f + 3.0f * random.nextFloat();
                const auto k = (size_t) random.nextInt ((int) c.stages.size());

                // The random values are drawn once, above, and given to both chains. Drawing them
                // inside this loop would set the chains differently.
                for (auto* chain : { &series, &alone })
                {
                    (*chain)[k]->setFrequency (f0, f1);
                    (*chain)[0]->setGain (gain, gain);
                }
            }

            const auto n = lengths[(size_t) block % std::size (lengths)];
            auto buffer = sineBlock (c.channels, n, 300.0 + 40.0 * block, start, 48000.0);
            start += n;

            // Blocks 6, 19 and 32 are silent, so the sections ring out from whatever state they
            // hold.
            if (block % 13 == 6)
                buffer.clear();

            auto expected = buffer;
            // Takes the whole chain in one call, in the order of the pointers.
            DualBiquadFilter::processInSeries (filters.data(), filters.size(), buffer);

            for (auto& f : alone)
                f->process (expected);

            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_TRUE (sameSamples (buffer, ch, expected, ch)) << c.name << ", block " << block << ", channel " << ch;
        }
    }
}

TEST (DualBiquadFilter, FiltersOnTheirOwnBuffersGiveExactlyWhatProcessGivesEach)
{
    // Each case is one filter on its own buffer; all run through processEach together, more of them
    // than one loop takes.
    struct Case { const char* name; int type, channels; float gain; bool bypassed; };
    const Case cases[] = {
        { "band-pass", DualBiquadFilter::bandPass, 2, 1.0f, false },
        { "peak", DualBiquadFilter::peak, 2, 2.0f, false },
        { "bypassed low-pass", DualBiquadFilter::lowPass, 2, 1.0f, true },
        { "peak at rest at 0 dB", DualBiquadFilter::peak, 2, 1.0f, false },
        { "first-order high-pass", DualBiquadFilter::firstOrderHighPass, 2, 1.0f, false },
        { "mono low shelf", DualBiquadFilter::lowShelf, 1, 0.5f, false },
        { "high-pass", DualBiquadFilter::highPass, 2, 1.0f, false },
        { "high shelf", DualBiquadFilter::highShelf, 2, 3.0f, false },
        { "low-pass", DualBiquadFilter::lowPass, 2, 1.0f, false },
        { "peak cutting", DualBiquadFilter::peak, 2, 0.25f, false },
    };
    // Filter k, buffer k and case k belong together throughout: addAlike appends in the order of
    // the table.
    constexpr size_t count = std::size (cases);

    FilterList together, alone;

    for (const auto& c : cases)
        addAlike ({ &together, &alone }, { c.type, c.channels, 700.0f, 1900.0f, 0.9f, 1.4f, c.gain, c.bypassed });

    for (int block = 0; block < 6; ++block)
    {
        // A glide in the middle of the run.
        if (block == 3)
            for (auto* filters : { &together, &alone })
                (*filters)[1]->setFrequency (3000.0f, 250.0f);

        std::vector<juce::AudioBuffer<double>> buffers, expected;
        std::vector<DualBiquadFilter*> filters;
        std::vector<juce::AudioBuffer<double>*> bufferPointers;

        for (size_t k = 0; k < count; ++k)
        {
            // Found by its name, so the text here has to match the table. With a sine in place of
            // silence the case would no longer be a filter at rest.
            const auto silent = std::string (cases[k].name) == "peak at rest at 0 dB";
            // Each filter gets its own pitch, for example 200 + 900 + 200 = 1300 Hz for k = 3 in
            // block 2, so that filters working on each other's buffers would be noticed.
            auto input = sineBlock (cases[k].channels, 512, 200.0 + 300.0 * (double) k + 100.0 * block);

            if (silent)
                input.clear();

            buffers.push_back (input);
            expected.push_back (input);
        }

        // A second loop, because the first one still grows the vector: push_back may move the
        // buffers and would leave pointers taken earlier dangling.
        for (size_t k = 0; k < count; ++k)
        {
            filters.push_back (together[k].get());
            bufferPointers.push_back (&buffers[k]);
            alone[k]->process (expected[k]);
        }

        DualBiquadFilter::processEach (filters.data(), bufferPointers.data(), count);

        for (size_t k = 0; k < count; ++k)
            for (int ch = 0; ch < cases[k].channels; ++ch)
                EXPECT_TRUE (sameSamples (buffers[k], ch, expected[k], ch)) << cases[k].name << ", block " << block << ", channel " << ch;
    }
}

TEST (DualBiquadFilter, ABufferGivenAgainToProcessEachPassesItsFiltersInTheOrderGiven)
{
    // The first-order filter does not join the loop of the others.
    const int types[] = { DualBiquadFilter::lowPass, DualBiquadFilter::firstOrderHighPass, DualBiquadFilter::peak };
    std::vector<std::unique_ptr<DualBiquadFilter>> together, alone;

    for (auto type : types)
    {
        for (auto* filters : { &together, &alone })
        {
            auto& f = *filters->emplace_back (std::make_unique<DualBiquadFilter> (type));
            f.prepare (stereo);
            // No settling follows, so the three blocks fall into the glide (12 of 44 steps). The
            // coefficients change from block to block, and each filter must still be stepped once
            // per call.
            f.setFrequency (1200.0f, 600.0f);
            f.setQ (2.0f, 0.7f);
            f.setGain (4.0f, 0.3f);
        }
    }

    for (int block = 0; block < 3; ++block)
    {
        auto buffer = sineBlock (2, 512, 500.0 + 900.0 * block);
        auto expected = buffer;
        DualBiquadFilter* filters[] = { together[0].get(), together[1].get(), together[2].get() };
        // The same buffer three times over. The filters depend on each other's output here and
        // cannot run side by side as they can on separate buffers.
        juce::AudioBuffer<double>* buffers[] = { &buffer, &buffer, &buffer };

        DualBiquadFilter::processEach (filters, buffers, std::size (filters));

        for (auto& f : alone)
            f->process (expected);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (sameSamples (buffer, ch, expected, ch)) << "block " << block << ", channel " << ch;
    }
}

// Each channel's section follows its own settings, whether the other channel shares them or not: a
// channel filters exactly as channel 0 of a filter given that channel's settings on both.
TEST (DualBiquadFilter, EachChannelFollowsItsOwnSettingsWhenTheyMeetAndPart)
{
    // Targets for both channels. A step changes some of them and repeats the rest, so the
    // channels' settings become equal and unequal again while the states carry on.
    struct Step { float gain0, gain1, f0, f1; };

    const Step steps[] = {
        { 2.0f, 0.5f, 1000.0f, 1000.0f }, // apart
        { 2.0f, 2.0f, 1000.0f, 1000.0f }, // channel 1 joins channel 0
        { 0.7f, 2.0f, 1000.0f, 1000.0f }, // channel 0 leaves
        { 0.7f, 0.7f, 1000.0f, 1000.0f }, // and channel 1 follows it
        { 0.7f, 0.7f, 1000.0f, 3000.0f }, // the frequency parts them
        { 1.3f, 1.3f, 3000.0f, 3000.0f }, // both move together
    };

    for (const auto type : { (int) DualBiquadFilter::peak, (int) DualBiquadFilter::highShelf, (int) DualBiquadFilter::firstOrderLowPass })
    {
        DualBiquadFilter both (type);
        std::array<DualBiquadFilter, 2> alone { DualBiquadFilter (type), DualBiquadFilter (type) };

        for (auto* f : { &both, &alone[0], &alone[1] })
            f->prepare (stereo);

        // Counts on through all the steps, so the sine runs without a break where the settings
        // change.
        long position = 0;

        for (const auto& step : steps)
        {
            both.setGain (step.gain0, step.gain1);
            both.setFrequency (step.f0, step.f1);

            for (int ch = 0; ch < 2; ++ch)
            {
                // The -1 makes channel 1 of the lone filter follow its channel 0, so both of its
                // sections share the settings that channel ch has in the joint filter.
                alone[(size_t) ch].setGain (ch == 0 ? step.gain0 : step.gain1, -1.0f);
                alone[(size_t) ch].setFrequency (ch == 0 ? step.f0 : step.f1, -1.0f);
            }

            // Blocks of one sample: the settings glide and the coefficients change every block.
            for (int b = 0; b < 20; ++b, ++position)
            {
                auto stereoBlock = sineBlock (2, 1, 700.0, position);
                both.process (stereoBlock);

                for (int ch = 0; ch < 2; ++ch)
                {
                    auto own = sineBlock (2, 1, 700.0, position);
                    // Channel 0 of the lone filter is given the sample that channel ch of the
                    // joint filter gets: the 700 Hz sine for channel 0, the 1400 Hz one for
                    // channel 1. Only its channel 0 is read afterwards.
                    own.copyFrom (0, 0, own, ch, 0, 1);
                    alone[(size_t) ch].process (own);
                    ASSERT_EQ (stereoBlock.getSample (ch, 0), own.getSample (0, 0)) << "type " << type << ", channel " << ch << ", sample " << position;
                }
            }
        }
    }
}

// The coefficients are stored in place as the framework's makers and assignment would give them, to
// the bit, also when a frequency comes again with another gain or Q, or at another rate.
TEST (DualBiquadFilter, CoefficientsAreTheFrameworksToTheBit)
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<double>;

    struct Setting { double rate; float f, q, gain; };

    // Neighbouring rows differ in few places: first the gain alone, then Q alone, the frequency
    // alone, the rate alone, and after that several at once. A term kept from the previous row
    // that should have been renewed shows up as a wrong bit.
    const Setting settings[] = {
        { 44100.0, 1000.0f, 0.7f, 2.0f }, { 44100.0, 1000.0f, 0.7f, 0.5f }, { 44100.0, 1000.0f, 2.5f, 0.5f },
        { 44100.0, 250.0f, 2.5f, 0.5f },  { 48000.0, 250.0f, 2.5f, 0.5f },  { 48000.0, 250.0f, 1.1f, 1.7f },
        { 96000.0, 9000.0f, 0.3f, 1.7f }, { 96000.0, 9000.0f, 0.3f, 0.1f },
    };

    for (const auto type : { 0, 1, 2, 3, 4, 5, 7, 8 })
    {
        // One filter goes through all the rows; a new one per row would have no earlier
        // coefficients or terms to carry over.
        DualBiquadFilter filter (type);

        for (const auto& s : settings)
        {
            filter.prepare ({ s.rate, 16, 2 });
            filter.setFrequency (s.f, -1.0f);
            filter.setQ (s.q, -1.0f);
            filter.setGain (s.gain, -1.0f);
            // Thirty blocks, more than the 12 a glide needs at most at these rates. The silence
            // also keeps the states that prepare has cleared at 0.
            processBlocks (filter, 30, 16);

            // Widened from the floats the setters received. The literal 0.7 in double is another
            // number than 0.7f, and the comparison below has no tolerance.
            const auto fc = (double) s.f, q = (double) s.q, g = (double) s.gain;
            const auto n = std::tan (juce::MathConstants<double>::pi * fc / s.rate);
            juce::dsp::IIR::Coefficients<double> expected;

            switch (type)
            {
                // In the order b0, b1, a0, a1, already divided by n + 1, so a0 is 1 and the
                // assignment's own normalising changes nothing. At 1000 Hz and 44.1 kHz n is about
                // 0.0714, b0 and b1 are 0.0666 and a1 is -0.8668.
                case 0:  expected = std::array<double, 4> { { n / (n + 1.0), n / (n + 1.0), 1.0, (n - 1.0) / (n + 1.0) } }; break;
                case 2:  expected = std::array<double, 4> { { 1.0 / (n + 1.0), -1.0 / (n + 1.0), 1.0, (n - 1.0) / (n + 1.0) } }; break;
                case 1:  expected = Maker::makeLowPass (s.rate, fc, q); break;
                case 3:  expected = Maker::makeHighPass (s.rate, fc, q); break;
                case 4:  expected = Maker::makePeakFilter (s.rate, fc, q, g); break;
                case 5:  expected = Maker::makeBandPass (s.rate, fc, q); break;
                case 7:  expected = Maker::makeLowShelf (s.rate, fc, q, g); break;
                default: expected = Maker::makeHighShelf (s.rate, fc, q, g); break;
            }

            // The impulse response of a section with those coefficients, step for step as the filter's.
            juce::AudioBuffer<double> impulse (2, 16);
            // A new AudioBuffer holds undefined samples, so clearing has to come before the two
            // impulses are written.
            impulse.clear();
            impulse.setSample (0, 0, 1.0);
            impulse.setSample (1, 0, 1.0);
            filter.process (impulse);

            // Takes the section by value and with any type, so one body serves both orders and the
            // section's state belongs to this call.
            const auto check = [&] (auto section)
            {
                for (int i = 0; i < 16; ++i)
                {
                    const auto y = section.process (i == 0 ? 1.0 : 0.0);
                    ASSERT_EQ (impulse.getSample (0, i), y) << "type " << type << ", " << s.rate << " Hz, " << s.f << " Hz, Q " << s.q
                                                            << ", gain " << s.gain << ", sample " << i;
                    // Channel 1 follows channel 0 through the -1 in the setters, so the same
                    // expected response applies.
                    ASSERT_EQ (impulse.getSample (1, i), y);
                }
            };

            const std::array<double, 2> rest {};

            // The framework stores three coefficients for a first-order filter and five for a
            // second-order one, without a0. The section's order has to match the array it is
            // given.
            if (type == 0 || type == 2)
                check (biquad::Section<1> (expected.getRawCoefficients(), rest));
            else
                check (biquad::Section<2> (expected.getRawCoefficients(), rest));
        }
    }
}

// Setters come in bursts between blocks (the level analysis gives some of them every block, several
// of them again unchanged). A filter given such bursts filters, and reports its settings, exactly as
// one that recomputes everything at once after every setter, at any rate (below 1 kHz a glide is too
// short to take a step, and a setter moves the value at once) and block length.
TEST (DualBiquadFilter, SettersInBurstsGiveWhatRecomputingAfterEachGives)
{
    // Values listed twice come up more often, which makes setters repeat unchanged. The 0 entries
    // exercise the setter rules: 5 Hz or the lower limit on channel 0, and following channel 0
    // when given for channel 1.
    constexpr float frequencies[] = { 300.0f, 300.0f, 1200.0f, 5000.0f, 0.0f };
    constexpr float qs[] = { 0.7f, 2.0f, 2.0f, 0.0f };
    // 0 and 1e-7 are different requests that both lie below the lower limit of 1e-5, so a new
    // request need not mean a new effective gain.
    constexpr float gains[] = { 1.0f, 1.0f, 2.5f, 0.3f, 0.0f, 1.0e-7f };
    constexpr double offsets[] = { 0.0, 0.0, 0.25, -0.5, 0.0 };
    constexpr double rates[] = { 44100.0, 800.0, 96000.0 };
    const int blockSizes[] = { 1, 1, 3, 16, 1, 64, 2 };

    for (const auto type : { (int) DualBiquadFilter::peak, (int) DualBiquadFilter::lowShelf, (int) DualBiquadFilter::bandPass,
                             (int) DualBiquadFilter::firstOrderHighPass })
    {
        SCOPED_TRACE (type);
        DualBiquadFilter bursts (type), recomputing (type);
        juce::Random random (type + 11);
        // Counted over the whole run and checked once at the end, so that one early difference
        // does not produce thousands of failures.
        int differingSamples = 0, differingSettings = 0;

        for (int block = 0; block < 6000; ++block)
        {
            // Blocks 0, 2000 and 4000 prepare both filters at the next rate. 6000 blocks use
            // exactly the three entries; a longer run would index past the end.
            if (block % 2000 == 0)
                for (auto* f : { &bursts, &recomputing })
                    f->prepare ({ rates[block / 2000], 64, 2 });

            // Now and then the glides are cut short where they are.
            if (random.nextInt (50) == 0)
                for (auto* f : { &bursts, &recomputing })
                    f->resetSmoothing();

            // Up to four setters, each with values that repeat, return and sometimes part the channels.
            for (int k = random.nextInt (5); k > 0; --k)
            {
                // Draws from the shared generator, so the order of the picks below is part of the
                // repeatable sequence.
                const auto pick = [&random] (const auto& values) { return values[(size_t) random.nextInt ((int) std::size (values))]; };
                const auto setter = random.nextInt (6);
                // Half of the time channel 1 is given channel 0's value outright, so the channels
                // often share settings and sometimes part.
                const auto a = pick (frequencies), b = random.nextBool() ? a : pick (frequencies);
                const auto qA = pick (qs), qB = random.nextBool() ? qA : pick (qs);
                const auto gA = pick (gains), gB = random.nextBool() ? gA : pick (gains);
                const auto mA = pick (offsets), mB = pick (offsets);

                for (auto* f : { &bursts, &recomputing })
                {
                    switch (setter)
                    {
                        case 0:  f->setFrequency (a, b); break;
                        case 1:  f->setQ (qA, qB); break;
                        case 2:
                        case 3:  f->setGain (gA, gB); break;
                        case 4:  f->setGainModulation (mA, mB); break;
                        default: f->setFrequencyModulation (mA, mB); break;
                    }
                }

                // The only difference between the two filters. The other one has to catch up with
                // the whole burst in its next process call.
                recomputing.updateCoefficients();
            }

            const auto n = blockSizes[block % (int) std::size (blockSizes)];
            auto a = sineBlock (2, n, 900.0, block * 7);
            auto b = a;
            bursts.process (a);
            recomputing.process (b);
            // Adds 1 for a block in which either channel differs, however many samples are
            // affected.
            differingSamples += ! (sameSamples (a, 0, b, 0) && sameSamples (a, 1, b, 1));

            for (const int ch : { 0, 1 })
                differingSettings += bursts.getFrequency (ch) != recomputing.getFrequency (ch) || bursts.getQ (ch) != recomputing.getQ (ch)
                                     || bursts.getGain (ch) != recomputing.getGain (ch);
        }

        EXPECT_EQ (differingSamples, 0);
        EXPECT_EQ (differingSettings, 0);
    }
}

// Both channels filtered in one pass snap their states to 0 at the end of a block as a channel
// filtered on its own does: a decay into silence ends on the same bits, and a sample that is not a
// number leaves no trace after its block.
TEST (DualBiquadFilter, ChannelsInOnePassSettleAsAChannelOnItsOwn)
{
    for (const auto type : { (int) DualBiquadFilter::lowPass, (int) DualBiquadFilter::peak })
    {
        SCOPED_TRACE (type);
        DualBiquadFilter pair (type), single (type);

        for (auto* f : { &pair, &single })
        {
            // Equal settings on both channels, so that one pass can serve both, and the same for
            // the filter that is only given single-channel buffers.
            f->prepare (stereo);
            f->setFrequency (2000.0f, 2000.0f);
            f->setGain (3.0f, 3.0f);
        }

        for (int block = 0; block < 200; ++block)
        {
            // Lengths run from 1 to 5, so the end of a block, where the states are snapped, comes
            // at many different points of the decay.
            const int n = 1 + block % 5;
            juce::AudioBuffer<double> both (2, n), one (1, n);

            // Bursts of tiny and ordinary levels, with silence between them, and one NaN.
            const auto level = block % 40 < 3 ? (block % 80 < 40 ? 1.0e-7 : 0.5) : 0.0;

            for (int i = 0; i < n; ++i)
            {
                // Sound comes in the first 3 of every 40 blocks, by turns at 1e-7 and 0.5. Block
                // 120 opens a burst at 0.5 and is one sample long, so the NaN is its entire
                // content, and block 121 must be back to ordinary numbers.
                const auto x = block == 120 && i == 0 ? std::nan ("") : level * std::sin (0.3 * (block * 5 + i));
                both.setSample (0, i, x);
                both.setSample (1, i, x);
                one.setSample (0, i, x);
            }

            pair.process (both);
            single.process (one);

            for (int i = 0; i < n; ++i)
            {
                const auto expected = one.getSample (0, i);

                for (const int ch : { 0, 1 })
                {
                    const auto actual = both.getSample (ch, i);
                    // Compares bytes, so 0 and -0 count as different, which == would let pass. Two
                    // NaNs are accepted whatever their bits.
                    ASSERT_TRUE (std::memcmp (&actual, &expected, sizeof (double)) == 0 || (std::isnan (actual) && std::isnan (expected)))
                        << "block " << block << ", sample " << i << ", channel " << ch << ": " << actual << " against " << expected;
                }
            }
        }
    }
}
