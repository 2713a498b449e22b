#include "dsp/SuccessiveGains.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

// One pass with two gains must leave every sample, to the bit, as the two gain calls in turn do, and
// the buffer's cleared mark as they leave it: over gains of 1, +0 and -0 (a clear, whose zeros are
// positive), negative, tiny, huge and non-finite, samples of every sign and kind, cleared buffers and
// lengths from none to beyond one vector.
TEST (SuccessiveGains, LeaveWhatTwoGainCallsLeaveToTheBit)
{
    const std::vector<double> gains { 1.0, 0.0, -0.0, 0.5, -1.0, 1.2589254117941673, 3.0e-310, 1.0e300, inf, -inf, notANumber, 0.999999999 };
    const std::vector<double> samples { 0.3, -0.7, 0.0, -0.0, 1.0e-310, -1.0e300, inf, -inf, notANumber, 1.0, -1.0, 0.125 };
    juce::Random random (406);

    for (const auto first : gains)
        for (const auto second : gains)
            for (const int length : { 0, 1, 3, 16, 33 })
                for (const bool cleared : { false, true })
                    for (const int channels : { 1, 2, 3 })
                    {
                        juce::AudioBuffer<double> merged (channels, length), reference (channels, length);

                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < length; ++i)
                                reference.setSample (c, i, samples[(size_t) random.nextInt ((int) samples.size())]);

                        if (cleared)
                            reference.clear();

                        merged.makeCopyOf (reference, true);
                        applySuccessiveGains (merged, first, second);
                        reference.applyGain (first);
                        reference.applyGain (second);

                        ASSERT_EQ (merged.hasBeenCleared(), reference.hasBeenCleared());

                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < length; ++i)
                                ASSERT_TRUE (sameBits (merged.getSample (c, i), reference.getSample (c, i)))
                                    << "gains " << first << " then " << second << ", channel " << c << ", sample " << i << ": "
                                    << merged.getSample (c, i) << " against " << reference.getSample (c, i);
                    }
}
