/*
 * Checks SliderLAF mostly by pixels: LookedSlider paints a slider into an image, which must equal
 * a frame cut from the embedded strips or a picture composed from them. Clicks go to the slider
 * first and then to the look, and the value left on the slider is compared. The label tests call
 * the look's hover handlers directly and run the message loop, because its timers only fire while
 * messages are dispatched.
 */
#include "gui/EmbeddedImages.h"
#include "gui/SliderLAF.h"
#include "support/ImageComparison.h"

#include <gtest/gtest.h>

namespace
{
// The whole strip in pixels and the number of frames stacked in it. Strip "10" is 11011 high with
// 121 frames, so one frame is 91 high.
struct StripSize
{
    const char* name;
    int width, height, frames;
};

const StripSize sliderStrips[] = {
    { "1", 151, 22801, 151 },     { "2", 160, 24311, 151 },     { "3", 160, 24311, 151 },     { "4", 134, 4590, 135 },
    { "9", 34, 4760, 140 },       { "9_zero", 34, 34, 1 },       { "10", 93, 11011, 121 },     { "11", 92, 10890, 121 },
    { "14", 200, 70, 2 },         { "14_dark", 200, 35, 1 },     { "18_first", 118, 186, 2 },  { "18_second", 118, 186, 2 },
    { "19_first", 101, 202, 2 },  { "19_second", 102, 202, 2 },  { "20_first", 101, 202, 2 },  { "20_second", 102, 202, 2 },
    { "21", 29, 72, 2 },          { "23", 91, 10890, 121 },      { "24", 90, 10890, 121 },     { "25", 89, 10890, 121 },
    { "26", 91, 10890, 121 },     { "27", 28, 72, 2 },           { "28", 58, 114, 3 },
};

juce::Image image (const juce::String& name)
{
    return LAFs::embeddedImage ("slider_style_" + name + ".png");
}

juce::Image frameOf (const juce::String& name, int frameCount, int index)
{
    return stripFrame (image (name), frameCount, index);
}

// The given images drawn one over the other, each into its own area of a canvas of the given size.
juce::Image composed (int width, int height, std::initializer_list<std::pair<juce::Image, juce::Rectangle<int>>> layers)
{
    // The canvas starts fully transparent, so parts that no layer covers compare as empty. Layers
    // are drawn in list order, and the later ones lie on top.
    juce::Image canvas (juce::Image::ARGB, width, height, true);
    juce::Graphics g (canvas);

    for (const auto& [layer, area] : layers)
        g.drawImage (layer, area.toFloat(), juce::RectanglePlacement::stretchToFit);

    return canvas;
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    // One time and one position serve for both the event and its mouse-down, with a click count of
    // 1 and no drag, which makes a plain press in place.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A rotary slider with its look inside a panel, laid out so that one frame fills the box pixel for pixel.
struct LookedSlider
{
    // Width and height should be those of one frame, or the drawn image is scaled and no longer
    // matches the strip. Variant 0 gets a continuous range and the others whole steps, so a
    // maximum of 2 gives the three positions 0, 1 and 2.
    LookedSlider (int style, int variant, int width, int height, double maximum, bool withLabel = false)
        : look (style, variant)
    {
        // Set before the slider takes on the look, because a slider makes its text box when its
        // look changes.
        look.labelEnabled = withLabel;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, maximum, variant == 0 ? 0.0 : 1.0);
        slider.setLookAndFeel (&look);
        panel.setSize (600, 400);
        panel.addAndMakeVisible (slider);
        slider.setBounds (0, 0, width, height);
        look.setGeometry ((float) width, (float) height, 0.0f, 0.0f, 0.0f, 0.0f);
        drawn();
    }

    // A look must no longer be in use when it is destroyed, so the slider lets go of it first.
    ~LookedSlider() { slider.setLookAndFeel (nullptr); }

    juce::Image draw (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return drawn();
    }

    juce::Image drawn()
    {
        juce::Image canvas (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g (canvas);
        // The true leaves out the slider's own alpha. Child components, such as the value label,
        // are painted too.
        slider.paintEntireComponent (g, true);
        return canvas;
    }

    // The slider handles the press first, as it does when the look listens to its mouse events.
    void press (juce::Point<float> position, juce::ModifierKeys mods)
    {
        const auto event = mouseEvent (slider, position, mods);
        slider.mouseDown (event);
        look.mouseDown (event);
    }

    // Presses and gives back the position the slider ends up in. The cast loses nothing, since the
    // sliders clicked this way move in whole steps.
    int clicked (juce::Point<float> position, juce::ModifierKeys mods)
    {
        press (position, mods);
        return (int) slider.getValue();
    }

    juce::Component panel;
    LAFs::SliderLAF look;
    juce::Slider slider;
};
} // namespace

TEST (SliderLAFTest, EmbeddedStripsHaveTheirSizesAndDistinctEqualFrames)
{
    for (const auto& size : sliderStrips)
    {
        SCOPED_TRACE (size.name);
        const auto strip = image (size.name);
        EXPECT_EQ (strip.getWidth(), size.width);
        EXPECT_EQ (strip.getHeight(), size.height);
        // A remainder would mean that the frames are not all equally high.
        EXPECT_EQ (size.height % size.frames, 0);

        // Compares each frame with the one before it; strips with a single frame skip the loop.
        for (int i = 1; i < size.frames; ++i)
            EXPECT_FALSE (samePixels (frameOf (size.name, size.frames, i - 1), frameOf (size.name, size.frames, i)));
    }
}

TEST (SliderLAFTest, KnobDrawsTheFrameNearestItsPosition)
{
    LookedSlider bias (10, 0, 93, 91, 1.0);
    // The frame is the position times the last index: 0.5 x 120 = 60.
    EXPECT_TRUE (samePixels (bias.draw (0.5), frameOf ("10", 121, 60)));
    EXPECT_TRUE (samePixels (bias.draw (1.0), frameOf ("10", 121, 120)));

    LookedSlider band (1, 0, 151, 151, 1.0);
    // 0.004 x 150 = 0.6, which rounds to frame 1. Cutting off the decimals would give frame 0.
    EXPECT_TRUE (samePixels (band.draw (0.004), frameOf ("1", 151, 1)));
}

TEST (SliderLAFTest, HissKnobShowsTheZeroMarkerOnlyWhileItsValueRoundsToZero)
{
    LookedSlider hiss (9, 0, 34, 34, 100.0);
    const auto marked = composed (34, 34, { { frameOf ("9", 140, 0), { 34, 34 } }, { image ("9_zero"), { 34, 34 } } });
    // Shows that the marker changes the picture at all; otherwise the checks below could not tell
    // the two apart.
    EXPECT_FALSE (samePixels (marked, frameOf ("9", 140, 0)));

    EXPECT_TRUE (samePixels (hiss.draw (0.0), marked));
    // The value counts as zero when it rounds to zero at four decimals: 0.00004 does and 0.0001
    // doesn't, although both still draw frame 0 of the knob.
    EXPECT_TRUE (samePixels (hiss.draw (0.00004), marked));
    EXPECT_TRUE (samePixels (hiss.draw (0.0001), frameOf ("9", 140, 0)));
}

TEST (SliderLAFTest, WidenerStepsOnClicksAndIgnoresDrags)
{
    LookedSlider widener (28, 2, 58, 38, 2.0);
    // Left clicks step up and wrap, 0, 1, 2, 0; right clicks go the other way, 0, 2, 1, 0.
    EXPECT_EQ (widener.clicked ({ 10, 10 }, left), 1);
    EXPECT_EQ (widener.clicked ({ 10, 10 }, left), 2);
    EXPECT_EQ (widener.clicked ({ 10, 10 }, left), 0);
    EXPECT_EQ (widener.clicked ({ 10, 10 }, right), 2);
    EXPECT_EQ (widener.clicked ({ 10, 10 }, right), 1);
    EXPECT_EQ (widener.clicked ({ 10, 10 }, right), 0);
    EXPECT_TRUE (samePixels (widener.draw (2.0), frameOf ("28", 3, 2)));

    // The press alone takes 1 to 2, and the drag of 290 pixels that follows must not move it
    // further.
    widener.slider.setValue (1.0);
    widener.press ({ 10, 10 }, left);
    widener.slider.mouseDrag (mouseEvent (widener.slider, { 10, 300 }, left));
    EXPECT_EQ (widener.slider.getValue(), 2.0);
}

TEST (SliderLAFTest, TapeModeSwitchSelectsByHalfWithAPlainLeftClickAndTogglesOnRightClick)
{
    LookedSlider mode (18, 1, 118, 186, 1.0);
    const juce::Rectangle<int> upper (0, 0, 118, 93), lower (0, 93, 118, 93);
    const auto faces = [] (int selected) { return std::pair (frameOf ("18_first", 2, selected), frameOf ("18_second", 2, 0)); };
    const auto [tapeFace, thruFace] = faces (0);
    // Without setLit (true), frame 1 of the selected half lies over its frame 0. With it, that top
    // layer is missing and only the two plain halves remain.
    const auto tapeSelected = composed (118, 186, { { tapeFace, upper }, { thruFace, lower }, { faces (1).first, upper } });
    EXPECT_TRUE (samePixels (mode.draw (0.0), tapeSelected));
    mode.look.setLit (true);
    EXPECT_TRUE (samePixels (mode.draw (0.0), composed (118, 186, { { tapeFace, upper }, { thruFace, lower } })));
    mode.look.setLit (false);

    // The halves meet at y = 93, so 150 selects 1 and 20 selects 0.
    EXPECT_EQ (mode.clicked ({ 60, 150 }, left), 1);
    EXPECT_EQ (mode.clicked ({ 60, 20 }, left), 0);
    // Shift or Ctrl keeps a left click from selecting: the lower half would give 1, but the value
    // stays 0.
    EXPECT_EQ (mode.clicked ({ 60, 150 }, left.withFlags (juce::ModifierKeys::shiftModifier)), 0);
    EXPECT_EQ (mode.clicked ({ 60, 150 }, left.withFlags (juce::ModifierKeys::ctrlModifier)), 0);
    // A right click toggles wherever it lands. This one is in the upper half, which a left click
    // would turn into 0.
    EXPECT_EQ (mode.clicked ({ 60, 20 }, right), 1);
    EXPECT_EQ (mode.clicked ({ 60, 20 }, right), 0);
}

TEST (SliderLAFTest, TapeDelayRateCyclesOnRightClicksAndShowsDarkLampsWhileUnlit)
{
    LookedSlider rate (14, 1, 200, 105, 2.0);
    // Each of the three rows is 35 high, so y = 80 falls in row 2 and y = 40 in row 1. Right
    // clicks ignore the row and go on from the current value: 1, 2, 0, 1.
    EXPECT_EQ (rate.clicked ({ 20, 80 }, left), 2);
    EXPECT_EQ (rate.clicked ({ 20, 40 }, left), 1);
    EXPECT_EQ (rate.clicked ({ 20, 40 }, right), 2);
    EXPECT_EQ (rate.clicked ({ 20, 40 }, right), 0);
    EXPECT_EQ (rate.clicked ({ 20, 40 }, right), 1);

    const auto dark = image ("14_dark");
    const auto threeDark = composed (200, 105, { { dark, { 0, 0, 200, 35 } }, { dark, { 0, 35, 200, 35 } }, { dark, { 0, 70, 200, 35 } } });
    // While setLit (true) holds, all three rows show the dark image whatever the value is, so 0
    // and 2 look the same.
    rate.look.setLit (true);
    EXPECT_TRUE (samePixels (rate.draw (0.0), threeDark));
    EXPECT_TRUE (samePixels (rate.draw (2.0), threeDark));
    rate.look.setLit (false);
    EXPECT_FALSE (samePixels (rate.draw (2.0), threeDark));
}

TEST (SliderLAFTest, ValueLabelSitsBelowTheKnobAndFadesInOnHoverAndOutAfterLeaving)
{
    LookedSlider knob (10, 0, 93, 91, 1.0, true);
    auto* label = dynamic_cast<juce::Label*> (knob.slider.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label is 3 pixels wider than the knob's 93, and it ends at 78 + 13 = 91, the bottom edge
    // of the box.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (-2, 78, 96, 13));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 10.4f);
    EXPECT_EQ (label->getAlpha(), 0.0f);

    knob.look.mouseEnter (mouseEvent (knob.slider, { 40, 40 }, {}));
    runMessageLoop (300);
    EXPECT_EQ (label->getAlpha(), 1.0f);
    EXPECT_TRUE (label->isEditableOnSingleClick());

    knob.look.mouseExit (mouseEvent (knob.slider, { 200, 200 }, {}));
    // After 700 ms the label is still fully visible, and 2000 ms after leaving it is gone, so the
    // fade only starts after a pause.
    runMessageLoop (700);
    EXPECT_EQ (label->getAlpha(), 1.0f);
    runMessageLoop (1300);
    EXPECT_EQ (label->getAlpha(), 0.0f);
    // An invisible label must not take clicks meant for the knob, and its timer must not go on
    // running.
    EXPECT_FALSE (label->isEditableOnSingleClick());
    EXPECT_FALSE (knob.look.isTimerRunning (1));
}

TEST (SliderLAFTest, ValueLabelStaysWhileItsEditorIsOpen)
{
    LookedSlider knob (10, 0, 93, 91, 1.0, true);
    auto* label = dynamic_cast<juce::Label*> (knob.slider.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    knob.look.mouseEnter (mouseEvent (knob.slider, { 40, 40 }, {}));
    runMessageLoop (300);
    label->showEditor();

    knob.look.mouseExit (mouseEvent (knob.slider, { 200, 200 }, {}));
    // 2200 ms is longer than the 2000 ms after which the label is gone in the test above, so only
    // the open editor can be keeping it.
    runMessageLoop (2200);
    EXPECT_EQ (label->getAlpha(), 1.0f);

    // Closing the editor is enough to let the label go; no second mouseExit is sent.
    label->hideEditor (true);
    runMessageLoop (2200);
    EXPECT_EQ (label->getAlpha(), 0.0f);
}

TEST (SliderLAFTest, WithoutALabelNoTextBoxExistsAndHoveringDoesNothing)
{
    LookedSlider knob (10, 0, 93, 91, 1.0);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.slider.getNumChildComponents(), 0);

    knob.look.mouseEnter (mouseEvent (knob.slider, { 40, 40 }, {}));
    runMessageLoop (100);
    EXPECT_FALSE (knob.look.isTimerRunning (0));
}

TEST (SliderLAFTest, ValueDisplayOpensItsHiddenLabelOnDoubleClickAndHidesItAfterEditing)
{
    LookedSlider mix (4, 3, 134, 34, 100.0, true);
    auto* label = dynamic_cast<juce::Label*> (mix.slider.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label exists from the start but stays hidden until a double click. The slider's own
    // return to a default on double click is off, since that gesture opens the editor here.
    EXPECT_FALSE (label->isVisible());
    EXPECT_FALSE (mix.slider.isDoubleClickReturnEnabled());
    EXPECT_TRUE (samePixels (mix.draw (100.0), frameOf ("4", 135, 134)));

    mix.look.mouseDoubleClick (mouseEvent (mix.slider, { 60, 10 }, left));
    EXPECT_TRUE (label->isVisible());
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    label->hideEditor (true);
    EXPECT_FALSE (label->isVisible());

    // With labelEnabled off this style paints nothing at all, so the result equals an empty
    // canvas.
    LookedSlider unlabelled (4, 3, 134, 34, 100.0);
    const juce::Image blank (juce::Image::ARGB, 134, 34, true);
    EXPECT_TRUE (samePixels (unlabelled.draw (100.0), blank));
}
