#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

// A short ring of single-precision samples read at a delay that glides towards the requested time
// through a one-pole step per sample, with linear interpolation between the two neighbouring
// samples, so the delay can be swung smoothly by fractions of a sample.
class ModDelayLine
{
public:
    // Sizes the ring to int (rate x maxSeconds) + 1 zeroed samples and restarts both indices. The
    // glided delay keeps its value (limited to the new ring), and the requested delay in milliseconds
    // is re-applied at the new rate.
    void prepare (const juce::dsp::ProcessSpec& spec, double maxSeconds);

    // Zeroes the ring and restarts both indices.
    void clear() noexcept;

    // The requested delay, limited to [0, (ring size - 1) x 1000 / rate] ms; values that are not
    // above 0 (NaN included) give 0. Inline, like processSample: owners set it every sample.
    void setDelayMs (float ms) noexcept
    {
        delayMs = ms > 0.0f ? std::min (ms, maxDelayMs) : 0.0f;

        // The rounding of the conversion could otherwise land a hair past the oldest sample.
        targetDelay = std::min ((float) (delayMs * sampleRate / 1000.0), maxDelaySamples);
    }
    float getDelayMs() const noexcept { return delayMs; }

    // Glide coefficient per sample: 0.001 at 0 %, 0.00001 at 100 % (percent limited to that range).
    void setSmoothing (float percent) noexcept;

    // Writes x into the ring, moves the delay one glide step on and replaces x by the ring read
    // at that delay (0 reads the sample just written). An unsized ring leaves x as it is.
    void processSample (double& x) noexcept
    {
        if (buffer.empty())
            return;

        const auto size = (int) buffer.size();

        buffer[(size_t) writeIndex] = (float) x;

        if (++writeIndex == size)
            writeIndex = 0;

        currentDelay += (targetDelay - currentDelay) * glide;

        if (std::abs (targetDelay - currentDelay) < 0.00001)
            currentDelay = targetDelay;

        const auto whole = (int) currentDelay;
        const auto fraction = currentDelay - (double) whole;

        auto i = readIndex - whole;

        if (i < 0)
            i += size;

        const auto j = i == 0 ? size - 1 : i - 1;
        const auto newer = buffer[(size_t) i];

        x = newer + (buffer[(size_t) j] - newer) * fraction;

        if (++readIndex == size)
            readIndex = 0;
    }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int readIndex = 0;
    double sampleRate = 44100.0;
    float delayMs = 0.0f;
    float targetDelay = 0.0f;
    // Glided in double precision: in single precision a step near the target rounds to nothing
    // (a few thousandths of a sample short at 50 samples), so the glide would never arrive.
    double currentDelay = 0.0;
    float glide = 0.001f;

    // Derived from the ring size and rate in prepare, so the per-sample delay update needs no division.
    float maxDelayMs = 0.0f;
    float maxDelaySamples = 0.0f;
};
