#pragma once

#include "core/PluginProcessor.h"

// Lets tests look at the processor's private signal objects and sizes.
class ProcessorTestAccess
{
public:
    explicit ProcessorTestAccess (PluginProcessor& processorToInspect) : p (processorToInspect) {}

    DualBiquadFilter& lowShelf() { return p.lowShelf; }
    DualBiquadFilter& highShelf() { return p.highShelf; }
    DualBiquadFilter& tapeShelf() { return p.tapeShelf; }
    DualBiquadFilter& biasLowShelfA() { return p.biasLowShelfA; }
    DualBiquadFilter& biasLowShelfB() { return p.biasLowShelfB; }
    DualBiquadFilter& biasHighShelfA() { return p.biasHighShelfA; }
    int levelHistoryLength() const { return p.levelHistoryLength; }
    int peakHistoryLength() const { return p.peakHistoryLength; }

private:
    PluginProcessor& p;
};
