#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// One-pole value smoother: each call closes `coefficient` of the distance to the target and lands
// exactly on it once closer than snapScale x minimum. The rate is given per sample at 44.1 kHz and
// scaled to the running rate, so a glide takes the same time at every rate.
//
// A value holder only: the component base is never shown, added to a parent or painted.
class MSmoother : public juce::Component
{
public:
    MSmoother();

    // Moves one step toward `newTarget` and returns the smoothed value. A target that is not a
    // finite number is ignored, so it cannot poison the smoothed value. Inline: voices take
    // several steps per sample.
    double getNextValue (double newTarget) noexcept
    {
        if (! std::isfinite (newTarget))
            return current;

        target = newTarget;
        current += (target - current) * coefficient;

        if (snapScale * minimum > std::abs (target - current))
            current = target;

        return current;
    }

    // s > 0 replaces the rate; otherwise the stored one is used. The rate is clamped to
    // [minimum, maximum] and taken in single precision.
    void setRate (double s) noexcept;

    // Stores the ProcessSpec (a rate that is not a positive number keeps the previous one) and
    // rescales the coefficient to its rate.
    void prepare (const juce::dsp::ProcessSpec& newSpec) noexcept;

    // Multiplies the snap distance.
    void setSnapScale (double scale) noexcept { snapScale = scale; }

    // Starts the next glide from `value` (ignored when not finite). Inline: owners that step
    // smoothers side by side hand their values back after every run.
    void setCurrent (double value) noexcept
    {
        if (std::isfinite (value))
            current = value;
    }

    // The step's values, for owners that step several smoothers side by side and then continue
    // the glide here through setCurrent.
    double getCurrent() const noexcept { return current; }
    double getCoefficient() const noexcept { return coefficient; }
    double getSnapDistance() const noexcept { return snapScale * minimum; }

private:
    void updateCoefficient() noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    double target = 0.0;
    double current = 0.0;
    double rate = 0.001;
    double coefficient = 0.0;
    double minimum = (double) 1.0e-6f;
    double maximum = 10.0;
    double snapScale = 1.0;
};
