#pragma once

#include "dsp/DualBiquadFilter.h"
#include "dsp/DynamicsUnit.h"
#include "dsp/LastResult.h"
#include "dsp/PeakHolder.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <utility>

// One band of the tape model's dynamic equaliser: a peak filter whose gain moves with the level of a
// side-chain signal. The side chain is band-limited by its own low-pass and high-pass filters, a
// soft-knee gain computer measures it per channel, and the block average of the measured gain is
// added to (direction 1) or subtracted from (any other direction) the band's static gain. Because
// the gain computer only reduces, direction 1 compresses the band and the others expand it upward.
//
// setParameter, prepare and process run on the audio thread (or while it is stopped);
// getBandGainDb and resetBandGainDisplay may be called from any thread.
class SubProcessor
{
public:
    // Setting slots of setParameter.
    enum Slot
    {
        onSlot = 0,
        frequencySlot,
        qSlot,
        gainSlot,
        directionSlot,
        thresholdSlot,
        attackSlot,
        releaseSlot,
        ratioSlot,
        kneeSlot,
        sideChainLowPassSlot,
        sideChainHighPassSlot,
        soloSlot,
        numSlots
    };

    SubProcessor();

    // Stores the value and applies it; slots outside 0 ... 12 are ignored. A ratio that is not above
    // 0 (0 would divide by zero in the gain law) is taken as 1.
    void setParameter (int slot, float value);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Filters `main` in place. `sideChain` is the caller's own copy of the band's input: it is
    // filtered in place and, with solo on, copied into `main`.
    void process (juce::AudioBuffer<double>& main, juce::AudioBuffer<double>& sideChain) noexcept;

    // The most bands processInSeries takes into one pass; more are taken in groups of this many.
    static constexpr size_t maxBandsInOnePass = 5;

    // bands[0 ... count - 1].process (main, copy) one after the other, each with a fresh copy of
    // `sideChain` in `sideChainCopy`, to the bit. The bands' side chains are measured in one pass over
    // the block where they can be, and their filters run in series in one pass, so that the filters'
    // and detectors' recursions overlap.
    static void processInSeries (SubProcessor* bands, size_t count, juce::AudioBuffer<double>& main,
                                 const juce::AudioBuffer<double>& sideChain, juce::AudioBuffer<double>& sideChainCopy) noexcept;

    // The band's gain in dB, held for 10 ms and then released over 600 ms.
    double getBandGainDb() const noexcept { return bandGainMeter.getValue(); }
    void resetBandGainDisplay() noexcept { bandGainMeter.reset(); }

private:
    float value (Slot slot) const noexcept { return parameterValues[(size_t) slot].load (std::memory_order_relaxed); }
    struct SideChainPass;
    struct SideChainQuad;

    void filterAndMeasureSideChain (juce::AudioBuffer<double>& sideChain) noexcept;
    void filterAndMeasureStartedSideChain (juce::AudioBuffer<double>& sideChain, bool runLowPass, bool runHighPass) noexcept;
    void finishSideChain (const double (&sums)[2], int numSamples) noexcept;
    bool startsSideChainInOnePass (const juce::AudioBuffer<double>& sideChain, bool& runLowPass, bool& runHighPass) noexcept;
    __m128d measuredGainsDb (__m128d followed) noexcept;
    template <size_t... index>
    static std::array<SideChainPass, sizeof... (index)> sideChainPasses (SubProcessor* const* bands, std::index_sequence<index...>) noexcept;
    template <size_t numBands>
    static void measureSideChainsInOnePass (SubProcessor* const* bands, const juce::AudioBuffer<double>& sideChain) noexcept;
    template <size_t numQuads, size_t numPairs>
    __attribute__ ((target ("avx"))) static void measureSideChainsWithAvx (SubProcessor* const* bands,
                                                                           const juce::AudioBuffer<double>& sideChain) noexcept;
    static void measureSideChainsInOnePass (SubProcessor* const* bands, size_t count, const juce::AudioBuffer<double>& sideChain) noexcept;
    void filterMain (juce::AudioBuffer<double>& main, const juce::AudioBuffer<double>& sideChain) noexcept;
    static bool rightCarriesSignal (const juce::AudioBuffer<double>& main) noexcept;
    void pushBandGain (float leftGain, float rightGain, bool rightInputCarriesSignal) noexcept;
    static void filterMainsInOnePass (SubProcessor* bands, size_t count, juce::AudioBuffer<double>& main) noexcept;
    void setDynamicGains() noexcept;
    void deferStaticGain (float db) noexcept;
    void giveDeferredStaticGain() noexcept;

    template <typename Setter>
    void setDetectors (Setter&& setter) noexcept;

    std::array<std::atomic<float>, numSlots> parameterValues;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    DualBiquadFilter bandFilter { DualBiquadFilter::peak };
    DualBiquadFilter sidechainLowPass { DualBiquadFilter::lowPass };
    DualBiquadFilter sidechainHighPass { DualBiquadFilter::highPass };
    PeakHolder bandGainMeter;
    std::array<DynamicsUnit, 2> detectors;
    std::array<double, 2> averageGainDb { { 0.0, 0.0 } };

    // The left channel's gain and its value in dB often stay from one block to the next (a band whose
    // slot gain stays and whose side chain stays under the knee, where the right channel takes the
    // left one's).
    LastResult<double, float> leftGain;
    LastResult<float, float> leftGainDb;

    // The gain slot's last value, not yet given to the band filter.
    float deferredStaticGainDb = 0.0f;
    bool staticGainDeferred = false;
};
