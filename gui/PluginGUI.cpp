/*
 * Stacks the deck, main panel and lower bar, shifting them as the deck and the bar are opened or
 * closed, and draws header, footer and the hiss dot around them. The two toggles are restored from
 * the state first, because the design height computed from them scales everything placed or
 * painted here. Slider changes keep the deck's speed area and the dot up to date. A timer polls
 * keys and mouse to dim knobs and to restore them, with the processor holding which are enabled.
 */
#include "gui/PluginGUI.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/DesignScale.h"
#include "gui/EmbeddedImages.h"
#include "gui/PanelControls.h"

namespace
{
// A stored switch: state + 1, 0 when nothing is stored.
bool storedSwitch (const juce::var& stored, bool whenMissing)
{
    // A stored 2 gives true and 1 gives false; 0 becomes -1 and selects the fallback.
    const auto state = (int) stored - 1;
    return state == -1 ? whenMissing : state != 0;
}

// Searches depth first, testing a child's own name before its descendants. With duplicate names
// the first one met wins, and null means no match.
juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;

        if (auto* found = findNamed (*child, name))
            return found;
    }

    return nullptr;
}

// The strip at the panel's width, its height in proportion (integer arithmetic).
juce::Image scaledToWidth (const juce::Image& image, int width)
{
    if (! image.isValid() || width <= 0)
        return {};

    // An image of 1568 x 50 becomes 784 x 25 at width 784. The division rounds down, so a very
    // flat strip could reach height 0; jmax keeps one row.
    return image.rescaled (width, juce::jmax (1, image.getHeight() * width / image.getWidth()), juce::Graphics::highResamplingQuality);
}

void setKnobEnabled (juce::Component& knob, bool enabled)
{
    knob.setAlpha (enabled ? 1.0f : 0.5f);
    knob.setEnabled (enabled);
    knob.repaint();
}
} // namespace

PluginGUI::PluginGUI (PluginProcessor& p)
    : processor (p),
      deckPanel (p),
      mainPanel (p),
      lowerBar (p),
      hissSlider (ids::hiss)
{
    if (auto* parameter = processor.apvts.getParameter (ids::hiss))
        hissAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, hissSlider, &processor.undoManager);

    hissDot = LAFs::embeddedImage ("hiss_dot.png");
    header = LAFs::embeddedImage ("editor_header.png");
    footer = LAFs::embeddedImage ("editor_footer.png");

    addAndMakeVisible (deckPanel);
    addAndMakeVisible (mainPanel);
    addAndMakeVisible (lowerBar);
    addMouseListener (this, true);

    startTimer (knobDisableTimer, knobDisableMs);
    // Runs the first pass without waiting for the timer. The hiss slider is attached further down
    // and is not a child yet, so its lookup finds nothing and the pair methods have to accept
    // null.
    timerCallback (knobDisableTimer);

    expandFxToggle.setToggleState (storedSwitch (processor.getExtraValue (ids::expandFx, ids::extraType), true), juce::dontSendNotification);
    lowBarToggle.setToggleState (storedSwitch (processor.getExtraValue (ids::expandLowerBar, ids::extraType), false),
                                 juce::dontSendNotification);
    // The editor sizes its window from this value after its content is built, so it has to be set
    // by the end of this constructor.
    processor.guiDesignHeight = designHeightFor (expandFxToggle.getToggleState(), lowBarToggle.getToggleState());

    attachButton (expandFxToggle, expandFxLook);
    attachButton (lowBarToggle, lowBarLook);
    attachSlider (hissSlider, hissLook);

    // The deck's click areas drive the main panel's tape switches; its speed area starts in step.
    deckPanel.setSpeedSwitch (&mainPanel.tapeSpeed);
    mainPanel.tapeSpeed.addListener (this);
    // Called by hand because adding a listener does not report the current value; without it the
    // speed area would wait for the first change.
    sliderValueChanged (&mainPanel.tapeSpeed);
    deckPanel.setModeSwitch (&mainPanel.tapeMode);
}

PluginGUI::~PluginGUI()
{
    removeMouseListener (this);
    mainPanel.tapeSpeed.removeListener (this);

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

// Height of the layout at the design width: 787 with both panels open. A closed deck takes its
// whole height away, but a hidden lower bar leaves the footer in its place, so just the difference
// between the two is subtracted.
float PluginGUI::designHeightFor (bool deckExpanded, bool lowerBarShown)
{
    return 787.0f - (deckExpanded ? 0.0f : deckDesignHeight) - (lowerBarShown ? 0.0f : lowerBarDesignHeight - footerDesignHeight);
}

void PluginGUI::attachButton (juce::Button& button, LAFs::ButtonLAF& look)
{
    panelControls::attachToggle (*this, button, look);
}

void PluginGUI::attachSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    panelControls::attachRotary (*this, slider, look);
}

void PluginGUI::resized()
{
    const auto scale = DesignScale::forComponent (*this, processor.guiDesignHeight);
    // Everything below the deck moves down by 660 units when it is open: the main panel starts at
    // 712 instead of 52. With both panels open the lower bar ends at 560 + 660 + 354 = 1574, twice
    // the design height of 787.
    const auto fx = isDeckExpanded() ? 1.0f : 0.0f;
    const auto w = (float) getWidth(), h = (float) getHeight();

    deckPanel.setVisible (isDeckExpanded());
    deckPanel.setBounds (scale.toBounds ({ 0.0f, 50.0f, 1568.0f, 660.0f }));
    lowerBar.setVisible (isLowerBarShown());
    lowerBar.setBounds (scale.toBounds ({ 0.0f, 560.0f + 660.0f * fx, 1568.0f, 354.0f }));
    mainPanel.setBounds (scale.toBounds ({ 0.0f, 52.0f + 660.0f * fx, 1568.0f, 510.0f }));
    hissSlider.setBounds (scale.toBounds ({ 1212.5f, 516.0f + 660.0f * fx, 93.0f, 70.0f }));
    hissLook.setGeometry ((float) hissSlider.getWidth(), (float) hissSlider.getHeight(), scale.x (34.0f), scale.y (34.0f), 0.5f, 0.0f);

    // The toggles are sized from real pixels and read the main panel's bounds, so those must be
    // set first. At width 784 a toggle is 19 x 15 pixels at x = 388.
    const auto toggleWidth = (int) (0.025f * w);
    const auto toggleHeight = (int) (0.025f * w * 0.79f);
    const auto toggleX = (int) (0.495f * (float) mainPanel.getWidth());
    expandFxToggle.setBounds (toggleX, (int) ((float) mainPanel.getY() + 0.004f * (float) mainPanel.getWidth()), toggleWidth, toggleHeight);
    lowBarToggle.setBounds (toggleX, (int) (h - 1.1f * (0.025f * w * 0.79f)), toggleWidth, toggleHeight);

    for (auto* look : { &expandFxLook, &lowBarLook })
        look->setGeometry ((float) toggleWidth, (float) toggleHeight, 0.0f, 0.0f, 0.0f, 0.0f);

    // Scaled once per resize, so paint can draw the strips without resampling them each time.
    scaledHeader = scaledToWidth (header, getWidth());
    scaledFooter = scaledToWidth (footer, getWidth());
}

void PluginGUI::paint (juce::Graphics& g)
{
    g.drawImageAt (scaledHeader, 0, 0);

    if (! isLowerBarShown())
        g.drawImageAt (scaledFooter, 0, (int) ((float) getHeight() - footerDesignHeight * (float) getHeight() / processor.guiDesignHeight));
}

// Shared by drawing and repainting, so the area invalidated is the area the dot covers.
juce::Rectangle<float> PluginGUI::hissDotDesignArea() const
{
    return { 1244.0f, 502.0f + 660.0f * (isDeckExpanded() ? 1.0f : 0.0f), 30.0f, 13.0f };
}

// The dot lies within the main panel's area, so drawn in paint it would be hidden beneath that
// child. It appears while hiss is above zero.
void PluginGUI::paintOverChildren (juce::Graphics& g)
{
    if (hissSlider.getValue() <= 0.0)
        return;

    hissDotArea = DesignScale::forComponent (*this, processor.guiDesignHeight).toPixels (hissDotDesignArea());

    if (hissDot.isValid())
        g.drawImage (hissDot, hissDotArea, juce::RectanglePlacement::stretchToFit);
}

void PluginGUI::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &hissSlider)
    {
        // Rounded outwards to whole pixels, so the dot's partly covered edges are refreshed too.
        repaint (DesignScale::forComponent (*this, processor.guiDesignHeight).toPixels (hissDotDesignArea()).getSmallestIntegerContainer());
    }
    else if (slider == &mainPanel.tapeSpeed)
    {
        deckPanel.getSpeedArea().setToggleState (mainPanel.tapeSpeed.getValue() == 0.0, juce::sendNotification);
        repaint();
    }
}

// In the order they are visited.
const std::array<juce::String, 13>& PluginGUI::dimmableKnobs()
{
    static const std::array<juce::String, 13> names { ids::wow,          ids::flutter,      ids::loFiRange,  ids::delayHighPass,
                                                      ids::delayLowPass, ids::delayFeedback, ids::delayOffset, ids::delayBlend,
                                                      ids::lowShelfGain, ids::highShelfGain, ids::lowBias,    ids::highBias,
                                                      ids::hiss };
    return names;
}

juce::Component* PluginGUI::findControl (const juce::String& name)
{
    return findNamed (*this, name);
}

// Dims both when Ctrl and Alt are held over either one. Once both are disabled it returns early,
// so holding the keys does not repeat the work on each tick.
void PluginGUI::dimControlPairUnderMouse (juce::Component* a, juce::Component* b)
{
    const auto mods = heldModifiers();

    if (a == nullptr || b == nullptr || ! mods.isCtrlDown() || ! mods.isAltDown())
        return;

    if (! isMouseOverControl (*a) && ! isMouseOverControl (*b))
        return;

    if (! processor.isControlEnabled (a->getName()) && ! processor.isControlEnabled (b->getName()))
        return;

    processor.setControlEnabled (a->getName(), 0);
    processor.setControlEnabled (b->getName(), 0);
    setKnobEnabled (*a, false);
    setKnobEnabled (*b, false);
}

// Needs both keys released: with just one still held, neither this nor the dimming acts and the
// knobs stay as they are. The mouse position plays no part, so dimmed knobs come back wherever the
// pointer is.
void PluginGUI::restoreControlPair (juce::Component* a, juce::Component* b)
{
    const auto mods = heldModifiers();

    if (a == nullptr || b == nullptr || mods.isCtrlDown() || mods.isAltDown())
        return;

    if (processor.isControlEnabled (a->getName()) && processor.isControlEnabled (b->getName()))
        return;

    processor.setControlEnabled (a->getName(), 1);
    processor.setControlEnabled (b->getName(), 1);
    setKnobEnabled (*a, true);
    setKnobEnabled (*b, true);
}

void PluginGUI::timerCallback (int timerID)
{
    if (timerID != knobDisableTimer)
        return;

    juce::Array<juce::Component*> knobs;

    // Looked up afresh on each tick, so no pointer to a knob is kept between ticks. A name without
    // a control adds null, which the pair methods skip.
    for (const auto& name : dimmableKnobs())
        knobs.add (findControl (name));

    // Each knob is passed as both halves of its pair, so it is dimmed and restored on its own.
    for (auto* knob : knobs)
        dimControlPairUnderMouse (knob, knob);

    for (auto* knob : knobs)
        restoreControlPair (knob, knob);
}
