#pragma once

#include "dsp/TapeMachine.h"

// Lets tests look at the tape machine engine's values and stages, and make its random choices
// repeatable.
class TapeMachineTestAccess
{
public:
    explicit TapeMachineTestAccess (TapeMachine& engineToInspect) : engine (engineToInspect) {}

    float value (int index) const { return TapeEngineValues::isStored (index) ? engine.values[index] : 0.0f; }

    SoftKneeCompressor& compressor() { return *engine.compression.compressor; }
    TwoStageLimiter& limiterA() { return *engine.limiterA; }
    TwoStageLimiter& outputLimiter() { return *engine.outputLimiter; }
    SaturationStage& inputStage() { return engine.inputStage; }
    SaturationStage& outputStage() { return engine.outputStage; }
    ColourStage& colour() { return engine.colour; }
    ParallelHarmonics& harmonics() { return engine.harmonics; }
    CompressionStage& compression() { return engine.compression; }

    // Fixed seeds for the jitter and the drift, and a drift clock that the test controls.
    void makeRepeatable (juce::int64 seed, DriftClock::Clock clock)
    {
        engine.compression.jitterRandom.setSeed (seed);
        engine.driftRandom.setSeed (seed);
        engine.slowDrift.clock = clock;
        engine.fastDrift.clock = clock;
    }

private:
    TapeMachine& engine;
};

// Every stage that colours or levels the processed path set to leave it unchanged, apart from the
// colour stage's fixed compensation (0.1 dB at colour drive 0).
inline void makeEngineNeutral (TapeMachine& engine)
{
    for (const auto& [index, value] : std::initializer_list<std::pair<int, float>> {
             { engine::inputTrim, 0.0f }, { engine::outputTrim, 0.0f }, { engine::outputGain, 0.0f },
             { engine::colourDrive, 0.0f }, { engine::harmonicDrive, 0.0f }, { engine::saturationCharacter, 0.0f },
             { engine::compressorRatio, 1.0f }, { engine::limiterPosition, 4.0f }, { engine::wetLowOn, 0.0f },
             { engine::wetHighOn, 0.0f }, { engine::keyLowOn, 0.0f }, { engine::keyHighOn, 0.0f } })
        engine.setParameter (index, value);
}
