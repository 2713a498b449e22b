#include "ImageTable.h"

#include "Artwork.h"

namespace
{
const juce::Colour silverLight { 0xffd4d6d8 };
const juce::Colour silverDark { 0xffb9bcc0 };
const juce::Colour charcoal { 0xff1b1c1e };
const juce::Colour charcoalLight { 0xff2c2d30 };
const juce::Colour tapeBrown { 0xff3b2a20 };
const juce::Colour bevel { 0xff505256 };

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f };
}

// One of the reel's three windows: a ring sector between two radii, with rounded ends.
juce::Path reelWindow (juce::Point<float> centre, float inner, float outer, float middleAngle, float halfSpan)
{
    juce::Path sector;
    sector.addPieSegment (circle (centre, outer), middleAngle - halfSpan, middleAngle + halfSpan, inner / outer);
    return sector.createPathWithRoundedCorners ((outer - inner) * 0.18f);
}

// Brushed aluminium inside the given outline: a soft vertical gradient with a fine grain that
// changes from row to row only.
void brushedMetal (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<float> bounds)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (outline);
    g.setGradientFill (juce::ColourGradient (silverLight, 0.0f, bounds.getY(), silverDark, 0.0f, bounds.getBottom(), false));
    g.fillRect (bounds);

    juce::Random grain (407);

    for (auto y = (int) bounds.getY(); y < (int) bounds.getBottom(); ++y)
    {
        g.setColour ((grain.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (grain.nextFloat() * 0.06f));
        g.fillRect (bounds.getX(), (float) y, bounds.getWidth(), 1.0f);
    }
}

// A stylised open reel seen from the front, with the product's "K407" on a dark plate below its hub.
void logo (juce::Graphics& g, juce::Rectangle<float> frame, const juce::Font& font)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto size = juce::jmin (frame.getWidth(), frame.getHeight());
    const auto centre = frame.getCentre().translated (0.0f, -size * 0.04f);
    const auto flange = size * 0.44f;
    const auto hub = size * 0.12f;
    const auto windowInner = size * 0.17f;
    const auto windowOuter = size * 0.38f;

    // Shadow and dark rim.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (circle (centre.translated (0.0f, size * 0.012f), flange + size * 0.012f));
    g.setColour (charcoal);
    g.fillEllipse (circle (centre, flange + size * 0.008f));

    // The flange with its three windows cut out.
    juce::Path plate;
    plate.addEllipse (circle (centre, flange));
    plate.setUsingNonZeroWinding (false);

    for (int i = 0; i < 3; ++i)
        plate.addPath (reelWindow (centre, windowInner, windowOuter, (float) i * 2.0f * pi / 3.0f, pi / 4.2f));

    // Through the windows: the wound tape pack, a brown ring with faint layers, over the dark back.
    g.setColour (charcoalLight);
    g.fillEllipse (circle (centre, flange - 2.0f));
    g.setGradientFill (juce::ColourGradient (tapeBrown.brighter (0.25f), centre.x, centre.y - flange, tapeBrown.darker (0.4f),
                                             centre.x, centre.y + flange, false));
    g.fillEllipse (circle (centre, windowOuter * 0.93f));
    g.setColour (juce::Colours::black.withAlpha (0.18f));

    for (auto r = hub * 1.3f; r < windowOuter * 0.93f; r += size * 0.018f)
        g.drawEllipse (circle (centre, r), 1.0f);

    g.setColour (charcoalLight);
    g.fillEllipse (circle (centre, hub * 1.3f));

    brushedMetal (g, plate, circle (centre, flange));
    g.setColour (bevel);
    g.strokePath (plate, juce::PathStrokeType (size * 0.006f));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawEllipse (circle (centre, flange - size * 0.012f), size * 0.004f);

    // Hub: a silver disc with three drive notches and the spindle hole.
    juce::Path hubPlate;
    hubPlate.addEllipse (circle (centre, hub));
    hubPlate.setUsingNonZeroWinding (false);

    for (int i = 0; i < 3; ++i)
    {
        const auto angle = pi / 3.0f + (float) i * 2.0f * pi / 3.0f;
        juce::Path notch;
        notch.addRoundedRectangle (-hub * 0.13f, -hub * 0.62f, hub * 0.26f, hub * 0.34f, hub * 0.06f);
        notch.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
        hubPlate.addPath (notch);
    }

    hubPlate.addEllipse (circle (centre, hub * 0.26f));
    brushedMetal (g, hubPlate, circle (centre, hub));
    g.setColour (bevel);
    g.strokePath (hubPlate, juce::PathStrokeType (size * 0.005f));

    // Three screw heads on the flange, between the windows.
    for (int i = 0; i < 3; ++i)
    {
        const auto angle = pi / 3.0f + (float) i * 2.0f * pi / 3.0f;
        const auto at = centre.getPointOnCircumference (size * 0.3f, angle);
        const auto head = circle (at, size * 0.016f);
        g.setGradientFill (juce::ColourGradient (silverLight, head.getX(), head.getY(), bevel, head.getRight(), head.getBottom(), false));
        g.fillEllipse (head);
        g.setColour (charcoal);
        g.drawEllipse (head, 1.0f);
        g.drawLine (juce::Line<float> (at.getPointOnCircumference (size * 0.011f, angle + 0.6f),
                                       at.getPointOnCircumference (size * 0.011f, angle + 0.6f + pi)),
                    size * 0.004f);
    }

    // The name plate, dark with a gold hairline, across the reel's lower edge.
    const auto plateArea = juce::Rectangle<float> (size * 0.56f, size * 0.17f).withCentre ({ frame.getCentreX(), frame.getY() + size * 0.86f });
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (plateArea.translated (0.0f, size * 0.008f), size * 0.03f);
    g.setColour (charcoal);
    g.fillRoundedRectangle (plateArea, size * 0.03f);
    g.setColour (artwork::colours::gold);
    g.drawRoundedRectangle (plateArea.reduced (size * 0.012f), size * 0.022f, size * 0.004f);
    artwork::caption (g, plateArea.reduced (size * 0.02f), font.withHeight (plateArea.getHeight() * 0.62f).withExtraKerningFactor (0.06f),
                      "K407", artwork::colours::gold);
}
} // namespace

std::vector<GeneratedImage> aboutImages (const juce::Font& font)
{
    return { { "about_logo.png", 512, 512, 1, [font] (juce::Graphics& g, juce::Rectangle<float> frame, int) { logo (g, frame, font); } } };
}
