/*
 * Turns identifiers, processor fields and ranges into JUCE parameters and collects them in one
 * layout. createParameterLayout passes each definition to addBoolParameter or addFloatParameter,
 * which append the identifier to p.parameterIds and the parameter to the layout together, so both
 * keep the same order. It runs while the processor's apvts member is still being constructed:
 * parameterIds and the fields read here have to be declared before apvts, and p.apvts may be used
 * only inside the stored text functions, which run later.
 */
#include "core/ParameterLayout.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "core/ValueTexts.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
constexpr int parameterVersion = 1;

// Bridges text functions that work on floats to a bool: true is shown as the text of 1, and typed
// text switches on when it yields anything but 0. NaN also differs from 0 and would read as on, so
// the functions passed in must already replace it, as keepingValue does.
void addBoolParameter (Layout& layout, juce::StringArray& parameterIds, const juce::String& id, const juce::String& name,
                       const std::atomic<float>* defaultValue, const valuetexts::ValueTextFunctions& texts)
{
    auto attributes = juce::AudioParameterBoolAttributes()
                          .withStringFromValueFunction ([toText = texts.toText] (bool on, int maximumLength)
                                                        { return toText (on ? 1.0f : 0.0f, maximumLength); })
                          .withValueFromStringFunction ([fromText = texts.fromText] (const juce::String& text)
                                                        { return fromText (text) != 0.0f; });
    parameterIds.add (id);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name,
                                                            defaultValue->load() != 0.0f, attributes));
}

void addFloatParameter (Layout& layout, juce::StringArray& parameterIds, const juce::String& id, const juce::String& name,
                        const std::atomic<float>* defaultValue, float start, float end, float interval, float skew,
                        bool symmetricSkew, const valuetexts::ValueTextFunctions& texts)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withStringFromValueFunction (texts.toText)
                          .withValueFromStringFunction (texts.fromText);
    parameterIds.add (id);
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersion }, name,
                                                             juce::NormalisableRange<float> (start, end, interval, skew, symmetricSkew),
                                                             defaultValue->load(), attributes));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (PluginProcessor& p)
{
    using namespace valuetexts;
    Layout layout;
    auto& list = p.parameterIds;
    // A typed text that holds no number leaves the parameter where it is.
    auto keepingValue = [&p] (const juce::String& id, ValueTextFunctions texts)
    {
        // The capture copies the old fromText before the assignment replaces it, so the new
        // function wraps the old one. The id is copied too, since the function outlives this call.
        texts.fromText = [&p, id, fromText = texts.fromText] (const juce::String& text)
        {
            const auto value = fromText (text);
            // With Input at -3, text that yields NaN returns -3 and so changes nothing. The raw
            // value is in the parameter's own units, like a parsed number, not the normalised 0 to
            // 1.
            return std::isnan (value) ? p.apvts.getRawParameterValue (id)->load() : value;
        };
        return texts;
    };
    auto addBool = [&] (const juce::String& id, const juce::String& name, const std::atomic<float>& field, ValueTextFunctions texts)
    { addBoolParameter (layout, list, id, name, &field, keepingValue (id, texts)); };
    auto addFloat = [&] (const juce::String& id, const juce::String& name, const std::atomic<float>& field,
                         float start, float end, float interval, float skew, bool symmetric, ValueTextFunctions texts)
    { addFloatParameter (layout, list, id, name, &field, start, end, interval, skew, symmetric, keepingValue (id, texts)); };

    // The host numbers the parameters in the order of these calls, so one inserted in the middle
    // shifts the index of those after it.
    addBool (ids::infoDump, "InfoDump", p.infoDumpValue, empty());
    addBool (ids::bypass, "Bypass", p.bypassValue, onOff());
    addBool (ids::polarity, "Polarity Flip", p.polarityValue, onOff());
    addFloat (ids::widener, "Widener", p.widenerValue, 0.0f, 2.0f, 1.0f, 1.0f, false, plainNumber());
    addBool (ids::delayOn, "DLY SW", p.delayOnValue, onOff());
    addFloat (ids::delayIps, "DLY Ips", p.delayIpsValue, 0.0f, 2.0f, 1.0f, 1.0f, false, tapeSpeed());
    addFloat (ids::delayFeedback, "DLY FB", p.delayFeedbackValue, 0.0f, 100.0f, 0.1f, 1.0f, false, oneDecimal());
    addFloat (ids::delayOffset, "DLY Offset", p.delayOffsetValue, 0.0f, 10.0f, 0.01f, 1.0f, false, twoDecimals());
    addFloat (ids::delayBlend, "DLY Blend", p.delayBlendValue, 0.0f, 100.0f, 0.1f, 1.0f, false, oneDecimal());
    addFloat (ids::delayLowPass, "DLY LP", p.delayLowPassValue, 500.0f, 21000.0f, 0.1f, 1.0f, false, frequency());
    addFloat (ids::delayHighPass, "DLY HP", p.delayHighPassValue, 1.0f, 2000.0f, 0.1f, 1.0f, false, frequency());
    // The symmetric skew mirrors the curve about 0 dB, and a skew below 1 gives finer travel
    // there: a normalised 0.75 is half-way up the upper side, and 18 * 0.5^(1/0.8) gives about
    // 7.57 dB instead of 9.
    addFloat (ids::inputGain, "Input", p.inputGainValue, -18.0f, 18.0f, 0.01f, 0.8f, true, decibels());
    addFloat (ids::outputGain, "Output", p.outputGainValue, -18.0f, 18.0f, 0.01f, 0.8f, true, decibels());
    // Skew 2 favours the upper values: a normalised 0.25 becomes 0.25^(1/2) = 0.5, which is 50,
    // not 25.
    addFloat (ids::hiss, "Hiss", p.hissValue, 0.0f, 100.0f, 1.0f, 2.0f, false, percent());
    // This field is static, so the default is whatever state the instances share when this one is
    // built.
    addBool (ids::hissDim, "Hiss Dim", PluginProcessor::hissDimState, onOff());
    addBool (ids::shelfPosition, "SHLF Pos SW", p.shelfPositionValue, onOff());
    addBool (ids::lowShelfOn, "LS SW", p.lowShelfOnValue, onOff());
    addFloat (ids::lowShelfGain, "LS Gain", p.lowShelfGainValue, -10.0f, 10.0f, 0.01f, 1.0f, false, decibels());
    addBool (ids::highShelfOn, "HS SW", p.highShelfOnValue, onOff());
    addFloat (ids::highShelfGain, "HS Gain", p.highShelfGainValue, -10.0f, 10.0f, 0.01f, 1.0f, false, decibels());
    // This and the next two are bools although their identifiers end in "_sldr"; the pair holds
    // the texts of the two positions.
    addBool (ids::tapeIps, "IPS SW", p.ipsValue, pair ("30", "15"));
    addBool (ids::tapeFormula, "Formula SW", p.formulaValue, pair ("900", "456"));
    addBool (ids::tapeSwitch, "Tape SW", p.tapeSwitchValue, pair ("THRU", "ON"));
    addBool (ids::loFiOn, "Lo-fi SW", p.loFiOnValue, onOff());
    addFloat (ids::loFiRange, "Lo-fi Range", p.loFiRangeValue, -10.0f, 10.0f, 0.1f, 1.0f, false, oneDecimal());
    addBool (ids::lowBiasOn, "Bias LO SW", p.lowBiasOnValue, onOff());
    addFloat (ids::lowBias, "Bias LO Range", p.lowBiasValue, -10.0f, 10.0f, 0.1f, 1.0f, false, oneDecimal());
    addBool (ids::highBiasOn, "Bias HI SW", p.highBiasOnValue, onOff());
    addFloat (ids::highBias, "Bias HI Range", p.highBiasValue, -10.0f, 10.0f, 0.1f, 1.0f, false, oneDecimal());
    addBool (ids::modulationOn, "Modulation SW", p.modulationOnValue, onOff());
    addBool (ids::modulationMode, "Mod. Mode", p.modulationModeValue, pair ("Slow", "Fast"));
    addFloat (ids::wow, "Wow", p.wowValue, 0.0f, 100.0f, 0.1f, 1.0f, false, oneDecimal());
    addFloat (ids::flutter, "Flutter", p.flutterValue, 0.0f, 100.0f, 0.1f, 1.0f, false, oneDecimal());
    addBool (ids::flange, "Flange SW", p.flangeValue, onOff());

    return layout;
}
