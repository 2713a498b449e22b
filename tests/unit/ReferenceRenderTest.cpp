/*
 * Renders a scenario afresh, reduces it to a summary and compares that with the stored summary of
 * the same name. Each parameterised test receives an index into reference::scenarios(), which
 * leads to its name, render and tolerance. A separate test matches the stored names against the
 * scenario list, so a leftover entry fails too.
 */
#include "reference/ReferenceRenders.h"

#include <gtest/gtest.h>

#include <cmath>

// The plug-in's sound against the references written by k407_reference: every scenario's level
// and evenly spaced samples of its render within the scenario's tolerance.
namespace
{
const std::map<juce::String, reference::Reference>& references()
{
    // Parsed on the first call only; later calls share the same map, so iterators from separate
    // calls can be compared.
    static const auto parsed = reference::parse (juce::File (K407_REFERENCE_FILE).loadFileAsString());
    return parsed;
}

class ReferenceRender : public ::testing::TestWithParam<size_t>
{
};

std::string testName (const ::testing::TestParamInfo<size_t>& info)
{
    // GoogleTest accepts only letters, digits and underscores here: "Pad (hi) 2" becomes
    // "Pad_hi_2". Names must still differ after this.
    return juce::String (reference::scenarios()[info.param].name)
        .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
        .replaceCharacter (' ', '_')
        .toStdString();
}
} // namespace

TEST (ReferenceRenders, TheFileHoldsExactlyTheScenarios)
{
    // Two scenarios sharing a name would also fail here, as the map keeps one entry per name.
    ASSERT_EQ (references().size(), reference::scenarios().size());

    for (const auto& scenario : reference::scenarios())
        EXPECT_EQ (references().count (scenario.name), 1u) << scenario.name;
}

TEST_P (ReferenceRender, SoundsAsTheReference)
{
    const auto& scenario = reference::scenarios()[GetParam()];
    const auto found = references().find (scenario.name);
    ASSERT_NE (found, references().end()) << scenario.name;
    const auto& expected = found->second;
    const auto actual = reference::summarise (reference::render (scenario));

    ASSERT_EQ (actual.numSamples, expected.numSamples);
    ASSERT_EQ (actual.stride, expected.stride);
    // The loop below indexes both summaries by the actual channel count, so a mismatch must stop
    // the test first.
    ASSERT_EQ (actual.levels.size(), expected.levels.size());

    for (size_t c = 0; c < actual.levels.size(); ++c)
    {
        EXPECT_NEAR (actual.levels[c], expected.levels[c], scenario.tolerance) << "channel " << c;
        ASSERT_EQ (actual.picks[c].size(), expected.picks[c].size());

        for (size_t i = 0; i < actual.picks[c].size(); ++i)
            ASSERT_NEAR (actual.picks[c][i], expected.picks[c][i], scenario.tolerance)
                << "channel " << c << ", sample " << (size_t) expected.stride / 3 + i * (size_t) expected.stride;
    }
}

INSTANTIATE_TEST_SUITE_P (Scenarios, ReferenceRender, ::testing::Range ((size_t) 0, reference::scenarios().size()), testName);
