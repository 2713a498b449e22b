#pragma once

#include "dsp/stk/DSPHost.h"
#include "dsp/stk/OnePole.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

// Per-sample saturator: blends the dry sample with a transfer curve of the sample scaled by an
// amount that glides over 0.6 s. Two curves: a triple cubic soft clip, and a sine fold whose
// offset is removed by a one-pole low cut on channels 0 and 1.
//
// Switched off (the amount at or below 1e-4) it leaves samples untouched at the cost of one call.
// Not thread-safe: setters and processing must not overlap (the processor hands parameter changes
// to the audio thread). Nothing allocates after construction.
class K_518
{
public:
    explicit K_518 (stk::DSPHost* host);
    virtual ~K_518() = default;

    // Above 1e-4: the amount becomes min (1, x) and the saturator switches on; otherwise the
    // amount becomes 0 and it switches off. The glide then heads for the amount from where it is.
    void setAmount (float x);

    // 0 = cubic, 1 = sine fold; other modes are stored but keep the present curve.
    void setCurve (int mode);

    // Sets the low-cut corner in Hz of both followers, and the corner every later prepare of any
    // saturator uses.
    void setLowCut (float f);

    // Takes the rate for the glide length (which it settles at its target) and tunes the followers
    // to the shared low-cut corner. The followers restart from the curve's value at silence, so no
    // stale or non-finite state survives a preparation.
    void prepare (const juce::dsp::ProcessSpec& spec);

    void processSample (double& x, int channel) { (this->*processRoutine) (x, channel); }
    // setAmount (amounts[i]) and then processSample (samples[i], channel) for each sample of the run
    // in turn, with the curve chosen once for the run.
    void processTowardsAmounts (double* samples, int numSamples, int channel, const float* amounts) noexcept;
    // Whether setAmount (x) switches the saturator off (and leaves it off at rest).
    static bool switchesOff (float x) noexcept;
    // The same as processSample on each of the channel's samples in turn, with the curve chosen
    // once for the run while the amount holds still.
    void processBlock (double* samples, int numSamples, int channel);
    // processSample (left[i], 0) and then processSample (right[i], 1) for each sample of a stereo run
    // in turn: while the amount glides its steps alternate between the channels.
    void processStereoInTurn (double* left, double* right, int numSamples) noexcept;
    // processBlock on every channel of the block in turn.
    void processChannels (juce::dsp::AudioBlock<double> block);
    // first.processChannels (x), then second.processChannels (y).
    static void processChannelsTogether (K_518& first, juce::dsp::AudioBlock<double> x, K_518& second,
                                         juce::dsp::AudioBlock<double> y);
    // Two series of saturators on both channels of a stereo run: series k is the settled cubic
    // saturator cubics[k] and then the settled sine fold folds[k] (two different ones), from input
    // into outputs[k], as cubics[k].processChannels and folds[k].processChannels on a copy of the run
    // would. All four paths go side by side. Returns false, having done nothing, unless every
    // saturator is on, settled and on its curve and the processor has the instructions the vector
    // sine needs.
    static bool cubicThenFoldStereo (const std::array<K_518*, 2>& cubics, const std::array<K_518*, 2>& folds,
                                     const std::array<const double*, 2>& input,
                                     const std::array<std::array<double*, 2>, 2>& outputs, int numSamples) noexcept;
    bool isGliding() const noexcept { return amountGlide.isSmoothing(); }
    // Where the glide stands: the amount the last processed sample was given.
    double getAppliedAmount() const noexcept { return amountGlide.getCurrentValue(); }
    // Switched off with 0 as the amount and its target: setAmount at or below 1e-4 changes nothing.
    bool isOffAtRest() const noexcept
    {
        return processRoutine == &K_518::bypassRoutine && amount == 0.0f && amountGlide.getTargetValue() == 0.0;
    }

    // The low-cut corner shared by every saturator in the program (3 Hz at start-up).
    static std::atomic<float> lowCutFrequency;

    // Make-up gains of the two curves: -4 dB and +4 dB.
    static const float cubicCurveGain;
    static const float sineFoldCurveGain;

    float amount = 0.5f; // amount target, 0 ... 1
    stk::OnePoleLP lowPassLeft, lowPassRight; // the sine fold's offset followers, channels 0 and 1
    int sampleRate = 44100;

private:
    using ProcessRoutine = void (K_518::*) (double&, int);
    using CurveFunction = double (K_518::*) (double, int);

    void activeRoutine (double& x, int channel);
    void bypassRoutine (double&, int) {}

    double cubicCurve (double x, int channel);
    double sineFoldCurve (double x, int channel);
    // The sine fold's last step: its raw value e less the channel's offset follower, with make-up.
    double lowCutFold (float e, int channel);
    // Settled on the sine fold with at least two channels and one vector of samples.
    bool foldsFirstTwoTogether (const juce::dsp::AudioBlock<double>& block) const noexcept;
    // The settled sine fold of saturators[k] on runs[k] of channel channels[k] (0 or 1): the fold's
    // three sines on vectors of samples, then the low cut sample by sample, all runs' in one pass.
    template <size_t N>
    static void foldSettledRuns (const std::array<K_518*, N>& saturators, const std::array<int, N>& channels,
                                 const std::array<double*, N>& runs, int numSamples) noexcept;
    // The cubic curve on a stereo run of at most three samples, both channels side by side: settled,
    // at one amount; gliding, at the amounts the glide gives the left channel's samples and then the
    // right's, as processChannels takes them.
    void cubicShortStereoRun (double* left, double* right, int numSamples) noexcept;
    // The gliding cubic curve on a run: each sample takes the glide's next amount, as activeRoutine
    // does, and the curve then runs on four samples at a time.
    void glideCubic (double* samples, int numSamples) noexcept;
    // The gliding cubic curve on a stereo run of at most one run of amounts, the left channel's samples
    // taking the glide's amounts and then the right's, as processChannels takes them, the curve then
    // running on both channels side by side.
    void glideCubicStereo (double* left, double* right, int numSamples) noexcept;
    // The gliding cubic curve on a stereo run whose samples take the glide's amounts in turn, left
    // then right, the curve then running on four samples of a channel at a time.
    void glideCubicInTurn (double* left, double* right, int numSamples) noexcept;
    // store (k, amount) with the glide's next count amounts in single precision, k = 0 ... count - 1: the
    // glide steps in a copy that the compiler may hold in registers instead of in this object.
    template <typename Store>
    void takeGlideAmounts (int count, Store&& store) noexcept;
    // On, settled and on the given curve.
    bool isSettledOn (CurveFunction curve) const noexcept;
    // The settled sine fold of a channel without a follower.
    void foldWithoutLowCut (double* samples, int numSamples) noexcept;

    void tuneFollowers (float f);

    ProcessRoutine processRoutine = &K_518::bypassRoutine;
    CurveFunction curveFunction = &K_518::cubicCurve;
    int curveMode = 0;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> amountGlide;
};

// out = a new saturator built on host: switched off, cubic, amount target 0.5, glide at 0.
void makeSaturator (std::unique_ptr<K_518>& out, stk::DSPHost* host);

// Two cubic saturators in series, so that one drive of 0 ... 2 drives the first fully before the
// second starts.
class SaturatorPair
{
public:
    explicit SaturatorPair (stk::DSPHost* hostToUse);

    // The first takes min (1, x), the second what lies above 1.
    void setDrive (float x);

    // Prepares both, sets them to the cubic curve and the low cut `lowCut`, and switches them off.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Every sample of every channel through the first, then the second saturator.
    void process (juce::AudioBuffer<double>& buffer);

    stk::DSPHost* host; // the host both saturators are built on
    float lowCut = 15.0f;
    std::unique_ptr<K_518> first, second;
};
