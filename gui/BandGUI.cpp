/*
 * Builds the editor page of one band, with positions given in design units and scaled to the
 * component's current size. The constructor pairs each control with its look, and resized must use
 * the same pairs, because placing a control also passes its pixel size to its look. Captions are
 * painted by the page itself from the controls' bounds, so they follow the layout without child
 * labels. Slider changes pass through one handler that keeps the two side-chain filter knobs apart
 * and within their limits.
 */
#include "gui/BandGUI.h"

#include "core/PluginProcessor.h"
#include "gui/DesignScale.h"
#include "gui/PanelControls.h"

BandGUI::BandGUI (PluginProcessor& p, juce::String bandTitle, juce::StringArray)
    : juce::AudioProcessorEditor (p),
      title (std::move (bandTitle)),
      processor (p)
{
    // These settings are common to all knobs. A new knob must join this list and also needs an
    // attachSlider call below and a placeKnob call in resized; without the latter its bounds stay
    // empty and it can't be seen.
    for (auto* knob : { &frequencyKnob, &qKnob, &gainKnob, &lowPassKnob, &highPassKnob, &thresholdKnob, &attackKnob,
                        &releaseKnob, &ratioKnob, &kneeKnob })
    {
        knob->hitMode = MSlider::circleAndLabelStrip;
        knob->centreMultiplierX = 1.0f;
        knob->centreMultiplierY = 0.816f;
        knob->radiusFactor = 1.0f;
    }

    attachButton (onButton, onLook);
    attachSlider (frequencyKnob, frequencyLook);
    attachSlider (qKnob, qLook);
    attachSlider (gainKnob, gainLook);
    attachSlider (lowPassKnob, lowPassLook);
    attachSlider (highPassKnob, highPassLook);
    attachButton (listenButton, listenLook);
    attachButton (dynamicsButton, dynamicsLook);
    attachSlider (thresholdKnob, thresholdLook);
    attachSlider (attackKnob, attackLook);
    attachSlider (releaseKnob, releaseLook);
    attachSlider (ratioKnob, ratioLook);
    attachSlider (kneeKnob, kneeLook);
}

void BandGUI::attachSlider (MSlider& slider, LAFs::SliderLAF& look)
{
    panelControls::attachRotary (*this, slider, look);
}

void BandGUI::attachButton (juce::Button& button, LAFs::ButtonLAF& look)
{
    panelControls::attachToggle (*this, button, look);
}

//==================================================================================================
void BandGUI::placeKnob (MSlider& knob, LAFs::SliderLAF& look, float designX)
{
    const auto scale = DesignScale::forComponent (*this, processor.guiDesignHeight);
    knob.setBounds (scale.toBounds ({ designX, knobY, knobWidth, knobHeight }));
    // Must follow setBounds: the look gets the final pixel size, after scaling and rounding.
    look.setGeometry ((float) knob.getWidth(), (float) knob.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
    // The sensitivity is the drag distance in pixels for the full range: a knob 100 pixels high
    // needs a drag of 130. The minimum of 1 covers a knob that has no height yet, since JUCE
    // requires a positive distance.
    knob.setMouseDragSensitivity (juce::jmax (1, (int) ((float) knob.getHeight() * 1.3f)));
}

void BandGUI::placeButton (juce::Button& button, LAFs::ButtonLAF& look, juce::Rectangle<float> design)
{
    const auto scale = DesignScale::forComponent (*this, processor.guiDesignHeight);
    button.setBounds (scale.toBounds (design));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void BandGUI::resized()
{
    // Knobs share one row and one size, so they pass only their x position; buttons differ in size
    // and height and pass a whole rectangle.
    placeButton (onButton, onLook, { 768.0f, 550.0f, 64.0f, 64.0f });
    placeKnob (frequencyKnob, frequencyLook, 30.0f);
    placeKnob (qKnob, qLook, 160.0f);
    placeKnob (gainKnob, gainLook, 290.0f);
    placeKnob (lowPassKnob, lowPassLook, 1438.0f);
    placeKnob (highPassKnob, highPassLook, 1250.0f);
    placeButton (listenButton, listenLook, { 1370.0f, 630.0f, 64.0f, 64.0f });
    placeKnob (thresholdKnob, thresholdLook, 450.0f);
    placeKnob (attackKnob, attackLook, 710.0f);
    placeKnob (releaseKnob, releaseLook, 840.0f);
    placeKnob (ratioKnob, ratioLook, 970.0f);
    placeKnob (kneeKnob, kneeLook, 1100.0f);
    placeButton (dynamicsButton, dynamicsLook, { 595.0f, 650.0f, 70.0f, 72.0f });
}

//==================================================================================================
void BandGUI::sliderValueChanged (juce::Slider* slider)
{
    // The knob that moved wins and the other gives way: a low pass moved to L puts the high pass
    // at L - sideChainGap. A distance of exactly the gap is allowed, so the corrected pair doesn't
    // trigger another push. A change of any other knob moves neither.
    if (highPassKnob.getValue() + sideChainGap > lowPassKnob.getValue())
    {
        if (slider == &lowPassKnob)
            highPassKnob.setValue (lowPassKnob.getValue() - sideChainGap, juce::sendNotification);
        else if (slider == &highPassKnob)
            lowPassKnob.setValue (highPassKnob.getValue() + sideChainGap, juce::sendNotification);
    }

    // Runs after the push above and so has the last word. A low pass dragged below its limit first
    // pushes the high pass down, then returns to the limit itself, while the high pass stays where
    // it was pushed. At most one limit is corrected per call. The asynchronous notification
    // reaches listeners only after this call has returned.
    if (lowPassKnob.getValue() < lowestLowPass)
        lowPassKnob.setValue (lowestLowPass, juce::sendNotificationAsync);
    else if (highPassKnob.getValue() > highestHighPass)
        highPassKnob.setValue (highestHighPass, juce::sendNotificationAsync);
}

//==================================================================================================
void BandGUI::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Centred horizontally over a third of the width: at 1500 pixels it runs from x = 500 to 1000.
    const juce::Rectangle<int> titleBox ((int) (w * 0.5f - w / 6.0f), (int) (h * 0.3f), (int) (w / 3.0f), (int) (h * 0.04f));

    g.setColour (juce::Colours::white);
    g.drawRect (titleBox, 1);
    // Sized from a knob rather than from the box, so the title scales with the controls;
    // drawFittedText squeezes or shortens text that is too wide.
    g.setFont (juce::Font ((float) frequencyKnob.getHeight() * 0.2f, juce::Font::plain));
    g.drawFittedText (title, titleBox, juce::Justification::centred, 1);

    // The captions are drawn in the white set above, as paintCaption sets only the font.
    paintCaption (g, onButton, "ON/OFF");
    paintCaption (g, frequencyKnob, "Frequency");
    paintCaption (g, qKnob, "Q");
    paintCaption (g, gainKnob, "Gain");
    paintCaption (g, lowPassKnob, "SC LPF");
    paintCaption (g, highPassKnob, "SC HPF");
    paintCaption (g, listenButton, "Listen");
    paintCaption (g, thresholdKnob, "Threshold");
    paintCaption (g, attackKnob, "Attack");
    paintCaption (g, releaseKnob, "Release");
    paintCaption (g, ratioKnob, "Ratio");
    paintCaption (g, kneeKnob, "Knee");
}

void BandGUI::paintCaption (juce::Graphics& g, const juce::Component& control, const juce::String& text) const
{
    const auto area = control.getBounds().toFloat();
    // The strip sits directly on top of the control and overhangs it by a fifth of its width on
    // both sides. A control at (200, 300) of 100 x 120 gets a strip at (180, 270) of 140 x 30,
    // ending at the control's top edge, with a font height of 30.
    const auto strip = juce::Rectangle<float> (area.getX() - 0.2f * area.getWidth(), area.getY() - 0.25f * area.getHeight(),
                                               1.4f * area.getWidth(), 0.25f * area.getHeight());

    g.setFont (juce::Font (area.getWidth() * 0.3f, juce::Font::plain));
    g.drawFittedText (text, strip.toNearestInt(), juce::Justification::centred, 1);
}
