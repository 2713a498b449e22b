/*
 * Lays out the top bar over the panel content and keeps window size, A/B slots and settings menu
 * in step with the processor. Layout hangs on the design height held in the processor: content
 * sets it while being constructed, and size limits, aspect ratio and control positions are derived
 * from it, so it must be current before setUpWindowSize runs. Clicks arrive in buttonClicked; a
 * panel toggle stores its state and leaves the resize to the transition's action,
 * applyPanelLayout. The about box is requested by menu or mouse through a flag, and the timer does
 * the actual switching.
 */
#include "gui/PluginEditor.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/DesignScale.h"
#include "gui/FallbackTypeface.h"
#include "gui/PanelControls.h"

#include <K407Resources.h>

#include <limits>

namespace
{
// Timer intervals of the repaint series that follows a layout change. Each tick restarts the timer
// 1 ms slower, up to and including the tick at 125, so the ticks come at 100, 101 and so on to 126
// ms: 27 repaints in about three seconds.
constexpr int repaintSeriesStartMs = 100;
constexpr int repaintSeriesLastMs = 125;

// Decoded once and shared by every editor of the process; characters the embedded face lacks come
// from the system's faces.
juce::Typeface::Ptr embeddedTypeface()
{
    static const juce::Typeface::Ptr typeface = new FallbackTypeface (
        juce::Typeface::createSystemTypefaceFor (K407Resources::DejaVuSans_ttf, (size_t) K407Resources::DejaVuSans_ttfSize),
        findSystemFaceFor);
    return typeface;
}

// Reads a stored size, with 0 standing for nothing usable. Missing, negative, infinite and too
// large values all give 0, and the range is tested before the cast because converting an
// out-of-range double to int is undefined. A fraction is cut off: 1180.5 gives 1180.
int storedInteger (const juce::var& value)
{
    const auto number = (double) value;
    return std::isfinite (number) && number > 0.0 && number < (double) std::numeric_limits<int>::max() ? (int) number : 0;
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      content (p),
      aboutBox (p),
      widener (ids::widener),
      presetBar (p),
      mixDisplay (ids::mix)
{
    showSettingsMenu = [this]
    {
        // The menu returns at once and reports its choice later, when the editor may already be
        // deleted. The safe pointer turns null in that case and the result is dropped.
        settingsMenu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                    [safe = juce::Component::SafePointer<PluginEditor> (this)] (int id)
                                    {
                                        if (safe != nullptr)
                                            safe->handleSettingsMenuResult (id);
                                    });
    };

    // getControlParameterIndex finds a control's parameter by its component name, so these names
    // have to be the parameter ids.
    bypassButton.setName (ids::bypass);
    polarityButton.setName (ids::polarity);
    hissDimButton.setName (ids::hissDim);

    auto& tree = processor.apvts;
    polarityAttachment = std::make_unique<ButtonAttachment> (tree, ids::polarity, polarityButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (tree, ids::bypass, bypassButton);
    hissDimAttachment = std::make_unique<ButtonAttachment> (tree, ids::hissDim, hissDimButton);

    // The attachment takes the parameter by reference, so a missing one has to be ruled out first.
    // Going through the undo manager makes widener moves undoable.
    if (auto* parameter = tree.getParameter (ids::widener))
        widenerAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, widener, &processor.undoManager);

    // Every text of the editor is drawn in the embedded face; fonts already resolved are forgotten.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (embeddedTypeface());
    editorLook.setDefaultSansSerifTypeface (embeddedTypeface());
    juce::Typeface::clearTypefaceCache();
    setLookAndFeel (&editorLook);

    content.expandFxToggle.addListener (this);
    content.lowBarToggle.addListener (this);
    setUpWindowSize();
    attachButton (settingsButton, settingsLook);
    addChildComponent (aboutBox);

    startTimer (aboutTimer, 100);
    startTimer (presetTimer, 50);
    content.deckPanel.setBypassButton (&bypassButton);

    // The click is run once by hand, after the attachment has set the button from the parameter,
    // so that the deck's power area starts out as the opposite of bypass.
    attachButton (bypassButton, bypassLook, true);
    attachButton (polarityButton, polarityLook);
    attachButton (hissDimButton, hissDimLook);
    attachSlider (widener, widenerLook);
    addAndMakeVisible (presetBar);
    attachButton (compareButton, compareLook);
    attachButton (copyButton, copyLook);

    // Set without notification: a click here would run switchCompareSlot and overwrite a slot
    // although the user has not switched.
    compareButton.setToggleState (processor.compareSlotBActive != 0, juce::dontSendNotification);
    copyLook.setCompareImage (processor.compareSlotBActive != 0);

    attachSlider (mixDisplay, mixLook);
    attachButton (saveSizeButton, saveSizeLook);

    processor.setExtraValue ("1.0.2", ids::version, ids::extraType);
    // Listening to nested children as well lets mouseDown see a click on a child component, which
    // is how a click on the about box itself closes it.
    addMouseListener (this, true);
    // Has to come after the attach calls, which make their controls visible; this hides the
    // widener again when the main input bus has fewer than two channels.
    setControlsVisible (true);
}

PluginEditor::~PluginEditor()
{
    removeMouseListener (this);
    content.expandFxToggle.removeListener (this);
    content.lowBarToggle.removeListener (this);

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);

    // editorLook is a member and is destroyed before the component base class that refers to it,
    // so the reference is dropped here.
    setLookAndFeel (nullptr);
}

// With clickNow the button's handler runs once straight away, to bring whatever depends on its
// state into line.
void PluginEditor::attachButton (juce::Button& button, LAFs::ButtonLAF& look, bool clickNow)
{
    panelControls::attachToggle (*this, button, look);

    if (clickNow)
        buttonClicked (&button);
}

void PluginEditor::attachSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    panelControls::attachRotary (*this, slider, look);
}

void PluginEditor::placeButton (float x, float y, float w, float h, juce::Button& button, LAFs::ButtonLAF& look)
{
    // The rectangle is in layout units, 1568 across the window, which is twice designWidth. The
    // look is then given the pixel size the button really got, after rounding, so drawing and
    // bounds agree.
    button.setBounds (DesignScale::forComponent (*this, processor.guiDesignHeight).toBounds ({ x, y, w, h }));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void PluginEditor::placeSlider (float x, float y, float w, float h, juce::Slider& slider, LAFs::SliderLAF& look)
{
    slider.setBounds (DesignScale::forComponent (*this, processor.guiDesignHeight).toBounds ({ x, y, w, h }));
    look.setGeometry ((float) slider.getWidth(), (float) slider.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void PluginEditor::resized()
{
    content.setBounds (getLocalBounds());

    const auto hd = processor.guiDesignHeight;
    placeButton (5.0f, 8.0f, 60.0f, 38.0f, bypassButton, bypassLook);
    placeButton (70.0f, 8.0f, 58.0f, 38.0f, polarityButton, polarityLook);
    placeSlider (132.0f, 8.0f, 58.0f, 38.0f, widener, widenerLook);
    // Centres the bar on 784, the middle of the 1568 units: 784 - 225 puts its left edge at 559
    // and its right edge at 1009.
    presetBar.setBounds (DesignScale::forComponent (*this, hd).toBounds ({ (float) (int) (784.0f - presetBarWidth / 2.0f), 8.0f,
                                                                         presetBarWidth, presetBarHeight }));
    const auto& main = content.mainPanel;
    const auto aboutWidth = main.getWidth() / 2;
    aboutBox.setBounds ((getWidth() - aboutWidth) / 2, (getHeight() - main.getHeight()) / 2, aboutWidth, main.getHeight());
    placeButton (1100.0f, 8.0f, 96.0f, 38.0f, compareButton, compareLook);
    placeButton (1200.0f, 8.0f, 64.0f, 38.0f, copyButton, copyLook);
    placeButton (1504.0f, 8.0f, 62.0f, 38.0f, settingsButton, settingsLook);
    // Vertical units are doubled too, so 2 * hd is the bottom of the window and the button, 32
    // high, ends exactly there whichever panels are open.
    placeButton (1498.0f, 2.0f * hd - 32.0f, 65.0f, 32.0f, saveSizeButton, saveSizeLook);
}

juce::Point<int> PluginEditor::minimumSize() const
{
    // The height follows the open panels, so the minimum changes with each layout; a fractional
    // design height is cut to whole pixels.
    return { designWidth, (int) processor.guiDesignHeight };
}

// 90 % of the primary display's user area; without a display the size is not limited.
juce::Point<int> PluginEditor::maximumSize() const
{
    const auto minimum = minimumSize();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr || display->userArea.isEmpty())
        return { std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2 };

    // The minimum wins on a small display, so the limits cannot cross. A user area of 800 x 600
    // gives 720 x 540, and with a minimum of 784 x 787 both sides are raised to that.
    return { juce::jmax (minimum.x, (int) (0.9 * display->userArea.getWidth())),
             juce::jmax (minimum.y, (int) (0.9 * display->userArea.getHeight())) };
}

juce::Rectangle<int> PluginEditor::storedWindowSize() const
{
    const auto width = storedInteger (processor.getExtraValue (ids::windowWidth, ids::extraType));
    const auto height = storedInteger (processor.getExtraValue (ids::windowHeight, ids::extraType));
    const auto minimum = minimumSize();

    // One unusable side discards both, since a size made of one stored and one default side would
    // have an arbitrary shape.
    if (width <= 0 || height <= 0)
        return { minimum.x, minimum.y };

    const auto size = fitWindowSize ({ width, height }, minimum, maximumSize(), (double) designWidth / (double) processor.guiDesignHeight);
    return { size.x, size.y };
}

// Example with minimum 784 x 787, maximum 1728 x 936 and ratio 784/787: a stored 2000 x 1500 is
// first limited to width 1728, whose height of 1734 is too tall; the height becomes 936 and the
// width 932. A stored size within the limits comes back untouched, even when it is off the ratio.
juce::Point<int> fitWindowSize (juce::Point<int> stored, juce::Point<int> minimum, juce::Point<int> maximum, double aspectRatio)
{
    if (stored.x >= minimum.x && stored.x <= maximum.x && stored.y >= minimum.y && stored.y <= maximum.y)
        return stored;

    // The minimum lies on the aspect ratio, so from a width within the limits only the maximum
    // height can still be crossed.
    auto width = juce::jlimit (minimum.x, maximum.x, stored.x);
    // The cast cuts off fractions, so a quotient a hair under the minimum height would land one
    // pixel below it; jmax lifts it back.
    auto height = juce::jmax (minimum.y, (int) ((double) width / aspectRatio));

    if (height > maximum.y)
    {
        height = maximum.y;
        width = juce::jlimit (minimum.x, maximum.x, (int) ((double) height * aspectRatio));
    }

    return { width, height };
}

// The explicit repaint covers the case where the size is unchanged, in which setSize does nothing.
void PluginEditor::restoreWindowSize()
{
    const auto size = storedWindowSize();
    setSize (size.getWidth(), size.getHeight());
    repaint();
}

// Runs at construction and again after each layout change, and reads the design height through the
// minimum, maximum and stored size. The window takes the new layout's size first, so the limits
// set afterwards meet bounds that already fit them.
void PluginEditor::setUpWindowSize()
{
    restoreWindowSize();

    // The ratio goes first: new limits re-fit the bounds at once, and fitted to the old ratio they
    // would pass the host a size of the old layout on the way to the new one.
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) processor.guiDesignHeight);

    // The host resizes the window; a resize corner of our own would lie over the save-size button.
    setResizable (true, false);
    const auto minimum = minimumSize();
    const auto maximum = maximumSize();
    setResizeLimits (minimum.x, minimum.y, maximum.x, maximum.y);

    addAndMakeVisible (content, 0);
    // setSize calls resized() just when the size differs. Growing by one pixel and then restoring
    // forces a fresh layout even if the window ends up at the size it had, which matters when the
    // design height has changed.
    setSize (getWidth() + 1, getHeight() + 1);
    restoreWindowSize();
}

// Writes the size into the plug-in state, where storedWindowSize finds it again, and flags that
// the host is to be told.
void PluginEditor::saveWindowSize()
{
    processor.setExtraValue (getWidth(), ids::windowWidth, ids::extraType);
    processor.setExtraValue (getHeight(), ids::windowHeight, ids::extraType);
    processor.hostNotifyPending = true;
}

// The about box and these controls take turns: the timer hides them while the box is up and brings
// them back afterwards.
void PluginEditor::setControlsVisible (bool shouldBeVisible)
{
    for (auto* control : std::initializer_list<juce::Component*> { &settingsButton, &content, &bypassButton, &polarityButton,
                                                                   &presetBar, &compareButton, &copyButton, &saveSizeButton })
        control->setVisible (shouldBeVisible);

    // Kept out of the list above because showing it also depends on the input: with a mono input
    // it stays hidden even when the rest is shown.
    widener.setVisible (shouldBeVisible && processor.getMainBusNumInputChannels() > 1);
}

// Runs as the transition's action, after a panel toggle has changed. The design height must be
// updated before setUpWindowSize, which derives ratio, limits and size from it.
void PluginEditor::applyPanelLayout()
{
    const auto newHeight = PluginGUI::designHeightFor (content.isDeckExpanded(), content.isLowerBarShown());
    processor.guiDesignHeight = newHeight;

    // The new height follows from the width, which the layouts share: taken from the old height it
    // would carry that height's rounding, off the new ratio by more than the window may jump.
    processor.setExtraValue (getWidth(), ids::windowWidth, ids::extraType);
    // At width 1176, one and a half times the design width, a design height of 787 gives 1180.5,
    // which storedInteger later cuts to 1180.
    processor.setExtraValue ((double) getWidth() * newHeight / designWidth, ids::windowHeight, ids::extraType);
    processor.setGlobalSettingInDefault (processor.getExtraValue (ids::windowWidth, ids::extraType), ids::windowWidth, ids::extraType);
    processor.setGlobalSettingInDefault (processor.getExtraValue (ids::windowHeight, ids::extraType), ids::windowHeight, ids::extraType);

    setUpWindowSize();
    startTimer (repaintSeriesTimer, repaintSeriesStartMs);
}

void PluginEditor::startPanelTransition (juce::Button& toggle, const juce::String& key)
{
    content.transition.start (*this);
    content.transition.action = [this] { applyPanelLayout(); };

    // Stored as state + 1, so 2 is on, 1 is off, and 0 stays free to mean that nothing was stored.
    // The toggle has already flipped by the time its click arrives, so this is the new state.
    const auto stored = toggle.getToggleState() ? 2 : 1;
    processor.setGlobalSettingInDefault (stored, key, ids::extraType);
    processor.setExtraValue (stored, key, ids::extraType);
}

// The button has already flipped, so toB names the slot being entered and store is the one being
// left. Switching from A to B saves the current state in A and then loads B; saving has to come
// first, or the load would wipe out what A should keep. If B is still empty nothing is loaded and
// the sound carries on unchanged.
void PluginEditor::switchCompareSlot()
{
    const auto toB = compareButton.getToggleState();
    copyLook.setCompareImage (toB);
    processor.compareSlotBActive = toB ? 1 : 0;
    auto& store = toB ? processor.compareSlotA : processor.compareSlotB;
    const auto& load = toB ? processor.compareSlotB : processor.compareSlotA;
    processor.getStateInformation (store);

    // Copied first: loading a state never reads the slot it may be asked to refill.
    const juce::MemoryBlock block (load);

    if (! block.isEmpty())
        processor.setStateInformation (block.getData(), (int) block.getSize());

    copyButton.repaint();
}

// The copy button writes the current state into the slot that is not active: B while A is playing,
// A while B is.
void PluginEditor::buttonClicked (juce::Button* button)
{
    // The settings button also puts the tape engine back on its reset values (through the processor's
    // hand-over, at the next block), whether or not an item is then chosen.
    if (button == &settingsButton)
    {
        processor.requestEngineReset();
        buildSettingsMenu();

        if (showSettingsMenu != nullptr)
            showSettingsMenu();
    }
    else if (button == &content.expandFxToggle)
        startPanelTransition (content.expandFxToggle, ids::expandFx);
    else if (button == &content.lowBarToggle)
        startPanelTransition (content.lowBarToggle, ids::expandLowerBar);
    else if (button == &compareButton)
        switchCompareSlot();
    else if (button == &copyButton)
        processor.getStateInformation (compareButton.getToggleState() ? processor.compareSlotA : processor.compareSlotB);
    else if (button == &saveSizeButton)
    {
        saveWindowSize();
        processor.hostNotifyPending = true;
        processor.modifiedPending = true;
    }
    else if (button == &bypassButton)
    {
        // Power is the reverse of bypass: a pressed bypass button switches the power area off.
        content.deckPanel.getPowerArea().setToggleState (! bypassButton.getToggleState(), juce::sendNotification);
        repaint();
    }
}

void PluginEditor::timerCallback (int timerID)
{
    // Checked on each tick whichever timer fired, so the 50 ms preset timer sets the delay. Acting
    // on the difference between the two flags makes the switch happen once per change.
    if (aboutRequested != aboutShown)
    {
        aboutBox.setVisible (aboutRequested);
        setControlsVisible (! aboutRequested);
        aboutShown = aboutRequested;
        repaint();
    }

    if (timerID == presetTimer && presetBar.presetLoadedPending)
    {
        presetBar.presetLoadedPending = false;
        // Whatever size the loaded state holds, the stored size is set back to that of the window
        // on screen, so the two do not drift apart.
        processor.setExtraValue (getWidth(), ids::windowWidth, ids::extraType);
        processor.setExtraValue (getHeight(), ids::windowHeight, ids::extraType);
        presetBar.clearModifiedMark();

        for (auto& band : processor.bands)
            band.resetBandGainDisplay();

        // Stored as state + 1: 1 turns the link off and 2 turns it on. A value of 0 gives -1,
        // which also counts as on.
        const auto link = (int) processor.getExtraValue (ids::link, ids::extraType);
        content.mainPanel.linkToggle.setToggleState (link - 1 != 0, juce::sendNotificationSync);
    }
    else if (timerID == repaintSeriesTimer)
    {
        repaint();
        // Read before stopping, because a stopped timer reports an interval of 0 and the series
        // would lose its place.
        const auto interval = getTimerInterval (repaintSeriesTimer);
        stopTimer (repaintSeriesTimer);

        if (interval <= repaintSeriesLastMs)
            startTimer (repaintSeriesTimer, interval + 1);
    }
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (aboutRequested)
    {
        // Stretched to the current bounds, so the picture still fills the window if it is resized
        // while the about box is open.
        if (aboutSnapshot.isValid())
            g.drawImage (aboutSnapshot, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

        g.fillAll (veilColour.withAlpha (0.2f));
    }
}

bool PluginEditor::isDimmingTransitionOn() const
{
    // A stored 2 means on and 1 means off; 0, nothing stored, becomes -1 and hands the choice to
    // the processor's default.
    const auto stored = (int) processor.getGlobalSetting (ids::dimmingTransition, ids::extraType) - 1;
    return (stored == -1 ? processor.dimmingTransitionDefault : stored) != 0;
}

void PluginEditor::buildSettingsMenu()
{
    juce::PopupMenu printMode, darkMode, guides;
    printMode.addItem (UserGuides::englishPrint, "English");
    printMode.addItem (UserGuides::germanPrint, "German");
    printMode.addItem (UserGuides::japanesePrint, "Japanese");
    darkMode.addItem (UserGuides::englishDark, "English");
    darkMode.addItem (UserGuides::germanDark, "German");
    darkMode.addItem (UserGuides::japaneseDark, "Japanese");
    guides.addSubMenu ("Print Mode", printMode);
    guides.addSubMenu ("Dark Mode", darkMode);

    // The menu is a member that is reused, so without clearing it the items would pile up with
    // each opening.
    settingsMenu.clear();
    settingsMenu.addItem (aboutItem, "About");
    settingsMenu.addSubMenu ("User Guide", guides);
    settingsMenu.addItem (setDefaultSizeItem, "Set Default Size");
    settingsMenu.addItem (dimmingTransitionItem, "Audio Dimming Transition", true, isDimmingTransitionOn());
    settingsMenu.addItem (hissDimItem, "Hiss Dim", true, (int) PluginProcessor::hissDimState.load() != 0);
}

void PluginEditor::handleSettingsMenuResult (int id)
{
    switch (id)
    {
        case aboutItem:
            processor.updateHostInfo();
            showAboutWindow();
            break;

        case UserGuides::englishPrint:
        case UserGuides::germanPrint:
        case UserGuides::japanesePrint:
        case UserGuides::englishDark:
        case UserGuides::germanDark:
        case UserGuides::japaneseDark:
            userGuides.openUserGuide (userGuides.pathFor (id));
            break;

        case setDefaultSizeItem:
            processor.setGlobalSettingInDefault (getWidth(), ids::windowWidth, ids::extraType);
            processor.setGlobalSettingInDefault (getHeight(), ids::windowHeight, ids::extraType);
            saveWindowSize();
            break;

        case dimmingTransitionItem:
        {
            const auto newState = isDimmingTransitionOn() ? 0 : 1;
            // The setting is stored as 1 or 2, while parameterChanged takes the plain 0 or 1, so
            // the new state is applied at once and not just remembered.
            processor.setGlobalSettingEverywhere (newState + 1, ids::dimmingTransition, ids::extraType, 0);
            processor.parameterChanged (ids::dimmingTransition, (float) newState);
            processor.hostNotifyPending = true;
            break;
        }

        case hissDimItem:
        {
            // The opposite of the tick, which shows the state every instance shares. This instance's
            // own switch may already stand there when another instance made the last choice; then
            // the shared state is set directly.
            const auto on = (int) PluginProcessor::hissDimState.load() == 0;

            // setToggleState notifies nobody when the state is unchanged. If another instance has
            // turned the dim on while this button is off, the wanted state is off, the button
            // already agrees, and the change has to go through parameterChanged.
            if (hissDimButton.getToggleState() != on)
                hissDimButton.setToggleState (on, juce::sendNotificationSync);
            else
                processor.parameterChanged (ids::hissDim, on ? 1.0f : 0.0f);

            break;
        }

        default:
            break;
    }
}

void PluginEditor::showAboutWindow()
{
    // The picture is taken while the controls are still visible; the timer hides them after the
    // flag is set, and paint then draws this image in their place.
    aboutSnapshot = blurredBackdrop (createComponentSnapshot (getLocalBounds(), true, 1.0f));
    aboutRequested = true;
}

// The about box has no link of its own, so any click closes it.
void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    if (aboutRequested)
        aboutRequested = false;
}

int PluginEditor::getControlParameterIndex (juce::Component& component)
{
    // Controls without a name, or with one that is no parameter id, give -1, the value for a
    // control tied to no parameter.
    if (auto* parameter = processor.apvts.getParameter (component.getName()); parameter != nullptr && component.getName().isNotEmpty())
        return parameter->getParameterIndex();

    return -1;
}
