/*
 * Carries a move of one slider over to the other through listener callbacks. A press or drag start
 * stores both values and the modifier mode, each later value change is turned into an offset from
 * those stored values, and the drag end releases the gesture. The setValue on the other slider
 * comes back to sliderValueChanged as well, but stops there because that slider does not own the
 * gesture.
 */
#include "gui/SliderLinker.h"

namespace
{
// The two are never both true: Alt decides between them, and Ctrl switches both off.
struct Modes
{
    bool mirrored, parallel;
};

Modes currentModes()
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const auto shiftWithoutCtrl = mods.isShiftDown() && ! mods.isCtrlDown();
    return { shiftWithoutCtrl && ! mods.isAltDown(), shiftWithoutCtrl && mods.isAltDown() };
}
} // namespace

SliderLinker::SliderLinker (juce::Slider& first, juce::Slider& second)
    : firstSlider (first),
      secondSlider (second)
{
    secondSlider.addListener (this);
    firstSlider.addListener (this);
    // The true also delivers presses on child components, such as the slider's text box.
    firstSlider.addMouseListener (this, true);
    secondSlider.addMouseListener (this, true);
}

SliderLinker::~SliderLinker()
{
    secondSlider.removeListener (this);
    firstSlider.removeListener (this);
    firstSlider.removeMouseListener (this);
    secondSlider.removeMouseListener (this);
}

void SliderLinker::setLinked (bool shouldBeLinked)
{
    linked = shouldBeLinked;
    notification = juce::sendNotification;
    // Linking in mid-gesture measures from the values at this moment, so the other slider does not
    // jump.
    captureStarts();
}

void SliderLinker::captureStarts()
{
    firstStart = (float) firstSlider.getValue();
    secondStart = (float) secondSlider.getValue();
}

// Every press takes the modifier mode it starts in, so the first move of a gesture is measured from
// the press, whatever mode the previous gesture ended in.
void SliderLinker::beginGesture()
{
    const auto modes = currentModes();
    captureStarts();
    lastMirrored = modes.mirrored;
    lastParallel = modes.parallel;
}

// The slider has usually begun its gesture already (its drag start); a press that does not start one
// still takes the mode.
void SliderLinker::mouseDown (const juce::MouseEvent&)
{
    if (gestureSlider == nullptr)
        beginGesture();
}

void SliderLinker::sliderDragStarted (juce::Slider* slider)
{
    if (gestureSlider == nullptr)
        beginGesture();

    gestureSlider = slider;
}

void SliderLinker::sliderDragEnded (juce::Slider* slider)
{
    if (gestureSlider == slider)
        gestureSlider = nullptr;
}

void SliderLinker::sliderValueChanged (juce::Slider* slider)
{
    if (slider != gestureSlider)
        return;

    const auto modes = currentModes();

    // After a recapture the offset in this very callback is zero; following starts with the next
    // change.
    if (modes.mirrored != lastMirrored || modes.parallel != lastParallel)
        captureStarts();

    lastMirrored = modes.mirrored;
    lastParallel = modes.parallel;

    if (! linked && ! modes.mirrored && ! modes.parallel)
        return;

    const auto movedFirst = slider == &firstSlider;
    const auto value = (float) slider->getValue();
    const auto ownStart = movedFirst ? firstStart : secondStart;
    auto& other = movedFirst ? secondSlider : firstSlider;
    const auto otherStart = movedFirst ? secondStart : firstStart;

    // With starts 3 and 5 and the first slider moved to 4, parallel gives 4 - 3 + 5 = 6 and
    // mirrored gives 5 - (4 - 3) = 4.
    if (modes.parallel)
        other.setValue (value - ownStart + otherStart, notification);
    else if ((modes.mirrored || (linked && mirrorWhenLinked)) && (movedFirst || secondDrivesFirst))
        other.setValue (otherStart - (value - ownStart), notification);
}
