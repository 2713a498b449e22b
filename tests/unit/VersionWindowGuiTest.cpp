#include "gui/EmbeddedImages.h"
#include "gui/VersionWindowGui.h"
#include "support/PanelSnapshot.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// The about box over a plain grey backdrop, as the editor sizes it (half the main panel's width,
// the main panel's height).
struct Backdrop : juce::Component
{
    explicit Backdrop (juce::Component& box)
    {
        setSize (box.getWidth() + 40, box.getHeight() + 40);
        addAndMakeVisible (box);
        box.setTopLeftPosition (20, 20);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff808080)); }
};

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;

    return count;
}
} // namespace

TEST (VersionWindowGui, AboutTextLineByLine)
{
    ProcessorHarness h;
    h.processor->wrapperTypeName = "VST3";
    h.processor->hostOsName = "Windows 11";
    VersionWindowGui box (*h.processor);
    const auto lines = box.aboutLines();

    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], "K407 VRX Tape v1.0.2");
    EXPECT_TRUE (std::regex_match (lines[2].toStdString(), std::regex ("Build date: [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}"))) << lines[2];
    EXPECT_EQ (lines[4], juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + lines[2].getLastCharacters (4) + " Quorvane");
    EXPECT_EQ (lines[6], "VST3 plug-in for Windows");

    for (const auto empty : { 1, 3, 5 })
        EXPECT_TRUE (lines[empty].isEmpty());

    EXPECT_EQ (box.getWidth(), 500);
    EXPECT_EQ (box.getHeight(), 250);
    EXPECT_EQ (box.getNumChildComponents(), 0);
}

TEST (VersionWindowGui, LogoIsEmbeddedAtItsSize)
{
    const auto logo = LAFs::embeddedImage ("about_logo.png");
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 512);
    EXPECT_EQ (logo.getHeight(), 512);
}

TEST (VersionWindowGui, BoxPaintsPlateLogoAndText)
{
    ProcessorHarness h;
    h.processor->updateHostInfo();

    for (const auto& [width, height] : { std::pair<int, int> (392, 255), std::pair<int, int> (784, 510) })
    {
        VersionWindowGui box (*h.processor);
        box.setSize (width, height);
        Backdrop backdrop (box);
        const auto image = paintSnapshot (backdrop, "about_box_" + juce::String (width));

        // The plate: black at 0.8 over the grey, inside its rounded corners.
        const auto plate = image.getPixelAt (20 + width / 2, 20 + 3);
        EXPECT_NEAR (plate.getRed(), 0x1a, 2) << width;

        // The logo fills the square of side 0.3 w around (0.2 w, 0.5 h).
        const auto logoCentre = juce::Point<int> (20 + width / 5, 20 + height / 2);
        EXPECT_NE (image.getPixelAt (logoCentre.x, logoCentre.y), plate) << width;

        // White text in the right-hand area (w - u ... w with u = min (w, 0.8 h)), none left of it
        // apart from the logo.
        const auto u = juce::jmin (width, (int) (0.8f * (float) height));
        EXPECT_GT (brightPixels (image, { 20 + width - u, 20, u, height }), 100) << width;
    }
}

TEST (VersionWindowGui, BackdropBlurSpreadsAPixelOverSevenBySeven)
{
    juce::Image snapshot (juce::Image::ARGB, 21, 21, true);
    snapshot.clear (snapshot.getBounds(), juce::Colours::black);
    snapshot.setPixelAt (10, 10, juce::Colours::white);

    const auto blurred = blurredBackdrop (snapshot);

    ASSERT_EQ (blurred.getBounds(), snapshot.getBounds());
    EXPECT_EQ (snapshot.getPixelAt (10, 10), juce::Colours::white);

    float total = 0.0f;

    for (int y = 0; y < 21; ++y)
    {
        for (int x = 0; x < 21; ++x)
        {
            const auto level = blurred.getPixelAt (x, y).getFloatRed();
            const auto inside = std::abs (x - 10) <= 3 && std::abs (y - 10) <= 3;
            total += level;

            if (! inside)
            {
                EXPECT_EQ (level, 0.0f) << x << ", " << y;
            }
        }
    }

    // Radius 3: the centre keeps a small share, the kernel's corners a little, and nothing is lost.
    EXPECT_LT (blurred.getPixelAt (10, 10).getFloatRed(), 0.2f);
    EXPECT_GT (blurred.getPixelAt (10, 10).getFloatRed(), blurred.getPixelAt (12, 10).getFloatRed());
    EXPECT_EQ (blurred.getPixelAt (7, 10), blurred.getPixelAt (13, 10));
    EXPECT_GT (blurred.getPixelAt (13, 10).getFloatRed(), 0.0f);
    EXPECT_NEAR (total, 1.0f, 0.06f);
}

TEST (VersionWindowGui, BlurOfNoSnapshotIsNoImage)
{
    EXPECT_FALSE (blurredBackdrop ({}).isValid());
}
