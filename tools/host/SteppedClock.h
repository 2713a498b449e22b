#pragma once

namespace k407host::steppedClock
{
// From start() on, the monotonic clock of this process (the one the plug-in's timers, animations and
// repaints run on) stands still but for the steps the host takes with advance(), so that a run of the
// message loop shows the same frames of every animation each time. Other clocks, and sleeps and
// waits measured by the system, run on. Message thread only.
void start();
bool isStepping();
void advance (int milliseconds);
} // namespace k407host::steppedClock
