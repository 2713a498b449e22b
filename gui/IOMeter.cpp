/*
 * Turns polled peak levels into needle positions, held readouts and a glow. The refresh timer
 * reads the getters, updates the held values and asks for a repaint only while something on screen
 * is out of date. Painting is what moves the needles on, one detector step each time, and it
 * records what it drew so that the next tick can compare. The toggle writes its state to the
 * processor and mirrors it on the other meter's toggle.
 */
#include "gui/IOMeter.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"

namespace
{
// The held value ramps over 0.005 * 44100 = 220 steps after truncation. A jump skips 300, more
// than the whole ramp, so it lands on the target within one tick, while a fall skips only 20.
constexpr int holdRampSteps = (int) (0.005 * 44100.0);
constexpr int holdJumpSteps = 300;
constexpr int holdFallSteps = 20;

// The detector gets one process() call per paint, not per audio sample, so the sample rate is
// nominal and the needle's speed depends on how often the meter is painted.
void prepareDetector (EnvelopeDetector& detector)
{
    detector.prepare ({ 44100.0, 512, 1 });
    detector.mode = EnvelopeDetector::rmsMode;
    detector.attackMs = 0.5;
    detector.releaseMs = (double) 0.7f;
    detector.updateCoefficients();
}

double decibelsToGain (float db)
{
    return db <= -100.0f ? 0.0 : std::pow (10.0, (double) db / 20.0);
}
} // namespace

IOMeter::IOMeter (PluginProcessor& p, std::array<Getter, 4> levelGetters, int meterChannel)
    : processor (p),
      getters (std::move (levelGetters)),
      channel (meterChannel),
      toggle (ids::ioRawIn)
{
    for (auto* hold : { &inHold, &outHold })
    {
        hold->reset (holdRampSteps);
        hold->setCurrentAndTargetValue (-60.0f);
    }

    inNeedleFrames = LAFs::FilmStrip ("meter_needle_in.png", frameCount);
    outNeedleFrames = LAFs::FilmStrip ("meter_needle_out.png", frameCount);
    const juce::String side (channel == 0 ? "left" : "right");
    overlays = { LAFs::embeddedImage ("meter_overlay_" + side + "_1.png"), LAFs::embeddedImage ("meter_overlay_" + side + "_2.png") };

    prepareDetector (inDetector);
    prepareDetector (outDetector);
    startTimer (refreshTimer, refreshMs);

    toggle.setClickingTogglesState (true);
    toggle.setLookAndFeel (&toggleLook);
    // The setting is stored as the state plus one: 1 gives off, 2 gives on, and 0 also ends up as
    // off.
    const auto stored = (int) processor.getGlobalSetting (ids::ioRawIn, ids::extraType) - 1;
    const auto state = stored == -1 ? 0 : stored;
    addAndMakeVisible (toggle);
    toggle.addListener (this);
    PluginProcessor::ioRawInState = (float) state;
    // The listener is already attached, so a notification here would make buttonClicked write the
    // setting straight back.
    toggle.setToggleState (state != 0, juce::dontSendNotification);
}

IOMeter::~IOMeter()
{
    toggle.removeListener (this);
    toggle.setLookAndFeel (nullptr);
}

void IOMeter::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    needleArea = { 0.17f * w, 0.3f * h, 0.7f * w, 0.58f * h };
    toggle.setBounds ((int) (90.0f / 784.0f * w), (int) (150.0f / 255.0f * h), (int) (82.0f / 784.0f * w), (int) (50.0f / 255.0f * h));
    toggleLook.setGeometry ((float) toggle.getWidth(), (float) toggle.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

// Reading carries references, so the one routine updates either the input or the output members. A
// value below the held one changes nothing on the readout until the hold timer has set releasing.
void IOMeter::update (Reading reading, float peakDb)
{
    // Silence may arrive as minus infinity, which becomes -60. Otherwise 3 dB is added before
    // clamping, so a peak of -9 dB reads -6.
    reading.value = std::isfinite (peakDb) ? juce::jlimit (-60.0f, 12.0f, peakDb + 3.0f) : -60.0f;

    // Equality counts as a new peak, so a steady level keeps restarting the hold time.
    if (reading.value >= reading.hold.getCurrentValue())
    {
        reading.hold.setTargetValue (reading.value);
        reading.hold.skip (holdJumpSteps);
        reading.releasing = false;
        startTimer (reading.timerID, reading.holdMs);
    }
    else if (reading.releasing)
    {
        reading.hold.setTargetValue (reading.value);
        // With a fresh target each tick covers 20 of 220 steps: falling from -10 towards -32 dB,
        // the first tick drops 2 dB.
        reading.hold.skip (holdFallSteps);
    }
}

void IOMeter::timerCallback (int timerID)
{
    if (timerID == refreshTimer)
    {
        update ({ inValue, inHold, inReleasing, inHoldTimer, inHoldMs }, getters[0] != nullptr ? getters[0]() : -60.0f);
        update ({ outValue, outHold, outReleasing, outHoldTimer, outHoldMs }, getters[2] != nullptr ? getters[2]() : -60.0f);

        if (needsRepaint())
            repaint();
    }
    else if (timerID == inHoldTimer)
    {
        inReleasing = true;
        // Stopping the timer makes it a one-shot; releasing then stays true until the next peak
        // clears it.
        stopTimer (inHoldTimer);
    }
    else if (timerID == outHoldTimer)
    {
        outReleasing = true;
        stopTimer (outHoldTimer);
    }
}

int IOMeter::frameForLevel (double levelDb)
{
    // The power curve crowds low levels together: -30 dB is halfway along the scale, yet 139 *
    // 0.5^3.1 gives frame 16, while 0 dB gives frame 139.
    const auto t = (juce::jlimit (needleScaleMin, needleScaleMax, levelDb) - needleScaleMin) / (needleScaleMax - needleScaleMin);
    return juce::jlimit (0, frameCount - 1, (int) std::round (139.0 * std::pow (t, 3.1)));
}

// Each paint is one step of the needle's ballistics.
int IOMeter::drawNeedle (juce::Graphics& g, const LAFs::FilmStrip& frames, EnvelopeDetector& detector, float valueDb)
{
    const auto level = detector.process (decibelsToGain (valueDb));
    // The test keeps log10 away from zero.
    const auto levelDb = level > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (level)) : -100.0;
    const auto frame = frameForLevel (levelDb);
    const auto image = frames[frame];

    if (image.isValid())
        g.drawImage (image, needleArea, juce::RectanglePlacement::stretchToFit);

    return frame;
}

bool IOMeter::needsRepaint() const
{
    // The drawn frames are compared with the frames the needles are heading for. While a needle
    // lags behind, this stays true and keeps the paints coming that move it.
    return ! painted || lastInFrame != frameForLevel (inValue) || lastOutFrame != frameForLevel (outValue)
           || paintedInHold != inHold.getCurrentValue() || paintedOutHold != outHold.getCurrentValue()
           || paintedOpacity != getOverlayOpacity();
}

float IOMeter::getOverlayOpacity() const
{
    if (processor.tapeSwitchValue.load() == 1.0f || ! processor.isPlaying.load() || inValue < -55.0f)
        return 0.0f;

    double sum = 0.0;

    for (const auto& band : processor.bands)
    {
        const auto gain = band.getBandGainDb();

        if (std::isfinite (gain))
            sum += std::abs (gain);
    }

    // Boosts and cuts add up instead of cancelling: bands at +2 and -3 dB give an opacity of 0.5,
    // and 10 dB or more gives full opacity.
    return (float) juce::jmin (sum, 10.0) / 10.0f;
}

void IOMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, 0.13f * h), juce::Font::bold).withHorizontalScale (0.8f));

    // The output needle is drawn first, so the input needle lies on top where they cross.
    lastOutFrame = drawNeedle (g, outNeedleFrames, outDetector, outValue);
    lastInFrame = drawNeedle (g, inNeedleFrames, inDetector, inValue);

    const auto drawHold = [&] (float value, float x)
    {
        g.setColour (juce::Colour (value >= -3.0f ? 0xff8b0000 : 0xff000000).withAlpha (0.7f));
        const juce::Rectangle<float> area (x / 784.0f * w, 185.0f / 255.0f * h, 170.0f / 784.0f * w, 50.0f / 255.0f * h);
        g.drawFittedText (juce::String (value, 2), area.toNearestInt(), juce::Justification::centred, 1);
    };
    drawHold (inHold.getCurrentValue(), 60.0f);
    drawHold (outHold.getCurrentValue(), 530.0f);

    const auto opacity = getOverlayOpacity();
    painted = true;
    paintedInHold = inHold.getCurrentValue();
    paintedOutHold = outHold.getCurrentValue();
    paintedOpacity = opacity;

    if (opacity > 0.0f)
    {
        g.setOpacity (opacity);

        for (const auto& overlay : overlays)
            if (overlay.isValid())
                g.drawImage (overlay, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}

void IOMeter::buttonClicked (juce::Button* button)
{
    if (button != &toggle)
        return;

    const auto state = toggle.getToggleState() ? 1 : 0;
    processor.setExtraValue (state + 1, ids::ioRawIn, ids::extraType);
    processor.setGlobalSettingEverywhere (state + 1, ids::ioRawIn, ids::extraType, 0);
    PluginProcessor::ioRawInState = (float) state;
    // MainGUI's timer picks this flag up and clicks its hidden switch.
    processor.hostNotifyPending = true;

    if (otherToggle != nullptr)
    {
        // Without a notification the other meter does not run its own buttonClicked and store the
        // setting again.
        otherToggle->setToggleState (state != 0, juce::dontSendNotification);
        otherToggle->repaint();
    }
}
