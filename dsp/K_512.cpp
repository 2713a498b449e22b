/*
 * Runs a two-voice echo with a filtered and saturated wet path and mixes it back into the caller's
 * buffer. prepare sizes every stage for a rate, channel count and block length, and process then
 * cuts longer buffers into pieces of at most that length. Each piece is copied to the mixer's wet
 * buffer and passes input gain, pre-delays, voices, low-pass and high-pass, saturator, output gain
 * and clipper before the mix. Most setters only hand over values or targets; the cut-offs take
 * effect at the next process call, and the blend moves only when skipBlend is called.
 */
#include "dsp/K_512.h"

#include <cmath>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr double sqrt2 = 1.4142135623730951;

// Lets the constructor's initialiser list build the saturator in one expression, since
// makeSaturator delivers its result through its argument.
std::unique_ptr<K_518> saturatorOn (stk::DSPHost& host)
{
    std::unique_ptr<K_518> saturator;
    makeSaturator (saturator, &host);
    return saturator;
}

// Channels without a voice (which discards bad samples itself) feed the wet path's filters
// directly: a sample beyond the single-precision range or not a number would turn the rest of
// their block into NaNs. Within that range every stage stays finite.
double bounded (double x) noexcept
{
    // Infinities become plus or minus the largest float, about 3.4e38. NaN needs its own test,
    // because the comparisons in jlimit are all false for it and would let it through.
    constexpr auto limit = (double) std::numeric_limits<float>::max();
    return std::isnan (x) ? 0.0 : juce::jlimit (-limit, limit, x);
}

} // namespace

K_512::K_512 (stk::DSPHost& host)
    : voices { stk::BBDelay (&host), stk::BBDelay (&host) },
      offsetLines { stk::DelayL (&host, 0.0, 4095), stk::DelayL (&host, 0.0, 4095) },
      inputGain (std::make_unique<RampedGain>()),
      outputGain (std::make_unique<RampedGain>()),
      saturator (saturatorOn (host)),
      dryWet (makeDryWetStage()),
      clipper (std::make_unique<MClipper>())
{
    inputGain->setImmediate (1.0f);
    outputGain->setImmediate (1.0f);
    host.resetRateDivisor();
}

void K_512::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // Saved before the whole spec is overwritten, so that a zero, negative, infinite or NaN rate
    // keeps the previous one while the new channel count and block size are still taken.
    const auto previousRate = spec.sampleRate;
    spec = newSpec;

    if (! (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate)))
        spec.sampleRate = previousRate;

    const auto fs = spec.sampleRate;
    oversampling.prepare (spec);

    for (auto& voice : voices)
        voice.prepare (spec);

    // One entry serves two channels, rounded up: 5 channels give (5 + 1) / 2 = 3 entries, the last
    // half used. Assigning also drops the filter history of the earlier preparation.
    filterStates.assign ((spec.numChannels + 1) / 2, {});

    preparedChannels = (int) spec.numChannels;
    preparedLength = (int) spec.maximumBlockSize;

    // An offset is held to at most one second, so a second of line is all the pre-delay ever reads.
    for (auto& line : offsetLines)
    {
        line.prepare (spec);
        line.setGliding (true);
        // The cast drops any fraction of the rate and the added one makes up for it, so the
        // maximum stays above the fs samples that setDelayOffsets allows: 44101 against 44100 at
        // 44.1 kHz.
        line.setMaximumDelay ((unsigned long) fs + 1);
    }

    // The voices output their echoes only; the blend below adds the dry signal.
    for (auto& voice : voices)
        voice.setMix (1.0);

    blend.reset (fs, (double) 0.01f);
    // A blend of 1 is fully dry, as processPiece hands the mixer 1 minus this value.
    blend.setCurrentAndTargetValue (1.0);

    dryWet->prepare (spec);
    saturator->prepare (spec);

    // The cut-offs sweep up from 100 Hz to their targets after every preparation.
    for (auto* glide : { &lowPassGlide, &highPassGlide })
    {
        glide->prepare (spec);
        glide->setRate (0.1);
        glide->setCurrent (100.0);
    }

    clipper->prepare (spec);
    clipper->setThreshold (-3.0);
    clipper->setKnee (3.0);
}

void K_512::process (juce::AudioBuffer<double>& buffer)
{
    // Channels beyond the prepared count have no filter states, so they are left out and keep
    // their input unchanged.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    const auto numSamples = buffer.getNumSamples();
    const auto pieceLength = preparedLength;

    // The length test matters for the loop below as well: with a piece length of 0 its start would
    // never advance.
    if (numChannels <= 0 || numSamples == 0 || pieceLength <= 0)
        return;

    // Once per call rather than per piece, so all pieces of a long buffer share one set of
    // coefficients and the glides take a single step whatever the buffer's length.
    updateFilters();

    // A block of the prepared shape or smaller is its own piece.
    if (numChannels == buffer.getNumChannels() && numSamples <= pieceLength)
    {
        processPiece (buffer);
        return;
    }

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        // The piece refers to the caller's samples instead of copying them, so its result lands in
        // the buffer directly. With 1200 samples and a prepared length of 512 the pieces hold 512,
        // 512 and 176.
        juce::AudioBuffer<double> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                         juce::jmin (pieceLength, numSamples - start));
        processPiece (piece);
    }
}

void K_512::updateFilters()
{
    const auto fs = spec.sampleRate;
    // The tangent below grows without bound as the cut-off nears half the rate and reaches 0 at 0
    // Hz, where the low-pass would divide by it. The limits keep clear of both ends; at 44100 Hz
    // the highest cut-off is 19845 Hz.
    const auto highest = 0.45 * fs;

    // Second-order Butterworth sections by the bilinear transform, pre-warped at the cut-off.
    const auto lowCutoff = juce::jlimit (1.0, highest, lowPassGlide.getNextValue (lowPassTarget));
    const auto highCutoff = juce::jlimit (1.0, highest, highPassGlide.getNextValue (highPassTarget));
    // The coefficients depend on the ratio of cut-off to rate, so a new rate must recompute them
    // even where the cut-off in Hz is unchanged.
    const bool newRate = fs != sectionsRate;
    sectionsRate = fs;

    if (newRate || lowCutoff != lowPassCutoff)
    {
        // For a cut-off at a quarter of the rate nl is 1, so kl = 1 / 3.414 = 0.293, a1 = 0 and a2
        // = 0.172. The gain at 0 Hz is then 4 * 0.293 / 1.172 = 1.
        const auto nl = 1.0 / std::tan (juce::MathConstants<double>::pi * lowCutoff / fs);
        const auto kl = 1.0 / (1.0 + sqrt2 * nl + nl * nl);
        lowPass = { kl, 2.0 * kl, kl, 2.0 * kl * (1.0 - nl * nl), kl * (1.0 - sqrt2 * nl + nl * nl) };
        lowPassCutoff = lowCutoff;
    }

    if (newRate || highCutoff != highPassCutoff)
    {
        // Here the tangent itself is used, not its inverse. The feed-forward terms kh, -2 kh and
        // kh add up to 0, which is what removes a constant offset from the wet signal.
        const auto nh = std::tan (juce::MathConstants<double>::pi * highCutoff / fs);
        const auto kh = 1.0 / (1.0 + sqrt2 * nh + nh * nh);
        highPass = { kh, -2.0 * kh, kh, 2.0 * kh * (nh * nh - 1.0), kh * (1.0 - sqrt2 * nh + nh * nh) };
        highPassCutoff = highCutoff;
    }
}

void K_512::processPiece (juce::AudioBuffer<double>& piece)
{
    const auto numChannels = piece.getNumChannels();
    const auto numSamples = piece.getNumSamples();

    // The wet path runs in the mixer's wet buffer itself (within its prepared size, so this
    // never allocates).
    auto& wet = dryWet->storedBuffer;
    wet.setSize (numChannels, numSamples, false, false, true);

    // The piece itself must stay untouched until the final mix, where it supplies the dry signal;
    // every stage in between works on this copy.
    for (int ch = 0; ch < numChannels; ++ch)
        wet.copyFrom (ch, 0, piece, ch, 0, numSamples);

    inputGain->process (wet);

    // The pre-delays, then both voices side by side: each voice is a chain of recursions that waits
    // on itself, and the two chains share every step.
    if (numChannels >= voiceChannels)
    {
        auto* x0 = wet.getWritePointer (0);
        auto* x1 = wet.getWritePointer (1);

        // The pre-delays take nothing back from the voices, so running them over the whole piece
        // first gives the voices the same input as going sample by sample.
        offsetLines[0].processSamples (x0, numSamples);
        offsetLines[1].processSamples (x1, numSamples);
        voicePair.process (voices[0], voices[1], x0, x1, numSamples);
    }
    else
    {
        // With a single channel only the first voice and its line advance; the second pair keeps
        // its state.
        auto* x0 = wet.getWritePointer (0);

        for (int i = 0; i < numSamples; ++i)
            x0[i] = voices[0].processSample (offsetLines[0].processSample (x0[i]));
    }

    // Channels from the third on get no pre-delay and no echo, but still pass the filters,
    // saturator, output gain and clipper.
    for (int ch = voiceChannels; ch < numChannels; ++ch)
    {
        auto* samples = wet.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = bounded (samples[i]);
    }

    filterWet (wet);

    for (int ch = 0; ch < numChannels; ++ch)
        saturator->processBlock (wet.getWritePointer (ch), numSamples, ch);

    outputGain->process (wet);
    clipper->process (wet);

    // The mixer recomputes its volumes for every amount it is given; the blend is mostly settled.
    const auto wetAmount = (float) (1.0 - blend.getCurrentValue());

    // Written as a negated equality so that a NaN on either side counts as a change.
    if (! (wetAmount == mixerWetAmount))
    {
        dryWet->setWetAmount (wetAmount);
        mixerWetAmount = wetAmount;
    }

    dryWet->mix (piece);
}

// Once the input falls silent the recursions decay towards 0; clearing tiny remainders after each
// piece keeps them out of the subnormal range, where arithmetic can be very slow. Only the lanes
// in use are touched.
void K_512::ChannelPairStates::snapToZero (int numLanes) noexcept
{
    for (auto* values : { lowLv1, lowLv2, highLv1, highLv2 })
        for (int lane = 0; lane < numLanes; ++lane)
            juce::dsp::util::snapToZero (values[lane]);
}

#if defined (__SSE2__)
void K_512::filterPair (ChannelPairStates& states, double* x0, double* x1, int numSamples) const noexcept
{
    // The two channels in the lanes of one register, each lane by SectionState::process's steps.
    struct Lanes
    {
        // These are aligned loads, as are the stores at the end of filterPair, so the state arrays
        // must stay on 16-byte boundaries.
        Lanes (const Section& c, const double* v1, const double* v2) noexcept
            : b0 (_mm_set1_pd (c.b0)), b1 (_mm_set1_pd (c.b1)), b2 (_mm_set1_pd (c.b2)),
              a1 (_mm_set1_pd (c.a1)), a2 (_mm_set1_pd (c.a2)), lv1 (_mm_load_pd (v1)), lv2 (_mm_load_pd (v2))
        {
        }

        __m128d process (__m128d input) noexcept
        {
            const auto output = _mm_add_pd (_mm_mul_pd (input, b0), lv1);
            // lv1 takes in the old lv2, so it has to be updated first. With the quarter-rate
            // low-pass, an input of 1 from rest gives the output 0.293 and leaves lv1 = 0.586,
            // which is the next output if the input is then 0.
            lv1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (input, b1), _mm_mul_pd (output, a1)), lv2);
            lv2 = _mm_sub_pd (_mm_mul_pd (input, b2), _mm_mul_pd (output, a2));
            return output;
        }

        __m128d b0, b1, b2, a1, a2, lv1, lv2;
    };

    Lanes low (lowPass, states.lowLv1, states.lowLv2), high (highPass, states.highLv1, states.highLv2);

    for (int i = 0; i < numSamples; ++i)
    {
        // _mm_set_pd names the upper lane first, so x0 travels in the lower lane, matching index 0
        // of the state arrays and the low store that follows.
        const auto y = high.process (low.process (_mm_set_pd (x1[i], x0[i])));
        _mm_storel_pd (x0 + i, y);
        _mm_storeh_pd (x1 + i, y);
    }

    // The loop worked on register copies; without these stores the next piece would start from
    // stale history and click.
    _mm_store_pd (states.lowLv1, low.lv1);
    _mm_store_pd (states.lowLv2, low.lv2);
    _mm_store_pd (states.highLv1, high.lv1);
    _mm_store_pd (states.highLv2, high.lv2);
}
#endif

// Serves a channel without a partner, and both channels of a pair where SSE2 is not available. It
// reads and writes one lane only, so the neighbour's history survives.
void K_512::filterChannel (ChannelPairStates& states, int lane, double* x, int numSamples) const noexcept
{
    SectionState low { states.lowLv1[lane], states.lowLv2[lane] };
    SectionState high { states.highLv1[lane], states.highLv2[lane] };

    for (int i = 0; i < numSamples; ++i)
        x[i] = high.process (highPass, low.process (lowPass, x[i]));

    states.lowLv1[lane] = low.lv1;
    states.lowLv2[lane] = low.lv2;
    states.highLv1[lane] = high.lv1;
    states.highLv2[lane] = high.lv2;
}

void K_512::filterWet (juce::AudioBuffer<double>& wet) noexcept
{
    const auto numChannels = juce::jmin (wet.getNumChannels(), 2 * (int) filterStates.size());
    const auto numSamples = wet.getNumSamples();
    int ch = 0;

    // With 5 channels this loop takes 0 and 1, then 2 and 3, and leaves ch at 4 for the
    // single-channel case, which uses lane 0 of entry 2.
    for (; ch + 2 <= numChannels; ch += 2)
    {
        auto& states = filterStates[(size_t) ch / 2];
        auto* x0 = wet.getWritePointer (ch);
        auto* x1 = wet.getWritePointer (ch + 1);

       #if defined (__SSE2__)
        filterPair (states, x0, x1, numSamples);
       #else
        filterChannel (states, 0, x0, numSamples);
        filterChannel (states, 1, x1, numSamples);
       #endif

        states.snapToZero (2);
    }

    // A last channel without a partner: its partner's states stay as they are.
    if (ch < numChannels)
    {
        auto& states = filterStates[(size_t) ch / 2];
        filterChannel (states, 0, wet.getWritePointer (ch), numSamples);
        states.snapToZero (1);
    }
}

void K_512::setDelayTimes (float left, float right)
{
    voices[0].setDelayTime (left);
    voices[1].setDelayTime (right);
}

void K_512::setFeedback (float x)
{
    // Checked before storing, so storedFeedback and the voices both keep the last finite value.
    if (! std::isfinite (x))
        return;

    storedFeedback = x;

    for (auto& voice : voices)
        voice.setFeedback (x);
}

void K_512::setDelayOffsets (float left, float right)
{
    const float requested[voiceChannels] { left, right };
    const auto fs = spec.sampleRate;

    for (int i = 0; i < voiceChannels; ++i)
    {
        if (! std::isfinite (requested[i]))
            continue;

        offsets[i] = requested[i];
        // Seconds become samples at the present rate: at 48000 Hz, 0.25 gives 12000, 0 is raised
        // to 1 and 2 is held at 48000. prepare does not repeat this conversion, so a new rate
        // calls for the offsets to be given again.
        offsetLines[i].setDelayTarget (juce::jlimit (1.0, fs, (double) offsets[i] * fs));
    }
}

void K_512::setBlend (float wetShare)
{
    // Because the mixer receives 1 minus the blend, a target of 0.25 settles at a wet amount of
    // 0.75.
    if (std::isfinite (wetShare))
        blend.setTargetValue (wetShare);
}

void K_512::skipBlend (int numSamples)
{
    if (numSamples > 0)
        blend.skip (numSamples);
}

void K_512::setLowPassCutoff (float hz)
{
    // Only the target changes here; updateFilters glides towards it and limits the result, so
    // values outside the usable range need no clamping first.
    lowPassTarget = hz;
}

void K_512::setHighPassCutoff (float hz)
{
    highPassTarget = hz;
}

void K_512::setInputGain (float gain)
{
    if (std::isfinite (gain))
        inputGain->setTarget (gain);
}

void K_512::setOutputGain (float gain)
{
    if (std::isfinite (gain))
        outputGain->setTarget (gain);
}

void K_512::setDrive (float amount)
{
    saturator->setAmount (amount);
}

void K_512::setMixRule()
{
    dryWet->setMixingRule ((int) juce::dsp::DryWetMixingRule::sin3dB);
}

void K_512::setVoiceLevel (float level)
{
    if (! std::isfinite (level))
        return;

    storedLevel = level;

    for (auto& voice : voices)
        voice.setLevel (level);
}

void K_512::setModulationRate (float hz)
{
    // Both voices get the same modulation settings and snap scale, and unlike the feedback and
    // level no copy is kept here.
    for (auto& voice : voices)
        voice.setModulationRate (hz);
}

void K_512::setModulationDepth (float depth)
{
    for (auto& voice : voices)
        voice.setModulationDepth (depth);
}

void K_512::setVoiceSnapScale (float scale)
{
    for (auto& voice : voices)
        voice.setSnapScale (scale);
}
