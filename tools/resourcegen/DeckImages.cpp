#include "ImageTable.h"

#include "Artwork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

// The tape deck: a table-top open-reel machine seen from the front and above, so its reels lie as
// ellipses on the reel plate. Every picture is drawn in the deck's own 1568 x 660 units, so the
// pieces that the editor lays over the deck (reels, head block, roller, lamps) line up with it
// pixel for pixel at full size.
namespace
{
using namespace artwork;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Where the moving pictures sit on the deck.
const juce::Rectangle<int> leftReelArea { 97, 110, 604, 342 };
const juce::Rectangle<int> rightReelArea { 868, 110, 605, 342 };
const juce::Rectangle<int> headArea { 644, 319, 281, 265 };
const juce::Rectangle<int> rollerArea { 709, 387, 150, 201 };

// The reels, in deck units: top flange centre, radius across and the squash of the view.
const juce::Point<float> leftReelCentre { 399.0f, 274.0f };
const juce::Point<float> rightReelCentre { 1170.0f, 274.0f };
constexpr float reelRadius = 288.0f;
constexpr float viewSquash = 0.54f;
constexpr float flangeGap = 12.0f;
// The tape runs off one pack and onto the other at one speed, so the right reel, which turns about
// 2.2 times as fast as the left one (60 frames a turn against 90, at its faster timer), holds the
// pack 2.2 times smaller.
constexpr float leftPackRadius = 0.88f;
constexpr float rightPackRadius = leftPackRadius / 2.2f;

const juce::Rectangle<float> plateArea { 24.0f, 14.0f, 1520.0f, 484.0f };
const juce::Rectangle<float> frontArea { 24.0f, 506.0f, 1520.0f, 144.0f };
// The tape path: off the left pack to the left guide post, along the heads and between capstan and
// pinch roller to the right guide post, onto the right pack. The tape stands on edge, so it shows as
// a band of its width.
const juce::Point<float> leftGuide { 676.0f, 398.0f };
const juce::Point<float> rightGuide { 893.0f, 398.0f };
constexpr float tapeWidth = 9.0f;
constexpr float capstanX = 830.0f;
// The roller in its own picture, in front of the capstan: the tape runs behind its upper part, and
// its base stands on the housing.
constexpr float rollerCentreX = capstanX - 709.0f, rollerRadius = 26.0f, rollerTop = 12.0f, rollerBottom = 56.0f;
constexpr float rollerSquash = 0.38f;
// How far the roller stands off the capstan when no tape is loaded.
constexpr float rollerRetraction = 16.0f;

const juce::Colour wall { 0xff1f2023 };
const juce::Colour charcoal { 0xff2a2b2e };
const juce::Colour bevel { 0xff111214 };
const juce::Colour engraving { 0xff45474b };

struct Formula
{
    juce::Colour pack, sheen, label;
};

const Formula formula456 { juce::Colour (0xff5e3b22), juce::Colour (0xff7d5535), juce::Colour (0xffb0563a) };
const Formula formula900 { juce::Colour (0xff171b25), juce::Colour (0xff2b3344), juce::Colour (0xff3c64a8) };

struct Lamp
{
    juce::String name, caption;
    juce::Rectangle<int> area;
    juce::Colour colour;
};

const Lamp deckLamps[] = {
    { "power", "POWER", { 211, 521, 136, 75 }, colours::red },
    { "30ips", "30 IPS", { 339, 520, 99, 42 }, colours::gold },
    { "load", "LOAD", { 1132, 521, 91, 41 }, colours::gold },
    { "pre", "PRE", { 431, 559, 87, 37 }, colours::amber },
    { "play", "PLAY", { 1227, 559, 109, 37 }, colours::green },
    { "record", "RECORD", { 1029, 559, 109, 37 }, colours::red },
    { "stop", "STOP", { 1135, 559, 94, 37 }, colours::amber },
    { "sync", "SYNC", { 434, 522, 90, 42 }, colours::green },
};

// Brightness of one row of brushed metal: fixed per row, so a row is one colour and compresses away.
float grain (int row)
{
    const auto hash = std::sin ((float) row * 12.9898f) * 43758.547f;
    return (hash - std::floor (hash)) * 2.0f - 1.0f;
}

// Rows take one of a few shades, a position along the gradient moved by the row's grain, so the
// pictures cut from the plate keep to a small palette.
void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom, float grainAmount)
{
    constexpr float shadeSteps = 24.0f;
    const auto clip = g.getClipBounds();
    const auto first = juce::jmax ((int) area.getY(), clip.getY());
    const auto last = juce::jmin ((int) std::ceil (area.getBottom()), clip.getBottom());

    for (int row = first; row < last; ++row)
    {
        const auto position = ((float) row - area.getY()) / area.getHeight() + grain (row) * grainAmount;
        g.setColour (top.interpolatedWith (bottom, std::round (position * shadeSteps) / shadeSteps));
        g.fillRect (area.getX(), (float) row, area.getWidth(), 1.0f);
    }
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (bevel.withAlpha (0.6f));
    g.fillEllipse (head.translated (0.0f, radius * 0.15f).expanded (radius * 0.12f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe2e4e6), head.getX(), head.getY(),
                                             juce::Colour (0xff8d9196), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    juce::Path slot;
    slot.addRectangle (-radius * 0.75f, -radius * 0.12f, radius * 1.5f, radius * 0.24f);
    slot.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (juce::Colour (0xff3a3c40));
    g.fillPath (slot);
}

// The wall, the reel plate with its screws and the maker's engraving: everything the reels turn over.
void paintPlate (juce::Graphics& g, const juce::Font& font)
{
    g.setGradientFill (juce::ColourGradient (wall, 0.0f, 0.0f, juce::Colour (0xff2c2d30), 0.0f, 660.0f, false));
    g.fillRect (0.0f, 0.0f, 1568.0f, 660.0f);

    g.setColour (bevel);
    g.fillRoundedRectangle (plateArea.expanded (2.0f), 16.0f);
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addRoundedRectangle (plateArea, 14.0f);
        g.reduceClipRegion (outline);
        brushedMetal (g, plateArea, juce::Colour (0xffd4d6d8), juce::Colour (0xffb4b7bb), 0.12f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawHorizontalLine ((int) plateArea.getY() + 1, plateArea.getX() + 14.0f, plateArea.getRight() - 14.0f);

    const float inset = 22.0f;
    const juce::Point<float> screws[] = { { plateArea.getX() + inset, plateArea.getY() + inset },
                                          { plateArea.getRight() - inset, plateArea.getY() + inset },
                                          { plateArea.getX() + inset, plateArea.getBottom() - inset },
                                          { plateArea.getRight() - inset, plateArea.getBottom() - inset },
                                          { 784.5f, plateArea.getY() + inset } };

    for (size_t i = 0; i < std::size (screws); ++i)
        screw (g, screws[i], 8.0f, 0.4f + 0.7f * (float) i);

    g.setColour (engraving);
    g.setFont (font.withHeight (34.0f));
    g.drawText ("K407", juce::Rectangle<float> (704.0f, 60.0f, 161.0f, 40.0f), juce::Justification::centred, false);
    g.setFont (font.withHeight (15.0f));
    g.drawText ("VRX TAPE", juce::Rectangle<float> (704.0f, 100.0f, 161.0f, 20.0f), juce::Justification::centred, false);
}

// A shape given on the unit circle, turned, then laid on the reel plate by the squash of the view.
juce::AffineTransform onPlate (juce::Point<float> centre, float radius, float angle)
{
    return juce::AffineTransform::rotation (angle).scaled (radius, radius * viewSquash).translated (centre);
}

juce::Rectangle<float> plateEllipse (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f * viewSquash).withCentre (centre);
}

// The turntable and spindle a reel sits on, seen while no reel is loaded.
void paintSpindle (juce::Graphics& g, juce::Point<float> centre)
{
    g.setColour (bevel.withAlpha (0.35f));
    g.fillEllipse (plateEllipse (centre.translated (6.0f, 10.0f), 70.0f));
    g.setColour (juce::Colour (0xff3a3c40));
    g.fillEllipse (plateEllipse (centre.translated (0.0f, 6.0f), 70.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6d72), centre.x - 70.0f, centre.y,
                                             juce::Colour (0xff2a2b2e), centre.x + 70.0f, centre.y, false));
    g.fillEllipse (plateEllipse (centre, 70.0f));
    g.setColour (juce::Colour (0xffc9ccd0));
    g.fillEllipse (plateEllipse (centre.translated (0.0f, -10.0f), 16.0f));
    g.fillRect (centre.x - 16.0f, centre.y - 10.0f, 32.0f, 10.0f);
    g.setColour (juce::Colour (0xffe4e6e8));
    g.fillEllipse (plateEllipse (centre.translated (0.0f, -10.0f), 12.0f));

    for (int key = 0; key < 3; ++key)
    {
        juce::Path tooth;
        tooth.addRectangle (-0.08f, -1.0f, 0.16f, 0.5f);
        tooth.applyTransform (onPlate (centre.translated (0.0f, -4.0f), 30.0f, twoPi * (float) key / 3.0f));
        g.setColour (juce::Colour (0xff8d9196));
        g.fillPath (tooth);
    }
}

// The three windows of an NAB reel's upper flange on the unit circle, the first one at twelve o'clock.
juce::Path reelWindows()
{
    juce::Path windows;

    for (int i = 0; i < 3; ++i)
    {
        const auto middle = twoPi * (float) i / 3.0f;
        const auto halfWidth = 0.62f;
        windows.addCentredArc (0.0f, 0.0f, 0.9f, 0.9f, 0.0f, middle - halfWidth, middle + halfWidth, true);
        windows.addCentredArc (0.0f, 0.0f, 0.3f, 0.3f, 0.0f, middle + halfWidth * 1.25f, middle - halfWidth * 1.25f, false);
        windows.closeSubPath();
    }

    return windows;
}

// The pack lies halfway between the flanges.
juce::Point<float> packCentreOf (juce::Point<float> reelCentre)
{
    return reelCentre.translated (0.0f, flangeGap * 0.5f);
}

// Where the tape leaves a pack for its guide post: the tangent from the post to the pack's circle,
// worked out on the plate before the squash of the view, on the front side of the pack.
juce::Point<float> tapeLeavingPack (juce::Point<float> reelCentre, float packRadius, juce::Point<float> guide)
{
    const auto centre = packCentreOf (reelCentre);
    const auto radius = reelRadius * packRadius;
    const juce::Point<float> post ((guide.x - centre.x), (guide.y - centre.y) / viewSquash);
    const auto towardsPost = std::atan2 (post.y, post.x);
    const auto spread = std::acos (juce::jlimit (-1.0f, 1.0f, radius / post.getDistanceFromOrigin()));
    const auto onPack = [&] (float angle) { return juce::Point<float> (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) * viewSquash); };
    const auto a = onPack (towardsPost + spread), b = onPack (towardsPost - spread);
    return a.y > b.y ? a : b;
}

juce::Path tapePath()
{
    juce::Path path;
    path.startNewSubPath (tapeLeavingPack (leftReelCentre, leftPackRadius, leftGuide));
    path.lineTo (leftGuide);
    path.lineTo (rightGuide);
    path.lineTo (tapeLeavingPack (rightReelCentre, rightPackRadius, rightGuide));
    return path;
}

// The tape's band, its upper edge catching the light.
void paintTape (juce::Graphics& g)
{
    const auto path = tapePath();
    g.setColour (juce::Colour (0xff3e2a1a));
    g.strokePath (path, juce::PathStrokeType (tapeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (juce::Colour (0xff7a5638));
    g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (0.0f, -tapeWidth * 0.5f + 1.0f));
}

// One reel turned by `angle`: shadow, lower flange, the tape pack with the tape leaving it, the
// windowed upper flange over both, and the hub.
void paintReel (juce::Graphics& g, juce::Point<float> centre, float angle, const Formula& formula, float packRadius)
{
    const auto lower = centre.translated (0.0f, flangeGap);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillEllipse (plateEllipse (lower.translated (10.0f, 10.0f), reelRadius));
    g.setColour (juce::Colour (0xff8c9095));
    g.fillEllipse (plateEllipse (lower, reelRadius));

    const auto packCentre = packCentreOf (centre);
    g.setColour (formula.pack);
    g.fillEllipse (plateEllipse (packCentre, reelRadius * packRadius));
    g.setColour (formula.sheen);
    g.drawEllipse (plateEllipse (packCentre, reelRadius * (0.24f + 0.7f * (packRadius - 0.24f))), 2.0f);
    g.setColour (formula.pack.darker (0.6f));
    g.drawEllipse (plateEllipse (packCentre, reelRadius * packRadius), 1.5f);

    g.setColour (formula.pack.darker (0.5f));
    g.fillEllipse (plateEllipse (packCentre, reelRadius * 0.24f));
    paintTape (g);

    juce::Path flange;
    flange.addEllipse (plateEllipse (centre, reelRadius));
    auto windows = reelWindows();
    windows.applyTransform (onPlate (centre, reelRadius, angle));
    flange.addPath (windows);
    flange.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0xffd3d6d9));
    g.fillPath (flange);
    g.setColour (juce::Colour (0xff6b6f74));
    g.strokePath (windows, juce::PathStrokeType (2.0f));
    g.drawEllipse (plateEllipse (centre, reelRadius), 2.5f);

    g.setColour (formula.label);
    g.fillEllipse (plateEllipse (centre, reelRadius * 0.2f));
    g.setColour (juce::Colour (0xffc9ccd0));
    g.fillEllipse (plateEllipse (centre, reelRadius * 0.11f));
    g.setColour (juce::Colour (0xff2a2b2e));
    g.fillEllipse (plateEllipse (centre, reelRadius * 0.05f));

    for (int key = 0; key < 3; ++key)
    {
        juce::Path tooth;
        tooth.addRectangle (-0.1f, -1.0f, 0.2f, 0.45f);
        tooth.applyTransform (onPlate (centre, reelRadius * 0.11f, angle + twoPi * ((float) key + 0.5f) / 3.0f));
        g.fillPath (tooth);
    }
}

// A guide post or the capstan: a polished shaft standing on the housing, seen from the front and above.
void paintPost (juce::Graphics& g, float x, float top, float bottom, float radius)
{
    g.setColour (bevel.withAlpha (0.5f));
    g.fillEllipse (juce::Rectangle<float> (radius * 3.0f, radius * 1.2f).withCentre ({ x + 2.0f, bottom + 1.0f }));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0f1f2), x - radius, 0.0f, juce::Colour (0xff6d7176), x + radius, 0.0f, false));
    g.fillRect (x - radius, top, radius * 2.0f, bottom - top);
    g.setColour (juce::Colour (0xffdadcdf));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 0.8f).withCentre ({ x, top }));
}

// The arm that holds the pinch roller, from its pivot on the housing to the roller's spindle.
void paintRollerArm (juce::Graphics& g, float retraction)
{
    const juce::Point<float> pivot (772.0f, 478.0f), spindle (capstanX, 387.0f + rollerBottom + retraction);
    g.setColour (bevel);
    g.drawLine ({ pivot.translated (0.0f, 3.0f), spindle.translated (0.0f, 3.0f) }, 15.0f);
    g.setColour (juce::Colour (0xff5a5d62));
    g.drawLine ({ pivot, spindle }, 12.0f);
    g.setColour (juce::Colour (0xff3a3c40));
    g.fillEllipse (juce::Rectangle<float> (18.0f, 10.0f).withCentre (pivot));
}

// The head block in deck units: housing, head mount, three heads, the guide posts, the capstan and
// the roller's arm and, when loaded, the tape running off the left pack, across the heads and the
// capstan and onto the right pack. The roller is drawn over it.
void paintHeadBlock (juce::Graphics& g, bool withTape)
{
    const auto housing = juce::Rectangle<float> (662.0f, 343.0f, 245.0f, 238.0f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (housing.translated (6.0f, 6.0f), 16.0f);
    g.setColour (bevel);
    g.fillRoundedRectangle (housing, 16.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3c40), 0.0f, housing.getY(), charcoal, 0.0f, housing.getBottom(), false));
    g.fillRoundedRectangle (housing.reduced (2.0f), 14.0f);

    const auto headPlate = juce::Rectangle<float> (670.0f, 356.0f, 229.0f, 56.0f);
    g.setColour (bevel);
    g.fillRoundedRectangle (headPlate, 6.0f);
    brushedMetal (g, headPlate.reduced (2.0f), juce::Colour (0xffc4c6c9), juce::Colour (0xff9fa3a8), 0.12f);

    // Erase, record and play heads, their gaps facing the tape.
    for (int i = 0; i < 3; ++i)
    {
        const auto head = juce::Rectangle<float> (688.0f + 38.0f * (float) i, 368.0f, 30.0f, 36.0f);
        g.setColour (bevel);
        g.fillRoundedRectangle (head.expanded (1.5f), 7.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0f1f2), head.getX(), 0.0f,
                                                 juce::Colour (0xff7d8186), head.getRight(), 0.0f, false));
        g.fillRoundedRectangle (head, 6.0f);
        g.setColour (bevel);
        g.fillRect (head.getCentreX() - 0.75f, head.getY() + 4.0f, 1.5f, head.getHeight() - 8.0f);
    }

    paintPost (g, leftGuide.x, 382.0f, leftGuide.y + tapeWidth * 0.5f, 6.0f);
    paintPost (g, rightGuide.x, 382.0f, rightGuide.y + tapeWidth * 0.5f, 6.0f);
    paintPost (g, capstanX, 366.0f, leftGuide.y + tapeWidth * 0.5f, 5.0f);
    paintRollerArm (g, withTape ? 0.0f : rollerRetraction);

    if (withTape)
    {
        // Only where no reel's upper flange lies over it: the reels' pictures draw the rest.
        juce::Path open;
        open.addRectangle (0.0f, 0.0f, 1568.0f, 660.0f);
        open.addEllipse (plateEllipse (leftReelCentre, reelRadius));
        open.addEllipse (plateEllipse (rightReelCentre, reelRadius));
        open.setUsingNonZeroWinding (false);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (open);
        paintTape (g);
    }
}

// The pinch roller in its own 150 x 201 area, turned by `angle`: a rubber cylinder with a metal cap,
// standing in front of the capstan with its cap at the tape.
void paintRoller (juce::Graphics& g, float angle)
{
    constexpr float centreX = rollerCentreX, radius = rollerRadius, top = rollerTop, bottom = rollerBottom, squash = rollerSquash;
    const auto capArea = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f * squash).withCentre ({ centreX, top });
    const auto baseArea = capArea.withCentre ({ centreX, bottom });

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (baseArea.translated (6.0f, 8.0f));

    juce::Path body;
    body.addRectangle (centreX - radius, top, radius * 2.0f, bottom - top);
    body.addEllipse (baseArea);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff121314), centreX - radius, 0.0f,
                                             juce::Colour (0xff121314), centreX + radius, 0.0f, false));
    g.fillPath (body);
    juce::ColourGradient shading (juce::Colour (0xff151618), centreX - radius, 0.0f, juce::Colour (0xff101112), centreX + radius, 0.0f, false);
    shading.addColour (0.35, juce::Colour (0xff4a4d52));
    g.setGradientFill (shading);
    g.fillPath (body);

    // Ribs across the rubber: only those on the near side show, sliding sideways as the roller turns.
    constexpr int ribCount = 12;

    for (int i = 0; i < ribCount; ++i)
    {
        const auto phase = angle + twoPi * (float) i / (float) ribCount;

        if (std::cos (phase) <= 0.05f)
            continue;

        const auto x = centreX + radius * std::sin (phase);
        const auto y = std::cos (phase) * radius * squash;
        g.setColour (juce::Colour (0xff6a6e74).withAlpha (0.35f + 0.6f * std::cos (phase)));
        g.drawLine (x, top + y, x, bottom + y, 2.5f);
    }

    g.setColour (juce::Colour (0xff2a2b2e));
    g.fillEllipse (capArea);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeceeef), capArea.getX(), capArea.getY(),
                                             juce::Colour (0xff8d9196), capArea.getRight(), capArea.getBottom(), false));
    g.fillEllipse (capArea.reduced (8.0f, 8.0f * squash));
    g.setColour (juce::Colour (0xff3a3c40));
    g.fillEllipse (capArea.withSizeKeepingCentre (24.0f, 24.0f * squash));

    juce::Path slot;
    slot.addRectangle (-0.85f, -0.07f, 1.7f, 0.14f);
    slot.applyTransform (juce::AffineTransform::rotation (angle).scaled (radius * 0.8f, radius * 0.8f * squash).translated (centreX, top));
    g.setColour (juce::Colour (0xff505358));
    g.fillPath (slot);
    juce::Path marker;
    marker.addEllipse (0.68f - 0.07f, -0.07f, 0.14f, 0.14f);
    marker.applyTransform (juce::AffineTransform::rotation (angle).scaled (radius, radius * squash).translated (centreX, top));
    g.setColour (colours::red);
    g.fillPath (marker);
}

juce::Rectangle<float> buttonFace (juce::Rectangle<int> lampArea)
{
    return lampArea.toFloat().reduced (5.0f);
}

void paintButtonCaption (juce::Graphics& g, const Lamp& lamp, const juce::Font& font, juce::Colour colour)
{
    auto face = buttonFace (lamp.area);

    if (lamp.name == "power")
    {
        powerSymbol (g, face.removeFromTop (face.getHeight() * 0.58f).reduced (0.0f, 4.0f), colour);
        face.removeFromBottom (6.0f);
    }

    caption (g, face, font.withHeight (17.0f), lamp.caption, colour);
}

// A deck button, unlit as the deck shows it or lit as its lamp picture shows it.
void paintDeckButton (juce::Graphics& g, const Lamp& lamp, const juce::Font& font, bool lit)
{
    const auto face = buttonFace (lamp.area);

    if (lit)
    {
        g.setColour (lamp.colour.withAlpha (0.35f));
        g.fillRoundedRectangle (face.expanded (4.0f), 8.0f);
    }

    g.setColour (bevel);
    g.fillRoundedRectangle (face.expanded (1.5f), 6.0f);
    const auto top = lit ? lamp.colour.brighter (0.35f) : juce::Colour (0xff44464a);
    const auto bottom = lit ? lamp.colour.darker (0.45f) : juce::Colour (0xff2c2d30);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false));
    g.fillRoundedRectangle (face, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.45f : 0.12f));
    g.drawHorizontalLine ((int) face.getY() + 1, face.getX() + 5.0f, face.getRight() - 5.0f);
    paintButtonCaption (g, lamp, font, lit ? colours::white : juce::Colour (0xffb8babd));
}

// The front strip below the reel plate: the two rows of buttons left and right of the head block.
void paintFront (juce::Graphics& g, const juce::Font& font)
{
    g.setColour (bevel);
    g.fillRoundedRectangle (frontArea.expanded (2.0f), 12.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2f33), 0.0f, frontArea.getY(), juce::Colour (0xff1d1e21), 0.0f,
                                             frontArea.getBottom(), false));
    g.fillRoundedRectangle (frontArea, 10.0f);

    for (const auto x : { 48.0f, 1520.0f })
        screw (g, { x, frontArea.getCentreY() }, 8.0f, 1.1f);

    g.setColour (juce::Colour (0xff8a8c90));
    g.setFont (font.withHeight (16.0f));
    g.drawText ("TRANSPORT", juce::Rectangle<float> (1029.0f, 603.0f, 307.0f, 20.0f), juce::Justification::centred, false);
    g.drawText ("TAPE", juce::Rectangle<float> (211.0f, 603.0f, 313.0f, 20.0f), juce::Justification::centred, false);

    for (const auto& lamp : deckLamps)
        paintDeckButton (g, lamp, font, false);
}

// The deck under the moving parts: plate, button rows and the empty spindles. The head block is left
// to its own picture, which always lies on top, so its shadow falls once.
void paintDeck (juce::Graphics& g, const juce::Font& font)
{
    paintPlate (g, font);
    paintFront (g, font);
    paintSpindle (g, leftReelCentre);
    paintSpindle (g, rightReelCentre);
}

// The deck as it stands without reels: with the head block without tape and the roller at rest.
void paintEmptyDeck (juce::Graphics& g, const juce::Font& font)
{
    paintDeck (g, font);
    paintHeadBlock (g, false);
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (rollerArea.getPosition().toFloat().translated (0.0f, rollerRetraction)));
    paintRoller (g, 0.0f);
}

// Draws a frame in deck units, shifted so that `area` of the deck lands at the frame's origin.
void inDeckUnits (juce::Graphics& g, juce::Rectangle<float> frame, juce::Rectangle<int> area)
{
    g.addTransform (juce::AffineTransform::translation (frame.getX() - (float) area.getX(), frame.getY() - (float) area.getY()));
}

// Maps every colour of an opaque picture onto the nearest of its 256 most frequent ones, so that it
// is stored with a byte per pixel. The flat colours and the plate's shades are always among them;
// only the rarer in-between shades of anti-aliased edges move, and only slightly.
void reduceToPalette (juce::Image& image)
{
    constexpr size_t paletteSize = 256;
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    std::unordered_map<juce::uint32, size_t> counts;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            ++counts[pixels.getPixelColour (x, y).getARGB()];

    if (counts.size() <= paletteSize)
        return;

    std::vector<std::pair<size_t, juce::uint32>> byCount;

    for (const auto& [colour, count] : counts)
        byCount.emplace_back (count, colour);

    std::partial_sort (byCount.begin(), byCount.begin() + (std::ptrdiff_t) paletteSize, byCount.end(), std::greater<>());
    std::unordered_map<juce::uint32, juce::Colour> nearest;

    for (const auto& entry : counts)
    {
        const juce::Colour colour (entry.first);
        auto best = std::numeric_limits<int>::max();

        for (size_t i = 0; i < paletteSize; ++i)
        {
            const juce::Colour candidate (byCount[i].second);
            const auto r = colour.getRed() - candidate.getRed(), g = colour.getGreen() - candidate.getGreen(),
                       b = colour.getBlue() - candidate.getBlue();
            const auto distance = r * r + g * g + b * b;

            if (distance < best)
            {
                best = distance;
                nearest[entry.first] = candidate;
            }
        }
    }

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.setPixelColour (x, y, nearest[pixels.getPixelColour (x, y).getARGB()]);
}

juce::Image paintReelStrip (juce::Rectangle<int> area, juce::Point<float> centre, float packRadius, int frameCount,
                            const Formula& formula, const juce::Font& font)
{
    juce::Image strip (juce::Image::RGB, area.getWidth(), area.getHeight() * frameCount, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frameCount; ++i)
    {
        const juce::Rectangle<int> frame (0, i * area.getHeight(), area.getWidth(), area.getHeight());
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (frame);
        inDeckUnits (g, frame.toFloat(), area);
        paintPlate (g, font);
        paintReel (g, centre, twoPi * (float) i / (float) frameCount, formula, packRadius);
    }

    reduceToPalette (strip);
    return strip;
}

// The frames carry the plate behind the reel, so they are opaque and need no alpha channel. The
// palette is chosen over the whole strip, so the strip is painted at its first frame and kept
// until its last.
GeneratedImage reelStrip (juce::String name, juce::Rectangle<int> area, juce::Point<float> centre, float packRadius, int frameCount,
                          const Formula& formula, const juce::Font& font)
{
    auto painted = std::make_shared<juce::Image>();

    return { std::move (name), area.getWidth(), area.getHeight() * frameCount, frameCount,
             [=] (juce::Graphics& g, juce::Rectangle<float>, int index)
             {
                 if (! painted->isValid())
                     *painted = paintReelStrip (area, centre, packRadius, frameCount, formula, font);

                 g.drawImageAt (*painted, 0, 0);

                 if (index == frameCount - 1)
                     *painted = juce::Image();
             },
             true };
}

GeneratedImage lampImage (const Lamp& lamp, const juce::Font& font)
{
    return { "deck_lamp_" + lamp.name + ".png", lamp.area.getWidth(), lamp.area.getHeight(), 1,
             [=] (juce::Graphics& g, juce::Rectangle<float> frame, int)
             {
                 inDeckUnits (g, frame, lamp.area);
                 paintDeckButton (g, lamp, font, true);
             } };
}
} // namespace

std::vector<GeneratedImage> deckImages (const juce::Font& font)
{
    std::vector<GeneratedImage> images {
        { "deck.png", 1568, 660, 1, [=] (juce::Graphics& g, juce::Rectangle<float>, int)
          { paintDeck (g, font); },
          true },
        // The empty deck laid over the loaded one on THRU; clear over the button rows so the lamps show.
        { "deck_thru.png", 1568, 660, 1, [=] (juce::Graphics& g, juce::Rectangle<float>, int)
          {
              juce::Graphics::ScopedSaveState state (g);
              juce::RectangleList<int> covered ({ 0, 0, 1568, (int) frontArea.getY() - 6 });
              covered.add (headArea);
              g.reduceClipRegion (covered);
              paintEmptyDeck (g, font);
          } },
        { "deck_head.png", headArea.getWidth(), headArea.getHeight(), 1, [=] (juce::Graphics& g, juce::Rectangle<float> frame, int)
          {
              inDeckUnits (g, frame, headArea);
              paintHeadBlock (g, true);
          } },
        { "deck_roller.png", rollerArea.getWidth(), rollerArea.getHeight() * 90, 90, [] (juce::Graphics& g, juce::Rectangle<float> frame, int index)
          {
              g.addTransform (juce::AffineTransform::translation (frame.getPosition()));
              paintRoller (g, twoPi * (float) index / 90.0f);
          } },
        reelStrip ("deck_reels_left_456.png", leftReelArea, leftReelCentre, leftPackRadius, 90, formula456, font),
        reelStrip ("deck_reels_left_900.png", leftReelArea, leftReelCentre, leftPackRadius, 90, formula900, font),
        reelStrip ("deck_reels_right_456.png", rightReelArea, rightReelCentre, rightPackRadius, 60, formula456, font),
        reelStrip ("deck_reels_right_900.png", rightReelArea, rightReelCentre, rightPackRadius, 60, formula900, font),
    };

    for (const auto& lamp : deckLamps)
        images.push_back (lampImage (lamp, font));

    return images;
}
