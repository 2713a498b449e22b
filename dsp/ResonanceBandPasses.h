#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// The band-passes of the tape machine engine's four resonance groups, one second-order section per
// group and channel (channels 0 and 1; further channels pass unfiltered). Each group's band-pass
// takes its frequency from `tune`, a Q of 0.4 and unity gain, and glides to a new frequency and Q
// over 1 ms; all of them share one relative drift of frequency and Q, which glides over 200 ms.
// The glides advance by 0.1 ms of steps per block.
//
// This is exactly what a DualBiquadFilter band-pass per group gives when every group is tuned with
// setFrequency (f, -1), setQ (0.4, -1) and setGain (1, -1), every drift is given to all of them
// as their frequency, Q and gain modulation of both channels, and all of them run every block:
// their drift glides are then the same, so one glide serves all, and both channels of a group share
// their settings, so one set of coefficients serves both. A group's coefficients are computed again
// only when its frequency or Q has moved. (Those filters skip a section that passes samples
// unchanged, which a band-pass never does: its b0 stays below 1 / (1 + 2 Q), Q being at least 0.001.)
//
// Nothing allocates after prepare, which must come before the first block. Not thread-safe.
class ResonanceBandPasses
{
public:
    static constexpr size_t numGroups = 4;

    ResonanceBandPasses();

    // The frequency target of the group (f <= 0 becomes 5 Hz, a frequency that is not finite is
    // ignored) and its Q target, 0.4.
    void tune (size_t group, float frequency);

    // The relative frequency and Q offset that every group glides to (not finite: ignored).
    void setDrift (double offset);

    // Takes the rate (one that is not positive and finite keeps the last), snaps every glide to
    // where it stands with the drift folded into the groups' frequencies and Qs, and clears the
    // sections.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // For every group g: bands[g] becomes the band-pass of sources[g], with the sources' shape.
    void process (const std::array<const juce::AudioBuffer<double>*, numGroups>& sources,
                  std::array<juce::AudioBuffer<double>, numGroups>& bands) noexcept;

private:
    struct Group
    {
        juce::SmoothedValue<float> frequency, q;
        // b0, b1, b2, a1, a2 for both channels, and the (frequency, Q) they were computed from.
        std::array<double, 5> coefficients { { 1.0, 0.0, 0.0, 0.0, 0.0 } };
        std::array<float, 2> assigned {};
        std::array<std::array<double, 2>, 2> state {};
    };

    float effectiveFrequency (const Group& group) const noexcept;
    float effectiveQ (const Group& group) const noexcept;
    void resetGlides (const std::array<std::array<float, 2>, numGroups>& settings) noexcept;
    void forgetCoefficients() noexcept;
    void updateCoefficients (Group& group) noexcept;
    void filterGroup (Group& group, const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& band) noexcept;
    void filterSideBySide (const std::array<const juce::AudioBuffer<double>*, numGroups>& sources,
                           std::array<juce::AudioBuffer<double>, numGroups>& bands) noexcept;
    void advanceGlides() noexcept;

    double sampleRate = 44100.0;
    std::array<Group, numGroups> groups;
    juce::SmoothedValue<double> drift;
};
