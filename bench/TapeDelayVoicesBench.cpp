#include "dsp/stk/BBDelay.h"
#include "dsp/stk/DSPHost.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The tape delay's two voices side by side in 16-sample host blocks, once their delays have
// settled (no modulation, five seconds after the last change): a fixed number of blocks, so that
// runs under an instruction counter do the same work every time.
namespace
{
void settledVoicePair (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 16;
    stk::DSPHost host;
    host.setSampleRate (rate);
    stk::BBDelay voices[] { stk::BBDelay (&host), stk::BBDelay (&host) };
    stk::BBDelayPair pair;

    for (auto& voice : voices)
    {
        voice.setModulationDepth (0.0f);
        voice.setModulationRate (0.0f);
        voice.prepare ({ rate, blockSize, 1 });
    }

    double block[2][blockSize];
    long sample = 0;

    auto run = [&]
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
            for (int c = 0; c < 2; ++c)
                block[c][i] = 0.3 * std::sin (0.01 * (double) ((c + 1) * sample));

        pair.process (voices[0], voices[1], block[0], block[1], blockSize);
    };

    for (int b = 0; b < 5 * (int) rate / blockSize; ++b)
        run();

    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (block);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (settledVoicePair)->Iterations (1378);
