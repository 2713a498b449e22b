/*
 * Draws rotary sliders from film strips or lamp images, turns clicks on the switch-like variants
 * into values, and fades the value label in and out with the mouse. The constructor loads the
 * images for one style; setGeometry then supplies sizes and requests an attach, which the next
 * drawRotarySlider carries out before painting. Drawing also stores the lamp rectangles that
 * mouseDown later tests, so clicks depend on the last paint. Three timers pass the label's fade
 * between them: fade in, wait for the mouse to leave, fade out.
 */
#include "gui/SliderLAF.h"

#include "gui/EmbeddedImages.h"

namespace LAFs
{
namespace
{
constexpr int lampRowStyle = 14;
constexpr int valueDisplayVariant = 3;

juce::String imageName (int style, const char* suffix = "")
{
    return "slider_style_" + juce::String (style) + suffix + ".png";
}

// Zero means the style has no film strip, and loadImages then leaves the strip alone.
int stripFrameCount (int style)
{
    switch (style)
    {
        case 1: case 2: case 3: return 151;
        case 4: return 135;
        case 9: return 140;
        case 10: case 11: case 23: case 24: case 25: case 26: return 121;
        case 21: case 27: return 2;
        case 28: return 3;
        default: return 0;
    }
}

bool isLampButtonStyle (int style)
{
    return style >= 18 && style <= 20;
}

// Top half the unselected face, bottom half the selected face.
juce::Array<juce::Image> lampPair (const juce::Image& image)
{
    // Two null images keep indices 0 and 1 present, and drawImage skips them.
    if (! image.isValid())
        return { juce::Image(), juce::Image() };

    // The half is truncated, so an image 41 pixels high gives two faces of 20 and leaves its last
    // row out.
    const auto half = (int) ((float) image.getHeight() * 0.5f);
    return { image.getClippedImage ({ 0, 0, image.getWidth(), half }), image.getClippedImage ({ 0, half, image.getWidth(), half }) };
}

// The component keeps its alpha in 1/255 steps; rounding every step to a tenth keeps a fade at exactly
// five steps in and ten steps out.
float stepAlpha (float alpha, float step)
{
    // An alpha of 0.9 reads back as about 0.898 or 0.902 from its 1/255 step; less 0.1 and
    // rounded, either gives exactly 0.8, so no error builds up and the ends at 0 and 1 are
    // reached.
    return juce::jlimit (0.0f, 1.0f, std::round ((alpha + step) * 10.0f) / 10.0f);
}

bool isExactly (const juce::MouseEvent& e, juce::ModifierKeys::Flags button)
{
    // The whole modifier set must match, so a press with Shift or a second button held counts as
    // neither a left nor a right click here.
    return e.mods == juce::ModifierKeys (button);
}
} // namespace

SliderLAF::SliderLAF (int style, int variantNumber)
    : styleIndex (style),
      variant (variantNumber),
      frameCount (stripFrameCount (style))
{
    // Needs frameCount to be set already, because loadImages tests it before building the strip.
    loadImages (styleIndex);
}

SliderLAF::~SliderLAF()
{
    if (valueLabel != nullptr)
        valueLabel->removeListener (this);

    if (attachedSlider != nullptr)
    {
        // The slider's listener lists hold plain pointers to this object, so they must be cleared
        // before it goes.
        attachedSlider->removeListener (this);
        attachedSlider->removeMouseListener (this);
        attachedSlider->removeKeyListener (this);

        // Only these variants had attach install a handler, and it captures this object; on other
        // sliders the handler may belong to someone else and is left alone.
        if (variant == 1 || variant == 2)
            attachedSlider->onDragStart = nullptr;
    }
}

void SliderLAF::loadImages (int style)
{
    if (frameCount > 0)
        frames = FilmStrip (imageName (style), frameCount);

    if (style == 9)
        zeroMarker = embeddedImage (imageName (style, "_zero"));

    if (style == lampRowStyle)
    {
        // The three rows look alike, so one image serves all of them; juce::Image copies share
        // their pixels.
        firstLampPair = lampPair (embeddedImage (imageName (style)));
        secondLampPair = firstLampPair;
        thirdLampPair = firstLampPair;
        darkLamp = embeddedImage (imageName (style, "_dark"));
    }
    else if (isLampButtonStyle (style))
    {
        firstLampPair = lampPair (embeddedImage (imageName (style, "_first")));
        secondLampPair = lampPair (embeddedImage (imageName (style, "_second")));
    }
}

// The box size is always replaced, while a zero for any of the other four values means "keep what
// was set before".
void SliderLAF::setGeometry (float newBoxWidth, float newBoxHeight, float newImageWidth, float newImageHeight, float newCentreXFraction,
                             float newCentreYFraction)
{
    boxWidth = newBoxWidth;
    boxHeight = newBoxHeight;

    if (newImageWidth > 0.0f)
        imageWidth = newImageWidth;
    if (newImageHeight > 0.0f)
        imageHeight = newImageHeight;
    if (newCentreXFraction > 0.0f)
        centreXFraction = newCentreXFraction;
    if (newCentreYFraction > 0.0f)
        centreYFraction = newCentreYFraction;

    // Makes the next paint run attach again, which refreshes the label font for the new size.
    // Attaching repeatedly is harmless to the listener lists, as JUCE ignores a listener already
    // in them.
    needsAttach = true;
}

// True selects the unlit state and false the lit one. The flag is read when lamps are drawn, so
// before the first attach no repaint is needed.
void SliderLAF::setLit (bool unlit)
{
    unlitFlag = unlit ? 1 : 0;

    if (attachedSlider != nullptr && styleIndex != 0)
        attachedSlider->repaint();
}

void SliderLAF::mouseMove (const juce::MouseEvent&)
{
    // Restarting a running timer resets its countdown, so a stream of moves quicker than 25 ms
    // would keep postponing the fade.
    if (! isTimerRunning (fadeInTimer))
        startFadeIn();
}

void SliderLAF::mouseEnter (const juce::MouseEvent&)
{
    startFadeIn();
}

void SliderLAF::startFadeIn()
{
    // This variant shows its label by double-click instead of by hovering.
    if (variant == valueDisplayVariant)
        return;

    // The fade-out must stop first, or both timers would pull the alpha in opposite directions.
    // Five steps of 0.2 at 25 ms make the label opaque in about 125 ms.
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, 25);
}

void SliderLAF::mouseExit (const juce::MouseEvent&)
{
    // Leaving the slider may only mean entering its label, so the fade-out waits for a check a
    // second later rather than starting here.
    if (variant != valueDisplayVariant)
        startTimer (hoverCheckTimer, 1000);
}

void SliderLAF::mouseDown (const juce::MouseEvent& e)
{
    if (attachedSlider == nullptr || styleIndex == 0)
        return;

    // The last argument is the modifier that swaps JUCE's drag mode. After a left press Ctrl swaps
    // it; after a right press the held button is itself the modifier, so the whole drag runs in
    // the swapped mode.
    if (e.mods.isLeftButtonDown())
        attachedSlider->setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::ctrlModifier);
    else if (e.mods.isRightButtonDown())
        attachedSlider->setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::rightButtonModifier);

    // The event may come from a child such as the label, so its position is converted to the
    // slider's coordinates, in which the lamp areas are stored.
    const auto position = e.getEventRelativeTo (attachedSlider).getPosition().toFloat();

    if (variant == 2)
        stepSwitch (e);
    else if (variant == 1 && isLampButtonStyle (styleIndex))
        clickLampButtons (e, position);
    else if (variant == 1 && styleIndex == lampRowStyle)
        clickLampRow (e, position);
}

void SliderLAF::stepSwitch (const juce::MouseEvent& e)
{
    const auto value = (int) attachedSlider->getValue();

    // Steps wrap at both ends: with a positionCount of 3, left clicks go 0, 1, 2, 0 and a right
    // click on 0 goes to 2.
    if (e.mods.isLeftButtonDown())
        attachedSlider->setValue (value + 1 < positionCount ? value + 1 : 0, juce::sendNotification);
    else if (e.mods.isRightButtonDown())
        attachedSlider->setValue (value - 1 >= 0 ? value - 1 : positionCount - 1, juce::sendNotification);
}

void SliderLAF::clickLampButtons (const juce::MouseEvent& e, juce::Point<float> position)
{
    // Anything outside the first area selects 1, so the second area needs no test. A right click
    // toggles the two values wherever it lands.
    if (isExactly (e, juce::ModifierKeys::leftButtonModifier))
        attachedSlider->setValue (firstArea.contains (position) ? 0 : 1, juce::sendNotificationAsync);
    else if (isExactly (e, juce::ModifierKeys::rightButtonModifier))
        attachedSlider->setValue ((int) attachedSlider->getValue() == 0 ? 1 : 0, juce::sendNotificationAsync);
}

void SliderLAF::clickLampRow (const juce::MouseEvent& e, juce::Point<float> position)
{
    if (isExactly (e, juce::ModifierKeys::leftButtonModifier))
    {
        const juce::Rectangle<float> areas[] = { firstArea, secondArea, thirdArea };

        // A point on a shared edge belongs to the lower lamp, since a rectangle excludes its
        // bottom edge: in a box 90 high, y = 30 selects 1. A press outside all three leaves the
        // value alone.
        for (int i = 0; i < 3; ++i)
            if (areas[i].contains (position))
                return attachedSlider->setValue (i, juce::sendNotificationAsync);
    }
    else if (isExactly (e, juce::ModifierKeys::rightButtonModifier))
    {
        const auto next = (int) attachedSlider->getValue() + 1;
        attachedSlider->setValue (next > 2 ? 0 : next, juce::sendNotificationAsync);
    }
}

void SliderLAF::mouseDoubleClick (const juce::MouseEvent&)
{
    if (variant == valueDisplayVariant && hasActiveLabel())
    {
        // Made visible before the editor opens, because a component that is not showing cannot
        // take keyboard focus.
        valueLabel->setVisible (true);
        valueLabel->showEditor();
    }
}

// Called for the value display variant, the one for which attach registers a label listener; it
// returns the label to its hidden state after editing.
void SliderLAF::editorHidden (juce::Label*, juce::TextEditor&)
{
    if (valueLabel != nullptr)
        valueLabel->setVisible (false);
}

// The editor draws no background of its own; this only keeps its text centred in the label font.
void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
{
    editor.setJustification (juce::Justification::centred);
    const juce::Font font (labelFont.getHeight(), juce::Font::plain);

    // Applying the font repaints the editor, so it is only done when it changes.
    if (editor.getFont() != font)
        editor.applyFontToAllText (font);
}

juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // The slider owns the label and may ask for a new one, so the pointer is renewed at each
    // creation.
    valueLabel = label;
    label->setJustificationType (juce::Justification::centred);
    label->setFont (labelFont);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    // Style 4 shows its text straight over the image; other styles get black at 0x99 of 255, which
    // is 60 percent, behind it.
    label->setColour (juce::Label::backgroundColourId,
                      styleIndex == 4 ? juce::Colours::transparentBlack : juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

// A slider that was never added to a parent measures its label against its own width.
juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
{
    // The label is sized from the parent, not the slider, so labels match across knobs of
    // different sizes. With a parent 1000 wide and a box of 100 by 100 it is 160 by 22 at x = -30,
    // y = 77: wider than the box, centred on it and close to its bottom edge. This call also sets
    // the height of labelFont, here 17.6.
    const auto parentWidth = (float) (slider.getParentComponent() != nullptr ? slider.getParentComponent()->getWidth() : slider.getWidth());
    const auto labelHeight = (int) (parentWidth * 0.835f * 0.027f);
    const auto labelWidth = (int) (parentWidth * 0.16f);
    const auto labelY = (int) (boxHeight - parentWidth * 0.835f * 0.0135f) - labelHeight / 2;
    const auto labelX = (int) (boxWidth * 0.5f) - labelWidth / 2;
    labelFont.setHeight ((float) labelHeight * 0.8f);
    return { { 0, 0, (int) boxWidth, (int) boxHeight }, { labelX, labelY, labelWidth, labelHeight } };
}

void SliderLAF::attach (juce::Slider& slider)
{
    // Called for its side effect alone: labelFont must have its height before a label is created
    // with it.
    getSliderLayout (slider);
    attachedSlider = &slider;
    slider.addListener (this);
    // True includes events from child components, so hovering over the label counts as hovering
    // over the slider.
    slider.addMouseListener (this, true);
    slider.addKeyListener (this);

    // This can make JUCE build the label through createSliderTextBox, so it comes before the label
    // is used below. The zero sizes do not matter, as getSliderLayout places the label.
    if (variant == 0 || variant == valueDisplayVariant)
        slider.setTextBoxStyle (labelEnabled ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, false, 0, 0);

    if (variant == 1 || variant == 2)
    {
        // The framework's own dragging stops at the first press: only clicks change these switches.
        slider.onDragStart = [this]
        {
            // A disabled slider ignores drags, but its mouse listeners still receive presses and
            // setValue still works, so mouseDown goes on changing the value.
            if (attachedSlider != nullptr && styleIndex != 0)
                attachedSlider->setEnabled (false);
        };

        if (valueLabel != nullptr)
            valueLabel->setVisible (false);
    }

    if (hasActiveLabel())
    {
        if (variant == valueDisplayVariant)
        {
            valueLabel->setVisible (false);
            valueLabel->addListener (this);
            // Double-click opens the editor in this variant, so it must not also reset the value.
            slider.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
        }
        else
        {
            valueLabel->setAlpha (0.0f);
        }
    }

    needsAttach = false;
}

// A missing first frame leaves the draw rectangle as it was, since its width scales the height.
void SliderLAF::updateGeometry()
{
    const auto firstFrame = frames[0];

    if (! firstFrame.isValid())
        return;

    const auto aspect = (float) firstFrame.getHeight() / (float) firstFrame.getWidth();

    // With any placement value set, imageWidth gives the width and the frame's aspect the height.
    // A 100 by 120 frame at imageWidth 50 is drawn 50 by 60, and with centreXFraction 0.5 in a box
    // 100 wide it starts at x = 25. The vertical fraction is of the drawn height, not of the box.
    if (imageWidth > 0.0f || imageHeight > 0.0f || centreXFraction > 0.0f || centreYFraction > 0.0f)
    {
        const auto drawWidth = imageWidth;
        const auto drawHeight = aspect * drawWidth;

        // A missing centre is derived once and then kept: width 50 in a box of 100 gives 0.25,
        // which puts the image at the left edge.
        if (centreXFraction == 0.0f && boxWidth > 0.0f)
            centreXFraction = imageWidth * 0.5f / boxWidth;
        if (centreYFraction == 0.0f && drawHeight > 0.0f)
            centreYFraction = imageHeight * 0.5f / drawHeight;

        drawRectangle = { centreXFraction * boxWidth - drawWidth / 2.0f, centreYFraction * drawHeight - drawHeight / 2.0f, drawWidth, drawHeight };
    }
    else
    {
        drawRectangle = { 0.0f, 0.0f, boxWidth, aspect * boxWidth };
    }
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float, juce::Slider& slider)
{
    // Attaching waits for the first paint after setGeometry, and comes first because the branches
    // below depend on the label it sets up.
    if (needsAttach)
        attach (slider);

    updateGeometry();
    const auto value = slider.getValue();
    // Asked for only where it is drawn: a strip decodes a frame when it is first asked for.
    const auto frameForPosition = [&] { return frames[(int) std::round ((float) (frameCount - 1) * sliderPos)]; };

    // Variant 0 picks its frame by position, so 151 frames at 0.5 give frame 75, while variant 2
    // uses the value itself as the frame index.
    if (variant == 0)
        drawImage (g, frameForPosition(), drawRectangle);
    else if (variant == 2)
        drawImage (g, frames[(int) value], drawRectangle);
    else if (variant == 1 && isLampButtonStyle (styleIndex))
        drawLampButtons (g, (int) value);
    else if (variant == 1 && styleIndex == lampRowStyle)
        drawLampRow (g, (int) value);
    else if (variant == valueDisplayVariant && hasActiveLabel())
        drawImage (g, frameForPosition(), drawRectangle);

    // Rounding to four decimals lets a value such as 0.00004 count as zero. The marker goes over
    // the frame just drawn, and only style 9 loads one.
    if (std::round (value * 10000.0) / 10000.0 == 0.0)
        drawImage (g, zeroMarker, drawRectangle);
}

void SliderLAF::drawLampButtons (juce::Graphics& g, int value)
{
    // Style 18 stacks its two buttons; styles 19 and 20 place them side by side. clickLampButtons
    // relies on the area stored here.
    if (styleIndex == 18)
    {
        firstArea = { 0.0f, 0.0f, boxWidth, boxHeight / 2.0f };
        secondArea = { 0.0f, boxHeight / 2.0f, boxWidth, boxHeight / 2.0f };
    }
    else
    {
        firstArea = { 0.0f, 0.0f, boxWidth / 2.0f, boxHeight };
        secondArea = { boxWidth / 2.0f, 0.0f, boxWidth / 2.0f, boxHeight };
    }

    if (value == 0 || value == 1)
    {
        // Both unselected faces are drawn first and the selected one then covers its own; when
        // unlit, that last step is left out.
        drawImage (g, firstLampPair[0], firstArea);
        drawImage (g, secondLampPair[0], secondArea);

        if (unlitFlag == 0)
            drawImage (g, value == 0 ? firstLampPair[1] : secondLampPair[1], value == 0 ? firstArea : secondArea);
    }

    g.setOpacity (1.0f);
}

void SliderLAF::drawLampRow (juce::Graphics& g, int value)
{
    const auto third = boxHeight / 3.0f;
    firstArea = { 0.0f, 0.0f, boxWidth, third };
    secondArea = { 0.0f, third, boxWidth, third };
    thirdArea = { 0.0f, third * 2.0f, boxWidth, third };
    const juce::Rectangle<float> areas[] = { firstArea, secondArea, thirdArea };
    const juce::Array<juce::Image>* pairs[] = { &firstLampPair, &secondLampPair, &thirdLampPair };

    // Unlit lamps all show the dark image, whatever the value. Otherwise a value outside 0 to 2
    // draws nothing, which keeps the index into the pairs in range.
    if (unlitFlag != 0)
    {
        for (const auto& area : areas)
            drawImage (g, darkLamp, area);
    }
    else if (value >= 0 && value <= 2)
    {
        for (int i = 0; i < 3; ++i)
            drawImage (g, (*pairs[i])[0], areas[i]);

        drawImage (g, (*pairs[value])[1], areas[value]);
    }
}

// A null image is skipped before its bounds are used for the scale.
void SliderLAF::drawImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target) const
{
    if (! image.isValid() || g.isClipEmpty())
        return;

    g.drawImageTransformed (image,
                            juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                .getTransformToFit (image.getBounds().toFloat(), target));
}

bool SliderLAF::hasActiveLabel() const
{
    return valueLabel != nullptr && labelEnabled;
}

// A tick with nothing to fade stops its timer, so no timer runs without a fade in progress or pending.
void SliderLAF::timerCallback (int timerID)
{
    // Without a usable label there is nothing to fade, so whichever timer fired is stopped.
    if (attachedSlider == nullptr || styleIndex == 0 || ! hasActiveLabel())
    {
        stopTimer (timerID);
        return;
    }

    const auto alpha = valueLabel->getAlpha();

    if (timerID == fadeInTimer)
    {
        valueLabel->setAlpha (stepAlpha (alpha, 0.2f));

        if (valueLabel->getAlpha() >= 1.0f)
            stopTimer (fadeInTimer);
    }
    else if (timerID == hoverCheckTimer)
    {
        // While the mouse is over the slider or label, or an editor is open, this check simply
        // repeats each second, so the label cannot fade during typing. Once it passes, ten steps
        // of 0.1 at 50 ms take about half a second.
        if (! attachedSlider->isMouseOverOrDragging (true) && ! valueLabel->isMouseOverOrDragging (true)
            && valueLabel->getCurrentTextEditor() == nullptr)
        {
            stopTimer (hoverCheckTimer);
            startTimer (fadeOutTimer, 50);
        }
    }
    else if (timerID == fadeOutTimer)
    {
        valueLabel->setAlpha (stepAlpha (alpha, -0.1f));

        if (valueLabel->getAlpha() <= 0.0f)
        {
            stopTimer (fadeOutTimer);
            // True discards text that has not been committed.
            valueLabel->hideEditor (true);
        }
    }

    // Judged after the step, so a label that has faded out cannot be clicked open.
    const auto editable = valueLabel->getAlpha() >= 0.01f;

    if (valueLabel->isEditableOnSingleClick() != editable)
        valueLabel->setEditable (editable);
}
} // namespace LAFs
