#include "ImageTable.h"

#include <png.h>

#include <iostream>
#include <unordered_map>
#include <vector>

namespace
{
juce::Image render (const GeneratedImage& entry)
{
    juce::Image strip (entry.opaque ? juce::Image::RGB : juce::Image::ARGB, entry.width, entry.height, true);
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

void writeToStream (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::OutputStream*> (png_get_io_ptr (png))->write (data, length);
}

// An opaque image of at most 256 colours is stored indexed, a byte per pixel instead of three; it
// decodes to the same RGB image, from a smaller file and in less time.
bool writeIndexed (const juce::Image& image, juce::OutputStream& stream)
{
    if (image.hasAlphaChannel())
        return false;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::unordered_map<juce::uint32, png_byte> indices;
    std::vector<png_color> palette;
    std::vector<png_byte> indexed ((size_t) pixels.width * (size_t) pixels.height);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            const auto [entry, added] = indices.try_emplace (colour.getARGB(), (png_byte) palette.size());

            if (added)
            {
                if (palette.size() == 256)
                    return false;

                palette.push_back ({ colour.getRed(), colour.getGreen(), colour.getBlue() });
            }

            indexed[(size_t) y * (size_t) pixels.width + (size_t) x] = entry->second;
        }
    }

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;

    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }

    png_set_write_fn (png, &stream, writeToStream, nullptr);
    png_set_IHDR (png, info, (png_uint_32) pixels.width, (png_uint_32) pixels.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE (png, info, palette.data(), (int) palette.size());
    png_set_compression_level (png, 9);
    png_write_info (png, info);

    for (int y = 0; y < pixels.height; ++y)
        png_write_row (png, indexed.data() + (size_t) y * (size_t) pixels.width);

    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return true;
}

bool write (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream encoded;

    if (! writeIndexed (image, encoded))
    {
        encoded.reset();

        if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
            return false;
    }

    return file.replaceWithData (encoded.getData(), encoded.getDataSize());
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
    const auto about = aboutImages (font);
    images.insert (images.end(), about.begin(), about.end());
    const auto bar = barImages (font);
    images.insert (images.end(), bar.begin(), bar.end());
    const auto deck = deckImages (font);
    images.insert (images.end(), deck.begin(), deck.end());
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
