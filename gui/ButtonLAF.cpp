/*
 * Draws a toggle button from image frames cut out of a vertical strip and reacts to its mouse
 * releases. setLit and setCompareImage choose which image stands for off and for on;
 * drawToggleButton then picks one by the toggle state and stretches it into the box given by
 * setGeometry. The look learns its button only at the first paint after setGeometry, so until then
 * there is nothing to repaint, switch off or blink.
 */
#include "gui/ButtonLAF.h"

#include "gui/EmbeddedImages.h"

namespace LAFs
{
namespace
{
constexpr int copyButtonStyle = 20;
constexpr int zeroGainStyle = 2;
constexpr int blinkPeriodMs = 500;

juce::String imageName (int style, const char* suffix = "")
{
    return "button_style_" + juce::String (style) + suffix + ".png";
}
} // namespace

ButtonLAF::ButtonLAF (int style, bool shouldBlink, bool isMomentary)
    : styleIndex (style),
      blink (shouldBlink),
      momentary (isMomentary),
      frameCount (style == copyButtonStyle ? 4 : 2)
{
    loadImages (styleIndex);
    setLit (-1);
}

ButtonLAF::~ButtonLAF()
{
    if (attachedButton != nullptr)
    {
        attachedButton->removeMouseListener (this);
        attachedButton->removeListener (this);
    }
}

void ButtonLAF::loadImages (int style)
{
    strip = embeddedImage (imageName (style));

    if (style == zeroGainStyle)
        zeroGainLook = embeddedImage (imageName (style, "_zero"));

    if (hasDarkLook())
        darkLook = embeddedImage (imageName (style, "_dark"));

    // Whole-number division: a strip 181 high in two frames gives 90 each and drops the last row.
    // A missing strip still fills the array, with null images.
    const auto frameHeight = (float) (strip.getHeight() / frameCount);

    for (int i = 0; i < frameCount; ++i)
        frames.add (strip.isValid() ? strip.getClippedImage ({ 0, (int) ((float) i * frameHeight), strip.getWidth(), (int) frameHeight })
                                    : juce::Image());
}

bool ButtonLAF::hasDarkLook() const
{
    return styleIndex == 2 || styleIndex == 3;
}

void ButtonLAF::setGeometry (float newBoxWidth, float newBoxHeight, float newDrawWidth, float newDrawHeight, float newCentreX, float newCentreY)
{
    boxWidth = newBoxWidth;
    boxHeight = newBoxHeight;
    drawWidth = newDrawWidth > 0.0f ? newDrawWidth : boxWidth;
    drawHeight = newDrawWidth > 0.0f ? newDrawHeight : boxHeight;
    centreX = newCentreX > 0.0f ? newCentreX : boxWidth / 2.0f;
    centreY = newCentreY > 0.0f ? newCentreY : boxHeight / 2.0f;
    needsAttach = true;
}

void ButtonLAF::setLit (int state)
{
    if (state != -1)
        unlitState = state;

    // Looks restart from the first two frames, so a compare image has to be chosen again after
    // this call.
    offLook = frames[0];
    onLook = frames[1];

    if (unlitState != 0)
    {
        offLook = hasDarkLook() ? darkLook : frames[0];
        onLook = offLook;
    }

    repaintButton();
}

void ButtonLAF::setCompareImage (bool slotBActive)
{
    if (styleIndex != copyButtonStyle)
        return;

    offLook = frames[slotBActive ? 2 : 0];
    onLook = frames[slotBActive ? 3 : 1];
}

void ButtonLAF::setLinkedSliderValue (const juce::Slider& slider)
{
    // Truncates to two decimals, so 0.004 and -0.009 both become 0 and count as zero gain when
    // drawn.
    linkedSliderValue = (float) (int) (slider.getValue() * 100.0) / 100.0f;
    repaintButton();
}

void ButtonLAF::mouseUp (const juce::MouseEvent&)
{
    if (momentary)
        startTimer (momentaryTimer, momentaryDelayMs);

    if (blink)
    {
        // True makes the first tick, 500 ms after release, show the off frame; later ticks
        // alternate.
        blinkPhase = true;
        startTimer (blinkTimer, blinkPeriodMs);
    }
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    if (needsAttach)
    {
        attachedButton = &button;
        // Each setGeometry call leads here again; JUCE ignores a listener that is already
        // registered.
        button.addMouseListener (this, true);
        button.addListener (this);
        needsAttach = false;
    }

    drawRectangle = { centreX - drawWidth / 2.0f, centreY - drawHeight / 2.0f, drawWidth, drawHeight };
    const auto isOn = button.getToggleState();
    drawLook (g, isOn ? onLook : offLook);

    // The linked value starts at 0, but only one style loads this overlay; for the others it is
    // null and drawLook skips it.
    if (linkedSliderValue == 0.0f && isOn && unlitState == 0)
        drawLook (g, zeroGainLook);
}

// A null image is skipped before its bounds are used for the scale.
void ButtonLAF::drawLook (juce::Graphics& g, const juce::Image& image) const
{
    if (! image.isValid() || g.isClipEmpty())
        return;

    g.drawImageTransformed (image,
                            juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                .getTransformToFit (image.getBounds().toFloat(), drawRectangle));
}

void ButtonLAF::timerCallback (int timerID)
{
    if (timerID == momentaryTimer)
    {
        if (attachedButton != nullptr)
            attachedButton->setToggleState (false, juce::dontSendNotification);

        stopTimer (momentaryTimer);
    }
    else if (timerID == blinkTimer)
    {
        onLook = frames[blinkPhase ? 0 : 1];
        blinkPhase = ! blinkPhase;
        repaintButton();
    }
}

void ButtonLAF::repaintButton()
{
    if (attachedButton != nullptr && styleIndex != 0)
        attachedButton->repaint();
}
} // namespace LAFs
