/*
 * Turns the sample rate and the two times into the follower's coefficients; the shared factor has
 * to come first, because both exponentials divide it by their time.
 */
#include "dsp/EnvelopeDetector.h"

void EnvelopeDetector::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = dynamics::usableSampleRate (spec.sampleRate, sampleRate);
    updateCoefficients();
    envelope = 0.0f;
}

void EnvelopeDetector::updateCoefficients() noexcept
{
    expFactor = dynamics::expFactorFor (timeScale, sampleRate);
    attackCoef = dynamics::timeCoefficient (expFactor, attackMs);
    releaseCoef = dynamics::timeCoefficient (expFactor, releaseMs);
}
