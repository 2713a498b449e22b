#include "core/OrderedFloatSum.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The level analysis averages a history of block levels in dB, summed from the oldest in single
// precision; the fast sum must give that serial sum's bits for every kind of history.
namespace
{
float serialSum (float sum, const std::vector<float>& values)
{
    for (const auto v : values)
        sum += v;

    return sum;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

// Histories of every kind the level analysis meets, and the ones that defeat the grid argument.
std::vector<float> history (juce::Random& random, int kind, int length)
{
    std::vector<float> values ((size_t) length);

    for (auto& v : values)
    {
        switch (kind)
        {
            case 0: v = -30.0f + 20.0f * (random.nextFloat() - 0.5f); break;             // program levels
            case 1: v = -120.0f * random.nextFloat(); break;                            // quiet to loud
            case 2: v = random.nextFloat() < 0.1f ? 0.0f : -60.0f * random.nextFloat(); break; // silent blocks
            case 3: v = 12.0f * (random.nextFloat() - 0.3f); break;                    // levels about 0 dB, both signs
            case 4: v = -(float) random.nextInt (64) * 0.125f; break;                  // coarse values: many ties
            case 5: v = -std::ldexp (1.0f + random.nextFloat(), random.nextInt (40) - 20); break; // every scale
            default: v = 1.0e20f * (random.nextFloat() - 0.1f); break;                 // huge, mostly positive
        }
    }

    return values;
}
} // namespace

TEST (OrderedFloatSum, GivesTheSerialSumToTheBit)
{
    juce::Random random (407);

    for (int kind = 0; kind < 7; ++kind)
    {
        for (const auto length : { 0, 1, 15, 16, 17, 47, 445, 4096 })
        {
            for (int trial = 0; trial < 20; ++trial)
            {
                const auto values = history (random, kind, length);
                const auto start = trial % 2 == 0 ? 0.0f : -1000.0f * random.nextFloat();
                const auto expected = serialSum (start, values);

                for (const auto avx2 : { false, orderedFloatSum::canUseAvx2() })
                {
                    const auto actual = orderedFloatSum::add (start, values.data(), length, avx2);
                    ASSERT_EQ (bitsOf (actual), bitsOf (expected)) << "kind " << kind << ", length " << length << ", trial " << trial << ", avx2 " << avx2;
                }
            }
        }
    }
}

TEST (OrderedFloatSum, ValuesThatAreNotFiniteSumAsTheSerialLoop)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto odd : { inf, -inf, nan, std::numeric_limits<float>::max(), -std::numeric_limits<float>::denorm_min() })
    {
        for (const auto place : { 0, 20, 300, 4095 })
        {
            std::vector<float> values (4096, -31.25f);
            values[(size_t) place] = odd;
            const auto expected = serialSum (0.0f, values);

            for (const auto avx2 : { false, orderedFloatSum::canUseAvx2() })
            {
                const auto actual = orderedFloatSum::add (0.0f, values.data(), (int) values.size(), avx2);

                if (std::isnan (expected))
                    EXPECT_TRUE (std::isnan (actual)) << place;
                else
                    EXPECT_EQ (bitsOf (actual), bitsOf (expected)) << odd << " at " << place << ", avx2 " << avx2;
            }
        }
    }
}
