#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace LAFs
{
// The image embedded under the given file name ("button_style_2.png"), decoded once through the image
// cache and shared; a null image when nothing is embedded under that name. A film strip embedded as a
// frame pack is put together from all its frames (for checks: the editor draws from FilmStrip).
juce::Image embeddedImage (const juce::String& fileName);

// The frames of an embedded film strip ("slider_style_1.png" cut into frameCount equal frames of
// floor(height / frameCount) rows, frame 0 at the top). A strip embedded as a frame pack decodes a
// frame only when it is first asked for and keeps it, within a memory bound shared by every strip of
// the process, in a compact form where that costs nothing in pixels: an opaque frame of at most 256
// colours keeps a byte per pixel and is expanded on demand. A strip embedded as a plain image is cut
// into views of its pixels at once. Message thread only.
class FilmStrip
{
public:
    FilmStrip() = default;
    FilmStrip (const juce::String& fileName, int frameCount);
    ~FilmStrip();

    int size() const { return frameCount; }

    // The frame at that index; a null image beyond the strip or when nothing is embedded. A frame that
    // was expanded from its compact form shares a buffer with the next frame asked of this strip, so
    // it is drawn before another frame is asked for, not kept.
    juce::Image operator[] (int index) const;

    // Bytes that the decoded frames of every strip take now, and the most they may take.
    static size_t decodedBytes();
    static size_t decodedBytesLimit();

    struct Source;

private:
    int frameCount = 0;
    std::shared_ptr<Source> source;
};

// Bytes that the editor's decoded images take now: the embedded images the image cache holds and
// the decoded frames of the film strips.
double decodedImageBytes();
} // namespace LAFs
