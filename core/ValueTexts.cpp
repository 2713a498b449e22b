#include "ValueTexts.h"

#include "core/NumberText.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace valuetexts
{
namespace
{
using OwnTexts = std::vector<std::pair<juce::String, float>>;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// A number no float can hold ("1e39", "-inf") is limited to the largest float of its sign, which
// the parameter then limits to its range's end.
float limitToFloat (double number)
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return static_cast<float> (juce::jlimit (-largest, largest, number));
}

// The text's leading decimal number; not a number when there is none.
float readNumber (const juce::String& text)
{
    const auto typed = text.trim();
    return numbertext::leadingNumberLength (typed) > 0 ? limitToFloat (typed.getDoubleValue()) : notANumber;
}

std::function<float (const juce::String&)> ownTextsThenNumber (OwnTexts ownTexts)
{
    return [ownTexts = std::move (ownTexts)] (const juce::String& text)
    {
        const auto typed = text.trim();

        for (const auto& [ownText, value] : ownTexts)
            if (typed.equalsIgnoreCase (ownText))
                return value;

        return readNumber (typed);
    };
}

float readFrequency (const juce::String& text)
{
    const auto typed = text.trim();

    for (const juce::String kiloSuffix : { "kHz", "k" })
    {
        if (typed.endsWithIgnoreCase (kiloSuffix))
        {
            const auto number = readNumber (typed.dropLastCharacters (kiloSuffix.length()));
            return std::isnan (number) ? number : limitToFloat ((double) number * 1000.0);
        }
    }

    return readNumber (typed);
}

juce::String generalNotation (float value)
{
    // With no decimal places given, the framework prints six significant digits.
    return juce::String (static_cast<double> (value));
}

juce::String decibelText (float value)
{
    return juce::String (std::trunc (static_cast<double> (value) * 1000.0) / 1000.0, 2);
}

juce::String frequencyText (float value)
{
    // The unit follows the rounded number, so a value just below 1 kHz never shows "1000.0 Hz",
    // a text that would read back as 1 kHz.
    if (std::round (static_cast<double> (value) * 10.0) < 10000.0)
        return juce::String (value, 1) + " Hz";

    return juce::String (value / 1000.0, 1) + " kHz";
}

juce::String tapeSpeedText (float value)
{
    if (value == 0.0f)
        return "7.5 Ips";

    return value == 1.0f ? "15 Ips" : "30 Ips";
}

juce::String percentText (float value)
{
    return value < 1.0f ? juce::String ("OFF") : generalNotation (value) + "%";
}
} // namespace

ValueTextFunctions empty()
{
    return { [] (float, int) { return juce::String(); },
             readNumber };
}

ValueTextFunctions onOff()
{
    return pair ("ON", "OFF");
}

ValueTextFunctions pair (const juce::String& onText, const juce::String& offText)
{
    return { [onText, offText] (float value, int) { return value > 0.5f ? onText : offText; },
             ownTextsThenNumber ({ { onText, 1.0f }, { offText, 0.0f } }) };
}

ValueTextFunctions plainNumber()
{
    return { [] (float value, int) { return generalNotation (value); },
             readNumber };
}

ValueTextFunctions tapeSpeed()
{
    return { [] (float value, int) { return tapeSpeedText (value); },
             ownTextsThenNumber ({ { "7.5 Ips", 0.0f }, { "15 Ips", 1.0f }, { "30 Ips", 2.0f } }) };
}

ValueTextFunctions oneDecimal()
{
    return { [] (float value, int) { return juce::String (value, 1); },
             readNumber };
}

ValueTextFunctions twoDecimals()
{
    return { [] (float value, int) { return juce::String (value, 2); },
             readNumber };
}

ValueTextFunctions decibels()
{
    return { [] (float value, int) { return decibelText (value); },
             readNumber };
}

ValueTextFunctions percent()
{
    // "25%" needs no own entry: its leading number is the value.
    return { [] (float value, int) { return percentText (value); },
             ownTextsThenNumber ({ { "OFF", 0.0f } }) };
}

ValueTextFunctions frequency()
{
    return { [] (float value, int) { return frequencyText (value); },
             readFrequency };
}
} // namespace valuetexts
