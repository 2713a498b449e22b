/*
 * Sets up the processor and carries its state between the host, the preset files and the editor.
 * The state lives in apvts.state, where "PARAM" children hold the parameters and children of other
 * types, such as "EXTRA", hold further values by id; the methods that read or change this tree
 * take stateLock. A start-up preset passes through setStateInformation just like a block from the
 * host. The constructor depends on its order: listeners, preset list, start-up preset, shared Hiss
 * Dim, then the timer.
 */
#include "core/PluginProcessor.h"

#include "core/GlobalSettings.h"
#include "core/NumberText.h"
#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"
#include "gui/PluginEditor.h"

PluginProcessor::Field PluginProcessor::hissDimState { 0.0f };
std::atomic<int> PluginProcessor::liveInstances { 0 };
PluginProcessor::Field PluginProcessor::ioRawInState { 1.0f };

namespace
{
const juce::Identifier parameterType { "PARAM" };

// One row of 13 values per band, so value v of row b, both counted from 0, is at b * 13 + v: 1090
// is at 2 * 13 + 1 = 27. The columns do not follow ids::bandFieldNames. The constructor reads as
// many entries as bandModelValues has, so the table must not be shorter.
const float bandModelFirstValues[65] = {
    1.0f, 24.12f,    0.9f, 0.0f,  0.0f, -23.0f, 20.0f, 61.8f, 0.9f, 1.2f, 120.0f,   10.0f,   0.0f,
    1.0f, 319.64f,   1.8f, 0.0f,  0.0f, -34.3f, 30.6f, 105.0f, 5.0f, 1.5f, 715.89f, 319.7f,  0.0f,
    1.0f, 1090.0f,   3.8f, 0.0f,  1.0f, -33.2f, 60.0f, 30.0f, 0.9f, 2.1f, 1640.0f,  336.72f, 0.0f,
    1.0f, 1560.0f,   2.5f, 0.0f,  0.0f, -28.2f, 61.9f, 4.0f,  4.0f, 2.6f, 3790.0f,  1010.0f, 0.0f,
    1.0f, 11006.2f,  1.8f, 0.19999981f, 0.0f, -40.0f, 5.0f, 1.2f, 6.8f, 1.8f, 20000.0f, 5070.0f, 0.0f,
};
} // namespace

PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetsFolder (getPresetsFolder()),
      apvts (*this, &undoManager, ids::stateType, createParameterLayout (*this)),
      dryWetStage (makeDryWetStage()),
      latencyDelay (std::make_unique<LatencyDelay>()),
      thruDelay (std::make_unique<LatencyDelay>()),
      delayUnit (std::make_unique<K_512> (dspHost)),
      colourDelayUnit (std::make_unique<K_512> (dspHost)),
      inputGainStage (std::make_unique<RampedGain>()),
      outputGainStage (std::make_unique<RampedGain>()),
      sideGainStage (std::make_unique<RampedGain>()),
      crossfeedFilter (std::make_unique<juce::dsp::StateVariableTPTFilter<double>>()),
      crossfeedHighPass (std::make_unique<DualBiquadFilter> (3)),
      cascadePeak (std::make_unique<DualBiquadFilter> (4)),
      stepGroupA (std::make_unique<SteppedPeakGroup>()),
      stepGroupB (std::make_unique<SteppedPeakGroup>()),
      cascadeHighPass (std::make_unique<DualBiquadFilter> (3)),
      saturatorPair (&dspHost),
      limiter (makeTwoStageLimiter()),
      preTrimStage (std::make_unique<RampedGain>()),
      postTrimStage (std::make_unique<RampedGain>())
{
    for (size_t i = 0; i < bandModelValues.size(); ++i)
        bandModelValues[i].store (bandModelFirstValues[i]);

    for (auto& flag : controlEnabled)
        flag.store (1);

    for (size_t m = 0; m < heldPeaks.size(); ++m)
    {
        // Peaks start at the meter floor because 0 would read as full scale in decibels.
        heldPeaks[m].store (meterFloorDb);
        takenPeaks[m].store (meterFloorDb);
        peakFresh[m].store (false);
    }

    makeSaturator (crossfeedSaturator, &dspHost);

    updateHostInfo();

    // Registered before the start-up preset loads, so the changes it makes reach the listener as a
    // host's would.
    for (auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    buildPresetList();

    // Hiss Dim is one state for every instance. While others are open their state is the last one
    // chosen, newer than the start-up preset may be (its file is rewritten later, on a timer); the
    // first instance of a process takes it from the start-up preset, where every choice is written.
    const auto othersOpen = liveInstances.fetch_add (1) > 0;
    // Copied before the preset loads, so the value restored below is the one the other instances
    // had, whatever the preset brings.
    const auto sharedHissDim = hissDimState.load();
    keepSharedHissDim = othersOpen;
    loadStartUpPreset();
    keepSharedHissDim = false;

    // The preset may have put its own Hiss Dim into the parameter, so it is set back to the shared
    // state. setValueNotifyingHost takes a normalised value, hence the conversion. A first
    // instance skips this and keeps the preset's choice.
    if (auto* hissDimParameter = apvts.getParameter (ids::hissDim); othersOpen && hissDimParameter != nullptr)
        hissDimParameter->setValueNotifyingHost (hissDimParameter->convertTo0to1 (sharedHissDim));

    setProcessingPrecision (doublePrecision);
    // Started last, so that no request is polled before the presets and Hiss Dim are settled.
    startTimer (requestTimer, requestPollMs);
}

PluginProcessor::~PluginProcessor()
{
    for (auto& id : parameterIds)
        apvts.removeParameterListener (id, this);

    stopTimer (requestTimer);

    // With the timer stopped, a write still waiting would be lost; exchange also clears the flag,
    // so it is done once.
    if (hissDimWritePending.exchange (false))
        writeHissDimEverywhere (hissDimState.load());

    // Lowered only after the write: an instance that finds the count at 0 takes Hiss Dim from the
    // start-up preset, which has to hold the last choice by then.
    liveInstances.fetch_sub (1);
}

//==================================================================================================
const juce::String PluginProcessor::getName() const { return ids::productName; }
void PluginProcessor::releaseResources() {}
bool PluginProcessor::supportsDoublePrecisionProcessing() const { return true; }
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }
bool PluginProcessor::hasEditor() const { return true; }
// One program is reported because some hosts cope badly with none; presets are files here and do
// not appear as programs.
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

// Returning a parameter ties the host's own bypass control to it; the host then keeps calling
// processBlock, which has to honour the parameter itself.
juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (ids::bypass);
}

// Accepts mono to mono and stereo to stereo; mono to stereo is refused because input and output
// must match.
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void PluginProcessor::updateHostInfo()
{
    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);
    hostOsName = juce::SystemStats::getOperatingSystemName();
}

float PluginProcessor::getLimiterReductionDb() const
{
    return (float) limiterReduction.load();
}

//==================================================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    // copyState first writes the parameters' current values into the tree, then returns a deep
    // copy, so later changes do not reach the XML.
    const auto state = apvts.copyState();
    const std::unique_ptr<juce::XmlElement> xml (state.createXml());
    copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    // The parameter tree takes every child that carries a parameter's id as that parameter's value,
    // whatever its type, and resets a parameter whose child has no value. Only "PARAM" children may
    // set parameters, and only with a finite number: the tree is given the "PARAM" children alone,
    // each parameter's with a usable value (its current value otherwise, also for a parameter the
    // block does not name), and the other children are added afterwards, where it ignores them.
    juce::XmlElement root (*xml);
    // Removing the children keeps the root's type and attributes, which the rebuilt tree still
    // needs.
    root.deleteAllChildElements();
    auto parameters = juce::ValueTree::fromXml (root);
    juce::Array<juce::ValueTree> others;

    for (auto* child : xml->getChildIterator())
    {
        auto tree = juce::ValueTree::fromXml (*child);

        if (tree.hasType (parameterType))
            parameters.appendChild (tree, nullptr);
        else if (tree.isValid())
            others.add (tree);
    }

    for (const auto& id : parameterIds)
    {
        const auto current = (double) apvts.getRawParameterValue (id)->load();
        auto tree = parameters.getChildWithProperty ("id", id);

        if (! tree.isValid())
        {
            // Without a child of its own, a parameter would fall back to its default when the
            // state is replaced; the loop below fills in the value.
            tree = juce::ValueTree (parameterType);
            tree.setProperty ("id", id, nullptr);
            parameters.appendChild (tree, nullptr);
        }

        // Goes through all children because a block may name an id twice, while
        // getChildWithProperty finds only the first. A ValueTree is a handle to shared data, so
        // changing the loop's copy changes parameters.
        for (auto child : parameters)
            if (child.getProperty ("id").toString() == id && ! numbertext::isFiniteNumber (child.getProperty ("value").toString()))
                child.setProperty ("value", current, nullptr);
    }

    // The swap and the appends share one lock, so a reader such as getExtraValue cannot find the
    // tree without its "EXTRA" children.
    const juce::ScopedLock lock (stateLock);
    apvts.replaceState (parameters);

    for (const auto& other : others)
        apvts.state.appendChild (other, nullptr);
}

//==================================================================================================
juce::var PluginProcessor::getExtraValue (juce::String key, juce::String type) const
{
    const juce::var invalid ("Invalid Tree!!");
    const juce::ScopedLock lock (stateLock);
    const auto& state = apvts.state;

    if (! state.getChildWithName (type).isValid())
        return invalid;

    for (const auto& child : state)
        if (child.getType().toString().equalsIgnoreCase (type)
            && child.getProperty ("id").toString().equalsIgnoreCase (key))
            return child.getProperty ("value");

    return invalid;
}

// Updates every match, not just the first, so duplicates cannot keep an old value; getExtraValue
// returns the first. With no match a new child is added. The changes go through undoManager and
// can be undone.
void PluginProcessor::setExtraValue (juce::var value, juce::String key, juce::String type)
{
    const juce::ScopedLock lock (stateLock);
    auto& state = apvts.state;
    bool matched = false;

    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (type)
            && child.getProperty ("id").toString().equalsIgnoreCase (key))
        {
            child.setProperty ("value", value, &undoManager);
            matched = true;
        }
    }

    if (matched)
        return;

    juce::ValueTree entry (type);
    entry.setProperty ("id", key, &undoManager);
    entry.setProperty ("value", value, &undoManager);
    state.appendChild (entry, &undoManager);
}

juce::var PluginProcessor::getGlobalSetting (juce::String key, juce::String type) const
{
    // The leading :: is needed because the member function hides the free function of the same
    // name.
    return ::getGlobalSetting (presetsFolder, key, type);
}

void PluginProcessor::setGlobalSettingEverywhere (juce::var value, juce::String key, juce::String type, juce::var initial)
{
    ::setGlobalSettingEverywhere (presetsFolder, value, key, type, initial);
}

void PluginProcessor::setGlobalSettingInDefault (juce::var value, juce::String key, juce::String type)
{
    ::setGlobalSettingInDefault (presetsFolder, value, key, type);
}

// The Default preset's own Hiss Dim parameter carries the setting's key and so hides the stored
// setting from every reader; it is what a new instance starts from, so the choice is written there too.
void PluginProcessor::writeHissDimEverywhere (float value)
{
    setGlobalSettingEverywhere (value, ids::hissDim, ids::extraType, 0);
    setGlobalSettingInDefault (value, ids::hissDim, parameterType.toString());
}

//==================================================================================================
void PluginProcessor::buildPresetList()
{
    // Each step works on the list the previous one returned. Indices are stamped after sorting
    // because loadStartUpPreset uses the stored index as a position in presetFiles.
    presetFiles = findPresetFiles (presetsFolder, presetFiles);
    presetFiles = createDefaultPresetFile (*this, presetFiles);
    presetFiles = moveDefaultPresetFirst (presetFiles);
    presetFiles = sortPresetFiles (presetFiles);
    presetFiles = stampPresetIndexInFiles (presetFiles);
    presetFiles = stampPresetNameInFiles (presetFiles);
}

void PluginProcessor::loadStartUpPreset()
{
    // A missing entry comes back as the text "Invalid Tree!!", which converts to 0 and so selects
    // the first file.
    const int index = (int) getExtraValue (ids::presetIndex, ids::extraType);
    // A negative index, one past the end or an empty list gives an empty File; if its bytes cannot
    // be read, the method returns and the parameters keep their defaults.
    const juce::File file (juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles[index] : juce::String());

    juce::MemoryBlock block;

    if (! readStateBlockBytes (file, block))
        return;

    setStateInformation (block.getData(), (int) block.getSize());
    // Both compare slots are filled from the state after loading, not from the file's bytes, so
    // they start out equal and include any values setStateInformation replaced.
    getStateInformation (compareSlotB);
    getStateInformation (compareSlotA);
    compareSlotBActive = 0;
}

//==================================================================================================
//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper that calls this takes ownership and deletes the processor.
    return new PluginProcessor();
}
