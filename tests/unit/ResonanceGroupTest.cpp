#include "dsp/ResonanceGroup.h"
#include "support/AllocationCounter.h"
#include "support/RandomSignalKinds.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
constexpr size_t numGroups = ResonanceGroup::maxGroupsTogether;

// The engine's four groups: two on the processed path, two on the key.
struct EngineGroups
{
    std::array<ResonanceGroup, numGroups> groups { { { DualBiquadFilter::lowShelf, 0.907f },
                                                     { DualBiquadFilter::highShelf, 0.707f },
                                                     { DualBiquadFilter::lowShelf, 0.707f },
                                                     { DualBiquadFilter::highShelf, 0.707f } } };
    juce::AudioBuffer<double> wet, key;
};

// Mostly the engine's modes, now and then one that selects nothing.
float randomMode (juce::Random& random)
{
    const float modes[] = { 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 2.0f, 3.0f, 0.5f, -1.0f };
    return modes[random.nextInt (9)];
}

// Amount 0 leaves the shelf at 0 dB, whose sections then pass their samples unchanged once settled.
float randomAmount (juce::Random& random)
{
    switch (random.nextInt (6))
    {
        case 0: return 0.0f;
        case 1: return 1.2f;
        default: return random.nextFloat() * 1.2f;
    }
}

void expectSameBits (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b, int block, const char* name)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_TRUE (sameBits (a.getSample (c, i), b.getSample (c, i)))
                << "block " << block << ", " << name << ", channel " << c << ", sample " << i << ": " << a.getSample (c, i)
                << " against " << b.getSample (c, i);
}
} // namespace

// The groups processed together must give, to the bit, what each group's process gives in turn:
// over long runs of random modes (every mode between filtering ones, groups switched off, modes that
// select nothing), retuning, drift, preparation at other rates, block shapes (one channel, more than
// two, targets and bands of other lengths), arrangements of the targets (all on one buffer, the key
// groups on the processed path) and signals from silence and cleared buffers to huge, tiny and
// non-finite samples.
TEST (ResonanceGroup, ProcessTogetherGivesEachGroupsProcessInTurnToTheBit)
{
    juce::Random random (718);
    EngineGroups together, inTurn;
    std::array<juce::AudioBuffer<double>, numGroups> bands;
    const double rates[] = { 44100.0, 48000.0, 96000.0, 8000.0, 192000.0 };
    std::array<float, numGroups> modes {}, amounts {};
    std::array<bool, numGroups> on { { true, true, true, true } };
    int channels = 2, kind = 0;
    constexpr int maxBlock = 64;

    const auto both = [&] (auto&& change)
    {
        change (together.groups);
        change (inTurn.groups);
    };

    for (int block = 0; block < 40000; ++block)
    {
        if (block % 5000 == 0)
        {
            const juce::dsp::ProcessSpec spec { rates[random.nextInt (5)], (juce::uint32) maxBlock, 2 };
            both ([&] (auto& groups) { for (auto& group : groups) group.prepare (spec); });
        }

        if (random.nextInt (200) == 0)
            channels = 1 + random.nextInt (3);

        if (random.nextInt (300) == 0)
            kind = random.nextInt (8); // 0, 6 and 7: plain signal

        for (size_t g = 0; g < numGroups; ++g)
        {
            if (random.nextInt (30) == 0)
                modes[g] = randomMode (random);

            if (random.nextInt (60) == 0)
                on[g] = random.nextInt (4) != 0;

            if (random.nextInt (40) == 0)
            {
                amounts[g] = randomAmount (random);
                const auto frequency = 20.0f * std::pow (1000.0f, random.nextFloat());
                both ([&] (auto& groups) { groups[g].retune (amounts[g], frequency); });
            }
        }

        if (random.nextInt (25) == 0)
        {
            const auto offset = (double) ((random.nextInt (200) - 100) / 100.0f / 100.0f * 0.15f);
            both ([&] (auto& groups) { for (auto& group : groups) group.setDrift (offset); });
        }

        const auto length = random.nextInt (3) == 0 ? 1 : 1 + random.nextInt (maxBlock);
        const auto keyLength = random.nextInt (20) == 0 ? 1 + random.nextInt (maxBlock) : length;
        together.wet.setSize (channels, length, false, false, true);
        together.key.setSize (channels, keyLength, false, false, true);
        fillWithSignalKind (random, together.wet, kind);
        fillWithSignalKind (random, together.key, random.nextInt (50) == 0 ? 5 : kind);
        inTurn.wet.makeCopyOf (together.wet, true);
        inTurn.key.makeCopyOf (together.key, true);

        for (auto& band : bands)
        {
            band.setSize (random.nextInt (20) == 0 ? 1 : channels, random.nextInt (20) == 0 ? 1 + random.nextInt (maxBlock) : length,
                          false, false, true);
            fillWithSignalKind (random, band, kind);
        }

        // The engine's targets, and now and then another arrangement.
        std::array<bool, numGroups> onKey { { false, false, true, true } };

        if (random.nextInt (10) == 0)
            for (auto& k : onKey)
                k = random.nextBool();

        std::array<ResonanceGroup::Work, numGroups> work {};

        for (size_t g = 0; g < numGroups; ++g)
            work[g] = { on[g] ? (onKey[g] ? &together.key : &together.wet) : nullptr, &bands[g], amounts[g], modes[g] };

        ResonanceGroup::processTogether (together.groups.data(), work.data(), numGroups);

        for (size_t g = 0; g < numGroups; ++g)
            if (on[g])
                inTurn.groups[g].process (onKey[g] ? inTurn.key : inTurn.wet, bands[g], amounts[g], modes[g]);

        expectSameBits (together.wet, inTurn.wet, block, "wet");
        expectSameBits (together.key, inTurn.key, block, "key");

        if (HasFatalFailure())
            return;
    }
}

TEST (ResonanceGroup, ProcessTogetherDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    EngineGroups engine;
    std::array<juce::AudioBuffer<double>, numGroups> bands;

    for (auto& group : engine.groups)
    {
        group.prepare ({ 44100.0, 512, 2 });
        group.retune (0.5f, 1000.0f);
    }

    // Every mode on both targets, blocks of the prepared size and shorter ones.
    const auto run = [&]
    {
        for (int n : { 512, 1, 16, 3 })
            for (float mode : { 0.0f, 1.0f, 2.0f })
            {
                engine.wet.setSize (2, n, false, false, true);
                engine.key.setSize (2, n, false, false, true);
                engine.wet.clear();
                engine.key.clear();

                for (auto& band : bands)
                {
                    band.setSize (2, n, false, false, true);
                    band.clear();
                }

                const std::array<ResonanceGroup::Work, numGroups> work { { { &engine.wet, &bands[0], 0.5f, mode },
                                                                           { &engine.wet, &bands[1], 0.5f, 2.0f - mode },
                                                                           { &engine.key, &bands[2], 0.5f, mode },
                                                                           { &engine.key, &bands[3], 0.5f, 0.0f } } };
                ResonanceGroup::processTogether (engine.groups.data(), work.data(), numGroups);
            }
    };

    run();
    const ScopedAllocationCounter counter;
    run();
    EXPECT_EQ (counter.count(), 0);
}
