/*
 * Builds the lower bar, binds its controls to the processor's parameters and keeps its lamps and
 * veil in step with the tape and bypass values. Binding goes by component name, which doubles as
 * the parameter ID. Clicks update the looks that depend on a switch straight away, while two
 * timers poll the processor: one reapplies the lamp rule, the other moves the veil by a step.
 * Layout runs from resized, which converts design units to pixels.
 */
#include "gui/BarGUI.h"

#include "gui/DesignScale.h"
#include "gui/EmbeddedImages.h"
#include "gui/PanelControls.h"

namespace
{
constexpr int lampPeriodMs = 200;
// At 25 ms a tick, the eight steps of a full fade take 200 ms.
constexpr int veilPeriodMs = 25;
} // namespace

BarGUI::BarGUI (PluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    auto& tree = processor.apvts;

    for (auto* button : { &modulationSwitch, &flange, &loFiSwitch, &delaySwitch })
        buttonAttachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, button->getName(), *button));

    // A slider whose name matches no parameter is skipped and stays unbound.
    for (auto* slider : { &modeLever, &wow, &flutter, &loFiRange, &delayFeedback, &delayOffset, &delayBlend, &delayRate,
                          &delayLowPass, &delayHighPass })
        if (auto* parameter = tree.getParameter (slider->getName()))
            sliderAttachments.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, *slider, &processor.undoManager));

    background = LAFs::embeddedImage ("lower_bar_background.png");

    // The attachments above have already put the parameter values into the switches, so the
    // simulated click gives the flange its starting look from the real state.
    attachButton (modulationSwitch, modulationSwitchLaf, true);
    attachSlider (modeLever, modeLeverLaf);
    modeLeverLaf.labelEnabled = false;
    attachButton (fastArea, fastAreaLaf);
    attachButton (slowArea, slowAreaLaf);
    attachSlider (flutter, flutterLaf);
    attachSlider (wow, wowLaf);
    attachButton (flange, flangeLaf);
    loFiSwitch.areaWidth = 0.6f;
    attachButton (loFiSwitch, loFiSwitchLaf);
    attachSlider (loFiRange, loFiRangeLaf);
    delayRate.hitMode = MSlider::rectangle;
    delayRate.rectangleX = 0.0f;
    delayRate.rectangleY = 0.0f;
    delayRate.rectangleWidth = 0.35f;
    delayRate.rectangleHeight = 1.0f;
    attachSlider (delayRate, delayRateLaf);
    attachSlider (delayFeedback, delayFeedbackLaf);
    attachSlider (delayOffset, delayOffsetLaf);
    attachSlider (delayBlend, delayBlendLaf);
    attachSlider (delayLowPass, delayLowPassLaf);
    attachSlider (delayHighPass, delayHighPassLaf);
    attachButton (delaySwitch, delaySwitchLaf, true);

    startTimer (lampTimer, lampPeriodMs);
    startTimer (veilTimer, veilPeriodMs);

    applyLampRule();
    stepVeil();
    // Jumps to the end of the fade: an editor opened with the switch value at 1 starts fully
    // veiled, any other value starts clear.
    veilSteps = processor.tapeSwitchValue.load() == 1.0f ? fullVeilSteps : 0;
}

BarGUI::~BarGUI()
{
    // Attachments hold references to the controls, so they go first; then each child drops its
    // look before the looks are destroyed.
    buttonAttachments.clear();
    sliderAttachments.clear();

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void BarGUI::attachButton (juce::Button& button, LAFs::ButtonLAF& look, bool clickNow)
{
    panelControls::attachToggle (*this, button, look);

    if (clickNow)
        buttonClicked (&button);
}

void BarGUI::attachSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    panelControls::attachRotary (*this, slider, look);
}

void BarGUI::placeButton (juce::Rectangle<float> design, juce::Button& button, LAFs::ButtonLAF& look)
{
    // On a 784 by 177 panel design values are halved, so the lo-fi switch at 138, 48, 200, 35
    // lands at 69, 24 and is 100 by 17 pixels, the 17.5 being truncated. The zeros tell the look
    // to fill that box and centre the image in it.
    button.setBounds (DesignScale::forComponent (*this, designHeight).toBounds (design));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void BarGUI::placeSlider (const SliderPlacement& placement, juce::Slider& slider, LAFs::SliderLAF& look, float dragFactor)
{
    const auto scale = DesignScale::forComponent (*this, designHeight);
    slider.setBounds (scale.toBounds (placement.design));
    look.setGeometry ((float) slider.getWidth(), (float) slider.getHeight(), scale.x (placement.imageWidth),
                      scale.y (placement.imageHeight), placement.centreX, placement.centreY);
    // Drag sensitivity is the pixel travel for the full range: a 70-pixel-high slider with factor
    // 2 needs 140 pixels. The floor of 1 covers a panel that has no height yet.
    slider.setMouseDragSensitivity (juce::jmax (1, (int) ((float) slider.getHeight() * dragFactor)));
}

void BarGUI::resized()
{
    placeButton ({ 138.0f, 48.0f, 200.0f, 35.0f }, loFiSwitch, loFiSwitchLaf);
    placeSlider ({ { 148.0f, 155.0f, 90.0f, 140.0f } }, loFiRange, loFiRangeLaf);
    placeButton ({ 407.0f, 48.0f, 200.0f, 35.0f }, modulationSwitch, modulationSwitchLaf);
    placeSlider ({ { 545.0f, 167.0f, 67.5f, 84.0f }, 29.7f, 36.96f, 0.5f, 1.0f }, modeLever, modeLeverLaf, 0.8f);
    placeButton ({ 540.0f, 155.0f, 67.5f, 33.0f }, slowArea, slowAreaLaf);
    placeButton ({ 540.0f, 218.0f, 67.5f, 33.0f }, fastArea, fastAreaLaf);
    placeSlider ({ { 440.0f, 155.0f, 90.0f, 140.0f } }, wow, wowLaf);
    placeSlider ({ { 615.0f, 155.0f, 90.0f, 140.0f } }, flutter, flutterLaf);
    placeButton ({ 292.0f, 150.0f, 102.0f, 102.0f }, flange, flangeLaf);
    placeButton ({ 1054.0f, 48.0f, 200.0f, 35.0f }, delaySwitch, delaySwitchLaf);
    placeSlider ({ { 877.0f, 155.0f, 89.0f, 140.0f } }, delayFeedback, delayFeedbackLaf);
    placeSlider ({ { 1034.0f, 155.0f, 89.0f, 140.0f } }, delayOffset, delayOffsetLaf);
    placeSlider ({ { 1189.0f, 155.0f, 91.0f, 140.0f } }, delayBlend, delayBlendLaf);
    placeSlider ({ { 1345.0f, 148.0f, 228.0f, 120.0f } }, delayRate, delayRateLaf);
    placeSlider ({ { 834.0f, 48.0f, 120.0f, 70.0f }, 34.0f, 34.0f, 0.5f }, delayHighPass, delayHighPassLaf);
    placeSlider ({ { 1339.0f, 48.0f, 120.0f, 70.0f }, 34.0f, 34.0f, 0.5f }, delayLowPass, delayLowPassLaf);
}

bool BarGUI::isTapeOn() const
{
    return processor.tapeSwitchValue.load() == 0.0f;
}

bool BarGUI::isDark() const
{
    return (int) processor.tapeSwitchValue.load() != 0 || (int) processor.bypassValue.load() != 0;
}

void BarGUI::applyLampRule()
{
    const auto dark = isDark() ? 1 : 0;

    for (auto* look : { &loFiSwitchLaf, &modulationSwitchLaf, &delaySwitchLaf })
        look->setLit (dark);

    // With modulation off, the flange keeps the look buttonClicked gave it; otherwise this
    // periodic rule would light it again. The delay rate follows the delay switch likewise.
    if (modulationSwitch.getToggleState())
        flangeLaf.setLit (dark);

    if (delaySwitch.getToggleState())
        delayRateLaf.setLit (dark != 0);
}

void BarGUI::buttonClicked (juce::Button* button)
{
    if (button == &delaySwitch)
    {
        delayRateLaf.setLit (! delaySwitch.getToggleState() && isTapeOn());
        repaint();
    }
    else if (button == &modulationSwitch)
    {
        // With the tape on, switching modulation off passes 1 and darkens the flange, and
        // switching it on passes 0 and restores its normal looks.
        flangeLaf.setLit (! modulationSwitch.getToggleState() && isTapeOn() ? 1 : 0);
        repaint();
    }
    else if (button == &fastArea || button == &slowArea)
    {
        // The synchronous notification lets the lever's attachment hear the change and write it to
        // the parameter.
        modeLever.setValue (button == &slowArea ? 1.0 : 0.0, juce::sendNotificationSync);
    }
}

// The veil moves in whole steps, so it always takes the same eight ticks between clear and full.
void BarGUI::stepVeil()
{
    const auto tapeSwitch = processor.tapeSwitchValue.load();
    // Only exactly 1 and exactly 0 set a target; any other value makes the target the current
    // step, which freezes the fade where it is.
    const auto target = tapeSwitch == 1.0f ? fullVeilSteps : tapeSwitch == 0.0f ? 0 : veilSteps;

    if (target == veilSteps)
        return;

    veilSteps += target > veilSteps ? 1 : -1;
    repaint();
}

void BarGUI::timerCallback (int timerID)
{
    if (timerID == lampTimer)
        applyLampRule();
    else if (timerID == veilTimer)
        stepVeil();
}

void BarGUI::paint (juce::Graphics& g)
{
    if (! background.isValid())
        return;

    const auto width = (float) getWidth();
    g.drawImage (background, { 0.0f, 0.0f, width, width * (float) background.getHeight() / (float) background.getWidth() },
                 juce::RectanglePlacement::stretchToFit);
}

void BarGUI::paintOverChildren (juce::Graphics& g)
{
    if (veilSteps == 0)
        return;

    const auto width = (float) getWidth();
    g.setColour (juce::Colours::black.withAlpha (getVeilOpacity()));
    // Drawn over the controls, the veil dims them but takes no mouse input, so they still work
    // beneath it. It leaves 5% free at each side and the lowest 12%.
    g.fillRect (juce::Rectangle<float> (0.05f * width, 0.0f, 0.9f * width, 0.88f * (float) getHeight()));
}
