#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"
#include "gui/FXGUI.h"
#include "support/ImageComparison.h"
#include "support/PanelSnapshot.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Timers = TapeFXAnimation::TimerIds;

// A click on a toggle as the framework makes it: the state flips and listeners hear it.
void click (juce::ToggleButton& button)
{
    // JUCE notifies nobody when a toggle is set to the state it already has, so the click has to
    // flip it.
    button.setToggleState (! button.getToggleState(), juce::sendNotification);
}

// What the editor, the content panel and the main panel do around the deck: the bypass toggle and
// the two tape switches, their parameters (written straight into the processor's fields) and the
// two click areas the owners keep in step.
struct StandInControls : juce::Button::Listener, juce::Slider::Listener
{
    StandInControls (PluginProcessor& p, FXGUI& d) : processor (p), deck (d)
    {
        for (auto* slider : { &speedSwitch, &modeSwitch })
        {
            // A range of 0 to 1 in steps of 1 makes the slider a two-way switch. The listener is
            // added afterwards, so setting the range cannot count as a change.
            slider->setRange (0.0, 1.0, 1.0);
            slider->addListener (this);
        }

        bypass.addListener (this);
        deck.setBypassButton (&bypass);
        deck.setSpeedSwitch (&speedSwitch);
        deck.setModeSwitch (&modeSwitch);
        // The deck knows its controls by now, so these two calls bring its click areas into step
        // with them: bypass off turns the power area on, and speed 0 turns the speed area on. They
        // also raise the counters, which is why a test sets the counter it checks back to 0 after
        // construction. The mode switch is not announced, so its counter is left alone here.
        buttonClicked (&bypass);
        sliderValueChanged (&speedSwitch);
    }

    // Passes the bypass state to the processor and, inverted, to the power area. When the change
    // began with a click on that area, the area already has this state, so JUCE sends no second
    // notification and the echo between the two ends here.
    void buttonClicked (juce::Button*) override
    {
        ++bypassChanges;
        processor.bypassValue = bypass.getToggleState() ? 1.0f : 0.0f;
        deck.getPowerArea().setToggleState (! bypass.getToggleState(), juce::sendNotification);
    }

    void sliderValueChanged (juce::Slider* slider) override
    {
        if (slider == &speedSwitch)
        {
            ++speedChanges;
            processor.ipsValue = (float) speedSwitch.getValue();
            // The area's state is the inverse of the switch: on at 0, which is 15 IPS, and off at
            // 1, which is 30 IPS.
            deck.getSpeedArea().setToggleState (speedSwitch.getValue() == 0.0, juce::sendNotification);
        }
        else
        {
            ++modeChanges;
            processor.tapeSwitchValue = (float) modeSwitch.getValue();
        }
    }

    PluginProcessor& processor;
    FXGUI& deck;
    juce::ToggleButton bypass;
    juce::Slider speedSwitch, modeSwitch;
    int bypassChanges = 0, speedChanges = 0, modeChanges = 0;
};

class TapeDeckTest : public ::testing::Test
{
protected:
    // The processor's fields as the deck reads them, before the deck is built.
    void setState (float bypass, float tapeSwitch, float ips, bool playing, float formula = 0.0f)
    {
        // These are plain writes that notify nobody; the deck picks the values up when it is built
        // or at a later tick.
        processor->bypassValue = bypass;
        processor->tapeSwitchValue = tapeSwitch;
        processor->ipsValue = ips;
        processor->isPlaying = playing;
        processor->formulaValue = formula;
    }

    // Replaces any earlier deck, so references taken from that one are dead after a second call.
    // The default size equals that of deck.png, so one deck pixel is one picture pixel and painted
    // areas can be compared with the pictures without scaling.
    FXGUI& buildDeck (int width = 1568, int height = 660)
    {
        deck = std::make_unique<FXGUI> (*processor);
        deck->setSize (width, height);
        // A JUCE component starts out invisible, and getComponentAt finds nothing in an invisible
        // one, so the click area tests depend on this.
        deck->setVisible (true);
        return *deck;
    }

    // Needs a deck: before buildDeck the pointer is null.
    TapeFXAnimation& animation() { return deck->getAnimation(); }

    // Calling the callback directly makes a ramp depend on a number of ticks instead of on elapsed
    // time, so a test can look at the state just before and just after a given tick.
    void transportTicks (int count)
    {
        for (int i = 0; i < count; ++i)
            animation().timerCallback (Timers::transportTimer);
    }

    void fadeTicks (int count)
    {
        for (int i = 0; i < count; ++i)
            animation().timerCallback (Timers::fadeTimer);
    }

    // Not the opposite of reelTimersStopped: with one timer running and the other stopped, both
    // helpers return false, so either expectation also catches reels that fall out of step.
    bool reelTimersRunning() { return animation().isTimerRunning (Timers::leftReelTimer) && animation().isTimerRunning (Timers::rightReelTimer); }

    bool reelTimersStopped() { return ! animation().isTimerRunning (Timers::leftReelTimer) && ! animation().isTimerRunning (Timers::rightReelTimer); }

    // Plays from a deck built at rest until the spin-up has ended.
    void spinUp (float ips, int ticks)
    {
        // The deck is built at rest and told to play afterwards, so that the first counted tick
        // takes the first step. A deck built while playing has already taken one, and the counts
        // would be off by one.
        setState (0.0f, 0.0f, ips, false);
        buildDeck();
        processor->isPlaying = true;
        transportTicks (ticks);
    }

    // The order of these members matters. The documents root exists before the processor is made
    // and outlives it, and the deck, which is built on the processor, is destroyed first.
    TemporaryDocumentsRoot documents;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    std::unique_ptr<FXGUI> deck;
};

//==================================================================================================
// Reel speed ramps.

struct SpinUpCase
{
    // The tick count is the exact number needed to reach the target, and the speed is the value
    // held from then on, which lies a little above the round target of 1 or 2.
    float ips;
    int ticks;
    float speed;
};

class SpinUp : public TapeDeckTest, public ::testing::WithParamInterface<SpinUpCase>
{
};

TEST_P (SpinUp, FromRestReachesItsTargetInTheGivenTicksAndHoldsThere)
{
    const auto c = GetParam();
    // Stopping one tick short pins the length of the ramp: after 9 ticks at 15 IPS the speed is
    // 0.6 + 9 * 0.042 = 0.978, still below 1, and after 33 ticks at 30 IPS it is 1.986, still
    // below 2.
    spinUp (c.ips, c.ticks - 1);
    EXPECT_TRUE (reelTimersRunning());
    EXPECT_LT (animation().reelSpeed, c.ips == 0.0f ? 1.0f : 2.0f);

    transportTicks (1);
    EXPECT_NEAR (animation().reelSpeed, c.speed, 1.0e-5f);

    // Compared exactly, not within a tolerance, because a finished ramp must not move the speed at
    // all.
    const auto reached = animation().reelSpeed;
    transportTicks (20);
    EXPECT_EQ (animation().reelSpeed, reached);
}

// A start from rest begins at 0.6 and gains 0.042 a tick: 0.6 + 10 * 0.042 = 1.02 and 0.6 + 34 *
// 0.042 = 2.028. The speed ends on the first step past the target and is not cut back to it.
INSTANTIATE_TEST_SUITE_P (TapeDeck, SpinUp, ::testing::Values (SpinUpCase { 0.0f, 10, 1.02f }, SpinUpCase { 1.0f, 34, 2.028f }));

struct SpinDownCase
{
    // The reels first spin up for spinUpTicks; stopTicks then counts from the stop to the tick at
    // which both reel timers end.
    float ips;
    int spinUpTicks, stopTicks;
    float endSpeed;
};

class StoppingTheTransport : public TapeDeckTest, public ::testing::WithParamInterface<SpinDownCase>
{
};

TEST_P (StoppingTheTransport, RampsTheReelsDownAndStopsTheirTimers)
{
    const auto c = GetParam();
    spinUp (c.ips, c.spinUpTicks);
    processor->isPlaying = false;

    // One tick before the end the reels must still turn, so a ramp that is too short fails here
    // and one that is too long fails after the next tick.
    transportTicks (c.stopTicks - 1);
    EXPECT_TRUE (reelTimersRunning());

    transportTicks (1);
    EXPECT_TRUE (reelTimersStopped());
    EXPECT_NEAR (animation().reelSpeed, c.endSpeed, 1.0e-5f);

    // Further ticks at rest must not lower the speed, because the next start continues from this
    // value.
    transportTicks (20);
    EXPECT_NEAR (animation().reelSpeed, c.endSpeed, 1.0e-5f);
}

// The end speed is not 0: the timers stop once the reels are slow enough. From 30 IPS the speed
// loses 1.568 in 28 ticks, 0.056 a tick on average; from 15 IPS it loses 0.588 in 7 ticks, 0.084 a
// tick.
INSTANTIATE_TEST_SUITE_P (TapeDeck, StoppingTheTransport,
                          ::testing::Values (SpinDownCase { 1.0f, 34, 28, 0.46f }, SpinDownCase { 0.0f, 10, 7, 0.432f }));

TEST_F (TapeDeckTest, ThirtyToFifteenWhilePlayingSlowsToBelowOneAndKeepsTurning)
{
    spinUp (1.0f, 34);
    processor->ipsValue = 0.0f;

    // The fall from 2.028 to 0.852 takes 14 ticks, 0.084 a tick on average. Slowing down ends
    // below 1, whereas a start from rest at 15 IPS ends above it at 1.02, so the speed held at 15
    // IPS depends on the direction it was reached from.
    transportTicks (13);
    EXPECT_GT (animation().reelSpeed, 0.9f);
    transportTicks (1);
    EXPECT_NEAR (animation().reelSpeed, 0.852f, 1.0e-5f);

    transportTicks (30);
    EXPECT_NEAR (animation().reelSpeed, 0.852f, 1.0e-5f);
    EXPECT_TRUE (reelTimersRunning());
}

TEST_F (TapeDeckTest, ASpeedChangeWhileStoppedOnlyRetargetsTheNextStart)
{
    setState (0.0f, 0.0f, 0.0f, false);
    buildDeck();
    processor->ipsValue = 1.0f;
    transportTicks (5);
    // The speed must still be exactly the starting value of 0.6, as no step may be taken while the
    // transport is stopped.
    EXPECT_EQ (animation().reelSpeed, 0.6f);
    EXPECT_TRUE (reelTimersStopped());

    processor->isPlaying = true;
    // The same 34 ticks as for a deck built at 30 IPS, which shows that the ticks spent at rest
    // neither shortened nor lengthened the ramp.
    transportTicks (34);
    EXPECT_NEAR (animation().reelSpeed, 2.028f, 1.0e-5f);
}

TEST_F (TapeDeckTest, BypassSpinsThePlayingReelsDownAndReleasingItSpinsThemUpFromThere)
{
    spinUp (0.0f, 10);
    // The transport goes on playing here. Bypass alone must stop the reels, in the same 7 ticks
    // and at the same speed as a stop from 15 IPS.
    processor->bypassValue = 1.0f;
    transportTicks (7);
    EXPECT_TRUE (reelTimersStopped());
    EXPECT_NEAR (animation().reelSpeed, 0.432f, 1.0e-5f);

    processor->bypassValue = 0.0f;
    // The first tick after the release both restarts the timers and takes a step: 0.432 + 0.042 =
    // 0.474. The ramp does not go back to 0.6.
    transportTicks (1);
    EXPECT_TRUE (reelTimersRunning());
    EXPECT_NEAR (animation().reelSpeed, 0.474f, 1.0e-5f);
}

TEST_F (TapeDeckTest, ReelsStoppedDuringASpinUpRestWhereTheSpinDownLeftThemAndSpinUpAgainFromThere)
{
    // Two ticks bring the speed to 0.6 + 2 * 0.042 = 0.684, far from the target of 2, so the stop
    // arrives in the middle of the ramp.
    spinUp (1.0f, 2);
    processor->isPlaying = false;
    transportTicks (20);
    ASSERT_TRUE (reelTimersStopped());

    // The resting speed is read back instead of being fixed in the test; what counts is that it
    // lies below 0.55, stays put over 100 idle ticks and is where the next start begins.
    const auto resting = animation().reelSpeed;
    EXPECT_LT (resting, 0.55f);
    transportTicks (100);
    EXPECT_EQ (animation().reelSpeed, resting);

    processor->isPlaying = true;
    transportTicks (1);
    EXPECT_NEAR (animation().reelSpeed, resting + 0.042f, 1.0e-6f);
}

TEST_F (TapeDeckTest, ADeckBuiltWhilePlayingStartsItsReelsAtOnce)
{
    setState (0.0f, 0.0f, 0.0f, true);
    buildDeck();
    EXPECT_TRUE (reelTimersRunning());
    // No tick has been sent, yet the speed is 0.6 + 0.042: building the deck in the playing state
    // takes the first step of the ramp itself.
    EXPECT_NEAR (animation().reelSpeed, 0.642f, 1.0e-6f);
}

//==================================================================================================
// Reel ticks.

struct ReelTickCase
{
    // The timer chooses the reel. A tick starts at frame position "from" and must end at "to".
    int timer;
    float from, speed, to;
};

class ReelTick : public TapeDeckTest, public ::testing::WithParamInterface<ReelTickCase>
{
};

TEST_P (ReelTick, AdvancesByHalfAFramePlusTheSpeedAndRestartsAtFrameZero)
{
    const auto c = GetParam();
    setState (0.0f, 0.0f, 0.0f, false);
    buildDeck();
    // A reference, so that the position can be set before the tick and read after it in the
    // animation itself.
    auto& position = c.timer == Timers::leftReelTimer ? animation().leftFrame : animation().rightFrame;
    position = c.from;
    animation().reelSpeed = c.speed;
    animation().timerCallback (c.timer);
    EXPECT_FLOAT_EQ (position, c.to);
}

// At speed 0.6 a tick adds 0.5 + 0.6 = 1.1. From 88 the left reel reaches 89.1, which is still
// inside its 90 frames; from 89 it would reach 90.1 and restarts at exactly 0, without carrying
// the 0.1 over. The right reel does the same at 60 frames.
INSTANTIATE_TEST_SUITE_P (TapeDeck, ReelTick,
                          ::testing::Values (ReelTickCase { Timers::leftReelTimer, 10.0f, 1.0f, 11.5f },
                                             ReelTickCase { Timers::leftReelTimer, 88.0f, 0.6f, 89.1f },
                                             ReelTickCase { Timers::leftReelTimer, 89.0f, 0.6f, 0.0f },
                                             ReelTickCase { Timers::rightReelTimer, 58.0f, 1.0f, 59.5f },
                                             ReelTickCase { Timers::rightReelTimer, 59.0f, 0.6f, 0.0f }));

//==================================================================================================
// Fades.

TEST_F (TapeDeckTest, ADeckOpensShowingItsStateWithoutFades)
{
    // THRU and the second formula are both set before the build, so the opacities must be at their
    // end values without a single fade tick.
    setState (0.0f, 1.0f, 0.0f, false, 1.0f);
    buildDeck();
    EXPECT_EQ (animation().thruAlpha, 1.0f);
    EXPECT_EQ (animation().formulaAlphaA, 0.0f);
    EXPECT_EQ (animation().formulaAlphaB, 1.0f);
}

TEST_F (TapeDeckTest, ThruFadesTheEmptyDeckInOverFiveTicksAndOutAgain)
{
    setState (0.0f, 0.0f, 0.0f, false);
    buildDeck();
    processor->tapeSwitchValue = 1.0f;
    // A full fade takes five ticks, so after four the overlay must not be opaque yet.
    fadeTicks (4);
    EXPECT_LT (animation().thruAlpha, 1.0f);
    fadeTicks (1);
    EXPECT_EQ (animation().thruAlpha, 1.0f);

    processor->tapeSwitchValue = 0.0f;
    fadeTicks (5);
    EXPECT_EQ (animation().thruAlpha, 0.0f);
}

TEST_F (TapeDeckTest, AFormulaChangeBringsTheNewReelsInFirstThenFadesTheOldOnesOut)
{
    setState (0.0f, 0.0f, 0.0f, false, 0.0f);
    buildDeck();
    processor->formulaValue = 1.0f;
    // During the first five ticks the new reels fade in over the old ones, which stay fully
    // opaque. If both faded at once, the deck picture beneath would show through the reels.
    fadeTicks (5);
    EXPECT_EQ (animation().formulaAlphaB, 1.0f);
    EXPECT_EQ (animation().formulaAlphaA, 1.0f);
    // The old reels then need five ticks of their own: after four of them a rest is still visible,
    // and the fifth, the tenth since the change, removes it.
    fadeTicks (4);
    EXPECT_GT (animation().formulaAlphaA, 0.0f);
    fadeTicks (1);
    EXPECT_EQ (animation().formulaAlphaA, 0.0f);
    EXPECT_EQ (animation().formulaAlphaB, 1.0f);
}

TEST_F (TapeDeckTest, AFormulaChangedBackMidwayContinuesFromTheCurrentOpacities)
{
    setState (0.0f, 0.0f, 0.0f, false, 0.0f);
    buildDeck();
    processor->formulaValue = 1.0f;
    // Five ticks bring set B in and two more take set A down by 0.2 each, from 1 to 0.6.
    fadeTicks (7);
    EXPECT_NEAR (animation().formulaAlphaA, 0.6f, 1.0e-6f);

    processor->formulaValue = 0.0f;
    // Set A needs just two ticks to climb from 0.6 back to 1, and set B stays opaque until then.
    // After that B takes its five ticks to fade out, so the order of a normal change also holds
    // for one turned back midway.
    fadeTicks (2);
    EXPECT_EQ (animation().formulaAlphaA, 1.0f);
    EXPECT_EQ (animation().formulaAlphaB, 1.0f);
    fadeTicks (5);
    EXPECT_EQ (animation().formulaAlphaB, 0.0f);
}

//==================================================================================================
// Lamps.

struct LampCase
{
    float bypass, tapeSwitch, ips;
    bool playing;
    // POWER, 30 IPS, LOAD, PRE, PLAY, RECORD, STOP, SYNC
    std::array<bool, FXGUI::lampCount> lit;
};

class Lamps : public TapeDeckTest, public ::testing::WithParamInterface<LampCase>
{
};

// A point inside each lamp's button face, clear of its caption, in deck pixels at full width.
juce::Point<int> lampProbe (int lamp)
{
    // The rows are in the order of the lit flags and of the names used in the test below. All
    // three are read with the same index, so a new lamp has to go to the same place in each.
    const juce::Rectangle<int> areas[] = { { 211, 521, 136, 75 }, { 339, 520, 99, 42 }, { 1132, 521, 91, 41 }, { 431, 559, 87, 37 },
                                           { 1227, 559, 109, 37 }, { 1029, 559, 109, 37 }, { 1135, 559, 94, 37 }, { 434, 522, 90, 42 } };
    return { areas[lamp].getX() + 8, areas[lamp].getCentreY() };
}

TEST_P (Lamps, LightExactlyForTheirState)
{
    const auto c = GetParam();
    setState (c.bypass, c.tapeSwitch, c.ips, c.playing);
    buildDeck();
    const auto painted = paintSnapshot (*deck);
    // The bare deck picture supplies the colour of an unlit lamp at the probed point.
    const auto deckImage = LAFs::embeddedImage ("deck.png");
    const char* names[] = { "power", "30ips", "load", "pre", "play", "record", "stop", "sync" };

    for (int lamp = 0; lamp < FXGUI::lampCount; ++lamp)
    {
        const auto probe = lampProbe (lamp);
        const auto lampImage = LAFs::embeddedImage (juce::String ("deck_lamp_") + names[lamp] + ".png");
        // This is the same spot inside the lamp's picture that lampProbe picks on the deck. POWER
        // starts at (211, 521) and is 75 high, so the probe at (219, 558) is pixel (8, 37) of its
        // picture.
        const auto litColour = lampImage.getPixelAt (8, lampImage.getHeight() / 2);
        const auto darkColour = deckImage.getPixelAt (probe.x, probe.y);
        // If the lit and the dark colour were equal, the next check would pass whatever the deck
        // painted.
        ASSERT_NE (litColour, darkColour);
        EXPECT_EQ (painted.getPixelAt (probe.x, probe.y), c.lit[(size_t) lamp] ? litColour : darkColour) << names[lamp];
    }
}

// THRU puts out 30 IPS and SYNC and lights LOAD and PRE, even with the speed at 30 IPS as in the
// third case. PLAY and RECORD light together while playing, STOP lights otherwise, and bypass
// darkens the whole row, whatever the other values are.
INSTANTIATE_TEST_SUITE_P (TapeDeck, Lamps,
                          ::testing::Values (LampCase { 0.0f, 0.0f, 0.0f, false, { true, false, false, false, false, false, true, true } },
                                             LampCase { 0.0f, 0.0f, 1.0f, true, { true, true, false, false, true, true, false, true } },
                                             LampCase { 0.0f, 1.0f, 1.0f, false, { true, false, true, true, false, false, true, false } },
                                             LampCase { 1.0f, 0.0f, 1.0f, true, { false, false, false, false, false, false, false, false } },
                                             LampCase { 1.0f, 1.0f, 0.0f, false, { false, false, false, false, false, false, false, false } }));

//==================================================================================================
// Click areas.

struct ClickAreaCase
{
    int width, height;
    juce::Rectangle<int> power, speed, sync, pre;
};

class ClickAreas : public TapeDeckTest, public ::testing::WithParamInterface<ClickAreaCase>
{
};

TEST_P (ClickAreas, LieOverTheirButtonsByTheScalingRule)
{
    const auto c = GetParam();
    buildDeck (c.width, c.height);
    EXPECT_EQ (deck->getPowerArea().getBounds(), c.power);
    EXPECT_EQ (deck->getSpeedArea().getBounds(), c.speed);
    // The SYNC and PRE areas are found by a hit test at the centre of their expected bounds, so
    // this also shows that no other component lies on top of them there.
    EXPECT_EQ (deck->getComponentAt (c.sync.getCentre())->getBounds(), c.sync);
    EXPECT_EQ (deck->getComponentAt (c.pre.getCentre())->getBounds(), c.pre);
}

// Horizontal values scale with width / 1568 and vertical ones with height / 660, and fractions are
// dropped. At 1000 by 420 the power area's x is 220 * 1000 / 1568 = 140.3, giving 140, and its y
// is 520 * 420 / 660 = 330.9, giving 330 and not 331.
INSTANTIATE_TEST_SUITE_P (TapeDeck, ClickAreas,
                          ::testing::Values (ClickAreaCase { 1568, 660, { 220, 520, 120, 80 }, { 350, 520, 70, 40 }, { 440, 520, 70, 40 }, { 440, 560, 70, 40 } },
                                             ClickAreaCase { 784, 330, { 110, 260, 60, 40 }, { 175, 260, 35, 20 }, { 220, 260, 35, 20 }, { 220, 280, 35, 20 } },
                                             ClickAreaCase { 1000, 420, { 140, 330, 76, 50 }, { 223, 330, 44, 25 }, { 280, 330, 44, 25 }, { 280, 356, 44, 25 } }));

TEST_F (TapeDeckTest, PowerTogglesBypassOncePerClick)
{
    buildDeck();
    StandInControls controls (*processor, *deck);
    controls.bypassChanges = 0;
    ASSERT_TRUE (deck->getPowerArea().getToggleState());

    // The click runs from the area through the deck to the bypass toggle, whose listener writes
    // the processor's field and sets the area again. A count of 1 shows that this circle does not
    // start a second round.
    click (deck->getPowerArea());
    EXPECT_TRUE (controls.bypass.getToggleState());
    EXPECT_EQ (processor->bypassValue.load(), 1.0f);
    EXPECT_EQ (controls.bypassChanges, 1);

    click (deck->getPowerArea());
    EXPECT_FALSE (controls.bypass.getToggleState());
    EXPECT_EQ (controls.bypassChanges, 2);
}

TEST_F (TapeDeckTest, ThirtyIpsTogglesTheSpeedSwitchEachClick)
{
    buildDeck();
    StandInControls controls (*processor, *deck);
    controls.speedChanges = 0;
    ASSERT_TRUE (deck->getSpeedArea().getToggleState());

    click (deck->getSpeedArea());
    EXPECT_EQ (controls.speedSwitch.getValue(), 1.0);
    // The speed switch's listener sets the area as well; had the two disagreed, the area would not
    // be off here at 30 IPS.
    EXPECT_FALSE (deck->getSpeedArea().getToggleState());

    click (deck->getSpeedArea());
    EXPECT_EQ (controls.speedSwitch.getValue(), 0.0);
    EXPECT_EQ (controls.speedChanges, 2);
}

TEST_F (TapeDeckTest, SyncAndPreSetTheTapeModeAndLeaveItWhenAlreadyThere)
{
    buildDeck();
    StandInControls controls (*processor, *deck);
    // Both points are the centres of the full-width areas: (440 + 35, 520 + 20) for SYNC and (440
    // + 35, 560 + 20) for PRE.
    auto& sync = *dynamic_cast<juce::ToggleButton*> (deck->getComponentAt (475, 540));
    auto& pre = *dynamic_cast<juce::ToggleButton*> (deck->getComponentAt (475, 580));

    // The mode switch starts at 0, which is SYNC, so this click asks for the mode already set and
    // must not count as a change.
    click (sync);
    EXPECT_EQ (controls.modeChanges, 0);

    click (pre);
    EXPECT_EQ (controls.modeSwitch.getValue(), 1.0);
    // A click flips the button's own state, but the mode must not follow that flip: the second
    // click on PRE leaves the switch at 1 and the counter at 1.
    click (pre);
    EXPECT_EQ (controls.modeSwitch.getValue(), 1.0);
    EXPECT_EQ (controls.modeChanges, 1);

    click (sync);
    EXPECT_EQ (controls.modeSwitch.getValue(), 0.0);
    EXPECT_EQ (processor->tapeSwitchValue.load(), 0.0f);
}

TEST_F (TapeDeckTest, ClickAreasWithoutTheirControlsDriveNothing)
{
    buildDeck();
    auto bypass = std::make_unique<juce::ToggleButton>();
    auto speed = std::make_unique<juce::Slider>();
    deck->setBypassButton (bypass.get());
    deck->setSpeedSwitch (speed.get());
    // The deck has been given both controls and they are destroyed before the clicks, so it must
    // notice that they are gone. The mode switch covers the other case, a control that was not set
    // at all.
    bypass.reset();
    speed.reset();

    click (deck->getPowerArea());
    click (deck->getSpeedArea());
    click (*dynamic_cast<juce::ToggleButton*> (deck->getComponentAt (475, 580)));
    EXPECT_EQ (processor->bypassValue.load(), 0.0f);
}

//==================================================================================================
// Pictures.

struct PictureCase
{
    const char* name;
    int width, height;
    bool opaque;
};

class DeckPictures : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P (DeckPictures, HaveTheirSizes)
{
    const auto c = GetParam();
    const auto image = LAFs::embeddedImage (c.name);
    ASSERT_TRUE (image.isValid()) << c.name;
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
    EXPECT_EQ (! image.hasAlphaChannel(), c.opaque);
}

// A strip's height is its frame count times the frame height: 90 * 342 = 30780 for the left reels,
// 60 * 342 = 20520 for the right ones and 90 * 201 = 18090 for the roller. The reel strips must
// have no alpha channel, because the deck skips painting beneath them.
INSTANTIATE_TEST_SUITE_P (TapeDeck, DeckPictures,
                          ::testing::Values (PictureCase { "deck.png", 1568, 660, true }, PictureCase { "deck_thru.png", 1568, 660, false },
                                             PictureCase { "deck_head.png", 281, 265, false },
                                             PictureCase { "deck_roller.png", 150, 18090, false },
                                             PictureCase { "deck_reels_left_456.png", 604, 30780, true },
                                             PictureCase { "deck_reels_left_900.png", 604, 30780, true },
                                             PictureCase { "deck_reels_right_456.png", 605, 20520, true },
                                             PictureCase { "deck_reels_right_900.png", 605, 20520, true },
                                             PictureCase { "deck_lamp_power.png", 136, 75, false },
                                             PictureCase { "deck_lamp_30ips.png", 99, 42, false },
                                             PictureCase { "deck_lamp_load.png", 91, 41, false },
                                             PictureCase { "deck_lamp_pre.png", 87, 37, false },
                                             PictureCase { "deck_lamp_play.png", 109, 37, false },
                                             PictureCase { "deck_lamp_record.png", 109, 37, false },
                                             PictureCase { "deck_lamp_stop.png", 94, 37, false },
                                             PictureCase { "deck_lamp_sync.png", 90, 42, false }));

// Walks the bounds of the first image, so both images should have the same size; pixels of a
// larger second image would go uncounted.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

struct StripCase
{
    const char* name;
    int frameCount;
};

class ReelStrips : public ::testing::TestWithParam<StripCase>
{
};

// The last frame leads into the first as any frame leads into the next, so a turn loops without a jump.
TEST_P (ReelStrips, TurnOnceOverTheirFrames)
{
    const auto c = GetParam();
    const auto strip = LAFs::embeddedImage (c.name);
    const auto first = stripFrame (strip, c.frameCount, 0);
    const auto step = differingPixels (first, stripFrame (strip, c.frameCount, 1));
    const auto wrap = differingPixels (stripFrame (strip, c.frameCount, c.frameCount - 1), first);
    // Without this, a strip of identical frames would pass the comparison below with 0 against 0.
    EXPECT_GT (step, 500);
    // The change from the last frame to the first may differ by a fifth from the change between
    // frames 0 and 1. A missing or doubled frame at the seam would make it larger or smaller.
    EXPECT_NEAR ((double) wrap, (double) step, 0.2 * step);
}

INSTANTIATE_TEST_SUITE_P (TapeDeck, ReelStrips,
                          ::testing::Values (StripCase { "deck_reels_left_456.png", 90 }, StripCase { "deck_reels_right_900.png", 60 },
                                             StripCase { "deck_roller.png", 90 }));

TEST (TapeDeckPictures, TheTwoFormulasTapePacksDifferInColour)
{
    // Through the upper window of frame 0, on the tape pack.
    const auto brown = LAFs::embeddedImage ("deck_reels_left_456.png").getPixelAt (302, 55);
    const auto blueBlack = LAFs::embeddedImage ("deck_reels_left_900.png").getPixelAt (302, 55);
    // The margin of 20 asks for a clear brown and not a grey with a slight tint.
    EXPECT_GT (brown.getRed(), brown.getBlue() + 20);
    EXPECT_GT (blueBlack.getBlue(), blueBlack.getRed());
    EXPECT_LT (blueBlack.getBrightness(), brown.getBrightness());
}

namespace
{
// The tape's brown, told apart from the flanges' greys and the blue-black pack of formula "900".
bool isTape (juce::Colour c)
{
    return c.getRed() > c.getBlue() + 25 && c.getBrightness() < 0.5f;
}

// The brown pack of formula "456", read down the column through a reel's centre in frame 0, where a
// window of the upper flange lies at twelve o'clock: the pack's radius on the plate, in deck units.
float packRadius (const char* strip, int frameCount, int centreX, int packCentreY)
{
    // Frame 0 is needed because a window of the flange lies over the scanned column there; in
    // other frames the flange itself may cover the pack.
    const auto frame = stripFrame (LAFs::embeddedImage (strip), frameCount, 0);

    // The scan runs from the top down, so the first brown pixel is the pack's outer edge. Dividing
    // by 0.54 turns rows of the picture into units on the plate: an edge 108 rows above the centre
    // gives a radius of 200.
    for (int y = 0; y < packCentreY; ++y)
        if (const auto c = frame.getPixelAt (centreX, y); c.getRed() > c.getBlue() + 40 && c.getBrightness() < 0.55f)
            return (float) (packCentreY - y) / 0.54f;

    // No brown was found above the centre. The caller checks for this before it divides by the
    // result.
    return 0.0f;
}
} // namespace

// The tape runs off one pack onto the other at one speed, and the right reel turns about 2.2 times
// as fast as the left one, so its pack is about 2.2 times smaller.
TEST (TapeDeckPictures, ThePacksSizesMatchTheReelsSpeeds)
{
    // Pack centres in the strips' frames: the reels' centres at (399, 274) and (1170, 274), less the
    // strips' origins, and half the flange gap down.
    const auto left = packRadius ("deck_reels_left_456.png", 90, 399 - 97, 280 - 110);
    const auto right = packRadius ("deck_reels_right_456.png", 60, 1170 - 868, 280 - 110);
    ASSERT_GT (right, 0.0f);
    // The tape has one speed, so a reel's turning rate is inversely proportional to its pack's
    // radius, and the ratio of the radii must match that of the speeds.
    EXPECT_NEAR (left / right, 2.2f, 0.15f);
    EXPECT_GT (left, 200.0f);
}

// Between the small right pack and the flange's rim the tape runs under the upper flange, so it shows
// through each window as it passes and is hidden by the flange between them.
TEST (TapeDeckPictures, TheTapeLeavesThePackUnderTheFlange)
{
    // The "900" strip is used because its pack is blue-black: isTape then counts the brown tape
    // and not the pack itself.
    const auto strip = LAFs::embeddedImage ("deck_reels_right_900.png");
    const juce::Point<int> underFlange { 1161 - 868, 347 - 110 };
    int tapeShows = 0;

    for (int frame = 0; frame < 60; ++frame)
        tapeShows += isTape (stripFrame (strip, 60, frame).getPixelAt (underFlange.x, underFlange.y)) ? 1 : 0;

    // Both limits are needed. Tape in hardly any frame would mean that the flange hides it
    // throughout, and tape in nearly every frame that it is drawn over the flange.
    EXPECT_GT (tapeShows, 5);
    EXPECT_LT (tapeShows, 55);
}

// The tape crosses the heads and the capstan; the pinch roller stands in front of the capstan, over the
// tape, with its base on the head housing.
TEST (TapeDeckPictures, ThePinchRollerPressesTheTapeAgainstTheCapstan)
{
    // Deck units less the pictures' origins: the head block at (644, 319), the roller at (709, 387).
    const auto head = LAFs::embeddedImage ("deck_head.png");
    const auto roller = stripFrame (LAFs::embeddedImage ("deck_roller.png"), 90, 0);

    // Four points along one row, y = 398 on the deck, from left of the roller to just past its
    // right edge, show that the tape runs on without a gap.
    for (const auto x : { 690, 745, 800, 860 })
        EXPECT_TRUE (isTape (head.getPixelAt (x - 644, 398 - 319))) << x;

    // The roller is checked on the tape's own row: an opaque dark pixel there means that it covers
    // the tape.
    EXPECT_EQ (roller.getPixelAt (830 - 709, 398 - 387).getAlpha(), 255);
    EXPECT_LT (roller.getPixelAt (830 - 709, 398 - 387).getBrightness(), 0.5f);

    // Below the roller's base and to its left the head block shows through.
    EXPECT_EQ (roller.getPixelAt (830 - 709, 150).getAlpha(), 0);
    EXPECT_EQ (roller.getPixelAt (40, 40).getAlpha(), 0);
}

// The overlay lies over the lit lamps, so it has to be transparent where they are. The last two
// points are the centres of the POWER and PLAY areas listed in lampProbe.
TEST (TapeDeckPictures, TheThruOverlayCoversTheDeckButLeavesTheButtonRowsClear)
{
    const auto overlay = LAFs::embeddedImage ("deck_thru.png");
    EXPECT_EQ (overlay.getPixelAt (20, 20).getAlpha(), 255);   // wall
    EXPECT_EQ (overlay.getPixelAt (399, 281).getAlpha(), 255); // left reel plate
    EXPECT_EQ (overlay.getPixelAt (784, 450).getAlpha(), 255); // head block
    EXPECT_EQ (overlay.getPixelAt (784, 570).getAlpha(), 255); // head block over the front strip
    EXPECT_EQ (overlay.getPixelAt (279, 558).getAlpha(), 0);   // POWER
    EXPECT_EQ (overlay.getPixelAt (1281, 577).getAlpha(), 0);  // PLAY
}

//==================================================================================================
// The panel as painted.

// Pixels of the left reel's area on a full-width deck, left of the head block that covers its corner.
juce::Image leftReelPixels (const juce::Image& panel)
{
    // The reel's picture is 604 wide from x = 97 and so ends at 701, but the head block starts at
    // 644; the remaining 547 columns belong to the reel alone.
    return panel.getClippedImage ({ 97, 110, 644 - 97, 342 });
}

TEST_F (TapeDeckTest, ADeckBuiltAtRestShowsFrameZeroAndStartsNoReelTimer)
{
    setState (0.0f, 0.0f, 0.0f, false);
    buildDeck();
    EXPECT_TRUE (reelTimersStopped());
    EXPECT_EQ (animation().leftFrame, 0.0f);

    // The frame is cut to the same 547 columns as the painted area, because the two images have to
    // match in size as well as in content.
    const auto frame = stripFrame (LAFs::embeddedImage ("deck_reels_left_456.png"), 90, 0);
    EXPECT_TRUE (samePixels (leftReelPixels (paintSnapshot (*deck, "deck-at-rest")), frame.getClippedImage ({ 0, 0, 644 - 97, 342 })));
}

TEST_F (TapeDeckTest, TheReelsOpaquePicturesSpareThePanelPaintingTheDeckUnderThem)
{
    const auto covered = [this]
    {
        const auto area = animation().getCoveredArea();
        return std::vector<juce::Rectangle<int>> (area.begin(), area.end());
    };
    // Halving the left reel's 97 to 701 gives 48.5 to 350.5, and the covered area keeps just the
    // whole pixels, 49 to 350, which makes 301. The right reel's 434 to 736.5 becomes 302 wide.
    // Rounding outwards would claim edge pixels that the reels cover only in part, and the deck
    // would be missing there.
    const std::vector<juce::Rectangle<int>> bothReels { { 49, 55, 301, 171 }, { 434, 55, 302, 171 } };

    setState (0.0f, 0.0f, 0.0f, false, 1.0f);
    buildDeck (784, 330);
    EXPECT_EQ (covered(), bothReels);

    // Seven ticks into the change the new set is opaque and the old one is partly faded. One
    // opaque set is enough to cover the deck, so the area must stay the same in the middle of a
    // fade.
    processor->formulaValue = 0.0f;
    fadeTicks (7);
    EXPECT_EQ (covered(), bothReels);
}

TEST_F (TapeDeckTest, AFormulaValueOfNeitherSetDrawsNoReelsOverTheDeck)
{
    // The value 0.5 is neither 0 nor 1, the values of the two formulas. Nothing covers the deck
    // then, so the deck picture has to be painted in full where the reels would be.
    setState (0.0f, 0.0f, 0.0f, false, 0.5f);
    buildDeck();
    EXPECT_TRUE (animation().getCoveredArea().isEmpty());
    const auto deckImage = LAFs::embeddedImage ("deck.png");
    EXPECT_TRUE (samePixels (leftReelPixels (paintSnapshot (*deck)), leftReelPixels (deckImage)));
}

TEST_F (TapeDeckTest, PlayingReelsVisiblyTurnBetweenTwoPictures)
{
    spinUp (1.0f, 34);
    const auto before = paintSnapshot (*deck, "deck-playing-1");

    // Four ticks at 2.528 frames each move both reels by about ten frames, enough for a clear
    // difference.
    for (int i = 0; i < 4; ++i)
    {
        animation().timerCallback (Timers::leftReelTimer);
        animation().timerCallback (Timers::rightReelTimer);
    }

    const auto after = paintSnapshot (*deck, "deck-playing-2");
    EXPECT_GT (differingPixels (leftReelPixels (before), leftReelPixels (after)), 2000);
    // The left part of the button row lies below the reels and beside the roller, so turning must
    // not change it.
    EXPECT_TRUE (samePixels (before.getClippedImage ({ 0, 500, 640, 160 }), after.getClippedImage ({ 0, 500, 640, 160 })));
}

// The head roller's area on a full-width deck as it looks with roller frame `frame`: the deck, the
// head block over it and the frame on top.
juce::Image headRollerAsPainted (int frame)
{
    // The roller's place and size on the deck. The other pictures are shifted by its origin: the
    // head block at (644, 319) lands at (-65, -68), and the roller's frame at (0, 0).
    const juce::Rectangle<int> roller { 709, 387, 150, 201 };
    juce::Image expected (juce::Image::RGB, roller.getWidth(), roller.getHeight(), true);
    juce::Graphics g (expected);
    g.drawImageAt (LAFs::embeddedImage ("deck.png"), -roller.getX(), -roller.getY());
    g.drawImageAt (LAFs::embeddedImage ("deck_head.png"), 644 - roller.getX(), 319 - roller.getY());
    g.drawImageAt (stripFrame (LAFs::embeddedImage ("deck_roller.png"), 90, frame), 0, 0);
    return expected;
}

struct HeadRollerCase
{
    // The ticks of the two reels are chosen so that they end on different frames. A roller that
    // followed the right reel would then show the wrong picture.
    float ips;
    int spinUpTicks, leftTicks, rightTicks;
    // The left reel's frame after its ticks, and the right reel's, which the roller must not show.
    int leftFrame, rightFrame;
};

class HeadRoller : public TapeDeckTest, public ::testing::WithParamInterface<HeadRollerCase>
{
};

// The roller turns with the left reel: its 90 frames follow the left reel's position, at the left
// reel's speed, whatever the right reel does.
TEST_P (HeadRoller, ShowsTheLeftReelsFrameWhileThePlayingReelsTurn)
{
    const auto c = GetParam();
    spinUp (c.ips, c.spinUpTicks);

    for (int i = 0; i < c.leftTicks; ++i)
        animation().timerCallback (Timers::leftReelTimer);

    for (int i = 0; i < c.rightTicks; ++i)
        animation().timerCallback (Timers::rightReelTimer);

    // Checks the case's own arithmetic first. At 30 IPS, 37 left ticks restart at the 36th and
    // leave one step, 2.528, so frame 2; 30 right ticks restart at the 24th and leave six steps,
    // 15.17, so frame 15.
    ASSERT_EQ ((int) animation().leftFrame, c.leftFrame);
    ASSERT_EQ ((int) animation().rightFrame, c.rightFrame);
    // If the two frames looked alike, the comparison below could not tell which reel the roller
    // follows.
    ASSERT_FALSE (samePixels (headRollerAsPainted (c.leftFrame), headRollerAsPainted (c.rightFrame)));

    const auto painted = paintSnapshot (*deck).getClippedImage ({ 709, 387, 150, 201 });
    EXPECT_TRUE (samePixels (painted, headRollerAsPainted (c.leftFrame)));
}

// 1.52 frames a tick at 15 IPS (speed 1.02), 2.528 at 30 IPS (speed 2.028); the left reel starts
// again at frame 0 at its 36th tick at 30 IPS, the right one at its 24th.
INSTANTIATE_TEST_SUITE_P (TapeDeck, HeadRoller,
                          ::testing::Values (HeadRollerCase { 0.0f, 10, 5, 3, 7, 4 }, HeadRollerCase { 1.0f, 34, 4, 9, 10, 22 },
                                             HeadRollerCase { 1.0f, 34, 37, 30, 2, 15 }, HeadRollerCase { 1.0f, 34, 20, 45, 50, 53 }));

// Stands in for a component's cached image to record the areas that the component repaints.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (std::vector<juce::Rectangle<int>>& areasToRecord) : areas (areasToRecord) {}

    void paint (juce::Graphics&) override {}
    // Whole-component repaints are let through without being recorded, so a tick that repainted
    // everything would leave the list short and fail the test.
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        // Returning true tells JUCE to carry on with the repaint as usual.
        return true;
    }
    void releaseResources() override {}

    // Belongs to the test, not to the recorder, and has to outlive it.
    std::vector<juce::Rectangle<int>>& areas;
};

// The left reel's area does not reach the roller, so the right reel's faster tick redraws it.
TEST_F (TapeDeckTest, EachReelTickRepaintsItsReelAndTheRightReelsAlsoTheRoller)
{
    spinUp (1.0f, 34);
    paintSnapshot (*deck);
    std::vector<juce::Rectangle<int>> repainted;
    // The component takes ownership of the recorder, so the test does not delete it.
    animation().setCachedComponentImage (new RepaintRecorder (repainted));

    const juce::Rectangle<int> leftReel { 97, 110, 604, 342 }, rightReel { 868, 110, 605, 342 }, roller { 709, 387, 150, 201 };
    animation().timerCallback (Timers::leftReelTimer);
    EXPECT_EQ (repainted, std::vector<juce::Rectangle<int>> { leftReel });

    repainted.clear();
    animation().timerCallback (Timers::rightReelTimer);
    const std::vector<juce::Rectangle<int>> rightTick { rightReel, roller };
    // The two areas may be repainted in either order, but an additional or missing one fails.
    EXPECT_TRUE (std::is_permutation (repainted.begin(), repainted.end(), rightTick.begin(), rightTick.end()));

    // Removing the recorder deletes it. The deck lives on in the fixture after this function
    // returns, and a later repaint would otherwise write into the list that has gone out of scope.
    animation().setCachedComponentImage (nullptr);
}

TEST_F (TapeDeckTest, ThruShowsTheEmptyDeckWithItsLampsLit)
{
    setState (0.0f, 1.0f, 0.0f, false);
    buildDeck();
    const auto painted = paintSnapshot (*deck, "deck-thru");
    const auto overlay = LAFs::embeddedImage ("deck_thru.png");
    // Both points are opaque in the overlay, one over the left reel and one over the head block,
    // so the painted colour must be the overlay's own.
    EXPECT_EQ (painted.getPixelAt (399, 200), overlay.getPixelAt (399, 200));
    EXPECT_EQ (painted.getPixelAt (784, 450), overlay.getPixelAt (784, 450));
}

TEST_F (TapeDeckTest, AHalfWidthDeckScalesEveryLayerAlike)
{
    setState (0.0f, 0.0f, 1.0f, true, 1.0f);
    buildDeck (784, 330);
    const auto half = paintSnapshot (*deck, "deck-784");
    // Builds a new deck from the same state instead of resizing the first one, so both snapshots
    // show a deck that has had no ticks. The half-size snapshot was taken before its deck is
    // replaced here.
    buildDeck (1568, 660);
    const auto full = paintSnapshot (*deck, "deck-1568");
    ASSERT_EQ (half.getWidth(), 784);

    // Scaling the full picture down smooths differently from painting at half size, so the two are
    // not compared pixel by pixel. The mean difference in brightness stays small unless some layer
    // is misplaced or scaled differently.
    const auto downscaled = full.rescaled (784, 330, juce::Graphics::highResamplingQuality);
    double difference = 0.0;
    int samples = 0;

    // Every second pixel in both directions gives 392 * 165 = 64680 samples, which keeps the slow
    // pixel reads down to a quarter.
    for (int y = 0; y < 330; y += 2)
        for (int x = 0; x < 784; x += 2, ++samples)
            difference += std::abs (half.getPixelAt (x, y).getBrightness() - downscaled.getPixelAt (x, y).getBrightness());

    EXPECT_LT (difference / samples, 0.03);
}
} // namespace
