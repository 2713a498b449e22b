#pragma once

#include "dsp/CrestFactorDetector.h"
#include "dsp/DynamicsMath.h"
#include "dsp/OnePoleSmoother.h"

#include <juce_dsp/juce_dsp.h>

#include <limits>
#include <vector>

// Multi-channel compressor or downward expander with one level follower per channel. Its time
// scale of 100 makes its time constants ten times those of an EnvelopeDetector given the same
// times. processSample applies the full law (interpolated soft knee, expander, gain floor and the
// random shortening of the times on whole-decibel level steps); process applies the plain hard-knee
// compressor law to a block. The owner writes the settings directly and then calls update.
class SoftKneeCompressor
{
public:
    static constexpr int rmsMode = 1;
    static constexpr int expanderLaw = 1;

    SoftKneeCompressor() noexcept;

    // Takes the ProcessSpec's rate, one follower per channel of the ProcessSpec (cleared), and the settings.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Derives the linear threshold and the inverse ratio, and puts the nominal times back in force
    // (cancelling any random or automatic time).
    void update() noexcept;

    // expFactor from timeScale and sampleRate, then both coefficients from the times in force.
    void updateTimeCoefficients() noexcept;

    void setAttackTime (double ms) noexcept;
    void setReleaseTime (double ms) noexcept;

    // The side-chain sample drives the channel's follower; returns the input times the gain.
    // floorReached becomes 1 when the gain was held at the floor, else 0. Channels without a
    // follower pass unchanged.
    double processSample (int channel, double sideChain, double input, int& floorReached) noexcept;

    // processSample on each sample of a run in turn (samples[i] keyed by sideChain[i]); gainDb[i]
    // becomes lastGainDb after sample i.
    void processRun (int channel, const double* sideChain, double* samples, int numSamples, float* gainDb,
                     int& floorReached) noexcept;

    // Plain compressor law, each channel its own side chain. Channels without a follower pass
    // unchanged.
    void process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept;

    // first's process on the block, then second's (when given), with both stages and both
    // channels advancing in one pass.
    static void processInSeries (SoftKneeCompressor& first, SoftKneeCompressor* second,
                                 const juce::dsp::AudioBlock<double>& block) noexcept;

    // Once per block: the automatic times from the crest factor of the samples (the owner passes
    // its side chain). Does nothing unless autoAttack or autoRelease is set.
    void updateAutoTimes (const double* samples, int count) noexcept;

    int levelAbove = 0;
    float lastGain = 0.0f;
    float lastGainDb = -100.0f;  // lastGain in dB (at least -100 dB), set by processSample
    bool autoAttack = false;
    bool autoRelease = false;
    CrestFactorDetector crest;
    OnePoleSmoother attackSmoother;
    OnePoleSmoother releaseSmoother;
    float attackScale = 0.9f;
    float releaseScale = 0.9f;
    float timeScale = 100.0f;
    std::vector<double> envelopes;  // squared levels in RMS mode
    double expFactor = dynamics::defaultExpFactor;
    double currentAttackMs = 1.0;
    double currentReleaseMs = 100.0;
    double attackCoef = dynamics::timeCoefficient (dynamics::defaultExpFactor, 1.0);
    double releaseCoef = dynamics::timeCoefficient (dynamics::defaultExpFactor, 100.0);
    int detectorMode = 0;  // rmsMode, or peak detection
    double thresholdLinear = 1.0;
    double thresholdInverse = 1.0;
    double ratioInverse = 1.0;
    double sampleRate = 44100.0;
    double thresholdDb = 0.0;
    double ratio = 1.0;  // must be positive
    double attackMs = 1.0;
    double releaseMs = 100.0;
    double kneeDb = 0.0;
    double floorDb = 50.0;  // deepest reduction, as a positive number of dB
    int expanderMode = 0;  // expanderLaw, or the compressor law
    double lastRoundedLevelDb = -999.0;
    bool randomAttack = false;
    bool randomRelease = false;

private:
    friend class SoftKneeCompressorTestAccess;

    // What the gain law and the time variation read from a level in dB: its rounded value, whether
    // it lies strictly inside the knee, and whether above -60 dB.
    struct LevelClass
    {
        double roundedDb = 0.0;
        bool inKnee = false;
        bool aboveTimeFloor = false;
    };

    // The levels around the last one that a channel's logarithm was taken of, within which every
    // answer of LevelClass stays the same for the settings it was found with.
    struct LevelClassRange
    {
        double low = 0.0, high = -1.0;
        double thresholdDb = 0.0, kneeDb = 0.0, ratio = 1.0;
        LevelClass levelClass;
    };

    // The plain law's settings, read once for a block, and its step on a follower state; gain
    // becomes the step's gain.
    struct PlainLaw
    {
        explicit PlainLaw (const SoftKneeCompressor& compressor) noexcept;
        double apply (double& state, double x, double& gain) const noexcept;

        bool squared;
        double attackCoef, releaseCoef, thresholdLinear, thresholdInverse, exponent;
    };

    // processInSeries on a block of two channels, both channels of a stage in one vector.
    static void processStereoInSeries (SoftKneeCompressor& first, SoftKneeCompressor* second, double* left, double* right,
                                       size_t n) noexcept;

    // The other levels in dB where an answer of LevelClass can change besides the rounding's
    // midpoints (-60 dB, then the knee's edges while the knee is used), as found for the settings
    // held: a level above above[k] lies surely over edge k, one below below[k] surely under it.
    struct LevelEdges
    {
        double thresholdDb = std::numeric_limits<double>::quiet_NaN(), kneeDb = 0.0, ratio = 0.0;
        int count = 0;
        double below[3] {}, above[3] {};
    };

    // classifyLevel takes a channel's range as found for the present settings.
    void dropLevelClassFoundForOtherSettings (int channel) noexcept;
    LevelClass classifyNewLevel (int channel, double level) noexcept;
    bool classifyAmongEdges (int channel, double level, LevelClass& result) noexcept;
    std::vector<LevelClassRange> levelClassRanges;
    LevelEdges levelEdges;

    // What the full law reads of the settings besides the threshold's linear values, found once for
    // the settings it was found with.
    struct StaticLaw
    {
        double thresholdDb = std::numeric_limits<double>::quiet_NaN(), kneeDb = 0.0, ratio = 0.0, floorDb = 0.0;
        int expanderMode = 0;
        double slope = 0.0, kneeSlope = 0.0;
        double kneeEdgeGain = 0.0;  // the knee's upper edge for the expander, its lower one for the compressor
        float floorGain = 0.0f, floorGainDb = 0.0f;
    };

    const StaticLaw& staticLawForSettings() noexcept;
    void findStaticLaw() noexcept;
    StaticLaw staticLaw;

    double followChannel (double& state, double sideChain) const noexcept;
    double applyGainLaw (size_t channel, double x) noexcept;
    double staticGain (const StaticLaw& law, double thresholdLinearToUse, double thresholdInverseToUse, double level,
                       bool inKnee) const noexcept;
    float kneeExponent (float slope) const noexcept;
    void shortenTimesOnLevelSteps (const LevelClass& levelClass, float gainDb) noexcept;
    bool hasFollower (int channel) const noexcept { return channel >= 0 && (size_t) channel < envelopes.size(); }
};
