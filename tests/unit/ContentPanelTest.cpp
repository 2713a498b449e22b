/*
 * Drives the plugin's content panel, its dark transition veil and the toast message through their
 * timer callbacks by hand, so the tests need no real waiting. A layout change runs in a fixed
 * order: a toggle stores the setting, the veil fades in, one action tick resizes the editor, and
 * the veil fades out. The results are read from the processor's settings, component bounds, timer
 * states and single pixels of painted pictures. The tests of switching knobs off replace the
 * panel's queries for held keys and mouse position with functions of their own.
 */
#include "support/EditorFixture.h"
#include "support/PanelSnapshot.h"

#include "core/ParameterIds.h"
#include "gui/ToastMessage.h"
#include "gui/TransitionComponent.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One tick changes the opacity by 0.1, so ten ticks reach full black from any starting opacity.
// The resize or other action is not run here: a test must fire actionTimer itself afterwards.
void runFadeIn (TransitionComponent& transition)
{
    for (int tick = 0; tick < 10; ++tick)
        transition.timerCallback (TransitionComponent::fadeInTimer);
}

// Counterpart of runFadeIn: ten ticks bring a fully dark veil back to 0. Call it after the action
// tick, as the last step of a transition.
void runFadeOut (TransitionComponent& transition)
{
    for (int tick = 0; tick < 10; ++tick)
        transition.timerCallback (TransitionComponent::fadeOutTimer);
}

// What the keyboard holds, as the panel asks for it. The framework's own record of the keys is left
// at Ctrl+Alt, as it stays on Linux when the keys are released while the editor receives no event.
struct HeldKeys
{
    explicit HeldKeys (PluginGUI& content)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
        // The function reads flags through this object at each call, so hold takes effect at the
        // next query without installing it again. The object must therefore stay in place while
        // the panel asks.
        content.heldModifiers = [this] { return juce::ModifierKeys (flags); };
    }

    // currentModifiers is a static of the framework, shared by all tests in the process, so it is
    // cleared again here.
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }
    void hold (int newFlags) { flags = newFlags; }

    int flags = 0;
};

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
} // namespace

TEST (ContentPanelTest, AFreshInstanceShowsTheDeckHidesTheLowerBarAndDrawsTheFooter)
{
    EditorFixture f;
    auto& content = f.editor->getContent();
    EXPECT_TRUE (content.isDeckExpanded());
    EXPECT_FALSE (content.isLowerBarShown());
    EXPECT_EQ (f.processor.guiDesignHeight, 630.0f);
    EXPECT_EQ (content.mainPanel.getBounds(), juce::Rectangle<int> (0, 356, 784, 255));

    const auto picture = paintSnapshot (content, "content-default");
    // The main panel ends at 356 + 255 = 611, so y = 625 lies in the strip between it and the
    // design height of 630, where the footer is drawn.
    const auto footerPixel = picture.getPixelAt (300, 625);
    EXPECT_LT (footerPixel.getBrightness(), 0.25f);
}

TEST (ContentPanelTest, CollapsingTheDeckKeepsTheWidthAndScalesTheHeightBehindTheVeil)
{
    EditorFixture f;
    f.editor->setSize (1000, 803);
    auto& content = f.editor->getContent();
    const auto mainSize = content.mainPanel.getBounds().getHeight();

    // The synchronous notification runs the toggle's listeners before the call returns, so the
    // stored value can be checked on the next line. A collapsed deck is stored as 1.
    content.expandFxToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.extra (ids::expandFx), 1);
    EXPECT_EQ ((int) f.processor.getGlobalSetting (ids::expandFx, ids::extraType), 1);

    auto& transition = content.transition;
    EXPECT_EQ (transition.getParentComponent(), f.editor.get());
    runFadeIn (transition);
    // The veil is fully dark but the height is still the old one: only the action tick resizes, so
    // the jump stays hidden.
    EXPECT_EQ (f.editor->getHeight(), 803);
    transition.timerCallback (TransitionComponent::actionTimer);

    EXPECT_EQ (f.processor.guiDesignHeight, 300.0f);
    EXPECT_EQ (f.editor->getWidth(), 1000);
    // The width fixes the scale: 1000 * 300 / 784 = 382.65, cut to 382. The main panel keeps its
    // height because the scale is unchanged.
    EXPECT_EQ (f.editor->getHeight(), 382);
    EXPECT_NEAR (content.mainPanel.getBounds().getHeight(), mainSize, 1);
    EXPECT_DOUBLE_EQ (f.editor->getConstrainer()->getFixedAspectRatio(), 784.0 / 300.0);
    EXPECT_TRUE (f.editor->isTimerRunning (PluginEditor::repaintSeriesTimer));

    runFadeOut (transition);
    EXPECT_EQ (transition.getAlpha(), 0.0f);

    // The next editor opens with the stored layout and size.
    f.closeEditor();
    f.openEditor();
    EXPECT_FALSE (f.editor->getContent().isDeckExpanded());
    EXPECT_EQ (f.editor->getHeight(), 382);
}

TEST (ContentPanelTest, TheRepaintSeriesRunsTwentySevenTicksThenStops)
{
    EditorFixture f;
    f.editor->startTimer (PluginEditor::repaintSeriesTimer, 100);
    int ticks = 0;

    // The limit of 100 ends the loop if the timer never stops itself; the count would then be 100
    // and the test would fail instead of hanging.
    while (f.editor->isTimerRunning (PluginEditor::repaintSeriesTimer) && ticks < 100)
    {
        f.editor->timerCallback (PluginEditor::repaintSeriesTimer);
        ++ticks;
    }

    EXPECT_EQ (ticks, 27);
}

TEST (TransitionTest, ARestartContinuesFromTheCurrentOpacityAndTheVeilNeverStaysDark)
{
    juce::Component parent;
    parent.setSize (100, 50);
    TransitionComponent transition;
    int actions = 0;
    transition.start (parent);
    // Assigned once, yet it must survive the later restarts: the second full fade raises the count
    // to 2.
    transition.action = [&] { ++actions; };
    // The veil is as wide as its parent but three times as high: 3 * 50 = 150.
    EXPECT_EQ (transition.getBounds(), juce::Rectangle<int> (0, 0, 100, 150));

    for (int tick = 0; tick < 3; ++tick)
        transition.timerCallback (TransitionComponent::fadeInTimer);

    // Three ticks have brought the opacity to 0.3. Restarting must not drop it to 0, which would
    // show as a flash.
    transition.start (parent);
    EXPECT_NEAR (transition.getAlpha(), 0.3f, 1.0e-6f);
    runFadeIn (transition);
    transition.timerCallback (TransitionComponent::actionTimer);
    EXPECT_EQ (actions, 1);

    for (int tick = 0; tick < 5; ++tick)
        transition.timerCallback (TransitionComponent::fadeOutTimer);

    transition.start (parent);
    // The restart comes halfway through the fade-out, at 1.0 - 5 * 0.1 = 0.5. The fade-out timer
    // has to stop, or it would pull against the new fade-in.
    EXPECT_FALSE (transition.isTimerRunning (TransitionComponent::fadeOutTimer));
    EXPECT_NEAR (transition.getAlpha(), 0.5f, 1.0e-6f);
    runFadeIn (transition);
    transition.timerCallback (TransitionComponent::actionTimer);
    runFadeOut (transition);
    EXPECT_EQ (actions, 2);
    EXPECT_EQ (transition.getAlpha(), 0.0f);
    EXPECT_FALSE (transition.isTimerRunning (TransitionComponent::fadeOutTimer));

    // The picture starts out transparent, so an alpha of 0 after painting proves that the finished
    // veil draws nothing.
    juce::Image picture (juce::Image::ARGB, 100, 150, true);
    juce::Graphics g (picture);
    transition.paintOverChildren (g);
    EXPECT_EQ (picture.getPixelAt (50, 25).getAlpha(), 0);
}

TEST (TransitionTest, HalfwayTheVeilIsHalfBlackAndAnEmptyActionDoesNothing)
{
    juce::Component parent;
    parent.setSize (40, 40);
    TransitionComponent transition;
    transition.start (parent);

    for (int tick = 0; tick < 5; ++tick)
        transition.timerCallback (TransitionComponent::fadeInTimer);

    juce::Image picture (juce::Image::ARGB, 40, 120, true);
    {
        juce::Graphics g (picture);
        transition.paintOverChildren (g);
    }
    // Five ticks give an opacity of 0.5, and 0.5 * 255 = 127.5 rounds to 128.
    EXPECT_EQ (picture.getPixelAt (20, 20).getAlpha(), 128);

    runFadeIn (transition);
    // No action was assigned in this test, so this tick has nothing to call and must still let the
    // veil clear.
    transition.timerCallback (TransitionComponent::actionTimer);
    runFadeOut (transition);
    EXPECT_EQ (transition.getAlpha(), 0.0f);
}

TEST (ContentPanelTest, TheHissDotFollowsTheHissKnob)
{
    EditorFixture f;
    auto& content = f.editor->getContent();
    // The dot's centre: (1259, 1168.5) design units of the 1568 x 1260 space.
    const auto dotPixel = [&] { return paintSnapshot (content).getPixelAt (629, 584); };

    // The snapshot has half the resolution of the 1568 x 1260 space, hence (629, 584). The bare
    // background is kept for comparison, as switching the hiss off must restore exactly this
    // colour.
    const auto withoutDot = dotPixel();
    f.harness.set (ids::hiss, 1.0f);
    const auto withDot = dotPixel();
    EXPECT_GT (withDot.getRed(), withDot.getBlue() + 80);
    EXPECT_NE (withDot, withoutDot);

    f.harness.set (ids::hiss, 0.0f);
    EXPECT_EQ (dotPixel(), withoutDot);
}

TEST (ContentPanelTest, CtrlAltHoveringDisablesListedKnobsUntilBothKeysAreReleased)
{
    EditorFixture f;
    auto& content = f.editor->getContent();
    // The two shelf gains may be switched off; the input gain and the tape switch are hovered as
    // well but must stay enabled. The low bias, checked below, is not hovered.
    const std::set<juce::String> hovered { ids::lowShelfGain, ids::highShelfGain, ids::inputGain, ids::tapeSwitch };
    content.isMouseOverControl = [&] (juce::Component& c) { return hovered.count (c.getName()) > 0; };
    auto& main = content.mainPanel;

    HeldKeys keys (content);
    keys.hold (ctrl | alt);
    content.timerCallback (PluginGUI::knobDisableTimer);
    EXPECT_FALSE (f.processor.isControlEnabled (ids::lowShelfGain));
    EXPECT_FALSE (f.processor.isControlEnabled (ids::highShelfGain));
    EXPECT_FALSE (main.lowShelfGain.isEnabled());
    // The framework keeps a component's opacity in one byte, so a half comes back only
    // approximately.
    EXPECT_NEAR (main.highShelfGain.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (f.processor.isControlEnabled (ids::lowBias));
    EXPECT_TRUE (main.inputSlider.isEnabled());
    EXPECT_TRUE (main.tapeMode.isEnabled());

    // Releasing one of the two keys is not enough to bring the knobs back.
    keys.hold (ctrl);
    content.timerCallback (PluginGUI::knobDisableTimer);
    EXPECT_FALSE (f.processor.isControlEnabled (ids::lowShelfGain));
    EXPECT_FALSE (main.lowShelfGain.isEnabled());

    // Back within one tick of the release, with no mouse move.
    keys.hold (0);
    content.timerCallback (PluginGUI::knobDisableTimer);
    EXPECT_TRUE (f.processor.isControlEnabled (ids::lowShelfGain));
    EXPECT_TRUE (f.processor.isControlEnabled (ids::highShelfGain));
    EXPECT_TRUE (main.lowShelfGain.isEnabled());
    EXPECT_EQ (main.highShelfGain.getAlpha(), 1.0f);
}

TEST (ContentPanelTest, EveryKnobCtrlAltCanSwitchOffIsAControlOfThePanel)
{
    EditorFixture f;
    auto& content = f.editor->getContent();
    std::set<juce::String> names;

    for (const auto& name : PluginGUI::dimmableKnobs())
    {
        names.insert (name);
        // ASSERT_NE leaves the test at the first name without a control. The cast then requires a
        // slider, so a toggle in the list would fail too.
        auto* control = content.findControl (name);
        ASSERT_NE (control, nullptr) << name;
        EXPECT_NE (dynamic_cast<juce::Slider*> (control), nullptr) << name;
        EXPECT_TRUE (f.processor.isControlEnabled (name)) << name;
    }

    // The set drops repeated names, so this counts distinct knobs.
    EXPECT_EQ (names.size(), 13u);
}

TEST (ToastMessageTest, FadesInHoldsAndFadesOutToNothing)
{
    ToastMessage toast;
    toast.setSize (800, 100);
    toast.show ("Preset saved");
    EXPECT_TRUE (toast.isShowing());

    // Five ticks reach full opacity, 0.2 each, and the last one hands over to the hold timer.
    for (int tick = 0; tick < 5; ++tick)
        toast.timerCallback (ToastMessage::fadeInTimer);

    EXPECT_EQ (toast.getAlpha(), 1.0f);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::holdTimer));

    juce::Image picture (juce::Image::ARGB, 800, 100, true);
    {
        juce::Graphics g (picture);
        toast.paintOverChildren (g);
    }
    // 204 / 255 = 0.8: even a fully faded-in toast lets some of the background through.
    EXPECT_EQ (picture.getPixelAt (110, 50).getAlpha(), 204);

    toast.timerCallback (ToastMessage::holdTimer);

    for (int tick = 0; tick < 5; ++tick)
        toast.timerCallback (ToastMessage::fadeOutTimer);

    EXPECT_FALSE (toast.isShowing());
    EXPECT_TRUE (toast.getText().isEmpty());
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
}

TEST (ContentPanelTest, EachLayoutHasItsDesignHeightAndKeepsThePanelsScale)
{
    struct Case
    {
        bool deck, lowerBar;
        float designHeight;
        int height; // of a window 1000 pixels wide that was 1000 x 803 in the default layout
    };
    // The deck adds 330 design units and the lower bar 157, independently of each other: 300 + 330
    // + 157 = 787. Window heights are cut to whole pixels, as in 1000 * 787 / 784 = 1003.8, giving
    // 1003.
    const Case cases[] = { { true, true, 787.0f, 1003 }, { false, true, 457.0f, 582 }, { false, false, 300.0f, 382 }, { true, false, 630.0f, 803 } };

    for (const auto& c : cases)
    {
        EditorFixture f;
        f.editor->setSize (1000, 803);
        auto& content = f.editor->getContent();
        content.lowBarToggle.setToggleState (c.lowerBar, juce::sendNotificationSync);
        // Both toggles are set before the veil runs, so a single action tick has to bring in both
        // changes.
        content.expandFxToggle.setToggleState (c.deck, juce::sendNotificationSync);
        runFadeIn (content.transition);
        content.transition.timerCallback (TransitionComponent::actionTimer);

        EXPECT_EQ (PluginGUI::designHeightFor (c.deck, c.lowerBar), c.designHeight);
        EXPECT_EQ (f.processor.guiDesignHeight, c.designHeight);
        EXPECT_EQ (f.editor->getWidth(), 1000);
        EXPECT_EQ (f.editor->getHeight(), c.height) << c.designHeight;
        // 255 * 1000 / 784 = 325.3 in every layout; the tolerance of 1 allows for rounding.
        EXPECT_NEAR (content.mainPanel.getHeight(), 325, 1) << c.designHeight;
        EXPECT_EQ ((int) f.extra (ids::expandLowerBar), c.lowerBar ? 2 : 0);
    }
}
