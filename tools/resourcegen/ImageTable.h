#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// One image to generate: a vertical strip of frameCount equal frames, frame 0 at the top. Further
// strips (film strips of knobs and levers) are added as further entries.
struct GeneratedImage
{
    juce::String name;
    int width = 0;
    int height = 0;
    int frameCount = 1;
    // Draws one frame into its area of the strip.
    std::function<void (juce::Graphics&, juce::Rectangle<float> frame, int frameIndex)> paintFrame;
    // Opaque images are written without an alpha channel, so they also decode to less memory.
    bool opaque = false;
};

std::vector<GeneratedImage> buttonImages (const juce::Font& font);
// Film strips, lamp rows and switch faces of the sliders.
std::vector<GeneratedImage> sliderImages (const juce::Font& font);
// The about box's logo.
std::vector<GeneratedImage> aboutImages (const juce::Font& font);
// The lower effects bar's background.
std::vector<GeneratedImage> barImages (const juce::Font& font);
// The tape deck, its lamps, head block, roller and reel strips.
std::vector<GeneratedImage> deckImages (const juce::Font& font);
// The editor window's strips, the main panel's faceplate and the VU meters' needles and overlays.
std::vector<GeneratedImage> editorImages (const juce::Font& font);
