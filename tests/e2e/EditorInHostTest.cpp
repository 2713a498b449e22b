/*
 * Runs the host tool's snapshot command in a child process and judges the plug-in's editor by the
 * text the tool prints and the PNG it writes. Each test passes its options to snapshot(), with the
 * picture's path first, and checks the exit code along with the output. The fixture gives every
 * test its own display and folder, and skips the test when the display is not running.
 */
#include "support/HostedModule.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

ToolRun snapshot (const juce::StringArray& options)
{
    juce::StringArray command { K407_HOST_TOOL, "snapshot", k407e2e::builtModule().getFullPathName() };
    command.addArray (options);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    ToolRun run;
    // Reading comes before waiting: a child that fills the output pipe blocks until someone reads
    // it, so waiting first could hold both sides up until the timeout. A tool that does not start
    // or finish leaves exitCode at -1, which no test accepts.
    run.output = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (120000))
        run.exitCode = (int) process.getExitCode();

    return run;
}

class EditorInHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown() still runs, on a folder
        // that was never created.
        if (! display.isRunning())
            GTEST_SKIP() << "the editor's window needs an X server and none could be started here (" << display.problem << ")";

        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    k407e2e::VirtualDisplay display;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("k407-tests")
                            .getChildFile ("editor-" + juce::Uuid().toString());
};
} // namespace

TEST_F (EditorInHostTest, OpensAndClosesRepeatedlyWhileAudioRunsThenResizesAndShowsThePanels)
{
    const auto picture = folder.getChildFile ("editor.png");
    const auto run = snapshot ({ picture.getFullPathName(), "--reopen", "20", "--size", "1568x1260" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("reopened: 20 times")) << run.output;
    EXPECT_TRUE (run.output.contains ("editor:  784 x 630")) << run.output;
    EXPECT_TRUE (run.output.contains ("resized: 1568 x 1260")) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1568);
    EXPECT_EQ (image.getHeight(), 1260);

    // The dark header strip, the brushed faceplate of the main panel and a lit ivory meter face.
    EXPECT_LT (image.getPixelAt (400, 4).getBrightness(), 0.25f);
    // Points are given in the doubled picture: (40, 900) here is (20, 450) in the 784 x 630
    // editor.
    EXPECT_GT (image.getPixelAt (40, 900).getBrightness(), 0.65f);
    const auto face = image.getPixelAt (560, 800);
    EXPECT_GT (face.getRed(), face.getBlue() + 30);
}

// On the stepped clock the snapshot tool still plays: the reels have turned by the time the
// picture is taken. (Frames repeat from run to run only as far as the machine's load lets every
// timer fire within its step, so the comparison script takes a differing pair again.)
TEST_F (EditorInHostTest, PlayingOnTheSteppedClockShowsTheReelsTurned)
{
    const auto take = [this] (const juce::String& name, const juce::StringArray& options)
    {
        const auto picture = folder.getChildFile (name);
        auto arguments = juce::StringArray { picture.getFullPathName(), "--size", "784x630", "--clock", "stepped" };
        arguments.addArray (options);
        const auto run = snapshot (arguments);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return the PNG. If no picture was written the block stays empty.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock png;
        picture.loadFileAsData (png);
        return png;
    };

    const auto playing = take ("playing.png", { "--transport", "playing" });
    ASSERT_GT (playing.getSize(), 0u);

    const auto stoppedPng = take ("stopped.png", {});
    const auto stopped = juce::ImageFileFormat::loadFrom (stoppedPng.getData(), stoppedPng.getSize());
    const auto turned = juce::ImageFileFormat::loadFrom (playing.getData(), playing.getSize());
    ASSERT_TRUE (stopped.isValid() && turned.isValid());
    const juce::Rectangle<int> leftReel (60, 90, 280, 150);
    auto changed = 0;

    for (int y = leftReel.getY(); y < leftReel.getBottom(); ++y)
        for (int x = leftReel.getX(); x < leftReel.getRight(); ++x)
            changed += stopped.getPixelAt (x, y) != turned.getPixelAt (x, y) ? 1 : 0;

    // The area holds 280 x 150 = 42000 pixels, so more than about 2.4 % of them must differ
    // between the two pictures.
    EXPECT_GT (changed, 1000);
}

TEST_F (EditorInHostTest, SizesOutsideTheLimitsAreBroughtInsideAndTheAspectRatioHolds)
{
    const auto run = snapshot ({ folder.getChildFile ("small.png").getFullPathName(), "--size", "400x300" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("resized: 784 x 630")) << run.output;

    // 1000 x 700 is wider than the ratio 784 : 630, so the height decides: 700 x 784 / 630 is
    // about 871.1, reported as 872.
    const auto wide = snapshot ({ folder.getChildFile ("wide.png").getFullPathName(), "--size", "1000x700" });
    ASSERT_EQ (wide.exitCode, 0) << wide.output;
    EXPECT_TRUE (wide.output.contains ("resized: 872 x 700")) << wide.output;

    // At most 90 % of the 2560 x 1600 screen in each direction, on the aspect ratio.
    const auto large = snapshot ({ folder.getChildFile ("large.png").getFullPathName(), "--size", "3000x2400" });
    // The height is the tighter limit: 90 % of 1600 is 1440, which on the ratio needs a width of
    // about 1792, well under 90 % of 2560 = 2304. The expected text is one pixel wider than that
    // exact product.
    ASSERT_EQ (large.exitCode, 0) << large.output;
    EXPECT_TRUE (large.output.contains ("resized: 1793 x 1440")) << large.output;
}
