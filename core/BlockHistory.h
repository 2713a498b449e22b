#pragma once

#include <juce_core/juce_core.h>

// A history of per-block values kept as a ring: `oldest` is the place of the oldest of the first
// `length` places. Stores `value` in place of the oldest (the next place becomes the oldest) and
// returns the mean of those places summed from the oldest to the newest, as a history that moves
// every value on by one place would; places the history does not have count as 0. The ring spares
// moving the history, which is long at small block sizes.
template <typename Sum>
Sum pushAndAverage (juce::Array<float>& history, int length, int& oldest, float value)
{
    const auto used = juce::jmin (length, history.size());
    Sum sum = 0;

    if (used > 0)
    {
        if (oldest < 0 || oldest >= used)
            oldest = 0;

        auto* values = history.getRawDataPointer();
        values[oldest] = value;
        oldest = oldest + 1 == used ? 0 : oldest + 1;

        for (int i = oldest; i < used; ++i)
            sum += (Sum) values[i];

        for (int i = 0; i < oldest; ++i)
            sum += (Sum) values[i];
    }

    return sum / (Sum) length;
}
