#include "gui/TapeFXAnimation.h"

#include "core/PluginProcessor.h"
#include "gui/DesignScale.h"
#include "gui/EmbeddedImages.h"

#include <cmath>

namespace
{
constexpr float deckDesignHeight = 330.0f;
constexpr int headRollerFrameCount = 90;
// Nearest single-precision value above 0.042: the spin-up step the ramp tick counts are built on.
constexpr float spinUpStep = 0.042000003f;
constexpr float spinDownStep15 = 0.084f;
constexpr float spinDownStep30 = 0.056f;
constexpr double stopSpeed = 0.55;
constexpr float fadeStepSize = 0.2f;
// Five steps of 0.2 leave a remainder of a few 1e-8 in single precision; it is taken as the end, so
// a fade ends after five ticks either way.
constexpr float fadeSnap = 1.0e-6f;

const juce::Rectangle<float> leftReelDesign { 97.0f, 110.0f, 604.0f, 342.0f };
const juce::Rectangle<float> rightReelDesign { 868.0f, 110.0f, 605.0f, 342.0f };
const juce::Rectangle<float> headRollerDesign { 709.0f, 387.0f, 150.0f, 201.0f };
const juce::Rectangle<float> headDesign { 644.0f, 319.0f, 281.0f, 265.0f };
} // namespace

void TapeFXAnimation::drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area)
{
    if (picture.isValid())
        g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
}

TapeFXAnimation::TapeFXAnimation (PluginProcessor& processorToRead)
    : processor (processorToRead)
{
    headImage = LAFs::embeddedImage ("deck_head.png");
    thruOverlay = LAFs::embeddedImage ("deck_thru.png");
    loadFilmStrips();

    startTimer (transportTimer, 10);
    startTimer (fadeTimer, 40);
    transportStep();

    // A panel opened in any state shows it at once, without fades.
    lastIps = (int) processor.ipsValue.load();
    thruAlpha = processor.tapeSwitchValue.load() == 1.0f ? 1.0f : 0.0f;
    formulaAlphaA = processor.formulaValue.load() == 0.0f ? 1.0f : 0.0f;
    formulaAlphaB = processor.formulaValue.load() == 1.0f ? 1.0f : 0.0f;
}

void TapeFXAnimation::loadFilmStrips()
{
    headRollerFrames = LAFs::FilmStrip ("deck_roller.png", headRollerFrameCount);
    leftReels[0] = LAFs::FilmStrip ("deck_reels_left_456.png", leftFrameCount);
    leftReels[1] = LAFs::FilmStrip ("deck_reels_left_900.png", leftFrameCount);
    rightReels[0] = LAFs::FilmStrip ("deck_reels_right_456.png", rightFrameCount);
    rightReels[1] = LAFs::FilmStrip ("deck_reels_right_900.png", rightFrameCount);
}

void TapeFXAnimation::timerCallback (int timerID)
{
    switch (timerID)
    {
        case leftReelTimer:  advanceLeftReel(); break;
        case rightReelTimer: advanceRightReel(); break;
        case transportTimer: transportStep(); break;
        case fadeTimer:      fadeStep(); break;
        default: break;
    }
}

// A position that reaches the end of the strip starts again at frame 0, not at the remainder.
void TapeFXAnimation::advanceLeftReel()
{
    leftFrame = leftFrame + 0.5f + reelSpeed;

    if (leftFrame >= (float) leftFrameCount)
        leftFrame = 0.0f;

    repaint (leftReelArea.toNearestInt());
}

void TapeFXAnimation::advanceRightReel()
{
    rightFrame = rightFrame + 0.5f + reelSpeed;

    if (rightFrame >= (float) rightFrameCount)
        rightFrame = 0.0f;

    repaint (rightReelArea.toNearestInt());
    repaint (headRollerArea.toNearestInt());
}

void TapeFXAnimation::transportStep()
{
    const auto playing = processor.isPlaying.load();
    const auto bypassed = processor.bypassValue.load() != 0.0f;
    const auto ipsSwitch = processor.ipsValue.load();
    const auto ips = (int) ipsSwitch;

    if (playing != lastPlaying || bypassed != lastBypassed || ips != lastIps)
    {
        targetSpeed = (float) (ipsSwitch == 0.0f ? speed15 : speed30);

        if (ips != lastIps && playing)
        {
            if (lastIps > ips)
                slowingDown = decelerating = true;
            else
                accelerating = true;
        }

        lastPlaying = playing;
        lastBypassed = bypassed;
        lastIps = ips;
    }

    const auto reelsTurning = isTimerRunning (leftReelTimer) && isTimerRunning (rightReelTimer);

    if (playing && ! bypassed)
    {
        if (! reelsTurning)
        {
            accelerating = true;
            startTimer (leftReelTimer, 25);
            startTimer (rightReelTimer, 17);
        }
    }
    else if (isTimerRunning (leftReelTimer) || isTimerRunning (rightReelTimer))
    {
        decelerating = true;
    }

    if (accelerating)
    {
        reelSpeed += spinUpStep;

        if (reelSpeed >= targetSpeed)
            accelerating = false;
    }

    if (decelerating)
    {
        if (slowingDown)
        {
            if ((float) speed15 >= reelSpeed)
                decelerating = slowingDown = false;
        }
        else if (stopSpeed >= (double) reelSpeed)
        {
            // A spin-up cut short by the stop ends here too: left running, it would carry the
            // resting reels' speed up to the target, and the next start would jump to full speed.
            decelerating = accelerating = false;
            stopTimer (leftReelTimer);
            stopTimer (rightReelTimer);
        }

        reelSpeed -= ipsSwitch == 0.0f ? spinDownStep15 : spinDownStep30;
    }
}

bool TapeFXAnimation::fadeIn (float& alpha)
{
    if (alpha >= fadeLimit)
        return false;

    alpha += fadeStepSize;

    if (alpha > fadeLimit - fadeSnap)
        alpha = fadeLimit;

    return true;
}

bool TapeFXAnimation::fadeOut (float& alpha)
{
    if (alpha <= 0.0f)
        return false;

    alpha -= fadeStepSize;

    if (alpha < fadeSnap)
        alpha = 0.0f;

    return true;
}

// The incoming reels reach full opacity first, unseen under the outgoing ones, which then fade out.
void TapeFXAnimation::fadeStep()
{
    const auto tapeSwitch = processor.tapeSwitchValue.load();

    if ((tapeSwitch == 1.0f && fadeIn (thruAlpha)) || (tapeSwitch == 0.0f && fadeOut (thruAlpha)))
        repaint();

    const auto formula = processor.formulaValue.load();

    if (formula == 0.0f || formula == 1.0f)
    {
        auto& incoming = formula == 0.0f ? formulaAlphaA : formulaAlphaB;
        auto& outgoing = formula == 0.0f ? formulaAlphaB : formulaAlphaA;

        if (! fadeIn (incoming) && fadeOut (outgoing))
            repaint();
    }
}

// Either set at full opacity hides the deck under it: the selected one, or during a fade the
// outgoing one on top. A set that is not shown is not asked for its frame, which would decode it.
bool TapeFXAnimation::coversWith (const std::array<LAFs::FilmStrip, 2>& sets, int frame) const
{
    const auto formula = processor.formulaValue.load();

    if (formula != 0.0f && formula != 1.0f)
        return false;

    const float alphas[] = { formulaAlphaA, formulaAlphaB };

    for (size_t set = 0; set < sets.size(); ++set)
    {
        if (alphas[set] < 1.0f)
            continue;

        const auto picture = sets[set][frame];

        if (picture.isValid() && ! picture.hasAlphaChannel())
            return true;
    }

    return false;
}

juce::RectangleList<int> TapeFXAnimation::getCoveredArea() const
{
    // Pixels on the edges of a stretched picture are only partly covered, so only those wholly inside count.
    const auto inside = [] (juce::Rectangle<float> area)
    {
        return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                         (int) std::floor (area.getRight()), (int) std::floor (area.getBottom()));
    };

    const auto scale = DesignScale::forComponent (*this, deckDesignHeight);
    juce::RectangleList<int> covered;

    if (coversWith (leftReels, (int) leftFrame))
        covered.add (inside (scale.toPixels (leftReelDesign)));

    if (coversWith (rightReels, (int) rightFrame))
        covered.add (inside (scale.toPixels (rightReelDesign)));

    return covered;
}

void TapeFXAnimation::paint (juce::Graphics& g)
{
    const auto scale = DesignScale::forComponent (*this, deckDesignHeight);
    const auto formula = processor.formulaValue.load();

    leftReelArea = scale.toPixels (leftReelDesign);
    paintReels (g, leftReels, (int) leftFrame, leftReelArea, formula);
    rightReelArea = scale.toPixels (rightReelDesign);
    paintReels (g, rightReels, (int) rightFrame, rightReelArea, formula);

    g.setOpacity (1.0f);
    drawPicture (g, headImage, scale.toPixels (headDesign));
    headRollerArea = scale.toPixels (headRollerDesign);
    drawPicture (g, headRollerFrames[(int) leftFrame], headRollerArea);

    if (thruAlpha > 0.0f)
    {
        g.setOpacity (thruAlpha);
        drawPicture (g, thruOverlay, getLocalBounds().toFloat());
    }
}

// The set of the selected formula goes first and the other on top, so the outgoing set of a fade
// covers the incoming one until it has faded out.
void TapeFXAnimation::paintReels (juce::Graphics& g, const std::array<LAFs::FilmStrip, 2>& sets, int frame,
                                  juce::Rectangle<float> area, float formula) const
{
    if (formula != 0.0f && formula != 1.0f)
        return;

    const auto first = formula == 0.0f ? 0 : 1;
    const float alphas[] = { formulaAlphaA, formulaAlphaB };

    for (const auto set : { first, 1 - first })
    {
        if (alphas[set] > 0.0f)
        {
            g.setOpacity (alphas[set]);
            drawPicture (g, sets[(size_t) set][frame], area);
        }
    }
}
