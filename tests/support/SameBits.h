#pragma once

#include <cmath>
#include <cstring>

// Bit for bit, zeros' signs included; a not-a-number must meet a not-a-number (which of two an
// addition passes on is the compiler's choice of operand order, so their bits are not compared).
inline bool sameBits (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (double)) == 0;
}
