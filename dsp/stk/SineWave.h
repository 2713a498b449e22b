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

    double processSample() noexcept;

    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;

private:
    double time = 0.0; // read position in table steps
    double rate = 1.0; // table steps per sample
    unsigned int index = 0;
    double fraction = 0.0;
};

} // namespace stk
