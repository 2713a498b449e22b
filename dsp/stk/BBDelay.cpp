/*
 * Implements a delay voice with a compressor before its line and an expander after it, and steps
 * two such voices together, one in each lane of SSE2 registers. Each sample is scaled, joined with
 * the feedback, divided by an envelope, low-passed, optionally saturated and written to the line;
 * what is read back is filtered, multiplied by its own envelope, then fed back and mixed out.
 * BBDelay owns the settings and the state, while BBDelayPair borrows the filter histories through
 * hold and keeps them interleaved in one window across blocks until release. Other state returns
 * to the voices at the end of each process call. Code that touches a held voice's filters
 * therefore has to release the pair first, as prepare and the destructor do.
 */
#include "dsp/stk/BBDelay.h"

#include <cmath>
#include <limits>
#include <type_traits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace stk
{

namespace
{
// That is 793800 samples, used until prepare recomputes the limit from the actual sample rate.
constexpr unsigned long constructedMaxDelaySamples = 18ul * 44100ul; // floor (18 s x 44.1 kHz)

// One-pole level follower with an 8.2 ms time constant at 44.1 kHz.
constexpr double followerTime = 1.0f / 44100.0f;
// About 0.00276, from 0.0000227 / (0.0000227 + 0.0082).
constexpr double followerCoefficient = followerTime / (followerTime + 0.0082);
constexpr std::array<double, 2> followerNumerator { followerCoefficient, 0.0 };
// The filter subtracts this second term, so a negative coefficient adds back 0.99724 of the
// previous output. With 0.00276 of the new input the weights sum to 1, and a steady level is
// followed at unity gain.
constexpr std::array<double, 2> followerDenominator { 1.0, followerCoefficient - 1.0 };

// Seventh-order low-pass before the line; at 44.1 kHz 3 dB down at about 1.4 kHz.
constexpr std::array<double, 8> preNumerator { 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252,
                                               0.01781338547909389, 0.011916614276706006, 0.0035167456678036435,
                                               0.0003410959923962533, 6.65645917792087e-06 };
// The leading 1 is a precondition: processSample never divides by it, so a new set of coefficients
// has to be normalised first.
constexpr std::array<double, 8> preDenominator { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445,
                                                 1.8582518032024018, 0.3078982162978644, -0.4814563958537805,
                                                 -0.07721597509005941 };

// Fifth-order reconstruction filter: a 6 dB rise near 1.9 kHz, 3 dB down at about 2.95 kHz.
constexpr std::array<double, 6> postNumeratorA { 0.0005151601331843709, 0.030418215224448347, 0.06752981661722374,
                                                 0.04770540623300939, 0.01033396947561468, 1.106873510238544e-05 };
constexpr std::array<double, 6> postDenominatorA { 1.0, -0.6330030906668338, -1.1645664309142019, 0.7652950860778727,
                                                   0.3377612775125676, -0.14897208486870764 };

// Second-order reconstruction filter: a 12.4 dB rise near 2.8 kHz, 3 dB down at about 4.3 kHz.
constexpr std::array<double, 3> postNumeratorB { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 };
constexpr std::array<double, 3> postDenominatorB { 1.0, -1.756724927511374, 0.9080592120760752 };

#if defined (__SSE2__)
// Values of the two voices side by side: lane 0 is the first voice's, lane 1 the second's. Every
// step is the scalar step's IEEE operation on each lane, so each lane keeps its voice's bits.
__m128d lanes (double first, double second) noexcept
{
    // The intrinsic takes the high lane first, hence the swapped arguments.
    return _mm_set_pd (second, first);
}

// The upper two lanes are 0 and belong to no voice, so masks taken from four float lanes need care
// about bits 2 and 3.
__m128 floatLanes (float first, float second) noexcept
{
    return _mm_set_ps (0.0f, 0.0f, second, first);
}

double lane (__m128d v, int index) noexcept
{
    // The aligned store faults on an address that is not a multiple of 16, so the alignas is
    // required.
    alignas (16) double values[2];
    _mm_store_pd (values, v);
    return values[index];
}

float lane (__m128 v, int index) noexcept
{
    alignas (16) float values[4];
    _mm_store_ps (values, v);
    return values[index];
}

__m128d withLane (__m128d v, int index, double value) noexcept
{
    alignas (16) double values[2];
    _mm_store_pd (values, v);
    values[index] = value;
    return _mm_load_pd (values);
}

__m128 withLane (__m128 v, int index, float value) noexcept
{
    alignas (16) float values[4];
    _mm_store_ps (values, v);
    values[index] = value;
    return _mm_load_ps (values);
}

// std::abs: the sign bit cleared.
__m128d magnitude (__m128d v) noexcept
{
    return _mm_andnot_pd (_mm_set1_pd (-0.0), v);
}

// Works bit by bit, so each lane of the mask must be all ones or all zeros, as the compare
// intrinsics produce; anything else would mix the bits of both values.
__m128d select (__m128d mask, __m128d whenSet, __m128d otherwise) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, whenSet), _mm_andnot_pd (mask, otherwise));
}

__m128 select (__m128 mask, __m128 whenSet, __m128 otherwise) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
}

// std::clamp (v, low, high) for a v that is a number.
__m128d clamped (__m128d v, __m128d low, __m128d high) noexcept
{
    return _mm_min_pd (_mm_max_pd (v, low), high);
}

// Two MSmoothers stepped as getNextValue steps one, towards fixed finite targets. Once a value
// equals its target and the snap distance is above 0, every step gives exactly the target (a step
// of 0, then the snap), so settled smoothers skip the arithmetic.
struct SmootherLanes
{
    // Takes a snapshot for one run: targets, coefficients and snap distances stay fixed until the
    // next construction. The mask must equal 3, so one voice still gliding makes both lanes step.
    SmootherLanes (const MSmoother& first, const MSmoother& second, double firstTarget, double secondTarget) noexcept
        : target (lanes (firstTarget, secondTarget)),
          current (lanes (first.getCurrent(), second.getCurrent())),
          coefficient (lanes (first.getCoefficient(), second.getCoefficient())),
          snapDistance (lanes (first.getSnapDistance(), second.getSnapDistance())),
          settled (_mm_movemask_pd (_mm_and_pd (_mm_cmpeq_pd (current, target),
                                                _mm_cmpgt_pd (snapDistance, _mm_setzero_pd()))) == 3)
    {
    }

    __m128d next() noexcept
    {
        if (settled)
        {
            // Equal does not mean identical bits, since -0.0 compares equal to 0.0; the assignment
            // gives the target's own bits, as the snap would.
            current = target;
            return current;
        }

        // With target 1, current 0, coefficient 0.25 and snap distance 0.6, the first step gives
        // 0.25 (0.75 away, no snap). The second reaches 0.4375, which is 0.5625 away, and so lands
        // on 1.
        current = _mm_add_pd (current, _mm_mul_pd (_mm_sub_pd (target, current), coefficient));
        // The comparison is strict, so a snap distance of 0 never snaps; that is why settled also
        // demands a distance above 0.
        current = select (_mm_cmpgt_pd (snapDistance, magnitude (_mm_sub_pd (target, current))), target, current);
        return current;
    }

    // Without this the next run would start its glides again from the values this run began with.
    void storeTo (MSmoother& first, MSmoother& second) const noexcept
    {
        first.setCurrent (lane (current, 0));
        second.setCurrent (lane (current, 1));
    }

    __m128d target, current, coefficient, snapDistance;
    // Computed from the four members above. Members are initialised in the order of declaration,
    // so this one has to stay after them.
    bool settled;
};

#endif

} // namespace

// The filter coefficients are set here and nowhere else for a voice; prepare repeats only the
// settings of the oscillator and the two one-pole filters. The line gets one sample more than the
// longest delay, as it does in prepare.
BBDelay::BBDelay (DSPHost* host)
    : maxDelaySamples (constructedMaxDelaySamples),
      line (host, 10000.0, constructedMaxDelaySamples + 1),
      lfo (host),
      lowCut (host),
      timeLowPass (host)
{
    lfo.setFrequency (lfoFrequency);

    // The line is built empty and large enough for 18 s at 44.1 kHz.
    line.setDelay ((double) maxDelaySamples);

    // The pair of voices steps these same coefficients in its lanes: they never change.
    preFilter.setCoefficients (preNumerator, preDenominator);
    postFilterA.setCoefficients (postNumeratorA, postDenominatorA);
    postFilterB.setCoefficients (postNumeratorB, postDenominatorB);
    inputFollower.setCoefficients (followerNumerator, followerDenominator);
    outputFollower.setCoefficients (followerNumerator, followerDenominator);

    lowCut.setCutoff (50.0);
    timeLowPass.setCutoff (2.0);
}

// The pair keeps pointers to both voices. Releasing clears them and hands the surviving voice its
// histories; otherwise the pair's next release would write into a destroyed voice.
BBDelay::~BBDelay()
{
    if (pair != nullptr)
        pair->release();
}

void BBDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Has to come before clearLoopState: while held, the live histories are in the pair's window,
    // and a later release would copy the old ones over the cleared filters.
    if (pair != nullptr)
        pair->release();

    // A rate that is zero, negative or not finite is ignored and the previous one stays in force.
    if (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate))
        sampleRate = spec.sampleRate;

    // For example, a maxTime of 18 s at 48 kHz gives 864000 samples. process uses this as the
    // upper limit of the delay, so the line's maximum has to be raised along with it.
    maxDelaySamples = (unsigned long) std::floor ((double) maxTime * sampleRate);
    line.setMaximumDelay (maxDelaySamples + 1);

    lfo.setFrequency (lfoFrequency);
    lowCut.setCutoff (50.0);
    timeLowPass.setCutoff (2.0);

    for (auto* smoother : { &depthSmoother, &levelSmoother, &feedbackSmoother, &timeSmoother })
    {
        smoother->prepare (spec);
        smoother->setRate ((double) 0.0001f);
    }

    // Puts these three on their current settings, so the first block after prepare does not glide
    // towards them from an older value.
    levelSmoother.setCurrent (level);
    feedbackSmoother.setCurrent (feedback);
    timeSmoother.setCurrent (delayTime);

    line.reset();
    clearLoopState();
}

// The value is stored without a range check. process clamps the glided time to minTime and
// maxTime, not this target, so the smoother itself may travel outside the limits while the delay
// stays at the edge.
void BBDelay::setDelayTime (double seconds) noexcept
{
    if (std::isfinite (seconds))
        delayTime = seconds;
}

// Not clamped and not smoothed: process reads it once per call and uses 1 - mix as the dry share,
// so a new value applies from the next block in one step.
void BBDelay::setMix (double wetShare) noexcept
{
    if (std::isfinite (wetShare))
        mix = wetShare;
}

// Becomes the target of a glide in process. A share of 0 leaves the signal out of the saturation
// curve, 1 takes the curve alone.
void BBDelay::setLevel (float saturatedShare) noexcept
{
    if (std::isfinite (saturatedShare))
        level = saturatedShare;
}

// Limited at the top only: 3 is stored as 1, while -0.5 stays and turns the swing of the delay the
// other way round.
void BBDelay::setModulationDepth (float d) noexcept
{
    if (std::isfinite (d))
        lfoDepth = std::min (d, 1.0f);
}

// Reaches the oscillator at once, without a glide. The copy is kept because prepare sets the
// frequency again from it.
void BBDelay::setModulationRate (float hz) noexcept
{
    if (std::isfinite (hz))
    {
        lfoFrequency = hz;
        lfo.setFrequency (hz);
    }
}

// process multiplies this by a further 2.5, so a setting of 1 returns 0.625 of the expanded sample
// to the loop.
void BBDelay::setFeedback (double x) noexcept
{
    if (std::isfinite (x))
        feedback = 0.25 * x;
}

// Runs take their snap distances when they start. A scale that leaves a distance of 0 keeps that
// smoother from ever counting as settled, and process then steps it every sample.
void BBDelay::setSnapScale (double scale) noexcept
{
    for (auto* smoother : { &depthSmoother, &levelSmoother, &feedbackSmoother, &timeSmoother })
        smoother->setSnapScale (scale);

    line.setSnapScale (scale);
}

// Restarts the filters and the feedback but leaves the line's contents, the glides and the
// low-passed time alone. It acts on the voice's own histories, so it has effect only while no pair
// holds them; process clears the matching lanes itself.
void BBDelay::clearLoopState() noexcept
{
    preFilter.reset();
    postFilterA.reset();
    postFilterB.reset();
    inputFollower.reset();
    outputFollower.reset();

    lowCut.state = 0.0f;
    // Starting from 1 rather than 0 lifts the first envelope to about 0.00276, so the first
    // divisor is 0.01276 (a gain of about 78) instead of the floor of 0.0101 (about 99).
    previousCompressed = 1.0;
    feedbackSample = 0.0;
}

// These are copies of the coefficients each voice sets for itself. Both constructors must use the
// same constants, because histories move between the voices' filters and these lanes.
BBDelayPair::BBDelayPair()
{
   #if defined (__SSE2__)
    inputFollower.setCoefficients (followerNumerator, followerDenominator);
    preFilter.setCoefficients (preNumerator, preDenominator);
    postFilterA.setCoefficients (postNumeratorA, postDenominatorA);
    postFilterB.setCoefficients (postNumeratorB, postDenominatorB);
    outputFollower.setCoefficients (followerNumerator, followerDenominator);
   #endif
}

// Covers a pair that dies before its voices: they get their histories back and lose their pointer
// to it. If a voice died first, it has already released the pair and nothing happens here.
BBDelayPair::~BBDelayPair()
{
    release();
}

#if defined (__SSE2__)
// Interleaves the histories as first, second, first, second, with the newest pair at
// historyWindow. The slots below stay free, since processing moves downwards through the window.
template <std::size_t N, std::size_t At>
void BBDelayPair::HistoryLanes<N, At>::take (double* window, const FixedIir<N>& first, const FixedIir<N>& second) noexcept
{
    auto* inputs = window + inputsAt;
    auto* outputs = window + outputsAt;

    for (std::size_t k = 0; k < depth; ++k)
    {
        inputs[2 * (historyWindow + k)] = first.inputs[k];
        inputs[2 * (historyWindow + k) + 1] = second.inputs[k];
        outputs[2 * (historyWindow + k)] = first.outputs[k];
        outputs[2 * (historyWindow + k) + 1] = second.outputs[k];
    }
}

// Reads from `at`, where the last run stopped, because the newest pair has moved down from
// historyWindow by then.
template <std::size_t N, std::size_t At>
void BBDelayPair::HistoryLanes<N, At>::giveBack (const double* window, FixedIir<N>& first, FixedIir<N>& second,
                                                 std::size_t at) const noexcept
{
    const auto* inputs = window + inputsAt;
    const auto* outputs = window + outputsAt;

    for (std::size_t k = 0; k < depth; ++k)
    {
        first.inputs[k] = inputs[2 * (at + k)];
        second.inputs[k] = inputs[2 * (at + k) + 1];
        first.outputs[k] = outputs[2 * (at + k)];
        second.outputs[k] = outputs[2 * (at + k) + 1];
    }
}

template <std::size_t N, std::size_t At>
void BBDelayPair::HistoryLanes<N, At>::setCoefficients (const std::array<double, N>& numerator,
                                                    const std::array<double, N>& denominator) noexcept
{
    for (std::size_t k = 0; k < N; ++k)
    {
        b[2 * k] = b[2 * k + 1] = numerator[k];
        a[2 * k] = a[2 * k + 1] = denominator[k];
    }
}

// A direct-form filter that never shifts its history. Entry 0 at `position` is the previous
// sample, and the new pair goes just below it, becoming entry 0 once the caller moves down by one.
// The summing order (oldest input to newest, then the outputs) must stay, since floating-point
// sums depend on order and the lanes have to match the scalar filter bit for bit.
template <std::size_t N, std::size_t At>
__m128d BBDelayPair::HistoryLanes<N, At>::processSample (double* position, __m128d x) const noexcept
{
    auto* in = position + inputsAt;
    auto* out = position + outputsAt;
    auto y = _mm_setzero_pd();

    for (auto i = N - 1; i > 0; --i)
        y = _mm_add_pd (y, _mm_mul_pd (_mm_load_pd (b + 2 * i), _mm_load_pd (in + 2 * (i - 1))));

    y = _mm_add_pd (y, _mm_mul_pd (_mm_load_pd (b), x));

    for (auto i = N - 1; i > 0; --i)
        y = _mm_sub_pd (y, _mm_mul_pd (_mm_load_pd (a + 2 * i), _mm_load_pd (out + 2 * (i - 1))));

    // Writes one pair below the position, so `at` must be at least 1 here.
    _mm_store_pd (in - 2, x);
    _mm_store_pd (out - 2, y);
    return y;
}

// Copies the newest pairs from the bottom of the window back to the top, which costs depth copies
// once per historyWindow samples. historyWindow must be no smaller than depth, or the copy would
// overwrite pairs it has yet to read.
template <std::size_t N, std::size_t At>
void BBDelayPair::HistoryLanes<N, At>::rewind (double* window) noexcept
{
    auto* inputs = window + inputsAt;
    auto* outputs = window + outputsAt;

    for (std::size_t k = 0; k < depth; ++k)
    {
        _mm_store_pd (inputs + 2 * (historyWindow + k), _mm_load_pd (inputs + 2 * k));
        _mm_store_pd (outputs + 2 * (historyWindow + k), _mm_load_pd (outputs + 2 * k));
    }
}

template <std::size_t N, std::size_t At>
void BBDelayPair::HistoryLanes<N, At>::clearLane (double* window, int index, std::size_t at) noexcept
{
    auto* inputs = window + inputsAt;
    auto* outputs = window + outputsAt;

    // Starts one slot below the history: a filter that has already run for this sample stored its
    // result there, and the next sample would read it as the newest entry.
    for (std::size_t k = at - 1; k < at + depth; ++k)
    {
        inputs[2 * k + (std::size_t) index] = 0.0;
        outputs[2 * k + (std::size_t) index] = 0.0;
    }
}

// Calling it again with the same voices in the same order does nothing, so the histories stay in
// the window between blocks. The same voices swapped count as a new pair, because the lanes would
// no longer match.
void BBDelayPair::hold (BBDelay& first, BBDelay& second) noexcept
{
    if (voices[0] == &first && voices[1] == &second)
        return;

    // The former voices must get their histories back before the window is overwritten. Then any
    // other pair holding one of the new voices lets go, so that take reads current histories.
    release();

    for (auto* voice : { &first, &second })
        if (voice->pair != nullptr)
            voice->pair->release();

    inputFollower.take (window, first.inputFollower, second.inputFollower);
    preFilter.take (window, first.preFilter, second.preFilter);
    postFilterA.take (window, first.postFilterA, second.postFilterA);
    postFilterB.take (window, first.postFilterB, second.postFilterB);
    outputFollower.take (window, first.outputFollower, second.outputFollower);
    start = historyWindow;

    voices[0] = &first;
    voices[1] = &second;
    // The back pointers let a voice release the pair from its own prepare or destructor.
    first.pair = this;
    second.pair = this;
}
#endif

// Can be called at any time between runs; with no voices held it returns at once. Both voices are
// let go together, even when only one of them asked for it.
void BBDelayPair::release() noexcept
{
    if (voices[0] == nullptr)
        return;

    auto& first = *voices[0];
    auto& second = *voices[1];

   #if defined (__SSE2__)
    inputFollower.giveBack (window, first.inputFollower, second.inputFollower, start);
    preFilter.giveBack (window, first.preFilter, second.preFilter, start);
    postFilterA.giveBack (window, first.postFilterA, second.postFilterA, start);
    postFilterB.giveBack (window, first.postFilterB, second.postFilterB, start);
    outputFollower.giveBack (window, first.outputFollower, second.outputFollower, start);
   #endif

   #if defined (__SSE2__)
    // NaN equals nothing, not even itself, so the next run treats both lines as moved and as not
    // repeating, and places them afresh. Delays remembered here would say nothing about the lines
    // of a newly held pair.
    heldDelays = previousDelays = _mm_set1_ps (std::numeric_limits<float>::quiet_NaN());
   #endif

    first.pair = nullptr;
    second.pair = nullptr;
    voices[0] = nullptr;
    voices[1] = nullptr;
}

// Runs both voices in place over numSamples. Settings and state are loaded once, stepped in
// registers and stored at the end, so a setting changed between calls is picked up by the next
// one. The buffers must not overlap, as __restrict promises.
void BBDelayPair::process (BBDelay& first, BBDelay& second, double* __restrict x0, double* __restrict x1, int numSamples) noexcept
{
   #if defined (__SSE2__)
    if (numSamples <= 0)
        return;

    const auto shortest = lanes ((double) first.minTime, (double) second.minTime);
    const auto longest = lanes ((double) first.maxTime, (double) second.maxTime);
    const auto rate = lanes (first.sampleRate, second.sampleRate);
    const auto longestDelay = floatLanes ((float) first.maxDelaySamples, (float) second.maxDelaySamples);
    const auto dryShare = lanes (1.0 - first.mix, 1.0 - second.mix);
    const auto wetShare = lanes (first.mix, second.mix);
    const auto timeCoefficient = lanes (first.timeLowPass.coefficient, second.timeLowPass.coefficient);
    const auto timeInputShare = lanes (1.0 - first.timeLowPass.coefficient, 1.0 - second.timeLowPass.coefficient);
    const auto cutCoefficient = floatLanes (first.lowCut.coefficient, second.lowCut.coefficient);
    const auto cutInputShare = floatLanes (1.0f - first.lowCut.coefficient, 1.0f - second.lowCut.coefficient);

    const auto largestDouble = _mm_set1_pd (std::numeric_limits<double>::max());
    const auto largestFloat = _mm_set1_pd (BBDelay::floatLimit);
    const auto halfLargestFloat = _mm_set1_pd (0.5 * BBDelay::floatLimit);
    const auto inputScale = _mm_set1_pd ((double) 0.3f);
    const auto half = _mm_set1_pd (0.5);
    // Together with the offset this keeps the compressor's divisor at 0.0101 or more, so silence
    // cannot divide by zero and the gain stays at or below about 99.
    const auto smallestEnvelope = _mm_set1_pd (0.0001);
    const auto envelopeOffset = _mm_set1_pd (0.01);
    const auto feedbackScale = _mm_set1_pd (2.5);
    const auto zeroFloat = _mm_setzero_ps();
    const auto oneFloat = _mm_set1_ps (1.0f);
    const auto shortestDelay = _mm_set1_ps (1.0f);
    const auto depthScale = _mm_set1_ps (0.7f);
    const auto clipHigh = _mm_set1_ps (1.0f);
    const auto clipLow = _mm_set1_ps (-1.0f);
    // The curve's own value at 1, 1 - 1/8 - 1/18 = 0.8194; at -1 it is -1.0694. Samples beyond
    // either end thus continue without a jump. Change these together with the two divisors below.
    const auto clippedHigh = _mm_set1_ps (1.0f - 1.0f / 8.0f - 1.0f / 18.0f);
    const auto clippedLow = _mm_set1_ps (-1.0f - 1.0f / 8.0f + 1.0f / 18.0f);
    const auto eighth = _mm_set1_ps (8.0f);
    const auto eighteenth = _mm_set1_ps (18.0f);

    SmootherLanes time (first.timeSmoother, second.timeSmoother, first.delayTime, second.delayTime);
    SmootherLanes level (first.levelSmoother, second.levelSmoother, first.level, second.level);
    SmootherLanes depth (first.depthSmoother, second.depthSmoother, first.lfoDepth, second.lfoDepth);
    SmootherLanes feedback (first.feedbackSmoother, second.feedbackSmoother, first.feedback, second.feedback);
    // Must precede the reads of start, heldDelays and previousDelays, since taking over other
    // voices resets all three.
    hold (first, second);
    auto at = start;

    auto previousCompressed = lanes (first.previousCompressed, second.previousCompressed);
    auto feedbackSample = lanes (first.feedbackSample, second.feedbackSample);
    auto lowPassedTime = lanes (first.timeLowPass.state, second.timeLowPass.state);
    auto cutState = floatLanes (first.lowCut.state, second.lowCut.state);
    auto t = lanes (first.smoothedTime, second.smoothedTime);

    // A sine at rate 0 gives one value for the whole run. A depth settled on 0 makes the
    // modulation term a zero, and the delay in samples (above 0) plus a zero is itself.
    const bool stillModulation = first.lfo.isStill() && second.lfo.isStill();
    const auto stillValue = stillModulation ? _mm_cvtpd_ps (lanes (first.lfo.processSample(), second.lfo.processSample()))
                                            : _mm_setzero_ps();
    // Both voices have to qualify, as the modulation step is either done or skipped for the two
    // lanes at once.
    const bool unmodulated = depth.settled && first.lfoDepth == 0.0 && second.lfoDepth == 0.0;

    if (unmodulated)
        depth.next(); // every step of a settled glide lands on its target

    // A settled time glide whose low-passed time gives its own bits back after a step holds the
    // delay path still: the same time, and then the same delay in samples, every sample.
    const auto settledTime = clamped (time.target, shortest, longest);
    const auto nextLowPassed = _mm_add_pd (_mm_mul_pd (timeInputShare, settledTime), _mm_mul_pd (timeCoefficient, lowPassedTime));
    const bool stillTime = time.settled && _mm_movemask_pd (_mm_cmpeq_pd (nextLowPassed, lowPassedTime)) == 3;
    const bool stillDelay = stillTime && unmodulated;
    // A time of 0.5 s at 48 kHz gives 24000 samples here. The steps and their order repeat the
    // per-sample path, so both yield the same bits.
    const auto stillSamples = _mm_max_ps (shortestDelay, _mm_min_ps (longestDelay, _mm_cvtpd_ps (_mm_mul_pd (clamped (lowPassedTime, shortest, longest), rate))));

    const auto settledTimeShare = _mm_mul_pd (timeInputShare, settledTime);

    // The loop will not touch the time any more, so t gets here the value that is stored as
    // smoothedTime at the end.
    if (stillTime)
    {
        time.next();
        t = settledTime;
    }

    // The lines (which never glide) run with their positions in registers. A line whose delay is
    // last sample's, when placing that once gives every later sample's place too, holds it and is
    // not placed again until the delay moves; any other line is placed every sample.
    DelayL::HeldReadPair reads (first.line, second.line);
    auto heldSamples = heldDelays;
    auto previousSamples = previousDelays;

    // clearLoopState on the lanes whose bits are set in `mask`.
    auto clearLanes = [&] (int mask)
    {
        // Bit 0 stands for the first voice and bit 1 for the second: a mask of 2 restarts the
        // second and leaves the first one's loop running.
        for (int index = 0; index < 2; ++index)
        {
            if ((mask & (1 << index)) == 0)
                continue;

            inputFollower.clearLane (window, index, at);
            preFilter.clearLane (window, index, at);
            postFilterA.clearLane (window, index, at);
            postFilterB.clearLane (window, index, at);
            outputFollower.clearLane (window, index, at);
            cutState = withLane (cutState, index, 0.0f);
            previousCompressed = withLane (previousCompressed, index, 1.0);
            feedbackSample = withLane (feedbackSample, index, 0.0);
        }
    };

    DelayL* const lines[] { &first.line, &second.line };

    // With the delay still, the lines holding it and every glide on its target, each sample
    // takes the same delay and settings: the run skips their steps and checks.
    const bool settledRun = stillDelay && level.settled && feedback.settled
                            && (_mm_movemask_ps (_mm_cmpneq_ps (stillSamples, heldSamples)) & 3) == 0;
    const auto settledLevelShare = _mm_cvtpd_ps (level.target);

    auto run = [&] (auto settledTag) __attribute__ ((always_inline))
    {
        // The choice travels in the type of the argument, so it is a compile-time constant and the
        // loop body is built once for each case.
        constexpr bool settled = decltype (settledTag)::value;

        for (int i = 0; i < numSamples; ++i, --at)
        {
            // Each sample writes to slot at - 1, so there is no room left at 0. With a
            // historyWindow of 4, samples run at 4, 3, 2 and 1 before the wrap. All filters share
            // `at` and have to rewind together.
            if (at == 0)
            {
                inputFollower.rewind (window);
                preFilter.rewind (window);
                postFilterA.rewind (window);
                postFilterB.rewind (window);
                outputFollower.rewind (window);
                at = historyWindow;
            }

            // Every filter's histories lie at fixed distances from here.
            auto* const position = window + 2 * at;
            auto x = lanes (x0[i], x1[i]);
            x = _mm_and_pd (x, _mm_cmple_pd (magnitude (x), largestDouble)); // not finite: 0

            if (! settled && ! stillTime)
            {
                // A settled time glide gives its target every step, and the low-pass its same share of it.
                if (time.settled)
                {
                    t = settledTime;
                    lowPassedTime = _mm_add_pd (settledTimeShare, _mm_mul_pd (timeCoefficient, lowPassedTime));
                }
                else
                {
                    t = clamped (time.next(), shortest, longest);
                    lowPassedTime = _mm_add_pd (_mm_mul_pd (timeInputShare, t), _mm_mul_pd (timeCoefficient, lowPassedTime));
                }
            }

            // Feeds both the loop and the dry share, so at mix 0 an input of 1 leaves as 0.3.
            const auto s = _mm_mul_pd (x, inputScale);
            // Follows the previous compressed sample, because the current one depends on this
            // envelope and is not known yet.
            const auto envelope = inputFollower.processSample (position, magnitude (previousCompressed));
            // Dividing by the level of its own output roughly takes a square root: a steady
            // numerator of 0.25 settles at about 0.495, since 0.495 x 0.505 is 0.25.
            const auto v = _mm_div_pd (_mm_add_pd (_mm_mul_pd (half, s), feedbackSample),
                                       _mm_add_pd (_mm_max_pd (smallestEnvelope, envelope), envelopeOffset));
            // Stored before the overflow check, so that clearLanes can still replace it with 1.
            previousCompressed = v;

            const auto p = preFilter.processSample (position, v);
            // The oscillators advance every sample even when the depth is 0 and the value goes
            // unused; skipping that would shift their phase when modulation returns.
            const auto m = stillModulation ? stillValue : _mm_cvtpd_ps (lanes (first.lfo.processSample(), second.lfo.processSample()));

            // "Not less or equal" is also true for NaN, which a plain greater-than would let
            // through to the line.
            const auto overflowed = _mm_cmpnle_pd (magnitude (p), largestFloat);
            const auto overflowMask = _mm_movemask_pd (overflowed);

            if (overflowMask != 0)
                clearLanes (overflowMask);

            const auto levelShare = settled ? settledLevelShare : _mm_cvtpd_ps (level.next());
            // An overflowing lane becomes 0 before the conversion, so the line receives silence
            // rather than infinity.
            const auto q = _mm_cvtpd_ps (_mm_andnot_pd (overflowed, p));
            auto written = q;
            const auto saturating = _mm_cmpneq_ps (levelShare, zeroFloat);

            // The conversion from double leaves the upper two float lanes at 0, so only the two
            // voices can set bits here. The curve is computed when either voice needs it.
            if (_mm_movemask_ps (saturating) != 0)
            {
                const auto square = _mm_mul_ps (q, q);
                // q - q²/8 - q³/18: an input of 0.5 becomes 0.5 - 0.03125 - 0.00694 = 0.4618.
                const auto curve = _mm_sub_ps (_mm_sub_ps (q, _mm_div_ps (square, eighth)),
                                               _mm_div_ps (_mm_mul_ps (square, q), eighteenth));
                const auto saturated = select (_mm_cmpgt_ps (q, clipHigh), clippedHigh,
                                               select (_mm_cmplt_ps (q, clipLow), clippedLow, curve));
                const auto blended = _mm_add_ps (_mm_mul_ps (saturated, levelShare),
                                                 _mm_mul_ps (_mm_sub_ps (oneFloat, levelShare), q));
                written = select (saturating, blended, q);
            }

            auto samples = stillSamples;

            if (! settled && ! stillDelay)
            {
                const auto d = _mm_cvtpd_ps (_mm_mul_pd (clamped (lowPassedTime, shortest, longest), rate));
                auto modulated = d;

                // The swing is relative to the delay: with d at 1000 samples and depth 0.5, an
                // oscillator value of 1 gives 1350 and -1 gives 650.
                if (! unmodulated)
                    modulated = _mm_add_ps (d, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (depthScale, _mm_cvtpd_ps (depth.next())), d), m));

                // Keeps the modulated delay between one sample and the longest the voice allows,
                // whatever the swing adds.
                samples = _mm_max_ps (shortestDelay, _mm_min_ps (longestDelay, modulated));
            }

            // The mask drops the upper two lanes, which hold no voice and stay NaN in heldSamples
            // after a release; they would otherwise count as moved every sample.
            const auto moved = settled ? 0 : _mm_movemask_ps (_mm_cmpneq_ps (samples, heldSamples)) & 3;

            if (moved != 0)
            {
                // A moved line takes its delay, or holds it when it is last sample's.
                const auto repeated = _mm_movemask_ps (_mm_cmpeq_ps (samples, previousSamples)) & moved;
                auto placed = moved;

                for (int index = 0; index < 2; ++index)
                {
                    if ((repeated & (1 << index)) == 0)
                        continue;

                    const auto d = lane (samples, index);

                    if (lines[index]->holdsDelay ((double) d))
                    {
                        heldSamples = withLane (heldSamples, index, d);
                        placed &= ~(1 << index);
                    }
                }

                if (placed != 0)
                    reads.setDelays (_mm_cvtps_pd (samples), placed);
            }

            previousSamples = samples;

            const auto delayed = reads.writeAndRead (_mm_cvtps_pd (written));
            const auto y = postFilterB.processSample (position, postFilterA.processSample (position, delayed));

            // Multiplying by its own envelope squares the level, the counterpart of the
            // compressor's root: a steady y of 0.5 gives 0.25.
            const auto expanded = _mm_mul_pd (y, outputFollower.processSample (position, magnitude (y)));
            const auto single = _mm_cvtpd_ps (expanded);
            // cutState follows the slow part of the signal, and subtracting it leaves a high-pass.
            // The feedback below takes the expanded sample before this cut, so the cut shapes the
            // output alone.
            cutState = _mm_add_ps (_mm_mul_ps (cutInputShare, single), _mm_mul_ps (cutCoefficient, cutState));
            const auto out = _mm_cvtps_pd (_mm_sub_ps (single, cutState));

            // Kept so that a lane cut below can take back its glide step.
            const auto feedbackBefore = feedback.current;
            feedbackSample = _mm_mul_pd (_mm_mul_pd (settled ? feedback.target : feedback.next(), feedbackScale), expanded);

            const auto dry = _mm_mul_pd (dryShare, s);
            auto result = _mm_add_pd (dry, _mm_mul_pd (wetShare, out));

            // An expanded sample beyond half the single-precision range starts the loop afresh and
            // leaves only the dry share, without a feedback glide step.
            const auto cut = _mm_cmpnle_pd (magnitude (expanded), halfLargestFloat);
            const auto cutMask = _mm_movemask_pd (cut);

            if (cutMask != 0)
            {
                // Comes after feedbackSample is computed, which would otherwise overwrite the
                // cleared value. NaN is caught here too, through the same negated comparison as
                // above.
                clearLanes (cutMask);
                feedback.current = select (cut, feedbackBefore, feedback.current);
                result = select (cut, dry, result);
            }

            _mm_storel_pd (x0 + i, result);
            _mm_storeh_pd (x1 + i, result);
        }
    };

    if (settledRun)
        run (std::true_type());
    else
        run (std::false_type());

    reads.finish();

    heldDelays = heldSamples;
    previousDelays = previousSamples;
    // May be 0 here. The next run then rewinds before its first sample, and a release still finds
    // the newest pairs at the bottom of the window.
    start = at;
    time.storeTo (first.timeSmoother, second.timeSmoother);
    level.storeTo (first.levelSmoother, second.levelSmoother);
    depth.storeTo (first.depthSmoother, second.depthSmoother);
    feedback.storeTo (first.feedbackSmoother, second.feedbackSmoother);

    BBDelay* const voices[] { &first, &second };

    // The filter histories are left out on purpose: they stay in the window, so a held voice's own
    // filters are out of date until release.
    for (int index = 0; index < 2; ++index)
    {
        auto& voice = *voices[index];
        voice.previousCompressed = lane (previousCompressed, index);
        voice.feedbackSample = lane (feedbackSample, index);
        voice.timeLowPass.state = lane (lowPassedTime, index);
        voice.lowCut.state = lane (cutState, index);
        voice.smoothedTime = lane (t, index);
    }
   #else
    // Without SSE2 hold does not exist, and each voice works on its own histories throughout.
    for (int i = 0; i < numSamples; ++i)
    {
        x0[i] = first.processSample (x0[i]);
        x1[i] = second.processSample (x1[i]);
    }
   #endif
}

} // namespace stk
