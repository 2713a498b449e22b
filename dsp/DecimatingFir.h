#pragma once

#include <cstddef>
#include <vector>

// Anti-alias low-pass and decimator in one: a Blackman-windowed sinc over the oversampled rate,
// evaluated only at the outputs that survive decimation, as a direct convolution over a ring of
// recent inputs.
class DecimatingFir
{
public:
    // Designs the filter for a base rate, a pass-band edge in Hz and a decimation factor: order is
    // made even, giving order + 1 taps, and leading zeros pad the taps to a multiple of the factor
    // (1 to factor zeros), so every output writes whole groups into the ring. The cut-off lies
    // midway between the pass-band edge and the base rate's Nyquist frequency, and the taps are
    // normalised to unity gain at 0 Hz. A factor below 1 is taken as 1, a negative order as 0.
    // Clears the history. Allocates.
    void design (double rate, double cutoffHz, int factor, int order);

    // Zeroes the history.
    void reset() noexcept;

    // Writes factor x count samples of `in` and produces count outputs, one per group of factor
    // inputs; the first tap meets the oldest stored sample, the last tap the newest.
    void process (const double* in, double* out, int count) noexcept;

    int getFactor() const noexcept { return factor; }
    const std::vector<double>& getTaps() const noexcept { return taps; }

private:
    int factor = 1;
    std::vector<double> taps, history;
    size_t writeIndex = 0;
};
