#pragma once

#include "dsp/stk/Filter.h"
#include "dsp/stk/MSmoother.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace stk
{

// Fractional delay line: a ring buffer (the filter's `inputs`, maximum delay + 1 values) with a
// whole-sample write position and a read position between samples, read by linear interpolation.
// The delay is set at once or, while gliding, moved one smoother step toward its target per sample.
class DelayL : public Filter
{
public:
    // Errors (type 5): delay < 0 or maxDelay = 0, and delay > maxDelay.
    DelayL (DSPHost* hostToUse, double delay, unsigned long maxDelay);

    // Clamps to [0, ring size - 1] with a warning (type 1); a delay that is not a number is ignored.
    // Inline: the voices and the gliding lines set their delay every sample.
    void setDelay (double d)
    {
        if (std::isnan (d))
            return;

        if (d + 1.0 > (double) inputs.size() || d < 0.0)
            setClampedDelay (d);
        else
            placeReadPosition (d, (double) inPoint - d);
    }

    // The delay to glide to; set at once when not gliding.
    void setDelayTarget (double d)
    {
        delayTarget = d;

        if (! gliding)
            setDelay (d);
    }

    void setGliding (bool shouldGlide) noexcept { gliding = shouldGlide; }

    // Grows the ring to n + 1 zero values when n is at least the ring size; otherwise nothing
    // changes. Growing discards the stored samples.
    void setMaximumDelay (unsigned long n);

    // Stores the ProcessSpec, clears the ring and gives the glide its rate (0.001 per sample at 44.1 kHz).
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    void setSnapScale (double scale) noexcept { smoother.setSnapScale (scale); }

    double processSample (double x) noexcept
    {
        if (gliding)
            setDelay (smoother.getNextValue (delayTarget));

        return writeAndRead (x);
    }

    // Whether, on a line that is not gliding, setDelay (d) once before a run reads every sample
    // of it where setDelay (d) before each sample would: d lies within the ring and on the grid on
    // which every read position is exactly the last one plus one, with the same fraction.
    bool holdsDelay (double d) noexcept
    {
        return ! gliding && d >= 0.0 && d + 1.0 <= (double) inputs.size() && isOnExactGrid (d);
    }

#if defined (__SSE2__)
    // setDelay and processSample for a run on two lines that do not glide, one line in each lane of
    // the vector registers, with the lines' positions in registers rather than in the lines; finish()
    // hands them back. Every step is the line's own IEEE operation on each lane, so each line reads
    // the bits it would on its own. Both rings are written and read two lanes at a time, so the
    // lines must be two.
    class HeldReadPair
    {
    public:
        HeldReadPair (DelayL& first, DelayL& second) noexcept
            : lines { &first, &second },
              rings { first.inputs.getData(), second.inputs.getData() },
              ringSizes { (std::uint32_t) first.inputs.size(), (std::uint32_t) second.inputs.size() },
              sizes (_mm_set_pd ((double) ringSizes[1], (double) ringSizes[0])),
              inputGains (_mm_set_pd (second.gain, first.gain)),
              in { first.inPoint, second.inPoint },
              out { first.outPoint, second.outPoint },
              alpha (_mm_set_pd (second.alpha, first.alpha)),
              omAlpha (_mm_set_pd (second.omAlpha, first.omAlpha))
        {
        }

        // setDelay on the lines whose bits are set in `which` (1 the first, 2 the second).
        void setDelays (__m128d d, int which) noexcept
        {
            const auto inRing = _mm_and_pd (_mm_cmpge_pd (d, _mm_setzero_pd()),
                                            _mm_cmple_pd (_mm_add_pd (d, _mm_set1_pd (1.0)), sizes));

            if (which != 3 || _mm_movemask_pd (inRing) != 3)
            {
                alignas (16) double delays[2];
                _mm_store_pd (delays, d);

                for (int index = 0; index < 2; ++index)
                    if ((which & (1 << index)) != 0)
                        setDelay (index, delays[index]);

                return;
            }

            _mm_storel_pd (&lines[0]->delay, d);
            _mm_storeh_pd (&lines[1]->delay, d);

            // readFrom on both lanes: within the ring one turn brings the position into it.
            auto position = _mm_sub_pd (_mm_set_pd ((double) in[1], (double) in[0]), d);
            position = _mm_or_pd (_mm_and_pd (_mm_cmplt_pd (position, _mm_setzero_pd()), _mm_add_pd (position, sizes)),
                                  _mm_andnot_pd (_mm_cmplt_pd (position, _mm_setzero_pd()), position));
            const auto whole = _mm_cvttpd_epi32 (position);
            alpha = _mm_sub_pd (position, _mm_cvtepi32_pd (whole));
            omAlpha = _mm_sub_pd (_mm_set1_pd (1.0), alpha);
            out[0] = (std::uint32_t) _mm_cvtsi128_si32 (whole);
            out[1] = (std::uint32_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));

            for (int index = 0; index < 2; ++index)
                if (out[index] == ringSizes[index])
                    out[index] = 0;
        }

        // writeAndRead on both lines.
        __m128d writeAndRead (__m128d x) noexcept
        {
            const auto written = _mm_mul_pd (x, inputGains);
            _mm_storel_pd (rings[0] + in[0], written);
            _mm_storeh_pd (rings[1] + in[1], written);

            for (int index = 0; index < 2; ++index)
                if (++in[index] == ringSizes[index])
                    in[index] = 0;

            __m128d current, following;

            if (out[0] + 1 < ringSizes[0] && out[1] + 1 < ringSizes[1])
            {
                const auto firstPair = _mm_loadu_pd (rings[0] + out[0]);
                const auto secondPair = _mm_loadu_pd (rings[1] + out[1]);
                current = _mm_unpacklo_pd (firstPair, secondPair);
                following = _mm_unpackhi_pd (firstPair, secondPair);
                ++out[0];
                ++out[1];
            }
            else
            {
                const std::uint32_t next[] { out[0] + 1 < ringSizes[0] ? out[0] + 1 : 0,
                                             out[1] + 1 < ringSizes[1] ? out[1] + 1 : 0 };
                current = _mm_set_pd (rings[1][out[1]], rings[0][out[0]]);
                following = _mm_set_pd (rings[1][next[1]], rings[0][next[0]]);
                out[0] = next[0];
                out[1] = next[1];
            }

            y = _mm_add_pd (_mm_mul_pd (current, omAlpha), _mm_mul_pd (following, alpha));
            return y;
        }

        void finish() noexcept
        {
            alignas (16) double values[3][2];
            _mm_store_pd (values[0], alpha);
            _mm_store_pd (values[1], omAlpha);
            _mm_store_pd (values[2], y);

            for (int index = 0; index < 2; ++index)
            {
                auto& line = *lines[index];
                line.inPoint = in[index];
                line.outPoint = out[index];
                line.alpha = values[0][index];
                line.omAlpha = values[1][index];
                line.lastOutput[0] = values[2][index];
            }
        }

    private:
        // setDelay on one line.
        void setDelay (int index, double d) noexcept
        {
            if (std::isnan (d))
                return;

            auto& line = *lines[index];
            alignas (16) double alphas[2], omAlphas[2];
            _mm_store_pd (alphas, alpha);
            _mm_store_pd (omAlphas, omAlpha);

            if (d + 1.0 > (double) ringSizes[index] || d < 0.0)
            {
                line.inPoint = in[index];
                line.setClampedDelay (d);
                out[index] = line.outPoint;
                alphas[index] = line.alpha;
                omAlphas[index] = line.omAlpha;
            }
            else
            {
                line.delay = d;
                alphas[index] = DelayL::readFrom ((double) in[index] - d, ringSizes[index], out[index]);
                omAlphas[index] = 1.0 - alphas[index];
            }

            alpha = _mm_load_pd (alphas);
            omAlpha = _mm_load_pd (omAlphas);
        }

        DelayL* lines[2];
        double* rings[2];
        std::uint32_t ringSizes[2];
        __m128d sizes, inputGains;
        std::uint32_t in[2], out[2];
        __m128d alpha, omAlpha;
        __m128d y = _mm_setzero_pd();
    };
#endif

    // processSample on each of the samples in place. A settled glide (its value on its target,
    // within the ring) reads at that delay for the whole run, with the line's positions in registers.
    void processSamples (double* samples, int numSamples) noexcept;

    // One glide step for the whole run, then every frame of the channel in place.
    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;

    double getDelay() const noexcept { return delay; }

private:
    // When the write position minus d and the ring size are exact in double precision (d in
    // 2^-32 steps, both below 2^20), every sample's read position is the last one plus one, with
    // the same fraction.
    bool isOnExactGrid (double d) noexcept;

    // The two clamped cases of setDelay, with their warnings.
    void setClampedDelay (double d);

    // Takes d as the delay and reads from readPosition, brought into the ring.
    void placeReadPosition (double d, double readPosition) noexcept
    {
        delay = d;
        alpha = readFrom (readPosition, (std::uint32_t) inputs.size(), outPoint);
        omAlpha = 1.0 - alpha;
    }

    // Brings readPosition into the ring; gives its whole sample in `out` and returns its fraction.
    static double readFrom (double readPosition, std::uint32_t ringSize, std::uint32_t& out) noexcept
    {
        while (readPosition < 0.0)
            readPosition += (double) ringSize;

        out = (std::uint32_t) readPosition;

        // The fraction is taken before the wrap: a position that rounds up to the ring size reads
        // sample 0 with no fraction, not a fraction as large as the ring.
        const auto fraction = readPosition - (double) out;

        if (out == ringSize)
            out = 0;

        return fraction;
    }

    // Inline with processSample: delay lines run once per sample in several voices.
    double writeAndRead (double x) noexcept
    {
        const auto ringSize = (std::uint32_t) inputs.size();

        inputs[inPoint] = x * gain;

        if (++inPoint == ringSize)
            inPoint = 0;

        const auto next = outPoint + 1 < ringSize ? outPoint + 1 : 0;
        const auto out = inputs[outPoint] * omAlpha + inputs[next] * alpha;
        lastOutput[0] = out;

        if (++outPoint == ringSize)
            outPoint = 0;

        return out;
    }

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    std::uint32_t inPoint = 0;
    std::uint32_t outPoint = 0;
    double delay = 0.0;
    double alpha = 0.0;
    double omAlpha = 1.0;
    MSmoother smoother;
    bool gliding = false;
    double delayTarget = 0.0;

    // Whether the last settled delay that processSamples ran at (NaN, which equals nothing, at
    // first) lies on its 2^-32 grid: a settled line asks again every run.
    double steppedDelay = std::numeric_limits<double>::quiet_NaN();
    bool steppedDelayIsExact = false;
};

} // namespace stk
