#include "dsp/DynamicsUnit.h"

DynamicsUnit::DynamicsUnit() noexcept
{
    update();
}

void DynamicsUnit::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = dynamics::usableSampleRate (spec.sampleRate, sampleRate);
    detector.prepare (spec);
    update();
    detector.envelope = 0.0f;
}

void DynamicsUnit::update() noexcept
{
    detector.attackMs = attackMs;
    detector.releaseMs = releaseMs;
    detector.attackCoef = dynamics::timeCoefficient (detector.expFactor, attackMs);
    detector.releaseCoef = dynamics::timeCoefficient (detector.expFactor, releaseMs);
}

double DynamicsUnit::computeGain (double sideChain) noexcept
{
    const auto levelDb = juce::Decibels::gainToDecibels (detector.process (sideChain));
    const auto overDb = (float) (levelDb - thresholdDb);
    const auto halfKnee = (float) (kneeDb / 2.0);
    const auto slope = (float) (1.0 / ratio - 1.0);

    // The middle case is empty unless the knee is wider than 0, so a hard knee never divides by
    // its width.
    auto gainDb = 0.0f;

    if (overDb > -halfKnee)
        gainDb = overDb <= halfKnee ? (overDb + halfKnee) * (overDb + halfKnee) * (slope / 2.0f) / (float) kneeDb
                                    : overDb * slope;

    lastGainDb = gainDb;
    return juce::Decibels::decibelsToGain (gainDb);
}

double DynamicsUnit::processSample (double sideChain, double input) noexcept
{
    return computeGain (sideChain) * input;
}
