#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Stand-in for the C runtime's rand/srand with the range and sequence of the platform the sound
// was tuned on (0 to 32767; glibc's much larger RAND_MAX would change the noise). Lock-free, so
// several threads, the audio thread included, may draw from one source.
class RandomSource
{
public:
    static constexpr int maxValue = 32767;

    explicit RandomSource (juce::uint32 initialSeed) noexcept;

    void seed (juce::uint32 newSeed) noexcept;
    void seedFromClock() noexcept;
    int next() noexcept;

    // The one source of the process, seeded from the clock at start-up.
    static RandomSource& shared() noexcept;

private:
    std::atomic<juce::uint32> state;
};

// juce::Random's algorithm and distribution, but lock-free and safe to share between threads;
// the framework's system generator is neither.
class AtomicRandom
{
public:
    explicit AtomicRandom (juce::int64 initialSeed) noexcept;

    void setSeed (juce::int64 newSeed) noexcept;
    int nextInt() noexcept;
    int nextInt (int maxValue) noexcept;

private:
    std::atomic<juce::int64> seed;
};

// x * (k / 10000) / 100 with k uniform in 0 to 9999: a random amount in [0, x / 100).
double randomJitter (double x) noexcept;

// Restarts randomJitter's sequence, so that a run can be repeated.
void seedRandomJitter (juce::int64 newSeed) noexcept;
