#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"
#include "gui/PluginEditor.h"

#include <K407Resources.h>
#include <benchmark/benchmark.h>

// What opening the editor costs: the first open of a process decodes every image, later ones (and
// other instances) take the decoded images from the shared cache.
namespace
{
// Bytes of every embedded image once decoded, as the editor holds them.
double decodedImageBytes()
{
    double bytes = 0.0;

    for (int i = 0; i < K407Resources::namedResourceListSize; ++i)
    {
        const juce::String name (K407Resources::originalFilenames[i]);

        if (name.endsWith (".png"))
        {
            const auto image = LAFs::embeddedImage (name);
            bytes += (double) image.getWidth() * image.getHeight() * 4.0;
        }
    }

    return bytes;
}

void firstEditorOpen (benchmark::State& state)
{
    PluginProcessor processor;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        PluginEditor editor (processor);
        benchmark::DoNotOptimize (editor.getWidth());
    }

    state.counters["all_images_decoded_MB"] = decodedImageBytes() / (1024.0 * 1024.0);
}

void editorOpenWithImagesShared (benchmark::State& state)
{
    PluginProcessor processor, other;
    PluginEditor otherEditor (other);

    for (auto _ : state)
    {
        PluginEditor editor (processor);
        benchmark::DoNotOptimize (editor.getWidth());
    }
}

void paintEditor (benchmark::State& state)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    editor.setSize ((int) state.range (0), (int) (state.range (0) * 630 / 784));
    juce::Image picture (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (picture);
        editor.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (firstEditorOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (editorOpenWithImagesShared)->Unit (benchmark::kMillisecond);
BENCHMARK (paintEditor)->Arg (784)->Arg (1568)->Unit (benchmark::kMillisecond);

namespace
{
// One tick of a VU meter: its area of the main panel repainted, background included.
void meterRepaint (benchmark::State& state)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    editor.setSize ((int) state.range (0), (int) (state.range (0) * 630 / 784));
    auto& main = editor.getContent().mainPanel;
    juce::Image picture (juce::Image::ARGB, main.getWidth(), main.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (picture);
        g.reduceClipRegion (main.leftMeter.getBounds());
        main.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (meterRepaint)->Arg (784)->Arg (1568)->Unit (benchmark::kMicrosecond);
