#include "dsp/ParallelHarmonics.h"

namespace
{
// The amount that the drive's range 0 ... 150 maps to between a and a + 0.22, in single precision.
float drivenAmount (float a, float drive)
{
    return ((a + 0.22f) - a) * (150.0f * drive) / 150.0f + a;
}
} // namespace

ParallelHarmonics::ParallelHarmonics (stk::DSPHost* host)
{
    makeSaturator (cubicReference, host);
    makeSaturator (cubicDriven, host);
    makeSaturator (sineReference, host);
    makeSaturator (sineDriven, host);
}

void ParallelHarmonics::prepare (const juce::dsp::ProcessSpec& spec)
{
    cubicReference->setCurve (0);
    cubicDriven->setCurve (0);
    sineReference->setCurve (1);
    sineDriven->setCurve (1);

    driven.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    reference.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
}

void ParallelHarmonics::setLowCut (float hz)
{
    for (auto* saturator : { cubicReference.get(), cubicDriven.get(), sineReference.get(), sineDriven.get() })
        saturator->setLowCut (hz);
}

void ParallelHarmonics::setDrive (float cubicAmount, float sineAmount, float drive)
{
    cubicReference->setAmount (cubicAmount);
    sineReference->setAmount (sineAmount);
    cubicDriven->setAmount (drivenAmount (cubicAmount, drive));
    sineDriven->setAmount (drivenAmount (sineAmount, drive));
}

void ParallelHarmonics::saturate (juce::AudioBuffer<double>& buffer, K_518& first, K_518& second) noexcept
{
    // With both amounts settled nothing is shared between the channels, so they may run one after
    // the other, and each saturator over all of them before the next. A gliding amount steps sample
    // by sample across the channels, so that order stays.
    if (! first.isGliding() && ! second.isGliding())
    {
        first.processChannels (buffer);
        second.processChannels (buffer);
        return;
    }

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto& sample = buffer.getWritePointer (c)[i];
            first.processSample (sample, c);
            second.processSample (sample, c);
        }
}

bool ParallelHarmonics::saturateStereoInLanes (const juce::AudioBuffer<double>& buffer) noexcept
{
    if (buffer.getNumChannels() != 2)
        return false;

    const auto n = buffer.getNumSamples();
    driven.setSize (2, n, false, false, true);
    reference.setSize (2, n, false, false, true);

    // Settled, the four paths (both pairs on both channels) share nothing, so they run side by side.
    return K_518::cubicThenFoldStereo ({ cubicDriven.get(), cubicReference.get() }, { sineDriven.get(), sineReference.get() },
                                       { buffer.getReadPointer (0), buffer.getReadPointer (1) },
                                       { { { driven.getWritePointer (0), driven.getWritePointer (1) },
                                           { reference.getWritePointer (0), reference.getWritePointer (1) } } },
                                       n);
}

void ParallelHarmonics::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (saturateStereoInLanes (buffer))
    {
        mixDifference (buffer);
        return;
    }

    driven.makeCopyOf (buffer, true);
    reference.makeCopyOf (buffer, true);

    // Settled, the two paths share nothing, so the sine folds of both may run side by side.
    if (! cubicDriven->isGliding() && ! sineDriven->isGliding() && ! cubicReference->isGliding() && ! sineReference->isGliding())
    {
        cubicDriven->processChannels (driven);
        cubicReference->processChannels (reference);
        K_518::processChannelsTogether (*sineDriven, driven, *sineReference, reference);
    }
    else
    {
        saturate (driven, *cubicDriven, *sineDriven);
        saturate (reference, *cubicReference, *sineReference);
    }

    mixDifference (buffer);
}

void ParallelHarmonics::mixDifference (juce::AudioBuffer<double>& buffer) const noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* d = driven.getReadPointer (c);
        const auto* r = reference.getReadPointer (c);
        auto* out = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            out[i] += (d[i] - r[i]) * gain;
    }
}
