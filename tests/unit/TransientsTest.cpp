#include "core/ParameterIds.h"
#include "dsp/SubProcessor.h"
#include "gui/SliderLAF.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

// What happens one block or one timer tick after a step, before anything has settled. Timers are
// driven by calling their callbacks; the message loop never runs here.
namespace
{
constexpr double rate = 44100.0;

// The band's gain in dB at its centre frequency, where a peak filter is exactly its gain: a probe
// tone through the main path, measured once the filter's onset has died away.
double probeBandGainDb (SubProcessor& band, const juce::AudioBuffer<double>& sideChain)
{
    const int length = 4096;
    juce::AudioBuffer<double> main (2, length), side (sideChain);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            main.setSample (ch, i, 0.01 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));

    const auto input = main;
    band.process (main, side);
    return juce::Decibels::gainToDecibels (main.getRMSLevel (0, length / 2, length / 2) / input.getRMSLevel (0, length / 2, length / 2));
}

// A tone of exactly 32 samples per period, so that every block of a multiple of 32 samples sums the
// same gains, well above the band's threshold.
juce::AudioBuffer<double> loudSideChain (int length)
{
    juce::AudioBuffer<double> buffer (2, length);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, 0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * i / 32.0));

    return buffer;
}

juce::AudioBuffer<double> silence (int length)
{
    juce::AudioBuffer<double> buffer (2, length);
    buffer.clear();
    return buffer;
}

void processBand (SubProcessor& band, juce::AudioBuffer<double> sideChain)
{
    auto main = silence (sideChain.getNumSamples());
    band.process (main, sideChain);
}
} // namespace

TEST (Transients, OneBlockAfterTheSideChainStopsTheBandAveragesInItsOldAverageAsOneSample)
{
    // With an instant detector, a silent side-chain block of n samples measures 0 dB throughout, so
    // the band's average becomes the old one / (n + 1). Blocks of no samples leave the average alone
    // and only let the band's gain glide to it, so the probe reads the average of the step block.
    struct Case { int stepLength; float direction; };
    const Case cases[] = { { 1, 1.0f }, { 9, 0.0f }, { 64, 1.0f }, { 300, 0.0f } };
    const double staticDb = 2.0;

    for (const auto& c : cases)
    {
        SubProcessor band;
        band.prepare ({ rate, 4096, 2 });

        for (const auto& [slot, value] : std::initializer_list<std::pair<int, float>> {
                 { SubProcessor::frequencySlot, 1000.0f }, { SubProcessor::qSlot, 1.0f }, { SubProcessor::gainSlot, (float) staticDb },
                 { SubProcessor::directionSlot, c.direction }, { SubProcessor::thresholdSlot, -8.0f }, { SubProcessor::attackSlot, 0.0f },
                 { SubProcessor::releaseSlot, 0.0f }, { SubProcessor::ratioSlot, 4.0f }, { SubProcessor::kneeSlot, 0.0f },
                 { SubProcessor::sideChainLowPassSlot, 20000.0f }, { SubProcessor::sideChainHighPassSlot, 10.0f } })
            band.setParameter (slot, value);

        // Long enough for the side-chain high-pass to settle on the tone.
        for (int i = 0; i < 500; ++i)
            processBand (band, loudSideChain (64));

        const auto settledDb = probeBandGainDb (band, loudSideChain (4096)) - staticDb;
        ASSERT_GT (std::abs (settledDb), 0.5) << "the loud side chain moves the band";

        processBand (band, silence (c.stepLength));

        for (int i = 0; i < 20; ++i)
            processBand (band, silence (0));

        EXPECT_NEAR (probeBandGainDb (band, silence (4096)) - staticDb, settledDb / (c.stepLength + 1), 1.0e-5)
            << "step of " << c.stepLength << " samples, direction " << c.direction;
    }
}

namespace
{
void processSilence (ProcessorHarness& h, int length = 256)
{
    juce::AudioBuffer<float> block (2, length);
    block.clear();
    h.process (block);
}

constexpr int requestTimer = 2, fadeDownTimer = 15, fadeUpTimer = 16, meterTimer = 17;
} // namespace

TEST (Transients, SwitchFadeStepsTenthsPerTickAndAppliesTheSwitchAfterTheBottomTick)
{
    ProcessorHarness h;
    h.prepare();
    auto& p = *h.processor;
    ASSERT_NE (p.dimmingTransitionEnabled.load(), 0.0f);
    processSilence (h);

    h.set (ids::tapeFormula, 1.0f);
    p.timerCallback (requestTimer); // picks up the request made by the parameter change
    ASSERT_TRUE (p.isTimerRunning (fadeDownTimer));
    EXPECT_EQ (p.getTimerInterval (fadeDownTimer), 30);

    // Down: 0.9, 0.8, 0.7, 0.6, then 0.5, at or below the -6 dB floor, where the switch is handed over.
    for (int tick = 1; tick <= 5; ++tick)
    {
        EXPECT_EQ (p.activeFormula.load(), 0) << "tick " << tick;
        p.timerCallback (fadeDownTimer);
        processSilence (h);
        EXPECT_NEAR (p.fadeGain.load(), 1.0f - 0.1f * (float) tick, 1.0e-6f) << "tick " << tick;
        EXPECT_EQ (p.isTimerRunning (fadeDownTimer), tick < 5) << "tick " << tick;
        EXPECT_EQ (p.isTimerRunning (fadeUpTimer), tick == 5) << "tick " << tick;
    }

    EXPECT_EQ (p.activeFormula.load(), 1);

    // Up by the same steps; a new switch two steps up turns back down from where the fade stands.
    p.timerCallback (fadeUpTimer);
    p.timerCallback (fadeUpTimer);
    EXPECT_NEAR (p.fadeGain.load(), 0.7f, 1.0e-6f);

    h.set (ids::tapeIps, 1.0f);
    p.timerCallback (requestTimer);
    EXPECT_FALSE (p.isTimerRunning (fadeUpTimer));
    p.timerCallback (fadeDownTimer);
    processSilence (h);
    EXPECT_NEAR (p.fadeGain.load(), 0.6f, 1.0e-6f);
    EXPECT_EQ (p.activeIps.load(), 0);
    p.timerCallback (fadeDownTimer);
    processSilence (h);
    EXPECT_EQ (p.activeIps.load(), 1);

    for (int tick = 1; tick <= 5; ++tick)
    {
        p.timerCallback (fadeUpTimer);
        EXPECT_NEAR (p.fadeGain.load(), 0.5f + 0.1f * (float) tick, 1.0e-6f) << "tick " << tick;
        EXPECT_EQ (p.isTimerRunning (fadeUpTimer), tick < 5) << "tick " << tick;
    }
}

TEST (Transients, MeterNeedleRisesWithinTheBlockAndFallsATwentiethPerTick)
{
    // Ballistics timer ticks advance a 2 s fall to -60 dB by 0.1 s each; a louder block lifts the
    // needle at once, even halfway down.
    const auto savedRawIn = PluginProcessor::ioRawInState.load();
    PluginProcessor::ioRawInState.store (0.0f);

    ProcessorHarness h;
    h.prepare (44100.0, 512);
    auto& p = *h.processor;

    auto loud = makeSine (2, 512, 1000.0, 44100.0, 0.5f);
    h.process (loud);
    const auto peakDb = p.getMeterLevel (false, 0);
    EXPECT_NEAR (peakDb, -6.02f, 0.01f);

    processSilence (h, 512);
    EXPECT_EQ (p.getMeterLevel (false, 0), peakDb) << "the fall waits for the timer";

    for (int tick = 1; tick <= 10; ++tick)
    {
        p.timerCallback (meterTimer);
        EXPECT_NEAR (p.getMeterLevel (false, 0), peakDb - (peakDb + 60.0f) * (float) tick / 20.0f, 1.0e-3f) << "tick " << tick;
    }

    auto halfAsLoud = makeSine (2, 512, 1000.0, 44100.0, 0.25f);
    h.process (halfAsLoud);
    EXPECT_NEAR (p.getMeterLevel (false, 0), -12.04f, 0.01f);

    for (int tick = 1; tick <= 25; ++tick)
        p.timerCallback (meterTimer);

    EXPECT_NEAR (p.getMeterLevel (false, 0), -12.04f, 0.01f) << "no block has aimed it down yet";

    processSilence (h, 512);

    for (int tick = 1; tick <= 20; ++tick)
        p.timerCallback (meterTimer);

    EXPECT_EQ (p.getMeterLevel (false, 0), -60.0f);
    PluginProcessor::ioRawInState.store (savedRawIn);
}

namespace
{
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

// A knob with a value label inside a panel, painted once so that its look attaches.
struct LabelledKnob
{
    LabelledKnob()
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setLookAndFeel (&look);
        panel.setSize (600, 400);
        panel.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 93, 91);
        look.setGeometry (93.0f, 91.0f, 0.0f, 0.0f, 0.0f, 0.0f);

        juce::Image canvas (juce::Image::ARGB, 93, 91, true);
        juce::Graphics g (canvas);
        slider.paintEntireComponent (g, true);
        label = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
    }

    ~LabelledKnob() { slider.setLookAndFeel (nullptr); }

    juce::Component panel;
    LAFs::SliderLAF look { 10, 0 };
    juce::Slider slider;
    juce::Label* label = nullptr;
};

constexpr int fadeInTimer = 0, fadeOutTimer = 1, hoverCheckTimer = 2;

// A component keeps its alpha in eight bits.
constexpr float alphaStep = 1.0f / 255.0f;
} // namespace

TEST (Transients, ValueLabelFadesByTicksAndTurnsBackFromWhereItStands)
{
    LabelledKnob knob;
    ASSERT_NE (knob.label, nullptr);
    auto& look = knob.look;
    auto& label = *knob.label;

    // In: a fifth per 25 ms tick, clickable from the first tick on.
    look.mouseEnter (mouseAt (knob.slider, { 40, 40 }));
    EXPECT_EQ (look.getTimerInterval (fadeInTimer), 25);

    for (int tick = 1; tick <= 5; ++tick)
    {
        look.timerCallback (fadeInTimer);
        EXPECT_NEAR (label.getAlpha(), 0.2f * (float) tick, alphaStep) << "tick " << tick;
        EXPECT_TRUE (label.isEditableOnSingleClick()) << "tick " << tick;
        EXPECT_EQ (look.isTimerRunning (fadeInTimer), tick < 5) << "tick " << tick;
    }

    // Out: a check one second after leaving, then a tenth per 50 ms tick.
    look.mouseExit (mouseAt (knob.slider, { 200, 200 }));
    EXPECT_EQ (look.getTimerInterval (hoverCheckTimer), 1000);
    EXPECT_FALSE (look.isTimerRunning (fadeOutTimer));
    look.timerCallback (hoverCheckTimer);
    EXPECT_FALSE (look.isTimerRunning (hoverCheckTimer));
    EXPECT_EQ (look.getTimerInterval (fadeOutTimer), 50);
    EXPECT_FLOAT_EQ (label.getAlpha(), 1.0f);

    for (int tick = 1; tick <= 3; ++tick)
    {
        look.timerCallback (fadeOutTimer);
        EXPECT_NEAR (label.getAlpha(), 1.0f - 0.1f * (float) tick, alphaStep) << "tick " << tick;
    }

    // Back over the knob at 0.7: the fade-out stops and the fade-in continues from there.
    look.mouseEnter (mouseAt (knob.slider, { 40, 40 }));
    EXPECT_FALSE (look.isTimerRunning (fadeOutTimer));
    look.timerCallback (fadeInTimer);
    EXPECT_NEAR (label.getAlpha(), 0.9f, alphaStep);
    look.timerCallback (fadeInTimer);
    EXPECT_FLOAT_EQ (label.getAlpha(), 1.0f);
    EXPECT_FALSE (look.isTimerRunning (fadeInTimer));

    look.mouseExit (mouseAt (knob.slider, { 200, 200 }));
    look.timerCallback (hoverCheckTimer);

    for (int tick = 1; tick <= 10; ++tick)
    {
        look.timerCallback (fadeOutTimer);
        EXPECT_NEAR (label.getAlpha(), 1.0f - 0.1f * (float) tick, alphaStep) << "tick " << tick;
        EXPECT_EQ (label.isEditableOnSingleClick(), tick < 10) << "tick " << tick;
        EXPECT_EQ (look.isTimerRunning (fadeOutTimer), tick < 10) << "tick " << tick;
    }
}

TEST (Transients, WowAndFlutterReachTheSlowModulatorOneBlockAfterTheyChangeAtAnyLevel)
{
    // A steady level between the first two thresholds of "456" at 15 ips, where the level analysis
    // blends snapshots and does not send the modulation amounts (equal in all four snapshots).
    ProcessorHarness h;
    h.prepare (44100.0, 512).switchWithoutFades();
    const auto dc = juce::Decibels::decibelsToGain (-16.0f) / std::pow (10.0f, -0.225f);
    juce::AudioBuffer<float> block (2, 512);

    auto processLevel = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), dc, 512);

        h.process (block);
    };

    for (int i = 0; i < 40; ++i)
        processLevel();

    ProcessorTestAccess access (*h.processor);
    auto& slow = access.slowModulator();
    ASSERT_EQ (h.processor->modelWowDepth.load(), 7.0f);
    ASSERT_EQ (h.processor->modelFlutterDepth.load(), 2.0f);
    EXPECT_FLOAT_EQ (slow.getDepthPercent(), 7.0f);

    struct Step { juce::String id; float value; float depth, rate; };
    const Step steps[] = {
        { ids::wow, 100.0f, 7.0f * 3.8f, 2.0f },          // wow 7 + 7 x 2.8 at full boost
        { ids::flutter, 100.0f, 7.0f * 3.8f, 8.0f },      // flutter 2 + 2 x 3 at full boost
    };

    for (const auto& s : steps)
    {
        h.set (s.id, s.value);
        processLevel();
        EXPECT_NEAR (slow.getDepthPercent(), s.depth, 1.0e-4f) << s.id << " " << s.value;
        EXPECT_NEAR (slow.getRatePercent(), s.rate, 1.0e-4f) << s.id << " " << s.value;
    }

    h.processor->setControlEnabled (ids::wow, 0);
    processLevel();
    EXPECT_EQ (slow.getDepthPercent(), 0.0f);
}

namespace
{
float meanRmsDb (const juce::AudioBuffer<double>& block)
{
    const auto mean = (block.getRMSLevel (0, 0, block.getNumSamples()) + block.getRMSLevel (1, 0, block.getNumSamples())) / 2.0;
    return juce::Decibels::gainToDecibels ((float) mean, -100.0f);
}
} // namespace

TEST (Transients, LimiterReductionRisesWithinTheBlockAndFallsOverTwoSeconds)
{
    ProcessorHarness h;
    h.prepare (44100.0, 512);
    ProcessorTestAccess access (*h.processor);
    auto& p = *h.processor;
    p.setModelValue (75, -12.0f);

    juce::AudioBuffer<double> loud (2, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            loud.setSample (ch, i, 0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0));

    auto limited = loud;
    access.limiterStage (limited);
    const auto reductionDb = meanRmsDb (loud) - meanRmsDb (limited);
    ASSERT_GT (reductionDb, 3.0f);
    EXPECT_NEAR (p.getLimiterReductionDb(), reductionDb, 1.0e-3f) << "the block's own reduction at once";

    // Silence: the first block starts the fall, each further one takes 512 / 88200 of it.
    for (int k = 1; k <= 6; ++k)
    {
        auto block = silence (512);
        access.limiterStage (block);
        EXPECT_NEAR (p.getLimiterReductionDb(), reductionDb * (1.0f - (float) (k - 1) * 512.0f / 88200.0f), 1.0e-3f) << "silent block " << k;
    }
}
