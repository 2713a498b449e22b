/*
 * Loads one VST3 plug-in through JUCE and keeps that instance for the life of the host, for
 * queries, parameter changes, rendering and state. Calls that name a parameter go through one
 * lookup, which tries the string's hash, then the name, then the decimal ID. Rendering and latency
 * queries share one preparation step, which also stores the latency that can be read afterwards.
 * State is converted between JUCE's host format and the plug-in's own block, and the IDs found in
 * that block give parameter listings their string IDs.
 */
#include "PluginHost.h"

#include "ComponentState.h"
#include "HostError.h"
#include "Vst3Latency.h"
#include "Vst3ParameterId.h"

#include <filesystem>

namespace k407host
{
namespace
{
// Long enough for any VST3 parameter text (String128).
constexpr int maximumTextLength = 128;

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// JUCE's VST3 loader finds the library inside a bundle by the bundle's own file name, so a path
// through a symbolic link or ending in ".." is resolved first.
juce::File resolved (const juce::File& module)
{
    // With an error code passed in, weakly_canonical reports a failure there instead of throwing,
    // and the path is then used as it was given.
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical (module.getFullPathName().toStdString(), error);
    return error ? module : juce::File (juce::String (path.string()));
}

// Parsed as 64 bits because an unsigned ID above 2147483647 does not fit a signed 32-bit integer;
// the cast then keeps the low 32 bits.
juce::uint32 vst3IdOf (const juce::AudioPluginInstance::HostedParameter& parameter)
{
    // JUCE's VST3 host gives each parameter its numeric VST3 ID in decimal as its ID.
    return (juce::uint32) parameter.getParameterID().getLargeIntValue();
}

juce::AudioChannelSet channelSetFor (int channels)
{
    if (channels == 1)
        return juce::AudioChannelSet::mono();
    if (channels == 2)
        return juce::AudioChannelSet::stereo();
    throw HostError ("only 1 or 2 channels can be rendered, not " + std::to_string (channels));
}
} // namespace

PluginHost::PluginHost (const juce::File& requestedModule)
{
    if (! requestedModule.exists())
        throw HostError ("module not found: " + pathOf (requestedModule));

    const auto module = resolved (requestedModule);

    if (! format.fileMightContainThisPluginType (module.getFullPathName()))
        throw HostError ("not a VST3 module (a .vst3 bundle or file): " + pathOf (module));

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, module.getFullPathName());

    if (types.isEmpty())
        throw HostError ("no VST3 plug-in could be loaded from " + pathOf (module));

    // The VST3 format ignores the initial rate and block size: every use prepares with its own.
    juce::String error;
    plugin = format.createInstanceFromDescription (*types.getFirst(), 44100.0, 512, error);

    if (plugin == nullptr)
        throw HostError ("cannot create the plug-in of " + pathOf (module) + ": " + error.toStdString());
}

PluginHost::~PluginHost() = default;

PluginInfo PluginHost::describe (double sampleRate, int blockSize)
{
    const auto description = plugin->getPluginDescription();

    PluginInfo info;
    info.name = description.name;
    info.vendor = description.manufacturerName;
    info.version = description.version;

    for (const auto isInput : { true, false })
        for (int i = 0; i < plugin->getBusCount (isInput); ++i)
            if (const auto* bus = plugin->getBus (isInput, i))
                info.buses.push_back ({ isInput, bus->getName(), bus->getCurrentLayout() });

    info.layouts = acceptedLayouts();
    // This prepares and releases the plug-in, so the parameters listed next show their values
    // after a preparation, and the stored latency is replaced.
    info.latencySamples = latencySamplesAt (sampleRate, blockSize);
    info.parameters = parameters();
    return info;
}

LayoutSupport PluginHost::acceptedLayouts() const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // The order must follow the fields of LayoutSupport: mono to mono, stereo to stereo, mono to
    // stereo.
    return { accepts (mono, mono), accepts (stereo, stereo), accepts (mono, stereo) };
}

int PluginHost::latencySamplesAt (double sampleRate, int blockSize)
{
    prepare (sampleRate, blockSize);
    plugin->releaseResources();
    return preparedLatency;
}

std::vector<ParameterInfo> PluginHost::parameters()
{
    // The state is saved once for the whole list, and each parameter then looks for its string ID
    // among the names found there.
    const auto knownIds = idsInComponentState (saveState());

    std::vector<ParameterInfo> result;

    for (int i = 0; i < plugin->getParameters().size(); ++i)
        if (auto* hosted = plugin->getHostedParameter (i))
            result.push_back (infoFor (*hosted, knownIds));

    return result;
}

juce::AudioPluginInstance::HostedParameter* PluginHost::findParameter (const juce::String& idOrName) const
{
    const auto& all = plugin->getParameters();

    const auto findWhere = [&] (auto&& matches) -> juce::AudioPluginInstance::HostedParameter*
    {
        for (int i = 0; i < all.size(); ++i)
            if (auto* hosted = plugin->getHostedParameter (i); hosted != nullptr && matches (*hosted))
                return hosted;
        return nullptr;
    };

    // The order decides between clashes: text that hashes to one parameter's VST3 ID wins over
    // another parameter with that text as its name or decimal ID.
    if (auto* byId = findWhere ([&] (auto& p) { return isVst3IdOf (vst3IdOf (p), idOrName); }))
        return byId;

    if (auto* byName = findWhere ([&] (auto& p) { return p.getName (maximumTextLength) == idOrName; }))
        return byName;

    return findWhere ([&] (auto& p) { return p.getParameterID() == idOrName; });
}

ParameterInfo PluginHost::describeParameter (const juce::String& idOrName)
{
    auto& hosted = parameter (idOrName);
    // Text that hashes to the found parameter's ID is taken as its string ID, which avoids saving
    // the state. After a match by name or number, the string ID has to come from the state.
    const auto knownIds = isVst3IdOf (vst3IdOf (hosted), idOrName) ? juce::StringArray (idOrName)
                                                                  : idsInComponentState (saveState());
    return infoFor (hosted, knownIds);
}

void PluginHost::setParameterText (const juce::String& idOrName, const juce::String& text)
{
    auto& hosted = parameter (idOrName);
    hosted.setValue (hosted.getValueForText (text));
}

void PluginHost::setParameterValue (const juce::String& idOrName, float normalisedValue)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (! (normalisedValue >= 0.0f && normalisedValue <= 1.0f))
        throw HostError ("a normalised value lies between 0 and 1, not " + juce::String (normalisedValue).toStdString());

    parameter (idOrName).setValue (normalisedValue);
}

juce::String PluginHost::parameterText (const juce::String& idOrName) const
{
    const auto& hosted = parameter (idOrName);
    return hosted.getText (hosted.getValue(), maximumTextLength);
}

void PluginHost::render (juce::AudioBuffer<float>& audio, double sampleRate, int blockSize, int preparedBlockSize)
{
    if (blockSize < 1)
        throw HostError ("the block size must be at least 1 sample");

    if (! (sampleRate > 0.0))
        throw HostError ("the sample rate must be above 0 Hz");

    // The layout is set before preparing, since buses can be changed only while the plug-in is not
    // prepared.
    useChannels (audio.getNumChannels());
    prepare (sampleRate, preparedBlockSize > 0 ? preparedBlockSize : blockSize);

    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block holds what is left: 1000 samples in blocks of 512 are processed as 512
        // and then 488.
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        // This buffer refers to the caller's channel memory from start onwards and copies nothing,
        // so the plug-in's output replaces the input in audio.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        plugin->processBlock (block, midi);
        // Events the plug-in leaves in the buffer would otherwise reach it as input with the next
        // block.
        midi.clear();
    }

    plugin->releaseResources();
}

int PluginHost::latencySamples() const
{
    return preparedLatency;
}

juce::MemoryBlock PluginHost::saveState()
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    return componentStateFromHostState (hostState);
}

void PluginHost::loadState (const juce::MemoryBlock& componentState)
{
    const auto hostState = hostStateFromComponentState (componentState);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::AudioPluginInstance::HostedParameter& PluginHost::parameter (const juce::String& idOrName) const
{
    if (auto* hosted = findParameter (idOrName))
        return *hosted;

    throw HostError ("unknown parameter: " + idOrName.toStdString());
}

// Starts from the current layout and replaces only the first bus on each side, so further buses
// such as a side chain keep theirs. The plug-in itself is not changed.
juce::AudioProcessor::BusesLayout PluginHost::mainLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) const
{
    auto layout = plugin->getBusesLayout();

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = in;
    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = out;

    return layout;
}

// Both sides need a bus, because mainLayout leaves out a missing one and the check would then pass
// without testing that side. A plug-in with no audio input therefore accepts none of the layouts.
bool PluginHost::accepts (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) const
{
    return plugin->getBusCount (true) > 0 && plugin->getBusCount (false) > 0
        && plugin->checkBusesLayoutSupported (mainLayout (in, out));
}

// Input and output get the same set because render processes one buffer in place.
void PluginHost::useChannels (int channels)
{
    const auto set = channelSetFor (channels);

    if (! accepts (set, set) || ! plugin->setBusesLayout (mainLayout (set, set)))
        throw HostError ("the plug-in does not accept " + set.getDescription().toLowerCase().toStdString()
                         + " in and out");
}

void PluginHost::prepare (double sampleRate, int blockSize)
{
    // The latency is read after prepareToPlay because a plug-in may set it while being prepared.
    // The stored value outlives releaseResources.
    plugin->prepareToPlay (sampleRate, blockSize);
    preparedLatency = activeLatencySamples (*plugin);

    // The wait applies to latency queries as well as renders; the default of 0 skips it.
    if (settleMs > 0)
        juce::Thread::sleep (settleMs);
}

ParameterInfo PluginHost::infoFor (juce::AudioPluginInstance::HostedParameter& hosted, const juce::StringArray& knownIds) const
{
    ParameterInfo info;
    info.index = hosted.getParameterIndex();
    info.vst3Id = vst3IdOf (hosted);

    // When no known ID matches, info.id stays empty; when several do, the last one is kept.
    for (const auto& id : knownIds)
        if (isVst3IdOf (info.vst3Id, id))
            info.id = id;

    info.name = hosted.getName (maximumTextLength);
    info.defaultValue = hosted.getDefaultValue();
    info.defaultText = hosted.getText (info.defaultValue, maximumTextLength);
    info.numSteps = hosted.getNumSteps();
    info.value = hosted.getValue();
    info.text = hosted.getText (info.value, maximumTextLength);
    return info;
}
} // namespace k407host
