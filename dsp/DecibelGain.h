#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

// The linear gain of a level in dB as juce::Decibels::decibelsToGain (db, -100) gives it (0 at
// -100 dB and below), computed again only for a level whose bits differ from the last one's. The
// engine reads its trims, drives and compensation every block and they seldom change; the gain is a
// function of the level alone, so a level given again gets the very gain it got before.
class DecibelGain
{
public:
    float operator() (float db) noexcept
    {
        if (const auto bits = bitsOf (db); bits != lastBits)
        {
            lastBits = bits;
            lastGain = juce::Decibels::decibelsToGain (db, -100.0f);
        }

        return lastGain;
    }

private:
    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    std::uint32_t lastBits = bitsOf (0.0f);
    float lastGain = juce::Decibels::decibelsToGain (0.0f, -100.0f);
};
