/*
 * Finds embedded pictures by file name and hands out film-strip frames, from a frame pack or from
 * views of a plain image. A FilmStrip looks up its Source in one process-wide table, so strips of
 * the same name and frame count share their decoded frames. The Source decodes a band when its
 * frame is asked for and books the bytes it keeps against one common limit, giving them back when
 * it is destroyed. Whole images go through the JUCE image cache instead. The table and the byte
 * count have no lock.
 */
#include "gui/EmbeddedImages.h"

#include <K407Resources.h>

#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace LAFs
{
namespace
{
// A view of resource bytes that it does not own; null data means that no resource has the name.
struct Embedded
{
    const char* data = nullptr;
    int size = 0;
};

Embedded findEmbedded (const juce::String& fileName)
{
    // The two resource lists run in parallel: entry i of originalFilenames is the file name, entry
    // i of namedResourceList the identifier that getNamedResource takes. The size comes back
    // through its second argument.
    for (int i = 0; i < K407Resources::namedResourceListSize; ++i)
    {
        if (fileName == K407Resources::originalFilenames[i])
        {
            Embedded found;
            found.data = K407Resources::getNamedResource (K407Resources::namedResourceList[i], found.size);
            return found;
        }
    }

    return {};
}

juce::String packName (const juce::String& stripName)
{
    // "slider_style_1.png" becomes "slider_style_1.frames". A name without ".png" is kept whole
    // and only gets the ending.
    return stripName.upToLastOccurrenceOf (".png", false, false) + ".frames";
}

// A frame pack as the resource generator writes it: "K407FRM1", the strip's width, height, frame
// count and band count, each band's first row, rows and byte count, then the bands' PNG files. Band i
// holds frame i; a last band may hold the rows below the frames. Anything that does not add up is
// taken as no pack.
struct FramePack
{
    struct Band
    {
        int y = 0, height = 0;
        const char* data = nullptr;
        int size = 0;
    };

    // Checks the whole table before any PNG is decoded, so the other methods can use the bands
    // without checking again. The bands point into the embedded bytes and are not copied.
    static FramePack read (Embedded embedded)
    {
        constexpr int magicSize = 8, headerInts = 4, bandInts = 3;

        if (embedded.data == nullptr || embedded.size < magicSize + headerInts * 4 || juce::String (embedded.data, magicSize) != "K407FRM1")
            return {};

        juce::MemoryInputStream in (embedded.data + magicSize, (size_t) embedded.size - magicSize, false);
        FramePack pack;
        pack.width = in.readInt();
        pack.height = in.readInt();
        pack.frameCount = in.readInt();
        const auto bandCount = in.readInt();

        // With at least one row per frame, the frame height below cannot be zero. The table's size
        // is worked out in 64 bits, so a huge band count cannot wrap round and pass.
        if (pack.width <= 0 || pack.frameCount <= 0 || pack.height < pack.frameCount || bandCount < pack.frameCount
            || bandCount > pack.frameCount + 1 || in.getNumBytesRemaining() < (juce::int64) bandCount * bandInts * 4)
            return {};

        // Picture data starts right after the table: with 3 bands that is 8 + 16 + 3 * 12 = byte
        // 60.
        auto offset = (juce::int64) magicSize + headerInts * 4 + (juce::int64) bandCount * bandInts * 4;
        auto nextRow = 0;

        for (int i = 0; i < bandCount; ++i)
        {
            Band band;
            band.y = in.readInt();
            band.height = in.readInt();
            band.size = in.readInt();

            // Bands must follow each other without gap or overlap, and frame bands must have the
            // exact frame height. A strip of 101 rows and 2 frames has bands at rows 0 and 50 of
            // 50 rows each, then one of a single row at 100.
            if (band.y != nextRow || band.height <= 0 || band.size <= 0 || offset + band.size > embedded.size
                || (i < pack.frameCount && band.height != pack.height / pack.frameCount))
                return {};

            band.data = embedded.data + offset;
            offset += band.size;
            nextRow += band.height;
            pack.bands.push_back (band);
        }

        // Catches a table that leaves rows of the strip uncovered, such as the 101-row strip above
        // without its last band.
        if (nextRow != pack.height)
            return {};

        return pack;
    }

    // Every early return in read gives a pack without bands, so this is the one test for a failed
    // read.
    bool isValid() const { return ! bands.empty(); }

    juce::Image decodeBand (size_t index) const
    {
        juce::MemoryInputStream in (bands[index].data, (size_t) bands[index].size, false);
        auto image = juce::PNGImageFormat().decodeImage (in);
        // A picture whose size differs from the table becomes a null image, as does a failed
        // decode. Callers rely on this when they copy rows by the table's sizes.
        return image.getWidth() == width && image.getHeight() == bands[index].height ? image : juce::Image();
    }

    int width = 0, height = 0, frameCount = 0;
    std::vector<Band> bands;
};

size_t pixelBytes (const juce::Image& image)
{
    // Counts the stride rather than the width, so padding at the end of rows is included.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (size_t) pixels.lineStride * (size_t) pixels.height;
}

// An opaque frame of at most 256 colours as a byte per pixel into its own palette.
struct CompactFrame
{
    bool isValid() const { return ! indices.empty(); }

    // Returns false for other formats or a 257th colour. The members are assigned only at the end,
    // so a refused image leaves the frame as it was.
    bool take (const juce::Image& image)
    {
        if (image.getFormat() != juce::Image::RGB)
            return false;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        std::unordered_map<juce::uint32, juce::uint8> found;
        std::vector<juce::uint8> taken ((size_t) pixels.width * (size_t) pixels.height);
        std::vector<juce::PixelRGB> colours;

        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* line = reinterpret_cast<const juce::PixelRGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < pixels.width; ++x)
            {
                // A new colour gets the next palette index. At 256 colours the cast wraps to 0,
                // but the check below leaves before that index is used.
                const auto [entry, added] = found.try_emplace (line[x].getNativeARGB(), (juce::uint8) colours.size());

                if (added)
                {
                    if (colours.size() == 256)
                        return false;

                    colours.push_back (line[x]);
                }

                taken[(size_t) y * (size_t) pixels.width + (size_t) x] = entry->second;
            }
        }

        indices = std::move (taken);
        palette = std::move (colours);
        return true;
    }

    // The target must be an RGB image of the frame's own size, because its width is used to find
    // each row in the indices.
    void expandInto (juce::Image& target) const
    {
        const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < pixels.height; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelRGB*> (pixels.getLinePointer (y));
            const auto* row = indices.data() + (size_t) y * (size_t) pixels.width;

            for (int x = 0; x < pixels.width; ++x)
                line[x] = palette[row[x]];
        }
    }

    // A frame of 100 x 50 pixels with 256 colours takes 5000 + 768 bytes, against 15000 at three
    // bytes a pixel.
    size_t bytes() const { return indices.size() + palette.size() * sizeof (juce::PixelRGB); }

    std::vector<juce::uint8> indices;
    std::vector<juce::PixelRGB> palette;
};

// Decoded frames of all strips together stay within this; frames beyond it are decoded each time
// they are drawn.
constexpr size_t frameMemoryLimit = (size_t) 88 << 20;

// Every strip's source, shared by the strips of one name while any of them lives.
struct Sources
{
    // Weak pointers let a Source die with its last strip; the expired entry stays and is filled
    // again when the strip is next built.
    std::map<juce::String, std::weak_ptr<FilmStrip::Source>> byName;
    // The sum of heldBytes over all living Sources.
    size_t decodedBytes = 0;
};

Sources& sources()
{
    static Sources all;
    return all;
}
} // namespace

// Holds each frame of a pack in one of three states: a full image in kept, a palette form in
// compact, or neither, in which case it is decoded on each request. A plain strip uses kept alone
// and leaves pack and compact empty.
struct FilmStrip::Source
{
    // The vectors are sized from the pack member, so it must stay declared ahead of them.
    explicit Source (FramePack framePack)
        : pack (std::move (framePack)),
          kept ((size_t) pack.frameCount),
          compact ((size_t) pack.frameCount)
    {
    }

    // A plain strip, cut at once into views of its pixels.
    Source (const juce::Image& strip, int frameCount)
    {
        const auto frameHeight = strip.getHeight() / frameCount;

        // Clipped images share the strip's pixels, so nothing is booked for them here. Without a
        // valid strip the slots are null images, which keeps the index check in frame the same.
        for (int i = 0; i < frameCount; ++i)
            kept.push_back (strip.isValid() ? strip.getClippedImage ({ 0, i * frameHeight, strip.getWidth(), frameHeight }) : juce::Image());
    }

    ~Source() { sources().decodedBytes -= heldBytes; }

    juce::Image frame (int index)
    {
        if (index < 0 || (size_t) index >= kept.size())
            return {};

        const auto i = (size_t) index;

        // A plain strip has to return here even with a null image, since it has no compact entries
        // or bands to go on to.
        if (kept[i].isValid() || ! pack.isValid())
            return kept[i];

        if (compact[i].isValid())
            return expanded (index);

        const auto decoded = pack.decodeBand (i);

        if (decoded.isValid())
        {
            CompactFrame candidate;

            // A frame that fits a palette but not the remaining memory is not tried as a full
            // image; it is just returned and decoded again next time.
            if (candidate.take (decoded))
            {
                if (hold (candidate.bytes()))
                    compact[i] = std::move (candidate);
            }
            else if (hold (pixelBytes (decoded)))
            {
                kept[i] = decoded;
            }
        }

        return decoded;
    }

private:
    // Books the bytes before the caller stores the frame. The limit is 92274688 bytes: with
    // 92000000 taken, a frame of 274688 still fits and one byte more is refused.
    bool hold (size_t bytes)
    {
        auto& all = sources();

        if (all.decodedBytes + bytes > frameMemoryLimit)
            return false;

        all.decodedBytes += bytes;
        heldBytes += bytes;
        return true;
    }

    juce::Image expanded (int index)
    {
        if (! expansion.isValid())
        {
            // Left uncleared because expandInto writes every pixel. One buffer serves all compact
            // frames of the strip, as read made sure that they have equal size.
            expansion = juce::Image (juce::Image::RGB, pack.width, pack.height / pack.frameCount, false);
            // Counted whether or not it fits: a compact frame is only kept while room is left for it.
            const auto bytes = pixelBytes (expansion);
            sources().decodedBytes += bytes;
            heldBytes += bytes;
        }

        // Asking for the same frame again, as repeated repaints do, costs no second expansion.
        if (expandedIndex != index)
        {
            compact[(size_t) index].expandInto (expansion);
            expandedIndex = index;
        }

        return expansion;
    }

    FramePack pack;
    std::vector<juce::Image> kept;
    std::vector<CompactFrame> compact;
    juce::Image expansion;
    int expandedIndex = -1;
    // This Source's share of decodedBytes, which the destructor subtracts.
    size_t heldBytes = 0;
};

FilmStrip::FilmStrip (const juce::String& fileName, int frames)
    : frameCount (juce::jmax (0, frames))
{
    if (frameCount == 0)
        return;

    // The frame count is part of the key because the same picture cut into 10 or 20 frames needs
    // different Sources.
    auto& shared = sources().byName[fileName + "/" + juce::String (frameCount)];
    source = shared.lock();

    if (source == nullptr)
    {
        auto pack = FramePack::read (findEmbedded (packName (fileName)));

        // A pack made for another frame count cannot serve single frames; embeddedImage then puts
        // the strip together and it is cut anew.
        if (pack.isValid() && pack.frameCount == frameCount)
            source = std::make_shared<Source> (std::move (pack));
        else
            source = std::make_shared<Source> (embeddedImage (fileName), frameCount);

        shared = source;
    }
}

FilmStrip::~FilmStrip() = default;

// Const for the strip only: the shared Source may decode, keep or expand a frame during the call.
juce::Image FilmStrip::operator[] (int index) const
{
    return source != nullptr ? source->frame (index) : juce::Image();
}

size_t FilmStrip::decodedBytes()
{
    return sources().decodedBytes;
}

size_t FilmStrip::decodedBytesLimit()
{
    return frameMemoryLimit;
}

juce::Image embeddedImage (const juce::String& fileName)
{
    const auto embedded = findEmbedded (fileName);

    if (embedded.data != nullptr)
        return juce::ImageCache::getFromMemory (embedded.data, embedded.size);

    const auto packed = findEmbedded (packName (fileName));
    // The address of the embedded bytes is the cache key, the same kind of key getFromMemory uses,
    // so decodedImageBytes can find both sorts of image.
    const auto hashCode = (juce::int64) (juce::pointer_sized_int) packed.data;
    auto strip = juce::ImageCache::getFromHashCode (hashCode);
    const auto pack = strip.isValid() ? FramePack() : FramePack::read (packed);

    // Covers a cache hit as well as a name with no readable pack.
    if (! pack.isValid())
        return strip;

    for (size_t i = 0; i < pack.bands.size(); ++i)
    {
        const auto band = pack.decodeBand (i);

        if (! band.isValid())
            return {};

        if (! strip.isValid())
            strip = juce::Image (band.getFormat(), pack.width, pack.height, true);

        // The rows are copied as raw bytes, so all bands need the same pixel format.
        if (band.getFormat() != strip.getFormat())
            return {};

        const juce::Image::BitmapData from (band, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (strip, 0, pack.bands[i].y, pack.width, pack.bands[i].height, juce::Image::BitmapData::writeOnly);

        // Copies row by row, pixels only, because the band and the strip may have different
        // strides.
        for (int y = 0; y < from.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (from.pixelStride * from.width));
    }

    // Reached only with every band copied, so a partly built strip never enters the cache.
    juce::ImageCache::addImageToCache (strip, hashCode);
    return strip;
}

double decodedImageBytes()
{
    auto bytes = (double) FilmStrip::decodedBytes();

    for (int i = 0; i < K407Resources::namedResourceListSize; ++i)
    {
        int size = 0;
        const auto* data = K407Resources::getNamedResource (K407Resources::namedResourceList[i], size);
        // Only looks the image up and never decodes it. Plain strips are counted here through the
        // cache, not in FilmStrip::decodedBytes, so they are not added twice.
        const auto cached = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data);

        if (cached.isValid())
            bytes += (double) pixelBytes (cached);
    }

    return bytes;
}
} // namespace LAFs
