#include "dsp/SteppedPeakGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;
constexpr float baseHz = 40.0f;

// The cookbook peak response, written out independently of the filters' coefficient code.
std::complex<double> peakResponse (double f0, double q, double gain, double f)
{
    const double w0 = 2.0 * pi * f0 / fs;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double A = std::sqrt (gain);
    const double c = std::cos (w0);
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto z2 = z1 * z1;
    return (1.0 + alpha * A - 2.0 * c * z1 + (1.0 - alpha * A) * z2)
           / (1.0 + alpha / A - 2.0 * c * z1 + (1.0 - alpha / A) * z2);
}

std::complex<double> responseOf (const DualBiquadFilter& filter, double f)
{
    return peakResponse (filter.getFrequency (0), filter.getQ (0), filter.getGain (0), f);
}

void processSilence (SteppedPeakGroup& group, int blocks)
{
    juce::AudioBuffer<double> block (2, 512);

    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        group.process (block);
    }
}

// Gain in dB of a sine at integer frequency f through the group, measured over one second after
// one second of settling.
double measureDb (SteppedPeakGroup& group, double f)
{
    const long settle = (long) fs, measure = (long) fs;
    juce::AudioBuffer<double> block (1, 480);
    double s = 0.0, c = 0.0;

    for (long start = 0; start < settle + measure; start += block.getNumSamples())
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (0, i, std::sin (2.0 * pi * f * (double) (start + i) / fs));

        group.process (block);

        if (start >= settle)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const double phase = 2.0 * pi * f * (double) (start + i) / fs;
                s += block.getSample (0, i) * std::sin (phase);
                c += block.getSample (0, i) * std::cos (phase);
            }
    }

    return 20.0 * std::log10 (2.0 * std::sqrt (s * s + c * c) / (double) measure);
}

// Prepared, configured, glided, and updated once more so that B takes A's settled values.
void configure (SteppedPeakGroup& group, float step, float qIndex, float gainOffsetDb)
{
    group.prepare ({ fs, 512, 2 });
    group.setBaseFrequency (baseHz);
    group.setQIndex (qIndex);
    group.setStep (step);
    group.setGainOffsetDb (gainOffsetDb);
    processSilence (group, 20);
    group.setStep (step);
    processSilence (group, 20);
}

double dbToGain (double db) { return std::pow (10.0, db / 20.0); }
} // namespace

//==================================================================================================
TEST (SteppedPeakGroup, StepAndQIndexSelectCutDepthAndBandwidthFromTheTables)
{
    struct Case
    {
        float step, qIndex, gainOffsetDb;
        double expectedGainDb, expectedQ;
        bool companionRuns;
    };

    const auto shape = [] (double magnitude) { return std::pow (magnitude / 12.0, 5.6); };

    const Case cases[] = {
        { 0.0f, 0.0f, -5.0f, -5.0, 1.01945, false },
        { -2.0f, 1.0f, 0.0f, -0.422244, 1.5445 + 1.8645 * shape (2.0), true },
        { -12.0f, 2.0f, 0.0f, -8.95881, 5.411, true },
        { -7.5f, 0.0f, 1.0f, -2.16925 + 1.0, 1.01945 + 1.15255 * shape (7.5), true }, // table index 7
        { 3.0f, 1.0f, 0.0f, 0.0, 1.5445, false },   // a positive step uses the table's first entry
        { -20.0f, 7.0f, 0.0f, -8.95881, 5.411, true }, // step and Q index clamped to the tables
        { -3.0f, -1.0f, 0.0f, -0.650445, 1.01945 + 1.15255 * shape (3.0), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "step " << c.step << ", qIndex " << c.qIndex << ", offset "
                                         << c.gainOffsetDb);
        SteppedPeakGroup group;
        configure (group, c.step, c.qIndex, c.gainOffsetDb);
        const auto& a = group.getFilterA();
        const auto& b = group.getFilterB();
        const auto& low = group.getFilterC();

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (a.getFrequency (ch), baseHz, 1.0e-4);
            EXPECT_NEAR (a.getGain (ch), dbToGain (c.expectedGainDb), 1.0e-5);
            EXPECT_NEAR (a.getQ (ch), c.expectedQ, 1.0e-5);

            // B's glides advance only while it is processed.
            if (c.companionRuns)
            {
                EXPECT_EQ (b.getFrequency (ch), a.getFrequency (ch));
                EXPECT_FLOAT_EQ (b.getQ (ch), 2.0f * a.getQ (ch));
                EXPECT_NEAR (b.getGain (ch), 1.0 + 0.2 * c.expectedGainDb / -8.95881, 1.0e-5);
            }

            EXPECT_NEAR (low.getFrequency (ch), 11.2, 1.0e-5);
            EXPECT_NEAR (low.getQ (ch), 0.51, 1.0e-6);
            EXPECT_NEAR (low.getGain (ch), std::pow (10.0, 0.0035), 1.0e-6);
        }

        // C then A, and B only for a cut.
        for (const double f : { 25.0, 40.0, 64.0 })
        {
            auto h = responseOf (low, f) * responseOf (a, f);

            if (c.companionRuns)
                h *= responseOf (b, f);

            EXPECT_NEAR (measureDb (group, f), 20.0 * std::log10 (std::abs (h)), 0.01) << f << " Hz";
        }
    }
}

TEST (SteppedPeakGroup, CompanionCopiesTheMainFilterAsItIsBeforeItsGlide)
{
    SteppedPeakGroup group;
    group.prepare ({ fs, 512, 2 });
    processSilence (group, 20);

    // The update in preparation ran before any block: A has since glided from the filter defaults
    // (100 Hz, Q 0.707) to the group's initial 10 Hz and table Q, while B kept the defaults it copied.
    const double initialQ = 1.5445 + 1.8645 * std::pow (2.0 / 12.0, 5.6);
    EXPECT_NEAR (group.getFilterA().getFrequency (0), 10.0, 1.0e-5);
    EXPECT_NEAR (group.getFilterA().getQ (0), initialQ, 1.0e-5);
    EXPECT_NEAR (group.getFilterB().getFrequency (0), 100.0, 1.0e-4);
    EXPECT_NEAR (group.getFilterB().getQ (0), 2.0 * 0.707, 1.0e-5);

    group.setStep (-2.0f);
    processSilence (group, 20);
    EXPECT_NEAR (group.getFilterB().getFrequency (0), 10.0, 1.0e-5);
    EXPECT_NEAR (group.getFilterB().getQ (0), 2.0 * initialQ, 1.0e-5);
}

TEST (SteppedPeakGroup, ChannelFactorsScaleTheMainFilterPerChannel)
{
    SteppedPeakGroup group;
    configure (group, -2.0f, 1.0f, 0.0f);
    group.update (0.5f, 1.0f);
    processSilence (group, 20);

    const auto& a = group.getFilterA();
    const double g = dbToGain (-0.422244);
    const double q = 1.5445 + 1.8645 * std::pow (2.0 / 12.0, 5.6);
    EXPECT_NEAR (a.getFrequency (0), 1.5 * baseHz, 1.0e-4);
    EXPECT_NEAR (a.getFrequency (1), 2.0 * baseHz, 1.0e-4);
    EXPECT_NEAR (a.getGain (0), 1.5 * g, 1.0e-5);
    EXPECT_NEAR (a.getGain (1), 2.0 * g, 1.0e-5);
    EXPECT_NEAR (a.getQ (0), 1.5 * q, 1.0e-5);
    EXPECT_NEAR (a.getQ (1), 2.0 * q, 1.0e-5);
    EXPECT_NEAR (group.getFilterC().getFrequency (1), 11.2, 1.0e-5);
}

TEST (SteppedPeakGroup, NonFiniteSettingsAreIgnored)
{
    SteppedPeakGroup group;
    configure (group, -4.0f, 1.0f, -1.0f);
    const auto& a = group.getFilterA();
    const float frequency = a.getFrequency (0), gain = a.getGain (0), q = a.getQ (0);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        group.setBaseFrequency (bad);
        group.setStep (bad);
        group.setQIndex (-bad);
        group.setGainOffsetDb (bad);
    }

    processSilence (group, 20);
    EXPECT_EQ (a.getFrequency (0), frequency);
    EXPECT_EQ (a.getGain (0), gain);
    EXPECT_EQ (a.getQ (0), q);
}

// Owners give every setting again each block, mostly unchanged. A group whose setters may skip an
// unchanged value must filter to the bit as one recomputed after every setter, also while A glides
// between blocks (B copies A as it is then) and after the channel factors were used.
TEST (SteppedPeakGroup, SettingsGivenAgainFilterAsRecomputedEveryTime)
{
    SteppedPeakGroup skipping, recomputed;
    const juce::dsp::ProcessSpec spec { fs, 16, 2 };
    skipping.prepare (spec);
    recomputed.prepare (spec);

    juce::Random random (18);
    juce::AudioBuffer<double> a (2, 16), b (2, 16);
    const float frequencies[] = { 20.0f, 20.0f, 31.5f };
    const float steps[] = { 0.0f, -3.0f, -0.0f, -12.0f };

    for (int block = 0; block < 4000; ++block)
    {
        const auto settings = random.nextInt (16);
        const auto frequency = frequencies[random.nextInt (3)];
        const auto step = steps[random.nextInt (4)];
        const auto qIndex = (float) random.nextInt (2);
        const auto offset = random.nextBool() ? 0.0f : -0.05f;

        auto giveSettings = [&]
        {
            for (auto* group : { &skipping, &recomputed })
            {
                group->setBaseFrequency (frequency);
                group->setQIndex (qIndex);
                group->setStep (step);
                group->setGainOffsetDb (offset);
            }

            recomputed.update (0.0f, -1.0f);
        };

        // Given in bursts, as the owner does, or not at all in a block.
        for (int k = 0; k < settings % 4; ++k)
            giveSettings();

        if (settings == 15)
        {
            for (auto* group : { &skipping, &recomputed })
                group->update (0.25f, 0.5f);

            // The same settings after another recomputation.
            if (random.nextBool())
                giveSettings();
        }

        // Prepared again now and then, often just after new settings.
        if (random.nextInt (50) == 0)
            for (auto* group : { &skipping, &recomputed })
                group->prepare (spec);

        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                a.setSample (c, i, random.nextDouble() - 0.5);

        b.makeCopyOf (a);
        skipping.process (a);
        recomputed.process (b);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block;
    }
}
