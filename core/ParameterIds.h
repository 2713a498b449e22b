#pragma once

#include <juce_core/juce_core.h>

// Identifiers of the host parameters, the internal values that travel through the parameter
// listener, the persistent "EXTRA" keys and the state-tree and preset-file constants.
namespace ids
{
// Host parameters, in layout order.
inline const juce::String infoDump        { "qv_k407_infodump_btn" };
inline const juce::String bypass          { "qv_k407_bypass_btn" };
inline const juce::String polarity        { "qv_k407_pol_btn" };
inline const juce::String widener         { "qv_k407_widener_sldr" };
inline const juce::String delayOn         { "qv_k407_deciactv_btn" };
inline const juce::String delayIps        { "qv_k407_decirate_sldr" };
inline const juce::String delayFeedback   { "qv_k407_decifb_sldr" };
inline const juce::String delayOffset     { "qv_k407_decioffset_sldr" };
inline const juce::String delayBlend      { "qv_k407_deciblend_sldr" };
inline const juce::String delayLowPass    { "qv_k407_decilp_sldr" };
inline const juce::String delayHighPass   { "qv_k407_decihp_sldr" };
inline const juce::String inputGain       { "qv_k407_input_sldr" };
inline const juce::String outputGain      { "qv_k407_output_sldr" };
inline const juce::String hiss            { "qv_k407_hiss_sldr" };
inline const juce::String hissDim         { "qv_k407_hissdim_sldr" };
inline const juce::String shelfPosition   { "qv_k407_shelfPos_btn" };
inline const juce::String lowShelfOn      { "qv_k407_lsactv_btn" };
inline const juce::String lowShelfGain    { "qv_k407_lsgain_sldr" };
inline const juce::String highShelfOn     { "qv_k407_hsactv_btn" };
inline const juce::String highShelfGain   { "qv_k407_hsgain_sldr" };
inline const juce::String tapeIps         { "qv_k407_tapeips_sldr" };
inline const juce::String tapeFormula     { "qv_k407_tapemodel_sldr" };
inline const juce::String tapeSwitch      { "qv_k407_tapemode_sldr" };
inline const juce::String loFiOn          { "qv_k407_lofi_btn" };
inline const juce::String loFiRange       { "qv_k407_lofirange_sldr" };
inline const juce::String lowBiasOn       { "qv_k407_lowbiasactv_btn" };
inline const juce::String lowBias         { "qv_k407_lowbias_sldr" };
inline const juce::String highBiasOn      { "qv_k407_highbiasactv_btn" };
inline const juce::String highBias        { "qv_k407_highbias_sldr" };
inline const juce::String modulationOn    { "qv_k407_wfactv_btn" };
inline const juce::String modulationMode  { "qv_k407_modmode_sldr" };
inline const juce::String wow             { "qv_k407_wowperc_sldr" };
inline const juce::String flutter         { "qv_k407_flutterperc_sldr" };
inline const juce::String flange          { "qv_k407_flange_btn" };

// Internal values the editor sends through the parameter listener.
inline const juce::String mix             { "qv_k407_mix_sldr" };
inline const juce::String bandSelect      { "qv_k407_bandsw_sldr" };
inline const juce::String dimmingTransition { "qv_k407_fxdim_btn" };

// Persistent "EXTRA" keys ("qv_k407_fxdim_btn" and "qv_k407_hissdim_sldr" are shared with the above).
inline const juce::String presetIndex     { "qv_k407_presetindex" };
inline const juce::String presetName      { "qv_k407_presetname" };
inline const juce::String version         { "qv_k407_version" };
inline const juce::String redDotState     { "qv_k407_reddotstate" };
inline const juce::String windowWidth     { "qv_k407_wwidth" };
inline const juce::String windowHeight    { "qv_k407_wheight" };
inline const juce::String link            { "qv_k407_link_btn" };
inline const juce::String expandFx        { "qv_k407_xpndfx_btn" };
inline const juce::String expandLowerBar  { "qv_k407_xpndlowbar_btn" };
inline const juce::String ioRawIn         { "qv_k407_iorawin_btn" };
inline const juce::String sourceGainRange { "qv_k407_srcgainrange_sldr" };

// State tree and preset files.
inline const juce::String stateType       { "K407" };
inline const juce::String extraType       { "EXTRA" };
inline const juce::String presetExtension { ".K407Preset" };
inline const int presetExtensionLength    { presetExtension.length() };
inline const juce::String productName     { "K407 VRX Tape" };
inline const juce::String makerName       { "Quorvane" };

// Field names of a dynamic-EQ band. The bands are voiced by model values, not host parameters;
// the names only identify the fields and the controls of the band pages.
namespace bandField
{
inline const juce::String on              { "actv_btn" };
inline const juce::String frequency       { "freq_sldr" };
inline const juce::String q               { "q_sldr" };
inline const juce::String gain            { "gain_sldr" };
inline const juce::String dynamicsMode    { "dynmode_btn" };
inline const juce::String threshold       { "threshold_sldr" };
inline const juce::String attack          { "attack_sldr" };
inline const juce::String release         { "release_sldr" };
inline const juce::String ratio           { "ratio_sldr" };
inline const juce::String knee            { "knee_sldr" };
inline const juce::String sideChainLowPass  { "sclpfreq_sldr" };
inline const juce::String sideChainHighPass { "schpfreq_sldr" };
inline const juce::String solo            { "solo_btn" };
} // namespace bandField

// Component names of a band page's controls; attack and release carry a leading "p".
namespace bandControl
{
inline const juce::String on              { "actv_btn" };
inline const juce::String frequency       { "freq_sldr" };
inline const juce::String q               { "q_sldr" };
inline const juce::String gain            { "gain_sldr" };
inline const juce::String dynamicsMode    { "dynmode_btn" };
inline const juce::String threshold       { "threshold_sldr" };
inline const juce::String attack          { "pattack_sldr" };
inline const juce::String release         { "prelease_sldr" };
inline const juce::String ratio           { "ratio_sldr" };
inline const juce::String knee            { "knee_sldr" };
inline const juce::String sideChainLowPass  { "sclpfreq_sldr" };
inline const juce::String sideChainHighPass { "schpfreq_sldr" };
inline const juce::String solo            { "solo_btn" };
} // namespace bandControl

// The 13 field names in field order: attack before release and ratio before knee, which is not the
// order of the band's model values.
inline const juce::StringArray bandFieldNames {
    bandField::on, bandField::frequency, bandField::q, bandField::gain, bandField::dynamicsMode,
    bandField::threshold, bandField::attack, bandField::release, bandField::ratio, bandField::knee,
    bandField::sideChainLowPass, bandField::sideChainHighPass, bandField::solo
};

// Identifier of one field of a dynamic-EQ band: "qv_k407_b", the band digit (1 to 5), a second
// "b" for bands 2 and 4, then the field name ("freq_sldr", "actv_btn", ...).
juce::String bandFieldId (int band, const juce::String& field);

// The 13 identifiers of a band (1 to 5) in field order.
juce::StringArray bandFieldIds (int band);
} // namespace ids
