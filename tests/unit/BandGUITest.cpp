/*
 * Exercises a band page without an editor window: how its knobs are named, linked, hit, dragged
 * and painted. The tests build a fresh PageFixture, which prepares the processor first and then
 * creates, sizes and shows the page. Knobs are found by component name among the page's children.
 * Value changes are sent synchronously, so a linked knob has already reacted when the next line
 * reads it. The remaining tests use hit tests, hand-made mouse events and pixels of a snapshot.
 */
#include "core/ParameterIds.h"
#include "gui/BandGUI.h"
#include "support/PanelSnapshot.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// A band page at the editor's default size (784 x 630, design height 630).
struct PageFixture
{
    // Declared before the page because members are destroyed in reverse order: the page, built on
    // a reference to this processor, goes first.
    ProcessorHarness h;
    std::unique_ptr<BandGUI> page;

    PageFixture()
    {
        // Goes first, so the value is in place while the page is constructed and laid out.
        h.processor->guiDesignHeight = 630.0f;
        page = std::make_unique<BandGUI> (*h.processor, "Band 2", ids::bandFieldIds (2));
        page->setSize (784, 630);
        page->setVisible (true);
    }

    // Looks only at direct children and needs an exact name. A miss is recorded as a failure, but
    // the test runs on with a shared dummy slider; it is static because a reference to a local one
    // would dangle.
    juce::Slider& knob (const juce::String& name)
    {
        for (auto* child : page->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getName() == name)
                return *slider;

        ADD_FAILURE() << "no knob " << name;
        static juce::Slider none;
        return none;
    }

    juce::Slider& lowPass() { return knob (ids::bandControl::sideChainLowPass); }
    juce::Slider& highPass() { return knob (ids::bandControl::sideChainHighPass); }
};
} // namespace

TEST (BandGUI, ControlsCarryTheBandPageNames)
{
    PageFixture f;
    juce::StringArray names;

    for (auto* child : f.page->getChildren())
        names.add (child->getName());

    // The comparison includes child order, so adding the controls in another order fails too. The
    // names are not simply the tails of the parameter ids: attack is pattack_sldr here, while its
    // id ends in attack_sldr.
    const juce::StringArray expected { "actv_btn",       "freq_sldr",     "q_sldr",       "gain_sldr",  "sclpfreq_sldr",
                                       "schpfreq_sldr",  "solo_btn",      "dynmode_btn",  "threshold_sldr", "pattack_sldr",
                                       "prelease_sldr",  "ratio_sldr",    "knee_sldr" };
    EXPECT_EQ (names, expected);
}

// On the slider's default range of 0 to 10, the low-pass floor of 60 expected by the next test
// lies beyond the top, so a low-pass held to it can only rest at 10.
TEST (BandGUI, DefaultRangeKeepsTheLowPassAtTheTopAndLetsTheHighPassMove)
{
    PageFixture f;

    for (const auto value : { 4.0, 0.0, 10.0, 7.5 })
    {
        f.lowPass().setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (f.lowPass().getValue(), 10.0) << value;
        EXPECT_EQ (f.highPass().getValue(), 0.0) << value;
    }

    for (const auto value : { 3.0, 10.0, 0.5 })
    {
        f.highPass().setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (f.highPass().getValue(), value);
        EXPECT_EQ (f.lowPass().getValue(), 10.0);
    }
}

TEST (BandGUI, SideChainKnobsInHertzStayFiftyApart)
{
    // One move per case. In the first, the low-pass drops from 5000 to 100 while the high-pass
    // stands at 80; that gap of 20 is too small, so the high-pass is pushed down to 100 - 50 = 50.
    struct Case
    {
        double highPass, lowPass; // where the knobs stand
        bool moveLowPass;
        double moveTo;
        double expectedHighPass, expectedLowPass;
    };

    const Case cases[] = {
        { 80.0, 5000.0, true, 100.0, 50.0, 100.0 },        // the high-pass gives way below the low-pass
        { 200.0, 1020.0, false, 1000.0, 1000.0, 1050.0 },  // the low-pass gives way above the high-pass
        { 0.0, 5000.0, true, 40.0, 0.0, 60.0 },            // the low-pass never goes below 60
        { 200.0, 20000.0, false, 19980.0, 19950.0, 20000.0 }, // the high-pass never goes above 19950
        { 500.0, 5000.0, true, 3000.0, 500.0, 3000.0 },    // far apart: nothing else moves
    };

    for (const auto& c : cases)
    {
        // A new page for each case, so no knob position carries over from the one before.
        PageFixture f;

        // Without the wider range the sliders would clip these frequencies to 10.
        for (auto* knob : { &f.lowPass(), &f.highPass() })
            knob->setRange (0.0, 20000.0);

        // Silent, so the start positions are not altered by the linking; only the move under test
        // triggers it.
        f.lowPass().setValue (c.lowPass, juce::dontSendNotification);
        f.highPass().setValue (c.highPass, juce::dontSendNotification);

        (c.moveLowPass ? f.lowPass() : f.highPass()).setValue (c.moveTo, juce::sendNotificationSync);

        EXPECT_EQ (f.highPass().getValue(), c.expectedHighPass) << c.moveTo;
        EXPECT_EQ (f.lowPass().getValue(), c.expectedLowPass) << c.moveTo;
    }
}

TEST (BandGUI, KnobReactsInsideItsCircleAndLabelStripOnly)
{
    PageFixture f;
    auto& frequency = f.knob (ids::bandControl::frequency);
    const auto box = frequency.getBounds();
    // The points below are relative to this box and depend on its size, so a changed layout stops
    // the test here.
    ASSERT_EQ (box, juce::Rectangle<int> (15, 325, 58, 80));

    // Circle centred at (29, 32.6) of the knob, radius 29; label strip 10 ... 90 % across, the bottom fifth.
    const std::pair<juce::Point<int>, bool> cases[] = {
        { { 29, 32 }, true },  { { 29, 76 }, true },  { { 50, 70 }, true }, { { 1, 1 }, false },
        { { 56, 2 }, false },  { { 2, 78 }, false },  { { 56, 78 }, false },
    };

    // Point (50, 70) is about 43 from the circle's centre, outside the radius of 29, but hits
    // because the strip covers x 5.8 to 52.2 from y 64 down. Point (56, 78) is low enough yet too
    // far right.
    for (const auto& [point, hits] : cases)
    {
        auto* hit = f.page->getComponentAt (box.getPosition() + point);
        // A hit may land on a child of the slider, such as its text box, which counts as the knob.
        EXPECT_EQ (hit == &frequency || frequency.isParentOf (hit), hits) << point.toString();
    }
}

TEST (BandGUI, KnobsDragOverOnePointThreeTimesTheirHeight)
{
    PageFixture f;
    auto& knob = f.knob (ids::bandControl::threshold);
    knob.setValue (0.0);

    // A full-range drag over int(80 x 1.3) = 104 pixels.
    const auto down = juce::Point<float> (29.0f, 32.0f);
    const auto now = juce::Time::getCurrentTime();
    // Positions are relative to the knob, and each event carries the same press position, so the
    // travel is measured from there.
    auto event = [&] (juce::Point<float> position)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &knob, &knob, now, down, now, 1, false);
    };

    knob.mouseDown (event (down));
    // Up is negative y. 52 pixels are half of the 104, which takes the knob from 0 to 5 on its
    // range of 0 to 10.
    knob.mouseDrag (event (down.translated (0.0f, -52.0f)));
    EXPECT_NEAR (knob.getValue(), 5.0, 0.01);
    knob.mouseUp (event (down.translated (0.0f, -52.0f)));
}

TEST (BandGUI, PagePaintsTitleAndCaptionsInWhite)
{
    // The page draws over whatever lies behind it; here a charcoal panel.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1c1e)); }
    };

    PageFixture f;
    // Declared after the fixture, so it is destroyed first and merely lets go of the page, which
    // the fixture still owns.
    Backdrop backdrop;
    backdrop.setSize (784, 630);
    backdrop.addAndMakeVisible (*f.page);
    const auto image = paintSnapshot (backdrop, "band_page");

    // The title box's outline at (int (784 / 2 - 784 / 6), int (630 x 0.3)), 261 pixels wide.
    for (const auto& point : { juce::Point<int> (261, 189), juce::Point<int> (261 + 130, 189), juce::Point<int> (261, 200) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), juce::Colour (0xffffffff)) << point.toString();

    // Some caption text in the strip above the frequency knob (x 3 ... 84, y 305 ... 325).
    int whitePixels = 0;

    // The backdrop's brightness is only about 0.12, so pixels above 0.8 come from the page. Asking
    // for more than 20 of the 1620 leaves room for differences in font rendering.
    for (int y = 305; y < 325; ++y)
        for (int x = 3; x < 84; ++x)
            whitePixels += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

    EXPECT_GT (whitePixels, 20);
}
