#pragma once

#include <limits>

#include <array>
#include <vector>

#include "dsp/DryWetStage.h"
#include "dsp/K_518.h"
#include "dsp/OversamplingEngine.h"
#include "dsp/MClipper.h"
#include "dsp/RampedGain.h"
#include "dsp/stk/BBDelay.h"
#include "dsp/stk/DSPHost.h"
#include "dsp/stk/DelayL.h"
#include "dsp/stk/MSmoother.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Tape delay effect: channels 0 and 1 each pass a gliding pre-delay and their own bucket-brigade
// voice, which outputs only its echoes. The echoes are band-limited by a gliding low-pass and
// high-pass, saturated, soft-clipped and blended with the dry input. Further channels skip the
// pre-delay and the voices but take the rest of the wet path.
//
// Setters and processing run on the audio thread (the processor hands parameter changes over);
// only the gain targets may be written from another thread. Nothing allocates after prepare.
class K_512
{
public:
    explicit K_512 (stk::DSPHost& host);

    // Clears every signal state, sizes the buffers for the ProcessSpec and sets the blend to 1
    // (10 ms ramp) and both cut-off glides to 100 Hz. The host must already hold the new rate.
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // Blocks longer than prepared run in consecutive pieces; channels beyond the prepared count
    // and blocks before the first prepare are left untouched.
    void process (juce::AudioBuffer<double>& buffer);

    // Echo times of voice 0 and voice 1 in seconds (the voices glide to them).
    void setDelayTimes (float left, float right);

    // Kept as 0.25 x by the voices.
    void setFeedback (float x);

    // Pre-delays as fractions of a second, glided to and limited to 1 sample ... 1 s.
    void setDelayOffsets (float left, float right);

    // Wet share of the output, approached by skipBlend only.
    void setBlend (float wetShare);
    void skipBlend (int numSamples);

    // Targets in Hz, glided to once per block and limited to 1 Hz ... 0.45 x the sample rate.
    void setLowPassCutoff (float hz);
    void setHighPassCutoff (float hz);

    // Linear gains before and after the wet path, ramped over the next block.
    void setInputGain (float gain);
    void setOutputGain (float gain);

    // The saturator's amount (off at 1e-4 or less).
    void setDrive (float amount);

    // Blends by the sin3dB rule instead of the linear one.
    void setMixRule();

    // The share of the voices' own saturation.
    void setVoiceLevel (float level);

    void setModulationRate (float hz);
    void setModulationDepth (float depth);

    // Multiplies the snap distance of all glides of both voices.
    void setVoiceSnapScale (float scale);

private:
    static constexpr int voiceChannels = 2;

    void updateFilters();
    void processPiece (juce::AudioBuffer<double>& piece);

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    stk::BBDelay voices[voiceChannels];
    stk::BBDelayPair voicePair; // runs the two voices side by side
    stk::DelayL offsetLines[voiceChannels];
    double lowPassTarget = 10000.0;
    double highPassTarget = 10.0;
    MSmoother lowPassGlide, highPassGlide;

    // A second-order section (a0 = 1) and the two state values of one channel, stepped as the
    // framework's IIR filter steps them (transposed direct form II).
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct SectionState
    {
        double process (const Section& c, double input) noexcept
        {
            const auto output = (input * c.b0) + lv1;
            lv1 = (input * c.b1) - (output * c.a1) + lv2;
            lv2 = (input * c.b2) - (output * c.a2);
            return output;
        }

        double lv1 = 0.0, lv2 = 0.0;
    };

    // The low-pass and high-pass states of channels 2k and 2k + 1, each value beside its partner
    // channel's, so that a pair of channels loads and stores them as they lie.
    struct ChannelPairStates
    {
        alignas (16) double lowLv1[2] {};
        alignas (16) double lowLv2[2] {};
        alignas (16) double highLv1[2] {};
        alignas (16) double highLv2[2] {};

        // Values this close to 0 become 0 at the end of each piece, as the framework's filter
        // does: those of lane 0, or of both lanes.
        void snapToZero (int numLanes) noexcept;
    };

    // The low-pass then the high-pass on every channel of the piece in one pass, two channels side
    // by side: four independent recursions overlap where one after the other each waited on itself.
    void filterWet (juce::AudioBuffer<double>& wet) noexcept;

    // Two channels' low-pass and high-pass side by side (SSE2 processors only).
    void filterPair (ChannelPairStates& states, double* x0, double* x1, int numSamples) const noexcept;

    // One channel's, with the states of `lane` (0 or 1).
    void filterChannel (ChannelPairStates& states, int lane, double* x, int numSamples) const noexcept;

    Section lowPass, highPass;
    // The rate and cut-offs the sections were computed from (NaN, which equals nothing, at first):
    // once the glides settle, every block asks for the same sections again.
    double sectionsRate = std::numeric_limits<double>::quiet_NaN();
    double lowPassCutoff = std::numeric_limits<double>::quiet_NaN();
    double highPassCutoff = std::numeric_limits<double>::quiet_NaN();
    std::vector<ChannelPairStates> filterStates; // channels 0 and 1, 2 and 3, ...

    int preparedChannels = 0, preparedLength = 0; // none before the first prepare
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> blend { 0.0 };
    float offsets[voiceChannels] {};
    std::unique_ptr<RampedGain> inputGain, outputGain;
    std::unique_ptr<K_518> saturator;
    std::unique_ptr<DryWetStage> dryWet;
    float mixerWetAmount = std::numeric_limits<float>::quiet_NaN(); // the amount dryWet was last given
    float storedFeedback = 0.0f;
    float storedLevel = 0.0f;
    std::unique_ptr<MClipper> clipper;

    // The effect's own rate converter. It is never enabled, so the wet path runs at the host rate.
    OversamplingEngine oversampling;
};
