/*
 * Builds the editor window's image list, each entry pairing a name, size and frame count with a
 * callback that draws one frame. Nothing is painted while editorImages runs: the callbacks carry
 * the fonts, colours and widths they need and draw when invoked. Needle frames and printed scales
 * both go through angleForFrame and onRadius, so changing the pivot, sweep or frame count moves
 * the two together. The lit background and the unlit overlay take the meters' places from
 * leftMeter and rightMeter. Drawing order matters, since later shapes cover earlier ones and the
 * Graphics object keeps the last colour and font set.
 */
#include "ImageTable.h"

#include "Artwork.h"

// The editor window's own images: header and footer strips, the main panel's faceplate with its two VU
// meters, the meters' needles and lit overlays, the bypass look of the meters, the hiss lamp and the
// limiter readout's window.
namespace
{
using namespace artwork;

const juce::Colour charcoal { 0xff1b1c1e };
const juce::Colour charcoalLight { 0xff2c2d30 };
const juce::Colour engraved { 0xff2a2b2e };
const juce::Colour ivory { 0xfff1e4c0 };
const juce::Colour unlitIvory { 0xffb4aa92 };
const juce::Colour scaleRed { 0xffc0281c };

// Shared by the main background and its bypass overlay; the header and footer use the same width.
// mainBackground works in absolute pixels within this size, so its coordinates do not follow a
// change here.
constexpr int panelWidth = 1568;
constexpr int panelHeight = 510;

// One needle frame: 269 x 122 pixels; the needle turns about a pivot below the frame.
constexpr float frameWidth = 269.0f, frameHeight = 122.0f;
// At 168 the pivot lies 46 pixels under the frame. An upright needle of length 156 therefore has
// its tip at y = 12, and at full sweep the tip reaches x = 134.5 - 114 or 134.5 + 114, about 20
// and 249, inside the 269-pixel width. A longer needle or wider sweep eats into those margins.
const juce::Point<float> pivot { frameWidth * 0.5f, 168.0f };
constexpr float needleLength = 156.0f;
constexpr float halfSweep = 0.82f; // radians either side of upright
// Frames run from 0 to 139. The 139 in angleForDecibels is this count less one and has to change
// with it.
constexpr int needleFrames = 140;

// Where frame i of the needle points: the meter shows frame round (139 t^3.1) for t = (dB + 60) / 60.
float angleForFrame (float frame)
{
    // Dividing by the count less one puts both ends of the sweep on real frames: 0 gives -0.82 and
    // 139 gives +0.82. Upright would be frame 69.5. The argument is a float so that scale marks
    // can fall between frames.
    return -halfSweep + 2.0f * halfSweep * frame / (float) (needleFrames - 1);
}

float angleForDecibels (float db)
{
    // The clamp keeps t within 0 to 1: levels below -60 rest at the left end, levels above 0 at
    // the right end, and pow gets no negative base.
    const auto t = (juce::jlimit (-60.0f, 0.0f, db) + 60.0f) / 60.0f;
    // The exponent crowds low levels to the left: -20 dB gives t = 0.667, about frame 39.5 and
    // angle -0.35, while -6 dB gives t = 0.9, about frame 100.3 and angle 0.36. The top 6 dB thus
    // take more than a quarter of the sweep.
    return angleForFrame (139.0f * std::pow (t, 3.1f));
}

juce::Point<float> onRadius (float angle, float radius)
{
    // Angle 0 is straight up and positive angles lean right. The cosine is subtracted because y
    // grows downwards.
    return { pivot.x + radius * std::sin (angle), pivot.y - radius * std::cos (angle) };
}

// Brushed aluminium: brightness varies row by row, constant along a row, over a soft vertical gradient.
void brushedMetal (juce::Graphics& g, juce::Rectangle<int> area, int seed)
{
    // A fixed seed repeats the same random sequence, so the grain is the same each time the image
    // is generated.
    juce::Random random (seed);
    const juce::Colour top (0xffd4d6d8), bottom (0xffb9bcc0);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Goes from 0 on the first row to 1 on the last, 509 / 509 for the 510-row panel. The jmax
        // prevents a division by zero when the area is a single row.
        const auto position = (float) (y - area.getY()) / (float) juce::jmax (1, area.getHeight() - 1);
        const auto grain = (random.nextFloat() - 0.5f) * 0.06f;
        g.setColour (top.interpolatedWith (bottom, position).brighter (grain));
        g.fillRect (area.getX(), y, area.getWidth(), 1);
    }
}

void bevel (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    // The half-pixel offset centres the line on the top row, so it fills that row instead of
    // smearing over two. The 2-pixel dark line sits 1 pixel above the lower edge for the same
    // reason and fills the last two rows.
    g.drawLine (area.getX(), area.getY() + 0.5f, area.getRight(), area.getY() + 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (area.getX(), area.getBottom() - 1.0f, area.getRight(), area.getBottom() - 1.0f, 2.0f);
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The shadow must precede the head. Grown by one pixel and moved down by one, it shows nothing
    // at the top of the head and two pixels at the bottom.
    g.fillEllipse (head.translated (0.0f, 1.0f).expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8eaec), head.getX(), head.getY(), juce::Colour (0xff8a8d91),
                                             head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    g.setColour (juce::Colour (0xff4a4c50));
    // Half the slot's extent along its angle. At 0.75 of the radius either way, the slot ends
    // short of the head's rim.
    const auto dx = radius * 0.75f * std::cos (slotAngle), dy = radius * 0.75f * std::sin (slotAngle);
    g.drawLine (centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy, radius * 0.3f);
}

// Dark text cut into the metal, with the light edge below it.
void engrave (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text)
{
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    // The light copy goes first, so that the dark text covers it except for the one pixel showing
    // below.
    g.drawText (text, area.translated (0.0f, 1.0f), juce::Justification::centred, false);
    g.setColour (engraved);
    g.drawText (text, area, juce::Justification::centred, false);
}

// Maps the needle frame's coordinates onto a meter face placed at `meter` in panel pixels.
juce::AffineTransform frameToPanel (juce::Rectangle<float> meter)
{
    // These fractions set the needle's window inside the meter: the left one starts at about
    // (460.7, 110.9) and measures 282.8 x 117.7. Needle frames have to be shown in that same
    // window to point at the printed marks.
    const juce::Rectangle<float> needleArea (meter.getX() + 0.17f * meter.getWidth(), meter.getY() + 0.3f * meter.getHeight(),
                                             0.7f * meter.getWidth(), 0.58f * meter.getHeight());
    // Scales first and then moves; the other way round the offset would be scaled too. The factors
    // differ, about 1.05 across and 0.97 down, so circles around the pivot come out slightly
    // flattened.
    return juce::AffineTransform::scale (needleArea.getWidth() / frameWidth, needleArea.getHeight() / frameHeight)
        .translated (needleArea.getX(), needleArea.getY());
}

// A VU face: ivory, lit from behind in amber (or unlit), with the printed scale the needles follow.
void meterFace (juce::Graphics& g, juce::Rectangle<float> meter, const juce::Font& font, bool lit, const juce::String& channel)
{
    // activityGlow uses the same insets and the same corner radius of 4, which lets the glow line
    // up with this face.
    const auto face = meter.reduced (7.0f, 6.0f);
    const auto paper = lit ? ivory : unlitIvory;
    g.setColour (charcoal);
    g.fillRoundedRectangle (meter.reduced (1.0f), 6.0f);
    // A radial gradient from the middle of the bottom edge to the top-left corner. No point of the
    // face is farther away than that corner, so the fade spans the whole face.
    g.setGradientFill (juce::ColourGradient (paper.brighter (lit ? 0.08f : 0.0f), face.getCentreX(), face.getBottom(),
                                             lit ? paper.interpolatedWith (juce::Colour (0xffe8c888), 0.5f) : paper.darker (0.15f),
                                             face.getX(), face.getY(), true));
    g.fillRoundedRectangle (face, 4.0f);

    const auto toPanel = frameToPanel (meter);
    // Transforms the points and not the Graphics context, so line widths and letters stay in panel
    // pixels and are not stretched by the unequal factors.
    const auto point = [&] (float angle, float radius) { return onRadius (angle, radius).transformedBy (toPanel); };
    const auto arc = [&] (float from, float to, float radius, float thickness, juce::Colour colour)
    {
        juce::Path path;
        constexpr int steps = 40;

        // Forty straight pieces stand in for the curve. Points are mapped one at a time because
        // the result is part of an ellipse, not of a circle.
        for (int i = 0; i <= steps; ++i)
        {
            const auto p = point (from + (to - from) * (float) i / (float) steps, radius);
            i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
        }

        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness));
    };

    const auto ink = lit ? juce::Colour (0xff141414) : juce::Colour (0xff3c3a34);
    const auto red = lit ? scaleRed : scaleRed.withSaturation (0.4f).darker (0.3f);
    arc (angleForDecibels (-60.0f), angleForDecibels (-6.0f), 136.0f, 1.6f, ink);
    // Centred on 139 and 7 wide, the band has its inner edge nearly level with the thin line at
    // 136 and thickens outwards from there.
    arc (angleForDecibels (-6.0f), angleForDecibels (0.0f), 139.0f, 7.0f, red);

    struct Mark
    {
        float db;
        // An empty string makes a minor tick: shorter, thinner and without a number. It must not
        // be null, since the loop below reads its first character.
        const char* label;
    };
    // The scale has no mark at -60. The lowest tick, -40 dB, already falls at about frame 4.6, as
    // the curve is nearly flat there.
    const Mark marks[] = { { -40.0f, "" }, { -30.0f, "30" }, { -20.0f, "20" }, { -15.0f, "" }, { -10.0f, "10" }, { -8.0f, "" },
                           { -6.0f, "6" },  { -5.0f, "" },    { -4.0f, "" },    { -3.0f, "3" }, { -2.0f, "" },   { -1.0f, "" },
                           { 0.0f, "0" } };
    g.setFont (font.withHeight (19.0f));

    for (const auto& mark : marks)
    {
        const auto angle = angleForDecibels (mark.db);
        const auto major = *mark.label != 0;
        // -6 dB itself counts as red, matching the start of the red band.
        const auto colour = mark.db >= -6.0f ? red : ink;
        g.setColour (colour);
        // Ticks start just inside the scale line. The needle's tip, at 156, passes their outer
        // ends, and the numbers are centred farther out at 162. The number drawn next keeps the
        // colour set for its tick.
        g.drawLine ({ point (angle, 133.0f), point (angle, major ? 150.0f : 144.0f) }, major ? 2.0f : 1.3f);

        if (major)
            g.drawText (mark.label, juce::Rectangle<float> (40.0f, 22.0f).withCentre (point (angle, 162.0f)), juce::Justification::centred,
                        false);
    }

    g.setColour (ink);
    g.setFont (font.withHeight (20.0f));
    g.drawText (channel, juce::Rectangle<float> (30.0f, 24.0f).withPosition (face.getX() + 10.0f, face.getY() + 8.0f), juce::Justification::centred,
                false);
    g.setFont (font.withHeight (24.0f));
    g.drawText ("VU", juce::Rectangle<float> (80.0f, 30.0f).withCentre ({ meter.getCentreX(), meter.getY() + 0.8f * meter.getHeight() }),
                juce::Justification::centred, false);

    // The band-activity lamp's legend, printed on the face beside the lamp the overlay lights.
    smallCaption (g, juce::Rectangle<float> (40.0f, 22.0f).withCentre ({ meter.getRight() - 70.0f, meter.getY() + 24.0f }),
                  font.withHeight (19.0f), "EQ", ink);

    // The pivot's cover at the bottom of the face.
    const auto cover = juce::Rectangle<float> (46.0f, 12.0f).withCentre ({ meter.getCentreX(), face.getBottom() - 6.0f });
    g.setColour (charcoalLight);
    g.fillRoundedRectangle (cover, 4.0f);
}

// The printed scale around a knob: ticks over its 270-degree sweep and, when given, the end values
// beside the ends.
void knobScale (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::Font& font, const juce::String& low,
                const juce::String& high)
{
    constexpr auto sweep = juce::MathConstants<float>::pi * 1.5f;
    constexpr int ticks = 11;

    for (int i = 0; i < ticks; ++i)
    {
        // Eleven ticks leave ten gaps of 27 degrees, from -135 through 0 at i = 5 to +135. Those
        // three are the long ones.
        const auto angle = -sweep * 0.5f + sweep * (float) i / (float) (ticks - 1);
        const auto major = i == 0 || i == ticks / 2 || i == ticks - 1;
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        g.setColour (engraved);
        g.drawLine ({ centre + direction * radius, centre + direction * (radius + (major ? 9.0f : 5.0f)) }, major ? 2.2f : 1.5f);
    }

    // The low text decides for both labels: when it is empty, high is ignored too. The four small
    // knobs get bare ticks this way.
    if (low.isEmpty())
        return;

    // For a radius of 76 this is 64.7, so the values are centred 64.7 pixels to either side of the
    // knob and 82 below its centre, under the ends of the sweep.
    const auto endOffset = radius * 0.72f + 10.0f;
    const auto labelBox = [&] (float side)
    { return juce::Rectangle<float> (48.0f, 22.0f).withCentre (centre + juce::Point<float> (side * endOffset, radius + 6.0f)); };
    engrave (g, labelBox (-1.0f), font, low);
    engrave (g, labelBox (1.0f), font, high);
}

// The two meters share the edge x = 796. The overlay sizes in editorImages are separate numbers
// and do not follow a change here.
juce::Rectangle<float> leftMeter() { return { 392.0f, 50.0f, 404.0f, 203.0f }; }
juce::Rectangle<float> rightMeter() { return { 796.0f, 50.0f, 404.0f, 203.0f }; }

// Paints from back to front. The metal fills the whole panel and has to come before everything
// else, and the housing has to precede the faces lying on it.
void mainBackground (juce::Graphics& g, const juce::Font& font)
{
    const juce::Rectangle<int> panel (0, 0, panelWidth, panelHeight);
    brushedMetal (g, panel, 407);
    bevel (g, panel.toFloat());

    // The slot angle depends on the position, so the four screws are turned differently: 0.654 at
    // the top left, 3.134 at the bottom right.
    for (auto x : { 18.0f, 1550.0f })
        for (auto y : { 18.0f, 492.0f })
            screw (g, { x, y }, 7.0f, 0.6f + x * 0.001f + y * 0.002f);

    // The meter housing.
    const auto housing = leftMeter().getUnion (rightMeter()).expanded (8.0f, 6.0f);
    // The joined meters run from 392 to 1200; with the margin the housing covers 384 to 1208
    // across and 44 to 259 down.
    g.setColour (charcoal);
    g.fillRoundedRectangle (housing, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawRoundedRectangle (housing.expanded (1.0f), 10.0f, 1.0f);
    meterFace (g, leftMeter(), font, true, "L");
    meterFace (g, rightMeter(), font, true, "R");

    // Sized to stay legible at half size, in the 784-pixel window.
    const auto label = font.withHeight (25.0f).withExtraKerningFactor (0.06f);
    const auto small = font.withHeight (21.0f).withExtraKerningFactor (0.04f);
    engrave (g, { 40.0f, 22.0f, 340.0f, 28.0f }, label, "SHELVES");
    engrave (g, { 60.0f, 54.0f, 120.0f, 26.0f }, small, "LOW");
    engrave (g, { 255.0f, 54.0f, 120.0f, 26.0f }, small, "HIGH");
    engrave (g, { 176.0f, 104.0f, 91.0f, 26.0f }, small, "PRE");
    engrave (g, { 176.0f, 236.0f, 91.0f, 26.0f }, small, "POST");
    engrave (g, { 40.0f, 240.0f, 160.0f, 26.0f }, small, "BIAS LO");
    engrave (g, { 235.0f, 240.0f, 160.0f, 26.0f }, small, "BIAS HI");
    // The box is centred on its knob: 461 + 100 = 561 here and 919 + 100 = 1019 for OUTPUT, the x
    // values given to knobScale below. Label and scale have to move together.
    engrave (g, { 461.0f, 462.0f, 200.0f, 28.0f }, label, "INPUT");
    engrave (g, { 919.0f, 462.0f, 200.0f, 28.0f }, label, "OUTPUT");
    engrave (g, { 724.0f, 258.0f, 138.0f, 24.0f }, small, "TAPE");
    engrave (g, { 830.0f, 470.0f, 80.0f, 26.0f }, small, "LINK");
    engrave (g, { 1246.0f, 104.0f, 245.0f, 30.0f }, label, "FORMULA");
    engrave (g, { 1246.0f, 285.0f, 245.0f, 30.0f }, label, "SPEED IPS");
    engrave (g, { 1120.0f, 466.0f, 90.0f, 26.0f }, small, "HISS");

    const auto scaleFont = font.withHeight (17.0f);
    knobScale (g, { 561.0f, 358.0f }, 76.0f, scaleFont, "-18", "+18");
    knobScale (g, { 1019.0f, 358.0f }, 76.0f, scaleFont, "-18", "+18");

    for (auto x : { 147.0f, 291.0f })
        for (auto y : { 185.0f, 367.0f })
            knobScale (g, { x, y }, 43.0f, scaleFont, {}, {});

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.drawLine (1232.0f, 90.0f, 1232.0f, 450.0f, 1.0f);
}

void bypassOverlay (juce::Graphics& g, const juce::Font& font)
{
    // Uses the same rectangles and shapes as the lit faces, so laid over mainBackground it covers
    // them, and it paints nothing outside them.
    meterFace (g, leftMeter(), font, false, "L");
    meterFace (g, rightMeter(), font, false, "R");
}

// A needle: black (or charcoal for the output) with a thin red tip, in frame coordinates.
void needle (juce::Graphics& g, juce::Rectangle<float> frame, int index, juce::Colour colour, float width)
{
    const auto angle = angleForFrame ((float) index);
    // The points are relative to one frame; adding the frame's origin moves them to its place in
    // the strip. Nothing is scaled, so a frame must measure 269 x 122.
    const auto base = onRadius (angle, 62.0f).translated (frame.getX(), frame.getY());
    const auto redStart = onRadius (angle, needleLength - 16.0f).translated (frame.getX(), frame.getY());
    const auto tip = onRadius (angle, needleLength).translated (frame.getX(), frame.getY());
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.drawLine ({ base.translated (2.0f, 2.0f), tip.translated (2.0f, 2.0f) }, width);
    g.setColour (colour);
    g.drawLine ({ base, redStart }, width);
    g.setColour (scaleRed);
    g.drawLine ({ redStart, tip }, width * 0.8f);
}

// The glow of band activity over the face, and its lamp.
void activityGlow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto face = area.reduced (7.0f, 6.0f);
    // The glow fades to nothing at a distance equal to the face's height, 191 pixels in a
    // 203-pixel image, so the upper corners stay clear.
    g.setGradientFill (juce::ColourGradient (colours::amber.withAlpha (0.45f), face.getCentreX(), face.getBottom(),
                                             colours::amber.withAlpha (0.0f), face.getCentreX(), face.getY(), true));
    g.fillRoundedRectangle (face, 4.0f);
}

void activityLamp (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Level with the EQ legend in meterFace, whose box ends 50 pixels from the right edge. With
    // its radius of 6 the lamp begins 46 from that edge, 4 pixels clear of the box.
    const juce::Point<float> centre (area.getRight() - 40.0f, area.getY() + 24.0f);
    roundLamp (g, centre, 6.0f, colours::amber);
}

void header (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font)
{
    g.setGradientFill (juce::ColourGradient (charcoalLight, 0.0f, area.getY(), charcoal, 0.0f, area.getBottom(), false));
    g.fillRect (area);
    g.setColour (colours::gold.withAlpha (0.6f));
    g.fillRect (area.getX(), area.getBottom() - 2.0f, area.getWidth(), 1.0f);
    g.setColour (juce::Colours::black);
    g.fillRect (area.getX(), area.getBottom() - 1.0f, area.getWidth(), 1.0f);
    // The captions use fixed coordinates while the fills follow the area, so the two agree when
    // the area starts at (0, 0).
    caption (g, { 200.0f, 8.0f, 340.0f, 36.0f }, font.withHeight (26.0f).withExtraKerningFactor (0.12f), "K407 VRX TAPE", colours::gold);
    caption (g, { 1272.0f, 8.0f, 224.0f, 36.0f }, font.withHeight (19.0f).withExtraKerningFactor (0.2f), "QUORVANE", colours::white.withAlpha (0.7f));
}

void footer (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font)
{
    g.setGradientFill (juce::ColourGradient (charcoal, 0.0f, area.getY(), charcoalLight, 0.0f, area.getBottom(), false));
    g.fillRect (area);
    g.setColour (juce::Colours::black);
    g.fillRect (area.getX(), area.getY(), area.getWidth(), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRect (area.getX(), area.getY() + 1.0f, area.getWidth(), 1.0f);
    g.setColour (colours::grey);
    g.setFont (font.withHeight (18.0f).withExtraKerningFactor (0.15f));
    g.drawText ("REEL-TO-REEL TAPE MACHINE", area.withTrimmedLeft (24.0f), juce::Justification::centredLeft, false);
}

void hissDot (juce::Graphics& g, juce::Rectangle<float> area)
{
    // In the 30 x 13 image the pill is 26 x 8 and its rim 29 x 11. Radii of half the height round
    // the ends fully, and the rim's extra 1.5 keeps the border even.
    const auto pill = area.reduced (2.0f, 2.5f);
    g.setColour (juce::Colour (0xff141414));
    g.fillRoundedRectangle (pill.expanded (1.5f), pill.getHeight() * 0.5f + 1.5f);
    g.setGradientFill (juce::ColourGradient (colours::amber.brighter (0.5f), pill.getCentreX(), pill.getY(), colours::amber.darker (0.4f),
                                             pill.getCentreX(), pill.getBottom(), false));
    g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
}

void limiterWindow (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (charcoalLight);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0xff0c0d0e));
    g.fillRoundedRectangle (area.reduced (3.0f), 3.0f);
}

using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

GeneratedImage single (juce::String name, int width, int height, Painter paint)
{
    // Adapts a painter without a frame index to the indexed callback. The painter is captured by
    // value, so the image keeps its own copy.
    return { std::move (name), width, height, 1, [paint] (juce::Graphics& g, juce::Rectangle<float> frame, int) { paint (g, frame); } };
}

GeneratedImage needleStrip (juce::String name, juce::Colour colour, float width)
{
    // The height is that of the whole strip, 122 x 140 = 17080 pixels.
    return { std::move (name), (int) frameWidth, (int) frameHeight * needleFrames, needleFrames,
             [=] (juce::Graphics& g, juce::Rectangle<float> frame, int index) { needle (g, frame, index, colour, width); } };
}
} // namespace

std::vector<GeneratedImage> editorImages (const juce::Font& font)
{
    // The lambdas copy the font because it arrives by reference and they are stored beyond this
    // call. The background and bypass painters ignore their area, so their entries must keep the
    // panel's size.
    return {
        single ("editor_header.png", panelWidth, 50, [font] (auto& g, auto area) { header (g, area, font); }),
        single ("editor_footer.png", panelWidth, 40, [font] (auto& g, auto area) { footer (g, area, font); }),
        single ("hiss_dot.png", 30, 13, hissDot),
        single ("main_background.png", panelWidth, panelHeight, [font] (auto& g, auto) { mainBackground (g, font); }),
        single ("main_bypass_overlay.png", panelWidth, panelHeight, [font] (auto& g, auto) { bypassOverlay (g, font); }),
        needleStrip ("meter_needle_in.png", juce::Colour (0xff0a0a0a), 2.6f),
        needleStrip ("meter_needle_out.png", juce::Colour (0xff4a4c52), 2.0f),
        single ("meter_overlay_left_1.png", 404, 203, activityGlow),
        single ("meter_overlay_left_2.png", 404, 203, activityLamp),
        single ("meter_overlay_right_1.png", 403, 203, activityGlow),
        single ("meter_overlay_right_2.png", 403, 203, activityLamp),
        single ("limiter_meter_background.png", 104, 34, limiterWindow),
    };
}
