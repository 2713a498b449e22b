#pragma once

#include "dsp/stk/DelayL.h"
#include "dsp/stk/Iir.h"
#include "dsp/stk/MSmoother.h"
#include "dsp/stk/OnePole.h"
#include "dsp/stk/SineWave.h"

#include <juce_dsp/juce_dsp.h>

namespace stk
{

// One channel of the tape delay: an analogue delay of the compander type. The input is compressed
// by a level follower, band-limited, optionally saturated, delayed, filtered by two reconstruction
// filters, expanded by a second follower and stripped of its lowest frequencies; part of the
// expanded signal is fed back into the input. The delay time glides and then passes a 2 Hz
// low-pass, so time changes sweep the pitch of the echoes.
//
// The fixed filters are designed for 44.1 kHz; at other rates their corners scale with the rate.
// The line holds 18 s at the prepared rate, so changing the delay time never allocates.
class BBDelay
{
public:
    explicit BBDelay (DSPHost* host);
    virtual ~BBDelay();

    // Grows the line for the new rate, rescales the glides and low-passes, and restarts the level,
    // feedback and time glides from their settings. The line and the signal filters start empty.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Settings that are not finite numbers are ignored.
    void setDelayTime (double seconds) noexcept;
    void setMix (double wetShare) noexcept;
    void setLevel (float saturatedShare) noexcept;
    void setModulationDepth (float d) noexcept;  // at most 1
    void setModulationRate (float hz) noexcept;
    void setFeedback (double x) noexcept;        // keeps 0.25 x

    // Multiplies the snap distance of the voice's five glides (its four settings and the line's).
    void setSnapScale (double scale) noexcept;

    double processSample (double x) noexcept;

    // The requested time after its glide and clamp, in seconds.
    double getSmoothedTime() const noexcept { return smoothedTime; }

    // The line's current delay in samples.
    double getDelaySamples() const noexcept { return line.getDelay(); }

private:
    void clearLoopState() noexcept;

    float minTime = 0.001f;
    float maxTime = 18.0f;
    double sampleRate = 44100.0;

    // The echo time of the delay's default tape speed, so that the first glide after loading the
    // default setting goes nowhere.
    double delayTime = 0.125;
    double mix = 0.5;
    double feedback = 0.2;
    unsigned long maxDelaySamples;
    DelayL line;
    double smoothedTime = 0.0;
    Iir preFilter, postFilterA, postFilterB;
    Iir inputFollower, outputFollower;
    SineWave lfo;
    OnePoleHP lowCut;
    OnePoleLP timeLowPass;
    double level = 1.0;
    double lfoFrequency = 1.0;
    double lfoDepth = 0.0;
    MSmoother depthSmoother, levelSmoother, feedbackSmoother, timeSmoother;
    double previousCompressed = 1.0;
    double feedbackSample = 0.0;
};

} // namespace stk
