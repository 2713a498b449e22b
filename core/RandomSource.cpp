/*
 * Provides two lock-free generators, each a linear congruential sequence held in one atomic word.
 * A draw computes the successor state and publishes it by compare-and-swap, then derives its
 * result from that state. Two file-level instances serve shared() and randomJitter.
 */
#include "core/RandomSource.h"

#include <chrono>
#include <ctime>

static_assert (std::atomic<juce::uint32>::is_always_lock_free, "the random sources must not lock");
static_assert (std::atomic<juce::int64>::is_always_lock_free, "the random sources must not lock");

namespace
{
juce::uint32 clockSeed() noexcept
{
    return (juce::uint32) std::time (nullptr);
}

juce::int64 highResolutionClockSeed() noexcept
{
    return (juce::int64) std::chrono::high_resolution_clock::now().time_since_epoch().count();
}

// Constructed during start-up rather than on first use, so that no thread ever waits on a
// static-initialisation guard.
RandomSource sharedSource { clockSeed() };
// Static objects in other source files must not draw from these while being constructed, as
// initialisation order between files is undefined.
AtomicRandom jitterRandom { highResolutionClockSeed() };
} // namespace

RandomSource::RandomSource (juce::uint32 initialSeed) noexcept : state (initialSeed) {}

void RandomSource::seed (juce::uint32 newSeed) noexcept
{
    state.store (newSeed, std::memory_order_relaxed);
}

void RandomSource::seedFromClock() noexcept
{
    seed (clockSeed());
}

int RandomSource::next() noexcept
{
    auto current = state.load (std::memory_order_relaxed);
    juce::uint32 advanced;

    // A failed exchange reloads current, so each retry advances the newest state, even one just
    // set by seed(). Unsigned wrap-around is part of the sequence: state 1 becomes 2745024, which
    // yields 41.
    do
        advanced = current * 214013u + 2531011u;
    while (! state.compare_exchange_weak (current, advanced, std::memory_order_relaxed));

    return (int) ((advanced >> 16) & (juce::uint32) maxValue);
}

RandomSource& RandomSource::shared() noexcept
{
    return sharedSource;
}

AtomicRandom::AtomicRandom (juce::int64 initialSeed) noexcept : seed (initialSeed) {}

void AtomicRandom::setSeed (juce::int64 newSeed) noexcept
{
    seed.store (newSeed, std::memory_order_relaxed);
}

int AtomicRandom::nextInt() noexcept
{
    auto current = seed.load (std::memory_order_relaxed);
    juce::int64 advanced;

    // The multiplication is unsigned because signed overflow would be undefined; the mask keeps 48
    // bits.
    do
        advanced = (juce::int64) ((((juce::uint64) current * 0x5deece66dULL) + 11) & 0xffffffffffffULL);
    while (! seed.compare_exchange_weak (current, advanced, std::memory_order_relaxed));

    return (int) (advanced >> 16);
}

int AtomicRandom::nextInt (int maxValue) noexcept
{
    jassert (maxValue > 0);
    // Scales the 32 random bits instead of taking a remainder: 0x80000000 with maxValue 10000
    // gives 5000, and the largest draw gives 9999.
    return (int) ((((unsigned int) nextInt()) * (juce::uint64) maxValue) >> 32);
}

double randomJitter (double x) noexcept
{
    const auto k = jitterRandom.nextInt (10000);
    return x * (k / 10000.0) / 100.0;
}

void seedRandomJitter (juce::int64 newSeed) noexcept
{
    jitterRandom.setSeed (newSeed);
}
