#include "dsp/DualBiquadFilter.h"
#include "dsp/ResonanceBandPasses.h"
#include "support/AllocationCounter.h"
#include "support/RandomSignalKinds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr size_t numGroups = ResonanceBandPasses::numGroups;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The groups' band-passes as one filter of the framework's kind per group, tuned and drifted the way
// the engine tunes and drifts every filter of its groups, each filtering a copy of its source.
struct FilterPerGroup
{
    FilterPerGroup()
    {
        for (auto& filter : filters)
            filter = std::make_unique<DualBiquadFilter> (DualBiquadFilter::bandPass);
    }

    void tune (size_t group, float frequency)
    {
        filters[group]->setFrequency (frequency, -1.0f);
        filters[group]->setQ (0.4f, -1.0f);
        filters[group]->setGain (1.0f, -1.0f);
    }

    void setDrift (double offset)
    {
        for (auto& filter : filters)
        {
            filter->setFrequencyModulation (offset, offset);
            filter->setQModulation (offset, offset);
            filter->setGainModulation (offset, offset);
        }
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        for (auto& filter : filters)
            filter->prepare (spec);
    }

    void process (const std::array<const juce::AudioBuffer<double>*, numGroups>& sources)
    {
        std::array<DualBiquadFilter*, numGroups> each;
        std::array<juce::AudioBuffer<double>*, numGroups> buffers;

        for (size_t g = 0; g < numGroups; ++g)
        {
            bands[g].makeCopyOf (*sources[g], true);
            each[g] = filters[g].get();
            buffers[g] = &bands[g];
        }

        DualBiquadFilter::processEach (each.data(), buffers.data(), numGroups);
    }

    std::array<std::unique_ptr<DualBiquadFilter>, numGroups> filters;
    std::array<juce::AudioBuffer<double>, numGroups> bands;
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The engine's tuning: every group from the start, then a group now and then.
float randomFrequency (juce::Random& random)
{
    switch (random.nextInt (10))
    {
        case 0: return 0.0f;
        case 1: return -40.0f;
        case 2: return 1.0e30f;
        case 3: return random.nextBool() ? nan : inf;
        case 4: return 1000.0f; // often given again
        default: return 10.0f * std::pow (2000.0f, random.nextFloat());
    }
}

double randomDrift (juce::Random& random)
{
    switch (random.nextInt (8))
    {
        case 0: return 0.0;
        case 1: return (random.nextDouble() - 0.5) * 1.5; // far beyond the engine's range
        case 2: return std::numeric_limits<double>::quiet_NaN();
        default: return (float) ((random.nextInt (200) - 100) / 100.0f / 100.0f * 0.15);
    }
}

} // namespace

// The band-passes must give, to the bit, what a filter per group gives when all of them are tuned,
// drifted and run every block as the engine does: over long runs of random retuning (frequencies
// given again, out of range, not finite), drift (within and far beyond its range, not finite),
// preparation at other rates, block shapes and arrangements of the sources, and signals from
// silence and cleared buffers to huge, tiny and non-finite samples.
TEST (ResonanceBandPasses, FilterAsAFilterPerGroupToTheBit)
{
    juce::Random random (1102);
    ResonanceBandPasses bandPasses;
    FilterPerGroup reference;
    std::array<juce::AudioBuffer<double>, numGroups> bands;
    juce::AudioBuffer<double> wet, key;
    const double rates[] = { 44100.0, 48000.0, 96000.0, 8000.0, 500.0, 192000.0, 0.0, -1.0 };
    int maxBlock = 64, channels = 2, kind = 0;

    for (int block = 0; block < 60000; ++block)
    {
        if (block % 6000 == 0)
        {
            const juce::dsp::ProcessSpec spec { rates[random.nextInt (8)], (juce::uint32) maxBlock, (juce::uint32) channels };
            bandPasses.prepare (spec);
            reference.prepare (spec);

            for (size_t g = 0; g < numGroups; ++g)
            {
                const auto f = 20.0f * (float) (g + 1) * (float) (g + 1) * 20.0f;
                bandPasses.tune (g, f);
                reference.tune (g, f);
            }

        }

        // Hosts may hand fewer channels than prepared for, or more, from block to block.
        if (random.nextInt (200) == 0)
            channels = 1 + random.nextInt (3);

        if (random.nextInt (40) == 0)
        {
            const auto g = (size_t) random.nextInt ((int) numGroups);
            const auto f = randomFrequency (random);
            bandPasses.tune (g, f);
            reference.tune (g, f);
        }

        if (random.nextInt (25) == 0)
        {
            const auto m = randomDrift (random);
            bandPasses.setDrift (m);
            reference.setDrift (m);
        }

        if (random.nextInt (300) == 0)
            kind = random.nextInt (8); // 0, 6 and 7: plain signal

        const auto length = random.nextInt (3) == 0 ? 1 : 1 + random.nextInt (maxBlock);
        wet.setSize (channels, length, false, false, true);
        key.setSize (channels, random.nextInt (20) == 0 ? 1 + random.nextInt (maxBlock) : length, false, false, true);
        fillWithSignalKind (random, wet, kind);
        fillWithSignalKind (random, key, random.nextInt (50) == 0 ? 5 : kind);

        // The engine's sources, wet for the first two groups and the key for the others, and now and
        // then another arrangement.
        std::array<const juce::AudioBuffer<double>*, numGroups> sources { { &wet, &wet, &key, &key } };

        if (random.nextInt (10) == 0)
            for (auto& source : sources)
                source = random.nextBool() ? &wet : &key;
        bandPasses.process (sources, bands);
        reference.process (sources);

        for (size_t g = 0; g < numGroups; ++g)
        {
            ASSERT_EQ (bands[g].getNumChannels(), reference.bands[g].getNumChannels());
            ASSERT_EQ (bands[g].getNumSamples(), reference.bands[g].getNumSamples());

            for (int c = 0; c < bands[g].getNumChannels(); ++c)
                for (int i = 0; i < bands[g].getNumSamples(); ++i)
                    ASSERT_TRUE (sameBits (bands[g].getSample (c, i), reference.bands[g].getSample (c, i)))
                        << "block " << block << ", group " << g << ", channel " << c << ", sample " << i << ": "
                        << bands[g].getSample (c, i) << " against " << reference.bands[g].getSample (c, i);
        }
    }
}

TEST (ResonanceBandPasses, ProcessingDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    ResonanceBandPasses bandPasses;
    bandPasses.prepare ({ 44100.0, 512, 2 });
    std::array<juce::AudioBuffer<double>, numGroups> bands;
    juce::AudioBuffer<double> wet, key;
    const std::array<const juce::AudioBuffer<double>*, numGroups> sources { { &wet, &wet, &key, &key } };

    // Blocks of the prepared size and shorter ones, with the sources cleared or not, retuned and drifted.
    const auto run = [&]
    {
        for (int n : { 512, 1, 16, 512, 3 })
        {
            wet.setSize (2, n, false, false, true);
            key.setSize (2, n, false, false, true);
            wet.setNotClear();
            key.clear();
            bandPasses.setDrift (0.001 * n);
            bandPasses.tune (1, 100.0f * (float) n);
            bandPasses.process (sources, bands);
        }
    };

    run();
    const ScopedAllocationCounter counter;
    run();
    EXPECT_EQ (counter.count(), 0);
}
