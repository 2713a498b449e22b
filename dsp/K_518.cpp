#include "dsp/K_518.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// The sine fold's raw output at an input of 0. Followers starting here make silence give exactly 0.
constexpr float sineFoldRestValue = -0.2590427f;

constexpr float switchOffAmount = 1.0e-4f;
constexpr double glideSeconds = 0.6;

// The cubic curve's three passes, each mapping -1 ... 1 onto itself with slope 1.5 at 0 and 0 at
// the ends, on a sample limited to -1 ... 1.
float tripleCubic (float b) noexcept
{
    for (int pass = 0; pass < 3; ++pass)
        b = static_cast<float> ((1.0 - static_cast<double> (b * b) / 3.0) * (1.5 * b));

    return b;
}

// A settled cubic saturator on a run of samples: x becomes curve (a x) gain + (1 - a) x. Where SSE2
// is available two samples go through each step together, by exactly the scalar operations (the
// compiler does not vectorise the mixed single and double precision steps itself).
void cubicRun (double* samples, int numSamples, float a, float gain) noexcept
{
    const auto dryShare = static_cast<double> (1.0f - a);
    int i = 0;

   #if defined (__SSE2__)
    const auto amount = _mm_set1_pd ((double) a);
    const auto dry = _mm_set1_pd (dryShare);
    const auto one = _mm_set1_pd (1.0);
    const auto three = _mm_set1_pd (3.0);
    const auto oneAndHalf = _mm_set1_pd (1.5);
    const auto upper = _mm_set1_ps (1.0f);
    const auto lower = _mm_set1_ps (-1.0f);
    const auto curveGain = _mm_set1_ps (gain);

    auto pass = [&] (__m128 b)
    {
        const auto squared = _mm_cvtps_pd (_mm_mul_ps (b, b));
        return _mm_cvtpd_ps (_mm_mul_pd (_mm_sub_pd (one, _mm_div_pd (squared, three)), _mm_mul_pd (oneAndHalf, _mm_cvtps_pd (b))));
    };

    for (; i + 2 <= numSamples; i += 2)
    {
        const auto x = _mm_loadu_pd (samples + i);

        // jlimit (-1, 1, v) as (1 < v ? 1 : v), then (-1 > v ? -1 : v): a NaN passes through.
        const auto v = _mm_max_ps (lower, _mm_min_ps (upper, _mm_cvtpd_ps (_mm_mul_pd (amount, x))));
        const auto y = _mm_cvtps_pd (_mm_mul_ps (pass (pass (pass (v))), curveGain));
        _mm_storeu_pd (samples + i, _mm_add_pd (y, _mm_mul_pd (dry, x)));
    }
   #endif

    for (; i < numSamples; ++i)
    {
        const auto v = juce::jlimit (-1.0f, 1.0f, static_cast<float> (a * samples[i]));
        samples[i] = static_cast<double> (tripleCubic (v) * gain) + dryShare * samples[i];
    }
}
} // namespace

std::atomic<float> K_518::lowCutFrequency { 3.0f };
const float K_518::cubicCurveGain = std::pow (10.0f, -0.2f);
const float K_518::sineFoldCurveGain = std::pow (10.0f, 0.2f);

K_518::K_518 (stk::DSPHost* host)
    : lowPassLeft (host), lowPassRight (host)
{
    lowPassLeft.state = sineFoldRestValue;
    lowPassRight.state = sineFoldRestValue;
}

void makeSaturator (std::unique_ptr<K_518>& out, stk::DSPHost* host)
{
    out = std::make_unique<K_518> (host);
}

void K_518::setAmount (float x)
{
    if (x > switchOffAmount)
    {
        amount = std::min (1.0f, x);
        processRoutine = &K_518::activeRoutine;
    }
    else
    {
        amount = 0.0f;
        processRoutine = &K_518::bypassRoutine;
    }

    amountGlide.setTargetValue (amount);
}

void K_518::setCurve (int mode)
{
    if (mode == curveMode)
        return;

    curveMode = mode;

    if (mode == 1)
        curveFunction = &K_518::sineFoldCurve;
    else if (mode == 0)
        curveFunction = &K_518::cubicCurve;
}

void K_518::setLowCut (float f)
{
    lowCutFrequency.store (f, std::memory_order_relaxed);
    tuneFollowers (f);
}

void K_518::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = static_cast<int> (spec.sampleRate);
    tuneFollowers (lowCutFrequency.load (std::memory_order_relaxed));
    lowPassLeft.state = sineFoldRestValue;
    lowPassRight.state = sineFoldRestValue;
    amountGlide.reset (static_cast<int> (std::floor (glideSeconds * sampleRate)));
}

void K_518::tuneFollowers (float f)
{
    lowPassLeft.setCutoff (f);
    lowPassRight.setCutoff (f);
}

void K_518::activeRoutine (double& x, int channel)
{
    const auto a = static_cast<float> (amountGlide.getNextValue());
    const auto u = static_cast<float> (a * x);
    const double y = (this->*curveFunction) (u, channel);
    x = y + static_cast<double> (1.0f - a) * x;
}

void K_518::processBlock (double* samples, int numSamples, int channel)
{
    if (processRoutine == &K_518::bypassRoutine)
        return;

    if (isGliding())
    {
        for (int i = 0; i < numSamples; ++i)
            activeRoutine (samples[i], channel);

        return;
    }

    // A settled glide answers its target at every step.
    const auto a = static_cast<float> (amountGlide.getTargetValue());

    if (curveFunction != &K_518::sineFoldCurve)
    {
        cubicRun (samples, numSamples, a, cubicCurveGain);
        return;
    }

    const auto dryShare = static_cast<double> (1.0f - a);

    for (int i = 0; i < numSamples; ++i)
        samples[i] = sineFoldCurve (static_cast<float> (a * samples[i]), channel) + dryShare * samples[i];
}

double K_518::cubicCurve (double x, int)
{
    return tripleCubic (juce::jlimit (-1.0f, 1.0f, static_cast<float> (x))) * cubicCurveGain;
}

double K_518::sineFoldCurve (double x, int channel)
{
    const float s = std::sin (static_cast<float> (x));
    const float c = std::sin (s * s * s * s * s * s * s * s + s - 0.1f);
    const float d = std::sin (c * c * c * c + c - 0.1f);
    const float e = d * d + d - 0.1f;

    float r = e;

    if (channel == 0 || channel == 1)
    {
        auto& follower = channel == 0 ? lowPassLeft : lowPassRight;
        r = static_cast<float> (e - follower.process (e));

        // A non-finite input would otherwise hold the follower at NaN for good.
        if (! std::isfinite (follower.state))
            follower.state = sineFoldRestValue;
    }

    return sineFoldCurveGain * r;
}

SaturatorPair::SaturatorPair (stk::DSPHost* hostToUse)
    : host (hostToUse)
{
    makeSaturator (first, host);
    makeSaturator (second, host);
}

void SaturatorPair::setDrive (float x)
{
    first->setAmount (std::min (1.0f, x));
    second->setAmount (x > 1.0f ? x - 1.0f : 0.0f);
}

void SaturatorPair::prepare (const juce::dsp::ProcessSpec& spec)
{
    first->prepare (spec);
    second->prepare (spec);

    for (auto* saturator : { first.get(), second.get() })
    {
        saturator->setCurve (0);
        saturator->setLowCut (lowCut);
        saturator->setAmount (0.0f);
    }
}

void SaturatorPair::process (juce::AudioBuffer<double>& buffer)
{
    const int n = buffer.getNumSamples();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // Each saturator's glide and followers see the channel's samples in the same order either
        // way, so the second may follow the first run by run.
        auto* samples = buffer.getWritePointer (c);
        first->processBlock (samples, n, c);
        second->processBlock (samples, n, c);
    }
}
