#include "gui/SliderLinker.h"

namespace
{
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
    captureStarts();
}

void SliderLinker::captureStarts()
{
    firstStart = (float) firstSlider.getValue();
    secondStart = (float) secondSlider.getValue();
}

// The press also records the mode it captured for, so the gesture's first move is measured from the
// press instead of re-capturing the starts at the already moved value.
void SliderLinker::mouseDown (const juce::MouseEvent&)
{
    const auto modes = currentModes();

    if (modes.mirrored || modes.parallel)
    {
        captureStarts();
        lastMirrored = modes.mirrored;
        lastParallel = modes.parallel;
    }
}

void SliderLinker::sliderValueChanged (juce::Slider* slider)
{
    const auto modes = currentModes();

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

    if (modes.parallel)
        other.setValue (value - ownStart + otherStart, notification);
    else if ((modes.mirrored || (linked && mirrorWhenLinked)) && (movedFirst || secondDrivesFirst))
        other.setValue (otherStart - (value - ownStart), notification);
}
