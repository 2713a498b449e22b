#pragma once

#include "dsp/stk/Generator.h"

#include <array>

namespace stk
{

constexpr int sineTableSize = 2048;

// One period of a sine for the whole process: entry i = sin (2 pi i / 2048); entry 2048 repeats
// entry 0 so that interpolation never wraps. Filled on first use.
const std::array<double, sineTableSize + 1>& sineTable();

// Table-lookup sine oscillator with linear interpolation. It registers with its host and keeps its
// frequency in Hz when the host's rate changes.
class SineWave : public Generator
{
public:
    explicit SineWave (DSPHost* hostToUse);
    ~SineWave() override;

    SineWave (const SineWave&) = delete;
    SineWave& operator= (const SineWave&) = delete;

    // Table steps per sample = hz x 2048 / host rate; a frequency that is not finite is ignored.
    void setFrequency (double hz) noexcept;

    // Back to the start of the table, with a last output of 0.
    void reset() noexcept;

    void onSampleRateChange (double newRate, double oldRate) override;

    // At a rate of 0 every step after the first gives the same value and leaves the same state.
    bool isStill() const noexcept { return rate == 0.0; }

    // Inline: the voices step their sines once per sample.
    double processSample() noexcept
    {
        constexpr auto size = (double) sineTableSize;

        if (! (time >= 0.0 && time < size))
            wrapTime();

        index = (unsigned int) time;
        fraction = time - index;

        const auto out = table[index] + (table[index + 1] - table[index]) * fraction;
        lastOutput[0] = out;

        time += rate;
        return out;
    }

    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;

private:
    // Brings the position back into the table by whole periods.
    void wrapTime() noexcept;

    const double* table; // sineTable's values
    double time = 0.0; // read position in table steps
    double rate = 1.0; // table steps per sample
    unsigned int index = 0;
    double fraction = 0.0;
};

} // namespace stk
