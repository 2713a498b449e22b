/*
 * Measures the time SubProcessor::processInSeries takes to run five differently tuned bands over
 * one stereo block. Setup tunes the bands once and fills a table with seeded noise, so runs see
 * the same input. Each timed pass copies a block of the table into the main and side buffers,
 * moves two parameters of every band, then makes the series call. The copies and setParameter
 * calls are therefore part of the measured time, and the bands keep their state from pass to pass.
 */
#include "dsp/SubProcessor.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
// The five bands in series on small host blocks of a quiet program whose side chain mostly lies
// under the bands' knees (as at the defaults), their thresholds nudged every block as the level
// analysis nudges them. The argument is the block length.
void bandsInSeries (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    std::array<SubProcessor, 5> bands;

    for (size_t k = 0; k < bands.size(); ++k)
    {
        const auto f = (float) k;
        auto& band = bands[k];
        band.prepare ({ 44100.0, (juce::uint32) blockSize, 2 });
        // The squared factor spreads the bands over 80, 320, 720, 1280 and 2000.
        band.setParameter (SubProcessor::frequencySlot, 80.0f * (1.0f + f) * (1.0f + f));
        band.setParameter (SubProcessor::qSlot, 0.8f);
        band.setParameter (SubProcessor::directionSlot, (float) (k % 2));
        band.setParameter (SubProcessor::attackSlot, 5.0f + 5.0f * f);
        band.setParameter (SubProcessor::releaseSlot, 80.0f);
        band.setParameter (SubProcessor::ratioSlot, 2.0f);
        band.setParameter (SubProcessor::kneeSlot, 6.0f);
        band.setParameter (SubProcessor::sideChainLowPassSlot, 16000.0f / (1.0f + f));
        band.setParameter (SubProcessor::sideChainHighPassSlot, 20.0f + 40.0f * f);
    }

    juce::Random random (407);
    juce::AudioBuffer<double> noise (2, 4096);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, 0.05 * (random.nextDouble() - 0.5));

    juce::AudioBuffer<double> main (2, blockSize), side (2, blockSize), copy (2, blockSize);
    juce::ScopedNoDenormals noDenormals;
    int start = 0, block = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            main.copyFrom (ch, 0, noise, ch, start, blockSize);
            // The key takes the opposite channel, so it differs from the main signal at the same
            // level.
            side.copyFrom (ch, 0, noise, 1 - ch, start, blockSize);
        }

        for (size_t k = 0; k < bands.size(); ++k)
        {
            bands[k].setParameter (SubProcessor::thresholdSlot, -12.0f + 0.001f * (float) (block % 50) + (float) k);
            bands[k].setParameter (SubProcessor::gainSlot, 1.0f + 0.01f * (float) (block % 7));
        }

        SubProcessor::processInSeries (bands.data(), bands.size(), main, side, copy);
        benchmark::DoNotOptimize (main.getReadPointer (0));
        // Advances only if another whole block fits: at 512 samples, 3072 moves on to 3584, and
        // 3584 returns to 0.
        start = start + 2 * blockSize <= noise.getNumSamples() ? start + blockSize : 0;
        ++block;
    }
}
} // namespace

// Arguments must not exceed the table's 4096 samples, or the first copy would read past its end.
BENCHMARK (bandsInSeries)->Arg (16)->Arg (1)->Arg (512);
