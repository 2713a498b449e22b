/*
 * Opens a hosted plug-in's editor in a desktop window, captures its pixels from the X server, and
 * can keep the plug-in processing a test tone on another thread meanwhile. EditorWindow depends on
 * runMessageLoop to get anything embedded or painted, since messages are dispatched only while
 * that loop runs. BackgroundAudio shares the plug-in instance with the editor and must be
 * destroyed before that instance.
 */
#include "EditorSession.h"

#include "HostError.h"
#include "SteppedClock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace k407host
{
namespace
{
// Closes the connection on every way out of grab, including its exceptions.
struct DisplayConnection
{
    DisplayConnection() : display (XOpenDisplay (nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};

// Counts the zero bits below the mask: 0xff00 gives 8. A zero mask gives 0 instead of looping for
// ever.
int shiftOf (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}

// Scales a colour field of any width to 0..255. With a 6-bit mask of 0x07e0 the maximum is 63, so
// a field of 63 becomes 255 and one of 32 becomes 129. A zero mask would divide by zero, hence the
// early return.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    const auto value = (pixel & mask) >> shiftOf (mask);
    const auto maximum = mask >> shiftOf (mask);
    return (juce::uint8) (value * 255 / maximum);
}

// The window's content as the X server shows it, the plug-in's embedded window included.
juce::Image grab (::Window window, int width, int height)
{
    DisplayConnection connection;

    if (connection.display == nullptr)
        throw HostError ("cannot open the X display to capture the editor");

    XSync (connection.display, False);
    auto* image = XGetImage (connection.display, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        throw HostError ("cannot read the editor's window from the X server");

    juce::Image picture (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            picture.setPixelAt (x, y, juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask),
                                                    channel (pixel, image->blue_mask)));
        }
    }

    XDestroyImage (image);
    return picture;
}
} // namespace

// With the stepped clock a wait of 300 makes 300 steps with 2 ms of dispatching each, so it lasts
// about 600 ms in real time.
void runMessageLoop (int milliseconds)
{
    if (! steppedClock::isStepping())
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return;
    }

    // A step of the clock, then long enough for the timers it makes due to fire and for what they
    // ask for (repaints, the window server's answers) to be done before the next step.
    for (int i = 0; i < milliseconds; ++i)
    {
        steppedClock::advance (1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
}

EditorWindow::EditorWindow (PluginHost& pluginHost)
    : host (pluginHost)
{
    // The destructor does not run when a constructor throws, so each check here fails while no
    // editor is held.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        throw HostError ("no X display: set DISPLAY (for example run under Xvfb with a window manager)");

    if (! host.instance().hasEditor())
        throw HostError ("the plug-in has no editor");

    editor.reset (host.instance().createEditorIfNeeded());

    if (editor == nullptr)
        throw HostError ("the plug-in did not create its editor");

    // XGetImage needs the captured area to be on the screen, and the top left corner leaves the
    // most room for it.
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    runMessageLoop (200);
}

EditorWindow::~EditorWindow()
{
    if (editor != nullptr)
    {
        // The processor must forget its active editor while the pointer is still valid; after that
        // createEditorIfNeeded can build a new one for the next window.
        host.instance().editorBeingDeleted (editor.get());
        editor.reset();
    }
}

juce::Rectangle<int> EditorWindow::resize (int width, int height)
{
    editor->setSize (width, height);
    runMessageLoop (300);
    return size();
}

juce::Rectangle<int> EditorWindow::size() const
{
    return editor->getLocalBounds();
}

juce::Image EditorWindow::capture (int settleMs)
{
    editor->toFront (false);
    editor->repaint();
    runMessageLoop (settleMs);

    // With the clock held, what is already asked for reaches the screen and nothing moves on.
    if (steppedClock::isStepping())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    // Looked up after the message loop has run, so the handle belongs to the window as it is now.
    auto* peer = editor->getPeer();

    if (peer == nullptr)
        throw HostError ("the editor has no window on the desktop");

    return grab ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), editor->getWidth(), editor->getHeight());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> BackgroundAudio::Transport::getPosition() const
{
    // Tempo, time and the other fields stay unset, so a plug-in learns only whether the transport
    // is playing.
    PositionInfo position;
    position.setIsPlaying (playing);
    return position;
}

BackgroundAudio::BackgroundAudio (juce::AudioPluginInstance& instance, bool transportPlaying, double sampleRate, int blockSize)
    : plugin (instance)
{
    transport.playing = transportPlaying;
    // The play head and the preparation must be in place before the thread starts, because its
    // first act is to process blocks.
    plugin.setPlayHead (&transport);
    plugin.prepareToPlay (sampleRate, blockSize);
    thread = std::thread ([this, sampleRate, blockSize]
    {
        // processBlock works in place, so the buffer needs the larger count: 1 input and 2 outputs
        // make 2 channels.
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running.load())
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.25f * (float) std::sin (phase + 2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));

            // Carries the sine on across blocks. At 44100 Hz a block of 512 holds about 5.11
            // cycles, so starting each at 0 would put a jump at every block edge.
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 * blockSize / sampleRate;
            plugin.processBlock (buffer, midi);
            // Counted after processing, so a count of 4 in runSnapshot means four finished blocks.
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });
}

BackgroundAudio::~BackgroundAudio()
{
    // The thread must be joined before the resources are released, or a block could still be in
    // progress. The play head is cleared last because it points to a member of this object.
    running.store (false);
    thread.join();
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}
} // namespace k407host
