/*
 * Checks sample-rate conversion at three levels: the bare converter, the engine that picks a
 * conversion from mode and rate, and the whole tape machine with its converters on. The signal is
 * a sine that runs on from block to block, and the output is compared with the same sine evaluated
 * at a shifted time, so a wrong delay shows up as a wrong sample value. Converted signals are
 * compared within a tolerance once the filters have settled, dry signals for exact equality. The
 * objects keep history between blocks, so blocks must be fed in order with a position that
 * advances by their length.
 */
#include "dsp/OversamplingEngine.h"
#include "dsp/RateConverter.h"
#include "dsp/TapeMachine.h"
#include "support/AllocationCounter.h"
#include "support/TapeMachineTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The framework's half-band filters at maximum quality delay by 49 (one stage), 59.5 (two) and
// 64.25 (three) base-rate samples; a resampler pass by 19.75.
constexpr double oneStageDelay = 49.0, twoStageDelay = 59.5, threeStageDelay = 64.25, resamplerDelay = 19.75;

// Channel c carries a sine of its own frequency (1 to 1.75 kHz) and amplitude, so that a fraction
// of a sample of delay shows and channels cannot be mistaken for each other. The filters' pass-band
// ripple stays below 0.1 % of it (three half-band stages), a quarter sample of delay makes 1.6 %.
double tone (int c, double n, double rate)
{
    // The position is a double so that a fractional delay can be evaluated directly. Channel 0
    // gives 0.5 at 1000 Hz, channel 1 gives 0.4 at 1250 Hz and channel 3 gives 0.2 at 1750 Hz. A
    // sixth channel would have almost no amplitude, so the formula suits the four channels used at
    // most here.
    return (0.5 - 0.1 * c) * std::sin (2.0 * pi * 1000.0 * (1.0 + 0.25 * c) * n / rate);
}

// `start` is the position in the whole signal, not in a block, so blocks built with consecutive
// starts join without a jump.
juce::AudioBuffer<double> toneBlock (int channels, long start, int n, double rate)
{
    juce::AudioBuffer<double> block (channels, n);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            block.setSample (c, i, tone (c, (double) (start + i), rate));

    return block;
}

// The tone delayed by `delay` samples (silence before it starts).
double delayedTone (int c, long n, double delay, double rate)
{
    // With a delay of 19.75, sample 19 is still silent and sample 20 is the tone at 0.25, which is
    // why the comparison is made before the subtraction is used.
    return (double) n < delay ? 0.0 : tone (c, (double) n - delay, rate);
}
} // namespace

//==================================================================================================
TEST (OversamplingEngine, ChoiceFollowsModeAndRate)
{
    // The index counts half-band stages and is 0 both for the resampler and for no conversion; the
    // latency tells these two apart (20 against 0). Latencies are whole numbers near the real
    // delay: 19.75 gives 20, 64.25 gives 64 and 59.5 gives 59.
    struct Case { bool enabled; int mode; double rate; int index, latency; };

    // Mode 2 takes fewer stages as the rate rises: 8 times 48 kHz, 4 times 96 kHz and 2 times 192
    // kHz all make 384 kHz. Mode 1 stays at one stage. Modes outside 0 to 2 convert nothing and
    // report no latency, just like a disabled engine.
    for (const auto& c : { Case { true, 2, 32000.0, 3, 64 }, Case { true, 2, 44100.0, 3, 64 }, Case { true, 2, 48000.0, 3, 64 },
                           Case { true, 2, 88200.0, 2, 59 }, Case { true, 2, 96000.0, 2, 59 }, Case { true, 2, 176400.0, 1, 49 },
                           Case { true, 2, 192000.0, 1, 49 }, Case { true, 1, 96000.0, 1, 49 }, Case { true, 0, 44100.0, 0, 20 },
                           Case { true, 3, 44100.0, 0, 0 }, Case { true, -1, 44100.0, 0, 0 }, Case { false, 0, 44100.0, 0, 0 },
                           Case { false, 1, 44100.0, 0, 0 }, Case { false, 2, 44100.0, 0, 0 } })
    {
        OversamplingEngine engine;
        EXPECT_FALSE (engine.isEnabled());
        engine.prepare ({ c.rate, 256, 2 });
        // Mode and switch are set after prepare(), so the choice has to follow them without a
        // second preparation.
        engine.setMode (c.mode);
        engine.setEnabled (c.enabled);

        EXPECT_EQ (engine.isEnabled(), c.enabled);
        EXPECT_EQ (engine.getOversamplingIndex(), c.index) << "mode " << c.mode << " at " << c.rate << ", enabled " << c.enabled;
        EXPECT_EQ (engine.getLatencySamples(), c.latency) << "mode " << c.mode << " at " << c.rate << ", enabled " << c.enabled;
    }
}

TEST (OversamplingEngine, RaisedStepLagsByTheLatencyAndTheDryLinesFollowIt)
{
    // The step halves the raised block; the converted result is the halved input delayed by the
    // conversion's own (fractional) delay, while each dry line delays by exactly the whole-sample
    // latency, so dry and converted signals stay within a sample of each other.
    struct Case { bool enabled; int mode; double rate; int factor; double delay; };

    for (const auto& c : { Case { true, 1, 44100.0, 2, oneStageDelay }, Case { true, 2, 44100.0, 8, threeStageDelay },
                           Case { true, 2, 96000.0, 4, twoStageDelay }, Case { true, 0, 44100.0, 2, resamplerDelay },
                           Case { false, 2, 44100.0, 1, 0.0 }, Case { true, 5, 44100.0, 1, 0.0 } })
    {
        OversamplingEngine engine;
        engine.prepare ({ c.rate, 256, 2 });
        engine.setMode (c.mode);
        engine.setEnabled (c.enabled);
        const auto latency = engine.getLatencySamples();
        // Guards the table itself: 59.5 against a latency of 59 is half a sample apart, and a
        // whole sample or more would break the promise that dry and converted signals stay
        // together.
        ASSERT_LT (std::abs (c.delay - latency), 1.0) << "mode " << c.mode;

        size_t raisedChannels = 0, raisedSamples = 0;
        // Works in place and notes the size it was given. The step runs even when nothing is
        // converted; it then sees the block at its own length (factor 1).
        const OversamplingEngine::Callback halve = [&] (juce::dsp::AudioBlock<double>& block)
        {
            raisedChannels = block.getNumChannels();
            raisedSamples = block.getNumSamples();
            block.multiplyBy (0.5);
        };

        long position = 0;

        // Uneven lengths, down to a single sample, show that filters and dry lines carry their
        // history across block borders. They add up to 1024 samples and stay within the prepared
        // 256.
        for (const int n : { 256, 100, 1, 155, 256, 256 })
        {
            auto block = toneBlock (2, position, n, c.rate);
            // The copies must be taken before the conversion overwrites the block. The second one
            // is inverted and goes through another dry line, so two lines sharing memory would
            // show as a wrong sign.
            auto dry = block;
            auto otherDry = block;
            otherDry.applyGain (-1.0);

            engine.processOversampled (block, halve);
            engine.delayDry (0, dry);
            engine.delayDry (2, otherDry);
            EXPECT_EQ (raisedChannels, 2u);
            EXPECT_EQ (raisedSamples, (size_t) (c.factor * n)) << "mode " << c.mode;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto at = position + i;
                    // Exact equality is possible because a whole-sample delay returns stored
                    // input, and position minus latency gives the sine the same argument as when
                    // the input was made.
                    ASSERT_EQ (dry.getSample (ch, i), delayedTone (ch, at, latency, c.rate)) << "mode " << c.mode << ", sample " << at;
                    ASSERT_EQ (otherDry.getSample (ch, i), -delayedTone (ch, at, latency, c.rate)) << "mode " << c.mode << ", sample " << at;

                    // The tone starts abruptly and makes the filters ring; by sample 200 the
                    // longest delay, 64.25, is well past.
                    if (at >= 200)
                    {
                        // On channel 0 the halved tone has amplitude 0.25, so a quarter sample of
                        // error at 96 kHz would amount to about 0.004, eight times this tolerance.
                        ASSERT_NEAR (block.getSample (ch, i), 0.5 * delayedTone (ch, at, c.delay, c.rate), 5.0e-4)
                            << "mode " << c.mode << " at " << c.rate << ", channel " << ch << ", sample " << at;
                    }
                }

            position += n;
        }
    }
}

TEST (OversamplingEngine, StepWithoutCallbackIsTheConversionAlone)
{
    OversamplingEngine engine;
    engine.prepare ({ 44100.0, 512, 1 });
    // No mode is set here: the expected delay of 49 samples means that an engine starts out with
    // one half-band stage.
    engine.setEnabled (true);
    auto block = toneBlock (1, 0, 512, 44100.0);
    // An empty callback has to be passed over, not called, while the block is still raised and
    // lowered and comes back at full level.
    engine.processOversampled (block, {});

    for (int i = 200; i < 512; ++i)
        ASSERT_NEAR (block.getSample (0, i), delayedTone (0, i, oneStageDelay, 44100.0), 1.0e-3) << i;

    // Dry lines beyond the three leave the block alone.
    auto untouched = toneBlock (1, 0, 64, 44100.0);
    engine.delayDry (3, untouched);
    EXPECT_EQ (untouched.getSample (0, 10), tone (0, 10.0, 44100.0));
}

//==================================================================================================
TEST (RateConverter, EveryPathConvertsEveryChannelOfThePreparedCount)
{
    // The same converter prepared for one, four and then two channels: its oversamplers follow
    // the count, and each path returns every channel delayed by the path's own delay.
    struct Path { RatePath path; int factor, latency; double delay; };

    // The second member of the path is the number of half-band stages, each doubling the rate, so
    // 3 gives a factor of 8. The first member selects the resampler, which doubles the rate with a
    // stage count of 0.
    const std::vector<Path> paths { { { false, 0 }, 1, 0, 0.0 }, { { false, 1 }, 2, 49, oneStageDelay },
                                    { { false, 2 }, 4, 59, twoStageDelay }, { { false, 3 }, 8, 64, threeStageDelay },
                                    { { true, 0 }, 2, 20, resamplerDelay } };

    RateConverter converter;

    // Going up to four channels and back to two covers both growing and shrinking on a converter
    // that is already prepared.
    for (const int channels : { 1, 4, 2 })
    {
        converter.prepare ({ 48000.0, 128, (juce::uint32) channels });

        for (const auto& p : paths)
        {
            // Each path starts the tone at position 0 again, so the history left by the path
            // before it has to go first.
            converter.reset();
            EXPECT_EQ (converter.getLatencySamples (p.path), p.latency);

            for (long position = 0; position < 512; position += 128)
            {
                auto block = toneBlock (channels, position, 128, 48000.0);
                const auto raised = converter.raise (block, p.path);
                ASSERT_EQ (raised.getNumChannels(), (size_t) channels);
                ASSERT_EQ (raised.getNumSamples(), (size_t) (128 * p.factor));
                // lower() is handed no raised samples, just the base-rate block and the path, so
                // it has to follow raise() on the same converter with the same path.
                converter.lower (block, p.path);

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 128; ++i)
                    {
                        // Skips the first block entirely and the second up to its sample 72 (128 +
                        // 72 = 200).
                        if (position + i >= 200)
                        {
                            ASSERT_NEAR (block.getSample (ch, i), delayedTone (ch, position + i, p.delay, 48000.0), 1.0e-3)
                                << channels << " channels, factor " << p.factor << ", channel " << ch << ", sample " << position + i;
                        }
                    }
            }
        }
    }
}

TEST (RateConverter, ChannelsAndSamplesBeyondThePreparationAreLeftAlone)
{
    RateConverter converter;
    converter.prepare ({ 44100.0, 64, 2 });

    struct Case { RatePath path; size_t factor; };

    for (const auto& [path, factor] : { Case { { false, 0 }, 1 }, Case { { false, 3 }, 8 }, Case { { true, 0 }, 2 } })
    {
        // Fewer channels than prepared: only those are raised.
        auto mono = toneBlock (1, 0, 64, 44100.0);
        EXPECT_EQ (converter.raise (mono, path).getNumChannels(), 1u);
        converter.lower (mono, path);

        // Exceeds the preparation in both directions: three channels against two, and 100 samples
        // against 64. The raised block is cut to the prepared size, for example 64 * 8 = 512
        // samples with three stages.
        auto block = toneBlock (3, 0, 100, 44100.0);
        const auto input = block;
        const auto raised = converter.raise (block, path);
        EXPECT_EQ (raised.getNumChannels(), 2u);
        EXPECT_EQ (raised.getNumSamples(), 64 * factor);
        converter.lower (block, path);

        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (block.getSample (2, i), input.getSample (2, i)) << i;

        // The converted channels keep their input from sample 64 on; the third channel, checked
        // above, keeps all of it.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 64; i < 100; ++i)
                ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i)) << ch << ", " << i;

        // An empty block is valid input: it raises to nothing, and lower() must cope with it as
        // well.
        juce::AudioBuffer<double> empty (2, 0);
        EXPECT_EQ (converter.raise (empty, path).getNumSamples(), 0u);
        converter.lower (empty, path);
    }
}

//==================================================================================================
namespace
{

// Each chunk refers to the output's own memory, so the engine replaces the tone in place. Chunks
// hold at most 512 samples, the size the engines are prepared for below.
juce::AudioBuffer<double> render (TapeMachine& engine, int channels, int samples, double rate)
{
    auto output = toneBlock (channels, 0, samples, rate);

    for (int start = 0; start < samples; start += 512)
    {
        juce::AudioBuffer<double> chunk (output.getArrayOfWritePointers(), channels, start, juce::jmin (512, samples - start));
        engine.process (chunk);
    }

    return output;
}
} // namespace

TEST (TapeMachineConverters, DryPathWaitsForTheConvertedStages)
{
    // The engine's own converters: both drive stages run converted, so the processed path lags by
    // two passes, and the dry path by the whole-sample latency the converters report.
    struct Case { double rate; float kind; int latency; double processedDelay; };

    // The neutral engine still applies 0.1 dB, a factor of about 1.0116, to the processed path;
    // the dry path is compared without it.
    const auto neutralGain = (double) std::pow (10.0f, 0.1f / 20.0f);

    // The reported latency is twice the rounded one of a single pass, so it can drift further from
    // the real delay: 118 against 119 for two stages, 40 against 39.5 for the resampler.
    for (const auto& c : { Case { 44100.0, 0.0f, 40, 2 * resamplerDelay }, Case { 44100.0, 1.0f, 98, 2 * oneStageDelay },
                           Case { 44100.0, 2.0f, 128, 2 * threeStageDelay }, Case { 96000.0, 2.0f, 118, 2 * twoStageDelay },
                           Case { 192000.0, 2.0f, 98, 2 * oneStageDelay } })
    {
        for (const float dryShare : { 0.0f, 1.0f })
        {
            TapeMachine engine;
            engine.reset();
            engine.prepare ({ c.rate, 512, 2 });
            makeEngineNeutral (engine);
            // Set after makeEngineNeutral(), so that these values have the last word.
            engine.setParameter (engine::dryShare, dryShare);
            engine.setParameter (engine::rateConversionOn, 1.0f);
            engine.setParameter (engine::rateConversionKind, c.kind);
            ASSERT_EQ (engine.getLatencySamples(), c.latency) << "kind " << c.kind << " at " << c.rate;

            const auto output = render (engine, 2, 2048, c.rate);

            // Two passes follow each other, hence twice the settling time of the single
            // conversions above.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 400; i < 2048; ++i)
                {
                    if (dryShare == 1.0f)
                        ASSERT_EQ (output.getSample (ch, i), delayedTone (ch, i, c.latency, c.rate))
                            << "dry, kind " << c.kind << " at " << c.rate << ", sample " << i;
                    else
                        ASSERT_NEAR (output.getSample (ch, i), neutralGain * delayedTone (ch, i, c.processedDelay, c.rate), 2.0e-3)
                            << "processed, kind " << c.kind << " at " << c.rate << ", sample " << i;
                }
        }
    }
}

TEST (TapeMachineConverters, ConvertingDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    OversamplingEngine oversampling;
    oversampling.prepare ({ 48000.0, 256, 2 });
    oversampling.setEnabled (true);
    const OversamplingEngine::Callback halve = [] (juce::dsp::AudioBlock<double>& block) { block.multiplyBy (0.5); };

    TapeMachine engine;
    engine.reset();
    engine.prepare ({ 48000.0, 256, 2 });
    engine.setParameter (engine::rateConversionOn, 1.0f);
    engine.setParameter (engine::inputSaturationMode, 1.0f);
    engine.setParameter (engine::outputSaturationMode, 2.0f);

    // Longer than the prepared 256 samples on purpose; the whole of it goes through the engine at
    // the end of each round.
    auto block = toneBlock (2, 0, 600, 48000.0);

    for (const int mode : { 0, 1, 2 })
    {
        oversampling.setMode (mode);
        engine.setParameter (engine::rateConversionKind, (float) mode);

        // Starts after the mode has been changed, so the count covers processing, including
        // whatever the change still causes there, but not the setters themselves.
        ScopedAllocationCounter allocations;

        for (const int length : { 256, 1, 37, 0 })
        {
            // Refers to existing samples, and JUCE keeps the pointers of so few channels inside
            // the buffer object, so building it does not disturb the count.
            juce::AudioBuffer<double> chunk (block.getArrayOfWritePointers(), 2, 0, length);
            oversampling.processOversampled (chunk, halve);
            oversampling.delayDry (1, chunk);
            engine.process (chunk);
        }

        engine.process (block);
        EXPECT_EQ (allocations.count(), 0) << "mode " << mode;
    }
}
