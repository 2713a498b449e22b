/*
 * Assembles the front panel and keeps its looks in step with the processor. The constructor binds
 * controls to parameters through their names, restores the stored link state and then hooks up
 * looks. resized() places everything in design coordinates and rescales the images once. After
 * that, slider changes refresh the looks of the shelf and bias switches, while a 250 ms timer
 * polls the bypass state and passes pending change notices on to the host.
 */
#include "gui/MainGUI.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/DesignScale.h"
#include "gui/EmbeddedImages.h"
#include "gui/PanelControls.h"

namespace
{
// Gives a null image when the source is missing or the target size is empty, as it can be before
// the first layout.
juce::Image scaledToWidth (const juce::Image& image, int width, int height)
{
    return image.isValid() && width > 0 && height > 0 ? image.rescaled (width, height, juce::Graphics::highResamplingQuality) : juce::Image();
}

void setHitArea (MToggleButton& button, float x, float y, float w, float h)
{
    button.areaX = x;
    button.areaY = y;
    button.areaWidth = w;
    button.areaHeight = h;
}
} // namespace

// Most controls take a parameter ID as their name, and the attachment helpers look the parameter
// up by that name, so changing a name changes the binding. The meter getters capture this while
// members are still being built; they only use processor, which is declared first and so is
// already set.
MainGUI::MainGUI (PluginProcessor& p)
    : processor (p),
      bandPages { std::make_unique<BandGUI> (p, "Band 1", ids::bandFieldIds (1)), std::make_unique<BandGUI> (p, "Band 2", ids::bandFieldIds (2)),
                  std::make_unique<BandGUI> (p, "Band 3", ids::bandFieldIds (3)), std::make_unique<BandGUI> (p, "Band 4", ids::bandFieldIds (4)),
                  std::make_unique<BandGUI> (p, "Band 5", ids::bandFieldIds (5)) },
      bandSelector (ids::bandSelect),
      leftMeter (p, { peakGetter (false, 0), levelGetter (false, 0), peakGetter (true, 0), levelGetter (true, 0) }, 0),
      rightMeter (p, { peakGetter (false, 1), levelGetter (false, 1), peakGetter (true, 1), levelGetter (true, 1) }, 1),
      responseCurve (p),
      scaleSlider (ids::sourceGainRange),
      scaleUpArrow ({}),
      scaleDownArrow ({}),
      inputSlider (ids::inputGain),
      outputSlider (ids::outputGain),
      limiterMeter ({ [&p] { return p.getLimiterReductionDb(); }, [&p] { return p.getLimiterReductionDb(); }, [] { return 0.0f; } }),
      lowShelfOn (ids::lowShelfOn),
      lowShelfGain (ids::lowShelfGain),
      highShelfOn (ids::highShelfOn),
      highShelfGain (ids::highShelfGain),
      lowBiasOn (ids::lowBiasOn),
      lowBias (ids::lowBias),
      highBiasOn (ids::highBiasOn),
      highBias (ids::highBias),
      tapeMode (ids::tapeSwitch),
      tapeFormula (ids::tapeFormula),
      tapeSpeed (ids::tapeIps),
      shelfPosition (ids::shelfPosition),
      preLabel ({}),
      postLabel ({})
{
    // These two are plain toggle buttons built without a name, so they get their IDs here, before
    // the attachment lookup for infodump needs one.
    linkToggle.setName (ids::link);
    infoDumpSwitch.setName (ids::infoDump);
    // The timer's triggerClick relies on this: a click has to flip the state for the attached
    // parameter to change.
    infoDumpSwitch.setClickingTogglesState (true);
    infoDumpSwitch.setLookAndFeel (&infoDumpLook);
    bandSelector.setRange (1.0, 5.0, 1.0);
    bandSelector.setLookAndFeel (&bandSelectorLook);
    responseCurve.setBandSelector (&bandSelector);
    scaleSlider.setLookAndFeel (&scaleLook);

    auto& tree = processor.apvts;
    auto* undo = &processor.undoManager;
    // Binds a slider straight to its parameter and hands over the undo manager. An unknown name
    // leaves the attachment empty instead of dereferencing null.
    const auto sliderParameter = [&] (MSlider& slider, std::unique_ptr<juce::SliderParameterAttachment>& attachment)
    {
        if (auto* parameter = tree.getParameter (slider.getName()))
            attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, undo);
    };
    const auto slider = [&] (MSlider& control) { return std::make_unique<SliderAttachment> (tree, control.getName(), control); };
    const auto button = [&] (juce::Button& control) { return std::make_unique<ButtonAttachment> (tree, control.getName(), control); };

    infoDumpAttachment = button (infoDumpSwitch);
    sliderParameter (inputSlider, inputAttachment);
    sliderParameter (outputSlider, outputAttachment);
    sliderParameter (shelfPosition, shelfPositionAttachment);
    lowShelfOnAttachment = button (lowShelfOn);
    lowShelfGainAttachment = slider (lowShelfGain);
    highShelfOnAttachment = button (highShelfOn);
    highShelfGainAttachment = slider (highShelfGain);
    tapeSpeedAttachment = slider (tapeSpeed);
    tapeModeAttachment = slider (tapeMode);
    tapeFormulaAttachment = slider (tapeFormula);
    lowBiasOnAttachment = button (lowBiasOn);
    lowBiasAttachment = slider (lowBias);
    highBiasOnAttachment = button (highBiasOn);
    highBiasAttachment = slider (highBias);

    background = LAFs::embeddedImage ("main_background.png");
    bypassOverlay = LAFs::embeddedImage ("main_bypass_overlay.png");
    // Each meter gets the other's toggle, so a click on either one shows on both.
    leftMeter.setOtherToggle (&rightMeter.getToggle());
    rightMeter.setOtherToggle (&leftMeter.getToggle());
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
    addMouseListener (this, true);

    startTimer (0, refreshMs);
    // Runs one tick by hand so that the looks and the overlay flag are right without waiting 250
    // ms. The infodump attachment already exists at this point, in case a notice is pending.
    timerCallback (0);

    // The link is stored as the state plus one, as buttonClicked writes it: 1 is unlinked, 2 is
    // linked.
    const auto storedLink = (int) processor.getExtraValue (ids::link, ids::extraType);
    linkToggle.setToggleState (storedLink - 1 != 0, juce::dontSendNotification);
    attachButton (linkToggle, linkLook);
    // The toggle was set without a notification, so buttonClicked has not run and the linker must
    // be told here.
    inputOutputLinker.setLinked (linkToggle.getToggleState());

    attachSlider (inputSlider, inputLook);
    attachSlider (outputSlider, outputLook);
    attachSlider (shelfPosition, shelfPositionLook);
    shelfPositionLook.labelEnabled = false;
    attachButton (preLabel, labelLook);
    attachButton (postLabel, labelLook);

    attachSlider (lowShelfGain, lowShelfGainLook);
    // The area starts 30% in and, at 0.3 + 0.8, runs past the right edge, so a 120 pixel wide
    // button reacts from pixel 36 onwards. The high switches mirror this and leave out their right
    // quarter.
    setHitArea (lowShelfOn, 0.3f, 0.0f, 0.8f, 1.0f);
    attachButton (lowShelfOn, lowShelfOnLook);
    attachSlider (highShelfGain, highShelfGainLook);
    setHitArea (highShelfOn, 0.0f, 0.0f, 0.75f, 1.0f);
    attachButton (highShelfOn, highShelfOnLook);
    setHitArea (lowBiasOn, 0.3f, 0.0f, 0.8f, 1.0f);
    attachButton (lowBiasOn, lowBiasOnLook);
    attachSlider (lowBias, lowBiasLook);
    setHitArea (highBiasOn, 0.0f, 0.0f, 0.75f, 1.0f);
    attachButton (highBiasOn, highBiasOnLook);
    attachSlider (highBias, highBiasLook);
    attachSlider (tapeMode, tapeModeLook);
    attachSlider (tapeFormula, tapeFormulaLook);
    attachSlider (tapeSpeed, tapeSpeedLook);

    // Seeds the switch looks with the values the attachments have just loaded, rather than leaving
    // them until a slider first moves.
    updateSwitchLooks();
}

MainGUI::~MainGUI()
{
    removeMouseListener (this);

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);

    // These three were given looks but never added as children, so the loop above does not reach
    // them.
    for (auto* hidden : std::initializer_list<juce::Component*> { &infoDumpSwitch, &bandSelector, &scaleSlider })
        hidden->setLookAndFeel (nullptr);
}

// Each meter takes its own held peak. In mono the processor fills the right meter's from the left
// channel, so both show that channel without draining each other's peak between their ticks.
IOMeter::Getter MainGUI::peakGetter (bool isOutput, int channel)
{
    return [this, isOutput, channel] { return processor.takePeakLevel (isOutput, channel); };
}

IOMeter::Getter MainGUI::levelGetter (bool isOutput, int channel)
{
    return [this, isOutput, channel] { return processor.getMeterLevel (isOutput, channel); };
}

void MainGUI::attachSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    panelControls::attachRotary (*this, slider, look);
}

void MainGUI::attachButton (juce::Button& button, LAFs::ButtonLAF& look)
{
    panelControls::attachToggle (*this, button, look);
}

void MainGUI::placeComponent (float x, float y, float w, float h, juce::Component& component)
{
    component.setBounds (DesignScale::forComponent (*this, designHeight).toBounds ({ x, y, w, h }));
}

// Bounds are set before the geometry, because the look is given the slider's final pixel size. An
// image size of zero is passed on as zero and not scaled.
void MainGUI::placeSlider (float x, float y, float w, float h, juce::Slider& slider, LAFs::SliderLAF& look, float imageWidth,
                           float imageHeight, float centreXFraction, float centreYFraction)
{
    const auto scale = DesignScale::forComponent (*this, designHeight);
    slider.setBounds (scale.toBounds ({ x, y, w, h }));
    look.setGeometry ((float) slider.getWidth(), (float) slider.getHeight(), imageWidth > 0.0f ? scale.x (imageWidth) : 0.0f,
                      imageHeight > 0.0f ? scale.y (imageHeight) : 0.0f, centreXFraction, centreYFraction);

    // The drag distance for the full range follows the drawn height: 84 pixels give 67. The lower
    // limit of 1 covers a slider that has no height yet.
    if (&slider == &shelfPosition)
        slider.setMouseDragSensitivity (juce::jmax (1, (int) (0.8f * (float) slider.getHeight())));
}

void MainGUI::placeButton (float x, float y, float w, float h, juce::Button& button, LAFs::ButtonLAF& look)
{
    button.setBounds (DesignScale::forComponent (*this, designHeight).toBounds ({ x, y, w, h }));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void MainGUI::resized()
{
    placeComponent (392.0f, 50.0f, 404.0f, 203.0f, leftMeter);
    placeComponent (796.0f, 50.0f, 404.0f, 203.0f, rightMeter);
    placeSlider (481.0f, 277.0f, 160.0f, 230.0f, inputSlider, inputLook);
    placeSlider (939.0f, 277.0f, 160.0f, 230.0f, outputSlider, outputLook);
    placeButton (764.0f, 463.0f, 66.0f, 40.0f, linkToggle, linkLook);
    placeSlider (188.0f, 149.0f, 67.5f, 84.0f, shelfPosition, shelfPositionLook, 29.7f, 36.96f, 0.5f, 1.0f);
    placeButton (188.0f, 130.0f, 67.5f, 35.0f, preLabel, labelLook);
    placeButton (188.0f, 205.0f, 67.5f, 35.0f, postLabel, labelLook);
    placeButton (60.0f, 85.0f, 120.0f, 34.0f, lowShelfOn, lowShelfOnLook);
    placeSlider (101.0f, 140.0f, 93.0f, 130.0f, lowShelfGain, lowShelfGainLook);
    placeButton (255.0f, 85.0f, 120.0f, 34.0f, highShelfOn, highShelfOnLook);
    placeSlider (245.0f, 140.0f, 93.0f, 130.0f, highShelfGain, highShelfGainLook);
    placeButton (60.0f, 268.0f, 120.0f, 34.0f, lowBiasOn, lowBiasOnLook);
    placeSlider (101.0f, 322.0f, 93.0f, 130.0f, lowBias, lowBiasLook);
    placeButton (255.0f, 268.0f, 120.0f, 34.0f, highBiasOn, highBiasOnLook);
    placeSlider (245.0f, 322.0f, 93.0f, 130.0f, highBias, highBiasLook);
    placeSlider (734.0f, 273.0f, 118.0f, 190.0f, tapeMode, tapeModeLook);
    placeSlider (1266.0f, 139.0f, 205.0f, 101.0f, tapeFormula, tapeFormulaLook);
    placeSlider (1266.0f, 320.0f, 205.0f, 101.0f, tapeSpeed, tapeSpeedLook);
    // The height keeps the image's proportions: a 1600 by 500 image at width 800 becomes 250 high.
    // Multiplying before dividing preserves precision in integers, and jmax avoids a division by
    // zero when the image is missing. The overlay is stretched to the whole panel instead.
    scaledBackground = scaledToWidth (background, getWidth(), background.getHeight() * getWidth() / juce::jmax (1, background.getWidth()));
    scaledOverlay = scaledToWidth (bypassOverlay, getWidth(), getHeight());
    placeSlider (1325.0f, 300.0f, 93.0f, 128.0f, bandSelector, bandSelectorLook);
    placeComponent (290.0f, 60.0f, 960.0f, 400.0f, responseCurve);
    placeSlider (1250.0f, 60.0f, 70.0f, 400.0f, scaleSlider, scaleLook);
    placeComponent (1250.0f, 60.0f, 70.0f, 80.0f, scaleUpArrow);
    placeComponent (1250.0f, 370.0f, 70.0f, 80.0f, scaleDownArrow);
}

bool MainGUI::isShowingBypassOverlay() const
{
    return processor.bypassValue.load() != 0.0f;
}

void MainGUI::paint (juce::Graphics& g)
{
    g.drawImageAt (scaledBackground, 0, 0);

    if (isShowingBypassOverlay())
        g.drawImageAt (scaledOverlay, 0, 0);
}

void MainGUI::buttonClicked (juce::Button* button)
{
    if (button == &linkToggle)
    {
        const auto on = linkToggle.getToggleState();
        inputOutputLinker.setLinked (on);
        // The stored link is not a parameter change the host would notice, so the pending flag
        // below asks the next timer tick to flip infodump.
        processor.setExtraValue (on ? 2 : 1, ids::link, ids::extraType);
        processor.hostNotifyPending = true;
    }
    else if (button == &preLabel)
    {
        // Going through the slider lets its attachment write the parameter, just as a drag would.
        // PRE is 1 and POST is 0.
        shelfPosition.setValue (1.0, juce::sendNotificationSync);
    }
    else if (button == &postLabel)
    {
        shelfPosition.setValue (0.0, juce::sendNotificationSync);
    }
}

void MainGUI::updateSwitchLooks()
{
    lowShelfOnLook.setLinkedSliderValue (lowShelfGain);
    highShelfOnLook.setLinkedSliderValue (highShelfGain);
    lowBiasOnLook.setLinkedSliderValue (lowBias);
    highBiasOnLook.setLinkedSliderValue (highBias);
}

void MainGUI::sliderValueChanged (juce::Slider*)
{
    // Whichever slider moved, all four looks are refreshed.
    updateSwitchLooks();
}

void MainGUI::updateAlternateLooks()
{
    const auto tape = (int) tapeMode.getValue();
    const auto bypassed = (int) processor.bypassValue.load();
    // The speed and formula looks get the flag when the tape mode is nonzero or the plug-in is
    // bypassed; the mode switch and the buttons follow bypass alone. With mode 1 and no bypass,
    // only speed and formula get it.
    const auto tapeOut = tape != 0 || bypassed != 0;
    tapeSpeedLook.setLit (tapeOut);
    tapeFormulaLook.setLit (tapeOut);
    tapeModeLook.setLit (bypassed != 0);

    for (auto* look : { &linkLook, &lowShelfOnLook, &highShelfOnLook, &lowBiasOnLook, &highBiasOnLook })
        look->setLit (bypassed != 0 ? 1 : 0);
}

void MainGUI::timerCallback (int timerID)
{
    if (timerID != 0)
        return;

    if (processor.hostNotifyPending)
    {
        // Cleared before the click, so one request causes one flip. Several changes between two
        // ticks share a single flip, and a request made later waits for the next tick.
        processor.hostNotifyPending = false;
        infoDumpSwitch.triggerClick();
    }

    updateAlternateLooks();

    // The panel repaints only when the bypass state differs from what was last shown, not on each
    // tick.
    if (overlayShown != isShowingBypassOverlay())
    {
        overlayShown = ! overlayShown;
        repaint();
    }
}
