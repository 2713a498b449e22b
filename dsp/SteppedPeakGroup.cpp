/*
 * Turns four settings (base frequency, step, Q index, gain offset) into frequency, gain and Q
 * targets for three peak filters and names the filters a block runs through. A changed setter
 * stores its value and goes through updateUnscaled, which calls update only when the settings or
 * filter A's current values differ from those of the last such call. Handing out the filters for a
 * block ends the state in which a setter given its present value returns at once.
 */
#include "dsp/SteppedPeakGroup.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Cut depth in dB by step magnitude.
constexpr std::array<float, 13> stepCutDb { { 0.0f, -0.205666f, -0.422244f, -0.650445f, -0.903576f, -1.1837f,
                                              -1.47984f, -2.16925f, -2.98953f, -3.97536f, -5.19986f,
                                              -6.78459f, -8.95881f } };

// Low and high Q of each pair; the step's shape moves the Q from low towards high.
constexpr std::array<float, 6> stepQCut { { 0.84945f, 2.002f, 1.3745f, 3.239f, 2.224f, 5.241f } };

constexpr int maximumStep = (int) stepCutDb.size() - 1;
// Six entries make three pairs, so the last pair index is 6 / 2 - 1 = 2.
constexpr float maximumQIndex = (float) (stepQCut.size() / 2 - 1);

constexpr float qOffset = 0.17f;

// 1.2 - 1 as the single-precision sum leaves it: B's gain runs from 1 to 1.2 over the table.
constexpr float companionGainSpan = 0.20000005f;

constexpr float lowFilterHz = 11.2f;
constexpr float lowFilterQ = 0.51f;

// Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself, neither of which a float
// comparison does.
std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

void SteppedPeakGroup::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* filter : { &filterC, &filterA, &filterB })
        filter->prepare (spec);

    // Prepared filters glide from where they were: their targets are set again.
    lastUpdateUnscaled = false;
    // The flag cleared above makes this call recompute even when every input is unchanged.
    updateUnscaled();
}

std::array<std::uint32_t, 8> SteppedPeakGroup::unscaledInputs() const noexcept
{
    return { { bitsOf (baseFrequency), bitsOf (step), bitsOf (qIndex), bitsOf (gainOffsetDb),
               bitsOf (filterA.getFrequency (0)), bitsOf (filterA.getFrequency (1)), bitsOf (filterA.getQ (0)),
               bitsOf (filterA.getQ (1)) } };
}

void SteppedPeakGroup::updateUnscaled()
{
    const auto inputs = unscaledInputs();

    if (! lastUpdateUnscaled || inputs != lastUnscaledInputs)
    {
        // A factor of 1 + -1 = 0 for channel 1 makes it take channel 0's value.
        update (0.0f, -1.0f);
        // Read again after update, so that the stored copy describes A as the update left it.
        lastUnscaledInputs = unscaledInputs();
        lastUpdateUnscaled = true;
    }

    // Set even when the update was skipped, because the filters then already hold these targets;
    // further setters with unchanged values can return early.
    unscaledAndUnrun = true;
}

// Bit for bit, so that a zero of the other sign is a new setting too.
bool SteppedPeakGroup::holds (float setting, float value) const noexcept
{
    return unscaledAndUnrun && bitsOf (setting) == bitsOf (value);
}

void SteppedPeakGroup::update (float a, float b)
{
    // Both flags fall first, so after a direct call with other factors the next setter recomputes;
    // updateUnscaled raises them again once update has returned.
    unscaledAndUnrun = false;
    lastUpdateUnscaled = false;
    const float k0 = 1.0f + a;
    const float k1 = 1.0f + b;

    filterC.setQ (lowFilterQ, lowFilterQ);
    filterC.setFrequency (lowFilterHz, lowFilterHz);
    const float lowFilterGain = std::pow (10.0f, 0.0035f);
    filterC.setGain (lowFilterGain, lowFilterGain);

    // A must be set before B, which reads its frequency back from A.
    filterA.setFrequency (k0 * baseFrequency, k1 * baseFrequency);
    filterB.setFrequency (filterA.getFrequency (0), filterA.getFrequency (1));

    // The depth uses the whole part of the magnitude while the shape below uses the fraction too:
    // step -2.5 reads entry 2, and a positive step reads entry 0.
    const int stepIndex = (int) juce::jlimit (0.0f, (float) maximumStep, -step);
    const float shape = std::pow (juce::jlimit (0.0f, 1.0f, -step / (float) maximumStep), 5.6f);

    const float gainDb = stepCutDb[(size_t) stepIndex] + gainOffsetDb;
    // At -100 dB or below the gain is exactly 0 rather than a tiny power.
    const float g = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb / 20.0f);
    filterA.setGain (k0 * g, k1 * g);

    // With no offset, step -2 gives 1 + 0.2 * 0.422 / 8.959, about 1.009, and step -12 gives 1.2.
    // The offset counts as well, so a positive one can bring the gain below 1.
    const float companionGain = 1.0f + companionGainSpan * (gainDb - stepCutDb[0])
                                           / (stepCutDb[(size_t) maximumStep] - stepCutDb[0]);
    filterB.setGain (k0 * companionGain, k1 * companionGain);

    const float clampedQIndex = juce::jlimit (0.0f, maximumQIndex, qIndex);
    // Index 1 reads entries 2 and 3, 1.3745 and 3.239. At step -12 the shape is 1 and Q is 3.239 +
    // 0.17 = 3.409; at step -2 it stays near 1.5445.
    const float lo = stepQCut[(size_t) (2.0f * clampedQIndex)];
    const float hi = stepQCut[(size_t) (2.0f * clampedQIndex + 1.0f)];
    const float q = lo + (hi - lo) * shape + qOffset;
    filterA.setQ (k0 * q, k1 * q);
    filterB.setQ (2.0f * filterA.getQ (0), 2.0f * filterA.getQ (1));
}

void SteppedPeakGroup::process (juce::AudioBuffer<double>& buffer) noexcept
{
    std::array<DualBiquadFilter*, 3> filters {};
    DualBiquadFilter::processInSeries (filters.data(), filtersToProcess (filters.data()), buffer);
}

// The caller's array needs room for three pointers; without a cut the third entry is left
// untouched.
size_t SteppedPeakGroup::filtersToProcess (DualBiquadFilter** filters) noexcept
{
    // The filters run next: their glides move on, and B's copy of A would differ.
    unscaledAndUnrun = false;
    filters[0] = &filterC;
    filters[1] = &filterA;

    if (step < 0.0f)
    {
        filters[2] = &filterB;
        return 3;
    }

    return 2;
}

void SteppedPeakGroup::setBaseFrequency (float hz)
{
    if (! std::isfinite (hz) || holds (baseFrequency, hz))
        return;

    baseFrequency = hz;
    updateUnscaled();
}

void SteppedPeakGroup::setStep (float newStep)
{
    // A NaN would pass through the clamp in update and reach the conversion to int, which is
    // undefined for it.
    if (! std::isfinite (newStep) || holds (step, newStep))
        return;

    step = newStep;
    updateUnscaled();
}

void SteppedPeakGroup::setQIndex (float newQIndex)
{
    if (! std::isfinite (newQIndex) || holds (qIndex, newQIndex))
        return;

    qIndex = newQIndex;
    updateUnscaled();
}

void SteppedPeakGroup::setGainOffsetDb (float db)
{
    if (! std::isfinite (db) || holds (gainOffsetDb, db))
        return;

    gainOffsetDb = db;
    updateUnscaled();
}
