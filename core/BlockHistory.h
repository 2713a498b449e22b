#pragma once

#include <juce_core/juce_core.h>

// Moves a history of per-block values (oldest first) on by one, stores `value` as the newest of its
// first `length` places and returns their mean; places the history does not have count as 0.
template <typename Sum>
Sum pushAndAverage (juce::Array<float>& history, int length, float value)
{
    const auto used = juce::jmin (length, history.size());

    if (used > 0)
    {
        for (int i = 0; i < used - 1; ++i)
            history.set (i, history[i + 1]);

        history.set (used - 1, value);
    }

    Sum sum = 0;

    for (int i = 0; i < used; ++i)
        sum += (Sum) history[i];

    return sum / (Sum) length;
}
