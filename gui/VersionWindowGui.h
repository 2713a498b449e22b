#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The about box: the logo on the left and, on the right, the product and version, the build date,
// the maker notice and the plug-in format and host system, over a dark translucent plate. The
// editor sizes and places it and shows it over a blurred picture of itself (blurredBackdrop).
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);

    void paint (juce::Graphics&) override;

    // The about text, one entry per line.
    juce::StringArray aboutLines() const;

    static constexpr int designWidth = 500, designHeight = 250;

    const juce::String versionText { "1.0.2" };
    // The build's date as the compiler gives it, such as "Apr  4 2025", and its year.
    const juce::String buildDate { __DATE__ };
    const juce::String buildYear { buildDate.getLastCharacters (4) };

private:
    PluginProcessor* processor;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};

// A blurred copy of a snapshot of the editor, for behind the about box: a 7 x 7 Gaussian kernel of
// radius 3 applied over the whole picture. The snapshot itself is left as it is.
juce::Image blurredBackdrop (const juce::Image& snapshot);
