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

bool encode (const juce::Image& image, juce::MemoryOutputStream& encoded)
{
    encoded.reset();

    if (writeIndexed (image, encoded))
        return true;

    encoded.reset();
    return juce::PNGImageFormat().writeImageToStream (image, encoded);
}

bool write (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream encoded;
    return encode (image, encoded) && file.replaceWithData (encoded.getData(), encoded.getDataSize());
}

// A film strip as a frame pack: the strip's size and frame count, then its rows in bands, each band
// a PNG of its own, so that the editor decodes one frame without the rest. Band i holds frame i's
// rows (floor(height / frames) of them); rows the frames leave over at the bottom follow as one last
// band. Layout, integers little-endian: "K407FRM1", width, height, frame count, band count, then per
// band its first row, its rows and its byte count, then the bands' PNG files one after another.
bool writeFramePack (const juce::Image& strip, int frameCount, const juce::File& file)
{
    const auto frameHeight = strip.getHeight() / frameCount;
    std::vector<juce::Rectangle<int>> bands;

    for (int i = 0; i < frameCount; ++i)
        bands.push_back ({ 0, i * frameHeight, strip.getWidth(), frameHeight });

    if (frameCount * frameHeight < strip.getHeight())
        bands.push_back ({ 0, frameCount * frameHeight, strip.getWidth(), strip.getHeight() - frameCount * frameHeight });

    juce::MemoryOutputStream index, data;
    index.write ("K407FRM1", 8);

    for (const auto value : { strip.getWidth(), strip.getHeight(), frameCount, (int) bands.size() })
        index.writeInt (value);

    for (const auto& band : bands)
    {
        juce::MemoryOutputStream encoded;

        if (! encode (strip.getClippedImage (band).createCopy(), encoded))
            return false;

        index.writeInt (band.getY());
        index.writeInt (band.getHeight());
        index.writeInt ((int) encoded.getDataSize());
        data << encoded.getMemoryBlock();
    }

    index << data.getMemoryBlock();
    return file.replaceWithData (index.getData(), index.getDataSize());
}
} // namespace

// Draws the editor's images into PNG files at build time.
// Usage: k407_resourcegen <typeface file> <output folder> <image name>...
// A name "x.frames" writes the film strip "x.png" as a frame pack instead.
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
        // "name.frames" asks for the film strip "name.png" as a frame pack.
        const juce::String name (argv[i]);
        const auto pack = name.endsWith (".frames");
        const auto imageName = pack ? name.dropLastCharacters (7) + ".png" : name;
        const auto entry = std::find_if (images.begin(), images.end(), [&] (const GeneratedImage& image) { return image.name == imageName; });
        const auto written = [&]
        {
            if (entry == images.end() || (pack && entry->frameCount < 2))
                return false;

            const auto strip = render (*entry);
            return pack ? writeFramePack (strip, entry->frameCount, folder.getChildFile (name)) : write (strip, folder.getChildFile (name));
        };

        if (! written())
        {
            std::cerr << "k407_resourcegen: cannot make " << name << std::endl;
            return 1;
        }
    }

    return 0;
}
