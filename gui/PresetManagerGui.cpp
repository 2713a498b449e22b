#include "gui/PresetManagerGui.h"

#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"
#include "gui/DesignScale.h"

namespace
{
constexpr int momentaryReleaseMs = 100;
constexpr int markRepaintMs = 500;
constexpr int modifiedWatchDelayMs = 1000;
constexpr int modifiedWatchPeriodMs = 1000;

// The platform's file chooser and message box.
class NativePresetDialogs : public PresetDialogs
{
public:
    void chooseSaveFile (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen) override
    {
        fileChooser = std::make_unique<juce::FileChooser> ("Save Current Preset", startFolder, "*" + ids::presetExtension);
        fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
    }

    void showSaveError() override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst saving",
                                                "Couldn't write to the specified file!", "OK");
    }

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
};

juce::String presetNameOf (const juce::String& path)
{
    return juce::File (path).getFileName().dropLastCharacters (ids::presetExtensionLength);
}

// Sets every "EXTRA" entry of the key in a state element, adding one when there is none.
void setExtraEntry (juce::XmlElement& state, const juce::String& key, const juce::var& value)
{
    bool found = false;

    for (auto* child : state.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (ids::extraType) && child->getStringAttribute ("id").equalsIgnoreCase (key))
        {
            child->setAttribute ("value", value.toString());
            found = true;
        }
    }

    if (! found)
    {
        auto* entry = state.createNewChildElement (ids::extraType);
        entry->setAttribute ("id", key);
        entry->setAttribute ("value", value.toString());
    }
}
} // namespace

PresetManagerGui::PresetManagerGui (PluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      dialogs (std::make_unique<NativePresetDialogs>())
{
    for (auto* look : { &saveLaf, &saveAsLaf, &previousLaf, &nextLaf })
        look->momentaryDelayMs = momentaryReleaseMs;

    const std::pair<juce::ToggleButton*, LAFs::ButtonLAF*> buttons[] = {
        { &saveButton, &saveLaf }, { &saveAsButton, &saveAsLaf }, { &previousButton, &previousLaf }, { &nextButton, &nextLaf }
    };

    for (const auto& [button, look] : buttons)
    {
        button->setClickingTogglesState (true);
        button->setLookAndFeel (look);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    presetBox.setLookAndFeel (&comboLaf);
    presetBox.addListener (this);
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    presetBox.setColour (juce::ComboBox::backgroundColourId, comboLaf.fillColour);
    presetBox.setTextWhenNothingSelected ("\t  Default");
    presetBox.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (presetBox);

    refreshPresetList();
    startTimer (markRepaintTimer, markRepaintMs);
    startTimer (modifiedWatchDelayTimer, modifiedWatchDelayMs);
}

PresetManagerGui::~PresetManagerGui()
{
    presetBox.setLookAndFeel (nullptr);

    for (auto* button : { &saveButton, &saveAsButton, &previousButton, &nextButton })
        button->setLookAndFeel (nullptr);
}

void PresetManagerGui::setDialogs (std::unique_ptr<PresetDialogs> replacement)
{
    dialogs = std::move (replacement);
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    if (! (bool) processor.getExtraValue (ids::redDotState, ids::extraType))
        return;

    const auto diameter = (float) getWidth() / 50.0f;
    g.setColour (juce::Colour (0xffff0000));
    g.fillEllipse (0.0f, 0.0f, diameter, diameter);
}

void PresetManagerGui::resized()
{
    const DesignScale scale { designWidth * 0.5f, designHeight * 0.5f, (float) getWidth(), (float) getHeight() };
    const std::tuple<juce::ToggleButton*, LAFs::ButtonLAF*, float, float> buttons[] = {
        { &saveButton, &saveLaf, 0.0f, 70.0f },
        { &previousButton, &previousLaf, 76.0f, 22.0f },
        { &nextButton, &nextLaf, 353.0f, 22.0f },
        { &saveAsButton, &saveAsLaf, 380.0f, 70.0f },
    };

    for (const auto& [button, look, x, width] : buttons)
    {
        button->setBounds (scale.toBounds ({ x, 0.0f, width, designHeight }));
        look->setGeometry ((float) button->getWidth(), (float) button->getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
    }

    const auto listWidth = (int) ((float) getWidth() * 125.0f / 225.0f);
    const auto listHeight = getHeight();
    presetBox.setBounds (getWidth() / 2 - listWidth / 2, getHeight() / 2 - listHeight / 2, listWidth, listHeight);
}

void PresetManagerGui::timerCallback (int timerID)
{
    if (timerID == markRepaintTimer)
    {
        repaint (0, 0, (int) (0.25f * (float) saveAsButton.getWidth()), saveAsButton.getHeight() / 3);
    }
    else if (timerID == modifiedWatchDelayTimer)
    {
        stopTimer (modifiedWatchDelayTimer);
        processor.startModifiedWatch (modifiedWatchPeriodMs);
    }
}

void PresetManagerGui::refreshPresetList()
{
    repaint();
    const auto list = stampPresetNameInFiles (
        stampPresetIndexInFiles (sortPresetFiles (moveDefaultPresetFirst (findPresetFiles (processor.presetsFolder, {})))));

    presetBox.clear (juce::dontSendNotification);
    addPresetItem (list);
    presetPaths = list;
    selectLivePreset();
}

void PresetManagerGui::addPresetItem (const juce::StringArray& list)
{
    for (int i = 0; i < list.size(); ++i)
    {
        const auto name = presetNameOf (list[i]);

        if (name.isNotEmpty())
            presetBox.addItem (name, i + 1);
    }
}

void PresetManagerGui::selectLivePreset()
{
    const auto itemId = (int) processor.getExtraValue (ids::presetIndex, ids::extraType) + 1;
    presetBox.setSelectedId (presetBox.indexOfItemId (itemId) >= 0 ? itemId : 0, juce::dontSendNotification);
    armReselection();
}

// The list does not report a choice of the item already selected, so that item carries an action
// of its own that loads it again.
void PresetManagerGui::armReselection()
{
    const auto selectedId = presetBox.getSelectedId();

    for (juce::PopupMenu::MenuItemIterator items (*presetBox.getRootMenu()); items.next();)
    {
        auto& item = items.getItem();

        if (selectedId != 0 && item.itemID == selectedId)
            item.action = [bar = juce::Component::SafePointer<PresetManagerGui> (this)]
            {
                if (bar != nullptr)
                    bar->comboBoxChanged (&bar->presetBox);
            };
        else
            item.action = nullptr;
    }
}

void PresetManagerGui::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetBox || presetBox.getSelectedId() == 0)
        return;

    // A file that went missing or became unreadable since the listing is not loaded; listing
    // again drops it and shows the live preset once more.
    if (! loadPreset (presetBox.getSelectedId() - 1))
        refreshPresetList();

    armReselection();
    repaint();
}

bool PresetManagerGui::loadPreset (int index)
{
    const auto element = juce::isPositiveAndBelow (index, presetPaths.size()) ? readStateBlockFile (juce::File (presetPaths[index]))
                                                                              : nullptr;

    if (element == nullptr || ! hasStateRoot (*element))
        return false;

    const auto expandFx = (double) processor.getExtraValue (ids::expandFx, ids::extraType);
    const auto expandLowerBar = (double) processor.getExtraValue (ids::expandLowerBar, ids::extraType);

    processor.stopModifiedWatch();
    stopTimer (modifiedWatchDelayTimer);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*element, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // Written after the load, which replaces every entry of the live state.
    processor.setExtraValue (index, ids::presetIndex, ids::extraType);
    processor.setExtraValue (expandFx, ids::expandFx, ids::extraType);
    processor.setExtraValue (expandLowerBar, ids::expandLowerBar, ids::extraType);
    clearModifiedMark();
    presetLoadedPending = true;

    for (const auto& id : processor.parameterIds)
        if (auto* value = processor.apvts.getRawParameterValue (id))
            processor.parameterChanged (id, value->load());

    startTimer (modifiedWatchDelayTimer, modifiedWatchDelayMs);
    return true;
}

void PresetManagerGui::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        save();
    }
    else if (button == &saveAsButton)
    {
        repaint();
        savePresetAs();
    }
    else if (button == &previousButton)
    {
        step (-1);
    }
    else if (button == &nextButton)
    {
        step (1);
    }
}

// Previous and Next stop at the ends of the list; Next with nothing selected takes the first item.
void PresetManagerGui::step (int offset)
{
    const auto target = presetBox.getSelectedItemIndex() + offset;

    if (target < 0 || target >= presetBox.getNumItems())
        return;

    presetBox.setSelectedItemIndex (target, juce::dontSendNotification);
    comboBoxChanged (&presetBox);
}

std::unique_ptr<juce::XmlElement> PresetManagerGui::stateSavedAs (const juce::String& name)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto element = parseStateBlock (block.getData(), (int) block.getSize());

    if (element != nullptr)
    {
        setExtraEntry (*element, ids::presetName, name);
        setExtraEntry (*element, ids::redDotState, 0);
    }

    return element;
}

// Writes the live state under the preset's name into the file. Only a write that succeeded
// renames the live preset and clears its mark; after a failure both stay as they were.
bool PresetManagerGui::writePreset (const juce::File& file, const juce::String& name)
{
    const auto element = stateSavedAs (name);

    if (element == nullptr || ! writeStateBlockFile (file, *element))
        return false;

    setPresetName (name);
    clearModifiedMark();
    return true;
}

void PresetManagerGui::save()
{
    const auto index = presetBox.getSelectedId() - 1;

    if (! juce::isPositiveAndBelow (index, presetPaths.size()))
        return;

    repaint();

    if (! writePreset (juce::File (presetPaths[index]), presetBox.getItemText (presetBox.getSelectedItemIndex())))
    {
        dialogs->showSaveError();
        return;
    }

    presetLoadedPending = true;
}

void PresetManagerGui::savePresetAs()
{
    dialogs->chooseSaveFile (processor.presetsFolder, [bar = juce::Component::SafePointer<PresetManagerGui> (this)] (const juce::File& chosen)
    {
        if (bar != nullptr)
            bar->handleSaveAsResult (chosen);
    });
}

void PresetManagerGui::handleSaveAsResult (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto file = chosen.getFileName().endsWith (ids::presetExtension) ? chosen
                                                                             : chosen.getSiblingFile (chosen.getFileName() + ids::presetExtension);
    const auto name = file.getFileName().dropLastCharacters (ids::presetExtensionLength);

    // The listing deletes files whose name begins with ".", so such a preset would be lost.
    if (name.isEmpty() || name.startsWithChar ('.') || ! writePreset (file, name))
    {
        dialogs->showSaveError();
        return;
    }

    refreshPresetList();
    const auto index = presetPaths.indexOf (file.getFullPathName());

    if (index < 0 || ! loadPreset (index))
        return;

    presetBox.setSelectedId (index + 1, juce::dontSendNotification);
    armReselection();
    processor.hostNotifyPending = true;
}

void PresetManagerGui::setPresetName (const juce::String& name)
{
    processor.setExtraValue (name, ids::presetName, ids::extraType);
}

void PresetManagerGui::clearModifiedMark()
{
    processor.setExtraValue (0, ids::redDotState, ids::extraType);
    processor.modifiedPending.store (false);
}
