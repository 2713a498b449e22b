#include "gui/HeldModifiers.h"

#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Keys pressed and released on an X server of the test's own, with no window of the framework's to
// receive an event: the answer follows the keyboard at once.
TEST (HeldModifiers, FollowTheKeyboardWithoutAnyEventReachingTheEditor)
{
    k407e2e::VirtualDisplay server;
    ASSERT_TRUE (server.isRunning()) << server.problem;
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const HeldModifiers held;
    const auto ctrl = XKeysymToKeycode (display, XK_Control_L);
    const auto alt = XKeysymToKeycode (display, XK_Alt_L);

    auto press = [display] (KeyCode key, bool down)
    {
        XTestFakeKeyEvent (display, key, down ? True : False, CurrentTime);
        XSync (display, False);
    };

    press (ctrl, true);
    press (alt, true);
    EXPECT_TRUE (held.now().isCtrlDown());
    EXPECT_TRUE (held.now().isAltDown());

    press (alt, false);
    EXPECT_TRUE (held.now().isCtrlDown());
    EXPECT_FALSE (held.now().isAltDown());

    press (ctrl, false);
    EXPECT_FALSE (held.now().isCtrlDown());
    EXPECT_FALSE (held.now().isAltDown());
    XCloseDisplay (display);
}
