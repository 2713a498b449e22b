#pragma once

#include "dsp/stk/DSPHost.h"

#include <juce_dsp/juce_dsp.h>

// Tape delay effect. Until its processing is built it passes the block on untouched.
class K_512
{
public:
    explicit K_512 (stk::DSPHost&) {}

    void prepare (const juce::dsp::ProcessSpec&) {}
    void process (juce::AudioBuffer<double>&) {}
    void setDelayTimes (float, float) {}
    void setFeedback (float) {}
    void setDelayOffsets (float, float) {}
    void setBlend (float) {}
    void skipBlend (int) {}
    void setLowPassCutoff (float) {}
    void setHighPassCutoff (float) {}
    void setInputGain (float) {}
    void setOutputGain (float) {}
    void setDrive (float) {}
    void setMixRule() {}
    void setVoiceLevel (float) {}
    void setModulationRate (float) {}
    void setModulationDepth (float) {}
    void setVoiceSnapScale (float) {}
};
