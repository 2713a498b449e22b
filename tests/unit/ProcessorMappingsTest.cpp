#include "core/ParameterIds.h"
#include "core/RandomSource.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The processor's own mappings from parameter values to what its stages receive, each row with the
// number a user hears or a stage is given: the formula and speed trims, the hiss level and colour
// per formula and speed, the tape delay's times and its disabled controls, the lo-fi cut-offs, wow
// and flutter, the modulation mode, and where the shelves sit.
namespace
{
constexpr double rate = 48000.0;

double tenTo (float exponent) { return (double) std::pow (10.0f, exponent); }

ProcessorHarness preparedWithoutFades()
{
    ProcessorHarness h;
    h.prepare (rate, 512).switchWithoutFades();
    return h;
}

void processOneBlock (ProcessorHarness& h)
{
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    h.process (block);
}

// Power in dB of channel 0 between 100 and 300 Hz, below the brighter formula's 2 kHz shelf.
double lowBandPowerDb (const juce::AudioBuffer<float>& audio, int start)
{
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> frame (2 * size, 0.0f);

    for (int i = 0; i < size; ++i)
        frame[(size_t) i] = audio.getSample (0, start + i) * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));

    fft.performFrequencyOnlyForwardTransform (frame.data());
    double power = 0.0;

    for (int k = (int) (100.0 * size / rate); k <= (int) (300.0 * size / rate); ++k)
        power += (double) frame[(size_t) k] * frame[(size_t) k];

    return 10.0 * std::log10 (power);
}

// The hiss alone (a silent input with Hiss at 100 %) at a formula and speed, from the same noise.
double hissDb (float formula, float speed)
{
    auto h = preparedWithoutFades();
    h.set (ids::tapeFormula, formula);
    h.set (ids::tapeIps, speed);
    h.set (ids::hiss, 100.0f);
    processOneBlock (h);
    RandomSource::shared().seed (7u);

    juce::AudioBuffer<float> silence (2, 24000 + (1 << 14));
    silence.clear();
    return lowBandPowerDb (h.render (silence, 512), 24000);
}

// The input meter reads after the early shelves: the level a 40 Hz tone gains there from "LS Gain".
double inputMeterLiftDb (float shelfPosition)
{
    auto meter = [shelfPosition] (float lowShelfOn)
    {
        auto h = preparedWithoutFades();
        h.set (ids::shelfPosition, shelfPosition);
        h.set (ids::lowShelfOn, lowShelfOn);
        h.set (ids::lowShelfGain, 10.0f);
        h.render (makeSine (2, 9600, 40.0, rate, 0.1f), 512);
        return (double) h.processor->getMeterLevel (false, 0);
    };

    return meter (1.0f) - meter (0.0f);
}

// With the flange on, the modulator mixes a 1.1 ms delay into the signal, which cancels 454.5 Hz.
// At full Wow and Flutter the fast unit (wide flange ranges) swings that delay far enough to let the
// tone through within 7.5 dB of its unflanged level for moments; the slow unit swings it by a tenth
// at most, keeping the tone 22 dB down. Answers the loudest block of the tone with the flange on,
// against the flange off, in dB.
double flangedToneLiftDb (float modulationMode)
{
    auto loudestBlockDb = [modulationMode] (float flange)
    {
        auto h = preparedWithoutFades();
        h.set (ids::modulationMode, modulationMode);
        h.set (ids::wow, 100.0f);
        h.set (ids::flutter, 100.0f);
        h.set (ids::flange, flange);
        const auto output = h.render (makeSine (2, 48000, 1.0 / 0.0022, rate, 0.1f), 512);
        double loudest = -200.0;

        for (int start = 24000; start + 512 <= output.getNumSamples(); start += 512)
            loudest = std::max (loudest, rmsDb (output, 0, start, 512));

        return loudest;
    };

    return loudestBlockDb (1.0f) - loudestBlockDb (0.0f);
}

struct Mapping
{
    const char* name;
    std::function<double()> measure;
    double expected, tolerance;
};

double afterSetting (const juce::String& id, float value, std::function<double (ProcessorTestAccess&)> read)
{
    auto h = preparedWithoutFades();
    h.set (id, value);
    processOneBlock (h);
    ProcessorTestAccess access (*h.processor);
    return read (access);
}

// The hiss takes its colour when it runs: with Hiss above 0 and the tape on.
double hissExtraShelfAt (float formula)
{
    auto h = preparedWithoutFades();
    h.set (ids::tapeFormula, formula);
    h.set (ids::hiss, 50.0f);
    processOneBlock (h);
    return ProcessorTestAccess (*h.processor).hissExtraShelf() ? 1.0 : 0.0;
}

double withControlDisabled (const juce::String& id, float value, std::function<double (ProcessorTestAccess&)> read)
{
    auto h = preparedWithoutFades();
    h.set (id, value);
    h.processor->setControlEnabled (id, 0);
    processOneBlock (h);
    ProcessorTestAccess access (*h.processor);
    return read (access);
}
} // namespace

TEST (ProcessorMappings, EachParameterReachesItsStageWithTheRightNumber)
{
    auto preTrim = [] (ProcessorTestAccess& a) { return a.preTrimTarget(); };
    auto postTrim = [] (ProcessorTestAccess& a) { return a.postTrimTarget(); };
    auto fastDepth = [] (ProcessorTestAccess& a) { return (double) a.fastModulator().getDepthPercent(); };
    auto fastRate = [] (ProcessorTestAccess& a) { return (double) a.fastModulator().getRatePercent(); };
    const auto hissReference = hissDb (0.0f, 0.0f);

    const Mapping mappings[] = {
        // Formula "456" is trimmed down before the tape and up after it, by 4.5 dB at 15 ips and
        // 9 dB at 30 ips.
        { "pre-trim at 15 ips", [&] { return afterSetting (ids::tapeIps, 0.0f, preTrim); }, tenTo (-0.225f), 1.0e-6 },
        { "post-trim at 15 ips", [&] { return afterSetting (ids::tapeIps, 0.0f, postTrim); }, tenTo (0.225f), 1.0e-6 },
        { "pre-trim at 30 ips", [&] { return afterSetting (ids::tapeIps, 1.0f, preTrim); }, tenTo (-0.45f), 1.0e-6 },
        { "post-trim at 30 ips", [&] { return afterSetting (ids::tapeIps, 1.0f, postTrim); }, tenTo (0.45f), 1.0e-6 },

        // The hiss factor (0, -10, +2 and -2 dB) and the trims after the hiss (post-trim for
        // "456"; -0.3 dB, or +0.45 dB for "456" at 30 ips), relative to "456" at 15 ips (+4.2 dB).
        { "hiss, 456 at 30 ips", [&] { return hissDb (0.0f, 1.0f) - hissReference; }, -4.75, 0.01 },
        { "hiss, 900 at 15 ips", [&] { return hissDb (1.0f, 0.0f) - hissReference; }, -2.5, 0.01 },
        { "hiss, 900 at 30 ips", [&] { return hissDb (1.0f, 1.0f) - hissReference; }, -6.5, 0.01 },
        { "hiss extra shelf, 900", [] { return hissExtraShelfAt (1.0f); }, 1.0, 0.0 },
        { "hiss extra shelf, 456", [] { return hissExtraShelfAt (0.0f); }, 0.0, 0.0 },

        { "DLY time at 7.5 ips", [] { return (double) delayTimeForIps (0); }, 0.25, 0.0 },
        { "DLY time at 15 ips", [] { return (double) delayTimeForIps (1); }, 0.125, 0.0 },
        { "DLY time at 30 ips", [] { return (double) delayTimeForIps (2); }, 0.0625, 0.0 },
        { "DLY time of another value", [] { return (double) delayTimeForIps (3); }, 0.0, 0.0 },

        { "lo-fi low shelf at -10", [] { return loFiCutoffsForRange (-10.0f).lowShelfHz; }, 95.0, 1.0e-9 },
        { "lo-fi high shelf at -10", [] { return loFiCutoffsForRange (-10.0f).highShelfHz; }, 500.0, 1.0e-9 },
        { "lo-fi high shelf at -5", [] { return loFiCutoffsForRange (-5.0f).highShelfHz; }, 2750.0, 1.0e-9 },
        { "lo-fi low shelf at 0", [] { return loFiCutoffsForRange (0.0f).lowShelfHz; }, 96.0, 1.0e-9 },
        { "lo-fi high shelf at 0", [] { return loFiCutoffsForRange (0.0f).highShelfHz; }, 5000.0, 1.0e-9 },
        { "lo-fi low shelf at 10", [] { return loFiCutoffsForRange (10.0f).lowShelfHz; }, 1000.0, 1.0e-9 },
        { "lo-fi high shelf at 10", [] { return loFiCutoffsForRange (10.0f).highShelfHz; }, 5000.0, 1.0e-9 },

        // Wow sets the fast unit's depth and Flutter its rate; disabled, each gives 0.
        { "Wow 37", [&] { return afterSetting (ids::wow, 37.0f, fastDepth); }, 37.0, 1.0e-6 },
        { "Flutter 63", [&] { return afterSetting (ids::flutter, 63.0f, fastRate); }, 63.0, 1.0e-6 },
        { "Wow disabled", [&] { return withControlDisabled (ids::wow, 37.0f, fastDepth); }, 0.0, 0.0 },
        { "Flutter disabled", [&] { return withControlDisabled (ids::flutter, 63.0f, fastRate); }, 0.0, 0.0 },

        // "Mod. Mode" Fast runs the fast unit, Slow the slow one.
        { "Mod. Mode Fast", [] { return flangedToneLiftDb (0.0f); }, -7.5, 2.0 },
        { "Mod. Mode Slow", [] { return flangedToneLiftDb (1.0f); }, -21.8, 2.0 },

        // "SHLF Pos SW" ON places the shelves before the input meter, OFF after the tape; LS Gain 10
        // is a +6 dB shelf at 65.4 Hz (Q 0.15), which lifts 40 Hz by 3.15 dB.
        { "low shelf placed early", [] { return inputMeterLiftDb (1.0f); }, 3.15, 0.1 },
        { "low shelf placed late", [] { return inputMeterLiftDb (0.0f); }, 0.0, 1.0e-6 },
    };

    for (const auto& m : mappings)
        EXPECT_NEAR (m.measure(), m.expected, m.tolerance) << m.name;
}

TEST (ProcessorMappings, DisabledDelayControlsSoundAsTheirNeutralValues)
{
    // Each instance's tape engine drifts at random, so two renders of one setting agree only to
    // about -80 dB; a disabled control must sound as its neutral value does, and unlike its own value.
    const auto input = makeNoise (2, 24000, 3);

    auto render = [&input] (const juce::String& id, float value, bool enabled)
    {
        auto h = preparedWithoutFades();
        h.set (ids::delayOn, 1.0f);
        h.set (ids::delayIps, 2.0f); // echoes every 62.5 ms, so the feedback is heard within the render
        h.set (id, value);
        h.processor->setControlEnabled (id, enabled ? 1 : 0);
        return h.render (input, 512);
    };

    auto differenceDb = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& reference)
    {
        auto difference = a;
        difference.addFrom (0, 0, reference, 0, 0, reference.getNumSamples(), -1.0f);
        return rmsDb (difference, 0, 4800, a.getNumSamples() - 4800) - rmsDb (reference, 0, 4800, a.getNumSamples() - 4800);
    };

    struct Case { juce::String id; float value, neutral; };
    const Case cases[] = {
        { ids::delayFeedback, 60.0f, 0.0f }, { ids::delayOffset, 5.0f, 0.0f }, { ids::delayBlend, 100.0f, 50.0f },
        { ids::delayLowPass, 2000.0f, 21000.0f }, { ids::delayHighPass, 500.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto neutral = render (c.id, c.neutral, true);
        EXPECT_LT (differenceDb (render (c.id, c.value, false), neutral), -70.0) << c.id << " disabled";
        EXPECT_GT (differenceDb (render (c.id, c.value, true), neutral), -45.0) << c.id << " enabled";
    }
}
