#include "core/LevelSnapshots.h"
#include "core/ParameterIds.h"
#include "core/RandomSource.h"
#include "support/ModelValueAccess.h"
#include "support/ProcessorHarness.h"
#include "support/TapeMachineTestAccess.h"

#include <gtest/gtest.h>

// The processor's tables, checked at every entry through the code that uses them: where each band
// field of the model lands in its band, the level thresholds of every formula and speed, and the
// neutral value each of the thirteen disable-able controls falls back to.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

juce::AudioBuffer<double> toneBursts (int channels, int samples, double hz, int seed)
{
    // Loud and quiet stretches of a tone over a little noise, so that threshold, knee, ratio,
    // attack and release all shape the band's gain.
    juce::Random random (seed);
    juce::AudioBuffer<double> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
        {
            const auto loud = (i / 1500) % 2 == 0;
            const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate + ch);
            buffer.setSample (ch, i, (loud ? 0.7 : 0.02) * tone + 0.01 * (random.nextDouble() - 0.5));
        }

    return buffer;
}
} // namespace

TEST (ModelTables, EveryBandFieldReachesItsSlotOfItsBand)
{
    // Model order per band: on, frequency, Q, gain, direction, threshold, release, attack, knee,
    // ratio, side-chain low-pass, side-chain high-pass, solo. The band's own slot of each field:
    const int slotOfField[13] = { 0, 1, 2, 3, 4, 5, 7, 6, 9, 8, 10, 11, 12 };

    ProcessorHarness h;
    h.prepare (rate, blockSize);
    auto& p = *h.processor;

    std::array<SubProcessor, 5> reference;

    for (int b = 0; b < 5; ++b)
    {
        // Values that tell every field apart and differ from the band's first values, so that a field
        // reaching another slot or another band changes how the band sounds; band 3 is soloed and
        // band 5 switched off (its gain still follows its side chain).
        const float fields[13] = { b == 4 ? 0.0f : 2.0f, 400.0f + 900.0f * (float) b, 0.7f + 0.1f * (float) b, 4.0f - 1.5f * (float) b, 1.0f,
                                   -32.0f + 2.0f * (float) b, 140.0f + 10.0f * (float) b, 2.0f + (float) b, 9.0f, 3.5f,
                                   7000.0f + 500.0f * (float) b, 90.0f + 15.0f * (float) b, b == 2 ? 1.0f : 0.0f };
        reference[(size_t) b].prepare ({ rate, (juce::uint32) blockSize, 2 });

        for (int j = 0; j < 13; ++j)
        {
            p.setModelValue (13 * b + j, fields[j]);
            reference[(size_t) b].setParameter (slotOfField[j], fields[j]);
        }
    }

    for (int b = 0; b < 5; ++b)
    {
        const auto input = toneBursts (2, 24 * blockSize, 400.0 + 900.0 * b, b + 1);
        auto viaModel = input, viaSlots = input;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<double> a (viaModel.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<double> r (viaSlots.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<double> sideA, sideR; // copies of their own: a copy of a view would share its samples
            sideA.makeCopyOf (a);
            sideR.makeCopyOf (r);
            p.bands[(size_t) b].process (a, sideA);
            reference[(size_t) b].process (r, sideR);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (viaModel.getSample (ch, i), viaSlots.getSample (ch, i)) << "band " << b + 1 << ", sample " << i;

        EXPECT_EQ (p.bands[(size_t) b].getBandGainDb(), reference[(size_t) b].getBandGainDb()) << "band " << b + 1;
    }
}

namespace
{
struct PairThresholds
{
    int formula, speed;
    const char* name;
    float th[4];
};

// Gain of the tape path ahead of the level analysis: the "456" pre-trim and the formula/speed trim.
// DC passes the five bands unchanged (their peak filters have unit gain at 0 Hz).
float pathGain (int formula, int speed)
{
    const auto preTrim = formula == 0 ? std::pow (10.0f, speed == 1 ? -0.45f : -0.225f) : 1.0f;
    const auto trim = speed == 1 ? std::pow (10.0f, -0.045f) : formula == 1 ? std::pow (10.0f, -0.015f) : 1.0f;
    return preTrim * trim;
}

void processDc (ProcessorHarness& h, float value)
{
    juce::AudioBuffer<float> block (2, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), value, blockSize);

    h.process (block);
}
} // namespace

TEST (ModelTables, EveryThresholdOfEveryFormulaAndSpeedSetsItsZoneAndBlend)
{
    // The level analysis restarts its average from zeros whenever the tape switches are applied.
    // Under a steady level L the average of N blocks then walks from 0 dB down to L in steps of L/N,
    // through the loudest snapshot, the three blends (at points well off their midpoints) and the
    // quietest snapshot; each block's model values must follow the average of that block.
    const PairThresholds pairs[] = {
        { 0, 0, "456 / 15 ips", { -12.9f, -18.9f, -22.6f, -50.0f } },
        { 0, 1, "456 / 30 ips", { -13.9f, -19.9f, -24.6f, -40.2f } },
        { 1, 0, "900 / 15 ips", { -14.9f, -18.9f, -22.6f, -50.0f } },
        { 1, 1, "900 / 30 ips", { -13.9f, -17.9f, -22.2f, -50.0f } },
    };

    for (const auto& pair : pairs)
        for (const double levelDb : { -60.0, -67.0 })
        {
            ProcessorHarness h;
            h.set (ids::tapeFormula, (float) pair.formula);
            h.set (ids::tapeIps, (float) pair.speed);
            h.prepare (rate, blockSize).switchWithoutFades();
            auto& p = *h.processor;

            const auto dc = (float) juce::Decibels::decibelsToGain (levelDb) / pathGain (pair.formula, pair.speed);
            const int n = 27; // blocks averaged at 512 samples

            for (int i = 0; i < 2 * n; ++i)
                processDc (h, dc);

            h.switchWithoutFades(); // the switches as they stand apply again at the next block
            std::array<bool, 5> zonesSeen {};

            for (int k = 1; k <= n + 2; ++k)
            {
                processDc (h, dc);
                const auto average = levelDb * juce::jmin (k, n) / n;
                const auto& th = pair.th;
                const int zone = average >= th[0] ? 0 : average >= th[1] ? 1 : average >= th[2] ? 2 : average >= th[3] ? 3 : 4;
                zonesSeen[(size_t) zone] = true;

                for (int i = 0; i < snapshots::numModelValues; ++i)
                {
                    float expected;

                    if (zone == 0 || zone == 4)
                    {
                        expected = snapshots::levelSnapshot (pair.formula, pair.speed, zone == 0 ? 0 : 3)[(size_t) i];
                    }
                    else
                    {
                        const auto upper = snapshots::levelSnapshot (pair.formula, pair.speed, zone - 1)[(size_t) i];
                        const auto lower = snapshots::levelSnapshot (pair.formula, pair.speed, zone)[(size_t) i];

                        if (upper == lower)
                            continue; // not sent in a blend zone

                        const auto w = (average - th[zone]) / (th[zone - 1] - th[zone]);
                        expected = (float) (lower + (upper - lower) * w);
                    }

                    ASSERT_NEAR (modelValue (p, i), expected, 2.0e-4f * juce::jmax (1.0f, std::abs (expected)))
                        << pair.name << ", " << levelDb << " dB, block " << k << " (average " << average << " dB), index " << i;
                }
            }

            for (int zone = 0; zone < 5; ++zone)
                EXPECT_TRUE (zonesSeen[(size_t) zone]) << pair.name << ", " << levelDb << " dB, zone " << zone;
        }
}

namespace
{
juce::uint32 frozenClock()
{
    return 0;
}

// Renders `input` with the processor's random choices (tape drift and jitter, lo-fi jitter, noise)
// repeatable, so that two instances set up alike give the same output.
juce::AudioBuffer<float> renderRepeatably (ProcessorHarness& h, const juce::AudioBuffer<float>& input)
{
    TapeMachineTestAccess (h.processor->tapeEngine).makeRepeatable (77, &frozenClock);
    seedRandomJitter (78);
    RandomSource::shared().seed (79u);
    return h.render (input, blockSize);
}

double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            sum += juce::square ((double) a.getSample (ch, i) - (double) b.getSample (ch, i));

    return juce::Decibels::gainToDecibels (std::sqrt (sum / (a.getNumChannels() * a.getNumSamples())), -400.0);
}
} // namespace

TEST (ModelTables, EveryDisabledControlSoundsLikeItsNeutralSetting)
{
    // A control disabled from the editor keeps its value but is heard at its neutral setting; once
    // enabled again it is heard at its value. `feature` switches on what makes the control audible.
    struct Case { juce::String id; float value, neutral; juce::String feature; };
    const Case cases[] = {
        { ids::wow, 60.0f, 0.0f, {} },
        { ids::flutter, 70.0f, 0.0f, {} },
        { ids::loFiRange, 7.0f, 0.0f, ids::loFiOn },
        { ids::delayHighPass, 900.0f, 1.0f, ids::delayOn },
        { ids::delayLowPass, 1500.0f, 21000.0f, ids::delayOn },
        { ids::delayFeedback, 80.0f, 0.0f, ids::delayOn },
        { ids::delayOffset, 6.0f, 0.0f, ids::delayOn },
        { ids::delayBlend, 90.0f, 50.0f, ids::delayOn },
        { ids::lowShelfGain, 8.0f, 0.0f, {} },
        { ids::highShelfGain, -7.0f, 0.0f, {} },
        { ids::lowBias, -8.0f, 0.0f, {} },
        { ids::highBias, 9.0f, 0.0f, {} },
        { ids::hiss, 80.0f, 0.0f, {} },
    };
    const int half = (int) rate / 2;
    const auto input = makeNoise (2, half, 5);

    for (const auto& c : cases)
    {
        ProcessorHarness disabled, neutral;

        for (auto* h : { &disabled, &neutral })
        {
            h->set (ids::hissDim, 0.0f);

            if (c.feature.isNotEmpty())
                h->set (c.feature, 1.0f);
        }

        disabled.set (c.id, c.value);
        disabled.processor->setControlEnabled (c.id, 0);
        neutral.set (c.id, c.neutral);
        disabled.prepare (rate, blockSize);
        neutral.prepare (rate, blockSize);

        EXPECT_LT (differenceDb (renderRepeatably (disabled, input), renderRepeatably (neutral, input)), -120.0) << c.id;
        EXPECT_FLOAT_EQ (disabled.get (c.id), c.value) << c.id;

        disabled.processor->setControlEnabled (c.id, 1);
        EXPECT_GT (differenceDb (renderRepeatably (disabled, input), renderRepeatably (neutral, input)), -80.0) << c.id;
    }
}

namespace
{
// Per model value, the smallest and largest value any snapshot may hold, and the loudest snapshot
// of "456" at 15 ips, the voicing the tape model was tuned with.
const float lowest[snapshots::numModelValues] = {
    1.0f, 24.12f, 0.24f, 1.78814e-7f, 0.0f, -27.2f, 18.3f, 10.7f, 0.8f, 1.2f, 120.0f, 10.0f, 0.0f,
    0.0f, 43.84f, 0.6f, 1.78814e-7f, 0.0f, -31.6f, 12.0f, 182.3f, 0.9f, 2.3f, 121.27f, 10.0f, 0.0f,
    1.0f, 143.67f, 1.0f, 1.78814e-7f, 0.0f, -22.9f, 42.7f, 21.9f, 0.9f, 1.6f, 454.62f, 60.46f, 0.0f,
    1.0f, 2397.46f, 0.79f, -0.3f, 0.0f, -36.6f, 4.3f, 13.6f, 0.2f, 2.5f, 20000.0f, 20.0f, 0.0f,
    1.0f, 9210.0f, 0.4f, -0.2f, 0.0f, -23.5f, 3.8f, 5.1f, 2.9f, 3.1f, 20000.0f, 10.0f, 0.0f,
    6.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.35f, 1.0f, 21.7f, 37.0f, 1.0f, -7.1f, 3.0f, 3.0f, 0.19f, 0.0f, 0.0f,
};

const float highest[snapshots::numModelValues] = {
    1.0f, 26.49f, 1.17f, 1.78814e-7f, 1.0f, -16.0f, 30.6f, 61.8f, 0.9f, 1.2f, 120.0f, 10.0f, 0.0f,
    1.0f, 91.6f, 3.69f, 0.3f, 0.0f, -16.4f, 81.5f, 182.3f, 1.2f, 3.8f, 201.96f, 40.02f, 0.0f,
    1.0f, 778.14f, 1.37f, 0.5f, 0.0f, -16.2f, 60.0f, 53.8f, 0.9f, 2.1f, 2162.0f, 98.97f, 0.0f,
    1.0f, 2615.94f, 1.89f, 1.78814e-7f, 1.0f, -18.8f, 30.2f, 32.4f, 1.7f, 4.1f, 20000.0f, 927.24f, 0.0f,
    1.0f, 11000.0f, 1.46f, 0.1f, 1.0f, -9.4f, 229.1f, 93.0f, 6.8f, 3.6f, 20000.0f, 15.3f, 0.0f,
    16.0f, 9.0f, 1.0f, 1.0f, 4.0f, 30.45f, 1.0f, 36.6f, 89.0f, 1.0f, 0.0f, 4.1f, 25.5f, 2.84f, 1.0f, 1.0f,
};

const float loudest456At15[snapshots::numModelValues] = {
    1.0f, 24.12f, 0.9f, 1.78814e-7f, 0.0f, -25.1f, 20.0f, 61.8f, 0.9f, 1.2f, 120.0f, 10.0f, 0.0f,
    1.0f, 51.05f, 3.3f, 0.2f, 0.0f, -30.0f, 12.0f, 182.3f, 0.9f, 2.3f, 121.27f, 10.0f, 0.0f,
    1.0f, 167.39f, 1.03f, 0.4f, 0.0f, -17.9f, 57.5f, 25.7f, 0.9f, 2.1f, 561.09f, 71.64f, 0.0f,
    1.0f, 2615.94f, 0.79f, -0.3f, 1.0f, -19.6f, 4.3f, 26.5f, 0.6f, 4.1f, 20000.0f, 20.0f, 0.0f,
    1.0f, 9911.5f, 0.52f, -0.2f, 1.0f, -13.6f, 48.2f, 24.1f, 4.0f, 3.1f, 20000.0f, 10.0f, 0.0f,
    7.0f, 2.0f, 1.0f, 1.0f, 3.0f, 0.35f, 1.0f, 21.7f, 39.0f, 1.0f, 0.0f, 3.1f, 7.9f, 2.74f, 1.0f, 0.0f,
};
} // namespace

TEST (ModelTables, LoudInputAtTheDefaultSwitchesAppliesTheTunedVoicingAndEverySnapshotKeepsItsBounds)
{
    ProcessorHarness h;
    h.prepare (rate, blockSize).switchWithoutFades();
    const auto dc = (float) juce::Decibels::decibelsToGain (-8.0) / pathGain (0, 0);

    for (int i = 0; i < 40; ++i)
        processDc (h, dc);

    for (int i = 0; i < snapshots::numModelValues; ++i)
        EXPECT_EQ (modelValue (*h.processor, i), loudest456At15[i]) << "index " << i;

    for (int formula = 0; formula < 2; ++formula)
        for (int speed = 0; speed < 2; ++speed)
            for (int step = 0; step < snapshots::numSteps; ++step)
                for (int i = 0; i < snapshots::numModelValues; ++i)
                {
                    const auto v = snapshots::levelSnapshot (formula, speed, step)[(size_t) i];
                    EXPECT_TRUE (v >= lowest[i] && v <= highest[i])
                        << "formula " << formula << ", speed " << speed << ", step " << step << ", index " << i << ": " << v;
                }
}

TEST (ModelTables, PreparedTapeEngineHoldsEveryResetValue)
{
    const float resetValues[65] = {
        80.0f, 0.0f, 0.0f, 0.0f, 0.0f,         0.0f, 0.0f, 0.0f, 4.11f, 0.004042f,
        0.081f, 6.0f, 0.04f, 0.0f, 1.0f,       0.023f, 60.0f, 0.0f, 18230.0f, 1.0f,
        0.0f, 1.90735e-6f, 0.0f, 0.0f, 0.0f,   0.0f, 19.0f, 0.033f, 949.0f, 1.0f,
        1.0f, 1.0f, 2.0f, 0.0f, 0.0f,          0.0035f, 3.2f, 0.0f, 0.0f, 0.0f,
        1.0f, 0.0f, 0.0f, 1.0f, 1.0f,          0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
        0.0f, 25.0f, -6.9f, 5.6f, -1.9f,       1.9f, 0.0f, 0.0f, 0.0f, 1.0f,
        0.0f, 97.0f, 1.0f, 0.0f, 1.0f,
    };

    ProcessorHarness h;
    h.prepare (rate, blockSize);
    TapeMachineTestAccess engine (h.processor->tapeEngine);

    for (int i = 0; i < 65; ++i)
    {
        if (TapeEngineValues::isStored (i))
        {
            EXPECT_EQ (engine.value (i), resetValues[i]) << "engine value " << i;
        }
    }
}
