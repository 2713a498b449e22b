#pragma once

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/DSPHost.h"

#include <cmath>

namespace stk
{

// One-pole low-pass. Owners set `coefficient` to exp (-2 pi f / (sampleRate / rateDivisor)) and
// step it inline: state = (1 - coefficient) x + coefficient state; the output is the new state.
class OnePoleLP : public DSPClient
{
public:
    explicit OnePoleLP (DSPHost* hostToUse) noexcept : DSPClient (hostToUse) {}

    // Sets the coefficient for corner frequency f at the host's (divided) rate.
    void setCutoff (double f) noexcept
    {
        const double rate = host->sampleRate / static_cast<float> (host->rateDivisor);
        coefficient = std::exp (-2.0 * 3.14159265358979323846 * f / rate);
    }

    double process (double x) noexcept
    {
        state = (1.0 - coefficient) * x + coefficient * state;
        return state;
    }

    double coefficient = 1.0;
    double state = 0.0;
};

// One-pole high-pass in single precision: the low-pass step on x, and the output is x - state.
class OnePoleHP : public DSPClient
{
public:
    explicit OnePoleHP (DSPHost* hostToUse) noexcept : DSPClient (hostToUse) {}

    void setCutoff (double f) noexcept
    {
        const double rate = host->sampleRate / static_cast<float> (host->rateDivisor);
        coefficient = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * f / rate));
    }

    float process (float x) noexcept
    {
        state = (1.0f - coefficient) * x + coefficient * state;
        return x - state;
    }

    float coefficient = 1.0f;
    float state = 0.0f;
};

} // namespace stk
