#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The last value given to each of `size` settings, bit for bit, for setters whose effect is a
// function of the value and of what they set themselves, so that giving a value again changes
// nothing and can be skipped.
template <size_t size>
class GivenValues
{
public:
    GivenValues() noexcept { forget(); }

    // True, and `value` kept as the last one given at `index`, when it differs in any bit from the
    // one kept there or none is kept.
    bool isNew (size_t index, float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));

        if (given[index] == (std::int64_t) bits)
            return false;

        given[index] = (std::int64_t) bits;
        return true;
    }

    // Every value is new again (after what the setters set has been prepared anew).
    void forget() noexcept { given.fill (none); }

private:
    // No float's bits.
    static constexpr std::int64_t none = -1;

    std::array<std::int64_t, size> given {};
};
