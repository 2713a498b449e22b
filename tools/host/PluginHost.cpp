#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
int k407HostingProbe()
{
    juce::VST3PluginFormat f;
    return f.getName().length();
}
