#include "core/PluginProcessor.h"

#include "core/MeanChannelRms.h"

#include <cstdint>
#include <cstring>

namespace
{
// Slot of a band's SubProcessor for each of the band's 13 model fields (the model keeps release
// before attack and knee before ratio).
constexpr int bandSlotOfField[13] = { 0, 1, 2, 3, 4, 5, 7, 6, 9, 8, 10, 11, 12 };

constexpr int firstTapeIndex = 65;

bool sameBits (float a, float b)
{
    std::uint32_t x = 0, y = 0;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

float levelDb (double rms)
{
    return (float) juce::Decibels::gainToDecibels (rms, -100.0);
}
} // namespace

void PluginProcessor::setModelValue (int index, float value)
{
    if (index < 0 || index > 80)
        return;

    if (index < firstTapeIndex)
    {
        bandModelValues[(size_t) index].store (value);
        const auto slot = bandSlotOfField[index % 13];

        // A band given its present setting again would compute what it holds already: the blend
        // gives every value of a snapshot applied whole, and most never change between snapshots.
        // Not so the gain, which the band's dynamics move away from it every block.
        if (slot == SubProcessor::gainSlot || bandValuesGiven.isNew ((size_t) index, value))
            bands[(size_t) (index / 13)].setParameter (slot, value);

        return;
    }

    // Wow and flutter of the level-driven modulator: scaled up above the neutral percentage of the
    // Wow and Flutter controls, down below it, and jittered while the lo-fi stage is on.
    auto modulationAmount = [this] (float x, float effective, float boostFactor, bool jitterWholeAmount)
    {
        const auto neutral = wowFlutterNeutral;
        const auto g = effective >= neutral ? (effective - neutral) * 100.0f / (100.0f - neutral) : 0.0f;
        const bool loFi = loFiOnValue.load() != 0.0f;
        const auto jitter = loFi ? 1.0f + 0.618f * (float) randomJitter (100.0) : 1.0f;
        auto d = jitterWholeAmount ? (x + x * boostFactor * g / 100.0f) * jitter
                                   : x + x * (boostFactor * g / 100.0f) * jitter;

        if (effective < neutral)
            d *= effective / neutral;

        return d;
    };

    switch (index)
    {
        case 65:
            modelWowDepth.store (value);
            slowModulator.setDepthPercent (modulationAmount (value, wowEffective.load(), 2.8f, true));
            break;

        case 66:
            modelFlutterDepth.store (value);
            slowModulator.setRatePercent (modulationAmount (value, flutterEffective.load(), 3.0f, false));
            break;

        case 67: modelTapeEngineOn.store (value); break;
        case 68: modelStereoStageOn.store (value); break;

        case 69:
            modelFilterMode.store (value);

            if (value == 3.0f)
            {
                crossfeedSaturator->setAmount ((float) (crossfeedDriveBase / 1.618));
                crossfeedLevelDb = -89.9;
            }
            else if (value == 4.0f)
            {
                crossfeedSaturator->setAmount ((float) crossfeedDriveBase);
                crossfeedLevelDb = -91.9;
            }
            break;

        case 70:
        {
            modelEngineDrive.store (value);
            const auto h = highBiasOnValue.load() != 0.0f ? std::abs (highBiasEffective.load()) : 0.0f;
            const auto drive = juce::jlimit (0.001f, 100.0f, value / 100.0f * std::pow (10.0f, h / 20.0f));
            tapeEngine.setParameter (35, drive);
            break;
        }

        case 71:
            modelCascadeOn.store (value);
            cascadePeak->setBypassed (value == 0.0f);
            cascadeHighPass->setBypassed (value == 0.0f);
            updateSteppedPeakGroups (0.0f, -1.0f);
            break;

        case 72:
            modelShelfStep.store (value);
            updateSteppedPeakGroups (0.0f, -1.0f);
            break;

        case 73:
            modelCascadeGroupOn.store (value);
            updateSteppedPeakGroups (0.0f, -1.0f);
            break;

        case 74: modelStage74On.store (value); break;

        case 75:
            modelShaperA.store (value);
            limiter->thresholdDb = value;
            limiter->update();
            break;

        case 76:
            modelShaperB.store (value);
            limiter->releaseMs = value;
            limiter->update();
            break;

        case 77:
            modelSaturatorDrive.store (value);
            saturatorPair.setDrive (value / 100.0f);
            break;

        case 78:
        {
            const auto widener = widenerValue.load();

            if (widener == 2.0f)
                modelWidthDb.store (value);
            else if (widener == 1.0f)
                modelWidthDb.store (value / 1.618034f);
            else if (widener == 0.0f)
                modelWidthDb.store (value / 2.6180341f);
            break;
        }

        case 79: modelWidthPost.store (value); break;
        case 80: modelWidthFollowsLevel.store (value); break;
        default: break;
    }
}

//==================================================================================================
void PluginProcessor::updateLevelDependentModel (const juce::AudioBuffer<double>& buffer)
{
    float blockLevel = 0.0f;

    if (buffer.getNumChannels() >= 2)
    {
        // Channels of the same level (a mono source on both) take one logarithm.
        const auto rms = stereoRmsLevels (buffer);
        const auto left = levelDb (rms[0]);
        const auto right = rms[1] == rms[0] ? left : levelDb (rms[1]);

        if (right > -120.0f)
            blockLevel = (left + right) / 2.0f;
    }
    else if (buffer.getNumChannels() == 1)
    {
        // A mono instance follows its own level rather than sitting in the loudest zone.
        blockLevel = levelDb (buffer.getRMSLevel (0, 0, buffer.getNumSamples()));
    }

    if (levelHistoryLength < 1 || levelHistory.isEmpty())
        return;

    const auto average = levelHistory.pushAndAverage (blockLevel);
    const auto formula = activeFormula.load();
    const auto speed = activeIps.load();

    if ((formula != 0 && formula != 1) || (speed != 0 && speed != 1))
        return;

    const auto& th = snapshots::levelThresholds (formula, speed);
    std::copy (th.begin(), th.end(), levelThresholds.begin());

    auto step = [formula, speed] (int s) -> const snapshots::Snapshot& { return snapshots::levelSnapshot (formula, speed, s); };

    auto applyWhole = [this] (const snapshots::Snapshot& snapshot)
    {
        // The cascade's switch, step and group amount each recompute the cascade from all three.
        // Given as they stand, the second and third recomputation would repeat the first.
        const bool cascadeAsItStands = sameBits (modelCascadeOn.load(), snapshot[71]) && sameBits (modelShelfStep.load(), snapshot[72])
                                       && sameBits (modelCascadeGroupOn.load(), snapshot[73]);

        for (int i = 0; i < snapshots::numModelValues; ++i)
            if (! (cascadeAsItStands && (i == 72 || i == 73)))
                setModelValue (i, snapshot[(size_t) i]);
    };

    auto blend = [&] (int upperStep)
    {
        applyModelBlend (step (upperStep), step (upperStep + 1), snapshots::blendedValues (formula, speed, upperStep),
                         th[(size_t) upperStep], th[(size_t) upperStep + 1], average);
    };

    if (average >= th[0])
        applyWhole (step (0));
    else if (average >= th[1])
        blend (0);
    else if (average >= th[2])
        blend (1);
    else if (average >= th[3])
        blend (2);
    else if (average < th[3])
        applyWhole (step (3));
}

// Only the values that differ between the two snapshots are given.
void PluginProcessor::applyModelBlend (const snapshots::Snapshot& upper, const snapshots::Snapshot& lower,
                                       const snapshots::BlendedValues& blended, float upperDb, float lowerDb, float level)
{
    const auto w = (level - lowerDb) / (upperDb - lowerDb);

    for (int k = 0; k < blended.size; ++k)
    {
        const auto i = blended.indices[(size_t) k];
        const auto u = upper[i];
        const auto d = lower[i];
        setModelValue (i, d + (u - d) * w);
    }
}
