/*
 * Drives the plugin editor through EditorFixture and checks its window size, parameter bindings,
 * compare slots, stored extras and layout changes. Several tests follow one path: act on a control
 * or a parameter, let pending work run through settle() or a direct call to a timerCallback(),
 * then read back the other side. Calling the timer callbacks by hand fixes the order of the steps.
 * Window sizes pass through the processor's extra values, which is why some tests reopen the
 * editor or save and load a state. One test saves states on a second thread while the editor
 * writes.
 */
#include "support/EditorFixture.h"
#include "support/PanelSnapshot.h"

#include "core/ParameterIds.h"
#include "gui/DesignScale.h"
#include "gui/EmbeddedImages.h"
#include "gui/TransitionComponent.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace
{
// The design rectangle uses units of which 1568 span the window, so its values are halved at a
// window width of 784 and kept at 1568. Fractions are cut, not rounded: a width of 67.5 becomes
// 33.75 and then 33 at base size, and 67 at double size.
struct ScaleCase
{
    float designHeight;
    juce::Rectangle<float> design;
    juce::Rectangle<int> atBaseSize, atDoubleSize;
};

// Top-bar and content rectangles of the default layout (design height 630) and one main-panel switch
// (design height 255), at the base window width of 784 and at twice that.
const ScaleCase scaleCases[] = {
    { 630.0f, { 5.0f, 8.0f, 60.0f, 38.0f }, { 2, 4, 30, 19 }, { 5, 8, 60, 38 } },
    { 630.0f, { 559.0f, 8.0f, 450.0f, 38.0f }, { 279, 4, 225, 19 }, { 559, 8, 450, 38 } },
    { 630.0f, { 1498.0f, 1228.0f, 65.0f, 32.0f }, { 749, 614, 32, 16 }, { 1498, 1228, 65, 32 } },
    { 630.0f, { 1212.5f, 1176.0f, 93.0f, 70.0f }, { 606, 588, 46, 35 }, { 1212, 1176, 93, 70 } },
    { 630.0f, { 0.0f, 712.0f, 1568.0f, 510.0f }, { 0, 356, 784, 255 }, { 0, 712, 1568, 510 } },
    { 255.0f, { 188.0f, 149.0f, 67.5f, 84.0f }, { 94, 74, 33, 42 }, { 188, 149, 67, 84 } },
};

// Gestures are left out of the count, so a notification wrapped in a begin and an end gesture
// still counts once.
struct ParameterCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};

// setToggleState() notifies only when the state changes, so the state is flipped rather than set
// to a fixed value. With sendNotificationSync the button's listeners run before this returns, and
// a test can check the result on its next line.
void click (juce::Button& button)
{
    button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

// Takes juce::var so that a test can store text or fractions as well as whole numbers.
void storeWindowSize (EditorFixture& f, const juce::var& width, const juce::var& height)
{
    f.processor.setExtraValue (width, ids::windowWidth, ids::extraType);
    f.processor.setExtraValue (height, ids::windowHeight, ids::extraType);
}
} // namespace

TEST (DesignScaleTest, DesignRectanglesTruncateTowardZeroAtBothWindowSizes)
{
    for (const auto& c : scaleCases)
    {
        // The design size comes first and the window size second. Both are equal here, so the
        // halving at base size comes from toBounds() itself and not from the ratio of the two
        // sizes.
        const DesignScale base { 784.0f, c.designHeight, 784.0f, c.designHeight };
        const DesignScale doubled { 784.0f, c.designHeight, 1568.0f, 2.0f * c.designHeight };
        EXPECT_EQ (base.toBounds (c.design), c.atBaseSize) << c.design.toString();
        EXPECT_EQ (doubled.toBounds (c.design), c.atDoubleSize) << c.design.toString();
    }
}

TEST (EditorWindowTest, OpensAtTheDefaultSizeWithItsLimitsAndAspectRatio)
{
    EditorFixture f;
    auto& editor = *f.editor;
    EXPECT_EQ (editor.getWidth(), 784);
    EXPECT_EQ (editor.getHeight(), 630);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The default size is also the smallest one. The upper limits depend on the display, so they
    // are only required not to fall below the default.
    EXPECT_EQ (constrainer->getMinimumWidth(), 784);
    EXPECT_EQ (constrainer->getMinimumHeight(), 630);
    EXPECT_GE (constrainer->getMaximumWidth(), 784);
    EXPECT_GE (constrainer->getMaximumHeight(), 630);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 784.0 / 630.0);
    EXPECT_EQ (f.extra (ids::version).toString(), "1.0.2");
}

TEST (EditorWindowTest, AStoredSizeIsUsedOnlyWithinTheLimits)
{
    struct Case
    {
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };
    // A zero, text or a huge number in the stored size leads to the default size. 900 x 400 keeps
    // its width and takes its height from the aspect ratio: 900 * 630 / 784 = 723.2, so 723.
    // Fractions are cut, so 1000.7 x 803.9 opens as 1000 x 803.
    const Case cases[] = {
        { 1000, 803, 1000, 803 },   { 1200, 0, 784, 630 },  { 0, 900, 784, 630 },      { 500, 400, 784, 630 },
        { 900, 400, 900, 723 },     { "wide", "tall", 784, 630 }, { 1.0e12, 1.0e12, 784, 630 }, { 1000.7, 803.9, 1000, 803 },
    };

    for (const auto& c : cases)
    {
        EditorFixture f;
        // The fixture starts with an open editor, and the stored size is taken up when an editor
        // opens, so this one has to go before the values are written.
        f.closeEditor();
        storeWindowSize (f, c.width, c.height);
        f.openEditor();
        EXPECT_EQ (f.editor->getWidth(), c.expectedWidth) << c.width.toString() << " x " << c.height.toString();
        EXPECT_EQ (f.editor->getHeight(), c.expectedHeight) << c.width.toString() << " x " << c.height.toString();
        EXPECT_LE (f.editor->getWidth(), f.editor->maximumSize().x);
        EXPECT_LE (f.editor->getHeight(), f.editor->maximumSize().y);
    }
}

// A size within the limits is kept even if it is off the aspect ratio, as 2304 x 1440 shows.
// Otherwise the width leads: 1200 x 300 becomes 1200 x 964. A width of 3000 is cut to 2304, which
// would need a height of 1851; that exceeds 1440, so the height becomes 1440 and the width 1440 *
// 784 / 630 = 1792.
TEST (EditorWindowTest, ASizeOutsideTheLimitsIsBroughtInsideOnTheAspectRatio)
{
    struct Case
    {
        juce::Point<int> stored, expected;
    };
    // Limits of a 2560 x 1600 display at the default design height: 784 x 630 to 2304 x 1440.
    const Case cases[] = {
        { { 1000, 803 }, { 1000, 803 } },   { { 2304, 1440 }, { 2304, 1440 } }, { { 5000, 4000 }, { 1792, 1440 } },
        { { 3000, 900 }, { 1792, 1440 } },  { { 1200, 300 }, { 1200, 964 } },   { { 100, 100 }, { 784, 630 } },
        { { 700, 1000 }, { 784, 630 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fitWindowSize (c.stored, { 784, 630 }, { 2304, 1440 }, 784.0 / 630.0), c.expected) << c.stored.toString();
}

TEST (EditorWindowTest, TheEmbeddedTypefaceIsTheDefaultSansSerifOnceTheEditorIsBuilt)
{
    // The default typeface is shared by the whole process, so an editor from an earlier test may
    // already have set it. Resetting it and the cache before the fixture is built gives the
    // system's own typeface to compare with.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    juce::Typeface::clearTypefaceCache();
    const auto system = juce::Font (14.0f).getTypefacePtr();

    EditorFixture f;
    const auto typeface = juce::Font (14.0f).getTypefacePtr();
    EXPECT_EQ (typeface->getName(), "DejaVu Sans");
    EXPECT_NE (typeface.get(), system.get());

    // The pointers are compared, not the names: a second editor has to leave the typeface object
    // of the first one in place.
    EditorFixture second;
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr().get(), typeface.get());
}

TEST (EditorWindowTest, TopBarControlsAreBoundToTheirParametersBothWays)
{
    EditorFixture f;
    auto& editor = *f.editor;

    for (auto* button : { &editor.bypassButton, &editor.polarityButton, &editor.hissDimButton })
    {
        // These buttons carry the ID of their parameter as their name, which lets one loop test
        // them all.
        const auto id = button->getName();
        click (*button);
        EXPECT_EQ (f.harness.get (id), 1.0f) << id;
        f.harness.set (id, 0.0f);
        EXPECT_FALSE (button->getToggleState()) << id;
    }

    f.harness.set (ids::widener, 0.0f);
    EXPECT_EQ (editor.widener.getValue(), 0.0);
    editor.widener.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (f.harness.get (ids::widener), 1.0f);

    EXPECT_EQ (editor.getControlParameterIndex (editor.bypassButton), f.processor.apvts.getParameter (ids::bypass)->getParameterIndex());
    EXPECT_EQ (editor.getControlParameterIndex (editor.getContent().mainPanel.inputSlider),
               f.processor.apvts.getParameter (ids::inputGain)->getParameterIndex());

    // An index of -1 means that the control belongs to no parameter.
    for (auto* other : std::initializer_list<juce::Component*> { &editor.settingsButton, &editor.compareButton, &editor.copyButton,
                                                                 &editor.saveSizeButton, &editor.mixDisplay })
        EXPECT_EQ (editor.getControlParameterIndex (*other), -1);

    // Both components exist but take up no room in the layout; the binding of hissDimButton is
    // still tested above.
    EXPECT_TRUE (editor.mixDisplay.getBounds().isEmpty());
    EXPECT_TRUE (editor.hissDimButton.getBounds().isEmpty());
}

TEST (EditorWindowTest, CompareSwitchesBetweenTwoSlotsAndRestoresEachExactly)
{
    EditorFixture f;
    auto& editor = *f.editor;
    f.harness.set (ids::inputGain, 3.0f);
    f.harness.set (ids::hiss, 20.0f);

    // Slot B has not been changed yet, so its input gain reads 0 and not the 3 just set in slot A.
    click (editor.compareButton);
    EXPECT_EQ (f.processor.compareSlotBActive, 1);
    EXPECT_EQ (f.harness.get (ids::inputGain), 0.0f);
    f.harness.set (ids::inputGain, -5.0f);

    click (editor.compareButton);
    EXPECT_EQ (f.processor.compareSlotBActive, 0);
    EXPECT_EQ (f.harness.get (ids::inputGain), 3.0f);
    EXPECT_EQ (f.harness.get (ids::hiss), 20.0f);
    // The output gain is never set in this test, so any other value would mean that switching
    // slots had disturbed a parameter.
    EXPECT_EQ (f.harness.get (ids::outputGain), 0.0f);

    click (editor.compareButton);
    EXPECT_EQ (f.harness.get (ids::inputGain), -5.0f);
    EXPECT_EQ (f.harness.get (ids::hiss), 0.0f);
    EXPECT_EQ (f.harness.get (ids::outputGain), 0.0f);
}

TEST (EditorWindowTest, CopyWritesTheCurrentStateIntoTheInactiveSlotOnly)
{
    EditorFixture f;
    auto& editor = *f.editor;
    // Slot B is active after this click, so the copy goes into slot A. Without the copy, switching
    // back would show slot A's untouched gain of 0 instead of -5.
    click (editor.compareButton);
    f.harness.set (ids::inputGain, -5.0f);
    click (editor.copyButton);
    EXPECT_EQ (f.harness.get (ids::inputGain), -5.0f);

    click (editor.compareButton);
    EXPECT_EQ (f.harness.get (ids::inputGain), -5.0f);
}

TEST (EditorWindowTest, TheCompareToggleIsRestoredWhenTheEditorOpensAgain)
{
    EditorFixture f;
    click (f.editor->compareButton);
    // The clicked button is destroyed with its editor, so the new editor can only learn the toggle
    // state from what outlives it.
    f.closeEditor();
    f.openEditor();
    EXPECT_TRUE (f.editor->compareButton.getToggleState());
}

TEST (EditorWindowTest, SaveSizeStoresTheSizeAndNotifiesTheHostOnce)
{
    EditorFixture f;
    ParameterCounter counter;
    auto* infoDump = f.processor.apvts.getParameter (ids::infoDump);
    infoDump->addListener (&counter);

    f.editor->setSize (1000, 803);
    // Resizing alone must not reach the host as a parameter change, not even after a timer tick.
    f.mainPanel().timerCallback (0);
    f.settle();
    EXPECT_EQ (counter.changes, 0);

    click (f.editor->saveSizeButton);
    EXPECT_EQ ((int) f.extra (ids::windowWidth), 1000);
    EXPECT_EQ ((int) f.extra (ids::windowHeight), 803);
    EXPECT_TRUE (f.processor.modifiedPending.load());

    // Several ticks follow the one click, because the pending flag must lead to a single
    // notification and not to one on each tick.
    for (int tick = 0; tick < 3; ++tick)
    {
        f.mainPanel().timerCallback (0);
        f.settle();
    }

    EXPECT_EQ (counter.changes, 1);
    // The counter is destroyed before the fixture, so it has to be unregistered here, or the
    // parameter would keep a pointer to a dead listener.
    infoDump->removeListener (&counter);
}

TEST (EditorWindowTest, LoadingAStateOrPresetKeepsTheWindowSize)
{
    EditorFixture f;
    f.editor->setSize (1000, 803);
    const auto before = f.state();

    // Only the extras change here, not the open editor, so the state saved next carries a size of
    // 1400 x 1125 that differs from the window's 1000 x 803.
    storeWindowSize (f, 1400, 1125);
    f.processor.setExtraValue (1, ids::link, ids::extraType);
    const auto other = f.state();
    f.load (before);

    f.load (other);
    EXPECT_EQ (f.editor->getWidth(), 1000);
    EXPECT_EQ (f.editor->getHeight(), 803);

    // Setting the flag by hand imitates a finished preset load, which the next presetTimer tick
    // picks up. That tick has to leave the extras at the window's real size, bring the link back
    // to off, reset redDotState from 1 to 0 and clear the flag.
    f.editor->presetBar.presetLoadedPending = true;
    f.processor.setExtraValue (1, ids::redDotState, ids::extraType);
    f.editor->timerCallback (PluginEditor::presetTimer);
    EXPECT_EQ ((int) f.extra (ids::windowWidth), 1000);
    EXPECT_EQ ((int) f.extra (ids::windowHeight), 803);
    EXPECT_FALSE (f.mainPanel().linkToggle.getToggleState());
    EXPECT_FALSE (f.mainPanel().getInputOutputLinker().isLinked());
    EXPECT_EQ ((int) f.extra (ids::redDotState), 0);
    EXPECT_FALSE (f.editor->presetBar.presetLoadedPending);
}

TEST (EditorWindowTest, WithOneInputChannelTheWidenerIsHidden)
{
    EditorFixture f;
    EXPECT_TRUE (f.editor->widener.isVisible());
    f.closeEditor();
    // The channel count changes while no editor is open, and the next editor has to take it into
    // account when it is built.
    f.processor.setPlayConfigDetails (1, 1, 44100.0, 512);
    f.openEditor();
    EXPECT_FALSE (f.editor->widener.isVisible());
    EXPECT_TRUE (f.editor->bypassButton.isVisible());
}

TEST (EditorWindowTest, EditorWritesOfStoredValuesNeverTearAStateTheHostSavesMeanwhile)
{
    EditorFixture f;
    std::atomic<bool> done { false };
    // The second thread only counts into atomics; the expectations are checked on the test's own
    // thread after the join.
    std::atomic<int> badBlocks { 0 }, blocks { 0 };

    std::thread host ([&]
    {
        // The second condition guarantees at least one saved state even if this thread first runs
        // after the writing loop has ended.
        while (! done.load() || blocks.load() == 0)
        {
            juce::MemoryBlock block;
            f.processor.getStateInformation (block);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

            if (xml == nullptr || ! xml->hasTagName ("K407"))
                ++badBlocks;

            ++blocks;
        }
    });

    for (int i = 0; i < 400; ++i)
    {
        if (i % 50 == 0)
            f.editor->setSize (784 + i, 630 + i);

        f.editor->saveWindowSize();
        // The names repeat after 30 rounds, so the loop both adds values and overwrites existing
        // ones while states are being saved.
        f.processor.setExtraValue (i, "qv_k407_test_" + juce::String (i % 30), ids::extraType);
    }

    done = true;
    // The thread uses the fixture and the counters by reference, so it must end before they go out
    // of scope; destroying a std::thread that is still joinable would also terminate the program.
    host.join();
    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_GT (blocks.load(), 0);
}

TEST (EditorWindowTest, EditorsOfSeveralInstancesShareTheDecodedImages)
{
    EditorFixture first, second;
    const auto a = LAFs::embeddedImage ("main_background.png");
    const auto b = LAFs::embeddedImage ("main_background.png");
    ASSERT_TRUE (a.isValid());
    // Equal pointers show that both images use one pixel buffer, where equal pixels could also
    // come from decoding twice.
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
    EXPECT_EQ (a.getWidth(), 1568);
    EXPECT_EQ (a.getHeight(), 510);
}

TEST (EditorWindowTest, TheDeckPowerSwitchAndTheBypassButtonStayInStep)
{
    EditorFixture f;
    auto& deck = f.editor->getContent().deckPanel;
    // The power area shows the opposite of the bypass parameter: it is on while bypass is 0.
    EXPECT_TRUE (deck.getPowerArea().getToggleState());

    click (f.editor->bypassButton);
    f.settle();
    EXPECT_EQ (f.harness.get (ids::bypass), 1.0f);
    EXPECT_FALSE (deck.getPowerArea().getToggleState());

    click (deck.getPowerArea());
    f.settle();
    EXPECT_EQ (f.harness.get (ids::bypass), 0.0f);
    EXPECT_FALSE (f.editor->bypassButton.getToggleState());
    EXPECT_TRUE (deck.getPowerArea().getToggleState());
}

TEST (EditorWindowTest, TheDeckSpeedAreaFollowsTheTapeSpeedSwitch)
{
    EditorFixture f;
    auto& deck = f.editor->getContent().deckPanel;
    // This toggle is inverted as well: it is on at a tapeIps of 0 and off at 1.
    EXPECT_TRUE (deck.getSpeedArea().getToggleState());

    f.harness.set (ids::tapeIps, 1.0f);
    f.settle();
    EXPECT_FALSE (deck.getSpeedArea().getToggleState());

    click (deck.getSpeedArea());
    f.settle();
    EXPECT_EQ (f.harness.get (ids::tapeIps), 0.0f);
}

TEST (EditorWindowTest, ThePresetBarSitsCentredInTheTopBarAndTheLowerBarShowsWhenAsked)
{
    EditorFixture f;
    // This is the second row of scaleCases at base size. Its centre, 279 + 112.5 = 391.5, lies
    // within a pixel of the window's middle at 392.
    EXPECT_EQ (f.editor->presetBar.getBounds(), juce::Rectangle<int> (279, 4, 225, 19));
    EXPECT_TRUE (f.editor->presetBar.isVisible());

    auto& content = f.editor->getContent();
    EXPECT_TRUE (content.deckPanel.isVisible());
    EXPECT_EQ (content.deckPanel.getBounds(), juce::Rectangle<int> (0, 25, 784, 330));
    EXPECT_FALSE (content.lowerBar.isVisible());

    content.lowBarToggle.setToggleState (true, juce::sendNotificationSync);
    // The layout changes in the middle of the transition, so the fade-in ticks and the action tick
    // have to run before the new height can be checked.
    for (int tick = 0; tick < 10; ++tick)
        content.transition.timerCallback (TransitionComponent::fadeInTimer);
    content.transition.timerCallback (TransitionComponent::actionTimer);

    EXPECT_EQ (f.editor->getHeight(), 787);
    EXPECT_TRUE (content.lowerBar.isVisible());
    // The bar ends at the new bottom edge, 610 + 177 = 787. The window grows by 157 only, so the
    // bar starts 20 pixels above the old bottom edge at 630.
    EXPECT_EQ (content.lowerBar.getBounds(), juce::Rectangle<int> (0, 610, 784, 177));

    for (int tick = 0; tick < 10; ++tick)
        content.transition.timerCallback (TransitionComponent::fadeOutTimer);

    paintSnapshot (*f.editor, "editor-with-lower-bar");
}

TEST (EditorWindowTest, TheAboutBoxHidesTheControlsUntilTheNextClick)
{
    EditorFixture f;
    auto& editor = *f.editor;
    EXPECT_FALSE (editor.aboutBox.isVisible());
    // The box is centred: 196 + 392 + 196 = 784 across, and 187 above with 188 below makes up the
    // height of 630.
    EXPECT_EQ (editor.aboutBox.getBounds(), juce::Rectangle<int> (196, 187, 392, 255));

    editor.showAboutWindow();
    // The call only requests the box; it appears on the next presetTimer tick, together with the
    // hiding of the controls.
    EXPECT_FALSE (editor.aboutBox.isVisible());
    editor.timerCallback (PluginEditor::presetTimer);
    EXPECT_TRUE (editor.isAboutBoxShown());
    EXPECT_TRUE (editor.aboutBox.isVisible());

    // isVisible() reads a component's own flag and not its parents', so the panels inside the
    // content are covered by checking the content alone.
    for (auto* control : std::initializer_list<juce::Component*> { &editor.getContent(), &editor.settingsButton, &editor.bypassButton,
                                                                   &editor.polarityButton, &editor.widener, &editor.presetBar,
                                                                   &editor.compareButton, &editor.copyButton, &editor.saveSizeButton })
        EXPECT_FALSE (control->isVisible());

    paintSnapshot (editor, "editor-about");
    pressMouseOn (editor, editor.aboutBox);
    // The press does not close the box by itself here; the aboutTimer tick after it does, and
    // brings the controls back.
    editor.timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (editor.aboutBox.isVisible());
    EXPECT_TRUE (editor.getContent().isVisible());
    EXPECT_TRUE (editor.widener.isVisible());
    EXPECT_TRUE (editor.presetBar.isVisible());
}

namespace
{
// Every size the editor takes, in order, as the host is handed them.
struct SizeRecorder : juce::ComponentListener
{
    // Registers itself for its whole lifetime, so the component must outlive the recorder.
    explicit SizeRecorder (juce::Component& c) : component (c) { component.addComponentListener (this); }
    ~SizeRecorder() override { component.removeComponentListener (this); }

    // Called during the resize itself, so sizes that last only for a moment within one layout
    // change are recorded too. Pure moves are skipped.
    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            sizes.push_back ({ c.getWidth(), c.getHeight() });
    }

    juce::Component& component;
    std::vector<juce::Point<int>> sizes;
};

// Allows two pixels on each axis for the rounding of scaled heights.
bool isNear (juce::Point<int> a, juce::Point<int> b)
{
    return std::abs (a.x - b.x) <= 2 && std::abs (a.y - b.y) <= 2;
}
} // namespace

TEST (EditorWindowTest, ExpandingAndCollapsingTheDeckPassesTheHostNoSizeOfTheWrongLayout)
{
    for (const auto width : { 784, 1000, 1568 })
    {
        EditorFixture f;
        auto& editor = *f.editor;
        auto& deckToggle = editor.getContent().expandFxToggle;
        editor.setSize (width, width * 630 / 784);

        // A new editor starts with the deck expanded, so collapsing comes first, and expanding
        // then starts from the collapsed size.
        for (const auto expand : { false, true })
        {
            const juce::Point<int> start { editor.getWidth(), editor.getHeight() };
            SizeRecorder recorder (editor);
            // Without a notification the toggle's listeners stay out of it, and the layout change
            // happens in the direct call below, while the recorder is listening.
            deckToggle.setToggleState (expand, juce::dontSendNotification);
            editor.applyPanelLayout();
            const juce::Point<int> end { editor.getWidth(), editor.getHeight() };

            EXPECT_EQ (end.x, width);
            // At a width of 1000 the height goes from 803 to 1000 * 300 / 784 = 382 and back.
            EXPECT_NEAR (end.y, width * (expand ? 630 : 300) / 784, 1) << width;

            // A step with the height of one layout and the width of another scale fails: 1000 x
            // 300 is near neither 1000 x 803 nor 1000 x 382.
            for (const auto& size : recorder.sizes)
                EXPECT_TRUE (isNear (size, start) || isNear (size, end))
                    << width << (expand ? " expanding: " : " collapsing: ") << size.toString() << " between " << start.toString()
                    << " and " << end.toString();
        }
    }
}

TEST (EditorWindowTest, EveryTopBarButtonTakesClicksOverItsWholeAreaAtEverySize)
{
    EditorFixture f;
    auto& editor = *f.editor;
    juce::Button* const buttons[] = { &editor.bypassButton, &editor.polarityButton, &editor.compareButton,
                                      &editor.copyButton,   &editor.settingsButton, &editor.saveSizeButton };
    // getComponentAt() finds nothing in a component that is not visible.
    editor.setVisible (true);

    for (const auto& size : { juce::Point<int> { 784, 630 }, { 1000, 803 }, { 1568, 1260 } })
    {
        editor.setSize (size.x, size.y);

        for (auto* button : buttons)
        {
            const auto area = button->getBounds();

            // The right and bottom edges of a rectangle lie just outside it, so those corners are
            // moved in by one pixel: an area of 30 x 19 at (2, 4) ends at (31, 22). A neighbour or
            // child component lying over any of these points would be returned instead of the
            // button.
            for (const auto& point : { area.getTopLeft(), area.getTopRight().translated (-1, 0), area.getBottomLeft().translated (0, -1),
                                       area.getBottomRight().translated (-1, -1), area.getCentre() })
                EXPECT_EQ (editor.getComponentAt (point), button) << size.toString() << " at " << point.toString();
        }
    }
}
