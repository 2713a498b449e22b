/*
 * Builds band identifiers from prefix, digit, optional "b" and field name: band 2 with "freq_sldr"
 * gives "qv_k407_b2bfreq_sldr".
 */
#include "ParameterIds.h"

namespace ids
{
juce::String bandFieldId (int band, const juce::String& field)
{
    return "qv_k407_b" + juce::String (band) + (band == 2 || band == 4 ? "b" : "") + field;
}

juce::StringArray bandFieldIds (int band)
{
    juce::StringArray result;

    for (const auto& field : bandFieldNames)
        result.add (bandFieldId (band, field));

    return result;
}
} // namespace ids
