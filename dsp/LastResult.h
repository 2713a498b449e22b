#pragma once

#include <cstring>

// The last argument of a pure function of one value and its result: the same argument (bit for bit)
// given again is answered without computing it again. For per-block conversions whose argument
// often repeats from block to block.
template <typename Argument, typename Result>
class LastResult
{
public:
    template <typename Function>
    Result of (Argument x, Function&& function) noexcept
    {
        if (! known || std::memcmp (&x, &argument, sizeof (Argument)) != 0)
        {
            argument = x;
            result = function (x);
            known = true;
        }

        return result;
    }

private:
    Argument argument {};
    Result result {};
    bool known = false;
};
