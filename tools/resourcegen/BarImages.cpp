#include "ImageTable.h"

#include "Artwork.h"

// The lower effects bar's background: a brushed-aluminium plate between dark cheeks, three section
// panels with their captions on dark strips behind the section switches, and an engraved caption
// at every control. Positions are the bar's design rectangles (1568 x 354).
namespace
{
using namespace artwork;

constexpr int barWidth = 1568;
constexpr int barHeight = 354;

const juce::Rectangle<float> plate { 78.0f, 0.0f, 1412.0f, 311.0f };

const juce::Colour charcoal { 0xff1b1c1e };
const juce::Colour charcoalLight { 0xff2c2d30 };
const juce::Colour engraving { 0xff35373a };

// Per-row brightness steps over a soft vertical gradient; constant along each row.
void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Random grain (407);
    const auto top = juce::Colour (0xffd4d6d8);
    const auto bottom = juce::Colour (0xffb9bcc0);

    for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
    {
        const auto position = ((float) y - area.getY()) / area.getHeight();
        const auto shade = top.interpolatedWith (bottom, position);
        const auto variation = (grain.nextFloat() - 0.5f) * 0.06f;
        g.setColour (variation > 0.0f ? shade.brighter (variation) : shade.darker (-variation));
        g.fillRect (area.getX(), (float) y, area.getWidth(), 1.0f);
    }
}

void bevel (juce::Graphics& g, juce::Rectangle<float> area, bool raised)
{
    const auto light = juce::Colours::white.withAlpha (0.55f);
    const auto dark = juce::Colours::black.withAlpha (0.45f);
    g.setColour (raised ? light : dark);
    g.fillRect (area.getX(), area.getY(), area.getWidth(), 1.5f);
    g.fillRect (area.getX(), area.getY(), 1.5f, area.getHeight());
    g.setColour (raised ? dark : light);
    g.fillRect (area.getX(), area.getBottom() - 1.5f, area.getWidth(), 1.5f);
    g.fillRect (area.getRight() - 1.5f, area.getY(), 1.5f, area.getHeight());
}

void screw (juce::Graphics& g, juce::Point<float> centre)
{
    const auto head = juce::Rectangle<float> (16.0f, 16.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.expanded (1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe4e6e8), head.getX(), head.getY(), juce::Colour (0xff7c7f84),
                                             head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    g.setColour (juce::Colour (0xff3a3b3e));
    g.drawLine (juce::Line<float> (centre.translated (-5.5f, 3.0f), centre.translated (5.5f, -3.0f)), 2.0f);
}

// Dark text cut into the metal, with a lighter lip under each stroke.
void engrave (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text,
              juce::Justification justification = juce::Justification::centred)
{
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawText (text, area.translated (0.0f, 1.2f), justification, false);
    g.setColour (engraving);
    g.drawText (text, area, justification, false);
}

// A dark strip behind a section switch: the lamp sits at its left, the caption follows in gold.
void sectionStrip (juce::Graphics& g, juce::Rectangle<float> switchBox, const juce::Font& font, const juce::String& text)
{
    const auto strip = switchBox.expanded (4.0f, 4.0f);
    g.setColour (charcoal);
    g.fillRoundedRectangle (strip, 5.0f);
    bevel (g, strip, false);
    const auto captionArea = switchBox.withTrimmedLeft (switchBox.getHeight() * 1.25f).withTrimmedRight (6.0f);
    g.setColour (colours::gold);
    g.setFont (font);
    g.drawFittedText (text, captionArea.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
}

void sectionPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::black.withAlpha (0.05f));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawRoundedRectangle (area, 8.0f, 1.5f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawRoundedRectangle (area.translated (1.0f, 1.5f), 8.0f, 1.0f);
}

// A dark ring under a knob's face, so each knob sits in a machined recess.
void knobWell (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    const auto well = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8e9196), well.getX(), well.getY(), juce::Colour (0xffe2e4e6),
                                             well.getRight(), well.getBottom(), false));
    g.fillEllipse (well);
}

void paintBackground (juce::Graphics& g, const juce::Font& font)
{
    g.fillAll (charcoal);

    // Cheeks and foot strip.
    g.setGradientFill (juce::ColourGradient (charcoalLight, 0.0f, 0.0f, charcoal, 0.0f, (float) barHeight, false));
    g.fillRect (0.0f, 0.0f, (float) barWidth, (float) barHeight);
    g.setColour (juce::Colours::black);
    g.fillRect (0.0f, 0.0f, (float) barWidth, 2.0f);

    brushedMetal (g, plate);
    bevel (g, plate, true);

    for (const auto& corner : { plate.getTopLeft().translated (14.0f, 20.0f), plate.getTopRight().translated (-14.0f, 20.0f),
                                plate.getBottomLeft().translated (14.0f, -20.0f), plate.getBottomRight().translated (-14.0f, -20.0f) })
        screw (g, corner);

    sectionPanel (g, { 110.0f, 30.0f, 160.0f, 270.0f });
    sectionPanel (g, { 282.0f, 30.0f, 440.0f, 270.0f });
    sectionPanel (g, { 734.0f, 30.0f, 730.0f, 270.0f });

    const auto sectionFont = font.withHeight (23.0f).withExtraKerningFactor (0.08f);
    sectionStrip (g, { 138.0f, 48.0f, 120.0f, 35.0f }, sectionFont, "LO-FI");
    sectionStrip (g, { 407.0f, 48.0f, 200.0f, 35.0f }, sectionFont, "MODULATION");
    sectionStrip (g, { 1054.0f, 48.0f, 200.0f, 35.0f }, sectionFont, "TAPE DELAY");

    // Knobs draw as wide as their box, from its top.
    for (const auto& [x, width] : { std::pair<float, float> { 148.0f, 90.0f }, { 440.0f, 90.0f }, { 615.0f, 90.0f },
                                    { 877.0f, 89.0f }, { 1034.0f, 89.0f }, { 1189.0f, 91.0f } })
        knobWell (g, { x + width * 0.5f, 155.0f + width * 0.5f }, width * 0.96f);

    for (const auto x : { 894.0f, 1399.0f })
        knobWell (g, { x, 65.0f }, 40.0f);

    // A machined plate under the mode lever, whose image stands in the middle of its box.
    const auto leverPlate = juce::Rectangle<float> (30.0f, 44.0f).withCentre ({ 578.75f, 205.0f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8e9196), leverPlate.getX(), leverPlate.getY(), juce::Colour (0xffe2e4e6),
                                             leverPlate.getRight(), leverPlate.getBottom(), false));
    g.fillRoundedRectangle (leverPlate, 8.0f);

    const auto captionFont = font.withHeight (20.0f).withExtraKerningFactor (0.06f);
    const auto captionAbove = [&] (float x, float width, const juce::String& text)
    { engrave (g, { x - 10.0f, 124.0f, width + 20.0f, 26.0f }, captionFont, text); };

    captionAbove (148.0f, 90.0f, "RANGE");
    captionAbove (440.0f, 90.0f, "WOW");
    captionAbove (615.0f, 90.0f, "FLUTTER");
    captionAbove (292.0f, 102.0f, "FLANGE");
    captionAbove (877.0f, 89.0f, "FEEDBACK");
    captionAbove (1034.0f, 89.0f, "OFFSET");
    captionAbove (1189.0f, 91.0f, "BLEND");
    engrave (g, { 1350.0f, 124.0f, 120.0f, 26.0f }, captionFont, "RATE", juce::Justification::centredLeft);
    engrave (g, { 838.0f, 52.0f, 34.0f, 26.0f }, captionFont, "HP", juce::Justification::centredLeft);
    engrave (g, { 1343.0f, 52.0f, 34.0f, 26.0f }, captionFont, "LP", juce::Justification::centredLeft);

    // The mode lever's two positions: the upper click area selects Slow, the lower Fast.
    const auto leverFont = font.withHeight (17.0f).withExtraKerningFactor (0.06f);
    engrave (g, { 540.0f, 155.0f, 67.5f, 26.0f }, leverFont, "SLOW");
    engrave (g, { 540.0f, 226.0f, 67.5f, 26.0f }, leverFont, "FAST");

    // The tape delay's three speeds, beside the lamps of the rate row (top lamp: the slowest).
    const auto speedFont = font.withHeight (18.0f);
    const juce::StringArray speeds { "7.5 IPS", "15 IPS", "30 IPS" };

    for (int i = 0; i < speeds.size(); ++i)
        engrave (g, { 1398.0f, 148.0f + 40.0f * (float) i, 90.0f, 40.0f }, speedFont, speeds[i], juce::Justification::centredLeft);
}
} // namespace

std::vector<GeneratedImage> barImages (const juce::Font& font)
{
    return {
        { "lower_bar_background.png", barWidth, barHeight, 1, [=] (juce::Graphics& g, juce::Rectangle<float>, int) { paintBackground (g, font); } },
    };
}
