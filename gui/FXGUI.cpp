/*
 * Draws the tape deck with its lit lamps and turns clicks on four areas into changes of controls
 * that belong to other panels. Positions are given in design units and converted to pixels in
 * resized and paint. A timer repaints the lamp areas, and paint then reads the processor's current
 * values to decide which lamps to draw. Clicks write only to the controls handed in through the
 * setters, not to the processor.
 */
#include "gui/FXGUI.h"

#include "core/PluginProcessor.h"
#include "gui/DesignScale.h"
#include "gui/EmbeddedImages.h"

namespace
{
constexpr float deckDesignHeight = 330.0f;
constexpr int lampTimer = 0;

// A lamp's picture and its place in design units. The table below is indexed by FXGUI::Lamp, so
// its rows and the enum must keep the same order.
struct LampPlace
{
    const char* imageName;
    juce::Rectangle<float> design;
};

// In the order the lamps are painted.
const LampPlace lampPlaces[FXGUI::lampCount] = {
    { "deck_lamp_power.png", { 211.0f, 521.0f, 136.0f, 75.0f } },
    { "deck_lamp_30ips.png", { 339.0f, 520.0f, 99.0f, 42.0f } },
    { "deck_lamp_load.png", { 1132.0f, 521.0f, 91.0f, 41.0f } },
    { "deck_lamp_pre.png", { 431.0f, 559.0f, 87.0f, 37.0f } },
    { "deck_lamp_play.png", { 1227.0f, 559.0f, 109.0f, 37.0f } },
    { "deck_lamp_record.png", { 1029.0f, 559.0f, 109.0f, 37.0f } },
    { "deck_lamp_stop.png", { 1135.0f, 559.0f, 94.0f, 37.0f } },
    { "deck_lamp_sync.png", { 434.0f, 522.0f, 90.0f, 42.0f } },
};
} // namespace

FXGUI::FXGUI (PluginProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow),
      pluginProcessor (processorToShow),
      animation (processorToShow)
{
    // First child, so the click areas added later lie above it.
    addAndMakeVisible (animation);

    deckImage = LAFs::embeddedImage ("deck.png");

    for (size_t i = 0; i < lampImages.size(); ++i)
        lampImages[i] = LAFs::embeddedImage (lampPlaces[i].imageName);

    // The lamp state is polled four times a second.
    startTimer (lampTimer, 250);

    attachButton (powerArea, powerLook);
    attachButton (speedArea, speedLook);
    attachButton (preArea, preLook);
    attachButton (syncArea, syncLook);
}

FXGUI::~FXGUI()
{
    // The looks are members too, so the areas let go of them before any member is destroyed.
    for (auto* area : { &powerArea, &speedArea, &preArea, &syncArea })
        area->setLookAndFeel (nullptr);
}

void FXGUI::setBypassButton (juce::Button* editorBypass)
{
    bypassButton = editorBypass;
}

void FXGUI::setSpeedSwitch (juce::Slider* tapeSpeedSwitch)
{
    speedSwitch = tapeSpeedSwitch;
}

void FXGUI::setModeSwitch (juce::Slider* tapeModeSwitch)
{
    modeSwitch = tapeModeSwitch;
}

void FXGUI::attachButton (juce::ToggleButton& area, LAFs::ButtonLAF& look)
{
    area.setLookAndFeel (&look);
    addAndMakeVisible (area);
    area.addListener (this);
}

// The look is given the area's size in pixels, so this has to run again whenever the panel changes
// size.
void FXGUI::placeButton (float x, float y, float w, float h, juce::ToggleButton& area, LAFs::ButtonLAF& look)
{
    area.setBounds (DesignScale::forComponent (*this, deckDesignHeight).toBounds ({ x, y, w, h }));
    look.setGeometry ((float) area.getWidth(), (float) area.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void FXGUI::resized()
{
    animation.setBounds (getLocalBounds());
    placeButton (220.0f, 520.0f, 120.0f, 80.0f, powerArea, powerLook);
    placeButton (350.0f, 520.0f, 70.0f, 40.0f, speedArea, speedLook);
    placeButton (440.0f, 520.0f, 70.0f, 40.0f, syncArea, syncLook);
    placeButton (440.0f, 560.0f, 70.0f, 40.0f, preArea, preLook);
}

// Each area's toggle has already flipped. The owners keep POWER and 30 IPS in step with what they
// drive, so the value written here comes straight back as a state the area already has.
void FXGUI::buttonClicked (juce::Button* button)
{
    if (button == &powerArea)
    {
        // POWER is the inverse of bypass: switching the area on sets the bypass button to off.
        if (bypassButton != nullptr)
            bypassButton->setToggleState (! powerArea.getToggleState(), juce::sendNotification);
    }
    else if (button == &speedArea)
    {
        if (speedSwitch != nullptr)
            speedSwitch->setValue (speedArea.getToggleState() ? 0.0 : 1.0, juce::sendNotificationSync);
    }
    else if (button == &syncArea || button == &preArea)
    {
        // SYNC and PRE write a fixed value whatever their own toggle state, so a second click on
        // PRE leaves the switch at 1.
        if (modeSwitch != nullptr)
            modeSwitch->setValue (button == &preArea ? 1.0 : 0.0, juce::sendNotificationSync);
    }
}

bool FXGUI::isLampLit (int lamp) const
{
    // Bypass darkens every lamp, POWER included.
    if (pluginProcessor.bypassValue.load() != 0.0f)
        return false;

    const auto thru = pluginProcessor.tapeSwitchValue.load();
    const auto playing = pluginProcessor.isPlaying.load();

    // With bypass off, thru at 0, ipsValue at 1 and the transport stopped, POWER, 30 IPS, STOP and
    // SYNC are lit and the other four are dark.
    switch (lamp)
    {
        case powerLamp:  return true;
        case speedLamp:  return pluginProcessor.ipsValue.load() == 1.0f && thru == 0.0f;
        case loadLamp:
        case preLamp:    return thru == 1.0f;
        case playLamp:
        case recordLamp: return playing;
        case stopLamp:   return ! playing;
        case syncLamp:   return thru == 0.0f;
        default:         return false;
    }
}

void FXGUI::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    {
        // The saved state confines the excluded areas to the deck picture; the lamps below are
        // drawn without them.
        juce::Graphics::ScopedSaveState state (g);

        for (const auto& covered : animation.getCoveredArea())
            g.excludeClipRegion (covered);

        // The picture's height follows from the width alone: 784 pixels wide gives 660 * 784 /
        // 1568 = 330. Multiplying first keeps the integer division from losing the ratio.
        TapeFXAnimation::drawPicture (g, deckImage, juce::Rectangle<int> (0, 0, width, 660 * width / 1568).toFloat());
    }

    const auto scale = DesignScale::forComponent (*this, deckDesignHeight);

    for (int lamp = 0; lamp < lampCount; ++lamp)
    {
        // Stored for dark lamps too, because timerCallback needs the area of a lamp before it
        // lights up.
        lampAreas[(size_t) lamp] = scale.toPixels (lampPlaces[lamp].design);

        if (isLampLit (lamp))
            TapeFXAnimation::drawPicture (g, lampImages[(size_t) lamp], lampAreas[(size_t) lamp]);
    }
}

void FXGUI::timerCallback (int timerID)
{
    if (timerID != lampTimer)
        return;

    // All areas are repainted, lit or not, so that a lamp that has just gone out is painted over.
    // Before the first paint they are empty.
    for (const auto& area : lampAreas)
        repaint (area.toNearestInt());
}
