/*
 * Turns string parameter IDs into 31-bit VST3 IDs by hashing; different strings can share a hash,
 * so matches are not proof of identity.
 */
#include "Vst3ParameterId.h"

namespace k407host
{
namespace
{
constexpr juce::uint32 low31Bits = 0x7fffffffu;
}

juce::uint32 vst3IdForParameterId (const juce::String& parameterId)
{
    return static_cast<juce::uint32> (parameterId.hashCode()) & low31Bits;
}

bool isVst3IdOf (juce::uint32 vst3Id, const juce::String& parameterId)
{
    return (vst3Id & low31Bits) == vst3IdForParameterId (parameterId);
}
} // namespace k407host
