/*
 * Both saturators get each setting, sine first, so process can run either one on a block and then
 * scale the block for that curve's level.
 */
#include "dsp/ColourStage.h"

ColourStage::ColourStage (stk::DSPHost* host)
{
    makeSaturator (sine, host);
    makeSaturator (cubic, host);
}

void ColourStage::setCurves()
{
    sine->setCurve (1);
    cubic->setCurve (0);
}

void ColourStage::setLowCut (float hz)
{
    sine->setLowCut (hz);
    cubic->setLowCut (hz);
}

void ColourStage::setDrive (double x)
{
    sine->setAmount ((float) (x * 0.1 / 100.0));
    cubic->setAmount ((float) (x * 0.08 / 100.0));
}

void ColourStage::process (juce::AudioBuffer<double>& buffer, bool useCubic, float drive) noexcept
{
    (useCubic ? *cubic : *sine).processChannels (buffer);

    // Drive 50 gives the cubic -(0.35 + 0.3) = -0.65 dB and the sine fold -(0.15 - 0.1) = -0.05
    // dB.
    const auto compensationDb = useCubic ? -(drive * 0.7f / 100.0f + 0.3f) : -(drive * 0.3f / 100.0f - 0.1f);
    buffer.applyGain ((double) compensation (compensationDb));
}
