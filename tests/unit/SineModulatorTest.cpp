/*
 * Drives SineModulator and the JUCE oscillator through one random sequence of prepare, reset,
 * setFrequency and process calls, and requires the same bits from both. Each call must go to both
 * sides with the same arguments, or their phases drift apart and every later block differs.
 */
#include "dsp/SineModulator.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// The framework's oscillator as the modulation unit has always run it: a cleared block, then its sine.
struct FrameworkSine
{
    // No table size is passed, so the oscillator calls std::sin for each sample instead of reading
    // a lookup table.
    FrameworkSine() { osc.initialise ([] (double x) { return std::sin (x); }); }

    void prepare (double rate, size_t maximum)
    {
        osc.prepare ({ rate, (juce::uint32) maximum, 1 });
        buffer.setSize (1, (int) maximum);
    }

    void process (double* out, size_t n)
    {
        // The oscillator adds its sine to the input, so without the clear the last block's samples
        // would be added in.
        auto block = juce::dsp::AudioBlock<double> (buffer).getSubBlock (0, n);
        block.clear();
        osc.process (juce::dsp::ProcessContextReplacing<double> (block));
        std::copy_n (block.getChannelPointer (0), n, out);
    }

    juce::dsp::Oscillator<double> osc;
    juce::AudioBuffer<double> buffer;
};
} // namespace

// Long random runs: block lengths from 1 to the maximum, frequencies that glide, jump, repeat and
// return (0 and Nyquist among them), resets and new preparations at other rates.
TEST (SineModulator, GivesTheBitsOfTheFrameworkOscillator)
{
    constexpr size_t maximum = 64;
    const double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0 };
    // The fixed seed makes a failure come back at the same block and sample.
    std::mt19937 random (18);
    std::uniform_int_distribution<int> pick (0, 99);

    SineModulator modulator;
    FrameworkSine reference;
    std::vector<double> expected (maximum), actual (maximum);
    double rate = rates[0];
    double lastFrequency = 1.88;
    size_t samples = 0;

    modulator.prepare (rate);
    reference.prepare (rate, maximum);

    for (int block = 0; block < 20000; ++block)
    {
        // Of 100 picks, 2 prepare again, 2 reset and 16 set a frequency; the other 80 just go on
        // playing.
        const auto choice = pick (random);

        if (choice < 2)
        {
            rate = rates[(size_t) pick (random) % std::size (rates)];
            modulator.prepare (rate);
            reference.prepare (rate, maximum);
        }
        else if (choice < 4)
        {
            modulator.reset();
            reference.osc.reset();
        }
        else if (choice < 20)
        {
            const auto kind = pick (random);
            const auto frequency = kind < 10 ? 0.0
                                 : kind < 20 ? rate / 2.0
                                 : kind < 40 ? lastFrequency
                                 : 1.88 + (20.0 - 1.88) * pick (random) / 99.0;
            // Force jumps to the frequency at once; otherwise it glides there.
            const auto force = pick (random) < 20;
            lastFrequency = frequency;
            modulator.setFrequency (frequency, force);
            reference.osc.setFrequency (frequency, force);
        }

        EXPECT_TRUE (sameBits (modulator.getFrequency(), reference.osc.getFrequency()));

        // Half the blocks hold 1 to 16 samples, the rest 1 to 64.
        const auto n = (size_t) (pick (random) < 50 ? 1 + pick (random) % 16 : 1 + (size_t) pick (random) % maximum);
        reference.process (expected.data(), n);
        modulator.process (actual.data(), n);
        samples += n;

        for (size_t i = 0; i < n; ++i)
            ASSERT_TRUE (sameBits (expected[i], actual[i]))
                << "block " << block << ", sample " << i << ": " << expected[i] << " != " << actual[i];
    }

    // Blocks average about 18 samples, so 20000 of them give roughly 357000.
    EXPECT_GT (samples, 300000u);
}
