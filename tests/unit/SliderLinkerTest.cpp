/*
 * Checks how SliderLinker passes a user's move of one slider on to the other: mirrored, in
 * parallel or not at all, depending on setLinked and the modifier keys. Only changes made between
 * a drag start and a drag end count as the user's. A test sets the keys with hold, reports them
 * with press where a new gesture begins, then moves a slider and reads its partner.
 */
#include "gui/SliderLinker.h"

#include <gtest/gtest.h>

namespace
{
// Two sliders and their linker, with the framework's current modifier keys set as a test needs them and
// cleared again afterwards.
struct LinkedPair
{
    LinkedPair (double firstValue, double secondValue)
    {
        // Wide enough that no value in these tests meets a limit, which would break the sums.
        for (auto* slider : { &first, &second })
            slider->setRange (-100.0, 100.0);

        // The linker member already exists when this body runs, so the starting values are set
        // without telling it.
        first.setValue (firstValue, juce::dontSendNotification);
        second.setValue (secondValue, juce::dontSendNotification);
    }

    // The current modifiers are static in JUCE and would otherwise reach later tests.
    ~LinkedPair() { hold (0); }

    // A move of the user's: the slider reports it between a drag start and its end, as it does for the
    // mouse, the wheel and typed text.
    static void move (juce::Slider& slider, double value)
    {
        const juce::Slider::ScopedDragNotification gesture (slider);
        slider.setValue (value, juce::sendNotificationSync);
    }

    // A value set from outside, as a parameter attachment sets it.
    static void setFromOutside (juce::Slider& slider, double value)
    {
        slider.setValue (value, juce::sendNotificationSync);
        // Gives updates that the slider posts to the message queue time to arrive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    static void hold (int modifierFlags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (modifierFlags); }

    void press (juce::Slider& slider)
    {
        const auto now = juce::Time::getCurrentTime();
        // The event carries the keys last set, so hold has to come before press. It goes to the
        // linker alone; the slider never sees it.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::currentModifiers,
                                      juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                      juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                      juce::MouseInputSource::defaultTiltY, &slider, &slider, now, {}, now, 1, false);
        linker.mouseDown (event);
    }

    juce::Slider first, second;
    // Declared last, so it is built after both sliders and destroyed before them.
    SliderLinker linker { first, second };
};

constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
} // namespace

TEST (SliderLinkerTest, LinkedSlidersMoveMirroredKeepingTheirSum)
{
    LinkedPair pair (2.0, 5.0);
    pair.linker.setLinked (true);
    // The sum stays 7: first at 3 puts second at 4, then second at 1 puts first at 6.
    LinkedPair::move (pair.first, 3.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 4.0);
    LinkedPair::move (pair.second, 1.0);
    EXPECT_DOUBLE_EQ (pair.first.getValue(), 6.0);
}

TEST (SliderLinkerTest, ShiftAltMovesThePairInParallel)
{
    LinkedPair pair (2.0, 5.0);
    // Works without setLinked: both sliders go up by 1.
    LinkedPair::hold (shift | alt);
    pair.press (pair.first);
    LinkedPair::move (pair.first, 3.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 6.0);
}

TEST (SliderLinkerTest, UnlinkedSlidersFollowOnlyWhileShiftWithoutCtrlIsHeld)
{
    LinkedPair pair (2.0, 5.0);
    LinkedPair::move (pair.first, 3.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 5.0);

    LinkedPair::hold (shift | ctrl);
    pair.press (pair.first);
    LinkedPair::move (pair.first, 4.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 5.0);

    // Shift alone mirrors the move: first goes from 4 to 6, so second drops by 2 from 5 to 3.
    LinkedPair::hold (shift);
    pair.press (pair.first);
    LinkedPair::move (pair.first, 6.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 3.0);
}

TEST (SliderLinkerTest, ChangingTheModifierModeMidGestureRecapturesTheStarts)
{
    LinkedPair pair (2.0, 5.0);
    pair.linker.setLinked (true);
    const juce::Slider::ScopedDragNotification gesture (pair.first);
    pair.first.setValue (3.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 4.0);

    LinkedPair::hold (shift | alt);
    // The mode changed since the last move, so this one only takes 4 and 4 as the new starts and
    // second stays put. Counted from the old starts of 2 and 5, it would jump to 7.
    pair.first.setValue (4.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 4.0);
    pair.first.setValue (5.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 5.0);
}

TEST (SliderLinkerTest, ValuesSetFromOutsideAGestureMoveOnlyTheirOwnSlider)
{
    LinkedPair pair (2.0, 5.0);
    pair.linker.setLinked (true);
    LinkedPair::setFromOutside (pair.first, 6.0);
    LinkedPair::setFromOutside (pair.second, -3.0);
    EXPECT_DOUBLE_EQ (pair.first.getValue(), 6.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), -3.0);

    // The next gesture starts from where the pair now stands.
    LinkedPair::move (pair.first, 7.0);
    // The new starts are 6 and -3 with a sum of 3, so first at 7 gives -4. The old sum of 7 would
    // give 0.
    EXPECT_DOUBLE_EQ (pair.second.getValue(), -4.0);
}

TEST (SliderLinkerTest, TheFirstLinkedMoveAfterAShiftGestureIsKept)
{
    LinkedPair pair (2.0, 5.0);
    pair.linker.setLinked (true);
    LinkedPair::hold (shift);
    pair.press (pair.first);
    LinkedPair::move (pair.first, 3.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 4.0);

    LinkedPair::hold (0);
    pair.press (pair.first);
    // Letting go of Shift changes the modifier mode, but this move must still count: the sum of 7
    // puts second at 3. If it only took new starts, second would stay at 4.
    LinkedPair::move (pair.first, 4.0);
    EXPECT_DOUBLE_EQ (pair.second.getValue(), 3.0);
}
