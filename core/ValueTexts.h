#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The texts that host parameters show for their values, and the reading of texts that users type.
// Each kind of parameter has one pair of functions; every text a parameter shows reads back as the
// value it shows. The functions hold no state, so hosts may call them on any thread.
namespace valuetexts
{
struct ValueTextFunctions
{
    // The maximum length is ignored: every text is short.
    std::function<juce::String (float value, int maximumLength)> toText;
    // The parameter limits and snaps the result to its range. Not a number (NaN) when the text
    // holds none: the parameter then keeps its value.
    std::function<float (const juce::String& text)> fromText;
};

// Every kind first reads its own texts (trimmed, case-insensitive), any other text by its
// leading number; a number beyond float range reads as the largest float of its sign.

// Always the empty text.
ValueTextFunctions empty();
// "ON" above 0.5, else "OFF".
ValueTextFunctions onOff();
// onText above 0.5, else offText; onText reads as 1, offText as 0.
ValueTextFunctions pair (const juce::String& onText, const juce::String& offText);
// Six significant digits, so whole numbers show no decimal point: 0, 1, 2.
ValueTextFunctions plainNumber();
// 0, 1 and 2 show as "7.5 Ips", "15 Ips" and "30 Ips".
ValueTextFunctions tapeSpeed();
// 50.0
ValueTextFunctions oneDecimal();
// 0.25
ValueTextFunctions twoDecimals();
// Cut toward zero to three decimals, then shown with two: -3.46 for -3.4567.
ValueTextFunctions decibels();
// "OFF" below 1, else 25%.
ValueTextFunctions percent();
// 500.0 Hz below 1 kHz, else 1.0 kHz; "2k" and "2.0 kHz" read as 2000.
ValueTextFunctions frequency();
} // namespace valuetexts
