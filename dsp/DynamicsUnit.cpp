#include "dsp/DynamicsUnit.h"

#include <cmath>

namespace
{
constexpr double floorDb = -100.0;

// Keeps the quiet level clear of the knee's start by more than the single-precision rounding of a
// level over the threshold, so a level below it can never reach the knee.
constexpr double kneeMarginDb = 1.0e-3;
constexpr double largestKneeStartDb = 1000.0;

// How far below the knee start a quiet level found for an earlier, lower one may stay.
constexpr double quietLevelSlackDb = 0.005;

// 10^(db / 20), or less by a few parts in 10^12: a quiet level only has to lie below the knee, so it
// needs no correctly rounded power (the blend of the tape model moves thresholds every block), and
// the base-2 exponential costs half of pow. The factor covers the roundings of the exponent and of
// exp2 (within an ulp).
double gainAtMost (double db) noexcept
{
    return std::exp2 (db * (3.32192809488736234787 / 20.0)) * (1.0 - 1.0e-12);
}
} // namespace

DynamicsUnit::DynamicsUnit() noexcept
{
    update();
}

void DynamicsUnit::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = dynamics::usableSampleRate (spec.sampleRate, sampleRate);
    detector.prepare (spec);
    update();
    detector.envelope = 0.0f;
}

// Owners give every setting again each block; the exponentials and the power are functions of the
// settings alone, so they are computed only for new ones.
void DynamicsUnit::update() noexcept
{
    detector.attackMs = attackMs;
    detector.releaseMs = releaseMs;

    if (! coefficientsFitTimes())
    {
        detector.attackCoef = dynamics::timeCoefficient (detector.expFactor, attackMs);
        detector.releaseCoef = dynamics::timeCoefficient (detector.expFactor, releaseMs);
        keepTimesOfCoefficients();
    }

    if (! quietLevelFitsKnee())
    {
        // The quiet level is a shortcut only: every level below the knee gives 0 dB by the law as
        // well, so a quiet level found for a lower knee start gives the same gains. It stays while
        // the knee start has risen by less than quietLevelSlackDb (the blend of the tape model moves
        // thresholds by small steps every block), so that it still reaches close to the knee.
        const auto kneeStartDb = thresholdDb - kneeDb / 2.0 - kneeMarginDb;

        if (! (kneeStartDb >= kneeStartOfQuietLevel && kneeStartDb < kneeStartOfQuietLevel + quietLevelSlackDb))
        {
            quietLevel = kneeStartDb > floorDb && kneeStartDb < largestKneeStartDb ? gainAtMost (kneeStartDb) : 0.0;
            quietSquaredLevel = quietLevel * quietLevel * (1.0 - 1.0e-6);
            kneeStartOfQuietLevel = kneeStartDb;
        }

        keepKneeOfQuietLevel();
    }
}

void DynamicsUnit::updateLike (const DynamicsUnit& other) noexcept
{
    if (! other.coefficientsFitTimesOf (*this) || ! other.quietLevelFitsKneeOf (*this))
    {
        update();
        return;
    }

    detector.attackMs = attackMs;
    detector.releaseMs = releaseMs;
    detector.attackCoef = other.detector.attackCoef;
    detector.releaseCoef = other.detector.releaseCoef;
    keepTimesOfCoefficients();
    quietLevel = other.quietLevel;
    quietSquaredLevel = other.quietSquaredLevel;
    kneeStartOfQuietLevel = other.kneeStartOfQuietLevel;
    keepKneeOfQuietLevel();
}

double DynamicsUnit::gainOfLevel (double level) noexcept
{
    if (level < quietLevel)
    {
        lastGainDb = 0.0f;
        return 1.0;
    }

    const auto overDb = (float) (dynamics::levelDb (level) - thresholdDb);
    const auto halfKnee = (float) (kneeDb / 2.0);
    const auto slope = (float) (1.0 / ratio - 1.0);

    // The middle case is empty unless the knee is wider than 0, so a hard knee never divides by
    // its width.
    auto gainDb = 0.0f;

    if (overDb > -halfKnee)
        gainDb = overDb <= halfKnee ? (overDb + halfKnee) * (overDb + halfKnee) * (slope / 2.0f) / (float) kneeDb
                                    : overDb * slope;

    lastGainDb = gainDb;
    return juce::Decibels::decibelsToGain (gainDb);
}

double DynamicsUnit::processSample (double sideChain, double input) noexcept
{
    return computeGain (sideChain) * input;
}

bool DynamicsUnit::coefficientsFitTimesOf (const DynamicsUnit& unit) const noexcept
{
    return expFactorOfCoefficients == unit.detector.expFactor && attackOfCoefficients == unit.attackMs
           && releaseOfCoefficients == unit.releaseMs;
}

bool DynamicsUnit::quietLevelFitsKneeOf (const DynamicsUnit& unit) const noexcept
{
    return thresholdOfQuietLevel == unit.thresholdDb && kneeOfQuietLevel == unit.kneeDb;
}

void DynamicsUnit::keepTimesOfCoefficients() noexcept
{
    expFactorOfCoefficients = detector.expFactor;
    attackOfCoefficients = attackMs;
    releaseOfCoefficients = releaseMs;
}

void DynamicsUnit::keepKneeOfQuietLevel() noexcept
{
    thresholdOfQuietLevel = thresholdDb;
    kneeOfQuietLevel = kneeDb;
}
