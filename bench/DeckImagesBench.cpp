#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"
#include "gui/FXGUI.h"

#include <K407Resources.h>
#include <benchmark/benchmark.h>

// What the tape deck's pictures cost: their embedded size, the memory they take once decoded and
// the time to decode them (the reel strips dominate; the editor decodes each once per process
// through the image cache), and what one reel tick costs to paint at both window widths.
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

struct Embedded
{
    const void* data = nullptr;
    int size = 0;
};

Embedded embedded (const juce::String& fileName)
{
    for (int i = 0; i < K407Resources::namedResourceListSize; ++i)
        if (fileName == K407Resources::originalFilenames[i])
        {
            Embedded found;
            found.data = K407Resources::getNamedResource (K407Resources::namedResourceList[i], found.size);
            return found;
        }

    return {};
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
    const auto source = embedded (name);
    juce::Image image;

    for (auto _ : state)
    {
        image = juce::ImageFileFormat::loadFrom (source.data, (size_t) source.size);
        benchmark::DoNotOptimize (image.getWidth());
    }

    state.SetLabel (name);
    state.counters["embedded_bytes"] = source.size;
    state.counters["decoded_bytes"] = decodedBytes (image);
}

// Everything the deck panel loads when the first editor of a process opens, through the cache.
void loadAllDeckPictures (benchmark::State& state)
{
    double embeddedTotal = 0.0, decodedTotal = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        embeddedTotal = decodedTotal = 0.0;
        state.ResumeTiming();

        for (const auto* name : deckPictures)
        {
            const auto image = LAFs::embeddedImage (name);
            embeddedTotal += embedded (name).size;
            decodedTotal += decodedBytes (image);
        }
    }

    juce::ImageCache::releaseUnusedImages();
    state.counters["embedded_bytes"] = embeddedTotal;
    state.counters["decoded_bytes"] = decodedTotal;
}

// One left-reel tick repaints the left reel's area: the deck and lamps under it, the reels, the head
// block and roller over it.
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
} // namespace

BENCHMARK (paintLeftReelTick)->Arg (784)->Arg (1568)->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeDeckPicture)->DenseRange (0, (int) std::size (deckPictures) - 1)->Unit (benchmark::kMillisecond);
BENCHMARK (loadAllDeckPictures)->Unit (benchmark::kMillisecond)->Iterations (3);
