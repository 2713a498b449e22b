/*
 * Checks the texts shown for parameter values and the values read from typed texts. Each
 * ValueTextFunctions pairs toText with fromText, and the tables first test the two directions
 * apart, then run one into the other to see that a shown text survives being typed back. One test
 * goes through a processor's parameters instead, where the range and the current value also shape
 * the result. A text without a number reads as NaN, which the parameter must turn into keeping its
 * value.
 */
#include "core/ParameterIds.h"
#include "core/ValueTexts.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using valuetexts::ValueTextFunctions;

// Stands in the tables for a text that holds no number. It equals nothing, itself included, so
// results have to be tested with isnan.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float largest = std::numeric_limits<float>::max();

juce::String show (const ValueTextFunctions& kind, float value)
{
    return kind.toText (value, 0);
}

// One row of value to text. The parameter name merely labels a failure; the kind decides what is
// tested.
struct ShownText
{
    const char* parameter;
    ValueTextFunctions kind;
    float value;
    const char* text;
};

TEST (ValueTexts, ShowsEachParameterKindsText)
{
    // In a pair the first text belongs to 1 and the second to 0, so pair ("THRU", "ON") shows "ON"
    // for 0, the reverse of onOff. Percent has a text of its own for 0, and 999.9 and 1000 sit on
    // either side of the change from Hz to kHz.
    const std::vector<ShownText> cases {
        { "InfoDump", valuetexts::empty(), 0.0f, "" },
        { "InfoDump", valuetexts::empty(), 1.0f, "" },
        { "Bypass", valuetexts::onOff(), 1.0f, "ON" },
        { "Bypass", valuetexts::onOff(), 0.0f, "OFF" },
        { "Widener", valuetexts::plainNumber(), 0.0f, "0" },
        { "Widener", valuetexts::plainNumber(), 2.0f, "2" },
        { "DLY Ips", valuetexts::tapeSpeed(), 0.0f, "7.5 Ips" },
        { "DLY Ips", valuetexts::tapeSpeed(), 1.0f, "15 Ips" },
        { "DLY Ips", valuetexts::tapeSpeed(), 2.0f, "30 Ips" },
        { "DLY Blend", valuetexts::oneDecimal(), 50.0f, "50.0" },
        { "Lo-fi Range", valuetexts::oneDecimal(), -2.5f, "-2.5" },
        { "DLY Offset", valuetexts::twoDecimals(), 0.25f, "0.25" },
        { "DLY LP", valuetexts::frequency(), 500.0f, "500.0 Hz" },
        { "DLY LP", valuetexts::frequency(), 999.9f, "999.9 Hz" },
        { "DLY LP", valuetexts::frequency(), 1000.0f, "1.0 kHz" },
        { "DLY LP", valuetexts::frequency(), 21000.0f, "21.0 kHz" },
        // Rounds to 1000.0: shown in kHz, so that it reads back as the value it shows.
        { "DLY HP", valuetexts::frequency(), 999.96f, "1.0 kHz" },
        { "Input", valuetexts::decibels(), -3.4567f, "-3.46" },
        { "Input", valuetexts::decibels(), 18.0f, "18.00" },
        { "Input", valuetexts::decibels(), -18.0f, "-18.00" },
        { "Hiss", valuetexts::percent(), 0.0f, "OFF" },
        { "Hiss", valuetexts::percent(), 1.0f, "1%" },
        { "Hiss", valuetexts::percent(), 25.0f, "25%" },
        { "Hiss", valuetexts::percent(), 100.0f, "100%" },
        { "Tape SW", valuetexts::pair ("THRU", "ON"), 1.0f, "THRU" },
        { "Tape SW", valuetexts::pair ("THRU", "ON"), 0.0f, "ON" },
        { "Formula SW", valuetexts::pair ("900", "456"), 1.0f, "900" },
        { "Formula SW", valuetexts::pair ("900", "456"), 0.0f, "456" },
        { "IPS SW", valuetexts::pair ("30", "15"), 1.0f, "30" },
        { "IPS SW", valuetexts::pair ("30", "15"), 0.0f, "15" },
        { "Mod. Mode", valuetexts::pair ("Slow", "Fast"), 1.0f, "Slow" },
        { "Mod. Mode", valuetexts::pair ("Slow", "Fast"), 0.0f, "Fast" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (show (c.kind, c.value), c.text) << c.parameter << " at " << c.value;
}

// One row of text to value, the opposite direction of ShownText.
struct TypedText
{
    const char* parameter;
    ValueTextFunctions kind;
    const char* text;
    float value;
};

TEST (ValueTexts, ReadsOwnTextsFirstThenLeadingNumber)
{
    // The order of reading matters where a text is itself a number. With pair ("30", "15"), " 15"
    // is the second text and gives 0, not 15, while "1" matches neither text and is read as the
    // number 1. Case and outer spaces do not count for the kinds' own texts. For a frequency a k
    // after the number multiplies by 1000, so "1.5K" gives 1500.
    const std::vector<TypedText> cases {
        { "InfoDump", valuetexts::empty(), "", notANumber },
        { "InfoDump", valuetexts::empty(), "1", 1.0f },
        { "Bypass", valuetexts::onOff(), "ON", 1.0f },
        { "Bypass", valuetexts::onOff(), " on ", 1.0f },
        { "Bypass", valuetexts::onOff(), "Off", 0.0f },
        { "Bypass", valuetexts::onOff(), "1", 1.0f },
        { "Bypass", valuetexts::onOff(), "0", 0.0f },
        { "Bypass", valuetexts::onOff(), "maybe", notANumber },
        // The off text of a pair reads as off even where it looks like a number or like "ON".
        { "Tape SW", valuetexts::pair ("THRU", "ON"), "thru", 1.0f },
        { "Tape SW", valuetexts::pair ("THRU", "ON"), "ON", 0.0f },
        { "Formula SW", valuetexts::pair ("900", "456"), "900", 1.0f },
        { "Formula SW", valuetexts::pair ("900", "456"), "456", 0.0f },
        { "IPS SW", valuetexts::pair ("30", "15"), " 15", 0.0f },
        { "IPS SW", valuetexts::pair ("30", "15"), "1", 1.0f },
        { "Mod. Mode", valuetexts::pair ("Slow", "Fast"), "SLOW", 1.0f },
        { "Mod. Mode", valuetexts::pair ("Slow", "Fast"), "fast", 0.0f },
        { "DLY Ips", valuetexts::tapeSpeed(), "7.5 Ips", 0.0f },
        { "DLY Ips", valuetexts::tapeSpeed(), "15 IPS", 1.0f },
        { "DLY Ips", valuetexts::tapeSpeed(), " 30 ips ", 2.0f },
        { "DLY Ips", valuetexts::tapeSpeed(), "1", 1.0f },
        { "Widener", valuetexts::plainNumber(), "2", 2.0f },
        { "DLY FB", valuetexts::oneDecimal(), "12.5 %", 12.5f },
        { "DLY FB", valuetexts::oneDecimal(), "+1e1", 10.0f },
        { "DLY FB", valuetexts::oneDecimal(), ".5", 0.5f },
        { "DLY FB", valuetexts::oneDecimal(), "feedback 5", notANumber },
        { "DLY FB", valuetexts::oneDecimal(), "nan", notANumber },
        // Numbers no float holds read as the largest float of their sign.
        { "DLY FB", valuetexts::oneDecimal(), "-inf", -largest },
        { "DLY FB", valuetexts::oneDecimal(), "1e99", largest },
        { "DLY FB", valuetexts::oneDecimal(), "-1e39 %", -largest },
        { "DLY Offset", valuetexts::twoDecimals(), "0.25", 0.25f },
        { "Input", valuetexts::decibels(), "-3.46", -3.46f },
        { "Input", valuetexts::decibels(), "+6 dB", 6.0f },
        { "DLY LP", valuetexts::frequency(), "3k", 3000.0f },
        { "DLY LP", valuetexts::frequency(), "2k", 2000.0f },
        { "DLY LP", valuetexts::frequency(), "3.0 kHz", 3000.0f },
        { "DLY LP", valuetexts::frequency(), " 2.5 KHZ ", 2500.0f },
        { "DLY LP", valuetexts::frequency(), "1.5K", 1500.0f },
        { "DLY HP", valuetexts::frequency(), "150 Hz", 150.0f },
        { "DLY HP", valuetexts::frequency(), "440", 440.0f },
        { "DLY HP", valuetexts::frequency(), "1e99k", largest },
        { "DLY HP", valuetexts::frequency(), "kHz", notANumber },
        { "Hiss", valuetexts::percent(), "25%", 25.0f },
        { "Hiss", valuetexts::percent(), "40", 40.0f },
        { "Hiss", valuetexts::percent(), "OFF", 0.0f },
        { "Hiss", valuetexts::percent(), " off", 0.0f },
    };

    for (const auto& c : cases)
    {
        // A NaN result would fail any comparison, hence its own branch. The other values are
        // compared with a small tolerance, as decimals such as -3.46 have no exact float.
        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (c.kind.fromText (c.text))) << c.parameter << " reading \"" << c.text << "\"";
        else
            EXPECT_FLOAT_EQ (c.kind.fromText (c.text), c.value) << c.parameter << " reading \"" << c.text << "\"";
    }
}

TEST (ValueTexts, ATypedTextWithoutANumberKeepsTheValueAndAHugeNumberReachesTheRangesEnd)
{
    // Both values are in the parameter's own units, not normalised. Where the text holds no
    // number, before and after are equal.
    struct Case { juce::String id; float before; const char* text; float after; };
    // "1e39" exceeds the largest float, about 3.4e38, so it reads as that float and then ends at
    // the top of the parameter's range: 100 for wow. "1e39k" ends at 21000 in the same way. The
    // rows with "abc" or "nan" would expose a reader that falls back to 0, since their values
    // start elsewhere.
    const Case cases[] = {
        { ids::wow, 10.0f, "1e39", 100.0f },
        { ids::inputGain, 0.0f, "-1e39", -18.0f },
        { ids::outputGain, 0.0f, "inf", 18.0f },
        { ids::delayLowPass, 2000.0f, "1e39k", 21000.0f },
        { ids::delayLowPass, 2000.0f, "abc", 2000.0f },
        { ids::hiss, 30.0f, "nan", 30.0f },
        { ids::bypass, 1.0f, "maybe", 1.0f },
        { ids::bypass, 1.0f, "0", 0.0f },
        { ids::tapeSwitch, 1.0f, "", 1.0f },
        // A sign, a point or an exponent without a digit before it is no number.
        { ids::outputGain, 5.0f, "-", 5.0f },
        { ids::outputGain, 5.0f, " + ", 5.0f },
        { ids::delayFeedback, 40.0f, ".", 40.0f },
        { ids::delayFeedback, 40.0f, "-.", 40.0f },
        { ids::delayFeedback, 40.0f, "e5", 40.0f },
        { ids::delayFeedback, 40.0f, "-.E2", 40.0f },
        { ids::delayFeedback, 40.0f, "E+", 40.0f },
        { ids::delayLowPass, 2000.0f, ".kHz", 2000.0f },
        { ids::bypass, 0.0f, "-", 0.0f },
        { ids::modulationOn, 1.0f, ".", 1.0f },
    };

    for (const auto& c : cases)
    {
        // A new processor for each row, so no value set by an earlier row can pass for a kept one.
        ProcessorHarness h;
        h.set (c.id, c.before);
        auto* parameter = h.processor->apvts.getParameter (c.id);
        // Both calls work with normalised values from 0 to 1. The result of the first goes into
        // the second unchecked, so a text without a number has to leave the value alone across the
        // two together.
        parameter->setValueNotifyingHost (parameter->getValueForText (c.text));
        EXPECT_FLOAT_EQ (h.get (c.id), c.after) << c.id << " reading \"" << c.text << "\"";
    }
}

// A switch or a speed shows one text per value, and that text reads back as exactly that value.
TEST (ValueTexts, SwitchAndSpeedTextsReadBackAsTheirValue)
{
    struct Choices
    {
        const char* parameter;
        ValueTextFunctions kind;
        std::vector<float> values;
    };

    const std::vector<Choices> cases {
        { "on/off switches", valuetexts::onOff(), { 0.0f, 1.0f } },
        { "Tape SW", valuetexts::pair ("THRU", "ON"), { 0.0f, 1.0f } },
        { "Formula SW", valuetexts::pair ("900", "456"), { 0.0f, 1.0f } },
        { "IPS SW", valuetexts::pair ("30", "15"), { 0.0f, 1.0f } },
        { "Mod. Mode", valuetexts::pair ("Slow", "Fast"), { 0.0f, 1.0f } },
        { "DLY Ips", valuetexts::tapeSpeed(), { 0.0f, 1.0f, 2.0f } },
    };

    // Compared exactly, since the values are small whole numbers that a float holds without error.
    // Speed 0 shows "7.5 Ips", which must come back as 0; reading the leading number first would
    // give 7.5.
    for (const auto& c : cases)
        for (const auto value : c.values)
            EXPECT_EQ (c.kind.fromText (show (c.kind, value)), value) << c.parameter << " at " << value;
}

// A kind together with the range of the parameters named in the label. The ranges are written out
// in the table and not taken from the processor, so a changed parameter range has to be changed
// there too.
struct Grid
{
    const char* parameters;
    ValueTextFunctions kind;
    juce::NormalisableRange<float> range;
};

// Every value on the parameter's grid, as the framework snaps it.
std::vector<float> gridValues (const juce::NormalisableRange<float>& range)
{
    // Rounded, because the float quotient can fall just below the whole number and a plain cast
    // would then lose the last step. A range of 0 to 100 by 0.1 has 1000 steps and so 1001 values,
    // both ends included.
    const auto steps = static_cast<int> (std::lround ((range.end - range.start) / range.interval));
    std::vector<float> values;

    // Each value is computed from the start anew. Adding the interval again and again would pile
    // up rounding errors over the 205000 steps from 500 to 21000.
    for (int step = 0; step <= steps; ++step)
        values.push_back (range.snapToLegalValue (range.start + static_cast<float> (step) * range.interval));

    return values;
}

// A shown text reads back as the same value when typing it makes the parameter show the same text
// again: text(fromText(text(v))) == text(v). Decibels show a cut and rounded value, so the value
// read back is the shown number, not always v itself.
TEST (ValueTexts, EveryShownTextReadsBackAsTheValueItShows)
{
    // The fourth number is the skew, and true makes it symmetric about the middle. Both shape the
    // normalised position and leave the snapped grid evenly spaced, so they do not change which
    // values are tried.
    const std::vector<Grid> grids {
        { "Widener", valuetexts::plainNumber(), { 0.0f, 2.0f, 1.0f } },
        { "DLY FB, DLY Blend, Wow, Flutter", valuetexts::oneDecimal(), { 0.0f, 100.0f, 0.1f } },
        { "Lo-fi Range, Bias LO Range, Bias HI Range", valuetexts::oneDecimal(), { -10.0f, 10.0f, 0.1f } },
        { "DLY Offset", valuetexts::twoDecimals(), { 0.0f, 10.0f, 0.01f } },
        { "DLY LP", valuetexts::frequency(), { 500.0f, 21000.0f, 0.1f } },
        { "DLY HP", valuetexts::frequency(), { 1.0f, 2000.0f, 0.1f } },
        { "Input, Output", valuetexts::decibels(), { -18.0f, 18.0f, 0.01f, 0.8f, true } },
        { "LS Gain, HS Gain", valuetexts::decibels(), { -10.0f, 10.0f, 0.01f } },
        { "Hiss", valuetexts::percent(), { 0.0f, 100.0f, 1.0f, 2.0f } },
    };

    for (const auto& grid : grids)
    {
        int mismatches = 0;

        for (const auto value : gridValues (grid.range))
        {
            const auto shown = show (grid.kind, value);
            // Compares texts, not values: 1234.5 shows "1.2 kHz", which reads as 1200 and shows
            // "1.2 kHz" again, so it passes although the value moved.
            const auto readBack = show (grid.kind, grid.kind.fromText (shown));

            // The count goes up for every mismatch, but just the first five of a grid are printed,
            // so a broken kind does not flood the log with thousands of lines. The check after the
            // loop reports the full count.
            if (readBack != shown && ++mismatches <= 5)
                ADD_FAILURE() << grid.parameters << ": " << value << " shows \"" << shown
                              << "\" but that text shows \"" << readBack << "\"";
        }

        EXPECT_EQ (mismatches, 0) << grid.parameters;
    }
}
} // namespace
