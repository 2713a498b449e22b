#include "dsp/stk/BBDelay.h"
#include "dsp/stk/DSPHost.h"

#include <benchmark/benchmark.h>

// The tape delay's voice pair as the plug-in's colour unit runs it at its defaults (no feedback,
// no saturated share, no modulation, the default echo time) in 16-sample host blocks: while its
// level, feedback and delay still glide after a preparation, and once all have settled.
namespace
{
void colourVoicePair (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 16;
    const bool settled = state.range (0) != 0;
    stk::DSPHost host;
    host.setSampleRate (rate);
    stk::BBDelay voices[] { stk::BBDelay (&host), stk::BBDelay (&host) };
    stk::BBDelayPair pair;

    for (auto& voice : voices)
    {
        voice.prepare ({ rate, blockSize, 1 });
        voice.setMix (1.0);
        voice.setModulationRate (0.0f);
        voice.setModulationDepth (0.0f);
        voice.setLevel (0.0f);
        voice.setFeedback (0.0);
        voice.setSnapScale (30.0);
    }

    double block[2][blockSize];
    juce::Random random (1);

    auto run = [&]
    {
        for (auto& channel : block)
            for (auto& x : channel)
                x = random.nextDouble() - 0.5;

        pair.process (voices[0], voices[1], block[0], block[1], blockSize);
    };

    if (settled)
        for (int b = 0; b < 8 * (int) rate / blockSize; ++b)
            run();

    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (block);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (colourVoicePair)->Arg (0)->Iterations (1378);
BENCHMARK (colourVoicePair)->Arg (1);
