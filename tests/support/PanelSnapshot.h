#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Paints a component with its children into an image, without a display. When the environment
// variable K407_SNAPSHOT_DIR names a folder, the picture is also written there as `name`.png, so a
// panel can be looked at as it stands in a test.
inline juce::Image paintSnapshot (juce::Component& component, const juce::String& name = {})
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto folder = juce::SystemStats::getEnvironmentVariable ("K407_SNAPSHOT_DIR", {});

    if (name.isNotEmpty() && folder.isNotEmpty())
    {
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    return image;
}
