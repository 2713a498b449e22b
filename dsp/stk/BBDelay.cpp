#include "dsp/stk/BBDelay.h"

#include <cmath>

namespace stk
{

namespace
{
constexpr unsigned long constructedMaxDelaySamples = 18ul * 44100ul; // floor (18 s x 44.1 kHz)

// One-pole level follower with an 8.2 ms time constant at 44.1 kHz.
double followerCoefficient()
{
    const double e = 1.0f / 44100.0f;
    return e / (e + 0.0082);
}

} // namespace

BBDelay::BBDelay (DSPHost* host)
    : maxDelaySamples (constructedMaxDelaySamples),
      line (host, 10000.0, constructedMaxDelaySamples + 1),
      lfo (host),
      lowCut (host),
      timeLowPass (host)
{
    lfo.setFrequency (lfoFrequency);

    // The line is built empty and large enough for 18 s at 44.1 kHz.
    line.setDelay ((double) maxDelaySamples);

    // Seventh-order low-pass before the line; at 44.1 kHz 3 dB down at about 1.4 kHz.
    preFilter.setCoefficients ({ 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252,
                                 0.01781338547909389, 0.011916614276706006, 0.0035167456678036435,
                                 0.0003410959923962533, 6.65645917792087e-06 },
                               { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445,
                                 1.8582518032024018, 0.3078982162978644, -0.4814563958537805,
                                 -0.07721597509005941 });

    // Fifth-order reconstruction filter: a 6 dB rise near 1.9 kHz, 3 dB down at about 2.95 kHz.
    postFilterA.setCoefficients ({ 0.0005151601331843709, 0.030418215224448347, 0.06752981661722374,
                                   0.04770540623300939, 0.01033396947561468, 1.106873510238544e-05 },
                                 { 1.0, -0.6330030906668338, -1.1645664309142019, 0.7652950860778727,
                                   0.3377612775125676, -0.14897208486870764 });

    // Second-order reconstruction filter: a 12.4 dB rise near 2.8 kHz, 3 dB down at about 4.3 kHz.
    postFilterB.setCoefficients ({ 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 },
                                 { 1.0, -1.756724927511374, 0.9080592120760752 });

    const auto r = followerCoefficient();
    inputFollower.setCoefficients ({ r, 0.0 }, { 1.0, r - 1.0 });
    outputFollower.setCoefficients ({ r, 0.0 }, { 1.0, r - 1.0 });

    lowCut.setCutoff (50.0);
    timeLowPass.setCutoff (2.0);
}

BBDelay::~BBDelay() = default;

void BBDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate))
        sampleRate = spec.sampleRate;

    maxDelaySamples = (unsigned long) std::floor ((double) maxTime * sampleRate);
    line.setMaximumDelay (maxDelaySamples + 1);

    lfo.setFrequency (lfoFrequency);
    lowCut.setCutoff (50.0);
    timeLowPass.setCutoff (2.0);

    for (auto* smoother : { &depthSmoother, &levelSmoother, &feedbackSmoother, &timeSmoother })
    {
        smoother->prepare (spec);
        smoother->setRate ((double) 0.0001f);
    }

    levelSmoother.setCurrent (level);
    feedbackSmoother.setCurrent (feedback);
    timeSmoother.setCurrent (delayTime);

    line.reset();
    clearLoopState();
}

void BBDelay::setDelayTime (double seconds) noexcept
{
    if (std::isfinite (seconds))
        delayTime = seconds;
}

void BBDelay::setMix (double wetShare) noexcept
{
    if (std::isfinite (wetShare))
        mix = wetShare;
}

void BBDelay::setLevel (float saturatedShare) noexcept
{
    if (std::isfinite (saturatedShare))
        level = saturatedShare;
}

void BBDelay::setModulationDepth (float d) noexcept
{
    if (std::isfinite (d))
        lfoDepth = std::min (d, 1.0f);
}

void BBDelay::setModulationRate (float hz) noexcept
{
    if (std::isfinite (hz))
    {
        lfoFrequency = hz;
        lfo.setFrequency (hz);
    }
}

void BBDelay::setFeedback (double x) noexcept
{
    if (std::isfinite (x))
        feedback = 0.25 * x;
}

void BBDelay::setSnapScale (double scale) noexcept
{
    for (auto* smoother : { &depthSmoother, &levelSmoother, &feedbackSmoother, &timeSmoother })
        smoother->setSnapScale (scale);

    line.setSnapScale (scale);
}

void BBDelay::clearLoopState() noexcept
{
    preFilter.reset();
    postFilterA.reset();
    postFilterB.reset();
    inputFollower.reset();
    outputFollower.reset();

    lowCut.state = 0.0f;
    previousCompressed = 1.0;
    feedbackSample = 0.0;
}

} // namespace stk
