#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "support/ProcessorTestAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Cost of the plug-in at its defaults: the whole chain per host block at the rates and block sizes
// hosts use, a long tail of silence after loud input, and each heavy unit on its own. "xRealTime" is
// seconds of audio processed per second of CPU time: how many instances one core carries.
namespace
{
constexpr int noiseSeconds = 1;

template <typename Sample>
juce::AudioBuffer<Sample> makeNoise (int channels, int samples, float amplitude)
{
    juce::Random random (1);
    juce::AudioBuffer<Sample> noise (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            noise.setSample (c, i, (Sample) (amplitude * (random.nextFloat() - 0.5f)));

    return noise;
}

std::unique_ptr<PluginProcessor> makeProcessor (double rate, int blockSize)
{
    auto processor = std::make_unique<PluginProcessor>();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

void reportRealTime (benchmark::State& state, double rate, int blockSize)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / rate, benchmark::Counter::kIsRate);
}

// Host blocks of noise, taken in turn from one second of it, through one instance.
template <typename Sample>
void wholeChain (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    auto processor = makeProcessor (rate, blockSize);
    const auto noise = makeNoise<Sample> (2, noiseSeconds * (int) rate, 1.0f);
    juce::AudioBuffer<Sample> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > noise.getNumSamples())
            position = 0;

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, position, blockSize);

        position += blockSize;
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealTime (state, rate, blockSize);
}

// Silence after two seconds of loud input: the decaying states must not turn denormal and slow down.
void silenceTail (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto processor = makeProcessor (rate, blockSize);
    const auto loud = makeNoise<float> (2, blockSize, 2.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 2 * (int) rate / blockSize; ++i)
    {
        buffer.makeCopyOf (loud, true);
        processor->processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealTime (state, rate, blockSize);
}

// One unit of a processor prepared at 48 kHz with 512-sample blocks, configured as at the defaults,
// on blocks of noise in double precision.
template <typename Run>
void unit (benchmark::State& state, Run&& run)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto processor = makeProcessor (rate, blockSize);
    const auto noise = makeNoise<double> (2, blockSize, 0.5f);
    juce::AudioBuffer<double> buffer (2, blockSize), sideChain (2, blockSize);
    ProcessorTestAccess access (*processor);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        run (*processor, access, buffer, sideChain);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealTime (state, rate, blockSize);
}

using Buffer = juce::AudioBuffer<double>;

void dynamicEqBand (benchmark::State& state)
{
    unit (state, [] (PluginProcessor& p, ProcessorTestAccess&, Buffer& b, Buffer& s)
          {
              s.makeCopyOf (b, true);
              p.bands[0].process (b, s);
          });
}

// The five bands in series on one side chain, as the chain runs them.
void dynamicEqBands (benchmark::State& state)
{
    Buffer sideChainCopy (2, 512);

    unit (state, [&sideChainCopy] (PluginProcessor& p, ProcessorTestAccess&, Buffer& b, Buffer& s)
          {
              s.makeCopyOf (b, true);
              SubProcessor::processInSeries (p.bands.data(), p.bands.size(), b, s, sideChainCopy);
          });
}

void tapeEngine (benchmark::State& state)
{
    unit (state, [] (PluginProcessor& p, ProcessorTestAccess&, Buffer& b, Buffer&) { p.tapeEngine.process (b); });
}

void tapeDelayUnit (benchmark::State& state)
{
    unit (state, [] (PluginProcessor&, ProcessorTestAccess& a, Buffer& b, Buffer&) { a.colourDelayUnit().process (b); });
}

void modulationUnit (benchmark::State& state)
{
    unit (state, [] (PluginProcessor&, ProcessorTestAccess& a, Buffer& b, Buffer&) { a.slowModulator().process (b); });
}

// The shelves, the filter cascade and the formula shelf.
void chainFilters (benchmark::State& state)
{
    unit (state, [] (PluginProcessor&, ProcessorTestAccess& a, Buffer& b, Buffer&)
          {
              a.lowShelf().process (b);
              a.highShelf().process (b);
              a.cascadePeak().process (b);
              a.stepGroupA().process (b);
              a.cascadeHighPass().process (b);
              a.tapeShelf().process (b);
          });
}
} // namespace

BENCHMARK_TEMPLATE (wholeChain, float)
    ->ArgNames ({ "rate", "block" })
    ->Args ({ 44100, 128 })
    ->Args ({ 48000, 512 })
    ->Args ({ 96000, 512 })
    ->Args ({ 44100, 1 })
    ->Args ({ 44100, 16 })
    ->Args ({ 44100, 64 });
// The same small blocks for a fixed number of blocks (half a second of audio each), so that runs
// under an instruction counter (valgrind --tool=callgrind) do the same work every time.
BENCHMARK_TEMPLATE (wholeChain, float)->ArgNames ({ "rate", "block" })->Args ({ 44100, 1 })->Iterations (22050);
BENCHMARK_TEMPLATE (wholeChain, float)->ArgNames ({ "rate", "block" })->Args ({ 44100, 16 })->Iterations (1378);
BENCHMARK_TEMPLATE (wholeChain, double)->ArgNames ({ "rate", "block" })->Args ({ 48000, 512 });
BENCHMARK (silenceTail);
BENCHMARK (dynamicEqBand);
BENCHMARK (dynamicEqBands);
BENCHMARK (tapeEngine);
BENCHMARK (tapeDelayUnit);
BENCHMARK (modulationUnit);
BENCHMARK (chainFilters);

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
