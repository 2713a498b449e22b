#include "gui/FallbackTypeface.h"

#include <limits>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
 #include <fontconfig/fontconfig.h>
 #include <mutex>
#endif

namespace
{
// Glyph numbers of the combined face: the face's position times this, plus the face's own glyph
// number (a character code, or a glyph index, both below it).
constexpr int faceGlyphSpan = 0x200000;
constexpr size_t maximumFaces = std::numeric_limits<int>::max() / faceGlyphSpan;

// A code point of the last private-use plane, which no face of a system draws.
constexpr juce::juce_wchar surelyMissing = 0x10fffd;

bool firstGlyphOutline (juce::Typeface& face, juce::juce_wchar character, juce::Path& outline)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
    return ! glyphs.isEmpty() && face.getOutlineForGlyph (glyphs.getFirst(), outline);
}
} // namespace

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, FaceLookup faceLookup)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      lookup (std::move (faceLookup)),
      faces { std::move (primaryFace) }
{
}

// The embedded face is never replaced, so it is read without the lock.
float FallbackTypeface::getAscent() const { return faces.front()->getAscent(); }
float FallbackTypeface::getDescent() const { return faces.front()->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return faces.front()->getHeightToPointsFactor(); }

juce::Typeface::Ptr FallbackTypeface::faceAt (size_t index)
{
    const juce::ScopedLock scope (lock);
    return index < faces.size() ? faces[index] : nullptr;
}

bool FallbackTypeface::hasGlyph (juce::Typeface& face, juce::juce_wchar character)
{
    juce::Path outline, missing;

    if (! firstGlyphOutline (face, character, outline))
        return false;

    firstGlyphOutline (face, surelyMissing, missing);
    return ! (outline == missing);
}

size_t FallbackTypeface::faceFor (juce::juce_wchar character)
{
    const juce::ScopedLock scope (lock);

    if (const auto known = faceOfCharacter.find (character); known != faceOfCharacter.end())
        return known->second;

    size_t index = 0;

    if (! hasGlyph (*faces.front(), character))
    {
        for (size_t i = 1; i < faces.size() && index == 0; ++i)
            if (hasGlyph (*faces[i], character))
                index = i;

        if (index == 0 && lookup != nullptr && faces.size() < maximumFaces)
        {
            if (auto face = lookup (character); face != nullptr && hasGlyph (*face, character))
            {
                index = faces.size();
                faces.push_back (std::move (face));
            }
        }
    }

    faceOfCharacter[character] = index;
    return index;
}

namespace
{
// Text is handed to each face in runs of the characters it draws, so kerning within a run holds.
template <typename RunAction>
void forEachRun (const juce::String& text, const std::function<size_t (juce::juce_wchar)>& faceFor, RunAction&& action)
{
    auto start = text.getCharPointer();

    while (! start.isEmpty())
    {
        const auto face = faceFor (*start);
        auto end = start;

        while (! end.isEmpty() && faceFor (*end) == face)
            ++end;

        action (face, juce::String (start, end));
        start = end;
    }
}
} // namespace

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;
    forEachRun (text, [this] (juce::juce_wchar c) { return faceFor (c); },
                [&] (size_t face, const juce::String& run) { width += faceAt (face)->getStringWidth (run); });
    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    xOffsets.add (0.0f);

    forEachRun (text, [this] (juce::juce_wchar c) { return faceFor (c); }, [&] (size_t face, const juce::String& run)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        faceAt (face)->getGlyphPositions (run, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size() && i + 1 < runOffsets.size(); ++i)
        {
            glyphs.add ((int) face * faceGlyphSpan + runGlyphs[i]);
            xOffsets.add (x + runOffsets[i + 1]);
        }

        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const auto face = glyphNumber >= 0 ? faceAt ((size_t) (glyphNumber / faceGlyphSpan)) : nullptr;
    return face != nullptr && face->getOutlineForGlyph (glyphNumber % faceGlyphSpan, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    const auto face = glyphNumber >= 0 ? faceAt ((size_t) (glyphNumber / faceGlyphSpan)) : nullptr;
    return face != nullptr ? face->getEdgeTableForGlyph (glyphNumber % faceGlyphSpan, transform, fontHeight) : nullptr;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// fontconfig keeps its configuration for the life of the process once a face is looked up; a host
// that unloads this module must not unload fontconfig with it while that state (and the thread
// storage of what it loaded) is still referred to, so the library stays loaded from here on.
const auto* const fontconfigKeptLoaded = dlopen ("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);

// The file of the sans-serif face that fontconfig picks for the character, when that face has it.
juce::File fontconfigFileFor (juce::juce_wchar character)
{
    juce::File file;
    auto* pattern = FcPatternCreate();
    auto* wanted = FcCharSetCreate();
    FcCharSetAddChar (wanted, (FcChar32) character);
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
    FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
    FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    FcResult result = FcResultNoMatch;

    if (auto* match = FcFontMatch (nullptr, pattern, &result))
    {
        FcCharSet* held = nullptr;
        FcChar8* path = nullptr;

        if (FcPatternGetCharSet (match, FC_CHARSET, 0, &held) == FcResultMatch && FcCharSetHasChar (held, (FcChar32) character)
            && FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch)
            file = juce::File (juce::String::fromUTF8 (reinterpret_cast<const char*> (path)));

        FcPatternDestroy (match);
    }

    FcCharSetDestroy (wanted);
    FcPatternDestroy (pattern);
    return file;
}
} // namespace

// A face file is read once per process and shared. The framework loads a face from memory as the
// file's first face, which in a collection of regional variants still holds the same characters.
juce::Typeface::Ptr findSystemFaceFor (juce::juce_wchar character)
{
    constexpr juce::int64 largestFaceFile = 64 * 1024 * 1024;
    static std::mutex mutex;
    static std::map<juce::String, juce::Typeface::Ptr> loaded;

    if (character < 0x20)
        return nullptr;

    const auto file = fontconfigFileFor (character);

    if (file == juce::File() || file.getSize() > largestFaceFile)
        return nullptr;

    const std::lock_guard<std::mutex> scope (mutex);
    auto& face = loaded[file.getFullPathName()];

    if (face == nullptr)
    {
        juce::MemoryBlock data;

        if (file.loadFileAsData (data) && ! data.isEmpty())
            face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    return face;
}
#else
juce::Typeface::Ptr findSystemFaceFor (juce::juce_wchar character)
{
    // Faces for Japanese, Chinese and Korean that come with the system.
    static const char* const families[] = {
   #if JUCE_MAC
        "Hiragino Sans", "PingFang SC", "Apple SD Gothic Neo", "Arial Unicode MS",
   #else
        "Yu Gothic UI", "Microsoft YaHei UI", "Malgun Gothic", "Segoe UI Symbol",
   #endif
    };

    for (const auto* family : families)
        if (auto face = juce::Font (family, 10.0f, juce::Font::plain).getTypefacePtr();
            face != nullptr && face->getName() == family && FallbackTypeface::hasGlyph (*face, character))
            return face;

    return nullptr;
}
#endif
