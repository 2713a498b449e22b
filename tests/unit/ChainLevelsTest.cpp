#include "core/ParameterIds.h"
#include "core/RandomSource.h"
#include "dsp/HissGenerator.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <complex>

// Levels the chain's gain bookkeeping gives the user: where a stage sits relative to the formula
// and speed trims, and which make-up gains apply.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr juce::uint32 noiseSeed = 4077u;

struct FormulaSpeed
{
    float formula, speed;
    const char* name;
};

ProcessorHarness& preparedAt (ProcessorHarness& h, const FormulaSpeed& pair)
{
    h.set (ids::tapeFormula, pair.formula);
    h.set (ids::tapeIps, pair.speed);
    h.prepare (rate, blockSize).switchWithoutFades();
    return h;
}

double rmsDb (const juce::AudioBuffer<double>& b, int channel, int start, int length)
{
    return juce::Decibels::gainToDecibels (b.getRMSLevel (channel, start, length), -400.0);
}
} // namespace

TEST (ChainLevels, HissEntersAfterThePreTrimAndBeforeThePostAndEndTrims)
{
    // Hiss is added late in the tape path: the "456" pre-trim (which lowers what the tape is driven
    // with) never reaches it, the "456" post-trim and the end trim do. Relative to the hiss
    // generator's own output at factor 1, the user hears: formula factor + post-trim + end trim.
    struct Case { FormulaSpeed pair; double expectedDb; };
    const Case cases[] = {
        { { 0.0f, 0.0f, "456 / 15 ips" }, 0.0 + 4.5 - 0.3 },
        { { 0.0f, 1.0f, "456 / 30 ips" }, -10.0 + 9.0 + 0.45 },
        { { 1.0f, 0.0f, "900 / 15 ips" }, 2.0 - 0.3 },
        { { 1.0f, 1.0f, "900 / 30 ips" }, -2.0 - 0.3 },
    };
    const int samples = 2 * (int) rate;
    const int settled = (int) rate;

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.set (ids::hissDim, 0.0f);
        h.set (ids::hiss, 60.0f);
        preparedAt (h, c.pair);

        HissGenerator reference;
        reference.prepare ({ rate, (juce::uint32) blockSize, 2 });
        reference.setLevel (60.0);
        reference.setFactor (1.0);
        reference.extraShelf = c.pair.formula == 1.0f;

        // Both draw the same noise: the processor's hiss is the shared source's only user.
        juce::AudioBuffer<float> silence (2, samples);
        silence.clear();
        RandomSource::shared().seed (noiseSeed);
        const auto output = h.render (silence, blockSize);

        juce::AudioBuffer<double> hissAlone (2, samples);
        hissAlone.clear();
        RandomSource::shared().seed (noiseSeed);

        for (int start = 0; start < samples; start += blockSize)
        {
            juce::AudioBuffer<double> chunk (hissAlone.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, samples - start));
            reference.process (chunk);
        }

        juce::AudioBuffer<double> heard (2, samples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                heard.setSample (ch, i, (double) output.getSample (ch, i));

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (rmsDb (heard, ch, settled, samples - settled) - rmsDb (hissAlone, ch, settled, samples - settled),
                         c.expectedDb, 0.001)
                << c.pair.name << ", channel " << ch;
    }
}

namespace
{
// Steady-state gain of the lo-fi stage at `hz`: its state-variable filters are bilinear, so with
// s = j tan(pi f / fs) / tan(pi fc / fs) and Q 0.5, the low-band cut at 96 Hz is 1 - 1/(s^2 + 2s + 1),
// the high-band cut at 5 kHz 1 - s^2/(s^2 + 2s + 1) and the 800 Hz lift 1 + 1.26 s/(s^2 + 2s + 1).
double loFiStageGainDb (double hz)
{
    auto s = [hz] (double cutoff)
    {
        const auto pi = juce::MathConstants<double>::pi;
        return std::complex<double> (0.0, std::tan (pi * hz / rate) / std::tan (pi * cutoff / rate));
    };
    auto denominator = [] (std::complex<double> x) { return x * x + 2.0 * x + 1.0; };

    const auto low = s (96.0), high = s (5000.0), peak = s (800.0);
    const auto gain = (1.0 - 1.0 / denominator (low)) * (1.0 - high * high / denominator (high))
                      * (1.0 + 1.26 * peak / denominator (peak));
    return juce::Decibels::gainToDecibels (std::abs (gain));
}
} // namespace

TEST (ChainLevels, LoFiStageIsFollowedByItsMakeUpGainAtEveryFormulaAndSpeed)
{
    // At a low level the tape path is linear, so switching the lo-fi stage in changes the output by
    // the stage's own response and its -3 dB make-up, whatever the formula and speed.
    const FormulaSpeed pairs[] = { { 0.0f, 0.0f, "456 / 15 ips" }, { 0.0f, 1.0f, "456 / 30 ips" },
                                   { 1.0f, 0.0f, "900 / 15 ips" }, { 1.0f, 1.0f, "900 / 30 ips" } };
    const double frequencies[] = { 800.0, 2500.0 };
    const int samples = (int) rate;

    for (const auto& pair : pairs)
        for (const auto hz : frequencies)
        {
            const auto input = makeSine (2, samples, hz, rate, 0.001f);
            double levelDb[2] {};

            for (const bool loFi : { false, true })
            {
                ProcessorHarness h;
                h.set (ids::modulationOn, 0.0f);
                h.set (ids::loFiOn, loFi ? 1.0f : 0.0f);
                preparedAt (h, pair);
                levelDb[loFi] = ::rmsDb (h.render (input, blockSize), 0, samples / 2, samples / 2);
            }

            EXPECT_NEAR (levelDb[1] - levelDb[0], loFiStageGainDb (hz) - 3.0, 0.005) << pair.name << ", " << hz << " Hz";
        }
}

TEST (ChainLevels, InputMetersReadTheBlockAsReceivedOrAfterTheInputGain)
{
    // The meters' IN/OUT option moves the input meters from the host's block to the block after the
    // input gain: a +6 dB input gain shows on them only with the option on.
    struct Case { float afterInputGain; float inputDb; double expectedDb; };
    const auto toneDb = juce::Decibels::gainToDecibels (0.25);
    const Case cases[] = { { 0.0f, 6.0f, toneDb }, { 1.0f, 6.0f, toneDb + 6.0 }, { 1.0f, -9.0f, toneDb - 9.0 } };
    const auto savedOption = PluginProcessor::ioRawInState.load();

    for (const auto& c : cases)
    {
        PluginProcessor::ioRawInState.store (c.afterInputGain);
        ProcessorHarness h;
        h.set (ids::inputGain, c.inputDb);
        h.prepare (rate, blockSize);
        auto block = makeSine (2, blockSize, 1000.0, rate, 0.25f);
        h.process (block);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (h.processor->getMeterLevel (false, ch), c.expectedDb, 0.01) << "option " << c.afterInputGain << ", " << c.inputDb << " dB";
    }

    PluginProcessor::ioRawInState.store (savedOption);
}

TEST (ChainLevels, MixBlendsTheBlockAsReceivedWithTheProcessedOne)
{
    // With the tape switched out the processed signal is the input times the input and output
    // gains (+3 dB and -6 dB here); the dry share is the host's block before the input gain. The
    // mix is linear: a share m of processed signal and 1 - m of dry.
    const auto processedGain = std::pow (10.0, -3.0 / 20.0);
    const int samples = (int) rate;
    const auto input = makeSine (2, samples, 1000.0, rate, 0.25f);

    for (const float mix : { 0.0f, 20.0f, 75.0f, 100.0f })
    {
        ProcessorHarness h;
        h.set (ids::inputGain, 3.0f);
        h.set (ids::outputGain, -6.0f);
        h.set (ids::tapeSwitch, 1.0f);
        h.prepare (rate, blockSize).switchWithoutFades();
        h.processor->parameterChanged (ids::mix, mix);

        const auto output = h.render (input, blockSize);
        const auto share = mix / 100.0;
        const auto expectedDb = juce::Decibels::gainToDecibels ((1.0 - share) + share * processedGain);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (rmsDb (output, ch, samples / 2, samples / 2) - rmsDb (input, ch, samples / 2, samples / 2), expectedDb, 0.005)
                << "mix " << mix << ", channel " << ch;
    }
}

namespace
{
struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (playing);
        return position;
    }

    bool playing = false;
};
} // namespace

TEST (ChainLevels, HissDimLowersTheHissOnlyWhileTheTransportStands)
{
    // Dimmed, the hiss generator runs at its lowest setting: -50 dB instead of Hiss x 0.65 - 50 dB,
    // so at Hiss 60 it drops by 39 dB.
    struct Case { float hissDim; bool playing; bool heard; };
    const Case cases[] = { { 0.0f, false, true }, { 1.0f, false, false }, { 1.0f, true, true }, { 0.0f, true, true } };
    const int samples = (int) rate / 2;
    const auto savedHissDim = PluginProcessor::hissDimState.load();
    double undimmedDb = 0.0;

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        Transport transport;
        transport.playing = c.playing;
        h.processor->setPlayHead (&transport);
        h.set (ids::hissDim, c.hissDim);
        h.set (ids::hiss, 60.0f);
        preparedAt (h, { 0.0f, 0.0f, "456 / 15 ips" });

        juce::AudioBuffer<float> silence (2, samples);
        silence.clear();
        RandomSource::shared().seed (noiseSeed);
        const auto levelDb = ::rmsDb (h.render (silence, blockSize), 0, samples / 2, samples / 2);
        h.processor->setPlayHead (nullptr);

        if (&c == cases)
            undimmedDb = levelDb;

        EXPECT_NEAR (levelDb, c.heard ? undimmedDb : undimmedDb - 39.0, 1.0e-3) << "Hiss Dim " << c.hissDim << ", playing " << c.playing;
    }

    PluginProcessor::hissDimState.store (savedHissDim);
}
