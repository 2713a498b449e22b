/*
 * Checks where the documents folders are looked up and how the random generators behave. The
 * folder tests move the documents root to a temporary place and compare paths. The generator tests
 * compare against a fixed sequence, a second generator with the same seed, or JUCE's own
 * generator. For the threaded tests drawConcurrently shares one generator among several threads
 * and sorts what they drew, so the caller must sort its single-threaded values as well.
 */
#include "core/DocumentsFolder.h"
#include "core/RandomSource.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
TEST (DocumentsFolder, FoldersLieUnderTheRootNamedByTheVariable)
{
    TemporaryDocumentsRoot root;
    const auto product = root.folder.getChildFile ("Quorvane").getChildFile ("K407 VRX Tape");

    EXPECT_EQ (getDocumentsRoot(), root.folder);
    EXPECT_EQ (getPresetsFolder(), product.getChildFile ("Presets"));
    EXPECT_EQ (getUserGuidesFolder(), product.getChildFile ("User Guides"));
    // Asking for the paths must not create the folders.
    EXPECT_FALSE (product.exists());
}

#if JUCE_LINUX
TEST (DocumentsFolder, VariableThatIsNotAnAbsolutePathLeavesTheUsersDocumentsFolder)
{
    TemporaryDocumentsRoot root;
    const auto userDocuments = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // An empty value and a relative path are both passed over in favour of the user's own folder.
    for (const auto* value : { "", "relative/documents" })
    {
        root.point (value);
        EXPECT_EQ (getDocumentsRoot(), userDocuments) << value;
    }
}
#endif

template <typename Draw>
std::vector<int> drawMany (int count, Draw&& draw)
{
    std::vector<int> values ((size_t) count);
    // The callable is copied here, but the lambdas capture their generator by reference, so the
    // copy still advances the caller's generator.
    std::generate (values.begin(), values.end(), draw);
    return values;
}

// Draws from several threads at once; a lost or repeated update would change the multiset of
// values against one thread drawing the same number.
template <typename Draw>
std::vector<int> drawConcurrently (int threads, int perThread, Draw&& draw)
{
    // Sized before a thread starts, so the references handed to the workers stay valid and no two
    // threads write to the same vector.
    std::vector<std::vector<int>> perThreadValues ((size_t) threads);
    std::vector<std::thread> workers;

    for (auto& values : perThreadValues)
        workers.emplace_back ([&values, perThread, &draw] { values = drawMany (perThread, draw); });

    for (auto& worker : workers)
        worker.join();

    std::vector<int> all;
    for (const auto& values : perThreadValues)
        all.insert (all.end(), values.begin(), values.end());

    std::sort (all.begin(), all.end());
    return all;
}

TEST (RandomSource, FollowsTheClassicRuntimeSequenceForASeed)
{
    // The classic step is state * 214013 + 2531011, returning bits 16 to 30: seed 1 gives 2745024,
    // and 2745024 >> 16 is 41.
    RandomSource source { 1 };
    EXPECT_EQ (drawMany (10, [&] { return source.next(); }),
               (std::vector<int> { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464 }));
}

TEST (RandomSource, ReseedingRepeatsTheSequence)
{
    auto& source = RandomSource::shared();

    for (const juce::uint32 seed : { 0u, 7u, 0xffffffffu })
    {
        source.seed (seed);
        const auto first = drawMany (100, [&] { return source.next(); });
        source.seed (seed);
        EXPECT_EQ (drawMany (100, [&] { return source.next(); }), first) << seed;
    }
}

TEST (RandomSource, ValuesSpanZeroTo32767)
{
    RandomSource source { 12345 };
    // A million draws over 32768 values is about 30 for each value, so both ends should turn up.
    const auto values = drawMany (1000000, [&] { return source.next(); });

    EXPECT_EQ (*std::min_element (values.begin(), values.end()), 0);
    EXPECT_EQ (*std::max_element (values.begin(), values.end()), RandomSource::maxValue);
    EXPECT_EQ (RandomSource::maxValue, 32767);
}

TEST (RandomSource, ThreadsDrawingTogetherLoseNoStep)
{
    RandomSource shared { 99 }, single { 99 };
    auto expected = drawMany (4 * 20000, [&] { return single.next(); });
    std::sort (expected.begin(), expected.end());

    EXPECT_EQ (drawConcurrently (4, 20000, [&] { return shared.next(); }), expected);
}

TEST (AtomicRandom, MatchesTheFrameworksGeneratorForAnySeed)
{
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1, (juce::int64) -7, (juce::int64) 0x123456789abLL })
    {
        AtomicRandom ours { seed };
        juce::Random theirs { seed };

        // Alternating the bounded and the full-range call also shows that both advance the state
        // as the framework's do; one extra step would upset the next pair.
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_EQ (ours.nextInt (10000), theirs.nextInt (10000)) << seed;
            ASSERT_EQ (ours.nextInt(), theirs.nextInt()) << seed;
        }
    }
}

TEST (AtomicRandom, ThreadsDrawingTogetherLoseNoStep)
{
    AtomicRandom shared { 5 }, single { 5 };
    auto expected = drawMany (4 * 20000, [&] { return single.nextInt (10000); });
    std::sort (expected.begin(), expected.end());

    EXPECT_EQ (drawConcurrently (4, 20000, [&] { return shared.nextInt (10000); }), expected);
}

TEST (RandomJitter, IsTheFrameworksUniformStepScaledToAHundredthOfItsArgument)
{
    for (const juce::int64 seed : { (juce::int64) 3, (juce::int64) 2024 })
    {
        seedRandomJitter (seed);
        juce::Random reference { seed };

        // Each call must draw exactly once to stay level with the reference. A draw of 2500 with x
        // = 100 gives 100 * 0.25 / 100 = 0.25.
        for (const double x : { 100.0, 9.99, 0.01, -4.0 })
            EXPECT_EQ (randomJitter (x), x * (reference.nextInt (10000) / 10000.0) / 100.0) << x;
    }
}

TEST (RandomJitter, OfAHundredStaysBelowOne)
{
    seedRandomJitter (77);
    double lowest = 1.0, highest = 0.0;

    for (int i = 0; i < 200000; ++i)
    {
        const auto value = randomJitter (100.0);
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }

    // The largest draw, 9999, gives 0.9999, so the result comes near one without reaching it.
    EXPECT_GE (lowest, 0.0);
    EXPECT_LT (highest, 1.0);
    EXPECT_GT (highest, 0.999);
}
} // namespace
