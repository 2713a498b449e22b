#pragma once

#include <array>
#include <cstddef>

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

// th1 > th2 > th3 > th4 in dB for a formula and speed.
const std::array<float, numSteps>& levelThresholds (int formula, int speed);

extern const std::array<float, numEngineValues> engineReset;
} // namespace snapshots
