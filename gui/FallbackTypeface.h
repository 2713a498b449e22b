#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// A typeface that draws each character with the embedded face when it has the character, and
// otherwise with a face of the system that has it (Japanese, Chinese and Korean names, say), so no
// character the user typed shows as an empty box. Faces are looked up once per character and
// shared between the characters they hold.
class FallbackTypeface : public juce::Typeface
{
public:
    // A face of the system that holds the character, or nullptr when none does.
    using FaceLookup = std::function<juce::Typeface::Ptr (juce::juce_wchar)>;

    FallbackTypeface (juce::Typeface::Ptr primaryFace, FaceLookup lookup);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

    // True when the face draws the character as itself rather than as its missing-glyph box.
    static bool hasGlyph (juce::Typeface& face, juce::juce_wchar character);

private:
    // The position in `faces` of the face that draws the character.
    size_t faceFor (juce::juce_wchar character);
    juce::Typeface::Ptr faceAt (size_t index);

    const FaceLookup lookup;
    std::vector<juce::Typeface::Ptr> faces; // the embedded face first
    std::unordered_map<juce::juce_wchar, size_t> faceOfCharacter;
    juce::CriticalSection lock;
};

// The face the platform's font lookup offers for a character the embedded face lacks (fontconfig
// on Linux, a few faces that come with the system elsewhere), or nullptr.
juce::Typeface::Ptr findSystemFaceFor (juce::juce_wchar character);
