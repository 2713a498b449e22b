/*
 * Draws lamps, symbols, captions and controls from plain vector shapes whose sizes are fractions
 * of the given area or radius, so a drawing scales to any frame size. Most fit themselves into a
 * centred square first, which keeps their proportions in oblong frames. Shapes are painted from
 * back to front, so the order of the fills matters. Nothing is kept between calls, but the
 * graphics context is left with the last colour, gradient or font set.
 */
#include "Artwork.h"

namespace artwork
{
namespace
{
// The fraction applies to the shorter side: an area of 100 by 60 with 0.8 gives a square of 48,
// centred.
juce::Rectangle<float> squareIn (juce::Rectangle<float> area, float fraction)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight()) * fraction;
    return juce::Rectangle<float> (side, side).withCentre (area.getCentre());
}

// The tip is at the top centre, which makes angle 0 point up for the callers that rotate it.
juce::Path arrowHead (juce::Rectangle<float> box)
{
    juce::Path head;
    head.addTriangle (box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
    return head;
}

// Takes the path by value, so the rotation doesn't touch the caller's copy. Positive angles turn
// clockwise because y grows downwards.
void fillRotated (juce::Graphics& g, juce::Path path, float angle, juce::Point<float> centre, juce::Colour colour)
{
    path.applyTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    g.setColour (colour);
    g.fillPath (path);
}
} // namespace

void roundLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    const auto lens = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colour (0xff141414));
    g.fillEllipse (lens.expanded (radius * 0.18f));
    // A radial gradient with its highlight up and to the left. It ends about 1.84 radii from the
    // highlight, while the farthest point of the lens is about 1.42 away, so the edge stays
    // lighter than the full dark colour.
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), centre.x - radius * 0.3f, centre.y - radius * 0.3f,
                                             colour.darker (0.5f), centre.x + radius, centre.y + radius, true));
    g.fillEllipse (lens);
}

void squareLamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto face = squareIn (area, 0.8f);
    g.setColour (juce::Colour (0xff141414));
    // The rim adds 6 % of the face's width on each side, so it takes 0.8 * 1.12 = 0.896 of the
    // shorter side and stays inside the area.
    g.fillRoundedRectangle (face.expanded (face.getWidth() * 0.06f), face.getWidth() * 0.12f);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.4f), face.getCentreX(), face.getY(),
                                             colour.darker (0.4f), face.getCentreX(), face.getBottom(), false));
    g.fillRoundedRectangle (face, face.getWidth() * 0.1f);
}

void powerSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto box = squareIn (area, 0.7f);
    const auto radius = box.getWidth() * 0.5f;
    const auto centre = box.getCentre();
    juce::Path symbol;
    // JUCE measures arc angles clockwise from the top, so running from 0.7 to 2 pi - 0.7 leaves a
    // gap of 1.4 radians, about 80 degrees, for the upright bar.
    symbol.addCentredArc (centre.x, centre.y, radius * 0.85f, radius * 0.85f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    // A new sub-path, as a plain line would join the bar to the end of the arc.
    symbol.startNewSubPath (centre.x, box.getY());
    symbol.lineTo (centre.x, centre.y);
    g.setColour (colour);
    g.strokePath (symbol, juce::PathStrokeType (radius * 0.22f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void polaritySymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto box = squareIn (area, 0.66f);
    const auto thickness = box.getWidth() * 0.12f;
    g.setColour (colour);
    g.drawEllipse (box.reduced (box.getWidth() * 0.15f), thickness);
    // The stroke runs from corner to corner of the box while the ring is inset by 15 %, so its
    // ends stick out past the ring.
    g.drawLine (box.getRight(), box.getY(), box.getX(), box.getBottom(), thickness);
}

void menuSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto box = squareIn (area, 0.6f);
    const auto bar = box.getHeight() * 0.16f;
    g.setColour (colour);

    // The bars start at 0.10, 0.42 and 0.74 of the box height and are 0.16 high, so the last ends
    // at 0.90 and the margins above and below match.
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle (box.getX(), box.getY() + box.getHeight() * (0.1f + 0.32f * (float) i), box.getWidth(), bar, bar * 0.5f);
}

void saveSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool withPlus)
{
    const auto disc = squareIn (area, 0.66f);
    const auto unit = disc.getWidth();
    g.setColour (colour);
    g.fillRoundedRectangle (disc, unit * 0.08f);
    // The details are painted in an opaque dark colour over the body, not cut out, so the
    // background doesn't show through them.
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillRect (disc.getX() + unit * 0.22f, disc.getY(), unit * 0.5f, unit * 0.3f);
    g.fillRoundedRectangle (disc.getX() + unit * 0.15f, disc.getY() + unit * 0.5f, unit * 0.7f, unit * 0.4f, unit * 0.04f);

    if (withPlus)
    {
        // The badge sits on the body's lower right corner. Its radius is 0.25 * 0.66 = 0.165 of
        // the square area's side and the margin there is 0.17, so enlarging either the body or the
        // badge would push it over the edge.
        const auto centre = juce::Point<float> (disc.getRight(), disc.getBottom());
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (unit * 0.5f, unit * 0.5f).withCentre (centre));
        g.setColour (juce::Colour (0xff1c1c1c));
        g.fillRect (juce::Rectangle<float> (unit * 0.34f, unit * 0.08f).withCentre (centre));
        g.fillRect (juce::Rectangle<float> (unit * 0.08f, unit * 0.34f).withCentre (centre));
    }
}

void sizeSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // Unlike most symbols this one follows the area's own proportions and isn't squared.
    const auto box = area.reduced (area.getWidth() * 0.2f, area.getHeight() * 0.18f);
    const auto thickness = box.getHeight() * 0.12f;
    g.setColour (colour);
    g.drawRect (box, thickness);
    // The tip is pulled in by one line thickness so that it ends at the frame's inner corner, not
    // on the frame itself.
    g.drawArrow (juce::Line<float> (box.getCentre(), box.getBottomRight().translated (-thickness, -thickness)),
                 thickness, thickness * 3.0f, thickness * 3.0f);
}

void chainLink (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto box = squareIn (area, 0.8f);
    const auto ring = juce::Rectangle<float> (box.getWidth() * 0.6f, box.getHeight() * 0.3f);
    const auto thickness = box.getHeight() * 0.09f;
    juce::Path links;
    // Each ring is 0.6 of the box wide and shifted by 0.17 to its side, so the two overlap by 0.26
    // in the middle and span 0.94 together. The rotation below then tilts the pair upwards to the
    // right.
    links.addRoundedRectangle (ring.withCentre (box.getCentre().translated (-box.getWidth() * 0.17f, 0.0f)), ring.getHeight() * 0.5f);
    links.addRoundedRectangle (ring.withCentre (box.getCentre().translated (box.getWidth() * 0.17f, 0.0f)), ring.getHeight() * 0.5f);
    links.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi * 0.25f, box.getCentreX(), box.getCentreY()));
    g.setColour (colour);
    g.strokePath (links, juce::PathStrokeType (thickness));
}

void arrow (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour colour)
{
    const auto box = squareIn (area, 0.6f);
    // The head fills the upper 80 % of the box but turns about the centre of the whole box. That
    // lies close to the triangle's centroid, at 0.53 of the height, so the head stays nearly
    // centred at any angle.
    fillRotated (g, arrowHead (box.withTrimmedBottom (box.getHeight() * 0.2f)), angle, box.getCentre(), colour);
}

void doubleArrow (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour colour)
{
    const auto box = squareIn (area, 0.7f);
    juce::Path heads;
    // Both heads point the same way, one behind the other, with a gap of a tenth of the box. They
    // share one path so that they turn together.
    heads.addPath (arrowHead (box.withHeight (box.getHeight() * 0.45f)));
    heads.addPath (arrowHead (box.withTrimmedTop (box.getHeight() * 0.55f)));
    fillRotated (g, heads, angle, box.getCentre(), colour);
}

// Text that is too wide is neither squeezed nor given an ellipsis, so the font height has to suit
// the area.
void caption (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, false);
}

void smallCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    // One line at most, squeezed horizontally to no less than 70 % of its width.
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1, 0.7f);
    juce::Path outline;
    glyphs.createPath (outline);
    g.setColour (colour);
    g.fillPath (outline);
    // Half of the stroke falls outside the glyph, so a font height of 20 thickens each edge by
    // 0.7.
    g.strokePath (outline, juce::PathStrokeType (font.getHeight() * 0.07f, juce::PathStrokeType::curved));
}

void knob (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour pointer)
{
    const auto face = squareIn (area, 0.86f);
    const auto radius = face.getWidth() * 0.5f;
    const auto centre = face.getCentre();
    g.setColour (juce::Colour (0xff101010));
    g.fillEllipse (face);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillEllipse (face.reduced (radius * 0.1f));
    juce::Path needle;
    // Drawn pointing up and turned afterwards. It runs from 0.16 to 0.66 of the radius below the
    // top edge, so it starts just inside the dark rim, which is 0.1 wide, and stops short of the
    // centre.
    needle.addRoundedRectangle (centre.x - radius * 0.06f, face.getY() + radius * 0.16f, radius * 0.12f, radius * 0.5f, radius * 0.06f);
    fillRotated (g, needle, angle, centre, pointer);
}

void lever (juce::Graphics& g, juce::Rectangle<float> area, bool up)
{
    const auto base = squareIn (area, 0.5f);
    g.setColour (juce::Colour (0xff202020));
    g.fillEllipse (base);
    // The stem's centre moves by 0.2 of the height and the stem is 0.42 high, so when up it spans
    // 0.09 to 0.51 and still reaches the middle of the base.
    const auto stem = juce::Rectangle<float> (area.getWidth() * 0.2f, area.getHeight() * 0.42f)
                          .withCentre ({ area.getCentreX(), area.getCentreY() + area.getHeight() * (up ? -0.2f : 0.2f) });
    g.setColour (colours::white);
    g.fillRoundedRectangle (stem, stem.getWidth() * 0.5f);
}

void slideSwitch (juce::Graphics& g, juce::Rectangle<float> area, int position, int positionCount)
{
    const auto slot = area.reduced (area.getWidth() * 0.08f, area.getHeight() * 0.3f);
    g.setColour (juce::Colour (0xff141414));
    g.fillRoundedRectangle (slot, slot.getHeight() * 0.5f);
    // The slot is split into equal steps, so the count must be at least 1 and the position below
    // it. With three positions each step is 0.28 of the area's width, and position 2 spans 0.64 to
    // 0.92.
    const auto handleWidth = slot.getWidth() / (float) positionCount;
    const auto handle = juce::Rectangle<float> (slot.getX() + handleWidth * (float) position, area.getY() + area.getHeight() * 0.15f,
                                                handleWidth, area.getHeight() * 0.7f);
    g.setColour (colours::grey);
    g.fillRoundedRectangle (handle.reduced (handleWidth * 0.1f, 0.0f), handleWidth * 0.15f);
}

void barDisplay (juce::Graphics& g, juce::Rectangle<float> area, float fraction, juce::Colour colour)
{
    // The margin comes from the height on both axes, which keeps the dark border equally wide
    // around a long bar.
    const auto bar = area.reduced (area.getHeight() * 0.2f);
    g.setColour (juce::Colour (0xff141414));
    g.fillRect (bar);
    g.setColour (colour);
    // The fraction is used as it is, so callers have to keep it between 0 and 1.
    g.fillRect (bar.withWidth (bar.getWidth() * fraction));
}

void zeroMarker (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Smaller than the 0.86 of a knob drawn in the same area, so the knob's outer ring remains
    // visible around it.
    const auto disc = squareIn (area, 0.5f);
    g.setColour (colours::grey);
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.drawLine (disc.getX(), disc.getCentreY(), disc.getRight(), disc.getCentreY(), disc.getHeight() * 0.16f);
}

void captionButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text, juce::Colour colour)
{
    const auto face = area.reduced (area.getWidth() * 0.08f, area.getHeight() * 0.1f);
    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (face, face.getHeight() * 0.12f);
    // Only the font's typeface and style matter here; its height is replaced by 40 % of the face,
    // or 0.32 of the area's height.
    caption (g, face, font.withHeight (face.getHeight() * 0.4f), text, colour);
}
} // namespace artwork
