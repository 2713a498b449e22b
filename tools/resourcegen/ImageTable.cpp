#include "ImageTable.h"

#include "Artwork.h"

namespace
{
using namespace artwork;

juce::String styleName (int style, const char* suffix = "")
{
    return "button_style_" + juce::String (style) + suffix + ".png";
}

// A two-frame off/on image whose frames differ only in colour.
GeneratedImage twoColour (int style, int width, int height, juce::Colour off, juce::Colour on,
                          std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)> symbol)
{
    return { styleName (style), width, height, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             { symbol (g, frame, index == 0 ? off : on); } };
}

// Lamps fill the frame's left part; a wide frame keeps the rest free for the caption the panel draws.
GeneratedImage lamps (juce::String name, int width, int height, std::vector<juce::Colour> colours)
{
    return { std::move (name), width, height, (int) colours.size(), [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             {
                 const auto radius = frame.getHeight() * 0.32f;
                 const auto centre = width > 150 ? juce::Point<float> (frame.getX() + frame.getHeight() * 0.6f, frame.getCentreY())
                                                 : frame.getCentre();
                 roundLamp (g, centre, radius, colours[(size_t) index]);
             } };
}

GeneratedImage captions (int style, int width, int height, const juce::Font& font, juce::StringArray texts, std::vector<juce::Colour> colours)
{
    return { styleName (style), width, height, texts.size(), [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             { caption (g, frame, font.withHeight (frame.getHeight() * 0.5f), texts[index], colours[(size_t) index]); } };
}

GeneratedImage abLetters (const juce::Font& font)
{
    return { styleName (19), 96, 76, 2, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
             {
                 const auto letters = font.withHeight (frame.getHeight() * 0.7f);
                 caption (g, frame.withTrimmedRight (frame.getWidth() * 0.5f), letters, "A", index == 0 ? colours::gold : colours::grey);
                 caption (g, frame.withTrimmedLeft (frame.getWidth() * 0.5f), letters, "B", index == 1 ? colours::gold : colours::grey);
             } };
}
} // namespace

std::vector<GeneratedImage> buttonImages (const juce::Font& font)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto pointingArrow = [] (float angle) { return [angle] (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour c) { arrow (g, a, angle, c); }; };
    const auto pointing = [] (float offAngle, float onAngle)
    {
        return [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index) { doubleArrow (g, frame, index == 0 ? offAngle : onAngle, colours::gold); };
    };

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
        captions (48, 50, 70, font, { "IN", "OUT" }, { colours::grey, colours::gold }),
        twoColour (51, 102, 204, colours::dimViolet, colours::brightViolet, squareLamp),
    };
}
