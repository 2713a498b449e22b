#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Whether two results are the same to the bit (the sign of a zero included); any two NaNs count as
// the same, since their payloads carry nothing a listener or host sees.
inline bool sameBits (double a, double b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}
