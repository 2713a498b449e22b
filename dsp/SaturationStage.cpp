/*
 * Scales a buffer by a drive gain and shapes it in place with at most one of two saturators. Both
 * are made in the constructor and receive every setting, whichever one is in use, so a change of
 * mode needs no setup. The rate path decides whether shaping runs on the buffer or between the
 * converter's raise and lower, and in which order channels and samples reach the saturator.
 */
#include "dsp/SaturationStage.h"

#include <cmath>

namespace
{
float partnerAmount (float c)
{
    // The offset is 0.1 / sqrt (6), so c = 0 gives about 0, c = 0.5 about 0.059 and c = 1 about
    // 0.204.
    return 0.1f * std::pow (6.0f, c - 0.5f) - 0.0408248f;
}
} // namespace

SaturationStage::SaturationStage (stk::DSPHost* host)
{
    makeSaturator (sine, host);
    makeSaturator (cubic, host);
}

void SaturationStage::setAmount (float c)
{
    sine->setAmount (c);
    cubic->setAmount (partnerAmount (c));
}

void SaturationStage::setCurves()
{
    sine->setCurve (1);
    cubic->setCurve (0);
}

void SaturationStage::setLowCut (float hz)
{
    cubic->setLowCut (hz);
    sine->setLowCut (hz);
}

void SaturationStage::attachConverter (std::unique_ptr<StageRateConverter> newConverter)
{
    // Destroys the previous converter at once; the new one is not prepared here.
    converter = std::move (newConverter);
}

void SaturationStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (converter != nullptr)
        converter->prepare (spec);
}

void SaturationStage::reset() noexcept
{
    if (converter != nullptr)
        converter->reset();
}

int SaturationStage::getLatencySamples (RatePath path) const noexcept
{
    return converter != nullptr ? converter->getLatencySamples (path) : 0;
}

K_518* SaturationStage::saturatorFor (int mode) const noexcept
{
    if (mode == 1)
        return sine.get();

    if (mode == 2)
        return cubic.get();

    // Null means no saturation, yet process still applies the gain.
    return nullptr;
}

void SaturationStage::applyChannelByChannel (juce::dsp::AudioBlock<double> block, float gain, int mode) noexcept
{
    block.multiplyBy ((double) gain);

    if (auto* saturator = saturatorFor (mode))
        saturator->processChannels (block);
}

void SaturationStage::applySampleBySample (juce::dsp::AudioBlock<double> block, int mode) noexcept
{
    if (auto* saturator = saturatorFor (mode))
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            for (size_t c = 0; c < block.getNumChannels(); ++c)
                saturator->processSample (block.getChannelPointer (c)[i], (int) c);
}

void SaturationStage::process (juce::AudioBuffer<double>& buffer, float gain, int mode, bool convert, RatePath path) noexcept
{
    if (! convert)
    {
        applyChannelByChannel (buffer, gain, mode);
        return;
    }

    if (! path.resampler)
    {
        buffer.applyGain ((double) gain);

        if (converter == nullptr)
        {
            // Without a converter this path still keeps its sample-by-sample order.
            applySampleBySample (buffer, mode);
            return;
        }

        applySampleBySample (converter->raise (buffer, path), mode);
        // Lower gets only the buffer and path, so it relies on the preceding raise, whose block
        // was shaped in place.
        converter->lower (buffer, path);
        return;
    }

    if (converter == nullptr)
    {
        applyChannelByChannel (buffer, gain, mode);
        return;
    }

    applyChannelByChannel (converter->raise (buffer, path), gain, mode);
    converter->lower (buffer, path);
}
