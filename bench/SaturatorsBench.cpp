#include "dsp/K_518.h"
#include "dsp/ParallelHarmonics.h"
#include "dsp/stk/DSPHost.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The parallel harmonics with every saturator settled (the four paths side by side) on stereo host
// blocks of the given length, fed with a tone at a level that saturates: a fixed number of samples,
// so that runs under an instruction counter do the same work every time.
namespace
{
void settledHarmonics (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    const auto blockSize = static_cast<int> (state.range (0));
    stk::DSPHost host;
    host.setSampleRate (rate);
    ParallelHarmonics harmonics (&host);
    harmonics.prepare ({ rate, (juce::uint32) blockSize, 2 });
    harmonics.setLowCut (3.0f);
    harmonics.setDrive (0.3f, 0.4f, 0.5f);
    juce::AudioBuffer<double> block (2, blockSize);
    long sample = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.8 * std::sin (0.01 * (double) ((c + 1) * sample)));

        harmonics.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// A cubic saturator on stereo host blocks of the given length, settled or (with a new amount every
// block) gliding, channel by channel or with the samples of both in turn.
template <bool gliding, bool inTurn = false>
void cubicSaturator (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    const auto blockSize = static_cast<int> (state.range (0));
    stk::DSPHost host;
    host.setSampleRate (rate);
    K_518 saturator (&host);
    saturator.setCurve (0);

    if constexpr (gliding)
        saturator.prepare ({ rate, (juce::uint32) blockSize, 2 });

    saturator.setAmount (0.6f);
    juce::AudioBuffer<double> block (2, blockSize);
    long sample = 0;

    for (auto _ : state)
    {
        if constexpr (gliding)
            saturator.setAmount ((sample / blockSize) % 2 == 0 ? 0.6f : 0.7f);

        for (int i = 0; i < blockSize; ++i, ++sample)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 1.5 * (double) ((sample * (c + 3)) % 101 - 50) / 50.0);

        if constexpr (inTurn)
            saturator.processStereoInTurn (block.getWritePointer (0), block.getWritePointer (1), blockSize);
        else
            saturator.processChannels (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (settledHarmonics)->Arg (1)->Arg (16)->Arg (512);
BENCHMARK_TEMPLATE (cubicSaturator, false)->Arg (1)->Arg (16)->Arg (512);
BENCHMARK_TEMPLATE (cubicSaturator, true)->Arg (1)->Arg (16)->Arg (512);
BENCHMARK_TEMPLATE (cubicSaturator, true, true)->Arg (1)->Arg (16)->Arg (512);
