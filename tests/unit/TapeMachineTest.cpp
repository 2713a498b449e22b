#include "core/LevelSnapshots.h"
#include "core/RandomSource.h"
#include "dsp/TapeMachine.h"
#include "support/AllocationCounter.h"
#include "support/TapeMachineTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// This must stay above the constants and helpers below, which use it for tone generation,
// frequency measurement and the filter coefficients the tests expect.
constexpr double pi = 3.14159265358979323846;

// The colour stage's compensation with the sine fold at colour drive 0: the processed path's
// gain when every other stage leaves the signal as it is.
const double neutralGainDb = 20.0 * std::log10 ((double) std::pow (10.0f, 0.1f / 20.0f));

// Passed to makeRepeatable so that elapsed time stays at zero and time-based drift cannot differ
// between two runs.
juce::uint32 frozenClock()
{
    return 100000;
}

// The arguments run rate, channels, block, while the ProcessSpec built inside runs rate, block,
// channels. Swapping the last two would still compile, because both are cast to the same integer
// type.
std::unique_ptr<TapeMachine> preparedEngine (double rate = 44100.0, int channels = 2, int block = 512)
{
    auto engine = std::make_unique<TapeMachine>();
    // Reset comes before prepare in the engine set-ups here, and the tests then change values on
    // the prepared engine. Values set earlier do not survive this pair of calls, as the first test
    // checks.
    engine->reset();
    engine->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
    return engine;
}


// Every channel gets the same samples, starting at phase zero. The rate only scales the phase
// step, so it has to match the engine's rate if the tone is to have the stated frequency there.
juce::AudioBuffer<double> sine (int channels, int samples, double frequency, double amplitude, double rate = 44100.0)
{
    juce::AudioBuffer<double> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * std::sin (2.0 * pi * frequency * i / rate));

    return buffer;
}

// Gives uniform noise between -amplitude and +amplitude. One generator fills the first channel
// completely before the next, so channels differ from each other, while the same seed and sizes
// give the same buffer again.
juce::AudioBuffer<double> noise (int channels, int samples, double amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<double> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (random.nextDouble() * 2.0 - 1.0));

    return buffer;
}

// Works on a copy, so the caller can still compare the result with its input. The engine keeps its
// state between blocks and between calls, so rendering twice on one engine continues the same
// signal.
juce::AudioBuffer<double> render (TapeMachine& engine, const juce::AudioBuffer<double>& input, int block = 512)
{
    juce::AudioBuffer<double> output (input);

    for (int start = 0; start < output.getNumSamples(); start += block)
    {
        // The last block takes what is left: 4410 samples in blocks of 512 give eight full blocks
        // and one of 314.
        const auto length = juce::jmin (block, output.getNumSamples() - start);
        // This buffer refers to the output's own memory, so processing the chunk in place writes
        // straight into the result and nothing has to be copied back.
        juce::AudioBuffer<double> chunk (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        engine.process (chunk);
    }

    return output;
}

// Mean power from start to the end of the buffer, in dB relative to an RMS of 1. Start skips the
// settling time and must lie before the end, or the division is by zero. Pure silence gives minus
// infinity, so callers pass signals that have some level.
double rmsDb (const juce::AudioBuffer<double>& buffer, int channel, int start)
{
    double sum = 0.0;

    for (int i = start; i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample (channel, i) * buffer.getSample (channel, i);

    return 10.0 * std::log10 (sum / (buffer.getNumSamples() - start));
}

// The level in dB of one frequency over [start, end), which should hold whole periods.
double toneDb (const juce::AudioBuffer<double>& buffer, int channel, double frequency, int start, int end, double rate = 44100.0)
{
    // One bin of a Fourier transform: turning the signal back by the wanted frequency leaves that
    // component constant, so it adds up while other components with whole periods in the window
    // cancel.
    std::complex<double> sum;

    for (int i = start; i < end; ++i)
        sum += buffer.getSample (channel, i) * std::polar (1.0, -2.0 * pi * frequency * i / rate);

    // A real sine puts half its amplitude into this bin, hence the factor 2: an amplitude of 0.5
    // reads about -6.02 dB. The tiny added term keeps the logarithm finite, so an absent tone
    // reads -600 dB at the lowest.
    return 20.0 * std::log10 (2.0 * std::abs (sum) / (end - start) + 1.0e-30);
}

// Stops at the first NaN or infinity. An empty buffer counts as finite.
bool allFinite (const juce::AudioBuffer<double>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

// A converter that raises by holding every sample twice and lowers by taking every second one, so
// that a stage's gain passes through it exactly; it reports 3 samples per half-band stage and 20 for
// the resampler, and remembers the path it was last asked for.
class HoldConverter : public StageRateConverter
{
public:
    // Room for two samples per input sample at the largest announced block. Raise writes without a
    // bounds check of its own, so a block must not be longer than the size given here.
    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        raised.setSize ((int) spec.numChannels, 2 * (int) spec.maximumBlockSize);
    }

    void reset() noexcept override { raised.clear(); }

    // The figure is only reported: the hold itself delays nothing, so a processed signal stays
    // aligned with the input whatever latency is claimed. That lets the tests tell the delay the
    // engine adds from one the converter would cause.
    int getLatencySamples (RatePath path) const noexcept override { return path.resampler ? 20 : 3 * path.stages; }

    // The factor is two whichever path is asked for; the path is only recorded. The returned block
    // points into the member buffer, so what a stage does to it in place is what lower reads
    // afterwards.
    juce::dsp::AudioBlock<double> raise (const juce::AudioBuffer<double>& block, RatePath path) noexcept override
    {
        lastPath = path;
        ++passes;

        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                raised.setSample (c, 2 * i, block.getSample (c, i));
                raised.setSample (c, 2 * i + 1, block.getSample (c, i));
            }

        // The buffer is sized for the largest block, so the view is cut to the channels and
        // samples in use. Otherwise a stage would also run over stale samples behind a short
        // block.
        return juce::dsp::AudioBlock<double> (raised)
            .getSubsetChannelBlock (0, (size_t) block.getNumChannels())
            .getSubBlock (0, 2 * (size_t) block.getNumSamples());
    }

    // Needs a raise of the same block just before it. Both held copies went through the same gain,
    // so keeping the even one returns the input times that gain: 0.1 becomes 0.1, 0.1, at gain 0.5
    // becomes 0.05, 0.05, and comes back as 0.05.
    void lower (juce::AudioBuffer<double>& block, RatePath) noexcept override
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, raised.getSample (c, 2 * i));
    }

    RatePath lastPath;
    // Counts raises, so a test can tell a converter that was used from one whose recorded path is
    // just the default.
    int passes = 0;

private:
    juce::AudioBuffer<double> raised;
};

// Plain pointers for looking at the two converters after the engine has taken ownership. They are
// valid only while the engine holds them, so read them before it is destroyed or given other
// converters.
struct Converters
{
    HoldConverter* input = nullptr;
    HoldConverter* output = nullptr;
};

Converters attachHoldConverters (TapeMachine& engine)
{
    auto input = std::make_unique<HoldConverter>();
    auto output = std::make_unique<HoldConverter>();
    // The pointers have to be taken before the moves, which leave both unique pointers empty.
    const Converters converters { input.get(), output.get() };
    engine.attachRateConverters (std::move (input), std::move (output));
    return converters;
}

// The low-cut corner is shared by every saturator of the program: each test leaves it as it found it.
class TapeMachineTest : public ::testing::Test
{
protected:
    // The corner is a static atomic, so a value set in one test would otherwise still hold in the
    // next. Saving it here and storing it in TearDown also covers tests that stop early at a
    // failed ASSERT.
    void SetUp() override { savedCorner = K_518::lowCutFrequency.load(); }
    void TearDown() override { K_518::lowCutFrequency.store (savedCorner); }

    float savedCorner = 0.0f;
};
} // namespace

//==================================================================================================
TEST_F (TapeMachineTest, PrepareLoadsTheResetSnapshotWhateverWasSetBefore)
{
    TapeMachine engine;
    TapeMachineTestAccess access (engine);

    // Gives the engine values that differ from the snapshot, so that a value prepare failed to
    // load would show up in the comparison below.
    for (int i = 0; i < engine::numValues; ++i)
        engine.setParameter (i, 3.0f);

    // Processing before the reset gives the engine running state as well as changed values, and
    // both must be gone once it is prepared.
    auto block = noise (2, 512, 0.5);
    engine.process (block);
    engine.reset();
    engine.prepare ({ 48000.0, 256, 2 });

    for (int i = 0; i < engine::numValues; ++i)
    {
        // Some indices have no stored value, so the snapshot entry for them says nothing about the
        // engine.
        if (! TapeEngineValues::isStored (i))
            continue;

        EXPECT_EQ (access.value (i), snapshots::engineReset[(size_t) i]) << "value " << i;
    }

    // The shipped engine: no conversion, the documented compressor and limiters, colour drive 25.
    EXPECT_EQ (engine.getLatencySamples(), 0);
    auto& compressor = access.compressor();
    EXPECT_DOUBLE_EQ (compressor.thresholdDb, 0.0);
    EXPECT_NEAR (compressor.ratio, 4.11, 1.0e-6);
    EXPECT_NEAR (compressor.attackMs, 4.042, 1.0e-4);
    EXPECT_NEAR (compressor.releaseMs, 81.0, 1.0e-4);
    EXPECT_NEAR (compressor.floorDb, 6.0, 1.0e-6);
    EXPECT_NEAR (compressor.kneeDb, 0.04, 1.0e-6);
    EXPECT_NEAR (compressor.timeScale, 388.0f, 1.0e-3f);
    EXPECT_FALSE (compressor.autoAttack);
    EXPECT_TRUE (compressor.autoRelease);
    EXPECT_TRUE (compressor.randomAttack);
    EXPECT_FALSE (compressor.randomRelease);
    EXPECT_EQ (compressor.expanderMode, 0);
    EXPECT_DOUBLE_EQ (access.limiterA().thresholdDb, 0.0);
    EXPECT_DOUBLE_EQ (access.limiterA().releaseMs, 10.0);
    // Colour drive 25 gives a quarter of what drive 100 gives: 0.02 against 0.08 for the cubic and
    // 0.025 against 0.1 for the sine fold. The harmonic drive test relies on the same figures.
    EXPECT_FLOAT_EQ (access.colour().cubic->amount, 0.02f);
    EXPECT_FLOAT_EQ (access.colour().sine->amount, 0.025f);
    EXPECT_FLOAT_EQ (access.inputStage().sine->amount, 0.0f);
    EXPECT_FLOAT_EQ (access.outputStage().sine->amount, 0.0f);
}

TEST_F (TapeMachineTest, IndicesWithoutAValueAndValuesThatAreNotFiniteChangeNothing)
{
    auto engine = preparedEngine();
    TapeMachineTestAccess access (*engine);
    std::vector<float> before;

    for (int i = 0; i < engine::numValues; ++i)
        before.push_back (access.value (i));

    // Mixes indices within the range that carry no value with ones outside it, such as -1 and
    // 1000. The sweep at the end covers every index, so a write landing on a neighbouring value
    // would be caught too.
    for (const int index : { 29, 41, 64, -1, 65, 1000 })
        engine->setParameter (index, 7.0f);

    // A stored NaN could not slip through the final comparison, since NaN is not equal to
    // anything, itself included.
    for (int i = 0; i < engine::numValues; ++i)
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
            engine->setParameter (i, bad);

    for (int i = 0; i < engine::numValues; ++i)
        EXPECT_EQ (access.value (i), before[(size_t) i]) << "value " << i;
}

// The comparison with zero is exact, so even a tiny offset from the saturators or a trace of noise
// fails. One second spans 87 blocks, which gives slow drift time to show.
TEST_F (TapeMachineTest, ShippedSettingsKeepSilenceSilent)
{
    auto engine = preparedEngine();
    juce::AudioBuffer<double> silence (2, 44100);
    silence.clear();
    const auto output = render (*engine, silence);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), 0.0) << c << ", " << i;
}

TEST_F (TapeMachineTest, StageGainsFollowTheirDecibels)
{
    struct Setting { int index; float value; };
    struct Case { std::vector<Setting> settings; double db; };

    // Gains in dB simply add: an input trim of -6 with the neutral 0.1 gives -5.9. Saturation
    // character 1 replaces the neutral gain by -0.3 dB, and an all-dry mix avoids it. Output drive
    // at -200 dB silences the processed half of an even mix, which leaves half the dry signal,
    // about -6.02 dB.
    const std::vector<Case> cases {
        { {}, neutralGainDb },
        { { { engine::inputTrim, -6.0f } }, -6.0 + neutralGainDb },
        { { { engine::inputTrim, -6.0f }, { engine::inputTrimOff, 1.0f } }, neutralGainDb },
        { { { engine::inputDrive, -6.0f } }, -6.0 + neutralGainDb },
        { { { engine::outputDrive, -3.0f } }, -3.0 + neutralGainDb },
        { { { engine::outputGain, 2.0f } }, 2.0 + neutralGainDb },
        { { { engine::outputGain, 2.0f }, { engine::gainBeforeMix, 1.0f } }, 2.0 + neutralGainDb },
        { { { engine::outputTrim, 1.9f } }, 1.9 + neutralGainDb },
        { { { engine::saturationCharacter, 1.0f } }, -0.3 },
        { { { engine::dryShare, 1.0f } }, 0.0 },
        { { { engine::dryShare, 0.5f }, { engine::outputDrive, -200.0f } }, 20.0 * std::log10 (0.5) },
    };

    const auto input = sine (2, 8820, 1000.0, 0.1);

    for (size_t k = 0; k < cases.size(); ++k)
    {
        // A new engine for each case, so that no setting or filter state carries over from the one
        // before.
        auto engine = preparedEngine();
        makeEngineNeutral (*engine);

        for (const auto& s : cases[k].settings)
            engine->setParameter (s.index, s.value);

        const auto output = render (*engine, input);

        // Both levels skip the first 4410 samples, a tenth of a second, so the start-up of the
        // filters does not count. Measuring the difference makes the tone's own level cancel out.
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (rmsDb (output, c, 4410) - rmsDb (input, c, 4410), cases[k].db, 1.0e-3) << "case " << k << ", channel " << c;
    }
}

// Compares sample by sample rather than by RMS, because an RMS level cannot tell a signal from its
// inverse.
TEST_F (TapeMachineTest, PolarityValuesInvertTheirPath)
{
    // With a half-dry mix, the processed path's polarity decides whether dry and processed add up
    // or nearly cancel; the output polarity inverts whatever the mix gives.
    const auto input = noise (2, 4410, 0.1);
    // About 1.0116. Dry and processed therefore add up to a factor of about 1.0058 and, with the
    // processed side inverted, cancel to about -0.0058. The output polarity flips the sign of
    // either.
    const auto gain = std::pow (10.0, neutralGainDb / 20.0);

    struct Case { float processed, output; double factor; };

    for (const auto& c : { Case { 0, 0, (gain + 1.0) / 2.0 }, Case { 1, 0, (1.0 - gain) / 2.0 },
                           Case { 0, 1, -(gain + 1.0) / 2.0 }, Case { 1, 1, (gain - 1.0) / 2.0 } })
    {
        auto engine = preparedEngine();
        makeEngineNeutral (*engine);
        engine->setParameter (engine::dryShare, 0.5f);
        engine->setParameter (engine::processedPolarity, c.processed);
        engine->setParameter (engine::outputPolarity, c.output);
        const auto output = render (*engine, input);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (ch, i), c.factor * input.getSample (ch, i), 1.0e-7)
                    << "processed " << c.processed << ", output " << c.output << ", sample " << i;
    }
}

// Latency counts both converters: kind 1 gives 2 x 3 = 6, kind 2 gives 2 x 9 = 18 and kind 0 gives
// 2 x 20 = 40, while kind 3 converts nothing. At 0.3 the two figures part: the latency is still
// reported, but the dry side is not delayed.
TEST_F (TapeMachineTest, DryPathWaitsForTheWholeConversionLatency)
{
    // With an all-dry mix the output is the dry side: the input, delayed only when conversion is
    // on above 0.5. The hold converter reports 3 samples per half-band stage and 20 for the
    // resampler, per stage; at 44.1 kHz "stages by rate" means three stages.
    struct Case { float on, kind; int latency, lag; };

    const auto input = noise (2, 2048, 0.5);

    for (const auto& c : { Case { 0.0f, 1.0f, 0, 0 }, Case { 1.0f, 1.0f, 6, 6 }, Case { 1.0f, 2.0f, 18, 18 },
                           Case { 1.0f, 0.0f, 40, 40 }, Case { 0.3f, 0.0f, 40, 0 }, Case { 1.0f, 3.0f, 0, 0 } })
    {
        TapeMachine engine;
        attachHoldConverters (engine);
        engine.reset();
        engine.prepare ({ 44100.0, 512, 2 });
        makeEngineNeutral (engine);
        engine.setParameter (engine::dryShare, 1.0f);
        // Conversion is first switched on with kind 1, so the engine already stands at 6 samples
        // when the case's own values arrive. The cases that expect 0 then prove that the latency
        // is taken back, not just never set.
        engine.setParameter (engine::rateConversionOn, 1.0f);
        engine.setParameter (engine::rateConversionKind, 1.0f);
        engine.setParameter (engine::rateConversionOn, c.on);
        engine.setParameter (engine::rateConversionKind, c.kind);
        EXPECT_EQ (engine.getLatencySamples(), c.latency) << "on " << c.on << ", kind " << c.kind;

        // Blocks of 300 do not match the prepared 512 and end in a shorter one, so the delay line
        // has to carry samples across uneven block borders.
        const auto output = render (engine, input, 300);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), i < c.lag ? 0.0 : input.getSample (ch, i - c.lag))
                    << "on " << c.on << ", kind " << c.kind << ", channel " << ch << ", sample " << i;
    }
}

// Kind 2 picks the stages from the host rate: three up to 48 kHz, two at 88.2 and 96 kHz, one at
// 192 kHz.
TEST_F (TapeMachineTest, ConversionRunsBothStagesThroughTheChosenPath)
{
    // The drives keep their gain whichever way the stages run; the converters are asked for the
    // resampler, one stage, or the stages the rate calls for.
    struct Case { double rate; float kind; bool resampler; int stages; };

    // The same samples serve each rate, so the tone is 1 kHz only at 44.1 kHz. That does no harm
    // here, since the gain under test does not depend on frequency.
    const auto input = sine (2, 9600, 1000.0, 0.1);

    for (const auto& c : { Case { 44100.0, 0.0f, true, 0 }, Case { 44100.0, 1.0f, false, 1 }, Case { 48000.0, 2.0f, false, 3 },
                           Case { 88200.0, 2.0f, false, 2 }, Case { 96000.0, 2.0f, false, 2 }, Case { 192000.0, 2.0f, false, 1 },
                           Case { 22050.0, 2.0f, false, 3 } })
    {
        TapeMachine engine;
        const auto converters = attachHoldConverters (engine);
        engine.reset();
        engine.prepare ({ c.rate, 512, 2 });
        makeEngineNeutral (engine);
        engine.setParameter (engine::inputDrive, -6.0f);
        engine.setParameter (engine::outputDrive, -3.0f);
        engine.setParameter (engine::rateConversionOn, 1.0f);
        engine.setParameter (engine::rateConversionKind, c.kind);

        const auto output = render (engine, input);

        for (const auto* converter : { converters.input, converters.output })
        {
            // Checked before the path, because a converter that never ran would still hold a
            // default path to compare with.
            EXPECT_GT (converter->passes, 0) << "rate " << c.rate << ", kind " << c.kind;
            EXPECT_EQ (converter->lastPath.resampler, c.resampler) << "rate " << c.rate << ", kind " << c.kind;
            EXPECT_EQ (converter->lastPath.stages, c.stages) << "rate " << c.rate << ", kind " << c.kind;
        }

        // The input drive of -6 dB and the output drive of -3 dB add up to -9, and the neutral 0.1
        // brings the result to -8.9 dB.
        EXPECT_NEAR (rmsDb (output, 0, 4800) - rmsDb (input, 0, 4800), -9.0 + neutralGainDb, 1.0e-3) << "rate " << c.rate;
    }
}

TEST_F (TapeMachineTest, WithoutConvertersTheStagesRunAtTheHostRate)
{
    const auto input = sine (2, 8820, 1000.0, 0.1);

    for (const float kind : { 0.0f, 1.0f, 2.0f })
    {
        // The engine comes with converters of its own: take them away.
        TapeMachine engine;
        // Null pointers are a valid choice and mean no conversion. Even with conversion switched
        // on, the engine must then report no latency and keep the drive's gain of -6 + 0.1 = -5.9
        // dB.
        engine.attachRateConverters (nullptr, nullptr);
        engine.reset();
        engine.prepare ({ 44100.0, 512, 2 });
        makeEngineNeutral (engine);
        engine.setParameter (engine::inputDrive, -6.0f);
        engine.setParameter (engine::rateConversionOn, 1.0f);
        engine.setParameter (engine::rateConversionKind, kind);
        EXPECT_EQ (engine.getLatencySamples(), 0) << "kind " << kind;

        const auto output = render (engine, input);
        EXPECT_NEAR (rmsDb (output, 1, 4410) - rmsDb (input, 1, 4410), -6.0 + neutralGainDb, 1.0e-3) << "kind " << kind;
    }
}

TEST_F (TapeMachineTest, DeltaListenOutputsTheAlignedInputMinusTheProcessedResult)
{
    struct Case { float dryShare; double factor; };
    const auto input = noise (2, 4410, 0.3);

    // All processed, the difference is 1 - 1.0116, about -0.0116 times the input. All dry, the
    // result equals the input and nothing is left.
    for (const auto& c : { Case { 0.0f, 1.0 - std::pow (10.0, neutralGainDb / 20.0) }, Case { 1.0f, 0.0 } })
    {
        auto engine = preparedEngine();
        makeEngineNeutral (*engine);
        engine->setParameter (engine::dryShare, c.dryShare);
        engine->setParameter (engine::deltaListen, 1.0f);
        const auto output = render (*engine, input);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (ch, i), c.factor * input.getSample (ch, i), 1.0e-8)
                    << "dry share " << c.dryShare << ", sample " << i;
    }
}

TEST_F (TapeMachineTest, KeyListenOutputsTheTrimmedAndFilteredKey)
{
    // The key is the trimmed input after the key high-pass, which runs only from 10 Hz up: a tone a
    // decade below the corner loses 40 dB through either filter kind, one a decade above hardly any.
    struct Case { float corner, kind; double tone, db, tolerance; };

    // The trim gives -6 dB, and a tone a decade below the corner loses another 40, so about -46.
    // The 5 Hz corner is below the limit of 10, so only the trim is left. Its tolerance of 0.01 dB
    // also proves that the key does not carry the neutral gain of 0.1 dB.
    for (const auto& c : { Case { 5.0f, 0.0f, 100.0, -6.0, 0.01 }, Case { 1000.0f, 0.0f, 100.0, -46.1, 0.2 },
                           Case { 1000.0f, 1.0f, 100.0, -46.0, 0.2 }, Case { 1000.0f, 0.0f, 10000.0, -6.0, 0.2 } })
    {
        auto engine = preparedEngine();
        makeEngineNeutral (*engine);
        engine->setParameter (engine::inputTrim, -6.0f);
        engine->setParameter (engine::keyHighPassFrequency, c.corner);
        engine->setParameter (engine::keyHighPassKind, c.kind);
        engine->setParameter (engine::keyListen, 1.0f);

        const auto input = sine (2, 44100, c.tone, 0.5);
        const auto output = render (*engine, input);
        // The second half of the one-second render is measured, after the filter has settled. At
        // 100 Hz that window holds 50 whole periods.
        EXPECT_NEAR (rmsDb (output, 0, 22050) - rmsDb (input, 0, 22050), c.db, c.tolerance)
            << "corner " << c.corner << ", kind " << c.kind << ", tone " << c.tone;
    }
}

// With m = (L + R) / 2 and s = (L - R) / 2, left is m + s and right is m - s. For L = 0.2 and R =
// 0.1, m is 0.15 and s is 0.05: mode 1 without solo gives 0.15g + 0.05 on the left and 0.15g -
// 0.05 on the right.
TEST_F (TapeMachineTest, MidSideModesProcessOneComponentAndSoloIt)
{
    // Left and right differ, so mid and side are both present. The processed component carries the
    // neutral gain g; the other passes unchanged unless it is soloed away.
    const auto g = std::pow (10.0, neutralGainDb / 20.0);
    auto input = noise (2, 4410, 0.3);
    const auto second = noise (1, 4410, 0.3, 7);
    input.copyFrom (1, 0, second, 0, 0, 4410);

    struct Case { float mode, solo; double midLeft, sideLeft, midRight, sideRight; };

    // Mode 1 processes the mid and mode 2 the side. The last case checks that solo has no effect
    // in mode 0: both components keep g, which is plain left and right processing.
    for (const auto& c : { Case { 1, 1, g, 0, g, 0 }, Case { 2, 1, 0, g, 0, -g }, Case { 1, 0, g, 1, g, -1 },
                           Case { 2, 0, 1, g, 1, -g }, Case { 0, 1, g, g, g, -g } })
    {
        auto engine = preparedEngine();
        makeEngineNeutral (*engine);
        engine->setParameter (engine::midSideMode, c.mode);
        engine->setParameter (engine::midSideSolo, c.solo);
        const auto output = render (*engine, input);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto m = (input.getSample (0, i) + input.getSample (1, i)) * 0.5;
            const auto s = (input.getSample (0, i) - input.getSample (1, i)) * 0.5;
            ASSERT_NEAR (output.getSample (0, i), c.midLeft * m + c.sideLeft * s, 1.0e-7) << "mode " << c.mode << ", solo " << c.solo << ", sample " << i;
            ASSERT_NEAR (output.getSample (1, i), c.midRight * m + c.sideRight * s, 1.0e-7) << "mode " << c.mode << ", solo " << c.solo << ", sample " << i;
        }
    }
}

// Mid/side and key width both combine two channels. With one channel the settings must be ignored,
// so the output is the input at the neutral gain, although soloing the mid was asked for.
TEST_F (TapeMachineTest, OneChannelSkipsTheStereoSteps)
{
    auto engine = preparedEngine (44100.0, 1);
    makeEngineNeutral (*engine);
    engine->setParameter (engine::midSideMode, 1.0f);
    engine->setParameter (engine::midSideSolo, 1.0f);
    engine->setParameter (engine::keyWidthOn, 1.0f);

    const auto input = noise (1, 4410, 0.3);
    const auto output = render (*engine, input);
    const auto g = std::pow (10.0, neutralGainDb / 20.0);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), g * input.getSample (0, i), 1.0e-9) << i;
}

TEST_F (TapeMachineTest, KeyWidthMovesTheKeyTowardsMono)
{
    struct Case { float amount; double ownShare; };

    auto input = noise (2, 2048, 0.3);
    // With the right channel silent, whatever appears there must have come from the left, which
    // shows the crossfeed directly.
    input.clear (1, 0, 2048);

    // A channel keeps 1 - amount / 200 of itself and takes the rest from the other: at 50 the left
    // keeps 0.75 and the right receives 0.25. The total stays the same, and at 100 both channels
    // are the mono average.
    for (const auto& c : { Case { 100.0f, 0.5 }, Case { 50.0f, 0.75 }, Case { 0.0f, 1.0 } })
    {
        auto engine = preparedEngine();
        makeEngineNeutral (*engine);
        // A corner of 0 keeps the key high-pass off, since its phase shift would spoil a
        // comparison sample by sample.
        engine->setParameter (engine::keyHighPassFrequency, 0.0f);
        engine->setParameter (engine::keyWidthOn, 1.0f);
        engine->setParameter (engine::keyWidthAmount, c.amount);
        engine->setParameter (engine::keyListen, 1.0f);
        const auto output = render (*engine, input);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            ASSERT_NEAR (output.getSample (0, i), c.ownShare * input.getSample (0, i), 1.0e-12) << "amount " << c.amount;
            ASSERT_NEAR (output.getSample (1, i), (1.0 - c.ownShare) * input.getSample (0, i), 1.0e-12) << "amount " << c.amount;
        }
    }
}

TEST_F (TapeMachineTest, EngineDriveAddsTheExtraDistortionAttenuatedByItsDrive)
{
    // With colour drive 0 the reference saturators are off, so the harmonic path adds
    // (driven - input) x 10^(-2.5 drive / 20), the driven cubic and sine fold running at 0.22 x drive.
    const auto input = sine (1, 44100, 1000.0, 0.5);
    const auto g = std::pow (10.0, neutralGainDb / 20.0);

    // Drive 1 runs the saturators at 0.22 and lowers the difference by 2.5 dB; drive 3 gives 0.66
    // and 7.5 dB. Drive 0 leaves nothing to add, and from 40 up the addition is muted altogether.
    for (const float drive : { 0.0f, 1.0f, 3.0f, 40.0f })
    {
        auto engine = preparedEngine (44100.0, 1);
        makeEngineNeutral (*engine);
        engine->setParameter (engine::harmonicDrive, drive);
        const auto output = render (*engine, input);

        // Builds the expected signal from separate saturators set up by hand, so the engine's
        // wiring, amounts and attenuation are checked against an independent sum.
        stk::DSPHost host;
        K_518 cubic (&host), sineFold (&host);
        sineFold.setCurve (1);

        for (auto* saturator : { &cubic, &sineFold })
        {
            saturator->setLowCut (3.0f);
            saturator->setAmount (0.22f * drive);
        }

        // The formula alone would give -100 dB at drive 40. The harmonics are required to be below
        // -200 dB there, so the engine has to cut the path to zero and not merely lower it.
        const auto attenuation = drive >= 40.0f ? 0.0 : std::pow (10.0, -2.5 * drive / 20.0);
        juce::AudioBuffer<double> expected (1, input.getNumSamples());

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // The neutral gain comes first because it already applies to the signal that enters
            // the harmonic path, and the amount of distortion depends on that level.
            const auto x = g * input.getSample (0, i);
            auto y = x;
            // The cubic runs before the sine fold on the same value. Both are nonlinear, so the
            // reverse order would give other harmonics.
            cubic.processSample (y, 0);
            sineFold.processSample (y, 0);
            expected.setSample (0, i, x + (y - x) * attenuation);
        }

        // The slow drift moves the drive by up to 0.15 %, which moves these harmonics by up to 0.04 dB.
        for (const double harmonic : { 2.0, 3.0 })
        {
            // The window from 22050 to 44100 holds 1000 periods of the second harmonic and 1500 of
            // the third, so the strong fundamental does not leak into either reading.
            const auto measured = toneDb (output, 0, 1000.0 * harmonic, 22050, 44100);
            const auto documented = toneDb (expected, 0, 1000.0 * harmonic, 22050, 44100);

            if (drive == 0.0f || drive >= 40.0f)
                EXPECT_LT (measured, -200.0) << "drive " << drive << ", harmonic " << harmonic;
            else
                EXPECT_NEAR (measured, documented, 0.1) << "drive " << drive << ", harmonic " << harmonic;
        }
    }
}

TEST_F (TapeMachineTest, GainReductionDrivesSaturationOnlyAboveHalfCharacter)
{
    // Heavy compression of a steady tone (about 21 dB): its gain reduction adds harmonics only while
    // the saturation character is above 0.5.
    const auto input = sine (1, 44100, 1000.0, 0.5);

    struct Case { float character; bool saturates; };

    // The limit itself is tested: at exactly 0.5 the reduction must still add nothing.
    for (const auto& c : { Case { 0.5f, false }, Case { 1.0f, true } })
    {
        auto engine = preparedEngine (44100.0, 1);
        makeEngineNeutral (*engine);
        engine->setParameter (engine::saturationCharacter, c.character);
        // The tone's peak of 0.5 is about -6 dB, 24 dB above the threshold. Ratio 8 leaves 3 of
        // those 24, hence the reduction of about 21 dB.
        engine->setParameter (engine::compressorThreshold, -30.0f);
        engine->setParameter (engine::compressorRatio, 8.0f);
        engine->setParameter (engine::compressorFloor, 50.0f);
        const auto output = render (*engine, input);

        // The compressed tone is quiet, so the saturators' asymmetric sine fold shows as the second
        // harmonic.
        const auto second = toneDb (output, 0, 2000.0, 22050, 44100) - toneDb (output, 0, 1000.0, 22050, 44100);

        if (c.saturates)
            EXPECT_GT (second, -60.0) << "character " << c.character;
        else
            EXPECT_LT (second, -100.0) << "character " << c.character;
    }
}

TEST_F (TapeMachineTest, ReductionSaturatorAmountsGlideOverSixTenthsOfASecondAtTheHostRate)
{
    // A step of the compressor's reduction: silence, then a tone it reduces by about 20 dB. Every
    // sample gives both saturators a new jittered target, and a new target restarts the linear glide
    // of floor (0.6 x rate) steps from where the amount stands, so each sample moves the amount a
    // step's share of the way to its target; switched off, the amount stands still.
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // 26460 steps at 44.1 kHz and 57600 at 96 kHz. Testing both rates shows that the glide is
        // a fixed time and not a fixed number of samples.
        const auto steps = std::floor (0.6 * (int) rate);
        auto engine = preparedEngine (rate, 1);
        makeEngineNeutral (*engine);
        engine->setParameter (engine::saturationCharacter, 1.0f);
        engine->setParameter (engine::compressorThreshold, -30.0f);
        engine->setParameter (engine::compressorRatio, 8.0f);
        engine->setParameter (engine::compressorFloor, 50.0f);
        TapeMachineTestAccess access (*engine);
        // Fixes the jitter seed and stops the clock, so a failure at some sample comes back at the
        // same sample.
        access.makeRepeatable (5, &frozenClock);
        auto& compression = access.compression();

        // A twentieth of a second holds 50 whole periods of the tone, so clearing it makes the
        // tone start at a zero crossing.
        const auto silence = (int) (0.05 * rate);
        auto input = sine (1, silence + (int) steps, 1000.0, 0.5, rate);
        input.clear (0, silence);
        // One-sample blocks let the applied amount be read before and after every single step of
        // the glide.
        juce::AudioBuffer<double> sample (1, 1);
        int glided = 0;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // Both amounts must be read before processing, because the engine sets a new target
            // and moves towards it within the same call.
            const auto cubicBefore = compression.cubic->getAppliedAmount();
            const auto sineBefore = compression.sine->getAppliedAmount();
            sample.setSample (0, 0, input.getSample (0, i));
            engine->process (sample);

            for (const auto& [saturator, before] : { std::pair { compression.cubic.get(), cubicBefore },
                                                     std::pair { compression.sine.get(), sineBefore } })
            {
                const auto target = (double) saturator->amount;
                // From 0 towards a target of 0.2646, one step at 44.1 kHz moves the amount by
                // 0.2646 / 26460 = 0.00001. A target of zero counts as switched off, so the amount
                // is expected to stay where it was and not glide down.
                const auto expected = target > 0.0 ? before + (target - before) / steps : before;
                ASSERT_NEAR (saturator->getAppliedAmount(), expected, 1.0e-9) << "sample " << i;

                if (i < silence)
                    ASSERT_EQ (saturator->getAppliedAmount(), 0.0) << "sample " << i;
                else if (target > 0.0)
                    ++glided;
            }
        }

        // Guards against a test that passes because nothing happened. Both saturators are counted,
        // so the total can exceed the number of steps only if each of them glided.
        EXPECT_GT (glided, (int) steps) << "the reduction drives both saturators";

        // A held target is reached after exactly floor (0.6 x rate) samples.
        for (auto* saturator : { compression.cubic.get(), compression.sine.get() })
        {
            saturator->setAmount (0.4f);
            double x = 0.1;

            // Runs one call fewer than the glide has steps, so the amount must still differ from
            // the target. The next call has to land on it exactly, without a rounding remainder
            // from the many small additions.
            for (int k = 1; k < (int) steps; ++k)
                saturator->processSample (x, 0);

            EXPECT_NE (saturator->getAppliedAmount(), (double) 0.4f);
            saturator->processSample (x, 0);
            EXPECT_EQ (saturator->getAppliedAmount(), (double) 0.4f);
        }
    }
}

TEST_F (TapeMachineTest, ReductionJitterTakesOneDrawPerSampleWithOrWithoutReduction)
{
    // The jitter of the reduction saturators draws once per sample and channel, also while there
    // is nothing to reduce, so a render repeats from a seed however its level moves.
    struct Case { const char* name; double amplitude; int samples; };

    for (const auto& c : { Case { "silence", 0.0, 1000 }, Case { "quiet", 0.01, 777 }, Case { "reduced", 0.5, 1000 } })
    {
        auto engine = preparedEngine (44100.0, 2, 256);
        engine->setParameter (engine::compressorThreshold, -20.0f);
        TapeMachineTestAccess access (*engine);
        access.makeRepeatable (99, &frozenClock);

        // Quiet first, then the case's level: the draws skipped while quiet must still be owed.
        render (*engine, noise (2, 300, 0.001, 3));
        // The first render hands over its 300 samples as one block, longer than the 256 prepared;
        // this one splits into prepared-size blocks and, for 777 samples, a rest of 9. The number
        // of draws must not depend on either.
        render (*engine, noise (2, c.samples, c.amplitude, 4), 256);

        juce::Random expected (99);

        // Two channels draw for every sample of both renders, so the quiet case expects 2 x (300 +
        // 777) = 2154 draws. Comparing the generators' states then shows a single draw too many or
        // too few.
        for (int i = 0; i < 2 * (300 + c.samples); ++i)
            expected.nextFloat();

        EXPECT_EQ (access.compression().jitterRandom.getSeed(), expected.getSeed()) << c.name;
    }
}

TEST_F (TapeMachineTest, ResonanceGroupsShapeTheirTargetByMode)
{
    // Amount 0.5 at 1 kHz: the shelf gives 1 + a, the band adds a x the band-pass (unity at its
    // centre), the peak pair gives (1 - a / 2)(1 + a / 6) at its centre, other modes nothing. The
    // key groups act on the key, heard through key listen.
    struct Case { int group; float mode; double tone, db; };
    // Amount 0.5 gives a factor of 1.5, about 3.52 dB. The band reaches the same figure at its
    // centre, while the peak pair gives 0.75 x 1.0833 = 0.8125, about -1.8 dB.
    const auto shelf = 20.0 * std::log10 (1.5);

    // Shelves are measured far from their 1 kHz corner, at 50 Hz for the low groups and 15 kHz for
    // the high one, where the full gain is reached. Bands and peaks are measured at their centre.
    for (const auto& c : { Case { 0, 0.0f, 50.0, shelf }, Case { 1, 0.0f, 15000.0, shelf }, Case { 0, 1.0f, 1000.0, shelf },
                           Case { 1, 2.0f, 1000.0, 20.0 * std::log10 (0.75 * (1.0 + 0.5 / 6.0)) }, Case { 0, 3.0f, 1000.0, 0.0 },
                           Case { 2, 0.0f, 50.0, shelf }, Case { 3, 1.0f, 1000.0, shelf } })
    {
        // The four tables share one order: wet low, wet high, key low, key high. A case's group
        // number picks the same entry from each, so a new group has to be added to all of them at
        // the same position.
        const int amount[] = { engine::wetLowAmount, engine::wetHighAmount, engine::keyLowAmount, engine::keyHighAmount };
        const int frequency[] = { engine::wetLowFrequency, engine::wetHighFrequency, engine::keyLowFrequency, engine::keyHighFrequency };
        const int mode[] = { engine::wetLowMode, engine::wetHighMode, engine::keyLowMode, engine::keyHighMode };
        const int on[] = { engine::wetLowOn, engine::wetHighOn, engine::keyLowOn, engine::keyHighOn };

        auto engine = preparedEngine();
        makeEngineNeutral (*engine);
        engine->setParameter (amount[c.group], 0.5f);
        engine->setParameter (frequency[c.group], 1000.0f);
        engine->setParameter (mode[c.group], c.mode);
        engine->setParameter (on[c.group], 1.0f);

        const auto keyGroup = c.group >= 2;

        if (keyGroup)
        {
            engine->setParameter (engine::keyHighPassFrequency, 0.0f);
            engine->setParameter (engine::keyListen, 1.0f);
        }

        const auto input = sine (2, 44100, c.tone, 0.1);
        const auto output = render (*engine, input);
        // Key listen bypasses the processed path, so the neutral 0.1 dB is missing for key groups.
        // The tolerance of 0.05 dB is small enough to notice if it were added or left out wrongly.
        const auto expected = c.db + (keyGroup ? 0.0 : neutralGainDb);
        EXPECT_NEAR (rmsDb (output, 0, 22050) - rmsDb (input, 0, 22050), expected, 0.05)
            << "group " << c.group << ", mode " << c.mode << ", tone " << c.tone;
    }
}

TEST_F (TapeMachineTest, NegativeDrivesSetTheGainButOnlyTheInputSaturationFollows)
{
    auto engine = preparedEngine();
    TapeMachineTestAccess access (*engine);
    // Positive drives come first so that the amounts are not zero. Only then can the checks after
    // the negative drives tell an amount that was kept from one that was set to zero.
    engine->setParameter (engine::outputDrive, 12.0f);
    engine->setParameter (engine::inputDrive, 6.0f);

    const auto outputSine = access.outputStage().sine->amount;
    const auto outputCubic = access.outputStage().cubic->amount;
    EXPECT_FLOAT_EQ (outputSine, 0.3f);
    EXPECT_NEAR (outputCubic, 0.1f * std::pow (6.0f, -0.2f) - 0.0408248f, 1.0e-7f);
    EXPECT_FLOAT_EQ (access.inputStage().sine->amount, 0.3f);

    engine->setParameter (engine::outputDrive, -3.0f);
    engine->setParameter (engine::inputDrive, -3.0f);
    EXPECT_EQ (access.value (engine::outputDrive), -3.0f);
    // A negative output drive is stored as the gain but leaves the output saturators at the
    // amounts of the last positive drive, while a negative input drive turns the input saturators
    // off.
    EXPECT_EQ (access.outputStage().sine->amount, outputSine);
    EXPECT_EQ (access.outputStage().cubic->amount, outputCubic);
    EXPECT_EQ (access.inputStage().sine->amount, 0.0f);
    EXPECT_EQ (access.inputStage().cubic->amount, 0.0f);
}

TEST_F (TapeMachineTest, LowCutCodesTuneEverySaturator)
{
    struct Case { float code, hz; };
    auto engine = preparedEngine (48000.0);
    TapeMachineTestAccess access (*engine);

    // The order matters: code 7 follows 20 Hz, so falling back to 3 Hz is a visible change. Codes
    // that are unknown or not whole, such as 2.5, also give 3 Hz and are not rounded to a
    // neighbour.
    for (const auto& c : { Case { 0, 3 }, Case { 1, 5 }, Case { 2, 10 }, Case { 3, 15 }, Case { 4, 20 }, Case { 7, 3 }, Case { 2.5f, 3 } })
    {
        engine->setParameter (engine::saturatorLowCut, c.code);
        EXPECT_EQ (K_518::lowCutFrequency.load(), c.hz) << "code " << c.code;

        // The one-pole coefficient for the corner at the prepared rate: 3 Hz at 48 kHz gives about
        // 0.99961. The shared corner alone is not enough; the filters inside each saturator have
        // to be retuned as well.
        const auto coefficient = std::exp (-2.0 * pi * c.hz / 48000.0);

        for (auto* saturator : { access.compression().sine.get(), access.inputStage().sine.get(), access.colour().sine.get(),
                                 access.outputStage().cubic.get(), access.harmonics().sineDriven.get(), access.harmonics().cubicReference.get() })
        {
            EXPECT_NEAR (saturator->lowPassLeft.coefficient, coefficient, 1.0e-12) << "code " << c.code;
            EXPECT_NEAR (saturator->lowPassRight.coefficient, coefficient, 1.0e-12) << "code " << c.code;
        }
    }
}

TEST_F (TapeMachineTest, CompressorTimeScaleIsLimited)
{
    struct Case { float control, timeScale; };
    auto engine = preparedEngine();
    TapeMachineTestAccess access (*engine);

    // Controls 3.2 and 0 lie within the range and give 388 and 100, while 20 and -5 have to stop
    // at the limits of 1000 and 10.
    for (const auto& c : { Case { 20.0f, 1000.0f }, Case { -5.0f, 10.0f }, Case { 3.2f, 388.0f }, Case { 0.0f, 100.0f } })
    {
        engine->setParameter (engine::compressorTimeScale, c.control);
        EXPECT_NEAR (access.compressor().timeScale, c.timeScale, 1.0e-3f) << "control " << c.control;
    }
}

TEST_F (TapeMachineTest, HarmonicDriveSetsTheDrivenAmountsAndTheAttenuation)
{
    // Colour drive 25: references at the colour amounts 0.02 (cubic) and 0.025 (sine fold).
    struct Case { float drive; float gain; };
    auto engine = preparedEngine();
    TapeMachineTestAccess access (*engine);
    auto& h = access.harmonics();

    // At drive 1 the driven cubic is 0.02 + 0.22 = 0.24 and the gain is about 0.75. At 40 the sum
    // would be 8.82, so the amount stops at 1, and the gain is exactly zero from there on.
    for (const auto& c : { Case { 0.0f, 1.0f }, Case { 1.0f, std::pow (10.0f, -2.5f / 20.0f) }, Case { 40.0f, 0.0f }, Case { 100.0f, 0.0f } })
    {
        engine->setParameter (engine::harmonicDrive, c.drive);
        EXPECT_NEAR (h.gain, c.gain, 1.0e-6f) << "drive " << c.drive;
        EXPECT_FLOAT_EQ (h.cubicReference->amount, 0.02f);
        EXPECT_FLOAT_EQ (h.sineReference->amount, 0.025f);
        EXPECT_NEAR (h.cubicDriven->amount, std::min (1.0f, 0.02f + 0.22f * c.drive), 1.0e-6f) << "drive " << c.drive;
        EXPECT_NEAR (h.sineDriven->amount, std::min (1.0f, 0.025f + 0.22f * c.drive), 1.0e-6f) << "drive " << c.drive;
    }

    // A new colour drive moves the references and the driven amounts with it.
    engine->setParameter (engine::harmonicDrive, 1.0f);
    // The driven amounts are built on the colour amounts, so a change of colour has to recompute
    // them even though the harmonic drive stays put: the sine fold goes from 0.245 to 0.32.
    engine->setParameter (engine::colourDrive, 100.0f);
    EXPECT_FLOAT_EQ (h.cubicReference->amount, 0.08f);
    EXPECT_NEAR (h.sineDriven->amount, 0.1f + 0.22f, 1.0e-6f);
}

//==================================================================================================
TEST_F (TapeMachineTest, NonFiniteAndHugeSamplesDoNotStick)
{
    auto engine = preparedEngine();
    auto bad = noise (2, 512, 0.5);
    bad.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
    bad.setSample (1, 20, std::numeric_limits<double>::infinity());
    // A huge but finite value is a case of its own: a check for finite samples lets it pass, yet
    // it can fill filters and envelopes with values that take long to decay.
    bad.setSample (0, 30, 1.0e30);
    engine->process (bad);

    const auto output = render (*engine, sine (2, 44100, 440.0, 0.5));

    // The first half second is left for recovery. After that the tone of 0.5 must come out finite
    // and below 2, so no filter or detector may hold on to the bad block.
    for (int c = 0; c < 2; ++c)
        for (int i = 22050; i < 44100; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i)) && std::abs (output.getSample (c, i)) < 2.0) << c << ", " << i;
}

TEST_F (TapeMachineTest, BlocksOfAnyLengthAndChannelCountStayInBounds)
{
    const auto input = noise (4, 2000, 0.5);

    // A block longer than prepared gives what prepared-size chunks give.
    auto run = [&input] (int block)
    {
        auto engine = preparedEngine (44100.0, 2, 512);
        // Both sources of randomness need the same seed in each run: the engine's own and the
        // jitter generator that is seeded without reference to an engine. With the clock stopped
        // as well, the two runs can be compared bit for bit.
        TapeMachineTestAccess (*engine).makeRepeatable (3, frozenClock);
        seedRandomJitter (3);
        return render (*engine, input, block);
    };

    // 2000 samples exceed the prepared 512, so the engine has to split them itself, and the result
    // must match the caller's split into 512, 512, 512 and 464.
    const auto whole = run (2000);
    const auto chunks = run (512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (whole.getSample (c, i), chunks.getSample (c, i)) << c << ", " << i;

    // Channels beyond the prepared ones are left alone; fewer channels, empty and one-sample
    // blocks are processed as far as they go.
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (whole.getSample (c, i), input.getSample (c, i));

    // The small prepared size makes the mono block of 300 both longer and narrower than announced.
    // The same engine then goes on with one-sample stereo blocks, so the change of channel count
    // must not upset its state.
    auto engine = preparedEngine (44100.0, 2, 64);
    juce::AudioBuffer<double> empty (2, 0);
    engine->process (empty);
    auto mono = noise (1, 300, 0.5);
    engine->process (mono);
    EXPECT_TRUE (allFinite (mono));
    EXPECT_TRUE (allFinite (render (*engine, noise (2, 200, 0.5), 1)));
}

TEST_F (TapeMachineTest, RunsAtEverySupportedRate)
{
    for (const double rate : { 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 })
    {
        auto engine = preparedEngine (rate);
        // One second at the rate under test, so the second half measured below covers the same
        // time span at every rate and the slow stages settle equally.
        const auto input = sine (2, (int) rate, 1000.0, 0.3, rate);
        const auto output = render (*engine, input);
        ASSERT_TRUE (allFinite (output)) << rate;

        // The shipped settings leave a quiet tone's level within a decibel.
        EXPECT_NEAR (rmsDb (output, 0, (int) rate / 2) - rmsDb (input, 0, (int) rate / 2), 0.0, 1.0) << rate;
    }
}

TEST_F (TapeMachineTest, ProcessingDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    auto engine = preparedEngine (48000.0, 2, 512);
    auto block = noise (2, 2048, 0.5);
    juce::AudioBuffer<double> first (block.getArrayOfWritePointers(), 2, 0, 512);
    // The first block runs before counting starts, so one-time work on first use is not charged to
    // the steady state that the test is about.
    engine->process (first);

    ScopedAllocationCounter allocations;

    // Covers the prepared length, a single sample, an odd length, an empty block and one four
    // times too long. Splitting the long block must work within memory reserved by prepare.
    for (const int length : { 512, 1, 37, 0, 2048 })
    {
        juce::AudioBuffer<double> chunk (block.getArrayOfWritePointers(), 2, 0, length);
        engine->process (chunk);
    }

    // Parameter changes are counted too, since they may arrive between blocks on the audio thread.
    engine->setParameter (engine::harmonicDrive, 2.0f);
    engine->setParameter (engine::keyListen, 0.0f);
    engine->process (block);

    EXPECT_EQ (allocations.count(), 0);
}

//==================================================================================================
namespace
{
// The clock is handed over as a plain function, which can carry no state, so the time it reports
// has to live outside it where the test can move it.
juce::uint32 fakeNow = 0;

juce::uint32 fakeClock()
{
    return fakeNow;
}
} // namespace

TEST (DriftClock, WaitsForANewValueAndTheIntervalAcrossTheCounterWrap)
{
    // The second start is 256 ticks before the 32-bit counter wraps, so 1499 ticks later it reads
    // 1243, less than at the start. Unsigned subtraction still gives 1499, whereas comparing the
    // two times directly would go wrong.
    for (const juce::uint32 start : { 5000u, 0xffffff00u })
    {
        fakeNow = start;
        DriftClock clock (fakeClock);
        // Marks 0.5 as applied at the start time, which is the point the interval is measured
        // from.
        clock.markApplied (0.5f);

        fakeNow = start + 1499u;
        EXPECT_FALSE (clock.isDue (0.25f, 1500.0f)) << start;

        // The interval is inclusive: 1499 ticks are too few and 1500 are enough. Time alone does
        // not suffice, as asking for the value already applied is still not due at that moment.
        fakeNow = start + 1500u;
        EXPECT_TRUE (clock.isDue (0.25f, 1500.0f)) << start;
        EXPECT_FALSE (clock.isDue (0.5f, 1500.0f)) << start;
    }
}
