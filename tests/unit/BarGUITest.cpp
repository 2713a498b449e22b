/*
 * Runs the lower bar against a real processor and checks that parameters and controls follow each
 * other, and that veil, lamps and lever show the right state. Tests set parameters, build the bar
 * when they need it, and call its timer callback by hand, so animation steps are counted instead
 * of waited for. What has no getter is judged by the pixels of a snapshot. The order matters: a
 * parameter set before the bar is built tests its starting state, one set afterwards tests how it
 * reacts.
 */
#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/BarGUI.h"
#include "support/PanelSnapshot.h"
#include "support/SwitchPointing.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

namespace
{
class BarGUITest : public ::testing::Test
{
protected:
    // A second call replaces the bar, so references from an earlier call become invalid, while the
    // processor and its parameter values stay. The default size equals the design size, where
    // design units and pixels coincide.
    BarGUI& buildBar (int width = 1568, int height = 354)
    {
        bar = std::make_unique<BarGUI> (*processor);
        bar->setSize (width, height);
        bar->setVisible (true);
        return *bar;
    }

    // Takes the value in the parameter's own units and converts it, because the host-facing setter
    // expects 0 to 1. The id must exist, as the pointer is used unchecked.
    void setParameter (const juce::String& id, float plain)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Reads the value in plain units, not 0 to 1, so it can be compared with a slider's value
    // directly.
    float parameter (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    // The processor's fields follow their parameters; the bar reads the fields.
    void setTapeThru (bool thru) { setParameter (ids::tapeSwitch, thru ? 1.0f : 0.0f); }

    // Calls the callback directly, so no message loop has to run and the number of steps is exact.
    void tick (int timerID, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            bar->timerCallback (timerID);
    }

    // A lamp is dark when none of its colour channels is bright.
    static bool isDarkLamp (juce::Colour colour)
    {
        // The brightest channel decides, so a strongly coloured lamp counts as lit even if its
        // other two channels are near zero.
        return juce::jmax (colour.getRed(), colour.getGreen(), colour.getBlue()) < 0x70;
    }

    // Paints anew on each call, so it shows the bar's present state. Design units are scaled with
    // integer division: on a 784 x 177 bar, (1369, 168) would read pixel (684, 84).
    juce::Colour pixelAt (int designX, int designY)
    {
        const auto image = paintSnapshot (*bar);
        return image.getPixelAt (designX * bar->getWidth() / 1568, designY * bar->getHeight() / 354);
    }

    // The order of these three matters: the root is in place before the processor is created and
    // outlives it, and the bar is destroyed before the processor it refers to.
    TemporaryDocumentsRoot root;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    std::unique_ptr<BarGUI> bar;
};

// Centre of the delay rate's top lamp in design units.
const juce::Point<int> delayRateTopLamp { 1369, 168 };
} // namespace

TEST_F (BarGUITest, SlidersFollowTheirParametersBothWays)
{
    auto& panel = buildBar();

    struct Case
    {
        juce::Slider* slider;
        const juce::String& id;
        float plain;
    };

    for (const auto& c : { Case { &panel.loFiRange, ids::loFiRange, -4.5f }, Case { &panel.modeLever, ids::modulationMode, 0.0f },
                           Case { &panel.wow, ids::wow, 33.3f }, Case { &panel.flutter, ids::flutter, 61.0f },
                           Case { &panel.delayRate, ids::delayIps, 2.0f }, Case { &panel.delayFeedback, ids::delayFeedback, 40.0f },
                           Case { &panel.delayOffset, ids::delayOffset, 2.5f }, Case { &panel.delayBlend, ids::delayBlend, 75.0f },
                           Case { &panel.delayLowPass, ids::delayLowPass, 5000.0f }, Case { &panel.delayHighPass, ids::delayHighPass, 300.0f } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.slider->getName(), c.id);

        // Parameter to slider first. The value passes through a float between 0 and 1 on its way,
        // hence the tolerance.
        setParameter (c.id, c.plain);
        EXPECT_NEAR (c.slider->getValue(), c.plain, 0.01);

        // Then slider to parameter. The minimum is valid on any slider, whatever its units.
        c.slider->setValue (c.slider->getMinimum(), juce::sendNotificationSync);
        EXPECT_NEAR (parameter (c.id), c.slider->getMinimum(), 0.01);
    }
}

TEST_F (BarGUITest, SwitchesFollowTheirParametersBothWays)
{
    auto& panel = buildBar();

    struct Case
    {
        juce::Button* button;
        const juce::String& id;
    };

    for (const auto& c : { Case { &panel.loFiSwitch, ids::loFiOn }, Case { &panel.modulationSwitch, ids::modulationOn },
                           Case { &panel.flange, ids::flange }, Case { &panel.delaySwitch, ids::delayOn } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.button->getName(), c.id);

        // Switching on first makes the later switch-off a real change, which is what notifies the
        // listeners.
        setParameter (c.id, 1.0f);
        EXPECT_TRUE (c.button->getToggleState());
        c.button->setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (parameter (c.id), 0.0f);
    }
}

TEST_F (BarGUITest, ModeAreasSetSlowAndFastWhateverTheLeverShows)
{
    auto& panel = buildBar();
    // Starts on slow, so the first fast click has something to change. The second fast click must
    // leave 0 in place, which a toggle would not.
    setParameter (ids::modulationMode, 1.0f);

    panel.buttonClicked (&panel.fastArea);
    EXPECT_EQ (parameter (ids::modulationMode), 0.0f);
    panel.buttonClicked (&panel.fastArea);
    EXPECT_EQ (parameter (ids::modulationMode), 0.0f);
    panel.buttonClicked (&panel.slowArea);
    EXPECT_EQ (parameter (ids::modulationMode), 1.0f);

    // The upper area is the slow one; both lie over the lever's box and take its clicks there.
    EXPECT_LT (panel.slowArea.getY(), panel.fastArea.getY());
    EXPECT_EQ (panel.getComponentAt (panel.slowArea.getBounds().getCentre()), &panel.slowArea);
    EXPECT_EQ (panel.getComponentAt (panel.fastArea.getBounds().getCentre()), &panel.fastArea);
}

TEST_F (BarGUITest, NarrowedClickAreas)
{
    auto& panel = buildBar();
    const auto rateWidth = panel.delayRate.getWidth();
    const auto switchWidth = panel.loFiSwitch.getWidth();

    EXPECT_EQ (rateWidth, 228);
    // 228 x 0.35 = 79.8, cut to 79, so columns 78 and 80 are tried. Staying one pixel off the edge
    // leaves its exact rounding open.
    EXPECT_TRUE (panel.delayRate.hitTest ((int) (rateWidth * 0.35f) - 1, 10));
    EXPECT_FALSE (panel.delayRate.hitTest ((int) (rateWidth * 0.35f) + 1, 10));
    EXPECT_TRUE (panel.loFiSwitch.hitTest ((int) (switchWidth * 0.6f) - 1, 10));
    EXPECT_FALSE (panel.loFiSwitch.hitTest ((int) (switchWidth * 0.6f) + 1, 10));

    // A click beside the narrowed areas reaches the bar itself.
    EXPECT_EQ (panel.getComponentAt (panel.delayRate.getBounds().getCentre()), &panel);
    // A quarter of the width right of the centre is 75 % across, past the 60 % limit. The rate
    // knob's centre, at 50 %, is likewise past its 35 %.
    EXPECT_EQ (panel.getComponentAt (panel.loFiSwitch.getBounds().getCentre().translated (switchWidth / 4, 0)), &panel);
}

TEST_F (BarGUITest, VeilDarkensOverEightTicksOnThruAndLightensBack)
{
    auto& panel = buildBar();
    EXPECT_EQ (panel.getVeilOpacity(), 0.0f);

    setTapeThru (true);

    for (int i = 1; i <= 8; ++i)
    {
        tick (BarGUI::veilTimer);
        EXPECT_FLOAT_EQ (panel.getVeilOpacity(), 0.05f * (float) i);
    }

    // A ninth tick must not push the veil past 0.4.
    tick (BarGUI::veilTimer);
    EXPECT_FLOAT_EQ (panel.getVeilOpacity(), 0.4f);

    setTapeThru (false);
    // Seven steps back leave 0.4 - 7 x 0.05 = 0.05, and the eighth ends the fade.
    tick (BarGUI::veilTimer, 7);
    EXPECT_FLOAT_EQ (panel.getVeilOpacity(), 0.05f);
    tick (BarGUI::veilTimer);
    // Compared exactly, so a tiny remainder from repeated float subtraction would fail here.
    EXPECT_EQ (panel.getVeilOpacity(), 0.0f);
}

TEST_F (BarGUITest, ABarBuiltOnThruStartsWithTheFullVeil)
{
    // Set before the bar exists: the veil must start at its full value without a single tick, not
    // fade in.
    setTapeThru (true);
    auto& panel = buildBar();
    EXPECT_FLOAT_EQ (panel.getVeilOpacity(), 0.4f);

    // Black at 0.4 over the metal, inside the veil's area only.
    const auto image = paintSnapshot (panel, "lower_bar_thru");
    // Black at 0.4 leaves 60 % of the brightness below it, so metal at 0.9 would show as 0.54.
    EXPECT_LT (image.getPixelAt (800, 20).getBrightness(), 0.6f);
    EXPECT_GT (image.getPixelAt (800, 20).getBrightness(), 0.4f);
    // This call destroys the bar that panel refers to, so panel must not be used afterwards; the
    // image was taken before.
    EXPECT_EQ (image.getPixelAt (30, 20), paintSnapshot (buildBar()).getPixelAt (30, 20));
}

TEST_F (BarGUITest, SectionLampsGoDarkWhileBypassedOrOnThruAndLightAgain)
{
    const juce::Point<int> sectionLamps[] = { { 159, 65 }, { 428, 65 }, { 1075, 65 } };

    // The inner loop ends with the value 0, so bypass is off again before the tape switch is
    // tried, and the second bar is also built without a veil.
    for (const auto* id : { &ids::bypass, &ids::tapeSwitch })
    {
        SCOPED_TRACE (*id);
        buildBar();

        // Only the lamp check runs here, so no veil covers the lamps.
        for (const auto& [value, dark] : { std::pair<float, bool> { 1.0f, true }, { 0.0f, false } })
        {
            setParameter (*id, value);
            tick (BarGUI::lampTimer);

            for (const auto& lamp : sectionLamps)
                EXPECT_EQ (isDarkLamp (pixelAt (lamp.x, lamp.y)), dark) << lamp.x;
        }
    }
}

TEST_F (BarGUITest, DelayRateLampsFollowTheDelaySwitchAndBypass)
{
    // Set before building, so the lamp must be lit from the start, without a lamp tick.
    setParameter (ids::delayOn, 1.0f);
    auto& panel = buildBar();
    EXPECT_FALSE (isDarkLamp (pixelAt (delayRateTopLamp.x, delayRateTopLamp.y)));

    setParameter (ids::bypass, 1.0f);
    tick (BarGUI::lampTimer);
    EXPECT_TRUE (isDarkLamp (pixelAt (delayRateTopLamp.x, delayRateTopLamp.y)));

    // Switched off while the tape runs: dark; switched on: lit at once, dark again at the next check.
    panel.delaySwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (isDarkLamp (pixelAt (delayRateTopLamp.x, delayRateTopLamp.y)));
    // Bypass is still on. With no tick between the click and the picture, the light comes from
    // handling the click itself; the next tick applies the bypass rule again.
    panel.delaySwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (isDarkLamp (pixelAt (delayRateTopLamp.x, delayRateTopLamp.y)));
    tick (BarGUI::lampTimer);
    EXPECT_TRUE (isDarkLamp (pixelAt (delayRateTopLamp.x, delayRateTopLamp.y)));
}

TEST_F (BarGUITest, PaintsAtBothWindowSizes)
{
    setParameter (ids::loFiOn, 1.0f);
    setParameter (ids::delayOn, 1.0f);

    for (const auto& size : { juce::Point<int> (1568, 354), juce::Point<int> (784, 177) })
    {
        auto& panel = buildBar (size.x, size.y);
        const auto image = paintSnapshot (panel, "lower_bar_" + juce::String (size.x));

        // The rectangle is multiplied before it is divided; 784 / 1568 on its own would be 0 in
        // integer arithmetic.
        EXPECT_EQ (panel.delayBlend.getBounds(), juce::Rectangle<int> (1189, 155, 91, 140) * size.x / 1568);
        // The metal plate shows between the controls; the cheeks are dark.
        EXPECT_GT (image.getPixelAt (size.x / 2, size.y / 40).getBrightness(), 0.65f);
        // Sampling at fractions of the size keeps to the same spot: (19, 177) on the large bar,
        // (9, 88) on the small one.
        EXPECT_LT (image.getPixelAt (size.x / 80, size.y / 2).getBrightness(), 0.2f);
    }
}

TEST_F (BarGUITest, OnThruTheFlangePadOfASwitchedOffModulationKeepsItsNormalLook)
{
    const juce::Point<int> pad { 343, 201 };
    setParameter (ids::modulationOn, 1.0f);
    setParameter (ids::flange, 1.0f);
    setTapeThru (true);
    auto& panel = buildBar();
    // The reference look, taken with modulation and flange both on while on thru.
    const auto unlit = pixelAt (pad.x, pad.y);

    panel.modulationSwitch.setToggleState (false, juce::sendNotificationSync);
    tick (BarGUI::lampTimer);

    // Only the lamp timer has run, so the veil is the same in both pictures and the gain in
    // brightness comes from the pad. The margin of 0.1 rules out a negligible difference.
    EXPECT_GT (pixelAt (pad.x, pad.y).getBrightness(), unlit.getBrightness() + 0.1f);
}

// The mode lever's frame for each value points at that value's caption: SLOW (1) above, FAST (0) below.
TEST_F (BarGUITest, TheModeLeverPointsAtTheCaptionOfItsValue)
{
    for (const auto& size : { juce::Point<int> { 784, 177 }, { 1568, 354 } })
    {
        auto& panel = buildBar (size.x, size.y);

        for (const auto value : { 0.0f, 1.0f })
        {
            setParameter (ids::modulationMode, value);
            const auto stem = litCentre (paintSnapshot (panel), panel.modeLever.getBounds(), isLeverStem);
            // The search may find no stem, and the lines below dereference the result, so the test
            // has to stop here.
            ASSERT_TRUE (stem.has_value()) << value;
            const auto towards = value == 1.0f ? panel.slowArea.getBounds() : panel.fastArea.getBounds();
            const auto away = value == 1.0f ? panel.fastArea.getBounds() : panel.slowArea.getBounds();
            // Compares two distances instead of fixed coordinates, so the same check serves both
            // sizes.
            EXPECT_LT (std::abs (stem->y - (float) towards.getCentreY()), std::abs (stem->y - (float) away.getCentreY()))
                << size.toString() << " " << value;
        }
    }
}
