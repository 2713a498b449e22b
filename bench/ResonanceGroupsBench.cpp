/*
 * Compares two ways of running four ResonanceGroup objects: separate process calls, or one
 * processTogether call. Each pass refills two buffers from the same noise and describes the work
 * once, and both ways read that description, so they get equal input and settings. The copying is
 * timed in both cases and adds the same cost to each.
 */
#include "dsp/ResonanceGroup.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
// The engine's four groups, all in one mode (0: shelf, 2: peak pair), two on a processed path and
// two on a key, on 16-sample blocks of noise: one group after another (together 0) or the groups
// processed together (1).
void resonanceGroups (benchmark::State& state)
{
    const auto mode = (float) state.range (0);
    const bool together = state.range (1) != 0;
    constexpr int block = 16;

    std::array<ResonanceGroup, 4> groups { { { DualBiquadFilter::lowShelf, 0.907f },
                                             { DualBiquadFilter::highShelf, 0.707f },
                                             { DualBiquadFilter::lowShelf, 0.707f },
                                             { DualBiquadFilter::highShelf, 0.707f } } };
    const float frequencies[] = { 120.0f, 9000.0f, 300.0f, 4000.0f };

    for (size_t g = 0; g < groups.size(); ++g)
    {
        groups[g].prepare ({ 44100.0, 512, 2 });
        // The amount 0.4 is repeated in every Work entry below, so the timed calls use the value
        // the groups were tuned with.
        groups[g].retune (0.4f, frequencies[g]);
    }

    juce::Random random (407);
    juce::AudioBuffer<double> noise (2, block), wet (2, block), key (2, block), band (2, block);
    band.clear();

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            noise.setSample (c, i, random.nextDouble() - 0.5);

    for (auto _ : state)
    {
        // Refilling both buffers keeps anything the groups wrote in one pass out of the next
        // pass's input.
        wet.makeCopyOf (noise, true);
        key.makeCopyOf (noise, true);

        // Entry g belongs to groups[g]. Groups 0 and 1 share wet, and 2 and 3 share key, so the
        // order of entries decides which filters meet on one buffer.
        const std::array<ResonanceGroup::Work, 4> work { { { &wet, &band, 0.4f, mode },
                                                           { &wet, &band, 0.4f, mode },
                                                           { &key, &band, 0.4f, mode },
                                                           { &key, &band, 0.4f, mode } } };

        if (together)
            ResonanceGroup::processTogether (groups.data(), work.data(), work.size());
        else
            for (size_t g = 0; g < groups.size(); ++g)
                groups[g].process (*work[g].target, band, work[g].amount, work[g].mode);

        benchmark::DoNotOptimize (wet.getReadPointer (0));
        benchmark::DoNotOptimize (key.getReadPointer (0));
    }
}
} // namespace

// The product gives four runs: modes 0 and 2, each with the groups separate and together.
BENCHMARK (resonanceGroups)->ArgNames ({ "mode", "together" })->ArgsProduct ({ { 0, 2 }, { 0, 1 } });
