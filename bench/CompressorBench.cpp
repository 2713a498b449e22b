#include "dsp/TwoStageLimiter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
// Noise of half a second, two channels, taken one host block after another.
class NoiseBlocks
{
public:
    explicit NoiseBlocks (int block) : length (block)
    {
        juce::Random random (407);

        for (auto& channel : noise)
            for (auto& x : channel)
                x = random.nextDouble() - 0.5;
    }

    // The next block's channel c.
    const double* channel (int c) const noexcept { return noise[(size_t) c].data() + position; }
    void next() noexcept { position = position + 2 * length <= (int) size ? position + length : 0; }

private:
    static constexpr size_t size = 22050;
    std::array<std::array<double, size>, 2> noise {};
    int length;
    int position = 0;
};

// The tape compressor's full law on two channels of noise keyed by themselves, host blocks of
// range(1) samples (at most 16): as the tape engine's reset values set it (range(0) = 0: a 0 dB
// threshold the noise stays under, a random attack and an automatic release), or reducing most
// samples with random times (1).
void compressorRuns (benchmark::State& state)
{
    constexpr int longestBlock = 16;
    const auto reducing = state.range (0) != 0;
    const auto block = (int) std::min ((int64_t) longestBlock, state.range (1));
    SoftKneeCompressor c;
    c.timeScale = 388.0f;
    c.prepare ({ 44100.0, 512, 2 });
    c.thresholdDb = reducing ? -20.0 : 0.0;
    c.ratio = 4.11;
    c.kneeDb = reducing ? 6.0 : 0.04;
    c.floorDb = 6.0;
    c.attackMs = 4.042;
    c.releaseMs = 81.0;
    c.randomAttack = true;
    c.randomRelease = reducing;
    c.autoRelease = ! reducing;
    c.update();

    NoiseBlocks noise (block);
    double samples[longestBlock];
    float gainDb[longestBlock];
    int floorReached = 0;

    for (auto _ : state)
    {
        c.updateAutoTimes (noise.channel (0), block);

        for (int ch = 0; ch < 2; ++ch)
        {
            std::copy (noise.channel (ch), noise.channel (ch) + block, samples);
            c.processRun (ch, noise.channel (ch), samples, block, gainDb, floorReached);
            benchmark::DoNotOptimize (samples);
        }

        noise.next();
    }
}

// The two-stage limiter on 16-sample blocks of loud noise.
void limiterStages (benchmark::State& state)
{
    constexpr int block = 16;
    TwoStageLimiter limiter;
    limiter.thresholdDb = -12.0;
    limiter.releaseMs = 10.0;
    limiter.prepare ({ 44100.0, 512, 2 });
    NoiseBlocks noise (block);
    juce::AudioBuffer<double> buffer (2, block);

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise.channel (ch), block);

        limiter.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        noise.next();
    }
}
} // namespace

BENCHMARK (compressorRuns)->ArgNames ({ "reducing", "block" })->Args ({ 0, 16 })->Args ({ 1, 16 })->Args ({ 0, 1 })->Args ({ 1, 1 });
BENCHMARK (limiterStages);
