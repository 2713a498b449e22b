/*
 * Starts a private X server on a randomly chosen display number, points the process's DISPLAY at
 * it, and undoes both on destruction. A failed start throws nothing: it leaves a reason in a
 * string and DISPLAY as it was, so callers check the running state first. Because DISPLAY belongs
 * to the whole process, the object must exist before anything connects to X and outlive the
 * windows opened on it.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace k407e2e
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
            // nextInt gives 0 to 2999, so the display number lies between 200 and 3199, away from
            // the low numbers desktops usually take.
            const auto number = 200 + random.nextInt (3000);

            if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;

            if (! server.start (juce::StringArray { "/usr/bin/Xvfb", ":" + juce::String (number), "-screen", "0", "2560x1600x24",
                                                    "-nolisten", "tcp" },
                                0))
                continue;

            const juce::File socket ("/tmp/.X11-unix/X" + juce::String (number));

            // Waits at most 100 times 50 ms, about 5 s, and stops early once the socket appears or
            // the server exits.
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

        // Copied before the setenv below, which may invalidate the pointer getenv returned.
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

        // Still -1 when no server came up, so no lock or socket of another display is deleted.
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
} // namespace k407e2e
