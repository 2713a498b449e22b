#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The built-in voicing of the tape model: per tape formula and speed, four snapshots of the 81 model
// values from loudest (step 0) to quietest (step 3) with the level thresholds between them, and the
// snapshot of the 65 tape-engine values.
namespace snapshots
{
constexpr int numModelValues = 81;
constexpr int numSteps = 4;
constexpr int numEngineValues = 65;

using Snapshot = std::array<float, numModelValues>;

// formula: 0 = "456", 1 = "900"; speed: 0 = 15 ips, 1 = 30 ips; step 0 (loudest) to 3 (quietest).
const Snapshot& levelSnapshot (int formula, int speed, int step);

// The indices, in ascending order, of the model values that differ between a step and the next
// quieter one: those a blend of the two moves.
struct BlendedValues
{
    std::array<std::uint8_t, numModelValues> indices;
    int size;
};

// upperStep 0 to 2: the values that differ between it and upperStep + 1.
const BlendedValues& blendedValues (int formula, int speed, int upperStep);

// th1 > th2 > th3 > th4 in dB for a formula and speed.
const std::array<float, numSteps>& levelThresholds (int formula, int speed);

extern const std::array<float, numEngineValues> engineReset;
} // namespace snapshots
