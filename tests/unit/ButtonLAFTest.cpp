/*
 * Checks which frame of an embedded button strip LAFs::ButtonLAF paints for a given style, toggle
 * state and setting. LookedButton joins a look to a juce::ToggleButton the size of one frame and
 * paints it into an image, which is compared pixel for pixel with a frame cut from the same strip
 * by frameOf. The momentary and blinking tests hand the look a mouse release and then run the
 * message loop in real time, so their results depend on the waits adding up as written.
 */
#include "gui/ButtonLAF.h"
#include "gui/EmbeddedImages.h"
#include "support/ImageComparison.h"

#include <gtest/gtest.h>

namespace
{
struct StripSize
{
    // Width and height are those of the whole strip, so one frame is height / frames high: style
    // 20 is 152 / 4 = 38, the button height its test uses.
    int style, width, height, frames;
};

const StripSize buttonStrips[] = {
    { 2, 120, 70, 2 },  { 3, 200, 70, 2 },  { 5, 60, 76, 2 },   { 6, 58, 76, 2 },  { 17, 64, 128, 2 }, { 18, 70, 144, 2 },
    { 19, 96, 76, 2 },  { 20, 64, 152, 4 }, { 21, 46, 76, 2 },  { 25, 70, 76, 2 }, { 26, 70, 76, 2 },  { 27, 22, 76, 2 },
    { 28, 22, 76, 2 },  { 29, 50, 48, 2 },  { 33, 66, 80, 2 },  { 46, 33, 52, 2 }, { 47, 33, 52, 2 },  { 48, 50, 70, 2 },
    { 51, 102, 204, 2 },
};

juce::String stripName (int style, const char* suffix = "")
{
    return "button_style_" + juce::String (style) + suffix + ".png";
}

juce::Image frameOf (int style, int frameCount, int index)
{
    return stripFrame (LAFs::embeddedImage (stripName (style)), frameCount, index);
}

// The top image drawn over the bottom one, as the look layers the zero-gain lamp over the on frame.
juce::Image layered (const juce::Image& bottom, const juce::Image& top)
{
    // The image starts fully transparent, so pixels that neither layer covers keep alpha 0, as
    // they do in the image drawn() paints into.
    juce::Image image (juce::Image::ARGB, bottom.getWidth(), bottom.getHeight(), true);
    juce::Graphics g (image);
    g.drawImageAt (bottom, 0, 0);
    g.drawImageAt (top, 0, 0);
    return image;
}

// An image without pixels counts as blank too, since the loops never run.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// A toggle button with its look, laid out so that one frame fills it pixel for pixel.
struct LookedButton
{
    LookedButton (int style, int width, int height, bool blink = false, bool momentary = false, bool placed = true)
        : look (style, blink, momentary)
    {
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, width, height);

        if (placed)
            look.setGeometry ((float) width, (float) height, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    // The look is detached before either member is destroyed; JUCE expects no component to refer
    // to a LookAndFeel that is being deleted.
    ~LookedButton() { button.setLookAndFeel (nullptr); }

    juce::Image draw (bool on)
    {
        // Setting the state without a notification keeps listeners silent, so a click counted by a
        // test can't come from here.
        button.setToggleState (on, juce::dontSendNotification);
        return drawn();
    }

    // Paints the button as it stands. The blink test needs this after the release, because draw()
    // would set the toggle state again.
    juce::Image drawn()
    {
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        button.paintEntireComponent (g, true);
        return image;
    }

    // Hands a made-up release straight to the look. The button's own mouse handling is bypassed,
    // so the toggle state isn't flipped by a click.
    void release()
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                      juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &button, &button, now, {},
                                      now, 1, false);
        look.mouseUp (event);
    }

    LAFs::ButtonLAF look;
    juce::ToggleButton button;
};

void runMessageLoop (int milliseconds)
{
    // Dispatching messages lets timer callbacks arrive during the wait; merely sleeping on this
    // thread would hold them back.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST (ButtonLAFTest, EmbeddedStripsHaveTheirSizesAndDistinctEqualFrames)
{
    for (const auto& size : buttonStrips)
    {
        SCOPED_TRACE (size.style);
        const auto strip = LAFs::embeddedImage (stripName (size.style));
        EXPECT_EQ (strip.getWidth(), size.width);
        EXPECT_EQ (strip.getHeight(), size.height);
        EXPECT_EQ (size.height % size.frames, 0);

        // Only neighbouring frames are compared: 0 with 1, and for four frames also 1 with 2 and 2
        // with 3.
        for (int i = 1; i < size.frames; ++i)
            EXPECT_FALSE (samePixels (frameOf (size.style, size.frames, i - 1), frameOf (size.style, size.frames, i)));
    }

    // The extra images are one frame high, 70 / 2 = 35, so they can stand over or in place of a
    // frame.
    EXPECT_EQ (LAFs::embeddedImage (stripName (2, "_zero")).getBounds(), juce::Rectangle<int> (120, 35));
    EXPECT_EQ (LAFs::embeddedImage (stripName (2, "_dark")).getBounds(), juce::Rectangle<int> (120, 35));
    EXPECT_EQ (LAFs::embeddedImage (stripName (3, "_dark")).getBounds(), juce::Rectangle<int> (200, 35));
    // A name without an image yields an invalid image; style 4 serves as the unknown style further
    // down.
    EXPECT_FALSE (LAFs::embeddedImage (stripName (4)).isValid());
}

TEST (ButtonLAFTest, ToggleDrawsTheOffFrameWhenOffAndTheOnFrameWhenOn)
{
    LookedButton power (5, 60, 38);
    EXPECT_TRUE (samePixels (power.draw (false), frameOf (5, 2, 0)));
    EXPECT_TRUE (samePixels (power.draw (true), frameOf (5, 2, 1)));
}

TEST (ButtonLAFTest, CopyButtonShowsTheSecondFramePairWhileSlotBIsActive)
{
    LookedButton copy (20, 64, 38);
    // The compare image moves the choice two frames on: off goes from 0 to 2 and on from 1 to 3.
    copy.look.setCompareImage (true);
    EXPECT_TRUE (samePixels (copy.draw (false), frameOf (20, 4, 2)));
    EXPECT_TRUE (samePixels (copy.draw (true), frameOf (20, 4, 3)));
    copy.look.setCompareImage (false);
    EXPECT_TRUE (samePixels (copy.draw (true), frameOf (20, 4, 1)));
}

TEST (ButtonLAFTest, ShelfSwitchShowsZeroGainLampUntilItsGainReachesOneHundredth)
{
    LookedButton shelf (2, 120, 35);
    const auto amber = layered (frameOf (2, 2, 1), LAFs::embeddedImage (stripName (2, "_zero")));
    juce::Slider gain;
    gain.setRange (-1.0, 1.0);

    // No slider value has been given yet, and the look already treats the gain as zero.
    EXPECT_TRUE (samePixels (shelf.draw (true), amber));
    gain.setValue (0.01);
    shelf.look.setLinkedSliderValue (gain);
    EXPECT_TRUE (samePixels (shelf.draw (true), frameOf (2, 2, 1)));
    // At -0.009 the gain is short of one hundredth again, so the lamp has to return after having
    // been gone.
    gain.setValue (-0.009);
    shelf.look.setLinkedSliderValue (gain);
    EXPECT_TRUE (samePixels (shelf.draw (true), amber));
    EXPECT_TRUE (samePixels (shelf.draw (false), frameOf (2, 2, 0)));
}

TEST (ButtonLAFTest, UnlitShowsTheDarkLampForStyleTwoAndTheOffFrameOtherwise)
{
    LookedButton shelf (2, 120, 35);
    const auto dark = LAFs::embeddedImage (stripName (2, "_dark"));
    // The argument 1 selects the unlit look and 0 restores the normal one. For style 2 the dark
    // image then replaces both toggle states.
    shelf.look.setLit (1);
    EXPECT_TRUE (samePixels (shelf.draw (true), dark));
    EXPECT_TRUE (samePixels (shelf.draw (false), dark));
    shelf.look.setLit (0);
    EXPECT_TRUE (samePixels (shelf.draw (false), frameOf (2, 2, 0)));

    LookedButton flange (51, 102, 102);
    flange.look.setLit (1);
    EXPECT_TRUE (samePixels (flange.draw (true), frameOf (51, 2, 0)));
}

TEST (ButtonLAFTest, StyleZeroUnknownStylesAndUnplacedLooksDrawNothing)
{
    // Three separate reasons to draw nothing: style 0, a style with no strip, and a style whose
    // strip exists but whose geometry was never set.
    LookedButton clickArea (0, 40, 40);
    LookedButton unknown (4, 40, 40);
    LookedButton unplaced (5, 60, 38, false, false, false);

    for (auto* looked : { &clickArea, &unknown, &unplaced })
    {
        EXPECT_TRUE (isBlank (looked->draw (false)));
        EXPECT_TRUE (isBlank (looked->draw (true)));
    }
}

TEST (ButtonLAFTest, MomentaryButtonSwitchesOffAfterTheDelayWithoutNotifying)
{
    LookedButton settings (21, 46, 38, false, true);
    // With 150 ms the checks fall at about 60 ms, before the switch-off, and 360 ms, well after
    // it.
    settings.look.momentaryDelayMs = 150;
    ClickCounter counter;
    settings.button.addListener (&counter);
    settings.draw (true);

    settings.release();
    runMessageLoop (60);
    EXPECT_TRUE (settings.button.getToggleState());
    runMessageLoop (300);
    EXPECT_FALSE (settings.button.getToggleState());
    EXPECT_EQ (counter.clicks, 0);
    // The counter is declared after the button and so destroyed first; it must leave the listener
    // list before that.
    settings.button.removeListener (&counter);
}

TEST (ButtonLAFTest, BlinkingButtonAlternatesItsOnLookEveryHalfSecond)
{
    LookedButton band (17, 64, 64, true, false);
    EXPECT_TRUE (samePixels (band.draw (true), frameOf (17, 2, 1)));

    // The waits add up to about 250, 750 and 1250 ms, the middle of each half-second phase, which
    // leaves some 250 ms of timer lateness before a check would see the wrong frame.
    band.release();
    runMessageLoop (250);
    EXPECT_TRUE (samePixels (band.drawn(), frameOf (17, 2, 1)));
    runMessageLoop (500);
    EXPECT_TRUE (samePixels (band.drawn(), frameOf (17, 2, 0)));
    runMessageLoop (500);
    EXPECT_TRUE (samePixels (band.drawn(), frameOf (17, 2, 1)));
}
