/*
 * Drives the input/output meter and the limiter meter by hand: tests set the peaks, call the timer
 * callbacks themselves and paint into an image, so no real time has to pass. In the input/output
 * meter a refresh tick updates readings and held peaks, while the needles advance when painted, so
 * a test ticks first and paints afterwards. Further tests cover the toggle linked between meters,
 * values that are not finite, the activity glow and repaint requests.
 */
#include "gui/BWLimiterGRMeter.h"
#include "gui/IOMeter.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

namespace
{
// One meter on a processor whose peaks the test sets.
struct MeterFixture
{
    // Declared before the processor, so the temporary root is in place when the processor is built
    // and outlives it.
    TemporaryDocumentsRoot root;
    PluginProcessor processor;
    float inputPeak = -60.0f, outputPeak = -60.0f;
    // The readers capture this, so a fixture must not be copied or moved. The first and third give
    // the input and output peaks; the other two stay at -60.
    IOMeter meter { processor, { [this] { return inputPeak; }, [] { return -60.0f; }, [this] { return outputPeak; }, [] { return -60.0f; } }, 0 };

    MeterFixture() { meter.setSize (202, 101); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            meter.timerCallback (IOMeter::refreshTimer);
    }

    void paint (int count = 1)
    {
        juce::Image picture (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (picture);

        for (int i = 0; i < count; ++i)
            meter.paint (g);
    }
};

struct Counter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST (IOMeterTest, ReadingsAreHeldWithinTheScaleAndDriveTheNeedleFrame)
{
    struct Case
    {
        float peak, held;
        int frame;
    };
    // A reading is the peak plus 3 dB, limited to -60 to 12: -13 reads -10, while 20 would read 23
    // and stops at 12. The needle is already at frame 139 for a reading of 0.
    const Case cases[] = { { 20.0f, 12.0f, 139 }, { -70.0f, -60.0f, 0 }, { -3.0f, 0.0f, 139 }, { -33.0f, -30.0f, 16 }, { -13.0f, -10.0f, 79 } };

    for (const auto& c : cases)
    {
        MeterFixture f;
        f.inputPeak = c.peak;
        f.outputPeak = c.peak;
        f.tick();
        EXPECT_FLOAT_EQ (f.meter.getInValue(), c.held) << c.peak;
        EXPECT_FLOAT_EQ (f.meter.getInHold(), c.held < -60.0f ? -60.0f : c.held) << c.peak;
        f.paint (200);
        EXPECT_EQ (f.meter.getLastInFrame(), c.frame) << c.peak;
        EXPECT_EQ (f.meter.getLastOutFrame(), c.frame) << c.peak;
    }
}

TEST (IOMeterTest, NeedlesMoveOneBallisticStepPerPaint)
{
    MeterFixture f;
    f.inputPeak = -3.0f;
    f.tick (10);
    f.paint();
    const auto first = f.meter.getLastInFrame();
    EXPECT_GT (first, 0);
    EXPECT_LT (first, 139);

    f.tick (10);
    f.paint();
    const auto second = f.meter.getLastInFrame();
    EXPECT_GT (second, first);
    f.paint (100);
    EXPECT_EQ (f.meter.getLastInFrame(), 139);
}

TEST (IOMeterTest, AHeldPeakStaysForTheHoldTimeThenFallsLinearlyInElevenTicks)
{
    MeterFixture f;
    f.inputPeak = -13.0f;
    f.outputPeak = -13.0f;
    f.tick();
    EXPECT_TRUE (f.meter.isTimerRunning (IOMeter::inHoldTimer));
    EXPECT_EQ (f.meter.getTimerInterval (IOMeter::inHoldTimer), 1000);
    EXPECT_EQ (f.meter.getTimerInterval (IOMeter::outHoldTimer), 800);

    f.inputPeak = -23.0f;
    f.outputPeak = -23.0f;
    f.tick (5);
    EXPECT_FLOAT_EQ (f.meter.getInHold(), -10.0f);

    // Takes the place of the 1000 ms hold running out. The fall from -10 to -20 is still under way
    // after ten ticks and ends on the eleventh; the output hold has its own timer and stays.
    f.meter.timerCallback (IOMeter::inHoldTimer);
    f.tick (10);
    EXPECT_GT (f.meter.getInHold(), -20.0f);
    EXPECT_FLOAT_EQ (f.meter.getOutHold(), -10.0f);
    f.tick();
    EXPECT_FLOAT_EQ (f.meter.getInHold(), -20.0f);

    f.meter.timerCallback (IOMeter::outHoldTimer);
    f.tick (11);
    EXPECT_FLOAT_EQ (f.meter.getOutHold(), -20.0f);
}

TEST (IOMeterTest, AReadingEqualToTheHoldRestartsTheHoldTime)
{
    MeterFixture f;
    f.inputPeak = -13.0f;
    f.tick();
    f.meter.timerCallback (IOMeter::inHoldTimer);
    // The hold has run out, but a tick at the same -10 starts it again, so the three lower ticks
    // that follow leave it in place.
    f.tick();
    f.inputPeak = -23.0f;
    f.tick (3);
    EXPECT_FLOAT_EQ (f.meter.getInHold(), -10.0f);
}

TEST (IOMeterTest, TheInOutToggleStartsOffAndIsSharedStoredAndGlobal)
{
    MeterFixture f;
    PluginProcessor::ioRawInState = 1.0f;
    // Building a meter overwrites the static state: the 1 set just before becomes 0.
    IOMeter other (f.processor, {}, 1);
    EXPECT_FALSE (other.getToggle().getToggleState());
    EXPECT_EQ (PluginProcessor::ioRawInState.load(), 0.0f);

    f.meter.setOtherToggle (&other.getToggle());
    other.setOtherToggle (&f.meter.getToggle());
    Counter otherClicks;
    other.getToggle().addListener (&otherClicks);

    f.meter.getToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (other.getToggle().getToggleState());
    // The linked toggle changes without a click reaching its listeners, so code that listens for
    // clicks sees only the toggle that was switched.
    EXPECT_EQ (otherClicks.clicks, 0);
    EXPECT_EQ (PluginProcessor::ioRawInState.load(), 1.0f);
    EXPECT_EQ ((int) f.processor.getExtraValue (ids::ioRawIn, ids::extraType), 2);
    EXPECT_EQ ((int) f.processor.getGlobalSetting (ids::ioRawIn, ids::extraType), 2);
    EXPECT_TRUE (f.processor.hostNotifyPending);
    // The counter is destroyed before the meter it listens to, so it has to be removed first.
    other.getToggle().removeListener (&otherClicks);

    IOMeter later (f.processor, {}, 0);
    EXPECT_TRUE (later.getToggle().getToggleState());
    PluginProcessor::ioRawInState = 1.0f;
}

TEST (IOMeterTest, ValuesThatAreNotFiniteReadAsTheBottomOfTheScale)
{
    MeterFixture f;
    // A NaN fails the comparisons of a plain range limit and would pass through it.
    f.inputPeak = std::numeric_limits<float>::quiet_NaN();
    f.outputPeak = std::numeric_limits<float>::infinity();
    f.tick();
    f.paint (50);
    EXPECT_EQ (f.meter.getInValue(), -60.0f);
    EXPECT_EQ (f.meter.getLastInFrame(), 0);
}

TEST (LimiterMeterTest, GlidesToANewReadingAndBackToZeroWhenReadingsStandStill)
{
    float reduction = 0.0f;
    meters::BWLimiterGRMeter meter ({ [&] { return reduction; }, [&] { return reduction; }, [] { return 0.0f; } });
    meter.setSize (104, 34);

    reduction = 6.0f;
    meter.timerCallback (0);
    // The first tick covers 102/220 of the way, about 2.78 of 6; by the third the reading is
    // reached.
    EXPECT_NEAR (meter.getDisplayedValue(), 6.0f * 102.0f / 220.0f, 1.0e-4f);
    meter.timerCallback (0);
    meter.timerCallback (0);
    EXPECT_FLOAT_EQ (meter.getDisplayedValue(), 6.0f);

    // Ten unchanged ticks keep the reading; the eleventh starts the fall.
    for (int tick = 0; tick < 8; ++tick)
        meter.timerCallback (0);

    EXPECT_FLOAT_EQ (meter.getDisplayedValue(), 6.0f);

    for (int tick = 0; tick < 3; ++tick)
        meter.timerCallback (0);

    EXPECT_FLOAT_EQ (meter.getDisplayedValue(), 0.0f);

    reduction = std::numeric_limits<float>::quiet_NaN();
    meter.timerCallback (0);
    EXPECT_TRUE (std::isfinite (meter.getDisplayedValue()));
}

TEST (IOMeterTest, TheActivityGlowFollowsTheBandsWhileTheTapeRunsAndTheTransportPlays)
{
    TemporaryDocumentsRoot root;
    ProcessorHarness harness;
    harness.prepare();
    auto noise = makeNoise (2, 44100);
    noise.applyGain (1.8f);
    harness.render (noise, 512);

    auto& processor = *harness.processor;
    double activity = 0.0;

    for (const auto& band : processor.bands)
        activity += std::abs (band.getBandGainDb());

    // Without band activity the glow would be 0 in either state and the checks below would prove
    // nothing.
    ASSERT_GT (activity, 0.0);

    IOMeter meter (processor, { [] { return -6.0f; }, {}, [] { return -6.0f; }, {} }, 0);
    meter.timerCallback (IOMeter::refreshTimer);
    processor.isPlaying = true;
    // The glow is the sum of the bands' absolute gains over 10 dB, capped at 1: a sum of 4 dB
    // gives 0.4.
    EXPECT_NEAR (meter.getOverlayOpacity(), (float) juce::jmin (activity, 10.0) / 10.0f, 1.0e-3f);

    processor.isPlaying = false;
    EXPECT_EQ (meter.getOverlayOpacity(), 0.0f);

    processor.isPlaying = true;
    harness.set (ids::tapeSwitch, 1.0f);
    EXPECT_EQ (meter.getOverlayOpacity(), 0.0f);
}

TEST (IOMeterTest, ASettledMeterAsksForNoPaintUntilAReadingChanges)
{
    MeterFixture f;
    EXPECT_TRUE (f.meter.needsRepaint());
    f.inputPeak = -13.0f;
    f.tick();
    // Five paints leave the needles on their way, 200 let them settle, and ticks with unchanged
    // peaks then ask for no paint.
    f.paint (5);
    EXPECT_TRUE (f.meter.needsRepaint());
    f.paint (200);
    EXPECT_FALSE (f.meter.needsRepaint());
    f.tick (3);
    EXPECT_FALSE (f.meter.needsRepaint());

    f.outputPeak = -20.0f;
    f.tick();
    EXPECT_TRUE (f.meter.needsRepaint());
}
