#include "core/LevelHistory.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
// One block's push into the level history as long as `length` (4096 at 1-sample blocks, 445 at
// 16-sample blocks), fed block levels of program material in dB, each averaged at once.
void levelHistoryPush (benchmark::State& state)
{
    const auto length = (int) state.range (0);
    LevelHistory history;
    history.reset (length);

    juce::Random random (407);
    std::vector<float> levels (8192);

    for (auto& level : levels)
        level = -18.0f + 6.0f * (random.nextFloat() - 0.5f);

    for (int i = 0; i < length; ++i)
        history.pushAndAverage (levels[(size_t) i % levels.size()]);

    size_t next = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (history.pushAndAverage (levels[next]));
        next = next + 1 == levels.size() ? 0 : next + 1;
    }
}
} // namespace

BENCHMARK (levelHistoryPush)->Arg (4096)->Arg (445);
