#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"
#include "gui/PluginEditor.h"

#include <K407Resources.h>
#include <benchmark/benchmark.h>

// What opening the editor costs: the first open of a process decodes the images it shows (a film
// strip only the frames it shows), later ones (and other instances) share what is decoded. An open
// counts until the editor is painted at its default size, since frames are decoded as they are drawn.
namespace
{
constexpr double megabyte = 1024.0 * 1024.0;

void paint (juce::Component& component)
{
    juce::Image canvas (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (canvas);
    component.paintEntireComponent (g, true);
}

void firstEditorOpen (benchmark::State& state)
{
    PluginProcessor processor;
    double decoded = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        PluginEditor editor (processor);
        paint (editor);
        decoded = LAFs::decodedImageBytes();
    }

    state.counters["decoded_MB"] = decoded / megabyte;
}

// The decoded images of one editor at 1568 x 1260 as it is opened, while the deck plays through
// whole turns of the reels, and after a change of the tape formula played as long again.
void editorDecodedMemory (benchmark::State& state)
{
    PluginProcessor processor;
    double opened = 0.0, playing = 0.0, formulaChanged = 0.0;

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        processor.isPlaying = false;
        processor.formulaValue = 0.0f;
        PluginEditor editor (processor);
        editor.setSize (1568, 1260);
        paint (editor);
        opened = LAFs::decodedImageBytes();

        auto& deck = editor.getContent().deckPanel;
        const auto play = [&]
        {
            for (int tick = 0; tick < 200; ++tick)
            {
                for (const auto timer : { TapeFXAnimation::transportTimer, TapeFXAnimation::leftReelTimer, TapeFXAnimation::rightReelTimer,
                                          TapeFXAnimation::fadeTimer })
                    deck.getAnimation().timerCallback (timer);

                paint (deck);
            }
        };

        processor.isPlaying = true;
        play();
        playing = LAFs::decodedImageBytes();
        processor.formulaValue = 1.0f;
        play();
        formulaChanged = LAFs::decodedImageBytes();
    }

    state.counters["opened_MB"] = opened / megabyte;
    state.counters["playing_MB"] = playing / megabyte;
    state.counters["formula_changed_MB"] = formulaChanged / megabyte;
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
BENCHMARK (editorDecodedMemory)->Unit (benchmark::kMillisecond)->Iterations (1);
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
