#include "support/HostedModule.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace
{
// An X server of the test's own (Xvfb, with a screen larger than the editor's largest size) and a
// window manager on it, for as long as the object lives. The plug-in's windows need both.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        if (! juce::File ("/usr/bin/Xvfb").existsAsFile())
        {
            problem = "Xvfb is not installed";
            return;
        }

        juce::Random random;

        for (int attempt = 0; attempt < 20 && name.isEmpty(); ++attempt)
        {
            const auto number = 200 + random.nextInt (3000);

            if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;

            if (! server.start (juce::StringArray { "/usr/bin/Xvfb", ":" + juce::String (number), "-screen", "0", "2560x1600x24",
                                                    "-nolisten", "tcp" },
                                0))
                continue;

            const juce::File socket ("/tmp/.X11-unix/X" + juce::String (number));

            for (int wait = 0; wait < 100 && ! socket.exists() && server.isRunning(); ++wait)
                juce::Thread::sleep (50);

            if (socket.exists() && server.isRunning())
            {
                name = ":" + juce::String (number);
                displayNumber = number;
            }
            else
            {
                server.kill();
            }
        }

        if (name.isEmpty())
        {
            problem = "Xvfb could not be started";
            return;
        }

        if (const char* current = std::getenv ("DISPLAY"))
            previous = current;

        setenv ("DISPLAY", name.toRawUTF8(), 1);

        if (juce::File ("/usr/bin/openbox").existsAsFile())
        {
            windowManager.start (juce::StringArray { "/usr/bin/openbox", "--sm-disable" }, 0);
            juce::Thread::sleep (500);
        }
    }

    ~VirtualDisplay()
    {
        if (windowManager.isRunning())
            windowManager.kill();

        if (displayNumber >= 0)
            stopServer (displayNumber);

        if (previous.isNotEmpty())
            setenv ("DISPLAY", previous.toRawUTF8(), 1);
        else
            unsetenv ("DISPLAY");
    }

    bool isRunning() const { return name.isNotEmpty(); }

    juce::String problem;

private:
    // A killed server leaves its lock and socket behind; both are this server's own.
    void stopServer (int number)
    {
        server.kill();
        server.waitForProcessToFinish (2000);
        juce::File ("/tmp/.X" + juce::String (number) + "-lock").deleteFile();
        juce::File ("/tmp/.X11-unix/X" + juce::String (number)).deleteFile();
    }

    juce::ChildProcess server, windowManager;
    juce::String name, previous;
    int displayNumber = -1;
};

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
        if (! display.isRunning())
            GTEST_SKIP() << "the editor's window needs an X server and none could be started here (" << display.problem << ")";

        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    VirtualDisplay display;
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
    EXPECT_GT (image.getPixelAt (40, 900).getBrightness(), 0.65f);
    const auto face = image.getPixelAt (560, 800);
    EXPECT_GT (face.getRed(), face.getBlue() + 30);
}

TEST_F (EditorInHostTest, SizesOutsideTheLimitsAreBroughtInsideAndTheAspectRatioHolds)
{
    const auto run = snapshot ({ folder.getChildFile ("small.png").getFullPathName(), "--size", "400x300" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("resized: 784 x 630")) << run.output;

    const auto wide = snapshot ({ folder.getChildFile ("wide.png").getFullPathName(), "--size", "1000x700" });
    ASSERT_EQ (wide.exitCode, 0) << wide.output;
    EXPECT_TRUE (wide.output.contains ("resized: 872 x 700")) << wide.output;

    // At most 90 % of the 2560 x 1600 screen in each direction, on the aspect ratio.
    const auto large = snapshot ({ folder.getChildFile ("large.png").getFullPathName(), "--size", "3000x2400" });
    ASSERT_EQ (large.exitCode, 0) << large.output;
    EXPECT_TRUE (large.output.contains ("resized: 1793 x 1440")) << large.output;
}
