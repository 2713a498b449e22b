/*
 * Drives the plug-in's main panel the way a user, a host or a timer would, and checks the other
 * end: parameter against control, control against parameter, or painted pixels against state.
 * Nearly every test builds its own EditorFixture and reaches both the panel and the processor's
 * parameters through it. Where an effect arrives later than the call that causes it, f.settle() or
 * a hand-made timerCallback comes between the change and the check. Looks are checked by painting
 * the panel into an image and reading pixels or regions from it. The mono meter test needs its own
 * channel layout and tick order, so it builds processor and panel directly.
 */
#include "support/EditorFixture.h"
#include "support/PanelSnapshot.h"
#include "support/SwitchPointing.h"

#include "core/ParameterIds.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ParameterCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};

// A move of the user's on a slider (drag, wheel and typed text all report one this way).
void drag (juce::Slider& slider, double value)
{
    // The notification object must stay alive across setValue: its constructor starts the drag and
    // its destructor ends it, so the value change falls inside the gesture.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (value, juce::sendNotificationSync);
}

// Flips whatever state the button has, so the outcome depends on the state before. The synchronous
// notification means the button's listeners have run when this returns.
void click (juce::Button& button)
{
    button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

// The control's bounds are relative to its parent, so they index the panel's image correctly when
// the control is a direct child of the panel.
juce::Colour centrePixel (juce::Component& panel, juce::Component& control)
{
    return paintSnapshot (panel).getPixelAt (control.getBounds().getCentreX(), control.getBounds().getCentreY());
}

// Compares exactly and stops at the first differing pixel. An empty area counts as equal, and so
// does one outside both images, where getPixelAt gives transparent black for each.
bool areaDiffers (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

    return false;
}
} // namespace

TEST (MainPanelTest, EveryControlFollowsItsParameterAndSetsIt)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    struct Case
    {
        juce::Slider* slider;
        float value;
    };
    // Each value is non-zero so that the later move to 0 is a real change; a slider sends no
    // notification when it is set to the value it already has.
    const Case sliders[] = { { &main.inputSlider, 4.5f },  { &main.outputSlider, -2.0f }, { &main.lowShelfGain, 3.0f },
                             { &main.highShelfGain, -4.0f }, { &main.lowBias, 2.5f },      { &main.highBias, -1.5f },
                             { &main.tapeMode, 1.0f },       { &main.tapeFormula, 1.0f },  { &main.tapeSpeed, 1.0f },
                             { &main.shelfPosition, 1.0f } };

    for (const auto& c : sliders)
    {
        // The component's name doubles as its parameter's id, so renaming a control breaks this
        // lookup.
        const auto id = c.slider->getName();
        f.harness.set (id, c.value);
        EXPECT_FLOAT_EQ ((float) c.slider->getValue(), c.value) << id;
        c.slider->setValue (0.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (f.harness.get (id), 0.0f) << id;
    }

    for (auto* button : { &main.lowShelfOn, &main.highShelfOn, &main.lowBiasOn, &main.highBiasOn })
    {
        const auto id = button->getName();
        // Starting from off makes the click's flip land on on, whatever the parameter's default
        // is.
        f.harness.set (id, 0.0f);
        EXPECT_FALSE (button->getToggleState()) << id;
        click (*button);
        EXPECT_EQ (f.harness.get (id), 1.0f) << id;
    }
}

TEST (MainPanelTest, PreAndPostSetTheShelfPositionOnlyWhenItChanges)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    ParameterCounter counter;
    auto* position = f.processor.apvts.getParameter (ids::shelfPosition);
    position->addListener (&counter);

    click (main.preLabel);
    EXPECT_EQ (f.harness.get (ids::shelfPosition), 1.0f);
    EXPECT_EQ (counter.changes, 1);
    // The second click flips the button again, but the parameter is already at 1, so the count
    // must stay at 1.
    click (main.preLabel);
    EXPECT_EQ (counter.changes, 1);
    click (main.postLabel);
    EXPECT_EQ (f.harness.get (ids::shelfPosition), 0.0f);
    EXPECT_EQ (counter.changes, 2);
    // The counter is destroyed before the fixture, and the parameter keeps a plain pointer to its
    // listener, so it has to be removed here.
    position->removeListener (&counter);
}

TEST (MainPanelTest, TheLinkMirrorsTheUsersInputMovesOntoTheOutputAndIsStored)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    EXPECT_TRUE (main.linkToggle.getToggleState());

    drag (main.inputSlider, 2.0);
    EXPECT_FLOAT_EQ (f.harness.get (ids::inputGain), 2.0f);
    // The output slider mirrors the move at once, while the output parameter is read after
    // settling.
    EXPECT_FLOAT_EQ ((float) main.outputSlider.getValue(), -2.0f);
    f.settle();
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -2.0f);

    click (main.linkToggle);
    // The stored number runs opposite to the toggle: the click has just switched the link off, and
    // that is kept as 1.
    EXPECT_EQ ((int) f.extra (ids::link), 1);
    EXPECT_TRUE (f.processor.hostNotifyPending);
    drag (main.inputSlider, 5.0);
    f.settle();
    // With the link off the output stays at -2; a live link would have carried the input's move
    // from 2 to 5 over and left it at -5.
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -2.0f);

    f.closeEditor();
    f.openEditor();
    // The panel is fetched again because the earlier reference belongs to the editor that was
    // closed.
    EXPECT_FALSE (f.mainPanel().linkToggle.getToggleState());
}

TEST (MainPanelTest, LoadsCompareSwitchesAndAutomationKeepBothLinkedGains)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    ASSERT_TRUE (main.getInputOutputLinker().isLinked());

    f.harness.set (ids::inputGain, 6.0f);
    f.harness.set (ids::outputGain, -3.0f);
    // The pair 6 and -3 is deliberately not a mirror image. If loading moved the output as a
    // user's drag does, input going from 0 to 6 would pull it away from -3.
    const auto saved = f.state();
    f.harness.set (ids::inputGain, 0.0f);
    f.harness.set (ids::outputGain, 0.0f);
    f.settle();

    f.load (saved);
    f.settle();
    EXPECT_FLOAT_EQ (f.harness.get (ids::inputGain), 6.0f);
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -3.0f);

    // Two clicks switch away and back, so the loaded pair must survive both changes of the input
    // gain.
    click (f.editor->compareButton);
    f.settle();
    click (f.editor->compareButton);
    f.settle();
    EXPECT_FLOAT_EQ (f.harness.get (ids::inputGain), 6.0f);
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -3.0f);

    // The change comes from a second thread, as a host's automation may. Joining before settling
    // ensures the value has been set by the time the panel catches up.
    std::thread automation ([&] { f.harness.set (ids::inputGain, 1.0f); });
    automation.join();
    f.settle();
    EXPECT_FLOAT_EQ ((float) main.inputSlider.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -3.0f);

    // The user's next move starts from the loaded pair.
    drag (main.inputSlider, 2.0);
    f.settle();
    // The link passes on the change, not the absolute value: input goes from 1 to 2, so output
    // goes from -3 to -4. Negating the input would give -2.
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -4.0f);
}

TEST (MainPanelTest, APendingHostNotificationFlipsTheHiddenParameterOnce)
{
    EditorFixture f;
    ParameterCounter counter;
    auto* infoDump = f.processor.apvts.getParameter (ids::infoDump);
    infoDump->addListener (&counter);
    const auto before = f.harness.get (ids::infoDump);

    f.processor.hostNotifyPending = true;
    // The first tick uses up the pending flag and the second must find nothing to do. A second
    // flip would bring the parameter back to its old value, which is why both the count and the
    // value are checked.
    f.mainPanel().timerCallback (0);
    f.settle();
    f.mainPanel().timerCallback (0);
    f.settle();
    EXPECT_FALSE (f.processor.hostNotifyPending);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_NE (f.harness.get (ids::infoDump), before);
    infoDump->removeListener (&counter);
}

TEST (MainPanelTest, AlternateLooksFollowBypassAndTheTapeSwitch)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    const auto normal = paintSnapshot (main, "main-normal");

    f.harness.set (ids::tapeSwitch, 1.0f);
    // The tick is run by hand so that the panel takes in the new state before it is painted.
    main.timerCallback (0);
    const auto thru = paintSnapshot (main, "main-thru");
    EXPECT_TRUE (areaDiffers (normal, thru, main.tapeSpeed.getBounds()));
    EXPECT_TRUE (areaDiffers (normal, thru, main.tapeFormula.getBounds()));
    // The tape switch must alter the tape controls alone here, whereas bypass further down changes
    // the link toggle as well.
    EXPECT_FALSE (areaDiffers (normal, thru, main.linkToggle.getBounds()));
    EXPECT_FALSE (main.isShowingBypassOverlay());

    // The tape switch goes back to 0 first, so that bypass is the one difference from the normal
    // image.
    f.harness.set (ids::tapeSwitch, 0.0f);
    f.harness.set (ids::bypass, 1.0f);
    main.timerCallback (0);
    const auto bypassed = paintSnapshot (main, "main-bypassed");
    EXPECT_TRUE (main.isShowingBypassOverlay());
    EXPECT_TRUE (areaDiffers (normal, bypassed, main.tapeSpeed.getBounds()));
    EXPECT_TRUE (areaDiffers (normal, bypassed, main.lowShelfOn.getBounds()));
    EXPECT_TRUE (areaDiffers (normal, bypassed, main.linkToggle.getBounds()));

    // The meter faces go unlit.
    const auto face = main.leftMeter.getBounds().getCentre().translated (0, -10);
    EXPECT_LT (bypassed.getPixelAt (face.x, face.y).getBrightness(), normal.getPixelAt (face.x, face.y).getBrightness());
}

TEST (MainPanelTest, AShelfSwitchShowsTheAmberLampWhileItsGainIsZero)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    f.harness.set (ids::lowShelfGain, 0.0f);
    const auto zero = centrePixel (main, main.lowShelfOn);
    // Amber means red and green both well above blue. The channel values are promoted to int, so
    // adding 100 cannot wrap round at 255.
    EXPECT_GT (zero.getRed(), zero.getBlue() + 100);
    EXPECT_GT (zero.getGreen(), zero.getBlue() + 40);

    f.harness.set (ids::lowShelfGain, 3.0f);
    const auto active = centrePixel (main, main.lowShelfOn);
    EXPECT_GT (active.getGreen(), active.getRed());

    // The gain stays at 3, so the change from green to a red-dominated lamp comes from the switch
    // alone.
    f.harness.set (ids::lowShelfOn, 0.0f);
    const auto off = centrePixel (main, main.lowShelfOn);
    EXPECT_GT (off.getRed(), off.getGreen() + 60);
}

// The meters tick apart, one block between a left and a right tick, at a block size that holds each
// peak for one block. A loud block reaches both: the meter that first shows it and the other one at
// its next tick show the same reading, on input and on output.
TEST (MainPanelTest, InMonoBothMetersShowTheLeftChannelWhereverABlockLandsBetweenTheirTicks)
{
    // Declared first, so it is destroyed last, after the panel and the processor.
    TemporaryDocumentsRoot root;
    ProcessorHarness harness;
    harness.processor->setPlayConfigDetails (1, 1, 44100.0, 2048);
    harness.prepare (44100.0, 2048);
    const auto quiet = makeSine (1, 2048, 1000.0, 44100.0, 0.01f);
    const auto loud = makeSine (1, 2048, 1000.0, 44100.0, 0.9f);

    MainGUI main (*harness.processor);
    IOMeter* const meters[] = { &main.leftMeter, &main.rightMeter };
    std::vector<std::pair<float, float>> readings; // input and output at each tick, left and right in turn

    // Loud blocks land before a right tick (block 5) and before a left tick (block 14).
    for (int block = 0; block < 24; ++block)
    {
        // Takes a copy, so that processing one block cannot alter the source blocks used again in
        // later rounds.
        auto samples = block == 5 || block == 14 ? loud : quiet;
        harness.process (samples);
        // Even blocks tick the left meter and odd ones the right, so neighbouring readings always
        // come from different meters.
        auto& meter = *meters[block % 2];
        meter.timerCallback (IOMeter::refreshTimer);
        readings.push_back ({ meter.getInValue(), meter.getOutValue() });
    }

    for (const auto loudBlock : { 5, 14 })
    {
        for (const auto output : { false, true })
        {
            auto at = [&] (size_t tick) { return output ? readings[tick].second : readings[tick].first; };
            auto first = (size_t) loudBlock;

            // Looks forward for the first tick that shows the loud block, which need not be the
            // block's own. Peaks of 0.01 and 0.9 are about -40 dB and -1 dB, so -30 separates
            // them.
            while (first + 1 < readings.size() && at (first) < -30.0f)
                ++first;

            // The next reading, the other meter's, must exist. If no tick gets loud, the search
            // stops at index 23 of 24 and this fails instead of reading past the end.
            ASSERT_LT (first + 1, readings.size()) << loudBlock << (output ? " output" : " input");
            EXPECT_NEAR (at (first + 1), at (first), 0.5f) << loudBlock << (output ? " output" : " input");
        }
    }
}

TEST (MainPanelTest, TheFirstLinkedMoveAfterAShiftGestureReachesTheOutputParameter)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    drag (main.inputSlider, 1.0);
    // The modifier state is static and shared by the whole process, so it is cleared before the
    // second drag, which must run without shift, and before later tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    f.settle();
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -1.0f);

    drag (main.inputSlider, 3.0);
    f.settle();
    EXPECT_FLOAT_EQ (f.harness.get (ids::inputGain), 3.0f);
    EXPECT_FLOAT_EQ (f.harness.get (ids::outputGain), -3.0f);
}

TEST (MainPanelTest, HiddenChildrenAreLaidOutButNeverShownAndRunNoTimer)
{
    EditorFixture f;
    auto& panel = f.mainPanel();
    // The rectangles below are pixel positions for this width, so another size would make them
    // meaningless.
    ASSERT_EQ (panel.getWidth(), 784);

    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &panel.bandSelector, { 662, 150, 46, 64 } },  { &panel.responseCurve, { 145, 30, 480, 200 } },
        { &panel.scaleSlider, { 625, 30, 35, 200 } },   { &panel.scaleUpArrow, { 625, 30, 35, 40 } },
        { &panel.scaleDownArrow, { 625, 185, 35, 40 } },
    };

    for (const auto& [component, bounds] : placed)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        // Having no parent is what keeps these components off the screen, although their bounds
        // are set.
        EXPECT_EQ (component->getParentComponent(), nullptr) << component->getName();
        EXPECT_FALSE (component->isShowing()) << component->getName();
    }

    for (const auto& page : panel.bandPages)
    {
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getParentComponent(), nullptr);
        EXPECT_FALSE (page->isShowing());
    }

    for (const juce::Component* other : std::initializer_list<const juce::Component*> { &panel.limiterMeter, &panel.toast })
        EXPECT_EQ (other->getParentComponent(), nullptr);

    EXPECT_EQ (panel.bandSelector.getName(), "qv_k407_bandsw_sldr");
    EXPECT_EQ (panel.scaleSlider.getName(), "qv_k407_srcgainrange_sldr");
    EXPECT_FALSE (panel.responseCurve.isTimerRunning());
    EXPECT_FALSE (panel.limiterMeter.isTimerRunning (0));
    EXPECT_FALSE (panel.toast.isShowing());
}

// The frame each value shows points at, or lights, the caption of that value: the shelf-position
// lever at PRE (1, above) or POST (0, below), and each two-button tape switch the button of its
// value, the first (TAPE, 456, 15) at 0.
TEST (MainPanelTest, EverySwitchShowsTheCaptionOfItsValue)
{
    EditorFixture f;
    auto& main = f.mainPanel();

    for (const auto value : { 0.0f, 1.0f })
    {
        f.harness.set (ids::shelfPosition, value);
        const auto image = paintSnapshot (main, "main_shelf_position_" + juce::String ((int) value));
        // The search can find no matching pixel at all, hence the optional result and the
        // assertion before it is read.
        const auto stem = litCentre (image, main.shelfPosition.getBounds(), isLeverStem);
        ASSERT_TRUE (stem.has_value()) << value;
        const auto towards = value == 1.0f ? main.preLabel.getBounds() : main.postLabel.getBounds();
        const auto away = value == 1.0f ? main.postLabel.getBounds() : main.preLabel.getBounds();
        // Asks which caption the stem is nearer to vertically, so the exact lever position may
        // change without breaking the test.
        EXPECT_LT (std::abs (stem->y - (float) towards.getCentreY()), std::abs (stem->y - (float) away.getCentreY())) << value;
    }

    struct Pair
    {
        juce::Slider* slider;
        bool firstAbove; // TAPE stands above THRU; the other pairs side by side
    };

    for (const auto& pair : { Pair { &main.tapeMode, true }, Pair { &main.tapeFormula, false }, Pair { &main.tapeSpeed, false } })
    {
        const auto area = pair.slider->getBounds();
        // The half that holds the first button: the top one for a stacked pair, the left one for a
        // pair side by side.
        const auto half = pair.firstAbove ? area.withHeight (area.getHeight() / 2) : area.withWidth (area.getWidth() / 2);

        for (const auto value : { 0.0f, 1.0f })
        {
            f.harness.set (pair.slider->getName(), value);
            const auto lit = litCentre (paintSnapshot (main), area, isGoldCaption);
            ASSERT_TRUE (lit.has_value()) << pair.slider->getName() << " " << value;
            // Tests both directions: at 0 the lit centre must lie in the first half, at 1 it must
            // lie outside it.
            EXPECT_EQ (half.toFloat().contains (*lit), value == 0.0f) << pair.slider->getName() << " " << value;
        }
    }
}

// At the default size the meters' small captions, the input/output option ("IN") and the activity
// lamp's "EQ", are drawn in strokes dark and whole enough to read on the ivory face.
TEST (MainPanelTest, TheMetersSmallCaptionsAreLegibleAtTheDefaultSize)
{
    EditorFixture f;
    auto& main = f.mainPanel();
    ASSERT_EQ (main.getWidth(), 784);
    const auto image = paintSnapshot (main, "main_panel_784");

    // Counts pixels darker than 0.45 in brightness. The area must lie inside the image, since a
    // pixel read outside it is transparent black and would count as ink.
    const auto inkPixels = [&image] (juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() < 0.45f ? 1 : 0;

        return count;
    };

    for (auto* meter : { &main.leftMeter, &main.rightMeter })
    {
        // The toggle's bounds are relative to its meter, so the meter's position is added to get
        // panel coordinates.
        const auto toggle = meter->getToggle().getBounds() + meter->getPosition();
        EXPECT_GE (inkPixels (toggle), 14) << meter->getName();

        // The legend left of the lamp in the face's top right corner: 70 and 24 units of the 404-wide
        // meter design from its top right.
        const auto scale = (float) meter->getWidth() / 404.0f;
        // For example, a meter 202 wide gives a scale of 0.5: an 11 by 6 box centred 35 pixels in
        // from the right edge and 12 down from the top.
        const auto legend = juce::Rectangle<float> (22.0f * scale, 12.0f * scale)
                                .withCentre ({ (float) meter->getRight() - 70.0f * scale, (float) meter->getY() + 24.0f * scale })
                                .toNearestInt();
        EXPECT_GE (inkPixels (legend), 10) << meter->getName();
    }
}
