#include "dsp/DualBiquadFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

// Settled second-order filters on one stereo buffer in 16-sample host blocks, each taking its own
// process call, against the same filters through one series call that overlaps their recursions.
namespace
{
template <bool inSeries>
void settledFilters (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 16;
    const auto count = (size_t) state.range (0);
    std::array<DualBiquadFilter, 5> filters { { DualBiquadFilter (DualBiquadFilter::highShelf), DualBiquadFilter (DualBiquadFilter::peak),
                                                DualBiquadFilter (DualBiquadFilter::lowShelf), DualBiquadFilter (DualBiquadFilter::peak),
                                                DualBiquadFilter (DualBiquadFilter::highPass) } };
    std::array<DualBiquadFilter*, 5> pointers {};

    for (size_t k = 0; k < filters.size(); ++k)
    {
        auto& filter = filters[k];
        filter.prepare ({ rate, blockSize, 2 });
        filter.setFrequency (300.0f + 900.0f * (float) k, -1.0f);
        filter.setQ (0.8f, -1.0f);
        filter.setGain (1.5f, -1.0f);
        pointers[k] = &filter;
    }

    // The input comes from a table, so that the filters' time is not lost among sines.
    constexpr int tableSize = 4096;
    juce::AudioBuffer<double> table (2, tableSize), buffer (2, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tableSize; ++i)
            table.setSample (c, i, 0.3 * std::sin (0.01 * (double) ((c + 1) * i)));

    int start = 0;

    auto run = [&]
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, table, c, start, blockSize);

        start = (start + blockSize) % tableSize;

        if constexpr (inSeries)
        {
            DualBiquadFilter::processInSeries (pointers.data(), count, buffer);
        }
        else
        {
            for (size_t k = 0; k < count; ++k)
                filters[k].process (buffer);
        }
    };

    for (int b = 0; b < (int) rate / blockSize; ++b)
        run();

    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (settledFilters<false>)->Arg (1)->Arg (2)->Arg (3)->Arg (5);
BENCHMARK (settledFilters<true>)->Arg (1)->Arg (2)->Arg (3)->Arg (5);
