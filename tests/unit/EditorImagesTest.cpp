/*
 * Loads the editor's embedded images by name and checks their pixel sizes, then samples pixels to
 * check what some of them show. The meter strips are cut into frames with stripFrame() and reduced
 * to one x position by needleCentre(), so the needle's sweep can be compared from frame to frame.
 * The bypass overlay is probed at four points for its alpha alone.
 */
#include "gui/EmbeddedImages.h"
#include "support/ImageComparison.h"

#include <gtest/gtest.h>

namespace
{
struct ImageSize
{
    const char* name;
    int width, height;
};

const ImageSize editorImages[] = {
    { "editor_header.png", 1568, 50 },         { "editor_footer.png", 1568, 40 },
    { "hiss_dot.png", 30, 13 },                { "main_background.png", 1568, 510 },
    { "main_bypass_overlay.png", 1568, 510 },  { "meter_needle_in.png", 269, 17080 },
    { "meter_needle_out.png", 269, 17080 },    { "meter_overlay_left_1.png", 404, 203 },
    { "meter_overlay_left_2.png", 404, 203 },  { "meter_overlay_right_1.png", 403, 203 },
    { "meter_overlay_right_2.png", 403, 203 }, { "limiter_meter_background.png", 104, 34 },
};

// Mean x of the needle's dark pixels in a frame: it moves from left to right over the strip.
double needleCentre (const juce::Image& frame)
{
    double sum = 0.0;
    int count = 0;

    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (frame.getPixelAt (x, y).getAlpha() > 128)
            {
                // Pixels are picked by alpha, not by colour, and only x is summed because the
                // sweep is judged sideways: pixels at x = 10, 11 and 12 give 33 / 3 = 11.
                sum += x;
                ++count;
            }

    // A frame without such pixels gives -1, which no real mean can be, and the division by zero is
    // avoided.
    return count > 0 ? sum / count : -1.0;
}
} // namespace

TEST (EditorImagesTest, EveryImageHasItsPixelSize)
{
    for (const auto& expected : editorImages)
    {
        const auto image = LAFs::embeddedImage (expected.name);
        ASSERT_TRUE (image.isValid()) << expected.name;
        EXPECT_EQ (image.getWidth(), expected.width) << expected.name;
        EXPECT_EQ (image.getHeight(), expected.height) << expected.name;
    }
}

TEST (EditorImagesTest, NeedleFramesSweepFromLeftToRightWithTheirTipInRed)
{
    for (const auto* name : { "meter_needle_in.png", "meter_needle_out.png" })
    {
        const auto strip = LAFs::embeddedImage (name);
        // Starting at -1 makes an empty first frame fail too, since its centre of -1 is not
        // greater.
        double previous = -1.0;

        for (int frame : { 0, 35, 70, 105, 139 })
        {
            const auto centre = needleCentre (stripFrame (strip, 140, frame));
            EXPECT_GT (centre, previous) << name << " frame " << frame;
            previous = centre;
        }

        // A frame is 269 pixels wide with its middle at 134.5, so the needle has to start well to
        // the left and end well to the right, not just creep along.
        EXPECT_LT (needleCentre (stripFrame (strip, 140, 0)), 100.0) << name;
        EXPECT_GT (needleCentre (stripFrame (strip, 140, 139)), 169.0) << name;

        // The upright needle's tip, near the top of frame 70 of 140.
        const auto upright = stripFrame (strip, 140, 70);
        bool redTip = false;

        for (int y = 0; y < 20; ++y)
            for (int x = 120; x < 150; ++x)
                if (const auto c = upright.getPixelAt (x, y); c.getAlpha() > 200 && c.getRed() > 150 && c.getGreen() < 90)
                    redTip = true;

        EXPECT_TRUE (redTip) << name;
    }
}

TEST (EditorImagesTest, TheBypassOverlayCoversOnlyTheMeterHousing)
{
    const auto overlay = LAFs::embeddedImage ("main_bypass_overlay.png");
    EXPECT_EQ (overlay.getPixelAt (100, 100).getAlpha(), 0);
    EXPECT_EQ (overlay.getPixelAt (1400, 400).getAlpha(), 0);
    EXPECT_EQ (overlay.getPixelAt (594, 150).getAlpha(), 255);
    EXPECT_EQ (overlay.getPixelAt (998, 150).getAlpha(), 255);
}
