#include "gui/MSlider.h"
#include "gui/MToggleButton.h"

#include <gtest/gtest.h>

TEST (CustomControlsTest, ControlsCarryTheirIdAsComponentName)
{
    EXPECT_EQ (MSlider ("Hiss").getName(), "Hiss");
    EXPECT_EQ (MToggleButton ("Flange").getName(), "Flange");
}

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
    knob.centreMultiplierX = 1.0f;
    knob.centreMultiplierY = 0.816f;
    knob.radiusFactor = 1.0f;

    EXPECT_TRUE (knob.hitTest (58, 8));    // 57.28 above the centre at (58, 65.28)
    EXPECT_FALSE (knob.hitTest (58, 7));   // 58.28 above it
    EXPECT_TRUE (knob.hitTest (1, 65));
    EXPECT_FALSE (knob.hitTest (0, 65));
    EXPECT_FALSE (knob.hitTest (0, 0));
    EXPECT_FALSE (knob.hitTest (115, 0));
    EXPECT_TRUE (knob.hitTest (12, 128)); // strip (11.6, 128, 92.8, 32)
    EXPECT_TRUE (knob.hitTest (104, 159));
    EXPECT_FALSE (knob.hitTest (11, 159));
    EXPECT_FALSE (knob.hitTest (105, 159));
}

TEST (CustomControlsTest, ToggleButtonReactsOnlyInsideItsArea)
{
    MToggleButton loFi ("Lo-fi SW");
    loFi.setSize (100, 40);
    EXPECT_TRUE (loFi.hitTest (99, 39));
    loFi.areaWidth = 0.6f;
    EXPECT_TRUE (loFi.hitTest (59, 20));
    EXPECT_FALSE (loFi.hitTest (61, 20));
    EXPECT_FALSE (loFi.hitTest (99, 39));
}
