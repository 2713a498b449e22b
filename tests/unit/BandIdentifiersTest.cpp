/*
 * Pins the spelling and order of the band parameter ids, then checks that they stay unique across
 * five bands.
 */
#include "core/ParameterIds.h"

#include <gtest/gtest.h>

TEST (BandIdentifiers, FieldOrderAndTheExtraLetterOfBandsTwoAndFour)
{
    const juce::StringArray band1 {
        "qv_k407_b1actv_btn",      "qv_k407_b1freq_sldr",    "qv_k407_b1q_sldr",       "qv_k407_b1gain_sldr",
        "qv_k407_b1dynmode_btn",   "qv_k407_b1threshold_sldr", "qv_k407_b1attack_sldr", "qv_k407_b1release_sldr",
        "qv_k407_b1ratio_sldr",    "qv_k407_b1knee_sldr",    "qv_k407_b1sclpfreq_sldr", "qv_k407_b1schpfreq_sldr",
        "qv_k407_b1solo_btn",
    };
    EXPECT_EQ (ids::bandFieldIds (1), band1);

    const auto band2 = ids::bandFieldIds (2);
    // Stops on a wrong length, before single positions are read.
    ASSERT_EQ (band2.size(), 13);
    EXPECT_EQ (band2[0], "qv_k407_b2bactv_btn");
    EXPECT_EQ (band2[11], "qv_k407_b2bschpfreq_sldr");

    EXPECT_EQ (ids::bandFieldId (3, ids::bandField::frequency), "qv_k407_b3freq_sldr");
    EXPECT_EQ (ids::bandFieldId (4, ids::bandField::frequency), "qv_k407_b4bfreq_sldr");
    EXPECT_EQ (ids::bandFieldId (5, ids::bandField::frequency), "qv_k407_b5freq_sldr");
}

TEST (BandIdentifiers, EveryIdentifierOfTheFiveBandsIsUnique)
{
    juce::StringArray all;

    for (int band = 1; band <= 5; ++band)
        all.addArray (ids::bandFieldIds (band));

    const auto count = all.size();
    // The argument false keeps the comparison case-sensitive. The count is taken beforehand
    // because this call shrinks the array.
    all.removeDuplicates (false);
    EXPECT_EQ (all.size(), count);
    // 5 bands x 13 fields = 65; uniqueness alone would also hold for lists that came back too
    // short.
    EXPECT_EQ (count, 65);
}
