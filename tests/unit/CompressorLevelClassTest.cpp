#include "core/RandomSource.h"
#include "dsp/SoftKneeCompressor.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

// Makes a compressor forget the levels it has classified and the law it found for its settings, so
// that it classifies every level and finds the law afresh; and classifies a level by the table of
// rounding cells and edges alone.
class SoftKneeCompressorTestAccess
{
public:
    static void forgetLevelsAndLaw (SoftKneeCompressor& c)
    {
        for (auto& range : c.levelClassRanges)
            range = {};

        c.staticLaw = {};
    }

    struct TableClass
    {
        bool found = false;
        double roundedDb = 0.0;
        bool inKnee = false, aboveTimeFloor = false;
    };

    static TableClass classifyByTable (SoftKneeCompressor& c, double level)
    {
        SoftKneeCompressor::LevelClass result;
        const auto found = c.classifyAmongEdges (0, level, result);
        return { found, result.roundedDb, result.inKnee, result.aboveTimeFloor };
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
            SoftKneeCompressorTestAccess::forgetLevelsAndLaw (c);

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
                                 { -20.0, 4.0, 6.0, 30.0, 0, 0, 0.5, 30.0 },
                                 // Each differs from the first in one setting alone.
                                 { -20.0, 4.0, 6.0, 12.0, 0, 0 }, { -20.0, 4.0, 6.0, 30.0, SoftKneeCompressor::expanderLaw, 0 },
                                 { -20.0, 2.0, 6.0, 30.0, 0, 0 }, { -20.0, 4.0, 3.0, 30.0, 0, 0 }, { -25.0, 4.0, 6.0, 30.0, 0, 0 } };
    constexpr int choiceCount = (int) std::size (choices);
    auto level = [] (double db) { return std::pow (10.0, db / 20.0); };

    while (key.size() < 200000)
    {
        blockStarts.push_back ((int) key.size());
        // Every other block the first settings, so that each single change from them is met often.
        const auto& s = choices[settings.size() % 2 == 0 ? 0 : std::uniform_int_distribution<int> (0, choiceCount - 1) (random)];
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

TEST (CompressorLevelClass, TheTableOfCellsAndEdgesGivesWhatTheLogarithmGives)
{
    // Levels at random over the whole range of the cells and beyond, and levels next to every cell's
    // midpoints and to the edges: the table either gives the class the logarithm gives or leaves the
    // level to the logarithm, and it leaves no level well inside a cell and away from the edges.
    struct Case
    {
        double thresholdDb, ratio, kneeDb;
    };

    const Case cases[] = { { -20.0, 4.0, 6.0 }, { -40.5, 10.0, 3.0 }, { -6.0, 1.0, 0.0 }, { 3.0, 2.0, 12.0 }, { -0.5, 3.0, 1.0 } };
    std::mt19937 random (77);

    for (const auto& k : cases)
    {
        SoftKneeCompressor c;
        c.prepare ({ 48000.0, 512, 1 });
        c.thresholdDb = k.thresholdDb;
        c.ratio = k.ratio;
        c.kneeDb = k.kneeDb;
        c.update();

        const auto kneeUsed = k.ratio > 1.0 && k.kneeDb > 0.0;
        const double edges[] = { -60.0, k.thresholdDb - k.kneeDb / 2.0, k.thresholdDb + k.kneeDb / 2.0 };
        int unclassifiedInside = 0;

        for (int i = 0; i < 400000; ++i)
        {
            double db = 0.0;

            switch (i % 4)
            {
                case 0: db = std::uniform_real_distribution<double> (-105.0, 105.0) (random); break;
                case 1: db = std::uniform_int_distribution<int> (-101, 101) (random) + 0.5; break;
                case 2: db = edges[std::uniform_int_distribution<int> (0, 2) (random)]; break;
                default: db = std::uniform_int_distribution<int> (-100, 100) (random) + std::uniform_real_distribution<double> (-0.4, 0.4) (random);
            }

            if (i % 4 == 1 || i % 4 == 2)
                db += std::uniform_real_distribution<double> (-1.0e-7, 1.0e-7) (random);

            const auto level = std::pow (10.0, db / 20.0);
            const auto byTable = SoftKneeCompressorTestAccess::classifyByTable (c, level);
            const auto levelDb = dynamics::levelDb (level);

            if (byTable.found)
            {
                ASSERT_EQ (byTable.roundedDb, std::round (levelDb)) << db;
                ASSERT_EQ (byTable.aboveTimeFloor, levelDb > -60.0) << db;
                ASSERT_EQ (byTable.inKnee, kneeUsed && levelDb > edges[1] && levelDb < edges[2]) << db;
            }
            else if (i % 4 == 3 && std::abs (db) <= 99.0
                     && std::abs (db - edges[0]) > 1.0e-6 && (! kneeUsed || (std::abs (db - edges[1]) > 1.0e-6 && std::abs (db - edges[2]) > 1.0e-6)))
            {
                ++unclassifiedInside;
            }
        }

        EXPECT_EQ (unclassifiedInside, 0) << k.thresholdDb;
    }
}

TEST (CompressorLevelClass, ASettingChangedAloneBetweenRunsActsAsIfTheLawWereFoundAfresh)
{
    // A key sweeping up across the knee, the threshold and the floor, and back down, under settings of
    // which one changes between runs.
    struct Case
    {
        const char* what;
        Settings changed;
    };

    const Settings before { -20.0, 4.0, 6.0, 30.0, 0, 0 };
    const Case cases[] = {
        { "threshold", { -26.0, 4.0, 6.0, 30.0, 0, 0 } },
        { "ratio", { -20.0, 8.0, 6.0, 30.0, 0, 0 } },
        { "knee", { -20.0, 4.0, 12.0, 30.0, 0, 0 } },
        { "floor", { -20.0, 4.0, 6.0, 6.0, 0, 0 } },
        { "law", { -20.0, 4.0, 6.0, 30.0, SoftKneeCompressor::expanderLaw, 0 } },
    };

    std::vector<double> key;

    for (int i = 0; i < 4000; ++i)
        key.push_back ((i % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, (-50.0 + 60.0 * (i < 2000 ? i : 4000 - i) / 2000.0) / 20.0));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto cached = run (key, { 0, 1 }, { before, c.changed }, false);
        const auto fresh = run (key, { 0, 1 }, { before, c.changed }, true);

        for (size_t i = 0; i < key.size(); ++i)
        {
            ASSERT_TRUE (sameBits (cached.output[i], fresh.output[i])) << "sample " << i;
            ASSERT_EQ (cached.floorReached[i], fresh.floorReached[i]) << "sample " << i;
        }
    }
}
