#pragma once

#include "dsp/EnvelopeDetector.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// One-channel soft-knee downward compressor gain computer around its own level follower. The owner
// writes the settings directly and then calls update. Ratios must be positive.
class DynamicsUnit
{
public:
    DynamicsUnit() noexcept;

    // Prepares the detector at the ProcessSpec's rate, gives it the times and clears its state.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    // Copies the times into the detector, recomputes its coefficients with its expFactor and finds
    // the level below which the gain is 0 dB.
    void update() noexcept;

    // update(), taking what `other` computed when it holds the same times, threshold and knee (the
    // two channels of a band are given the same settings).
    void updateLike (const DynamicsUnit& other) noexcept;

    // Advances the detector by the side-chain sample and returns the linear gain (0 at -100 dB or
    // less); the gain in dB is kept in lastGainDb.
    double computeGain (double sideChain) noexcept { return gainOfFollowed (detector.follow (sideChain)); }

    // computeGain's answer for a state the detector's follow step has just given.
    double gainOfFollowed (double followed) noexcept
    {
        // Clearly quiet squared levels need not even their square root.
        if (followed < quietFollowedLevel())
        {
            lastGainDb = 0.0f;
            return 1.0;
        }

        return gainOfLevel (detector.levelOf (followed));
    }

    // Followed states below this give a gain of exactly 1 (and a lastGainDb of 0).
    double quietFollowedLevel() const noexcept
    {
        return detector.mode == EnvelopeDetector::rmsMode ? quietSquaredLevel : quietLevel;
    }

    double processSample (double sideChain, double input) noexcept;

    float lastGainDb = 0.0f;
    EnvelopeDetector detector;
    double sampleRate = 44100.0;
    double thresholdDb = 0.0;
    double ratio = 1.0;
    double attackMs = 1.0;
    double releaseMs = 100.0;
    double kneeDb = 0.0;  // width of the knee, centred on the threshold

private:
    double gainOfLevel (double level) noexcept;
    bool coefficientsFitTimesOf (const DynamicsUnit& unit) const noexcept;
    bool quietLevelFitsKneeOf (const DynamicsUnit& unit) const noexcept;
    bool coefficientsFitTimes() const noexcept { return coefficientsFitTimesOf (*this); }
    bool quietLevelFitsKnee() const noexcept { return quietLevelFitsKneeOf (*this); }
    void keepTimesOfCoefficients() noexcept;
    void keepKneeOfQuietLevel() noexcept;

    // Detector levels below this lie under the knee, where the gain law gives exactly 0 dB, so
    // computeGain needs no decibel conversion for them (0 when the floor itself lies in the knee).
    double quietLevel = 0.0;
    double quietSquaredLevel = 0.0;  // below the square of quietLevel by far more than rounding

    // What the detector's coefficients and the quiet levels were last computed from (NaN, which
    // equals nothing, before the first update). No two that are kept together lie side by side: the
    // compiler would store such a pair with one wide move built from a wide load of the settings,
    // which waits for the owner's narrower stores of them just before to leave the store buffer.
    double expFactorOfCoefficients = std::nan ("");
    double thresholdOfQuietLevel = std::nan ("");
    double attackOfCoefficients = std::nan ("");
    double kneeOfQuietLevel = std::nan ("");
    double releaseOfCoefficients = std::nan ("");
    double kneeStartOfQuietLevel = std::nan ("");  // what the quiet level was found for
};
