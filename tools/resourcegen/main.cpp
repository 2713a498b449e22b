#include "ImageTable.h"

#include <iostream>

namespace
{
juce::Image render (const GeneratedImage& entry)
{
    juce::Image strip (juce::Image::ARGB, entry.width, entry.height, true);
    juce::Graphics g (strip);
    const auto frameHeight = entry.height / entry.frameCount;

    for (int i = 0; i < entry.frameCount; ++i)
    {
        const juce::Rectangle<int> frame (0, i * frameHeight, entry.width, frameHeight);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (frame);
        entry.paintFrame (g, frame.toFloat(), i);
    }

    return strip;
}

bool write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

// Draws the editor's images into PNG files at build time.
// Usage: k407_resourcegen <typeface file> <output folder> <image name>...
int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::cerr << "usage: k407_resourcegen <typeface file> <output folder> <image name>..." << std::endl;
        return 2;
    }

    juce::MemoryBlock fontData;

    if (! juce::File (argv[1]).loadFileAsData (fontData))
    {
        std::cerr << "k407_resourcegen: cannot read " << argv[1] << std::endl;
        return 1;
    }

    const juce::Font font (juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize()));
    const juce::File folder (argv[2]);
    folder.createDirectory();
    auto images = buttonImages (font);
    const auto sliders = sliderImages (font);
    images.insert (images.end(), sliders.begin(), sliders.end());
    const auto editor = editorImages (font);
    images.insert (images.end(), editor.begin(), editor.end());

    for (int i = 3; i < argc; ++i)
    {
        const juce::String name (argv[i]);
        const auto entry = std::find_if (images.begin(), images.end(), [&] (const GeneratedImage& image) { return image.name == name; });

        if (entry == images.end() || ! write (render (*entry), folder.getChildFile (name)))
        {
            std::cerr << "k407_resourcegen: cannot make " << name << std::endl;
            return 1;
        }
    }

    return 0;
}
