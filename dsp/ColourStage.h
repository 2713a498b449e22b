#pragma once

#include "dsp/DecibelGain.h"
#include "dsp/K_518.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The tape's colour: the processed path through a sine-fold or a cubic saturator, whose amounts
// follow one colour drive, and a level compensation that depends on the curve and the drive.
class ColourStage
{
public:
    explicit ColourStage (stk::DSPHost* host);

    // The sine-fold and cubic curves on their saturators.
    void setCurves();

    // Sine fold first, then cubic.
    void setLowCut (float hz);

    // Sine fold x * 0.1 / 100, cubic x * 0.08 / 100.
    void setDrive (double x);

    // Every sample through the cubic saturator when `useCubic`, else through the sine fold; then
    // the compensation for the colour drive: -(drive * 0.7 / 100 + 0.3) dB for the cubic,
    // -(drive * 0.3 / 100 - 0.1) dB for the sine fold.
    void process (juce::AudioBuffer<double>& buffer, bool useCubic, float drive) noexcept;

    std::unique_ptr<K_518> sine, cubic;

private:
    DecibelGain compensation;
};
