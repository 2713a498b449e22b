/*
 * Drives SubProcessor bands with generated sines and noise and compares their gain, output and
 * display with values derived from the settings. BandRig feeds a faint probe to the main input
 * while the side chain steers the gain, and measures each main channel's gain as an energy ratio
 * over the end of a run; band state and signal phase carry over to the next run. The series and
 * gain-slot tests compare output bit for bit instead, between bands run singly and together, or
 * with a peak filter and display holder set by hand.
 */
#include "dsp/DualBiquadFilter.h"
#include "dsp/PeakHolder.h"
#include "dsp/SubProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 96;
// At -40 dB the probe lies under the base threshold of -23 dB, which leaves the side chain to move
// the gain.
constexpr double probePeak = 0.01;

using Settings = std::vector<std::pair<int, float>>;

// A band at 2 kHz, +3 dB, compressing (direction 1) above -23 dB at 2:1 with a hard knee, its side
// chain open from 20 Hz to 20 kHz. Equal attack and release keep the detector's ripple symmetric.
Settings baseSettings()
{
    return { { SubProcessor::onSlot, 1.0f },         { SubProcessor::frequencySlot, 2000.0f },
             { SubProcessor::qSlot, 1.0f },          { SubProcessor::gainSlot, 3.0f },
             { SubProcessor::directionSlot, 1.0f },  { SubProcessor::thresholdSlot, -23.0f },
             { SubProcessor::attackSlot, 50.0f },    { SubProcessor::releaseSlot, 50.0f },
             { SubProcessor::ratioSlot, 2.0f },      { SubProcessor::kneeSlot, 0.0f },
             { SubProcessor::sideChainLowPassSlot, 20000.0f }, { SubProcessor::sideChainHighPassSlot, 20.0f },
             { SubProcessor::soloSlot, 0.0f } };
}

// Equals the gainSlot value in baseSettings, the gain at the band's centre while the detector is
// idle; the two have to change together.
constexpr double staticDb = 3.0;

// The RMS level of a unit-peak sine, -3.01 dB, lies this far above the base threshold.
const double overThresholdDb = 10.0 * std::log10 (0.5) + 23.0;

// n counts samples from the start of the rig, not of the block, which keeps the sine continuous
// across blocks and runs.
double sine (double peak, double hz, double rate, long n)
{
    return peak * std::sin (2.0 * pi * hz * (double) n / rate);
}

// A prepared band fed block by block with generated main and side-chain signals, measuring each
// main channel's gain over the end of a run.
struct BandRig
{
    // The band is prepared before it gets any settings. The base settings go in first and the
    // overrides on top, so a case lists only what differs.
    BandRig (double sampleRate, int mainChannels, int sideChannels, const Settings& overrides)
        : rate (sampleRate), main (mainChannels, blockSize), side (sideChannels, blockSize),
          inputEnergy ((size_t) mainChannels, 0.0), outputEnergy ((size_t) mainChannels, 0.0)
    {
        band.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) mainChannels });
        apply (baseSettings());
        apply (overrides);
    }

    void apply (const Settings& settings)
    {
        for (const auto& [slot, value] : settings)
            band.setParameter (slot, value);
    }

    // Runs for `ms` with mainSignal (channel, n) and sideSignal (channel, n); the gains in dB of the
    // last `measureMs` are returned (0 for a silent channel).
    template <typename Main, typename Side>
    std::vector<double> run (double ms, Main mainSignal, Side sideSignal, double measureMs = 100.0)
    {
        // Both counts round up to whole blocks: 500 ms at 48 kHz is 250 blocks of 96 samples,
        // while at 22.05 kHz it is 114.8 and becomes 115.
        const auto blocks = (int) std::ceil (ms / 1000.0 * rate / blockSize);
        const auto measuredBlocks = (int) std::ceil (measureMs / 1000.0 * rate / blockSize);
        // The energies start anew with each run, but the band's state and position do not, so a
        // second run continues the first, as the release cases need.
        std::fill (inputEnergy.begin(), inputEnergy.end(), 0.0);
        std::fill (outputEnergy.begin(), outputEnergy.end(), 0.0);

        for (int b = 0; b < blocks; ++b, position += blockSize)
        {
            for (int ch = 0; ch < main.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    main.setSample (ch, i, mainSignal (ch, position + i));

            for (int ch = 0; ch < side.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    side.setSample (ch, i, sideSignal (ch, position + i));

            // With 250 blocks and 50 measured ones, blocks 200 to 249 count; those before them
            // give the filters and the detector time to settle.
            const bool measured = b >= blocks - measuredBlocks;

            // The input energy has to be summed before process, which overwrites main with the
            // output.
            for (int ch = 0; measured && ch < main.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    inputEnergy[(size_t) ch] += main.getSample (ch, i) * main.getSample (ch, i);

            band.process (main, side);

            for (int ch = 0; measured && ch < main.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    outputEnergy[(size_t) ch] += main.getSample (ch, i) * main.getSample (ch, i);
        }

        std::vector<double> gainsDb;

        // A ratio of energies is a squared gain, hence 10 * log10 instead of 20. The filter's
        // phase shift does not enter into it.
        for (size_t ch = 0; ch < inputEnergy.size(); ++ch)
            gainsDb.push_back (inputEnergy[ch] > 0.0 ? 10.0 * std::log10 (outputEnergy[ch] / inputEnergy[ch]) : 0.0);

        return gainsDb;
    }

    // A probe of the given frequency on every main channel, a sine of the given peaks at 1 kHz on
    // the side chain's channels (the last peak repeats).
    std::vector<double> runSines (double ms, double probeHz, std::vector<double> sidePeaks)
    {
        // The lambdas copy this local; naming the member would make them capture this instead.
        // sidePeaks needs at least one value, as size() - 1 would wrap for an empty list. With {
        // 0.01, 1.0 }, channel 0 gets 0.01 and the channels from 1 on get 1.0.
        const auto r = rate;
        return run (
            ms, [=] (int, long n) { return sine (probePeak, probeHz, r, n); },
            [=] (int ch, long n) { return sine (sidePeaks[std::min ((size_t) ch, sidePeaks.size() - 1)], 1000.0, r, n); });
    }

    double rate;
    SubProcessor band;
    // After a run main still holds the output of the last block, which the band-off test reads.
    juce::AudioBuffer<double> main, side;
    std::vector<double> inputEnergy, outputEnergy;
    // Samples generated so far over all runs; after a run it stands just past the last block.
    long position = 0;
};
} // namespace

//==================================================================================================
TEST (SubProcessorResponse, StaticPeakFollowsTheFilterSlots)
{
    struct Case
    {
        const char* name;
        double rate;
        Settings settings;
        double probeHz, expectedDb;
    };

    // Off-centre values are those of the cookbook peak filter at 48 kHz.
    const Case cases[] = {
        { "at the band frequency", 48000.0, {}, 2000.0, staticDb },
        { "at 22.05 kHz", 22050.0, {}, 2000.0, staticDb },
        { "at 192 kHz", 192000.0, {}, 2000.0, staticDb },
        { "frequency, Q and gain", 48000.0, { { SubProcessor::frequencySlot, 4000.0f }, { SubProcessor::qSlot, 2.0f }, { SubProcessor::gainSlot, -9.0f } }, 4000.0, -9.0 },
        { "wide Q half an octave off", 48000.0, { { SubProcessor::frequencySlot, 1000.0f }, { SubProcessor::gainSlot, 6.0f }, { SubProcessor::qSlot, 0.5f } }, 1500.0, 5.0634 },
        { "narrow Q half an octave off", 48000.0, { { SubProcessor::frequencySlot, 1000.0f }, { SubProcessor::gainSlot, 6.0f }, { SubProcessor::qSlot, 4.0f } }, 1500.0, 0.5213 },
        { "three octaves off", 48000.0, { { SubProcessor::frequencySlot, 1000.0f }, { SubProcessor::gainSlot, 6.0f } }, 8000.0, 0.0844 },
        { "band off", 48000.0, { { SubProcessor::onSlot, 0.0f }, { SubProcessor::gainSlot, 6.0f } }, 2000.0, 0.0 },
        { "slots out of range", 48000.0, { { -1, 0.0f }, { SubProcessor::numSlots, 0.0f }, { 100, 0.0f } }, 2000.0, staticDb },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BandRig rig (c.rate, 2, 2, c.settings);
        // A silent side chain leaves the detector nothing to act on, so the measured gain is the
        // filter's static response at the probe frequency.
        const auto gains = rig.runSines (500.0, c.probeHz, { 0.0 });

        // The tolerance has to stay well below the smallest off-centre value, 0.0844 dB, or that
        // case would pass with no filter at all.
        EXPECT_NEAR (gains[0], c.expectedDb, 0.02);
        EXPECT_NEAR (gains[1], c.expectedDb, 0.02);
    }
}

TEST (SubProcessorResponse, BandOffLeavesTheBlockUnchangedWhileTheDisplayMoves)
{
    BandRig rig (48000.0, 2, 2, { { SubProcessor::onSlot, 0.0f } });
    const auto r = rig.rate;
    // One differing sample turns this false for good. The comparison below starts at position -
    // blockSize because run has already stepped past the last block.
    bool unchanged = true;

    auto probe = [=] (int, long n) { return sine (probePeak, 2000.0, r, n); };
    // The side chain is at full level although the band is off: the display has to follow the
    // detector while the audio passes through.
    rig.run (1000.0, probe, [=] (int, long n) { return sine (1.0, 1000.0, r, n); });

    // The block that was just processed still holds the probe exactly.
    for (int i = 0; i < blockSize; ++i)
        unchanged = unchanged && rig.main.getSample (0, i) == probe (0, rig.position - blockSize + i);

    EXPECT_TRUE (unchanged);
    // 3 - 19.99 / 2 is about -7 dB, the gain the band would apply if it were on.
    EXPECT_NEAR (rig.band.getBandGainDb(), staticDb - overThresholdDb / 2.0, 0.15);

    rig.band.resetBandGainDisplay();
    EXPECT_EQ (rig.band.getBandGainDb(), 0.0);
}

//==================================================================================================
TEST (SubProcessorDynamics, SettledGainMovesByTheDetectorsReduction)
{
    struct Case
    {
        const char* name;
        double rate;
        Settings settings;
        double sidePeak, expectedChangeDb;
    };

    // The level lies 1.99 dB over the threshold, within the knee's 5 dB to either side, so the
    // quadratic part applies: (1.99 + 5)^2 * -0.25 / 10 = -1.22 dB. The -0.25 is half of 1/2 - 1,
    // the slope for ratio 2.
    const auto kneeOver = overThresholdDb - 18.0; // threshold -5 dB, knee 10 dB
    const auto kneeChange = (kneeOver + 5.0) * (kneeOver + 5.0) * (-0.25) / 10.0;

    // With a hard knee the change is (1 / ratio - 1) times the overshoot: half of 19.99 dB at
    // ratio 2, three quarters at ratio 4. Directions 0 and 2 turn the sign round. A side peak of
    // 0.01 is about -43 dB RMS and stays under the threshold, as does the loud sine once a
    // side-chain filter has removed it.
    const Case cases[] = {
        { "direction 1 compresses", 48000.0, {}, 1.0, -overThresholdDb / 2.0 },
        { "direction 0 expands", 48000.0, { { SubProcessor::directionSlot, 0.0f } }, 1.0, overThresholdDb / 2.0 },
        { "direction 2 expands", 48000.0, { { SubProcessor::directionSlot, 2.0f } }, 1.0, overThresholdDb / 2.0 },
        { "ratio 4", 48000.0, { { SubProcessor::ratioSlot, 4.0f } }, 1.0, -overThresholdDb * 0.75 },
        { "soft knee", 48000.0, { { SubProcessor::thresholdSlot, -5.0f }, { SubProcessor::kneeSlot, 10.0f } }, 1.0, kneeChange },
        { "at 22.05 kHz", 22050.0, {}, 1.0, -overThresholdDb / 2.0 },
        { "at 192 kHz", 192000.0, { { SubProcessor::directionSlot, 0.0f } }, 1.0, overThresholdDb / 2.0 },
        { "below the threshold, direction 1", 48000.0, {}, 0.01, 0.0 },
        { "below the threshold, direction 0", 48000.0, { { SubProcessor::directionSlot, 0.0f } }, 0.01, 0.0 },
        { "ratio 0 measures no change", 48000.0, { { SubProcessor::ratioSlot, 0.0f } }, 1.0, 0.0 },
        { "side-chain low-pass below the signal", 48000.0, { { SubProcessor::sideChainLowPassSlot, 100.0f } }, 1.0, 0.0 },
        { "side-chain high-pass above the signal", 48000.0, { { SubProcessor::sideChainHighPassSlot, 10000.0f } }, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BandRig rig (c.rate, 2, 2, c.settings);
        // 1000 ms is twenty times the 50 ms attack and release, so the detector has settled before
        // the last 100 ms are measured.
        const auto gains = rig.runSines (1000.0, 2000.0, { c.sidePeak });

        EXPECT_NEAR (gains[0], staticDb + c.expectedChangeDb, 0.15);
        EXPECT_NEAR (gains[1], staticDb + c.expectedChangeDb, 0.15);
        // Both channels move alike here, so the display's average equals either one.
        EXPECT_NEAR (rig.band.getBandGainDb(), staticDb + c.expectedChangeDb, 0.15);
    }
}

TEST (SubProcessorDynamics, EachChannelFollowsItsOwnSideChainChannel)
{
    struct Case
    {
        const char* name;
        int sideChannels;
        std::vector<double> sidePeaks;
        double leftChangeDb, rightChangeDb;
    };

    const auto reduction = -overThresholdDb / 2.0;

    // In the third case the single peak repeats, so all three side-chain channels are loud, yet
    // the right main channel keeps its static gain. With one side-chain channel the right one has
    // nothing to follow either.
    const Case cases[] = {
        { "one side-chain channel", 1, { 1.0 }, reduction, 0.0 },
        { "loud right side chain", 2, { 0.01, 1.0 }, 0.0, reduction },
        { "three side-chain channels measure the first", 3, { 1.0 }, reduction, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BandRig rig (48000.0, 2, c.sideChannels, {});
        const auto gains = rig.runSines (1000.0, 2000.0, c.sidePeaks);

        EXPECT_NEAR (gains[0], staticDb + c.leftChangeDb, 0.15);
        EXPECT_NEAR (gains[1], staticDb + c.rightChangeDb, 0.15);
    }
}

TEST (SubProcessorDynamics, DisplayAveragesTheChannelsOnlyWhenTheRightOneCarriesSignal)
{
    const auto reduction = -overThresholdDb / 2.0;

    for (const bool rightCarriesSignal : { false, true })
    {
        SCOPED_TRACE (rightCarriesSignal);
        BandRig rig (48000.0, 2, 2, {});
        const auto r = rig.rate;

        // The right side chain is loud in both rounds, so the right gain is reduced either way;
        // only the right main signal decides whether that reduction enters the display.
        rig.run (
            1000.0, [=] (int ch, long n) { return ch == 0 || rightCarriesSignal ? sine (probePeak, 2000.0, r, n) : 0.0; },
            [=] (int ch, long n) { return sine (ch == 0 ? 0.01 : 1.0, 1000.0, r, n); });

        // With both channels counted, the average of 3 dB and about -7 dB is -2 dB; otherwise the
        // left channel's 3 dB stands alone.
        const auto expected = rightCarriesSignal ? staticDb + reduction / 2.0 : staticDb;
        EXPECT_NEAR (rig.band.getBandGainDb(), expected, 0.15);
    }
}

TEST (SubProcessorDynamics, AttackAndReleaseSlotsSetTheDetectorTimes)
{
    // The change is held between two bounds, not matched to one value, because it is read while
    // the detector may still be moving.
    struct Case
    {
        const char* name;
        float attackMs, releaseMs, thresholdDb;
        double loudMs, quietMs, lowestChangeDb, highestChangeDb;
    };

    // Threshold -5 dB: the full reduction is 1 dB, and a slow attack still has a quarter of it or
    // less after 200 ms. Threshold -23 dB: a fast attack with a slow release rides the sine's peaks
    // (about 11.5 dB of reduction), and most of that is still there after 200 ms of silence.
    const Case cases[] = {
        { "fast attack", 1.0f, 1.0f, -5.0f, 200.0, 0.0, -1.05, -0.9 },
        { "slow attack", 1000.0f, 1.0f, -5.0f, 200.0, 0.0, -0.3, 0.01 },
        { "fast release", 1.0f, 1.0f, -23.0f, 200.0, 200.0, -0.05, 0.01 },
        { "slow release", 1.0f, 1000.0f, -23.0f, 200.0, 200.0, -10.5, -7.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BandRig rig (48000.0, 2, 2, { { SubProcessor::attackSlot, c.attackMs }, { SubProcessor::releaseSlot, c.releaseMs },
                                      { SubProcessor::thresholdSlot, c.thresholdDb } });
        const auto r = rig.rate;
        auto probe = [=] (int, long n) { return sine (probePeak, 2000.0, r, n); };

        // Only 4 ms are measured, two blocks with eight periods of the probe, so the gain is read
        // at the end of the burst and not averaged over its course.
        auto gains = rig.run (c.loudMs, probe, [=] (int, long n) { return sine (1.0, 1000.0, r, n); }, 4.0);

        // The silent run goes on with the same band and replaces the gains, so the release cases
        // judge only what is left of the reduction.
        if (c.quietMs > 0.0)
            gains = rig.run (c.quietMs, probe, [] (int, long) { return 0.0; }, 4.0);

        EXPECT_GE (gains[0] - staticDb, c.lowestChangeDb);
        EXPECT_LE (gains[0] - staticDb, c.highestChangeDb);
    }
}

//==================================================================================================
TEST (SubProcessorSolo, OutputIsTheSideChainAfterItsFilters)
{
    // Solo has to win over the on switch: both states must give the same output.
    for (const float on : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (on);
        const double rate = 48000.0;
        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };

        BandRig rig (rate, 2, 2, { { SubProcessor::onSlot, on }, { SubProcessor::soloSlot, 1.0f },
                                   { SubProcessor::sideChainLowPassSlot, 3000.0f }, { SubProcessor::sideChainHighPassSlot, 300.0f } });

        // These repeat the band's side-chain filtering from outside, so their type, Q and
        // frequencies must match what the band uses for the outputs to agree.
        DualBiquadFilter lowPass (DualBiquadFilter::lowPass), highPass (DualBiquadFilter::highPass);

        for (auto* filter : { &lowPass, &highPass })
        {
            filter->prepare (spec);
            filter->setQ (0.707f, 0.707f);
        }

        lowPass.setFrequency (3000.0f, 3000.0f);
        highPass.setFrequency (300.0f, 300.0f);

        juce::Random random (7);
        juce::AudioBuffer<double> expected (2, blockSize);
        double largestError = 0.0;

        for (int b = 0; b < 50; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    // Main gets noise of its own, so any of it leaking into the solo output would
                    // show as an error.
                    rig.main.setSample (ch, i, random.nextDouble() - 0.5);
                    rig.side.setSample (ch, i, random.nextDouble() - 0.5);
                }

            // The reference copies the side chain before the band is handed the buffer. Its
            // filters run on from block to block without a reset, so their histories stay in step
            // with the band's.
            expected.makeCopyOf (rig.side);
            lowPass.process (expected);
            highPass.process (expected);
            rig.band.process (rig.main, rig.side);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    largestError = std::max (largestError, std::abs (rig.main.getSample (ch, i) - expected.getSample (ch, i)));
        }

        EXPECT_LT (largestError, 1.0e-12);
    }
}

//==================================================================================================
TEST (SubProcessorRobustness, OddBlocksAndBadSamplesKeepTheBandWorking)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // An expanding ratio turns the huge side chain below into a boost beyond any float gain.
    BandRig rig (48000.0, 2, 2, { { SubProcessor::ratioSlot, 0.1f } });

    // The shape of one call. The rig's own buffers have a fixed size, so each block gets buffers
    // built from these numbers.
    struct Block
    {
        int mainChannels, sideChannels, samples;
        double sideValue;
    };

    // The band is prepared for 96 samples and two channels; the list leaves that with an empty
    // block, 384 samples, three channels and no side chain. At ratio 0.1 each dB over the
    // threshold adds 1 / 0.1 - 1 = 9 dB, so 1.0e6 (120 dB) against -23 dB asks for some 1290 dB,
    // while a float ends near 770 dB.
    const Block blocks[] = {
        { 2, 2, 0, 0.5 },      { 2, 2, 1, 0.5 },   { 2, 2, blockSize * 4, 0.5 }, { 1, 1, blockSize, 0.5 },
        { 3, 3, blockSize, 0.5 }, { 2, 0, blockSize, 0.0 }, { 2, 2, blockSize, 1.0e6 }, { 2, 2, blockSize, nan },
        { 2, 2, blockSize, inf },
    };

    for (const auto& b : blocks)
    {
        juce::AudioBuffer<double> main (b.mainChannels, b.samples), side (b.sideChannels, b.samples);

        for (int ch = 0; ch < b.mainChannels; ++ch)
            for (int i = 0; i < b.samples; ++i)
                main.setSample (ch, i, 0.1);

        for (int ch = 0; ch < b.sideChannels; ++ch)
            for (int i = 0; i < b.samples; ++i)
                side.setSample (ch, i, b.sideValue);

        // One band takes all the blocks in turn, so a state spoiled by one of them would show in a
        // later block or in the settled gains at the end.
        rig.band.process (main, side);

        for (int ch = 0; ch < b.mainChannels; ++ch)
            for (int i = 0; i < b.samples; ++i)
                ASSERT_TRUE (std::isfinite (main.getSample (ch, i))) << b.samples << " samples, side " << b.sideValue;

        ASSERT_TRUE (std::isfinite (rig.band.getBandGainDb()));
    }

    // NaN goes to every slot in turn; the base settings applied afterwards also replace the ratio
    // of 0.1.
    for (int slot = 0; slot < SubProcessor::numSlots; ++slot)
        rig.band.setParameter (slot, std::numeric_limits<float>::quiet_NaN());

    // Once the huge side chain has died away, the band is back at its static gain and still follows
    // its side chain.
    rig.apply (baseSettings());
    // Both runs start from the state the blocks above left behind: 2000 ms of silence let the
    // release run out, then the loud side chain shows that the detector still responds.
    const auto quiet = rig.runSines (2000.0, 2000.0, { 0.0 });
    const auto loud = rig.runSines (1000.0, 2000.0, { 1.0 });

    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (quiet[ch], staticDb, 0.02);
        EXPECT_NEAR (loud[ch], staticDb - overThresholdDb / 2.0, 0.15);
    }
}

TEST (SubProcessorRealTime, ProcessAndSettingsDoNotAllocate)
{
    // Without a working counter the zero expected at the end would mean nothing.
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    BandRig rig (48000.0, 2, 2, {});
    // Ten blocks run before the counting begins, so anything set up on first use is not charged to
    // the calls below.
    rig.runSines (20.0, 2000.0, { 1.0 });

    // Counting starts here, so the statements up to the check must not allocate on their own
    // account; they reuse the rig's buffers for that reason.
    ScopedAllocationCounter allocations;

    // Each slot is written once, so a setting that allocates is counted here or, if the work is
    // put off, in the process call after it.
    for (int slot = 0; slot < SubProcessor::numSlots; ++slot)
        rig.band.setParameter (slot, 0.5f);

    rig.band.setParameter (SubProcessor::soloSlot, 1.0f);
    rig.band.process (rig.main, rig.side);
    rig.band.resetBandGainDisplay();
    rig.band.process (rig.main, rig.side);

    EXPECT_EQ (allocations.count(), 0);
}

//==================================================================================================
namespace
{
// Band k of a set whose bands differ in every setting; side-chain noise of peak 0.5 lies above some
// thresholds and below others.
Settings seriesBandSettings (int k)
{
    // Band 0 sits at 80 Hz with -5 dB and a threshold of -36 dB, band 6 at 80 * 49 = 3920 Hz with
    // +7 dB and -6 dB. The formulas suit k from 0 to 6: at 6 the release is still 16 and the
    // low-pass, about 2286 Hz, still lies above the high-pass at 260 Hz. At k = 10 the release
    // would reach 0.
    const auto f = (float) k;
    return { { SubProcessor::onSlot, 1.0f },
             { SubProcessor::frequencySlot, 80.0f * (1.0f + f) * (1.0f + f) },
             { SubProcessor::qSlot, 0.6f + 0.4f * f },
             { SubProcessor::gainSlot, 2.0f * f - 5.0f },
             { SubProcessor::directionSlot, (float) (k % 2) },
             { SubProcessor::thresholdSlot, -36.0f + 5.0f * f },
             { SubProcessor::attackSlot, 2.0f + 10.0f * f },
             { SubProcessor::releaseSlot, 40.0f - 4.0f * f },
             { SubProcessor::ratioSlot, 1.5f + 0.5f * f },
             { SubProcessor::kneeSlot, k % 2 == 0 ? 6.0f : 0.0f },
             { SubProcessor::sideChainLowPassSlot, 16000.0f / (1.0f + f) },
             { SubProcessor::sideChainHighPassSlot, 20.0f + 40.0f * f },
             { SubProcessor::soloSlot, 0.0f } };
}

// One override for the band with that index, which has to stay below the case's count, since bands
// beyond it are not prepared.
struct BandSetting
{
    int band, slot;
    float value;
};

// Sizes the arrays in SeriesRig, so no case may ask for more bands.
constexpr int maxSeriesBands = 7;

struct SeriesRig
{
    // Both sets get the same calls in the same order, so a later difference can only come from how
    // they are processed. Overrides go in last, on top of each band's own settings.
    SeriesRig (int count, int mainChannels, const std::vector<BandSetting>& overrides)
    {
        for (auto* set : { &one, &series })
        {
            for (int k = 0; k < count; ++k)
            {
                auto& band = (*set)[(size_t) k];
                // 128 is the largest entry of blockSizes in the test below; a longer block there
                // would need a larger value here.
                band.prepare ({ 48000.0, 128, (juce::uint32) mainChannels });

                for (const auto& [slot, value] : seriesBandSettings (k))
                    band.setParameter (slot, value);
            }

            for (const auto& o : overrides)
                (*set)[(size_t) o.band].setParameter (o.slot, o.value);
        }
    }

    // The bands of one are run one after another, those of series together in a single call.
    std::array<SubProcessor, maxSeriesBands> one, series;
};
} // namespace

TEST (SubProcessorSeries, BandsInOnePassGiveExactlyWhatEachBandGivesInTurn)
{
    struct Case
    {
        const char* name;
        int count, mainChannels, sideChannels;
        std::vector<BandSetting> overrides;
        double sideSpike = 0.0;  // when not 0, two side-chain samples of one block take this value
    };

    // A band at 0 dB with a threshold of 20 dB cannot be moved by noise of peak 0.5, so its filter
    // has nothing to change. For the right channel that stays at 0 dB, the threshold of -20 dB
    // lies between the left side chain's peak of 0.5 (-6 dB) and the right one's 0.05 (-26 dB).
    const Case cases[] = {
        { "five bands", 5, 2, 2, {} },
        { "a band off between two on", 5, 2, 2, { { 2, SubProcessor::onSlot, 0.0f } } },
        { "a band at 0 dB that never moves", 5, 2, 2,
          { { 1, SubProcessor::gainSlot, 0.0f }, { 1, SubProcessor::thresholdSlot, 20.0f } } },
        { "the first and last bands at 0 dB", 5, 2, 2,
          { { 0, SubProcessor::gainSlot, 0.0f }, { 0, SubProcessor::thresholdSlot, 20.0f },
            { 4, SubProcessor::gainSlot, 0.0f }, { 4, SubProcessor::thresholdSlot, 20.0f } } },
        { "the last band off", 5, 2, 2, { { 4, SubProcessor::onSlot, 0.0f } } },
        { "a band whose right channel stays at 0 dB", 5, 2, 2,
          { { 0, SubProcessor::gainSlot, 0.0f }, { 0, SubProcessor::thresholdSlot, -20.0f }, { 0, SubProcessor::kneeSlot, 0.0f },
            { 0, SubProcessor::attackSlot, 50.0f }, { 0, SubProcessor::releaseSlot, 50.0f } } },
        { "a solo band", 5, 2, 2, { { 3, SubProcessor::soloSlot, 1.0f } } },
        { "a mono side chain", 5, 2, 1, {} },
        { "mono", 5, 1, 1, {} },
        { "three side-chain channels", 5, 2, 3, {} },
        { "huge side-chain samples", 5, 2, 2, {}, 1.0e200 },
        { "infinite side-chain samples", 5, 2, 2, {}, INFINITY },
        { "one band more than one pass takes", 6, 2, 2, {} },
        { "more bands than one pass takes", maxSeriesBands, 2, 2, {} },
    };

    // These uneven lengths, single samples included, come round every eight blocks, so 240 blocks
    // make 30 rounds.
    const int blockSizes[] = { 64, 1, 37, 128, 2, 64, 100, 3 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SeriesRig rig (c.count, c.mainChannels, c.overrides);
        juce::Random random (7);
        juce::AudioBuffer<double> expected (c.mainChannels, 128), actual (c.mainChannels, 128);
        juce::AudioBuffer<double> side (c.sideChannels, 128), copy (c.sideChannels, 128);
        int differingSamples = 0, differingDisplays = 0;

        for (int block = 0; block < 240; ++block)
        {
            const auto n = blockSizes[block % (int) std::size (blockSizes)];

            // The right channel is silent in every third block, while the filters still ring.
            for (auto* b : { &expected, &side })
                b->setSize (b->getNumChannels(), n, false, false, true);

            for (int ch = 0; ch < c.mainChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    expected.setSample (ch, i, ch == 1 && block % 3 == 0 ? 0.0 : 0.2 * (random.nextDouble() - 0.5));

            // Channel 0 peaks at 0.5 and the others at 0.05, so left and right gains differ and
            // cannot be swapped unnoticed.
            for (int ch = 0; ch < c.sideChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    side.setSample (ch, i, (ch == 0 ? 1.0 : 0.1) * (random.nextDouble() - 0.5));

            // 40 % 8 = 0 picks the length 64 for this block, so samples 20 and 30 exist. With a
            // mono side chain both spikes land on channel 0.
            if (c.sideSpike != 0.0 && block == 40)
            {
                side.setSample (0, 20, c.sideSpike);
                side.setSample (c.sideChannels - 1, 30, -c.sideSpike);
            }

            // The input has to be copied before the loop below, which filters expected in place.
            actual.makeCopyOf (expected, true);

            for (int k = 0; k < c.count; ++k)
            {
                // Each band starts from the unfiltered side chain, whatever the band before did to
                // its copy; the main signal, by contrast, passes from band to band.
                copy.makeCopyOf (side, true);
                rig.one[(size_t) k].process (expected, copy);
            }

            SubProcessor::processInSeries (rig.series.data(), (size_t) c.count, actual, side, copy);

            // memcmp compares bits, so equal NaNs match and 0.0 differs from -0.0. The count rises
            // by at most one per channel and block.
            for (int ch = 0; ch < c.mainChannels; ++ch)
                differingSamples += std::memcmp (expected.getReadPointer (ch), actual.getReadPointer (ch), (size_t) n * sizeof (double)) != 0;

            for (int k = 0; k < c.count; ++k)
                differingDisplays += rig.one[(size_t) k].getBandGainDb() != rig.series[(size_t) k].getBandGainDb();
        }

        EXPECT_EQ (differingSamples, 0);
        EXPECT_EQ (differingDisplays, 0);
    }
}

// The level analysis gives the gain slot new values every block, often several in a row, values
// that repeat and return, and ones beyond every range. Whatever their order, the band filters its
// main input exactly as a peak filter given each slot gain as it comes and the band's dynamic gain
// before each block (here the slot's own, the side chain being silent), and displays that filter's
// gain in dB through a holder of its own.
TEST (SubProcessorDynamics, GainSlotValuesInBurstsFilterAndDisplayAsIfEachWereGivenAtOnce)
{
    // Some of them (-29.63, -25.93, -1.37) round to other single-precision gains as the slot's own
    // than as the dynamic gain.
    const float slotGains[] = { 3.0f, -29.63f, -29.63f, -25.93f, -1.37f, -1.37f, 0.0f, std::nextafter (3.0f, 4.0f),
                                -100.0f, -120.0f, std::nanf (""), INFINITY, 400.0f, 800.0f };
    // The slot's gain is worked out in float, the dynamic gain in double and rounded at the end,
    // so their last bits can part. Both send NaN, -100 dB and anything lower to a gain of 0,
    // because db > -100 is false for them.
    const auto slotGain = [] (float db) { return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; };
    const auto dynamicGain = [] (double db) { return db > -100.0 ? (float) std::pow (10.0, db / 20.0) : 0.0f; };

    for (const bool inSeries : { false, true })
    {
        SCOPED_TRACE (inSeries ? "in series" : "on its own");
        SubProcessor band;
        DualBiquadFilter expectedFilter (DualBiquadFilter::peak);
        PeakHolder expectedDisplay;
        // The two seeds give the two ways of running different orders of gains and block lengths.
        juce::Random random (inSeries ? 5 : 3);
        juce::AudioBuffer<double> main (2, 16), expected (2, 16), side (2, 16), copy (2, 16);
        // The last gain given to the band, 0 dB before the first one. It lives outside the loop
        // because a block without a new value goes on with the old one.
        float slotDb = 0.0f;
        int differingBlocks = 0, differingDisplays = 0;

        for (int block = 0; block < 8000; ++block)
        {
            // Blocks 0 and 4000 prepare everything, the second time at another sample rate and
            // over a used state. The gain slot is not set again there, so its value has to survive
            // prepare.
            if (block % 4000 == 0)
            {
                const juce::dsp::ProcessSpec spec { block == 0 ? 48000.0 : 44100.0, 16, 2 };
                band.prepare (spec);
                expectedFilter.prepare (spec);
                // The displays can agree only if these two times equal the ones the band's own
                // display works with.
                expectedDisplay.setReleaseTime (600.0f);
                expectedDisplay.setHoldTime (10.0f);
                expectedDisplay.prepare (spec);
                band.setParameter (SubProcessor::onSlot, 1.0f);
                band.setParameter (SubProcessor::frequencySlot, 2000.0f);
                band.setParameter (SubProcessor::qSlot, 1.5f);
                expectedFilter.setFrequency (2000.0f, 2000.0f);
                expectedFilter.setQ (1.5f, 1.5f);
            }

            // Zero to three values per block: none keeps the old gain, several arrive with no
            // audio between them.
            for (int k = random.nextInt (4); k > 0; --k)
            {
                slotDb = slotGains[(size_t) random.nextInt ((int) std::size (slotGains))];
                band.setParameter (SubProcessor::gainSlot, slotDb);
                expectedFilter.setGain (slotGain (slotDb), slotGain (slotDb));
            }

            // About four blocks in five are a single sample, so gain changes follow each other
            // closely while the filter still rings; 16 is the prepared maximum.
            const int n = random.nextInt (5) == 0 ? 16 : 1;

            for (auto* b : { &main, &expected, &side })
                b->setSize (2, n, false, false, true);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    main.setSample (ch, i, random.nextDouble() - 0.5);

            // With silence here the detector adds nothing, which is why the dynamic gain below can
            // be computed from slotDb alone.
            side.clear();
            expected.makeCopyOf (main, true);
            copy.makeCopyOf (side, true);

            // A series of one band has to do the same as process on that band; main is filtered in
            // place either way.
            if (inSeries)
                SubProcessor::processInSeries (&band, 1, main, side, copy);
            else
                band.process (main, copy);

            // The gain has to be read before the dynamic gain replaces it below. It is the last
            // slot gain given in this block, or the previous block's dynamic gain if none came.
            const auto shownGain = expectedFilter.getGain (0);
            // A gain of 0 has no usable logarithm and shows as -100 dB, the same floor that holds
            // up very small gains.
            expectedDisplay.pushValue (shownGain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (shownGain)) : -100.0f);

            const auto gain = dynamicGain ((double) slotDb);
            expectedFilter.setGain (gain, gain);
            expectedFilter.process (expected);

            for (int ch = 0; ch < 2; ++ch)
                differingBlocks += std::memcmp (main.getReadPointer (ch), expected.getReadPointer (ch), (size_t) n * sizeof (double)) != 0;

            differingDisplays += band.getBandGainDb() != expectedDisplay.getValue();
        }

        EXPECT_EQ (differingBlocks, 0);
        EXPECT_EQ (differingDisplays, 0);
    }
}
