#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
    // above 0 (NaN included) give 0.
    void setDelayMs (float ms) noexcept
    {
        delayMs = limitedMs (ms, maxDelayMs);
        targetDelay = samplesFor (delayMs, sampleRate, maxDelaySamples);
    }
    float getDelayMs() const noexcept { return delayMs; }

    // Puts the glided delay at once where a request of ms would settle (limited as setDelayMs
    // limits it), leaving the requested delay as it is.
    void jumpToMs (float ms) noexcept { currentDelay = samplesFor (limitedMs (ms, maxDelayMs), sampleRate, maxDelaySamples); }

    // Glide coefficient per sample: 0.001 at 0 %, 0.00001 at 100 % (percent limited to that range).
    void setSmoothing (float percent) noexcept;

    // Writes x into the ring, moves the delay one glide step on and replaces x by the ring read
    // at that delay (0 reads the sample just written). An unsized ring leaves x as it is.
    void processSample (double& x) noexcept
    {
        if (! buffer.empty())
            x = step (x, targetDelay, buffer.data(), (int) buffer.size(), glide, writeIndex, readIndex, currentDelay);
    }

    // What a run leaves in place of a sample: the line's output as it is, or, through an output of
    // the caller's, that output and the sample it replaced (e.g. blended with each other).
    struct LineOutput
    {
        double operator() (double output, double /*replaced*/) const noexcept { return output; }
    };

    // As setDelayMs (delaysMs[k]) then processSample (samples[k]) for each k, with the state in
    // locals for the run: the ring's stores could otherwise alias the members and force a reload.
    // Each sample then becomes out (line output, sample).
    template <typename Output = LineOutput>
    void processRun (double* samples, const float* delaysMs, size_t numSamples, Output out = {}) noexcept
    {
        if (buffer.empty() || numSamples == 0)
            return;

        auto* const ring = buffer.data();
        const auto size = (int) buffer.size();
        const auto g = glide;
        const auto rate = sampleRate;
        const auto maxMs = maxDelayMs;
        const auto maxSamples = maxDelaySamples;
        auto write = writeIndex;
        auto read = readIndex;
        auto current = currentDelay;
        auto ms = delayMs;

        for (size_t k = 0; k < numSamples; ++k)
        {
            ms = limitedMs (delaysMs[k], maxMs);
            const auto x = samples[k];
            samples[k] = out (step (x, samplesFor (ms, rate, maxSamples), ring, size, g, write, read, current), x);
        }

        writeIndex = write;
        readIndex = read;
        currentDelay = current;
        delayMs = ms;
        targetDelay = samplesFor (ms, rate, maxSamples);
    }

    // As first.processRun (x0, ...) then second.processRun (x1, ...). Lines that stand where each other
    // stand (the same ring size, indices, glided delay, glide and rate, as lines given the same
    // requests from the same preparation do) share the delay's glide and its read position, which
    // are then worked out once per sample for both.
    template <typename Output = LineOutput>
    static void processRunPair (ModDelayLine& first, ModDelayLine& second, double* x0, double* x1,
                                const float* delaysMs, size_t numSamples, Output out = {}) noexcept
    {
        if (! first.standsWith (second))
        {
            first.processRun (x0, delaysMs, numSamples, out);
            second.processRun (x1, delaysMs, numSamples, out);
            return;
        }

        if (first.buffer.empty() || numSamples == 0)
            return;

        auto* const ring0 = first.buffer.data();
        auto* const ring1 = second.buffer.data();
        const auto size = (int) first.buffer.size();
        const auto g = first.glide;
        const auto rate = first.sampleRate;
        const auto maxMs = first.maxDelayMs;
        const auto maxSamples = first.maxDelaySamples;
        auto write = first.writeIndex;
        auto read = first.readIndex;
        auto current = first.currentDelay;
        auto ms = first.delayMs;

        for (size_t k = 0; k < numSamples; ++k)
        {
            ms = limitedMs (delaysMs[k], maxMs);
            const auto target = samplesFor (ms, rate, maxSamples);
            const auto in0 = x0[k];
            const auto in1 = x1[k];
            ring0[write] = (float) in0;
            ring1[write] = (float) in1;

            if (++write == size)
                write = 0;

            const auto [i, j, fraction] = glideAndPlace (target, size, g, read, current);
            const auto newer0 = ring0[i];
            const auto newer1 = ring1[i];

            if (++read == size)
                read = 0;

            x0[k] = out (newer0 + (ring0[j] - newer0) * fraction, in0);
            x1[k] = out (newer1 + (ring1[j] - newer1) * fraction, in1);
        }

        for (auto* line : { &first, &second })
        {
            line->writeIndex = write;
            line->readIndex = read;
            line->currentDelay = current;
            line->delayMs = ms;
            line->targetDelay = samplesFor (ms, rate, maxSamples);
        }
    }

private:
    bool standsWith (const ModDelayLine& other) const noexcept
    {
        return buffer.size() == other.buffer.size() && writeIndex == other.writeIndex && readIndex == other.readIndex
            && sameBits (currentDelay, other.currentDelay) && sameBits (glide, other.glide)
            && sameBits (sampleRate, other.sampleRate) && sameBits (maxDelayMs, other.maxDelayMs)
            && sameBits (maxDelaySamples, other.maxDelaySamples);
    }

    template <typename T>
    static bool sameBits (T a, T b) noexcept { return std::memcmp (&a, &b, sizeof (T)) == 0; }

    struct Place
    {
        int newer, older;
        double fraction;
    };

    // Moves the delay one glide step on and finds the two samples it lies between, read being the
    // place of the sample just written.
    static Place glideAndPlace (float target, int size, float g, int read, double& current) noexcept
    {
        current += (target - current) * g;

        // A branch, not a select: while the delay swings the snap is not taken, and a select would
        // put the comparison on the per-sample chain of the glide. The empty statement keeps the
        // compiler from turning the branch into a select.
        if (std::abs (target - current) < 0.00001) [[unlikely]]
        {
            current = target;
           #if defined (__GNUC__) && (defined (__x86_64__) || defined (__i386__))
            asm ("" : "+x" (current));
           #endif
        }

        const auto whole = (int) current;
        const auto fraction = current - (double) whole;

        auto i = read - whole;

        if (i < 0)
            i += size;

        return { i, i == 0 ? size - 1 : i - 1, fraction };
    }

    // Written as two selects (maxMs is never below 0), which the compiler need not branch on.
    static float limitedMs (float ms, float maxMs) noexcept { return std::min (ms > 0.0f ? ms : 0.0f, maxMs); }

    // The rounding of the conversion could otherwise land a hair past the oldest sample.
    static float samplesFor (float ms, double rate, float maxSamples) noexcept
    {
        return std::min ((float) (ms * rate / 1000.0), maxSamples);
    }

    static double step (double x, float target, float* ring, int size, float g,
                        int& write, int& read, double& current) noexcept
    {
        ring[write] = (float) x;

        if (++write == size)
            write = 0;

        const auto [i, j, fraction] = glideAndPlace (target, size, g, read, current);
        const auto newer = ring[i];

        if (++read == size)
            read = 0;

        return newer + (ring[j] - newer) * fraction;
    }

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
