#include "dsp/DryWetBlend.h"
#include "dsp/DryWetStage.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace
{
using Rule = juce::dsp::DryWetMixingRule;

// A sample of one of the kinds the mix may meet: program levels, zeros of both signs, huge values
// and, rarely, values that are not finite.
double randomSample (std::mt19937& random)
{
    std::uniform_real_distribution<double> level (-1.0, 1.0);

    switch (random() % 24)
    {
        case 0: return 0.0;
        case 1: return -0.0;
        case 2: return level (random) * 1.0e300;
        case 3: return std::numeric_limits<double>::infinity();
        case 4: return std::numeric_limits<double>::quiet_NaN();
        case 5: return level (random) * 1.0e-300;
        default: return level (random);
    }
}

// Settings that change, repeat and return, with stretches of settled volumes between them.
struct Settings
{
    Rule rule = Rule::linear;
    double proportion = 1.0;
};

Settings nextSettings (std::mt19937& random, const Settings& last)
{
    static const double proportions[] = { 0.0, 1.0, 0.5, 0.25, 0.9, 0.03 };
    auto s = last;

    switch (random() % 8)
    {
        case 0: s.rule = static_cast<Rule> (random() % 7); break;
        case 1: s.proportion = proportions[random() % 6]; break;
        case 2: s.proportion = std::uniform_real_distribution<double> (-0.5, 1.5) (random); break;
        default: break; // unchanged
    }

    return s;
}
} // namespace

// The blend is the framework's dry/wet mixer without its dry buffer: every result must be the
// mixer's to the bit, while volumes ramp and while they are settled.
TEST (DryWetBlend, GivesTheFrameworkMixersBitsOverLongRandomRuns)
{
    struct Case { double rate; int maxBlock; int channels; unsigned seed; };
    const Case cases[] = { { 44100.0, 512, 2, 1u }, { 48000.0, 64, 1, 2u }, { 96000.0, 16, 2, 3u }, { 8000.0, 1, 2, 4u } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        std::mt19937 random (c.seed);
        juce::dsp::DryWetMixer<double> mixer;
        DryWetBlend blend;
        mixer.prepare ({ c.rate, (juce::uint32) c.maxBlock, (juce::uint32) c.channels });
        blend.prepare (c.rate);

        Settings settings;
        juce::AudioBuffer<double> dry (c.channels, c.maxBlock), wet (c.channels, c.maxBlock), expected (c.channels, c.maxBlock);
        long checked = 0;

        for (int block = 0; block < 6000; ++block)
        {
            const auto next = nextSettings (random, settings);

            if (next.rule != settings.rule)
            {
                mixer.setMixingRule (next.rule);
                blend.setMixingRule (next.rule);
            }

            if (next.proportion != settings.proportion || random() % 5 == 0)
            {
                const auto p = juce::jlimit (0.0, 1.0, next.proportion);
                mixer.setWetMixProportion (p);
                blend.setWetMixProportion (p);
            }

            settings = next;

            if (random() % 500 == 0)
            {
                mixer.reset();
                blend.reset();
            }

            const auto n = 1 + (int) (random() % (unsigned) c.maxBlock);
            const bool silent = random() % 10 == 0;

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    dry.setSample (ch, i, silent ? 0.0 : randomSample (random));
                    wet.setSample (ch, i, silent ? 0.0 : randomSample (random));
                    expected.setSample (ch, i, wet.getSample (ch, i));
                }

            auto dryBlock = juce::dsp::AudioBlock<const double> (dry).getSubBlock (0, (size_t) n);
            mixer.pushDrySamples (dryBlock);
            mixer.mixWetSamples (juce::dsp::AudioBlock<double> (expected).getSubBlock (0, (size_t) n));
            blend.mix (dry.getArrayOfReadPointers(), wet.getArrayOfWritePointers(), c.channels, n);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i, ++checked)
                    ASSERT_TRUE (sameBits (wet.getSample (ch, i), expected.getSample (ch, i)))
                        << "block " << block << ", channel " << ch << ", sample " << i << ": " << wet.getSample (ch, i)
                        << " instead of " << expected.getSample (ch, i);
        }

        EXPECT_GT (checked, 6000);
    }
}

// The chain keeps the processed block where it is and mixes the dry share into it; the tape delay
// gives its processed block in the stored copy and takes the blend in its dry block. A channel
// beyond the prepared two is left processed.
TEST (DryWetStage, MixIntoTheProcessedBlockEqualsMixingTheStoredCopy)
{
    std::mt19937 random (7u);
    DryWetStage stored, inPlace;

    for (auto* stage : { &stored, &inPlace })
    {
        stage->prepare ({ 44100.0, 64, 2 });
        stage->setMixingRule (2);
    }

    for (int block = 0; block < 400; ++block)
    {
        if (block % 50 == 0)
        {
            const auto amount = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
            stored.setWetAmount (amount);
            inPlace.setWetAmount (amount);
        }

        const auto n = 1 + (int) (random() % 64u);
        juce::AudioBuffer<double> dry (3, n), wet (3, n);

        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < n; ++i)
            {
                dry.setSample (ch, i, randomSample (random));
                wet.setSample (ch, i, randomSample (random));
            }

        stored.storedBuffer.makeCopyOf (wet, true);
        auto expected = dry;
        stored.mix (expected);
        inPlace.mixInto (dry, wet);

        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (wet.getSample (ch, i), expected.getSample (ch, i))) << "block " << block << ", channel " << ch;
    }
}
