#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"
#include "gui/FXGUI.h"

#include <K407Resources.h>
#include <benchmark/benchmark.h>

#include <memory>

// What the tape deck's pictures cost: their embedded size, the memory they take once decoded whole
// and the time to decode them whole (the reel strips dominate; the editor decodes a strip's frames
// one at a time as they are first shown), and what the reel ticks cost to paint at both window
// widths, with their frames decoded before or for the tick.
namespace
{
const char* const deckPictures[] = {
    "deck.png",
    "deck_thru.png",
    "deck_head.png",
    "deck_roller.png",
    "deck_reels_left_456.png",
    "deck_reels_left_900.png",
    "deck_reels_right_456.png",
    "deck_reels_right_900.png",
};

int embeddedBytes (const juce::String& fileName)
{
    const auto stem = fileName.upToLastOccurrenceOf (".png", false, false);

    for (int i = 0; i < K407Resources::namedResourceListSize; ++i)
    {
        const juce::String name (K407Resources::originalFilenames[i]);

        if (name == fileName || name == stem + ".frames")
        {
            int size = 0;
            K407Resources::getNamedResource (K407Resources::namedResourceList[i], size);
            return size;
        }
    }

    return 0;
}

double decodedBytes (const juce::Image& image)
{
    if (! image.isValid())
        return 0.0;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (double) pixels.lineStride * (double) pixels.height;
}

void decodeDeckPicture (benchmark::State& state)
{
    const auto* name = deckPictures[state.range (0)];
    juce::Image image;

    for (auto _ : state)
    {
        state.PauseTiming();
        image = {};
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        image = LAFs::embeddedImage (name);
        benchmark::DoNotOptimize (image.getWidth());
    }

    state.SetLabel (name);
    state.counters["embedded_bytes"] = embeddedBytes (name);
    state.counters["decoded_bytes"] = decodedBytes (image);
}

// One tick of each reel timer as the message thread runs it: the left reel's area repainted (the deck
// and lamps under it, the reels, the head block over it), then the right reel's and the head roller's.
// Steady: the frames were shown before. First shown: a new deck, whose strips have decoded nothing,
// so every frame the ticks draw is decoded for them.
void paintReelTicks (FXGUI& deck, juce::Image& canvas, float scale)
{
    const auto paintArea = [&] (juce::Rectangle<float> design)
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion ((design * scale).toNearestInt());
        deck.paintEntireComponent (g, true);
    };

    deck.getAnimation().timerCallback (TapeFXAnimation::leftReelTimer);
    paintArea ({ 97.0f, 110.0f, 604.0f, 342.0f });
    deck.getAnimation().timerCallback (TapeFXAnimation::rightReelTimer);
    paintArea ({ 868.0f, 110.0f, 605.0f, 342.0f });
    paintArea ({ 709.0f, 387.0f, 150.0f, 201.0f });
}

void reelTicks (benchmark::State& state, bool firstShown)
{
    const auto width = (int) state.range (0);
    PluginProcessor processor;
    processor.isPlaying = true;
    auto deck = std::make_unique<FXGUI> (processor);
    juce::Image canvas (juce::Image::ARGB, width, width * 660 / 1568, true);

    for (auto _ : state)
    {
        if (firstShown)
        {
            state.PauseTiming();
            deck.reset();
            deck = std::make_unique<FXGUI> (processor);
            deck->setSize (width, width * 660 / 1568);
            state.ResumeTiming();
        }
        else if (deck->getWidth() != width)
        {
            deck->setSize (width, width * 660 / 1568);
        }

        paintReelTicks (*deck, canvas, (float) width / 1568.0f);
    }
}

// The left reel's tick alone, its frames shown before.
void paintLeftReelTick (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    PluginProcessor processor;
    processor.isPlaying = true;
    FXGUI deck (processor);
    deck.setSize (width, width * 660 / 1568);
    juce::Image canvas (juce::Image::ARGB, deck.getWidth(), deck.getHeight(), true);
    const auto area = juce::Rectangle<float> (97.0f, 110.0f, 604.0f, 342.0f) * ((float) width / 1568.0f);

    for (auto _ : state)
    {
        deck.getAnimation().timerCallback (TapeFXAnimation::leftReelTimer);
        juce::Graphics g (canvas);
        g.reduceClipRegion (area.toNearestInt());
        deck.paintEntireComponent (g, true);
    }
}

void reelTicksSteady (benchmark::State& state) { reelTicks (state, false); }
void reelTicksFirstShown (benchmark::State& state) { reelTicks (state, true); }
} // namespace

BENCHMARK (paintLeftReelTick)->Arg (784)->Arg (1568)->Unit (benchmark::kMicrosecond);
BENCHMARK (reelTicksSteady)->Arg (784)->Arg (1568)->Unit (benchmark::kMicrosecond);
BENCHMARK (reelTicksFirstShown)->Arg (784)->Arg (1568)->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeDeckPicture)->DenseRange (0, (int) std::size (deckPictures) - 1)->Unit (benchmark::kMillisecond);
