/*
 * Loads the built plug-in module through the test host and checks what a host can see of it:
 * identity, channel layouts, latency, audio, saved state and parameters. The tests share the
 * fixture's host object, set parameters by text through it, then read back values, text, latency
 * or rendered samples. The parameterLayout table is the reference for the parameters: one test
 * compares the published descriptions with its rows, another types values and compares the result
 * with a range built from the same row.
 */
#include "support/HostedModule.h"

#include "host/SignalLevels.h"

#include <cstring>

namespace
{
using k407e2e::HostedModuleTest;

TEST_F (HostedModuleTest, IdentifiesItselfAsTheProduct)
{
    const auto info = host->describe (44100.0, 512);

    EXPECT_EQ (info.name.toStdString(), "K407 VRX Tape");
    EXPECT_EQ (info.vendor.toStdString(), "Quorvane");
    EXPECT_EQ (info.version.toStdString(), "1.0.2");
}

TEST_F (HostedModuleTest, PublishesExactly34Parameters)
{
    // The layout tests look only at positions that have a row in parameterLayout, which has 34 of
    // them. This count is what notices a further parameter added after the last row.
    EXPECT_EQ (host->parameters().size(), 34u);
}

TEST_F (HostedModuleTest, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    const auto layouts = host->acceptedLayouts();

    EXPECT_TRUE (layouts.monoToMono);
    EXPECT_TRUE (layouts.stereoToStereo);
    EXPECT_FALSE (layouts.monoToStereo);
}

class AudioPassTest : public HostedModuleTest, public ::testing::WithParamInterface<int>
{
};

// The test parameter is the number of channels. The limits are wide on purpose of the check, which
// is about sane output and not exact tone: -40 dB is a gain of 0.01 and +12 dB one of about 3.98.
TEST_P (AudioPassTest, DefaultSettingsPassASineAtAFiniteAudibleLevel)
{
    const auto output = k407e2e::renderSine (*host, GetParam());
    const auto levels = k407host::measureLevels (output);

    EXPECT_TRUE (k407e2e::allFinite (output));
    EXPECT_GT (levels.rms, juce::Decibels::decibelsToGain (-40.0f));
    EXPECT_LT (levels.peak, juce::Decibels::decibelsToGain (12.0f));
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, AudioPassTest, ::testing::Values (1, 2),
                          [] (const auto& info) { return info.param == 1 ? "Mono" : "Stereo"; });

// The latency follows "Modulation SW" and "Flange SW" only; both are set in every case.
struct LatencyCase
{
    std::string name;
    double sampleRate;
    // Text for the switch, "1" for on and "0" for off, handed to setParameterText() as it stands.
    const char* modulationOn;
    const char* flangeOn;
    int latencySamples;
};

void PrintTo (const LatencyCase& latencyCase, std::ostream* out)
{
    *out << latencyCase.name;
}

class LatencyTest : public HostedModuleTest, public ::testing::WithParamInterface<LatencyCase>
{
};

TEST_P (LatencyTest, ReportsTheModulationDelayAfterPreparing)
{
    // Both switches are set before the latency is asked for, so the figure belongs to this case
    // and does not depend on the defaults, where modulation is on and flange is off.
    host->setParameterText ("qv_k407_wfactv_btn", GetParam().modulationOn);
    host->setParameterText ("qv_k407_flange_btn", GetParam().flangeOn);

    EXPECT_EQ (host->latencySamplesAt (GetParam().sampleRate, 512), GetParam().latencySamples);
}

// The three modulation cases describe one delay of about 1.09 ms at different rates: 48 / 44100,
// 52 / 48000 and 105 / 96000 s. With flange on the expected latency is 0 although modulation is on
// too, so flange takes precedence.
INSTANTIATE_TEST_SUITE_P (Switches, LatencyTest,
                          ::testing::Values (LatencyCase { "ModulationAt44100Hz", 44100.0, "1", "0", 48 },
                                             LatencyCase { "ModulationAt48000Hz", 48000.0, "1", "0", 52 },
                                             LatencyCase { "ModulationAt96000Hz", 96000.0, "1", "0", 105 },
                                             LatencyCase { "FlangeOn", 48000.0, "1", "1", 0 },
                                             LatencyCase { "ModulationOff", 48000.0, "0", "0", 0 }),
                          [] (const auto& info) { return info.param.name; });

class StateBlockTest : public HostedModuleTest
{
};

TEST_F (StateBlockTest, SavesItsOwnBinaryXmlStateBlock)
{
    const auto state = host->saveState();

    // Fatal, because the comparison after it reads four bytes from the block.
    ASSERT_GE (state.getSize(), 4u);
    EXPECT_EQ (std::memcmp (state.getData(), "VC2!", 4), 0);
}

TEST_F (StateBlockTest, LoadingASavedStateRestoresParameterValues)
{
    const juce::String input { "qv_k407_input_sldr" };

    host->setParameterText (input, "3.5");
    const auto saved = host->saveState();
    // Moves the value away from the saved one; without this, and the check that it took effect, a
    // loadState() that did nothing would still pass.
    host->setParameterText (input, "-6");
    ASSERT_EQ (host->parameterText (input).toStdString(), "-6.00");

    host->loadState (saved);

    EXPECT_EQ (host->parameterText (input).toStdString(), "3.50");
}

TEST_F (StateBlockTest, ATrailerClaimingMoreDataThanTheBlockHoldsIsIgnored)
{
    // A short valid document, then the framework's private-data trailer with a size that would
    // reach about 2 GB past the block: "VC2!", a text length of 0x7ffffff0, the text, a zero byte,
    // the 64-bit size 2^64 - 0x7fff0000 and "JUCEPrivateData".
    const std::string document { R"(<K407><PARAM id="qv_k407_output_sldr" value="-3"/></K407>)" };
    juce::MemoryOutputStream block;
    block.write ("VC2!", 4);
    // The claimed text length, 2147483632 bytes, is far more than the short document that follows,
    // so a reader has to limit it to what the block holds.
    block.writeInt (0x7ffffff0);
    block.write (document.data(), document.size());
    block.writeByte (0);
    // The unsigned subtraction wraps by definition, giving 2^64 - 2147418112; read as a signed
    // 64-bit number that is -2147418112. A size check that adds or subtracts without minding the
    // sign or the wrap could take it for a fitting one.
    block.writeInt64 ((juce::int64) (0ULL - 0x7fff0000ULL));
    block.write ("JUCEPrivateData", 15);

    // Differs from both the default 0 and the -3 in the document, so a reading of 7.00 afterwards
    // shows that the block was neither applied nor turned into a reset.
    host->setParameterText ("Output", "7");
    host->loadState (block.getMemoryBlock());

    EXPECT_EQ (host->parameterText ("Output").toStdString(), "7.00");
}

struct PlainRange
{
    // In the parameter's own units, such as Hz for "DLY HP". A skew of 1 is linear; otherwise the
    // proportion of the range is raised to that power, and with symmetricSkew this is done
    // outwards from the middle.
    float start, end, interval, skew;
    bool symmetricSkew;
};

// One row of the parameter layout, in the order the plug-in declares its parameters.
struct ParameterRow
{
    std::string id;
    std::string name;
    float defaultValue; // normalised
    std::string defaultText;
    // True only for two-position parameters. "Widener" and "DLY Ips" have three positions and are
    // false here, so they are expected to report the framework's default number of steps.
    bool isSwitch;
    PlainRange range;
};

// The row's index is also the position at which the parameter must be published, so inserting or
// moving a row shifts the expectation for the rows behind it. Defaults are normalised while their
// texts are not: "Wow" has 0.1 on 0 to 100, shown as "10.0".
const ParameterRow parameterLayout[] = {
    { "qv_k407_infodump_btn",     "InfoDump",      0.0f, "",         true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_bypass_btn",       "Bypass",        0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_pol_btn",          "Polarity Flip", 0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_widener_sldr",     "Widener",       1.0f, "2",        false, { 0.0f, 2.0f, 1.0f, 1.0f, false } },
    { "qv_k407_deciactv_btn",     "DLY SW",        0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_decirate_sldr",    "DLY Ips",       0.0f, "7.5 Ips",  false, { 0.0f, 2.0f, 1.0f, 1.0f, false } },
    { "qv_k407_decifb_sldr",      "DLY FB",        0.0f, "0.0",      false, { 0.0f, 100.0f, 0.1f, 1.0f, false } },
    { "qv_k407_decioffset_sldr",  "DLY Offset",    0.0f, "0.00",     false, { 0.0f, 10.0f, 0.01f, 1.0f, false } },
    { "qv_k407_deciblend_sldr",   "DLY Blend",     0.5f, "50.0",     false, { 0.0f, 100.0f, 0.1f, 1.0f, false } },
    { "qv_k407_decilp_sldr",      "DLY LP",        1.0f, "21.0 kHz", false, { 500.0f, 21000.0f, 0.1f, 1.0f, false } },
    { "qv_k407_decihp_sldr",      "DLY HP",        0.0f, "1.0 Hz",   false, { 1.0f, 2000.0f, 0.1f, 1.0f, false } },
    { "qv_k407_input_sldr",       "Input",         0.5f, "0.00",     false, { -18.0f, 18.0f, 0.01f, 0.8f, true } },
    { "qv_k407_output_sldr",      "Output",        0.5f, "0.00",     false, { -18.0f, 18.0f, 0.01f, 0.8f, true } },
    { "qv_k407_hiss_sldr",        "Hiss",          0.0f, "OFF",      false, { 0.0f, 100.0f, 1.0f, 2.0f, false } },
    { "qv_k407_hissdim_sldr",     "Hiss Dim",      0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_shelfPos_btn",     "SHLF Pos SW",   0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_lsactv_btn",       "LS SW",         1.0f, "ON",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_lsgain_sldr",      "LS Gain",       0.5f, "0.00",     false, { -10.0f, 10.0f, 0.01f, 1.0f, false } },
    { "qv_k407_hsactv_btn",       "HS SW",         1.0f, "ON",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_hsgain_sldr",      "HS Gain",       0.5f, "0.00",     false, { -10.0f, 10.0f, 0.01f, 1.0f, false } },
    { "qv_k407_tapeips_sldr",     "IPS SW",        0.0f, "15",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_tapemodel_sldr",   "Formula SW",    0.0f, "456",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_tapemode_sldr",    "Tape SW",       0.0f, "ON",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_lofi_btn",         "Lo-fi SW",      0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_lofirange_sldr",   "Lo-fi Range",   0.5f, "0.0",      false, { -10.0f, 10.0f, 0.1f, 1.0f, false } },
    { "qv_k407_lowbiasactv_btn",  "Bias LO SW",    1.0f, "ON",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_lowbias_sldr",     "Bias LO Range", 0.5f, "0.0",      false, { -10.0f, 10.0f, 0.1f, 1.0f, false } },
    { "qv_k407_highbiasactv_btn", "Bias HI SW",    1.0f, "ON",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_highbias_sldr",    "Bias HI Range", 0.5f, "0.0",      false, { -10.0f, 10.0f, 0.1f, 1.0f, false } },
    { "qv_k407_wfactv_btn",       "Modulation SW", 1.0f, "ON",       true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_modmode_sldr",     "Mod. Mode",     1.0f, "Slow",     true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
    { "qv_k407_wowperc_sldr",     "Wow",           0.1f, "10.0",     false, { 0.0f, 100.0f, 0.1f, 1.0f, false } },
    { "qv_k407_flutterperc_sldr", "Flutter",       0.1f, "10.0",     false, { 0.0f, 100.0f, 0.1f, 1.0f, false } },
    { "qv_k407_flange_btn",       "Flange SW",     0.0f, "OFF",      true, { 0.0f, 1.0f, 1.0f, 1.0f, false } },
};

class ParameterLayoutTest : public HostedModuleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (ParameterLayoutTest, PublishesTheParameterInOrderUnderItsIdWithNameDefaultAndText)
{
    const auto& row = parameterLayout[GetParam()];
    const auto parameters = host->parameters();
    // Stops the test before the indexing when fewer parameters are published than the table has
    // rows.
    ASSERT_LT ((size_t) GetParam(), parameters.size());
    const auto& parameter = parameters[(size_t) GetParam()];

    EXPECT_EQ (parameter.id.toStdString(), row.id);
    EXPECT_EQ (parameter.name.toStdString(), row.name);
    EXPECT_NEAR (parameter.defaultValue, row.defaultValue, 1.0e-6f);
    EXPECT_EQ (parameter.defaultText.toStdString(), row.defaultText);
    EXPECT_EQ (parameter.numSteps, row.isSwitch ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps());
}

TEST_P (ParameterLayoutTest, MapsItsRangeWithItsIntervalAndSkew)
{
    // A typed value is snapped to the interval and normalised by the range's start, end and skew:
    // a value 0.3 intervals off a legal one lands on that one, at the normalised value the range
    // gives it.
    const auto& row = parameterLayout[GetParam()];
    const auto& r = row.range;
    const juce::NormalisableRange<float> expected (r.start, r.end, r.interval, r.skew, r.symmetricSkew);
    // The normalised value, kept so that it can be put back at the end.
    const auto before = host->describeParameter (row.id).value;

    for (const float fraction : { 0.0f, 0.1234f, 0.5f, 0.6789f, 1.0f })
    {
        // For "Hiss", 0 to 100 in steps of 1 with skew 2, the fraction 0.1234 gives 12.34, which
        // snaps to 12. The text typed is then 12.3, and the value expected back is 0.12 squared,
        // 0.0144.
        const auto legal = expected.snapToLegalValue (r.start + fraction * (r.end - r.start));
        // The offset points up in the lower half and down from the middle on, so at the ends of
        // the range it leads inwards: 0 becomes 0.3 intervals above the start, 1 becomes 0.3 below
        // the end. A switch gets none, since 0.3 typed for an off position would turn it on.
        const auto offLegal = row.isSwitch ? 0.0f : (fraction < 0.5f ? 0.3f : -0.3f) * r.interval; // a switch is on when not 0
        const auto typed = juce::jlimit (r.start, r.end, legal + offLegal);
        // Four decimals keep the offset visible on the finest interval, 0.01, where it is 0.003.
        // For "Input", -13.56 is typed as -13.5570; with two decimals it would already be rounded
        // to the legal value and the snapping would go untested.
        host->setParameterText (row.id, juce::String (typed, 4));
        EXPECT_NEAR (host->describeParameter (row.id).value, expected.convertTo0to1 (legal), 2.0e-6f)
            << "typed " << typed << ", legal " << legal;
    }

    // Goes through the normalised setter because that is the form in which before was read; the
    // loop leaves the parameter at the end of its range.
    host->setParameterValue (row.id, before);
}

// Runs over row indices, so the count follows the table when rows are added. The ids serve as test
// names, which works because they are unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Layout, ParameterLayoutTest, ::testing::Range (0, (int) std::size (parameterLayout)),
                          [] (const auto& info) { return parameterLayout[info.param].id; });
} // namespace
