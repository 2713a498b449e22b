#include "core/LevelHistory.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

// The level analysis averages the last block levels in dB, summed from the oldest in single
// precision; the history's counted groups must give that serial sum's bits after every push.
namespace
{
// The history as the analysis describes it: the oldest value leaves, the new one is appended, and
// the values are added one after another.
class SerialHistory
{
public:
    explicit SerialHistory (int length) : values ((size_t) length, 0.0f) {}

    float pushAndAverage (float value)
    {
        values.pop_front();
        values.push_back (value);
        float sum = 0.0f;

        for (const auto v : values)
            sum += v;

        return sum / (float) values.size();
    }

    void clear() { std::fill (values.begin(), values.end(), 0.0f); }

private:
    std::deque<float> values;
};

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

// Block levels of every kind the analysis meets, and the ones that defeat the grid argument.
float level (juce::Random& random, int kind)
{
    const auto r = random.nextFloat();

    switch (kind)
    {
        case 0: return -15.0f + 20.0f * (r - 0.5f);                                  // program levels
        case 1: return r < 0.2f ? -100.0f : -60.0f * r;                              // silence between notes
        case 2: return -100.0f;                                                      // digital silence
        case 3: return 12.0f * (r - 0.3f);                                           // about 0 dB, both signs
        case 4: return -(float) random.nextInt (64) * 0.125f;                        // coarse values: many ties
        case 5: return -std::ldexp (1.0f + r, random.nextInt (40) - 20);             // every scale
        case 6: return r < 0.01f ? std::numeric_limits<float>::infinity() : -20.0f * r; // a level that overflowed
        case 7: return r < 0.01f ? std::numeric_limits<float>::quiet_NaN() : -20.0f * r;
        case 8: return r < 0.5f ? -0.0f : (r < 0.75f ? 1.0e-40f : -1.0e-40f);        // signed zeros, subnormals
        default: return 1.0e20f * (r - 0.1f);                                        // huge, mostly positive
    }
}
} // namespace

TEST (LevelHistory, GivesTheSerialSumsMeanToTheBitAfterEveryPush)
{
    juce::Random random (407);

    for (const auto length : { 1, 9, 15, 16, 17, 147, 445, 4096 })
    {
        for (int kind = 0; kind < 10; ++kind)
        {
            LevelHistory history;
            history.reset (length);
            SerialHistory serial (length);
            const auto pushes = 3 * length + 600;

            for (int i = 0; i < pushes; ++i)
            {
                // A kind of its own for a while, then mixed with program levels, as a signal changes.
                const auto value = level (random, i < pushes / 2 || random.nextBool() ? kind : 0);
                const auto expected = serial.pushAndAverage (value);
                const auto actual = history.pushAndAverage (value);

                if (bitsOf (actual) != bitsOf (expected))
                {
                    ADD_FAILURE() << "length " << length << ", kind " << kind << ", push " << i << ": " << actual
                                  << " instead of " << expected;
                    break;
                }
            }
        }
    }
}

TEST (LevelHistory, ClearedHistoryAveragesFromZeros)
{
    juce::Random random (18);
    LevelHistory history;
    history.reset (4096);
    SerialHistory serial (4096);

    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 5000 + 777 * round; ++i)
        {
            const auto value = level (random, 0);
            ASSERT_EQ (bitsOf (history.pushAndAverage (value)), bitsOf (serial.pushAndAverage (value))) << round << ", " << i;
        }

        history.clear();
        serial.clear();
        ASSERT_EQ (bitsOf (history.pushAndAverage (-3.0f)), bitsOf (serial.pushAndAverage (-3.0f)));
    }
}

TEST (LevelHistory, EmptyHistoryAveragesToZero)
{
    LevelHistory history;
    EXPECT_TRUE (history.isEmpty());
    EXPECT_EQ (history.pushAndAverage (-10.0f), 0.0f);

    history.reset (0);
    EXPECT_TRUE (history.isEmpty());
    EXPECT_EQ (history.pushAndAverage (-10.0f), 0.0f);
}
