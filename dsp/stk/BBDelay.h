#pragma once

#include "dsp/stk/DelayL.h"
#include "dsp/stk/FixedIir.h"
#include "dsp/stk/MSmoother.h"
#include "dsp/stk/OnePole.h"
#include "dsp/stk/SineWave.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace stk
{

class BBDelay;

// Runs two voices side by side, one in each lane of the vector registers where SSE2 is
// available, each exactly as BBDelay::processSample would run it sample by sample. Between runs
// the pair keeps both voices' filter histories in its lanes, so that short runs do not gather and
// scatter them every time; a voice that is prepared, processed on its own or destroyed takes
// them back first, and so does a pair that is given other voices.
class BBDelayPair
{
public:
    BBDelayPair();
    ~BBDelayPair();

    BBDelayPair (const BBDelayPair&) = delete;
    BBDelayPair& operator= (const BBDelayPair&) = delete;

    // Runs first over x0 and second over x1.
    void process (BBDelay& first, BBDelay& second, double* x0, double* x1, int numSamples) noexcept;

    // Hands the histories back to the voices that lent them.
    void release() noexcept;

private:
    BBDelay* voices[2] {};

   #if defined (__SSE2__)
    void hold (BBDelay& first, BBDelay& second) noexcept;

    // The histories slide down a window instead of shifting one place per sample: the value of
    // k + 1 samples ago sits at `start` + k, each sample writes its value just below, and every
    // historyWindow samples the histories move back to the top. All filters share one start,
    // moved on once per sample.
    static constexpr std::size_t historyWindow = 64;

    // The input and output histories of two FixedIir<N>, interleaved by lane, at `At` of the
    // window all filters share (one array, so that one position addresses every history).
    template <std::size_t N, std::size_t At>
    struct HistoryLanes
    {
        static constexpr std::size_t depth = N - 1;
        static constexpr std::size_t inputsAt = At;
        static constexpr std::size_t outputsAt = At + 2 * (historyWindow + depth);
        static constexpr std::size_t end = outputsAt + 2 * (historyWindow + depth);

        void take (double* window, const FixedIir<N>& first, const FixedIir<N>& second) noexcept;
        void giveBack (const double* window, FixedIir<N>& first, FixedIir<N>& second, std::size_t start) const noexcept;

        // The coefficients every voice's filter holds, each one in both lanes.
        void setCoefficients (const std::array<double, N>& numerator, const std::array<double, N>& denominator) noexcept;

        // FixedIir::processSample on both lanes: reads the histories at `position` (the window
        // plus twice the start, which is at least 1) and writes the new values just below.
        __m128d processSample (double* position, __m128d x) const noexcept;

        // Before a sample at start 0: the histories move to the top, where start becomes historyWindow.
        static void rewind (double* window) noexcept;

        // Zeroes the lane's histories around start, whether this sample's values are written yet or not.
        static void clearLane (double* window, int index, std::size_t start) noexcept;

        alignas (16) double b[2 * N] {}, a[2 * N] {};
    };

    using InputFollowerLanes = HistoryLanes<2, 0>;
    using PreFilterLanes = HistoryLanes<8, InputFollowerLanes::end>;
    using PostFilterLanesA = HistoryLanes<6, PreFilterLanes::end>;
    using PostFilterLanesB = HistoryLanes<3, PostFilterLanesA::end>;
    using OutputFollowerLanes = HistoryLanes<2, PostFilterLanesB::end>;

    InputFollowerLanes inputFollower;
    PreFilterLanes preFilter;
    PostFilterLanesA postFilterA;
    PostFilterLanesB postFilterB;
    OutputFollowerLanes outputFollower;
    alignas (16) double window[OutputFollowerLanes::end] {};
    std::size_t start = historyWindow;

    // The delays in samples the voices' lines hold (NaN where a line holds none) and last
    // sample's, kept from run to run while the pair holds the voices: only then do the lines
    // move solely under the pair.
    __m128 heldDelays = _mm_set1_ps (std::numeric_limits<float>::quiet_NaN());
    __m128 previousDelays = heldDelays;
   #endif
};

// One channel of the tape delay: an analogue delay of the compander type. The input is compressed
// by a level follower, band-limited, optionally saturated, delayed, filtered by two reconstruction
// filters, expanded by a second follower and stripped of its lowest frequencies; part of the
// expanded signal is fed back into the input. The delay time glides and then passes a 2 Hz
// low-pass, so time changes sweep the pitch of the echoes.
//
// The fixed filters are designed for 44.1 kHz; at other rates their corners scale with the rate.
// The line holds 18 s at the prepared rate, so changing the delay time never allocates.
class BBDelay
{
public:
    explicit BBDelay (DSPHost* host);
    virtual ~BBDelay();

    BBDelay (const BBDelay&) = delete;
    BBDelay& operator= (const BBDelay&) = delete;

    // Grows the line for the new rate, rescales the glides and low-passes, and restarts the level,
    // feedback and time glides from their settings. The line and the signal filters start empty.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Settings that are not finite numbers are ignored.
    void setDelayTime (double seconds) noexcept;
    void setMix (double wetShare) noexcept;
    void setLevel (float saturatedShare) noexcept;
    void setModulationDepth (float d) noexcept;  // at most 1
    void setModulationRate (float hz) noexcept;
    void setFeedback (double x) noexcept;        // keeps 0.25 x

    // Multiplies the snap distance of the voice's five glides (its four settings and the line's).
    void setSnapScale (double scale) noexcept;

    double processSample (double x) noexcept;

    // The requested time after its glide and clamp, in seconds.
    double getSmoothedTime() const noexcept { return smoothedTime; }

    // The line's current delay in samples.
    double getDelaySamples() const noexcept { return line.getDelay(); }

private:
    friend class BBDelayPair;

    static constexpr auto floatLimit = (double) std::numeric_limits<float>::max();

    // Soft saturation, continuous at the clip points; silence stays silence.
    static float saturate (float q) noexcept
    {
        if (q > 1.0f)
            return 1.0f - 1.0f / 8.0f - 1.0f / 18.0f;

        if (q < -1.0f)
            return -1.0f - 1.0f / 8.0f + 1.0f / 18.0f;

        return q - q * q / 8.0f - q * q * q / 18.0f;
    }

    void clearLoopState() noexcept;

    float minTime = 0.001f;
    float maxTime = 18.0f;
    double sampleRate = 44100.0;

    // The echo time of the delay's default tape speed, so that the first glide after loading the
    // default setting goes nowhere.
    double delayTime = 0.125;
    double mix = 0.5;
    double feedback = 0.2;
    unsigned long maxDelaySamples;
    DelayL line;
    double smoothedTime = 0.0;
    FixedIir<8> preFilter;
    FixedIir<6> postFilterA;
    FixedIir<3> postFilterB;
    FixedIir<2> inputFollower, outputFollower;
    SineWave lfo;
    OnePoleHP lowCut;
    OnePoleLP timeLowPass;
    double level = 1.0;
    double lfoFrequency = 1.0;
    double lfoDepth = 0.0;
    MSmoother depthSmoother, levelSmoother, feedbackSmoother, timeSmoother;
    double previousCompressed = 1.0;
    double feedbackSample = 0.0;

    // The pair that holds the fixed filters' histories, if any.
    BBDelayPair* pair = nullptr;
};

inline double BBDelay::processSample (double x) noexcept
{
    if (pair != nullptr)
        pair->release();

    // A sample that is not finite would circulate in the feedback loop and the line for good.
    if (! std::isfinite (x))
        x = 0.0;

    const auto shortest = (double) minTime;
    const auto longest = (double) maxTime;

    const auto t = std::clamp (timeSmoother.getNextValue (delayTime), shortest, longest);
    smoothedTime = t;

    // Compressor: the input divided by the followed level of the previous compressed sample.
    const auto s = x * (double) 0.3f;
    const auto envelope = inputFollower.processSample (std::abs (previousCompressed));
    const auto v = (0.5 * s + feedbackSample) / (std::max (envelope, 0.0001) + 0.01);
    previousCompressed = v;

    const auto p = preFilter.processSample (v);
    const auto m = lfo.processSample();
    const auto u = timeLowPass.process (t);

    // A pre-filtered sample beyond the single-precision range (a huge input, or a huge level fed
    // back) would put infinities into the line, and the filters holding it would ring for minutes:
    // the loop starts afresh instead.
    const bool overflowed = ! (std::abs (p) <= floatLimit);

    if (overflowed)
        clearLoopState();

    const auto levelShare = (float) levelSmoother.getNextValue (level);
    const auto q = overflowed ? 0.0f : (float) p;
    // With no saturated share the blend is the sample itself (the saturated term is a zero).
    const auto written = levelShare == 0.0f ? q : saturate (q) * levelShare + (1.0f - levelShare) * q;

    const auto d = (float) (std::clamp (u, shortest, longest) * sampleRate);
    const auto depth = (float) depthSmoother.getNextValue (lfoDepth);
    const auto modulated = std::min (d + 0.7f * depth * d * (float) m, (float) maxDelaySamples);
    const auto samples = std::max (modulated, 1.0f);
    line.setDelayTarget (samples);

    auto y = line.processSample (written);
    y = postFilterB.processSample (postFilterA.processSample (y));

    // Expander: the delayed signal times its own followed level.
    const auto expanded = y * outputFollower.processSample (std::abs (y));

    // The low cut runs in single precision; within half its range its sum and difference stay
    // finite, beyond it an infinity would stay in its state for good.
    if (! (std::abs (expanded) <= 0.5 * floatLimit))
    {
        clearLoopState();
        return (1.0 - mix) * s;
    }

    const auto out = lowCut.process ((float) expanded);
    feedbackSample = feedbackSmoother.getNextValue (feedback) * 2.5 * expanded;

    return (1.0 - mix) * s + mix * out;
}

} // namespace stk
