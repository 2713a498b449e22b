#include "dsp/TapeMachine.h"

#include <benchmark/benchmark.h>

namespace
{
// The tape engine alone at its reset values, prepared for 512-sample blocks as hosts prepare it,
// fed host blocks of `block` samples (hosts that split blocks for sample-accurate automation),
// with its drive stages at a raised rate through the path `kind` (0: the resampler, 1: one
// half-band stage). A fixed number of blocks, so instruction counts compare between builds.
void tapeEngineRaisedRate (benchmark::State& state)
{
    const auto kind = (float) state.range (0);
    const auto block = (int) state.range (1);
    constexpr double rate = 44100.0;

    TapeMachine engine;
    engine.reset();
    engine.prepare ({ rate, 512, 2 });
    engine.setParameter (engine::rateConversionOn, 1.0f);
    engine.setParameter (engine::rateConversionKind, kind);

    juce::Random random (407);
    juce::AudioBuffer<double> noise (2, (int) rate);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextDouble() - 0.5);

    // Each block is taken where it lies in the noise, so every sample is processed once.
    int position = 0;

    for (auto _ : state)
    {
        juce::AudioBuffer<double> chunk (noise.getArrayOfWritePointers(), 2, position, block);
        engine.process (chunk);
        benchmark::DoNotOptimize (chunk.getReadPointer (0));
        position = position + 2 * block <= noise.getNumSamples() ? position + block : 0;
    }

    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (tapeEngineRaisedRate)
    ->ArgNames ({ "kind", "block" })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 1 })
    ->Iterations (22050);
BENCHMARK (tapeEngineRaisedRate)->ArgNames ({ "kind", "block" })->Args ({ 0, 16 })->Args ({ 1, 16 })->Iterations (1378);
