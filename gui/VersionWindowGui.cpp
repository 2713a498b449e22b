/*
 * Paints the about box and makes the blurred backdrop. Text size, logo and text column are
 * computed from the current width and height, so the layout scales with the box.
 */
#include "gui/VersionWindowGui.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/EmbeddedImages.h"

VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (&p),
      logo (LAFs::embeddedImage ("about_logo.png"))
{
    setSize (designWidth, designHeight);
}

juce::StringArray VersionWindowGui::aboutLines() const
{
    const juce::String empty;
    return { ids::productName + " v" + versionText,
             empty,
             "Build date: " + buildDate,
             empty,
             juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + buildYear + " " + ids::makerName,
             empty,
             processor->wrapperTypeName + " plug-in for " + processor->hostOsName.substring (0, 7) };
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.03f * w);

    g.setOpacity (1.0f);
    g.setFont (juce::Font (15.0f * h / 250.0f));
    g.setColour (juce::Colours::white);

    const auto side = 0.3f * w;
    g.drawImage (logo, juce::Rectangle<float> (side, side).withCentre ({ 0.2f * w, 0.5f * h }), juce::RectanglePlacement::stretchToFit);

    // At 500 x 250 this gives 200, so the text spans x from 300 to 500, clear of the logo, which
    // ends at 175.
    const auto textWidth = juce::jmin (getWidth(), (int) (0.8f * h));
    g.drawFittedText (aboutLines().joinIntoString ("\n"), { getWidth() - textWidth, 0, textWidth, getHeight() },
                      juce::Justification::centred, 10, 1.0f);
}

juce::Image blurredBackdrop (const juce::Image& snapshot)
{
    if (! snapshot.isValid())
        return {};

    // A separate image of the same size and format, so the kernel reads only unblurred pixels.
    juce::Image blurred (snapshot.getFormat(), snapshot.getWidth(), snapshot.getHeight(), true);
    juce::ImageConvolutionKernel kernel (7);
    kernel.createGaussianBlur (3.0f);
    kernel.applyToImage (blurred, snapshot, snapshot.getBounds());
    return blurred;
}
