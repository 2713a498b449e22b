#include "dsp/SubProcessor.h"

#include "dsp/ProcessorFeatures.h"

#include <algorithm>
#include <limits>

#include <immintrin.h>

// Several bands' blocks with one pass each: the side chains, which depend only on the shared
// side-chain block, all measured together, then the band filters in series in one loop.
namespace
{
// Shorter blocks gain less from the wider registers than it costs to gather the bands into them.
constexpr int minimumAvxBlock = 8;
} // namespace

// One band's side chain for one block with both channels two lanes at a time: its low-pass and
// high-pass sections and its detectors' followers in locals, each step exactly that of
// filterAndMeasureSideChain.
struct SubProcessor::SideChainPass
{
    explicit SideChainPass (SubProcessor& owner) noexcept
        : band (owner), lowPass (owner.sidechainLowPass.sectionPair()), highPass (owner.sidechainHighPass.sectionPair()),
          followers (followersOf (owner)), quiet (quietOf (owner))
    {
    }

    static FollowerPair followersOf (const SubProcessor& band) noexcept
    {
        return { band.detectors[0].detector, band.detectors[1].detector };
    }

    static __m128d quietOf (const SubProcessor& band) noexcept
    {
        return _mm_set_pd (band.detectors[1].quietFollowedLevel(), band.detectors[0].quietFollowedLevel());
    }

    // Frames quiet on both channels add 0 dB to each sum, which leaves the sums as they are; the
    // detectors' lastGainDb need only be right after the block's last frame.
    template <bool lastFrame>
    void measure (__m128d frame) noexcept
    {
        const auto followed = followers.follow (highPass.process (lowPass.process (frame)));

        if (_mm_movemask_pd (_mm_cmplt_pd (followed, quiet)) != 3)
        {
            sums = _mm_add_pd (sums, band.measuredGainsDb (followed));
        }
        else if (lastFrame)
        {
            for (auto& detector : band.detectors)
                detector.lastGainDb = 0.0f;
        }
    }

    void finish (int numSamples) noexcept
    {
        band.sidechainLowPass.storeSectionPair (lowPass);
        band.sidechainHighPass.storeSectionPair (highPass);
        followers.store (band.detectors[0].detector, band.detectors[1].detector);
        finish (band, sums, numSamples);
    }

    static void finish (SubProcessor& band, __m128d sums, int numSamples) noexcept
    {
        const double totals[2] = { _mm_cvtsd_f64 (sums), _mm_cvtsd_f64 (_mm_unpackhi_pd (sums, sums)) };
        band.finishSideChain (totals, numSamples);
    }

    SubProcessor& band;
    biquad::SectionPair lowPass, highPass;
    FollowerPair followers;
    const __m128d quiet;
    __m128d sums = _mm_setzero_pd();
};

// Two bands' side chains, each band's two lanes in one half of AVX registers (the first band's in
// the lower half), taken from and handed back to the bands themselves: every step is SideChainPass's
// operations on four lanes at once, so each lane keeps its bits.
struct SubProcessor::SideChainQuad
{
    using Vector = __m256d;

    struct Sections
    {
        __attribute__ ((target ("avx"))) Sections (const biquad::SectionPair& a, const biquad::SectionPair& b) noexcept
            : b0 (_mm256_set_m128d (b.b0, a.b0)), b1 (_mm256_set_m128d (b.b1, a.b1)), b2 (_mm256_set_m128d (b.b2, a.b2)),
              a1 (_mm256_set_m128d (b.a1, a.a1)), a2 (_mm256_set_m128d (b.a2, a.a2)),
              s1 (_mm256_set_m128d (b.s1, a.s1)), s2 (_mm256_set_m128d (b.s2, a.s2))
        {
        }

        __attribute__ ((target ("avx"))) Vector process (Vector input) noexcept
        {
            const auto output = _mm256_add_pd (_mm256_mul_pd (input, b0), s1);
            s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (input, b1), _mm256_mul_pd (output, a1)), s2);
            s2 = _mm256_sub_pd (_mm256_mul_pd (input, b2), _mm256_mul_pd (output, a2));
            return output;
        }

        __attribute__ ((target ("avx"))) void handBack (DualBiquadFilter& a, DualBiquadFilter& b) const noexcept
        {
            handBack (a, _mm256_castpd256_pd128 (s1), _mm256_castpd256_pd128 (s2));
            handBack (b, _mm256_extractf128_pd (s1, 1), _mm256_extractf128_pd (s2, 1));
        }

        static void handBack (DualBiquadFilter& filter, __m128d s1, __m128d s2) noexcept
        {
            auto sections = filter.sectionPair();
            sections.s1 = s1;
            sections.s2 = s2;
            filter.storeSectionPair (sections);
        }

        const Vector b0, b1, b2, a1, a2;
        Vector s1, s2;
    };

    __attribute__ ((target ("avx"))) SideChainQuad (SubProcessor& a, SubProcessor& b) noexcept
        : SideChainQuad (a, b, SideChainPass::followersOf (a), SideChainPass::followersOf (b))
    {
    }

    __attribute__ ((target ("avx"))) SideChainQuad (SubProcessor& a, SubProcessor& b, const FollowerPair& fa, const FollowerPair& fb) noexcept
        : first (a), second (b), lowPass (a.sidechainLowPass.sectionPair(), b.sidechainLowPass.sectionPair()),
          highPass (a.sidechainHighPass.sectionPair(), b.sidechainHighPass.sectionPair()),
          attack (_mm256_set_m128d (fb.attack, fa.attack)), release (_mm256_set_m128d (fb.release, fa.release)),
          attackOrRelease (_mm256_set_m128d (fb.attackOrRelease, fa.attackOrRelease)), state (_mm256_set_m128d (fb.state, fa.state)),
          quiet (_mm256_set_m128d (SideChainPass::quietOf (b), SideChainPass::quietOf (a)))
    {
    }

    // FollowerPair::follow on four lanes.
    __attribute__ ((target ("avx"))) Vector follow (Vector x) noexcept
    {
        const auto magnitude = _mm256_and_pd (x, _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffff)));
        const auto finite = _mm256_cmp_pd (magnitude, _mm256_set1_pd (std::numeric_limits<double>::max()), _CMP_LE_OS);
        const auto level = _mm256_and_pd (finite, _mm256_min_pd (_mm256_mul_pd (x, x), _mm256_set1_pd ((double) std::numeric_limits<float>::max())));
        const auto rising = _mm256_cmp_pd (level, state, _CMP_GT_OS);
        const auto coefficient = _mm256_xor_pd (release, _mm256_and_pd (rising, attackOrRelease));
        const auto next = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (state, level), coefficient), level);
        state = _mm256_cvtps_pd (_mm256_cvtpd_ps (next));
        return next;
    }

    // SideChainPass::measure on four lanes.
    template <bool lastFrame>
    __attribute__ ((target ("avx"))) void measure (Vector frame) noexcept
    {
        const auto followed = follow (highPass.process (lowPass.process (frame)));

        if (_mm256_movemask_pd (_mm256_cmp_pd (followed, quiet, _CMP_LT_OS)) != 15)
        {
            const auto low = first.measuredGainsDb (_mm256_castpd256_pd128 (followed));
            const auto high = second.measuredGainsDb (_mm256_extractf128_pd (followed, 1));
            sums = _mm256_add_pd (sums, _mm256_set_m128d (high, low));
        }
        else if (lastFrame)
        {
            for (auto* band : { &first, &second })
                for (auto& detector : band->detectors)
                    detector.lastGainDb = 0.0f;
        }
    }

    __attribute__ ((target ("avx"))) void finish (int numSamples) noexcept
    {
        lowPass.handBack (first.sidechainLowPass, second.sidechainLowPass);
        highPass.handBack (first.sidechainHighPass, second.sidechainHighPass);
        FollowerPair::store (_mm256_castpd256_pd128 (state), first.detectors[0].detector, first.detectors[1].detector);
        FollowerPair::store (_mm256_extractf128_pd (state, 1), second.detectors[0].detector, second.detectors[1].detector);
        SideChainPass::finish (first, _mm256_castpd256_pd128 (sums), numSamples);
        SideChainPass::finish (second, _mm256_extractf128_pd (sums, 1), numSamples);
    }

    template <size_t... index>
    __attribute__ ((target ("avx"))) static std::array<SideChainQuad, sizeof... (index)> quadsOf (SubProcessor* const* bands,
                                                                                                 std::index_sequence<index...>) noexcept
    {
        return { { SideChainQuad (*bands[2 * index], *bands[2 * index + 1])... } };
    }

    // One frame through every quad and then the pair left over, if any.
    template <bool lastFrame, size_t numQuads>
    __attribute__ ((target ("avx"))) static void measureFrame (std::array<SideChainQuad, numQuads>& quads, SideChainPass* pair,
                                                               __m128d frame) noexcept
    {
        const auto frames = _mm256_set_m128d (frame, frame);

        for (auto& quad : quads)
            quad.template measure<lastFrame> (frames);

        if (pair != nullptr)
            pair->template measure<lastFrame> (frame);
    }

    SubProcessor& first;
    SubProcessor& second;
    Sections lowPass, highPass;
    const Vector attack, release, attackOrRelease;
    Vector state;
    const Vector quiet;
    Vector sums = _mm256_setzero_pd();
};

template <size_t numQuads, size_t numPairs>
__attribute__ ((target ("avx"))) void SubProcessor::measureSideChainsWithAvx (SubProcessor* const* bands,
                                                                              const juce::AudioBuffer<double>& sideChain) noexcept
{
    auto quads = SideChainQuad::quadsOf (bands, std::make_index_sequence<numQuads>());
    auto pairs = sideChainPasses (bands + 2 * numQuads, std::make_index_sequence<numPairs>());
    auto* pair = numPairs == 1 ? pairs.data() : nullptr;
    const auto* x0 = sideChain.getReadPointer (0);
    const auto* x1 = sideChain.getReadPointer (1);
    const int last = sideChain.getNumSamples() - 1;

    for (int i = 0; i < last; ++i)
        SideChainQuad::measureFrame<false> (quads, pair, biquad::loadFrame (x0, x1, i));

    SideChainQuad::measureFrame<true> (quads, pair, biquad::loadFrame (x0, x1, last));

    for (auto& quad : quads)
        quad.finish (last + 1);

    if (pair != nullptr)
        pair->finish (last + 1);
}

template <size_t... index>
std::array<SubProcessor::SideChainPass, sizeof... (index)> SubProcessor::sideChainPasses (SubProcessor* const* bands,
                                                                                         std::index_sequence<index...>) noexcept
{
    return { { SideChainPass (*bands[index])... } };
}

// Every band's filters and detectors step on a frame before the next frame is taken: the bands'
// recursions are independent, so the processor overlaps them.
template <size_t numBands>
void SubProcessor::measureSideChainsInOnePass (SubProcessor* const* bands, const juce::AudioBuffer<double>& sideChain) noexcept
{
    if constexpr (numBands >= 2)
    {
        if (processorFeatures::avx && sideChain.getNumSamples() >= minimumAvxBlock)
        {
            measureSideChainsWithAvx<numBands / 2, numBands % 2> (bands, sideChain);
            return;
        }
    }

    auto passes = sideChainPasses (bands, std::make_index_sequence<numBands>());

    const auto* x0 = sideChain.getReadPointer (0);
    const auto* x1 = sideChain.getReadPointer (1);
    const int last = sideChain.getNumSamples() - 1;

    for (int i = 0; i < last; ++i)
    {
        const auto frame = biquad::loadFrame (x0, x1, i);

        for (auto& pass : passes)
            pass.template measure<false> (frame);
    }

    const auto frame = biquad::loadFrame (x0, x1, last);

    for (auto& pass : passes)
    {
        pass.template measure<true> (frame);
        pass.finish (last + 1);
    }
}

void SubProcessor::measureSideChainsInOnePass (SubProcessor* const* bands, size_t count, const juce::AudioBuffer<double>& sideChain) noexcept
{
    static_assert (maxBandsInOnePass == 5);

    switch (count)
    {
        case 1:  measureSideChainsInOnePass<1> (bands, sideChain); break;
        case 2:  measureSideChainsInOnePass<2> (bands, sideChain); break;
        case 3:  measureSideChainsInOnePass<3> (bands, sideChain); break;
        case 4:  measureSideChainsInOnePass<4> (bands, sideChain); break;
        case 5:  measureSideChainsInOnePass<5> (bands, sideChain); break;
        default: break;
    }
}

// Begins both side-chain filters' block; true when both run on both channels of a two-channel side
// chain and both detectors measure RMS levels, so that the band can be measured with the others in
// one pass.
bool SubProcessor::startsSideChainInOnePass (const juce::AudioBuffer<double>& sideChain, bool& runLowPass, bool& runHighPass) noexcept
{
    runLowPass = sidechainLowPass.beginBlock (sideChain);
    runHighPass = sidechainHighPass.beginBlock (sideChain);

    return runLowPass && runHighPass && sideChain.getNumChannels() == 2
           && detectors[0].detector.mode == EnvelopeDetector::rmsMode && detectors[1].detector.mode == EnvelopeDetector::rmsMode
           && sidechainLowPass.filtersBothChannelsInOnePass (sideChain)
           && sidechainHighPass.filtersBothChannelsInOnePass (sideChain);
}

void SubProcessor::processInSeries (SubProcessor* bands, size_t count, juce::AudioBuffer<double>& main,
                                    const juce::AudioBuffer<double>& sideChain, juce::AudioBuffer<double>& sideChainCopy) noexcept
{
    // A solo band's output is its own filtered side chain, which the one pass does not keep.
    const bool anySolo = std::any_of (bands, bands + count, [] (const SubProcessor& band) { return band.value (soloSlot) != 0.0f; });

    if (anySolo)
    {
        for (size_t b = 0; b < count; ++b)
        {
            sideChainCopy.makeCopyOf (sideChain, true);
            bands[b].process (main, sideChainCopy);
        }

        return;
    }

    // The side chains depend on nothing the main path does, so they all run before it.
    std::array<SubProcessor*, maxBandsInOnePass> together {};
    size_t numTogether = 0;

    for (size_t b = 0; b < count; ++b)
    {
        auto& band = bands[b];
        bool runLowPass = false, runHighPass = false;

        if (band.startsSideChainInOnePass (sideChain, runLowPass, runHighPass))
        {
            together[numTogether++] = &band;

            if (numTogether == together.size())
            {
                measureSideChainsInOnePass (together.data(), numTogether, sideChain);
                numTogether = 0;
            }
        }
        else
        {
            sideChainCopy.makeCopyOf (sideChain, true);
            band.filterAndMeasureStartedSideChain (sideChainCopy, runLowPass, runHighPass);
        }
    }

    measureSideChainsInOnePass (together.data(), numTogether, sideChain);

    for (size_t start = 0; start < count; start += maxBandsInOnePass)
        filterMainsInOnePass (bands + start, std::min (maxBandsInOnePass, count - start), main);
}

// Up to maxBandsInOnePass bands' filterMain without solo: the band filters that run both channels in
// one pass run in series in one loop, the others on their own in their place in the series.
void SubProcessor::filterMainsInOnePass (SubProcessor* bands, size_t count, juce::AudioBuffer<double>& main) noexcept
{
    static_assert (maxBandsInOnePass <= DualBiquadFilter::maxFiltersInOnePass);

    struct BandStart
    {
        float leftGain, rightGain;
        size_t inputFilter;  // the filter of the pass at whose input the band's input is
        bool rightInputCarriesSignal;
    };

    std::array<BandStart, maxBandsInOnePass> starts {};
    std::array<DualBiquadFilter*, maxBandsInOnePass> filters {};
    std::array<bool, maxBandsInOnePass> filterInputCarriesSignal {};
    size_t numFilters = 0, firstUnmeasured = 0;
    main.setNotClear();

    // A band whose filter leaves the block as it is has the input of the pass's next filter, or its
    // output.
    const auto runPass = [&] (size_t end)
    {
        DualBiquadFilter::filterInSeriesInOnePass (filters.data(), numFilters, main, filterInputCarriesSignal.data());

        for (auto b = firstUnmeasured; b < end; ++b)
            starts[b].rightInputCarriesSignal = starts[b].inputFilter < numFilters ? filterInputCarriesSignal[starts[b].inputFilter]
                                                                                  : rightCarriesSignal (main);

        numFilters = 0;
        firstUnmeasured = end;
    };

    for (size_t b = 0; b < count; ++b)
    {
        auto& band = bands[b];
        starts[b] = { band.bandFilter.getGain (0), band.bandFilter.getGain (1), numFilters, false };
        band.setDynamicGains();

        if (! band.bandFilter.beginBlock (main) || ! band.bandFilter.changesAnyChannel (main))
            continue;

        if (band.bandFilter.filtersBothChannelsInOnePass (main))
        {
            filters[numFilters++] = &band.bandFilter;
        }
        else
        {
            runPass (b);
            starts[b].rightInputCarriesSignal = rightCarriesSignal (main);
            band.bandFilter.filterBlock (main);
            firstUnmeasured = b + 1;
        }
    }

    runPass (count);

    for (size_t b = 0; b < count; ++b)
    {
        bands[b].bandFilter.endBlock();
        bands[b].pushBandGain (starts[b].leftGain, starts[b].rightGain, starts[b].rightInputCarriesSignal);
    }
}
