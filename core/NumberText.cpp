/*
 * Measures how much of a text is a decimal number by scanning forward part by part; the whole-text
 * check then compares that length with the trimmed text's.
 */
#include "core/NumberText.h"

#include <cmath>

namespace numbertext
{
namespace
{
bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

int skipDigits (const juce::String& text, int i)
{
    while (isDigit (text[i]))
        ++i;

    return i;
}
} // namespace

int leadingNumberLength (const juce::String& text)
{
    int i = text[0] == '-' || text[0] == '+' ? 1 : 0;

    if (text.substring (i, i + 3).equalsIgnoreCase ("inf"))
        return i + 3;

    const auto wholeEnd = skipDigits (text, i);
    auto end = wholeEnd;

    if (text[end] == '.')
        end = skipDigits (text, end + 1);

    // A number needs a digit before or after its point.
    if (end - i - (text[wholeEnd] == '.' ? 1 : 0) <= 0)
        return 0;

    if (text[end] == 'e' || text[end] == 'E')
    {
        auto exponent = end + 1;

        if (text[exponent] == '-' || text[exponent] == '+')
            ++exponent;

        // Without a digit after it, the exponent is left out: "1e+" has length 1.
        if (isDigit (text[exponent]))
            end = skipDigits (text, exponent);
    }

    return end;
}

bool isFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // "inf" and overflowing numbers such as "1e999" pass the length test, so the value is tested
    // as well.
    return trimmed.isNotEmpty() && leadingNumberLength (trimmed) == trimmed.length()
        && std::isfinite (trimmed.getDoubleValue());
}
} // namespace numbertext
