#pragma once

#include <juce_graphics/juce_graphics.h>

// Vector drawings shared by the generated images. Each one fills the given area of one frame.
namespace artwork
{
namespace colours
{
const juce::Colour grey { 0xff8c8c8c };
const juce::Colour gold { 0xffe0b030 };
const juce::Colour red { 0xffe03424 };
const juce::Colour green { 0xff3ccf4a };
const juce::Colour amber { 0xffffa218 };
const juce::Colour darkLamp { 0xff2e2e2e };
const juce::Colour white { 0xfff2f2f2 };
const juce::Colour dimViolet { 0xff4a2f66 };
const juce::Colour brightViolet { 0xffb070ff };
} // namespace colours

void roundLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour);
void squareLamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
void powerSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
void polaritySymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
void menuSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
void saveSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool withPlus);
void sizeSymbol (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
void chainLink (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
// An arrow head pointing at the given angle (0 = up, clockwise in radians).
void arrow (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour colour);
void doubleArrow (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour colour);
void caption (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text, juce::Colour colour);
// A caption for a picture the editor shows at a fraction of its size: the glyphs filled and outlined
// in their colour, a heavier weight that keeps their strokes whole when scaled down, and narrowed
// where the text would not fit the area.
void smallCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text, juce::Colour colour);
// A knob whose pointer stands at the given angle (0 = up, clockwise in radians).
void knob (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour pointer);
// A toggle lever pointing up or down.
void lever (juce::Graphics& g, juce::Rectangle<float> area, bool up);
// A slide switch whose handle stands at position 0 (left) to positionCount - 1 (right).
void slideSwitch (juce::Graphics& g, juce::Rectangle<float> area, int position, int positionCount);
// A horizontal bar display filled to the given fraction.
void barDisplay (juce::Graphics& g, juce::Rectangle<float> area, float fraction, juce::Colour colour);
// A grey disc crossed by a stroke, laid over a knob that stands at zero.
void zeroMarker (juce::Graphics& g, juce::Rectangle<float> area);
// A push button face with its caption.
void captionButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::Font& font, const juce::String& text, juce::Colour colour);
} // namespace artwork
