#pragma once

// Follows the peak-square and mean-square levels of a signal and turns their ratio (the squared
// crest factor) into attack and release times: the spikier the signal, the shorter both times.
// Each block yields the block averages of the per-sample times, in seconds.
class CrestFactorDetector
{
public:
    // Takes the rate (kept when not positive), sets the 200 ms smoothing and clears the followers
    // and averages.
    void prepare (double rate) noexcept;

    // An empty block leaves the averages as they were.
    void process (const double* samples, int count) noexcept;

    double lastAttack = 0.0;
    double lastRelease = 0.0;
    double averageAttack = 0.0;
    double averageRelease = 0.0;
    double peakSquare = 0.0;
    double meanSquare = 0.0;
    double smoothing = 0.0;
    double sampleRate = 44100.0;
    double maxAttack = 0.001;
    double maxRelease = 1.0;
    double crestSquare = 0.0;
};
