#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Cost of one host block through the whole chain, in the precisions and block sizes hosts use.
namespace
{
template <typename Sample>
void processBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    PluginProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<Sample> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, (Sample) (random.nextFloat() - 0.5f));

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK_TEMPLATE (processBlock, float)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK_TEMPLATE (processBlock, double)->Arg (512);

int main (int argc, char** argv)
{
    // The processor keeps preset files under the documents root: keep them out of real folders.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("k407-bench-documents");
    root.createDirectory();
    setenv ("K407_DOCUMENTS_DIR", root.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    root.deleteRecursively();
    return 0;
}
