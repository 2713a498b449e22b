#include "dsp/stk/SineWave.h"

#include "dsp/stk/DSPHost.h"

#include <cmath>

namespace stk
{

const std::array<double, sineTableSize + 1>& sineTable()
{
    static const auto table = []
    {
        std::array<double, sineTableSize + 1> values {};

        for (int i = 0; i <= sineTableSize; ++i)
            values[(std::size_t) i] = std::sin (2.0 * 3.14159265358979323846 * i / sineTableSize);

        values[sineTableSize] = values[0];
        return values;
    }();

    return table;
}

SineWave::SineWave (DSPHost* hostToUse)
    : Generator (hostToUse),
      table (sineTable().data()) // filled here, on the constructing thread, never first on the audio thread
{
    host->addClient (this);
}

SineWave::~SineWave()
{
    host->removeClient (this);
}

void SineWave::setFrequency (double hz) noexcept
{
    if (std::isfinite (hz))
        rate = hz * sineTableSize / host->sampleRate;
}

void SineWave::reset() noexcept
{
    time = 0.0;
    lastOutput[0] = 0.0;
}

void SineWave::onSampleRateChange (double newRate, double oldRate)
{
    rate = oldRate * rate / newRate;
}

void SineWave::wrapTime() noexcept
{
    constexpr auto size = (double) sineTableSize;

    // For the usual step of less than a period this equals one addition or subtraction of 2048;
    // fmod keeps a huge step from stalling, and a position that is no longer finite starts again
    // at 0 (the caller's negated test catches NaN).
    time = std::isfinite (time) ? std::fmod (time, size) : 0.0;

    if (time < 0.0)
        time += size;

    if (time >= size)
        time -= size;
}

FrameBuffer& SineWave::processFrames (FrameBuffer& frames, unsigned int channel)
{
    return fillFrames (*this, frames, channel);
}

} // namespace stk
