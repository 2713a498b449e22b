/*
 * Runs a two-channel processor beside two one-channel twins on the same random audio and demands
 * results equal to the bit, first for the whole limiter and then for the compressor alone. A
 * shared template makes the blocks, copies each stereo channel to its twin and compares the
 * outputs, while the callers supply how to process, compare inner state and change settings. State
 * carries over from block to block, so all three objects must get the same settings at the same
 * point. The fixed seed makes a failure repeatable.
 */
#include "dsp/SoftKneeCompressor.h"
#include "dsp/TwoStageLimiter.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
// Loud and quiet program, silence, huge values, and now and then a sample that is not finite.
double randomSample (std::mt19937& random, int kind)
{
    // Both bounds are included, so 4 of 301 values, about one sample in 75, give an odd one.
    // -1.0e300 is finite, but its square overflows to infinity.
    const auto oddOne = std::uniform_int_distribution<int> (0, 300) (random);

    if (oddOne == 0)
        return std::numeric_limits<double>::quiet_NaN();

    if (oddOne == 1)
        return std::numeric_limits<double>::infinity();

    if (oddOne == 2)
        return -std::numeric_limits<double>::infinity();

    if (oddOne == 3)
        return -1.0e300;

    const auto x = std::uniform_real_distribution<double> (-1.0, 1.0) (random);

    // Kind 1 reaches 4.0, about 12 dB over full scale, and kind 2 stays within 0.01, 40 dB below
    // it. The caller draws 0 to 4, so 3 and 4 both give plain full-scale samples.
    switch (kind)
    {
        case 0: return 0.0;
        case 1: return 4.0 * x;
        case 2: return 0.01 * x;
        default: return x;
    }
}

// The stages of a stereo limiter against two mono ones given the same settings, each fed one of the
// stereo channels: every output sample, follower and last gain the same to the bit.
template <typename Stereo, typename Mono, typename Process, typename Compare>
void compareWithMonoTwins (Stereo& stereo, Mono& left, Mono& right, Process process, Compare compareStates,
                           const std::function<void (std::mt19937&)>& changeSettings)
{
    std::mt19937 random (99);

    for (int block = 0; block < 4000; ++block)
    {
        // About one block in 41 brings new settings. They change between blocks, so the followers
        // go on from whatever they held.
        if (std::uniform_int_distribution<int> (0, 40) (random) == 0)
            changeSettings (random);

        // One block in five has 0 to 300 samples, the others 1 to 17. Empty blocks therefore
        // occur, and none exceeds the 512 announced in prepare.
        const auto length = std::uniform_int_distribution<int> (0, 4) (random) == 0 ? std::uniform_int_distribution<int> (0, 300) (random)
                                                                                     : std::uniform_int_distribution<int> (1, 17) (random);
        const auto kind = std::uniform_int_distribution<int> (0, 4) (random);
        juce::AudioBuffer<double> both (2, length), l (1, length), r (1, length);

        for (int i = 0; i < length; ++i)
        {
            both.setSample (0, i, randomSample (random, kind));
            both.setSample (1, i, randomSample (random, kind));
            // Copied rather than drawn again, so each twin gets the same samples as its stereo
            // channel.
            l.setSample (0, i, both.getSample (0, i));
            r.setSample (0, i, both.getSample (1, i));
        }

        process (stereo, both);
        process (left, l);
        process (right, r);

        for (int i = 0; i < length; ++i)
        {
            // Bits are compared because == would fail where both sides are NaN and would accept
            // 0.0 for -0.0.
            ASSERT_TRUE (sameBits (both.getSample (0, i), l.getSample (0, i))) << "block " << block << ", left sample " << i;
            ASSERT_TRUE (sameBits (both.getSample (1, i), r.getSample (0, i))) << "block " << block << ", right sample " << i;
        }

        compareStates (block);
    }
}
} // namespace

TEST (LimiterChannels, StereoLimiterGivesWhatTwoMonoLimitersGive)
{
    TwoStageLimiter stereo, left, right;
    stereo.prepare ({ 44100.0, 512, 2 });
    left.prepare ({ 44100.0, 512, 1 });
    right.prepare ({ 44100.0, 512, 1 });

    // The index draws in the settings callback run from 0 to 4 and from 0 to 2, both ends
    // included, so they must change along with the lengths of these arrays.
    const double thresholds[] = { 0.0, -6.0, -24.0, -300.0, 3.0 };
    const double releases[] = { 10.0, 100.0, 0.0 };

    compareWithMonoTwins (
        stereo, left, right, [] (TwoStageLimiter& limiter, juce::AudioBuffer<double>& block) { limiter.process (block); },
        [&] (int block)
        {
            for (const auto& [a, b] : { std::pair { &stereo.stage1, &left.stage1 }, std::pair { &stereo.stage2, &left.stage2 } })
                ASSERT_TRUE (sameBits (a->envelopes[0], b->envelopes[0])) << "block " << block;

            // The right channel's follower sits in slot 1 of a stereo stage but in slot 0 of the
            // right twin, which has a single channel.
            for (const auto& [a, b] : { std::pair { &stereo.stage1, &right.stage1 }, std::pair { &stereo.stage2, &right.stage2 } })
            {
                ASSERT_TRUE (sameBits (a->envelopes[1], b->envelopes[0])) << "block " << block;
                // A stage has one lastGain for both channels, and it must agree with the right
                // twin's, that is, with the second channel.
                ASSERT_EQ (a->lastGain, b->lastGain) << "block " << block;
            }
        },
        [&] (std::mt19937& random)
        {
            // Drawn once, outside the loop, so the three limiters share the same pair; a draw for
            // each would set them apart.
            const auto threshold = thresholds[std::uniform_int_distribution<int> (0, 4) (random)];
            const auto release = releases[std::uniform_int_distribution<int> (0, 2) (random)];

            for (auto* limiter : { &stereo, &left, &right })
            {
                limiter->thresholdDb = threshold;
                limiter->releaseMs = release;
                limiter->update();
            }
        });
}

TEST (LimiterChannels, StereoBlockLawGivesWhatTwoMonoCompressorsGive)
{
    // The block law alone, on levels and on squared levels, at thresholds that reduce often.
    for (const int mode : { 0, SoftKneeCompressor::rmsMode })
    {
        // New compressors for each mode carry no state over from the other. The helper restarts
        // its seed as well, so both modes get the same samples and the same threshold changes.
        SoftKneeCompressor stereo, left, right;
        stereo.prepare ({ 48000.0, 512, 2 });
        left.prepare ({ 48000.0, 512, 1 });
        right.prepare ({ 48000.0, 512, 1 });

        for (auto* c : { &stereo, &left, &right })
        {
            c->detectorMode = mode;
            c->thresholdDb = -12.0;
            c->ratio = 3.0;
            c->attackMs = 2.0;
            c->releaseMs = 50.0;
            c->update();
        }

        compareWithMonoTwins (
            stereo, left, right,
            [] (SoftKneeCompressor& c, juce::AudioBuffer<double>& buffer)
            {
                // The block refers to the buffer's own samples and the replacing context writes
                // the result back there, where the helper reads it.
                juce::dsp::AudioBlock<double> block (buffer);
                c.process (juce::dsp::ProcessContextReplacing<double> (block));
            },
            [&] (int block)
            {
                ASSERT_TRUE (sameBits (stereo.envelopes[0], left.envelopes[0])) << "mode " << mode << ", block " << block;
                ASSERT_TRUE (sameBits (stereo.envelopes[1], right.envelopes[0])) << "mode " << mode << ", block " << block;
                ASSERT_EQ (stereo.lastGain, right.lastGain) << "mode " << mode << ", block " << block;
            },
            [&] (std::mt19937& random)
            {
                // Whole decibels from -40 to 0. Only the threshold moves during the run; mode,
                // ratio and times stay as set above.
                const auto threshold = std::uniform_int_distribution<int> (-40, 0) (random);

                for (auto* c : { &stereo, &left, &right })
                {
                    c->thresholdDb = threshold;
                    c->update();
                }
            });
    }
}
