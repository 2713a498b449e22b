/*
 * Checks which points of the custom slider and toggle button react to the mouse, by calling
 * hitTest with pixels on both sides of each boundary. Areas are set as fractions of the
 * component's size, so each test's setSize determines the pixel limits. The name check matters
 * because controls are matched to parameters by component name.
 */
#include "gui/MSlider.h"
#include "gui/MToggleButton.h"

#include <gtest/gtest.h>

TEST (CustomControlsTest, ControlsCarryTheirIdAsComponentName)
{
    EXPECT_EQ (MSlider ("Hiss").getName(), "Hiss");
    EXPECT_EQ (MToggleButton ("Flange").getName(), "Flange");
}

// The opposite corners would lie outside a circular area, so accepting them shows that the whole
// box reacts.
TEST (CustomControlsTest, SliderReactsEverywhereByDefault)
{
    MSlider knob ("Output");
    knob.setSize (90, 90);
    EXPECT_TRUE (knob.hitTest (0, 0));
    EXPECT_TRUE (knob.hitTest (89, 89));
}

TEST (CustomControlsTest, TapeDelayRateSwitchReactsOnlyInTheLeftThirtyFivePercent)
{
    MSlider rate ("DLY Ips");
    rate.setSize (200, 105);
    rate.hitMode = MSlider::rectangle;
    rate.rectangleX = 0.0f;
    rate.rectangleY = 0.0f;
    rate.rectangleWidth = 0.35f;
    rate.rectangleHeight = 1.0f;
    EXPECT_TRUE (rate.hitTest (0, 0));
    // 0.35 * 200 = 70, so x = 69 is the last column inside and 70 the first outside; y = 104 is
    // the last row of the box.
    EXPECT_TRUE (rate.hitTest (69, 104));
    EXPECT_FALSE (rate.hitTest (70, 50));
    EXPECT_FALSE (rate.hitTest (190, 50));
    EXPECT_FALSE (rate.hitTest (30, 105));
}

TEST (CustomControlsTest, BandKnobReactsInsideItsCircleAndItsLabelStrip)
{
    MSlider knob ("Band");
    knob.setSize (116, 160);
    knob.hitMode = MSlider::circleAndLabelStrip;
    // The multipliers apply to half the size: the centre is at 116 / 2 = 58 and 0.816 * 160 / 2 =
    // 65.28, and the radius is 58.
    knob.centreMultiplierX = 1.0f;
    knob.centreMultiplierY = 0.816f;
    knob.radiusFactor = 1.0f;

    EXPECT_TRUE (knob.hitTest (58, 8));    // 57.28 above the centre at (58, 65.28)
    EXPECT_FALSE (knob.hitTest (58, 7));   // 58.28 above it
    EXPECT_TRUE (knob.hitTest (1, 65));
    // The centre is 0.28 below this row, so the distance is just over 58 and the point falls
    // outside, while x = 1 is about 57 away.
    EXPECT_FALSE (knob.hitTest (0, 65));
    EXPECT_FALSE (knob.hitTest (0, 0));
    EXPECT_FALSE (knob.hitTest (115, 0));
    EXPECT_TRUE (knob.hitTest (12, 128)); // strip (11.6, 128, 92.8, 32)
    // The strip ends at 11.6 + 92.8 = 104.4, so 104 is inside and 105 outside. These points are
    // too far from the centre for the circle to accept them.
    EXPECT_TRUE (knob.hitTest (104, 159));
    EXPECT_FALSE (knob.hitTest (11, 159));
    EXPECT_FALSE (knob.hitTest (105, 159));
}

TEST (CustomControlsTest, ToggleButtonReactsOnlyInsideItsArea)
{
    MToggleButton loFi ("Lo-fi SW");
    loFi.setSize (100, 40);
    EXPECT_TRUE (loFi.hitTest (99, 39));
    // Narrowing the area after setSize takes effect at once: the limit moves to 0.6 * 100 = 60,
    // and the corner accepted above is now refused.
    loFi.areaWidth = 0.6f;
    EXPECT_TRUE (loFi.hitTest (59, 20));
    EXPECT_FALSE (loFi.hitTest (61, 20));
    EXPECT_FALSE (loFi.hitTest (99, 39));
}

// Both rectangle areas, placed away from every edge of a 100 x 80 box: x from 20 to 70, y from 20
// to 52, the left and top edges inside, the right and bottom ones outside.
TEST (CustomControlsTest, RectangleAreasTakeTheirOffsetOnBothAxes)
{
    MSlider slider ("DLY Ips");
    slider.hitMode = MSlider::rectangle;
    slider.rectangleX = 0.2f;
    // Vertical fractions are taken of the height: 0.25 * 80 = 20. Taken of the width they would
    // give 25 and lose the top left corner.
    slider.rectangleY = 0.25f;
    slider.rectangleWidth = 0.5f;
    slider.rectangleHeight = 0.4f;
    MToggleButton button ("Lo-fi SW");
    button.areaX = 0.2f;
    button.areaY = 0.25f;
    button.areaWidth = 0.5f;
    button.areaHeight = 0.4f;

    struct Click { const char* where; int x, y; bool inside; };
    const Click clicks[] = {
        { "top left corner", 20, 20, true },
        { "bottom right corner", 69, 51, true },
        { "above", 40, 19, false },
        { "below", 40, 52, false },
        { "at the box's bottom", 40, 79, false },
        { "left", 19, 30, false },
        { "right", 70, 30, false },
    };

    for (auto* control : std::initializer_list<juce::Component*> { &slider, &button })
    {
        // The size is set after the fractions, so the pixel limits have to follow from the size at
        // the time of the click.
        control->setSize (100, 80);

        for (const auto& c : clicks)
            EXPECT_EQ (control->hitTest (c.x, c.y), c.inside) << control->getName() << ", " << c.where;
    }
}
