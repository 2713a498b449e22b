#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace k407host
{
struct ParameterInfo
{
    int index = 0;
    juce::String id;        // the plug-in's string ID; empty when its state block does not name it
    juce::uint32 vst3Id = 0;
    juce::String name;
    float defaultValue = 0.0f; // normalised
    juce::String defaultText;
    int numSteps = 0;       // AudioProcessor::getDefaultNumParameterSteps() for a continuous one
    float value = 0.0f;     // normalised, current
    juce::String text;      // at the current value
};

struct BusInfo
{
    bool isInput = true;
    juce::String name;
    juce::AudioChannelSet layout;
};

struct LayoutSupport
{
    bool monoToMono = false;
    bool stereoToStereo = false;
    bool monoToStereo = false;
};

struct PluginInfo
{
    juce::String name, vendor, version;
    std::vector<BusInfo> buses;
    LayoutSupport layouts;
    int latencySamples = 0;
    std::vector<ParameterInfo> parameters;
};

// One plug-in of a VST3 module, hosted through JUCE's VST3 hosting as a host would: parameters
// set by their own text parsing, audio processed in place in blocks, state saved and loaded as
// the plug-in's own state block. The instance is prepared only inside render and
// latencySamplesAt, so bus layouts can be changed between calls. Call everything on the
// message thread. Failures throw HostError.
class PluginHost
{
public:
    // Loads the first plug-in class of the module (a .vst3 bundle or file).
    explicit PluginHost (const juce::File& module);
    ~PluginHost();

    PluginInfo describe (double sampleRate, int blockSize);
    LayoutSupport acceptedLayouts() const;
    int latencySamplesAt (double sampleRate, int blockSize);
    std::vector<ParameterInfo> parameters();

    // Finds a parameter by string ID (through its VST3 ID), by exact name, or by the decimal VST3 ID.
    juce::AudioPluginInstance::HostedParameter* findParameter (const juce::String& idOrName) const;
    ParameterInfo describeParameter (const juce::String& idOrName);

    void setParameterText (const juce::String& idOrName, const juce::String& text);
    void setParameterValue (const juce::String& idOrName, float normalisedValue);
    juce::String parameterText (const juce::String& idOrName) const;

    // Processes the buffer in place in consecutive blocks of at most blockSize samples, with
    // the channel count (1 or 2) as the main input and output layout, starting from freshly
    // prepared processing.
    // A preparedBlockSize above 0 prepares for that largest block instead, so hosts that send longer
    // blocks than they announced can be imitated.
    void render (juce::AudioBuffer<float>& audio, double sampleRate, int blockSize, int preparedBlockSize = 0);

    // Time given to the plug-in between preparing and the first block, as a host's message thread
    // gives it: settings the plug-in applies on its own timers (a tape-switch fade) take effect
    // before the audio starts instead of somewhere inside a render that runs faster than real time.
    void setSettleTime (int milliseconds) { settleMs = milliseconds; }

    // The latency the plug-in reported when it was last prepared; 0 before that.
    int latencySamples() const;

    // The hosted instance itself, for work the calls above do not cover (its editor, processing on a
    // thread of the caller's).
    juce::AudioPluginInstance& instance() { return *plugin; }

    // The bytes the plug-in's IComponent::getState writes, and back through IComponent::setState.
    juce::MemoryBlock saveState();
    void loadState (const juce::MemoryBlock& componentState);

private:
    juce::AudioPluginInstance::HostedParameter& parameter (const juce::String& idOrName) const;
    juce::AudioProcessor::BusesLayout mainLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) const;
    bool accepts (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) const;
    void useChannels (int channels);
    void prepare (double sampleRate, int blockSize);
    ParameterInfo infoFor (juce::AudioPluginInstance::HostedParameter& parameter, const juce::StringArray& knownIds) const;

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    int settleMs = 0;
    int preparedLatency = 0;
};
} // namespace k407host
