#include "dsp/SoftKneeCompressor.h"

#include "core/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// The line through (x0, y0) and (x1, y1) evaluated at x; x0 and x1 must differ.
float lagrangeInterpolate (float x0, float y0, float x1, float y1, float x) noexcept
{
    return y0 * (x - x1) / (x0 - x1) + y1 * (x - x0) / (x1 - x0);
}

// The linear gain of a knee edge. Unlike the threshold it is not cut off at -100 dB: the level
// inside a knee that reaches below -100 dB lies above the edge, and a cut-off edge of 0 would
// turn the knee into full reduction.
float kneeEdgeGain (double edgeDb) noexcept
{
    return std::pow (10.0f, (float) edgeDb * 0.05f);
}

// How far short of a level in dB where an answer of a level's class changes the levels taken
// without their logarithm end: far more than the rounding of the logarithm and of the exponentials
// that find them.
constexpr double levelClassMargin = 1.0e-9;
constexpr double nepersPerDb = 2.302585092994045684 / 20.0;

// The levels of the rounding's cells from -99 dB to +100 dB: every level from low[i] to high[i] lies
// more than the margin inside the cell of the levels that round to lowestCellDb + i dB.
constexpr int lowestCellDb = -99;
constexpr int cellCount = 200;

// The binary exponents of the levels inside the cells, and the eighths of a binade (three leading
// bits of the mantissa) each is split into: an eighth spans 0.75 dB, so a level inside a cell lies in
// the first cell that reaches its eighth's lowest level or in the one after it.
constexpr int lowestCellExponent = -17;
constexpr int eighthsPerBinade = 8;
constexpr int eighthCount = (17 - lowestCellExponent) * eighthsPerBinade;

struct RoundingCells
{
    RoundingCells()
    {
        for (int i = 0; i < cellCount; ++i)
        {
            low[(size_t) i] = std::exp ((lowestCellDb + i - 0.5 + levelClassMargin) * nepersPerDb);
            high[(size_t) i] = std::exp ((lowestCellDb + i + 0.5 - levelClassMargin) * nepersPerDb);
        }

        int cell = 0;

        for (int e = 0; e < eighthCount; ++e)
        {
            const auto lowest = std::ldexp (1.0 + (e % eighthsPerBinade) / (double) eighthsPerBinade,
                                            lowestCellExponent + e / eighthsPerBinade);

            while (cell + 1 < cellCount && high[(size_t) cell] < lowest)
                ++cell;

            firstCellOfEighth[(size_t) e] = (std::uint8_t) cell;
        }
    }

    // The cell whose levels, with their margins, hold the level, or -1 when none does. The level
    // must lie from low.front() to high.back().
    int cellOf (double level) const noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &level, sizeof bits);
        const auto eighth = (int) (bits >> 49) - ((1023 + lowestCellExponent) << 3);
        auto cell = (int) firstCellOfEighth[(size_t) eighth];
        cell += level > high[(size_t) cell] ? 1 : 0;
        return level >= low[(size_t) cell] && level <= high[(size_t) cell] ? cell : -1;
    }

    std::array<double, cellCount> low, high;
    std::array<std::uint8_t, eighthCount> firstCellOfEighth;
};

// Filled as the library loads, so that the audio thread never waits on a first initialisation.
const RoundingCells roundingCells;

#if defined (__SSE2__)
// The plain law's step on both channels at once, the left one in the low lane: lane by lane the
// same operations as the scalar step, with the power taken only for a lane that needs it.
class StereoPlainLaw
{
public:
    StereoPlainLaw (bool squaredLevels, double attackCoef, double releaseCoef, double thresholdLinear, double thresholdInverse,
                    double exponentToUse) noexcept
        : squared (squaredLevels),
          attack (_mm_set1_pd (attackCoef)),
          release (_mm_set1_pd (releaseCoef)),
          threshold (_mm_set1_pd (thresholdLinear)),
          inverse (thresholdInverse),
          exponent (exponentToUse)
    {
    }

    __m128d apply (__m128d& state, __m128d x, __m128d& gain) const noexcept
    {
        const auto largest = _mm_set1_pd (std::numeric_limits<double>::max());
        const auto magnitude = _mm_and_pd (x, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff)));

        // A sample that is not finite carries no level; a level beyond the largest double is held there.
        const auto finite = _mm_cmple_pd (magnitude, largest);
        const auto level = _mm_and_pd (finite, _mm_min_pd (largest, squared ? _mm_mul_pd (x, x) : magnitude));

        const auto rising = _mm_cmpgt_pd (level, state);
        const auto coefficient = _mm_or_pd (_mm_and_pd (rising, attack), _mm_andnot_pd (rising, release));
        state = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (state, level), coefficient), level);
        const auto followed = squared ? _mm_sqrt_pd (state) : state;

        // A level of 0 also stays at unity under a threshold of 0.
        const auto unity = _mm_movemask_pd (_mm_or_pd (_mm_cmple_pd (followed, _mm_setzero_pd()), _mm_cmplt_pd (followed, threshold)));
        gain = unity == 3 ? _mm_set1_pd (1.0) : reducedGains (followed, unity);
        return _mm_mul_pd (gain, x);
    }

private:
    __m128d reducedGains (__m128d followed, int unity) const noexcept
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, followed);

        for (int k = 0; k < 2; ++k)
            lanes[k] = (unity & (1 << k)) != 0 ? 1.0 : std::pow (lanes[k] * inverse, exponent);

        return _mm_load_pd (lanes);
    }

    bool squared;
    __m128d attack, release, threshold;
    double inverse, exponent;
};
#endif
} // namespace

SoftKneeCompressor::SoftKneeCompressor() noexcept
{
    update();
}

void SoftKneeCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = dynamics::usableSampleRate (spec.sampleRate, sampleRate);
    crest.prepare (sampleRate);
    attackSmoother.prepare (spec);
    releaseSmoother.prepare (spec);
    updateTimeCoefficients();
    envelopes.assign (spec.numChannels, 0.0);
    levelClassRanges.assign (spec.numChannels, {});
    update();
}

void SoftKneeCompressor::update() noexcept
{
    thresholdLinear = juce::Decibels::decibelsToGain (thresholdDb, -200.0);
    thresholdInverse = 1.0 / thresholdLinear;
    ratioInverse = 1.0 / ratio;
    setAttackTime (attackMs);
    setReleaseTime (releaseMs);
}

void SoftKneeCompressor::updateTimeCoefficients() noexcept
{
    expFactor = dynamics::expFactorFor (timeScale, sampleRate);
    setAttackTime (currentAttackMs);
    setReleaseTime (currentReleaseMs);
}

void SoftKneeCompressor::setAttackTime (double ms) noexcept
{
    currentAttackMs = ms;
    attackCoef = dynamics::timeCoefficient (expFactor, ms);
}

void SoftKneeCompressor::setReleaseTime (double ms) noexcept
{
    currentReleaseMs = ms;
    releaseCoef = dynamics::timeCoefficient (expFactor, ms);
}

inline double SoftKneeCompressor::followChannel (double& state, double sideChain) const noexcept
{
    const auto squared = detectorMode == rmsMode;
    state = dynamics::followLevel (state, dynamics::followerLevel<double> (sideChain, squared), attackCoef, releaseCoef);
    return squared ? std::sqrt (state) : state;
}

float SoftKneeCompressor::kneeExponent (float slope) const noexcept
{
    const auto threshold = (float) thresholdDb;
    const auto halfKnee = (float) (kneeDb / 2.0);
    const auto lower = threshold - halfKnee;
    const auto upper = std::min (0.0f, threshold + halfKnee);

    // The two points coincide at 0 dB when the threshold is half the knee width.
    if (std::abs (upper - lower) <= 1.0e-6f)
        return slope / 2.0f;

    return lagrangeInterpolate (lower, 0.0f, upper, slope, threshold);
}

void SoftKneeCompressor::dropLevelClassFoundForOtherSettings (int channel) noexcept
{
    auto& range = levelClassRanges[(size_t) channel];

    if (range.thresholdDb != thresholdDb || range.kneeDb != kneeDb || range.ratio != ratio)
        range = {};
}

bool SoftKneeCompressor::classifyAmongEdges (int channel, double level, LevelClass& result) noexcept
{
    if (! (level >= roundingCells.low.front() && level <= roundingCells.high.back()))
        return false;

    if (levelEdges.thresholdDb != thresholdDb || levelEdges.kneeDb != kneeDb || levelEdges.ratio != ratio)
    {
        const auto halfKnee = kneeDb / 2.0;
        const double edges[] = { -60.0, thresholdDb - halfKnee, thresholdDb + halfKnee };
        levelEdges = { thresholdDb, kneeDb, ratio, ratio > 1.0 && kneeDb > 0.0 ? 3 : 1, {}, {} };

        for (int k = 0; k < levelEdges.count; ++k)
        {
            levelEdges.below[k] = std::exp ((edges[k] - levelClassMargin) * nepersPerDb);
            levelEdges.above[k] = std::exp ((edges[k] + levelClassMargin) * nepersPerDb);
        }
    }

    const auto cell = roundingCells.cellOf (level);

    if (cell < 0)
        return false;

    auto low = roundingCells.low[(size_t) cell], high = roundingCells.high[(size_t) cell];

    bool over[3] {};

    for (int k = 0; k < levelEdges.count; ++k)
    {
        if (level > levelEdges.above[k])
        {
            over[k] = true;
            low = std::max (low, levelEdges.above[k]);
        }
        else if (level < levelEdges.below[k])
        {
            high = std::min (high, levelEdges.below[k]);
        }
        else
        {
            return false;
        }
    }

    // Only comparisons read the rounded value, so a rounded 0 dB needs no sign of its own.
    result.roundedDb = (double) (cell + lowestCellDb);
    result.aboveTimeFloor = over[0];
    result.inKnee = levelEdges.count == 3 && over[1] && ! over[2];
    levelClassRanges[(size_t) channel] = { low, high, thresholdDb, kneeDb, ratio, result };
    return true;
}

SoftKneeCompressor::LevelClass SoftKneeCompressor::classifyNewLevel (int channel, double level) noexcept
{
    LevelClass result;

    if (classifyAmongEdges (channel, level, result))
        return result;

    auto& range = levelClassRanges[(size_t) channel];
    const auto levelDb = dynamics::levelDb (level);
    const auto halfKnee = kneeDb / 2.0;
    const auto kneeUsed = ratio > 1.0 && kneeDb > 0.0;

    result.roundedDb = std::round (levelDb);
    result.inKnee = kneeUsed && levelDb > thresholdDb - halfKnee && levelDb < thresholdDb + halfKnee;
    result.aboveTimeFloor = levelDb > -60.0;

    // The nearest levels in dB below and above this one where an answer could change: the rounding's
    // midpoints, -60 dB, the knee's edges and the -100 dB floor (every level at or under it reads as
    // the floor). Every level between them gets the same answers, so the range of levels that ends
    // short of both by far more than the rounding of the logarithm and of the exponentials needs no
    // logarithm.
    constexpr double margin = levelClassMargin;
    auto below = result.roundedDb - 0.5, above = result.roundedDb + 0.5;
    auto onEdge = false;

    auto edge = [&] (double db)
    {
        if (db < levelDb)
            below = std::max (below, db);
        else if (db > levelDb)
            above = std::min (above, db);
        else
            onEdge = true;
    };

    edge (-60.0);

    if (kneeUsed)
    {
        edge (thresholdDb - halfKnee);
        edge (thresholdDb + halfKnee);
    }

    range = {};

    if (levelDb <= -100.0)
    {
        range.low = 0.0;
        range.high = std::exp ((-100.0 - margin) * nepersPerDb);
    }
    else
    {
        edge (-100.0);

        if (onEdge || ! (below < levelDb && levelDb < above))
            return result;

        range.low = std::exp ((below + margin) * nepersPerDb);
        range.high = std::exp ((above - margin) * nepersPerDb);
    }

    range.thresholdDb = thresholdDb;
    range.kneeDb = kneeDb;
    range.ratio = ratio;
    range.levelClass = result;
    return result;
}

inline const SoftKneeCompressor::StaticLaw& SoftKneeCompressor::staticLawForSettings() noexcept
{
    const auto& law = staticLaw;

    if (law.thresholdDb != thresholdDb || law.kneeDb != kneeDb || law.ratio != ratio || law.floorDb != floorDb
        || law.expanderMode != expanderMode)
        findStaticLaw();

    return law;
}

void SoftKneeCompressor::findStaticLaw() noexcept
{
    auto& law = staticLaw;
    const auto halfKnee = kneeDb / 2.0;
    const auto expander = expanderMode == expanderLaw;
    const auto slope = expander ? (float) (1.0 - 1.0 / ratio) : (float) (1.0 / ratio - 1.0);

    law.thresholdDb = thresholdDb;
    law.kneeDb = kneeDb;
    law.ratio = ratio;
    law.floorDb = floorDb;
    law.expanderMode = expanderMode;
    law.slope = (double) slope;
    law.kneeSlope = (double) kneeExponent (slope);
    law.kneeEdgeGain = (double) kneeEdgeGain (expander ? thresholdDb + halfKnee : thresholdDb - halfKnee);
    law.floorGain = (float) juce::Decibels::decibelsToGain (-floorDb);
    law.floorGainDb = std::max (-100.0f, (float) -floorDb);
}

inline double SoftKneeCompressor::staticGain (const StaticLaw& law, double thresholdLinearToUse, double thresholdInverseToUse,
                                              double level, bool inKnee) const noexcept
{
    if (law.expanderMode == expanderLaw)
    {
        if (inKnee)
            return law.kneeEdgeGain > level ? std::pow (level / law.kneeEdgeGain, law.kneeSlope) : 1.0;

        return thresholdLinearToUse > level ? std::pow (level * thresholdInverseToUse, law.slope) : 1.0;
    }

    // Silence needs no reduction; with a threshold of 0 it would otherwise read as 0 / 0.
    if (level <= 0.0)
        return 1.0;

    if (inKnee)
        return law.kneeEdgeGain > level ? 1.0 : std::pow (level / law.kneeEdgeGain, law.kneeSlope);

    return thresholdLinearToUse > level ? 1.0 : std::pow (level * thresholdInverseToUse, law.slope);
}

inline void SoftKneeCompressor::shortenTimesOnLevelSteps (const LevelClass& levelClass, float gainDb) noexcept
{
    const auto roundedDb = levelClass.roundedDb;

    // 0 at 20 dB of reduction or more, 1 at none: the less is reduced, the more the times vary.
    const auto unreduced = (std::max (gainDb, -20.0f) + 20.0f) / 20.0f;

    if (roundedDb > lastRoundedLevelDb && levelAbove == 0 && levelClass.aboveTimeFloor)
    {
        levelAbove = 1;

        if (randomRelease && ! autoRelease)
            setReleaseTime ((1.0 - randomJitter (unreduced * 9.99 + 0.01)) * releaseMs);
    }
    else if (roundedDb < lastRoundedLevelDb && levelAbove == 1 && levelClass.aboveTimeFloor)
    {
        levelAbove = 0;

        if (randomAttack && ! autoAttack)
            setAttackTime ((1.0 - randomJitter (unreduced * 0.99 + 0.01)) * attackMs);
    }

    lastRoundedLevelDb = roundedDb;
}

double SoftKneeCompressor::processSample (int channel, double sideChain, double input, int& floorReached) noexcept
{
    floorReached = 0;

    if (! hasFollower (channel))
        return input;

    float gainDb = 0.0f;
    processRun (channel, &sideChain, &input, 1, &gainDb, floorReached);
    return input;
}

void SoftKneeCompressor::processRun (int channel, const double* sideChain, double* samples, int numSamples, float* gainDb,
                                     int& floorReached) noexcept
{
    if (numSamples <= 0)
        return;

    if (! hasFollower (channel))
    {
        floorReached = 0;
        std::fill (gainDb, gainDb + numSamples, lastGainDb);
        return;
    }

    // The follower's state, the last gains and the threshold in registers: the stores of the law's
    // other state could otherwise alias them. The settings the classes and the law depend on stay
    // as they are for the run.
    dropLevelClassFoundForOtherSettings (channel);

    const auto& law = staticLawForSettings();
    const auto linearThreshold = thresholdLinear, inverseThreshold = thresholdInverse;
    const auto& range = levelClassRanges[(size_t) channel];
    auto state = envelopes[(size_t) channel];
    auto finalGain = lastGain;
    auto finalGainDb = lastGainDb;
    auto floor = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto level = followChannel (state, sideChain[i]);
        const auto levelClass = level >= range.low && level <= range.high ? range.levelClass : classifyNewLevel (channel, level);

        auto gain = (float) staticGain (law, linearThreshold, inverseThreshold, level, levelClass.inKnee);

        // No reduction, the common case, is 0 dB without a logarithm.
        const auto db = gain == 1.0f ? 0.0f : juce::Decibels::gainToDecibels (gain);

        shortenTimesOnLevelSteps (levelClass, db);

        // The gain itself stands for its dB value; only at the -100 dB floor of that value is it 0.
        if (-law.floorDb > db)
        {
            gain = law.floorGain;
            finalGainDb = law.floorGainDb;
            floor = 1;
        }
        else
        {
            gain = db > -100.0f ? gain : 0.0f;
            finalGainDb = db;
            floor = 0;
        }

        finalGain = gain;
        gainDb[i] = finalGainDb;
        samples[i] = gain * samples[i];
    }

    envelopes[(size_t) channel] = state;
    lastGain = finalGain;
    lastGainDb = finalGainDb;
    floorReached = floor;
}

SoftKneeCompressor::PlainLaw::PlainLaw (const SoftKneeCompressor& c) noexcept
    : squared (c.detectorMode == rmsMode),
      attackCoef (c.attackCoef),
      releaseCoef (c.releaseCoef),
      thresholdLinear (c.thresholdLinear),
      thresholdInverse (c.thresholdInverse),
      exponent (c.ratioInverse - 1.0)
{
}

inline double SoftKneeCompressor::PlainLaw::apply (double& state, double x, double& gain) const noexcept
{
    state = dynamics::followLevel (state, dynamics::followerLevel<double> (x, squared), attackCoef, releaseCoef);
    const auto level = squared ? std::sqrt (state) : state;

    // A level of 0 also stays at unity under a threshold of 0.
    gain = level <= 0.0 || level < thresholdLinear ? 1.0 : std::pow (level * thresholdInverse, exponent);
    return gain * x;
}

double SoftKneeCompressor::applyGainLaw (size_t channel, double x) noexcept
{
    double gain = 1.0;
    const auto y = PlainLaw (*this).apply (envelopes[channel], x, gain);
    lastGain = (float) gain;
    return y;
}

void SoftKneeCompressor::process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept
{
    // A replacing context's input is its output, so a bypassed block is already the copy.
    if (! context.isBypassed)
        processInSeries (*this, nullptr, context.getOutputBlock());
}

void SoftKneeCompressor::processInSeries (SoftKneeCompressor& first, SoftKneeCompressor* second,
                                          const juce::dsp::AudioBlock<double>& block) noexcept
{
    auto channelsOf = [&block] (const SoftKneeCompressor& stage) { return std::min (block.getNumChannels(), stage.envelopes.size()); };
    const auto n = block.getNumSamples();

   #if defined (__SSE2__)
    // The channels' followers are independent, so they advance side by side in one vector, and the
    // last sample of the last channel still sets lastGain.
    if (channelsOf (first) == 2 && (second == nullptr || channelsOf (*second) == 2))
    {
        processStereoInSeries (first, second, block.getChannelPointer (0), block.getChannelPointer (1), n);
        return;
    }
   #endif

    for (auto* stage : { &first, second })
    {
        if (stage == nullptr)
            continue;

        for (size_t ch = 0; ch < channelsOf (*stage); ++ch)
        {
            auto* samples = block.getChannelPointer (ch);

            for (size_t i = 0; i < n; ++i)
                samples[i] = stage->applyGainLaw (ch, samples[i]);
        }
    }
}

#if defined (__SSE2__)
void SoftKneeCompressor::processStereoInSeries (SoftKneeCompressor& first, SoftKneeCompressor* second, double* left, double* right,
                                                size_t n) noexcept
{
    if (n == 0)
        return;

    auto stereoLaw = [] (const SoftKneeCompressor& c)
    {
        const PlainLaw law (c);
        return StereoPlainLaw (law.squared, law.attackCoef, law.releaseCoef, law.thresholdLinear, law.thresholdInverse, law.exponent);
    };

    const auto firstLaw = stereoLaw (first);
    auto firstState = _mm_loadu_pd (first.envelopes.data());
    auto firstGain = _mm_setzero_pd();

    if (second == nullptr)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const auto y = firstLaw.apply (firstState, _mm_set_pd (right[i], left[i]), firstGain);
            _mm_storel_pd (left + i, y);
            _mm_storeh_pd (right + i, y);
        }
    }
    else
    {
        const auto secondLaw = stereoLaw (*second);
        auto secondState = _mm_loadu_pd (second->envelopes.data());
        auto secondGain = _mm_setzero_pd();

        for (size_t i = 0; i < n; ++i)
        {
            const auto y = secondLaw.apply (secondState, firstLaw.apply (firstState, _mm_set_pd (right[i], left[i]), firstGain), secondGain);
            _mm_storel_pd (left + i, y);
            _mm_storeh_pd (right + i, y);
        }

        _mm_storeu_pd (second->envelopes.data(), secondState);
        second->lastGain = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (secondGain, secondGain));
    }

    _mm_storeu_pd (first.envelopes.data(), firstState);
    first.lastGain = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (firstGain, firstGain));
}
#endif

void SoftKneeCompressor::updateAutoTimes (const double* samples, int count) noexcept
{
    if (! autoAttack && ! autoRelease)
        return;

    crest.process (samples, count);
    const auto attack = attackSmoother.process (crest.averageAttack);
    const auto release = releaseSmoother.process (crest.averageRelease);

    if (autoAttack)
        setAttackTime (attackScale * (attack * 1000.0) * 2.0);

    if (autoRelease)
        setReleaseTime (releaseScale * (release * 1000.0));
}
