/*
 * Lists the button and slider images, each as a file name, a size, a frame count and a callback
 * that paints the frame with a given index. Small builder functions cover recurring patterns such
 * as two colours, lamps and turning knobs; other entries bring their own callback. buttonImages
 * and sliderImages return these lists without painting, which happens when a callback receives its
 * frame rectangle. Heights are for the whole strip, so one frame's height is that figure divided
 * by the frame count.
 */
#include "ImageTable.h"

#include "Artwork.h"

namespace
{
using namespace artwork;

juce::String styleName (int style, const char* suffix = "")
{
    // Style 2 with the suffix "_zero" gives button_style_2_zero.png, and without one
    // button_style_2.png.
    return "button_style_" + juce::String (style) + suffix + ".png";
}

// A two-frame off/on image whose frames differ only in colour.
GeneratedImage twoColour (int style, int width, int height, juce::Colour off, juce::Colour on,
                          std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)> symbol)
{
    // Index 0 is off and 1 is on. Capturing by value keeps the symbol and both colours inside the
    // returned image. A 64 x 128 entry gets two 64 x 64 frames.
    return { styleName (style), width, height, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             { symbol (g, frame, index == 0 ? off : on); } };
}

// Lamps fill the frame's left part; a wide frame keeps the rest free for the caption the panel draws.
GeneratedImage lamps (juce::String name, int width, int height, std::vector<juce::Colour> colours)
{
    // The vector's length sets the frame count and its order decides which index shows which
    // colour.
    return { std::move (name), width, height, (int) colours.size(), [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             {
                 const auto radius = frame.getHeight() * 0.32f;
                 // The test uses the image's full width. With 35-pixel frames, a 200-wide lamp is
                 // centred at x = 21 and a 120-wide one at x = 60, both with a radius of 11.2.
                 const auto centre = width > 150 ? juce::Point<float> (frame.getX() + frame.getHeight() * 0.6f, frame.getCentreY())
                                                 : frame.getCentre();
                 roundLamp (g, centre, radius, colours[(size_t) index]);
             } };
}

GeneratedImage captions (int style, int width, int height, const juce::Font& font, juce::StringArray texts, std::vector<juce::Colour> colours)
{
    // The texts set the frame count, and the colours are indexed without a bounds check, so there
    // must be at least as many colours as texts. Style 20 has 152 / 4 = 38-pixel frames and so
    // 19-pixel letters.
    return { styleName (style), width, height, texts.size(), [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             { caption (g, frame, font.withHeight (frame.getHeight() * 0.5f), texts[index], colours[(size_t) index]); } };
}

juce::String sliderName (int style, const char* suffix = "")
{
    // Buttons and sliders are numbered separately and both have a style 2 and 3; the prefix keeps
    // their file names apart.
    return "slider_style_" + juce::String (style) + suffix + ".png";
}

// A knob whose pointer sweeps from -135 to +135 degrees over the frames.
GeneratedImage knobStrip (int style, int width, int height, int frameCount, juce::Colour pointer)
{
    return { sliderName (style), width, height, frameCount, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             {
                 constexpr auto sweep = juce::MathConstants<float>::pi * 1.5f;
                 // Needs at least two frames, or the division is by zero. With 151 frames a step
                 // is 1.8 degrees and frame 75 is upright; with 121 it is 2.25 degrees and frame
                 // 60. With 140 frames, upright falls between 69 and 70.
                 knob (g, frame, -sweep * 0.5f + sweep * (float) index / (float) (frameCount - 1), pointer);
             } };
}

// The unselected face over the selected face of one button of a two-button switch.
GeneratedImage buttonPair (juce::String name, int width, int height, const juce::Font& font, juce::String text)
{
    // Index 0 is the grey face and 1 the gold. The two buttons of a switch are separate images, so
    // their widths may differ, as with 101 and 102.
    return { std::move (name), width, height, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             { captionButton (g, frame, font, text, index == 0 ? colours::grey : colours::gold); } };
}

GeneratedImage abLetters (const juce::Font& font)
{
    return { styleName (19), 96, 76, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             {
                 const auto letters = font.withHeight (frame.getHeight() * 0.7f);
                 // Both letters appear in both frames; the index only moves the gold from A to B.
                 // Each letter has half the width, 48 of 96 pixels.
                 caption (g, frame.withTrimmedRight (frame.getWidth() * 0.5f), letters, "A", index == 0 ? colours::gold : colours::grey);
                 caption (g, frame.withTrimmedLeft (frame.getWidth() * 0.5f), letters, "B", index == 1 ? colours::gold : colours::grey);
             } };
}
} // namespace

std::vector<GeneratedImage> buttonImages (const juce::Font& font)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    // Takes an angle and returns a painter with the signature twoColour expects. The angle is
    // captured by value because the painter outlives this call.
    const auto pointingArrow = [] (float angle) { return [angle] (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour c) { arrow (g, a, angle, c); }; };
    // For frames that differ in direction and not in colour, which twoColour cannot express.
    // Styles 46 and 47 pass the same two angles in opposite order.
    const auto pointing = [] (float offAngle, float onAngle)
    {
        return [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index) { doubleArrow (g, frame, index == 0 ? offAngle : onAngle, colours::gold); };
    };

    // Frame order is part of each entry's meaning. In style 20, indices 0 and 1 are "A>B" in grey
    // and gold, and 2 and 3 are "B>A" in grey and gold.
    return {
        lamps (styleName (2), 120, 70, { colours::red, colours::green }),
        lamps (styleName (2, "_zero"), 120, 35, { colours::amber }),
        lamps (styleName (2, "_dark"), 120, 35, { colours::darkLamp }),
        lamps (styleName (3), 200, 70, { colours::red, colours::green }),
        lamps (styleName (3, "_dark"), 200, 35, { colours::darkLamp }),
        twoColour (5, 60, 76, colours::grey, colours::red, powerSymbol),
        twoColour (6, 58, 76, colours::grey, colours::gold, polaritySymbol),
        twoColour (17, 64, 128, colours::darkLamp, colours::red, squareLamp),
        { styleName (18), 70, 144, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
          { arrow (g, frame, index == 0 ? 0.0f : pi, colours::white); } },
        abLetters (font),
        captions (20, 64, 152, font, { "A>B", "A>B", "B>A", "B>A" }, { colours::grey, colours::gold, colours::grey, colours::gold }),
        twoColour (21, 46, 76, colours::grey, colours::gold, menuSymbol),
        twoColour (25, 70, 76, colours::grey, colours::gold, [] (auto& g, auto a, auto c) { saveSymbol (g, a, c, false); }),
        twoColour (26, 70, 76, colours::grey, colours::gold, [] (auto& g, auto a, auto c) { saveSymbol (g, a, c, true); }),
        twoColour (27, 22, 76, colours::grey, colours::gold, pointingArrow (-pi * 0.5f)),
        twoColour (28, 22, 76, colours::grey, colours::gold, pointingArrow (pi * 0.5f)),
        twoColour (29, 50, 48, colours::grey, colours::gold, sizeSymbol),
        twoColour (33, 66, 80, colours::white, colours::gold, chainLink),
        { styleName (46), 33, 52, 2, pointing (pi, 0.0f) },
        { styleName (47), 33, 52, 2, pointing (0.0f, pi) },
        // The meters' input/output option, shown about a quarter of its size in the default window.
        { styleName (48), 50, 70, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
          {
              // Each frame is 35 pixels high: 4.2 are trimmed from top and bottom, and the letters
              // are 21 high.
              smallCaption (g, frame.reduced (1.0f, frame.getHeight() * 0.12f), font.withHeight (frame.getHeight() * 0.6f),
                            index == 0 ? "IN" : "OUT", index == 0 ? juce::Colour (0xff4a4842) : juce::Colour (0xffa86e08));
          } },
        twoColour (51, 102, 204, colours::dimViolet, colours::brightViolet, squareLamp),
    };
}

std::vector<GeneratedImage> sliderImages (const juce::Font& font)
{
    // Each height must divide evenly by its frame count: 22801 / 151 = 151, 24311 / 151 = 161,
    // 10890 / 121 = 90. The bar display's divisor of 134 is its 135 frames less one, so the last
    // frame gets exactly 1; a new count there needs a new divisor. The slide switch has three
    // 38-pixel frames, and the 3 passed to slideSwitch repeats that count.
    return {
        knobStrip (1, 151, 22801, 151, colours::white),
        knobStrip (2, 160, 24311, 151, colours::gold),
        knobStrip (3, 160, 24311, 151, colours::white),
        { sliderName (4), 134, 4590, 135, [] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
          { barDisplay (g, frame, (float) index / 134.0f, colours::gold); } },
        knobStrip (9, 34, 4760, 140, colours::white),
        { sliderName (9, "_zero"), 34, 34, 1, [] (juce::Graphics& g, juce::Rectangle<float> frame, int) { zeroMarker (g, frame); } },
        knobStrip (10, 93, 11011, 121, colours::white),
        knobStrip (11, 92, 10890, 121, colours::white),
        lamps (sliderName (14), 200, 70, { colours::red, colours::green }),
        lamps (sliderName (14, "_dark"), 200, 35, { colours::darkLamp }),
        buttonPair (sliderName (18, "_first"), 118, 186, font, "TAPE"),
        buttonPair (sliderName (18, "_second"), 118, 186, font, "THRU"),
        buttonPair (sliderName (19, "_first"), 101, 202, font, "15"),
        buttonPair (sliderName (19, "_second"), 102, 202, font, "30"),
        // Captions follow the formula parameter's value texts: value 0 reads "456".
        buttonPair (sliderName (20, "_first"), 101, 202, font, "456"),
        buttonPair (sliderName (20, "_second"), 102, 202, font, "900"),
        // The shelf-position lever points up at 1 ("PRE", above it) and down at 0 ("POST").
        { sliderName (21), 29, 72, 2, [] (juce::Graphics& g, juce::Rectangle<float> frame, int index) { lever (g, frame, index == 1); } },
        knobStrip (23, 91, 10890, 121, colours::white),
        knobStrip (24, 90, 10890, 121, colours::white),
        knobStrip (25, 89, 10890, 121, colours::white),
        knobStrip (26, 91, 10890, 121, colours::white),
        // The modulation mode lever points up at 1 ("Slow"), towards the upper of its two click areas.
        { sliderName (27), 28, 72, 2, [] (juce::Graphics& g, juce::Rectangle<float> frame, int index) { lever (g, frame, index == 1); } },
        { sliderName (28), 58, 114, 3, [] (juce::Graphics& g, juce::Rectangle<float> frame, int index) { slideSwitch (g, frame, index, 3); } },
    };
}
