#include "SteppedClock.h"

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<bool> stepping { false };
std::atomic<std::int64_t> steppedMicroseconds { 0 };

using ClockFunction = int (*) (clockid_t, timespec*);

ClockFunction systemClock()
{
    static const auto function = reinterpret_cast<ClockFunction> (dlsym (RTLD_NEXT, "clock_gettime"));
    return function;
}
} // namespace

// Stands in for the C library's clock_gettime for the whole process, the plug-in module included
// (the executable exports it): while stepping, the monotonic clock reads the stepped time.
extern "C" int clock_gettime (clockid_t clock, timespec* time) noexcept
{
    if (clock == CLOCK_MONOTONIC && stepping.load())
    {
        const auto microseconds = steppedMicroseconds.load();
        time->tv_sec = (time_t) (microseconds / 1000000);
        time->tv_nsec = (long) (microseconds % 1000000) * 1000;
        return 0;
    }

    return systemClock() (clock, time);
}

namespace k407host::steppedClock
{
void start()
{
    timespec now {};
    systemClock() (CLOCK_MONOTONIC, &now);
    steppedMicroseconds.store ((std::int64_t) now.tv_sec * 1000000 + now.tv_nsec / 1000);
    stepping.store (true);
}

bool isStepping()
{
    return stepping.load();
}

void advance (int milliseconds)
{
    steppedMicroseconds.fetch_add ((std::int64_t) milliseconds * 1000);
}
} // namespace k407host::steppedClock
