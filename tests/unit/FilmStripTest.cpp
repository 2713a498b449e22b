#include "gui/EmbeddedImages.h"
#include "support/EditorFixture.h"
#include "support/ImageComparison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <vector>

namespace
{
struct Strip
{
    const char* name;
    int frameCount;
};

// Every film strip the editor draws a frame at a time; the reels first, so that their frames are kept
// in their compact form before the knobs' frames reach the memory bound.
const Strip strips[] = {
    { "deck_reels_left_456.png", 90 }, { "deck_reels_left_900.png", 90 }, { "deck_reels_right_456.png", 60 },
    { "deck_reels_right_900.png", 60 }, { "deck_roller.png", 90 },      { "meter_needle_in.png", 140 },
    { "meter_needle_out.png", 140 },   { "slider_style_1.png", 151 },   { "slider_style_2.png", 151 },
    { "slider_style_3.png", 151 },     { "slider_style_4.png", 135 },   { "slider_style_9.png", 140 },
    { "slider_style_10.png", 121 },    { "slider_style_11.png", 121 },  { "slider_style_23.png", 121 },
    { "slider_style_24.png", 121 },    { "slider_style_25.png", 121 },  { "slider_style_26.png", 121 },
};

// The strip as the resource generator drew it, decoded from its own PNG file, not from what is embedded.
juce::Image drawnStrip (const char* name)
{
    return juce::ImageFileFormat::loadFrom (juce::File (K407_RESOURCE_FOLDER).getChildFile (name));
}

// The same format, size and bytes of every pixel.
bool identical (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < first.height; ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), (size_t) (first.pixelStride * first.width)) != 0)
            return false;

    return true;
}

// Each frame is asked for twice: first decoded, then from what the strip kept (or decoded again
// where nothing more may be kept). All strips in one process, so the memory bound is reached too.
TEST (FilmStripTest, EveryFrameOfEveryStripIsThePixelsOfThatFrameOfTheDrawnStrip)
{
    std::vector<LAFs::FilmStrip> alive;

    for (const auto& strip : strips)
    {
        SCOPED_TRACE (strip.name);
        const auto drawn = drawnStrip (strip.name);
        ASSERT_TRUE (drawn.isValid());
        EXPECT_TRUE (identical (LAFs::embeddedImage (strip.name), drawn));

        const LAFs::FilmStrip frames (strip.name, strip.frameCount);
        ASSERT_EQ (frames.size(), strip.frameCount);
        EXPECT_FALSE (frames[-1].isValid());
        EXPECT_FALSE (frames[strip.frameCount].isValid());

        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < strip.frameCount; ++i)
                ASSERT_TRUE (identical (frames[i], stripFrame (drawn, strip.frameCount, i))) << "frame " << i << ", pass " << pass;

        alive.push_back (frames);
    }

    EXPECT_GT (LAFs::FilmStrip::decodedBytes(), 0u);
    // Kept frames stay within the bound; each compact strip adds the one frame it expands into.
    EXPECT_LE (LAFs::FilmStrip::decodedBytes(), LAFs::FilmStrip::decodedBytesLimit() + 4 * 604 * 342 * 3 + 4096);
}

TEST (FilmStripTest, StripsOfOneNameShareTheirFramesAndGiveThemBackWhenTheLastGoes)
{
    const auto before = LAFs::FilmStrip::decodedBytes();
    {
        const LAFs::FilmStrip first ("deck_roller.png", 90);
        const auto frame = first[7];
        const auto afterOne = LAFs::FilmStrip::decodedBytes();
        EXPECT_GT (afterOne, before);

        const LAFs::FilmStrip second ("deck_roller.png", 90);
        EXPECT_TRUE (identical (second[7], frame));
        EXPECT_EQ (LAFs::FilmStrip::decodedBytes(), afterOne);
    }
    EXPECT_EQ (LAFs::FilmStrip::decodedBytes(), before);
}

TEST (FilmStripTest, AStripThatIsNotPackedIsCutFromItsImage)
{
    const LAFs::FilmStrip lever ("slider_style_21.png", 2);
    const auto image = LAFs::embeddedImage ("slider_style_21.png");
    EXPECT_TRUE (identical (lever[1], stripFrame (image, 2, 1)));
    EXPECT_FALSE (LAFs::FilmStrip ("no_such_strip.png", 4)[0].isValid());
}

// What the images of one editor take while it is opened, shows the deck playing through whole turns
// of both tape formulas' reels, and after the formula change.
TEST (FilmStripTest, AnEditorPlayingBothFormulasHoldsLittleDecodedImageMemory)
{
    constexpr double megabyte = 1024.0 * 1024.0;
    juce::ImageCache::releaseUnusedImages();
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    editor.setSize (1568, 1260);
    juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    const auto paint = [&]
    {
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, true);
    };

    paint();
    const auto opened = LAFs::decodedImageBytes() / megabyte;
    EXPECT_LT (opened, 60.0);

    auto& deck = editor.getContent().deckPanel;
    auto& animation = deck.getAnimation();
    juce::Image deckCanvas (juce::Image::ARGB, deck.getWidth(), deck.getHeight(), true);
    const auto playTurns = [&]
    {
        for (int tick = 0; tick < 200; ++tick)
        {
            animation.timerCallback (TapeFXAnimation::transportTimer);
            animation.timerCallback (TapeFXAnimation::leftReelTimer);
            animation.timerCallback (TapeFXAnimation::rightReelTimer);
            animation.timerCallback (TapeFXAnimation::fadeTimer);
            juce::Graphics g (deckCanvas);
            deck.paintEntireComponent (g, true);
        }
    };

    fixture.processor.isPlaying = true;
    playTurns();
    const auto playing = LAFs::decodedImageBytes() / megabyte;

    fixture.processor.formulaValue = 1.0f;
    playTurns();
    paint();
    const auto bothFormulas = LAFs::decodedImageBytes() / megabyte;

    std::cout << "decoded images, MB: opened " << opened << ", playing " << playing << ", both formulas " << bothFormulas << "\n";
    EXPECT_GT (playing, opened);
    EXPECT_GT (bothFormulas, playing);
    EXPECT_LE (bothFormulas, 120.0);
}
} // namespace
