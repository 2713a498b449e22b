#include "core/RandomSource.h"
#include "dsp/SoftKneeCompressor.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Makes a compressor forget the levels it has classified, so that it takes the logarithm of every one.
class SoftKneeCompressorTestAccess
{
public:
    static void forgetLevels (SoftKneeCompressor& c)
    {
        for (auto& range : c.levelClassRanges)
            range = {};
    }
};

namespace
{
struct Settings
{
    double thresholdDb, ratio, kneeDb, floorDb;
    int expanderMode, detectorMode;
    double attackMs = 0.01, releaseMs = 0.05;
};

void apply (SoftKneeCompressor& c, const Settings& s)
{
    c.thresholdDb = s.thresholdDb;
    c.ratio = s.ratio;
    c.kneeDb = s.kneeDb;
    c.floorDb = s.floorDb;
    c.expanderMode = s.expanderMode;
    c.detectorMode = s.detectorMode;
    c.attackMs = s.attackMs;
    c.releaseMs = s.releaseMs;
    c.update();
}

// What a compressor gives sample by sample for a key and settings that change between blocks.
struct Trace
{
    std::vector<double> output, attackMs, releaseMs;
    std::vector<float> gainDb;
    std::vector<double> roundedLevelDb;
    std::vector<int> levelAbove, floorReached;
};

Trace run (const std::vector<double>& key, const std::vector<int>& blockStarts, const std::vector<Settings>& settings, bool forget)
{
    SoftKneeCompressor c;
    c.prepare ({ 48000.0, 512, 1 });
    c.randomAttack = c.randomRelease = true;
    seedRandomJitter (5);
    Trace t;
    size_t block = 0;

    for (size_t i = 0; i < key.size(); ++i)
    {
        if (block < blockStarts.size() && (size_t) blockStarts[block] == i)
            apply (c, settings[block++]);

        if (forget)
            SoftKneeCompressorTestAccess::forgetLevels (c);

        int floor = -1;
        t.output.push_back (c.processSample (0, key[i], 0.25, floor));
        t.attackMs.push_back (c.currentAttackMs);
        t.releaseMs.push_back (c.currentReleaseMs);
        t.gainDb.push_back (c.lastGainDb);
        t.roundedLevelDb.push_back (c.lastRoundedLevelDb);
        t.levelAbove.push_back (c.levelAbove);
        t.floorReached.push_back (floor);
    }

    return t;
}
} // namespace

TEST (CompressorLevelClass, LevelsTakenWithoutTheirLogarithmGiveWhatTheLogarithmGives)
{
    // Long random stretches of every kind of key: program material, levels about the rounding
    // midpoints, -60 dB, the knee edges and the -100 dB floor (held there, or swept across them by
    // steps of a billionth of a decibel), sweeps across many decibels, silence, huge values and values
    // that are not finite; settings that change, repeat and return, through both laws and both
    // detectors.
    std::mt19937 random (2024);
    std::vector<double> key;
    std::vector<int> blockStarts;
    std::vector<Settings> settings;
    const Settings choices[] = { { -20.0, 4.0, 6.0, 30.0, 0, 0 }, { -20.0, 4.0, 6.0, 30.0, 0, SoftKneeCompressor::rmsMode },
                                 { -40.5, 10.0, 3.0, 12.0, 0, 0 }, { -30.0, 2.0, 10.0, 50.0, SoftKneeCompressor::expanderLaw, 0 },
                                 { -6.0, 1.0, 0.0, 50.0, 0, 0 }, { -0.5, 3.0, 1.0, 20.0, 0, SoftKneeCompressor::rmsMode },
                                 { -20.0, 4.0, 6.0, 30.0, 0, 0, 0.5, 30.0 } };
    auto level = [] (double db) { return std::pow (10.0, db / 20.0); };

    while (key.size() < 200000)
    {
        blockStarts.push_back ((int) key.size());
        const auto& s = choices[std::uniform_int_distribution<int> (0, 6) (random)];
        settings.push_back (s);

        const auto length = std::uniform_int_distribution<int> (50, 3000) (random);
        const auto kind = std::uniform_int_distribution<int> (0, 7) (random);
        const double edges[] = { -60.0, -100.0, s.thresholdDb - s.kneeDb / 2.0, s.thresholdDb + s.kneeDb / 2.0,
                                 std::round (s.thresholdDb) + 0.5, -12.5 };
        const auto edge = edges[std::uniform_int_distribution<int> (0, 5) (random)];
        const auto from = std::uniform_real_distribution<double> (-110.0, 10.0) (random);
        const auto to = std::uniform_real_distribution<double> (-110.0, 10.0) (random);

        for (int i = 0; i < length; ++i)
        {
            const auto sign = i % 2 == 0 ? 1.0 : -1.0;
            double x = 0.0;

            switch (kind)
            {
                case 0: x = std::uniform_real_distribution<double> (-1.0, 1.0) (random); break;
                case 1: x = sign * level (edge + std::uniform_real_distribution<double> (-1.0e-6, 1.0e-6) (random)); break;
                case 2: x = sign * level (from + (to - from) * i / length); break;
                case 3: x = 0.0; break;
                case 4: x = std::uniform_int_distribution<int> (0, 50) (random) == 0 ? 1.0e200 : 0.001 * sign; break;
                case 5:
                case 6: x = sign * level (edge + (from < to ? 2.0e-6 : -2.0e-6) * ((double) i / length - 0.5)); break;
                default: x = std::uniform_int_distribution<int> (0, 20) (random) == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.3 * sign;
            }

            key.push_back (x);
        }
    }

    const auto cached = run (key, blockStarts, settings, false);
    const auto fresh = run (key, blockStarts, settings, true);

    for (size_t i = 0; i < key.size(); ++i)
    {
        ASSERT_TRUE (sameBits (cached.output[i], fresh.output[i])) << "sample " << i;
        ASSERT_EQ (cached.gainDb[i], fresh.gainDb[i]) << "sample " << i;
        ASSERT_EQ (cached.roundedLevelDb[i], fresh.roundedLevelDb[i]) << "sample " << i;
        ASSERT_EQ (cached.levelAbove[i], fresh.levelAbove[i]) << "sample " << i;
        ASSERT_EQ (cached.floorReached[i], fresh.floorReached[i]) << "sample " << i;
        ASSERT_TRUE (sameBits (cached.attackMs[i], fresh.attackMs[i])) << "sample " << i;
        ASSERT_TRUE (sameBits (cached.releaseMs[i], fresh.releaseMs[i])) << "sample " << i;
    }
}
