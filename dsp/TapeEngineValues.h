#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// The 65 numbered values that configure the tape machine engine, by index.
namespace engine
{
enum Value : int
{
    keyHighPassFrequency = 0, // Hz; the key high-pass runs from 10 Hz up
    outputDrive = 1,          // dB
    inputDrive = 2,           // dB
    dryShare = 3,             // 0 = all processed, 1 = all dry
    inputTrimOff = 4,         // the input trim applies while this is 0
    processedPolarity = 5,
    outputPolarity = 6,
    compressorThreshold = 7,  // dB
    compressorRatio = 8,
    compressorAttack = 9,     // seconds
    compressorRelease = 10,   // seconds
    compressorFloor = 11,     // dB
    compressorKnee = 12,      // dB
    keyListen = 13,
    saturationCharacter = 14, // colour curve and compensation; gain-reduction saturation above 0.5
    wetLowAmount = 15,
    wetLowFrequency = 16,
    wetHighAmount = 17,
    wetHighFrequency = 18,
    autoRelease = 19,
    autoAttack = 20,
    outputGain = 21,          // dB
    inputSaturationMode = 22, // 1 = sine fold, 2 = cubic, other = none
    outputSaturationMode = 23,
    keyWidthOn = 24,
    keyLowAmount = 25,
    keyLowFrequency = 26,
    keyHighAmount = 27,
    keyHighFrequency = 28,
    wetLowMode = 30,          // 0 = shelf, 1 = band added, 2 = peak pair
    wetHighMode = 31,
    keyLowMode = 32,
    keyHighMode = 33,
    limiterThreshold = 34,    // dB
    harmonicDrive = 35,
    compressorTimeScale = 36,
    limiterPosition = 37,     // 0 = before the input stage, 1 = before the output stage,
                              // 2 = after the output gain, 3 = on the key before the input stage
    compressorLaw = 38,       // 1 = downward expander
    rateConversionOn = 39,    // above 0.5 the dry path is delayed by the conversion latency
    rateConversionKind = 40,  // 0 = resampler, 1 = one half-band stage, 2 = stages by rate
    deltaListen = 42,
    wetLowOn = 43,
    wetHighOn = 44,
    keyLowOn = 45,
    keyHighOn = 46,
    midSideMode = 47,         // 1 = the processed path carries mid, 2 = side
    outputLimiterOn = 48,
    outputLimiterThreshold = 49,
    midSideSolo = 50,
    colourDrive = 51,
    autoAttackScale = 52,
    autoReleaseScale = 53,
    inputTrim = 54,           // dB
    outputTrim = 55,          // dB
    gainBeforeMix = 56,       // 1 = output gain on the processed path before the mix
    keyHighPassKind = 57,     // 0 = biquad, other = state-variable filter
    harmonicPosition = 59,    // 0 = processed path before the mix, other = mixed output
    saturatorLowCut = 60,     // code 0 ... 4
    keyWidthAmount = 61,      // percent towards mono
    randomAttack = 62,
    randomRelease = 63,
    numValues = 65
};
} // namespace engine

// The engine values as the engine and its callers share them: each value is stored and read as
// one atomic access, so a setter on another thread never tears a value the audio thread reads.
// Indices 29, 41 and 64 have no value; 58 is kept but read by nothing. The compressor times (9 and
// 10) always arrive as floats, so single precision holds them exactly.
class TapeEngineValues
{
public:
    TapeEngineValues() noexcept;

    // False for indices outside 0 ... 64 and for 29, 41 and 64.
    static bool isStored (int index) noexcept;

    // Stores the value of a stored index; returns whether it did.
    bool store (int index, float value) noexcept;

    float operator[] (int index) const noexcept { return values[(std::size_t) index].load (std::memory_order_relaxed); }

    bool isOn (int index) const noexcept { return (*this)[index] != 0.0f; }

private:
    std::array<std::atomic<float>, engine::numValues> values;
};
