/*
 * Asks a plug-in's VST3 processor directly for its latency, through JUCE's extension visitor, and
 * falls back to the instance's own figure.
 */
#include "Vst3Latency.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace k407host
{
namespace
{
struct LatencyReader : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        auto* component = client.getIComponentPtr();
        Steinberg::Vst::IAudioProcessor* processor = nullptr;

        if (component != nullptr
            && component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) == Steinberg::kResultOk
            && processor != nullptr)
        {
            // The unsigned latency is capped at the largest int before the cast, so it cannot turn
            // negative. The release balances the reference that queryInterface added.
            latency = (int) std::min (processor->getLatencySamples(), (Steinberg::uint32) std::numeric_limits<int>::max());
            processor->release();
        }
    }

    std::optional<int> latency;
};
} // namespace

int activeLatencySamples (juce::AudioPluginInstance& plugin)
{
    LatencyReader reader;
    plugin.getExtensions (reader);
    return reader.latency.value_or (plugin.getLatencySamples());
}
} // namespace k407host
