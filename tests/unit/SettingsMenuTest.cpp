/*
 * Checks the editor's settings menu from three sides: the lines it holds when built, the effect of
 * each item id, and how a choice reaches other instances and the Default preset. The tests read
 * the menu as text through describe and make a choice by passing an id straight to
 * handleSettingsMenuResult, so no popup has to be clicked. A built menu is a snapshot, so it must
 * be built again after a choice before its ticks are read. PluginProcessor::hissDimState is static
 * and outlives each test, which is why it is put back to 0.
 */
#include "support/EditorFixture.h"
#include "support/TapeMachineTestAccess.h"

#include "core/LevelSnapshots.h"
#include "dsp/TapeEngineValues.h"
#include "core/ParameterIds.h"
#include "core/StateBlockFile.h"

#include <gtest/gtest.h>

namespace
{
// The menu as one line per item: its id, text and tick, a sub-menu's items indented below it.
juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The order of the suffixes is part of what the tests compare. StringArray::contains
        // matches whole strings, so a ticked but disabled item would read "19 Hiss Dim [x]
        // (disabled)" and not be found as "19 Hiss Dim [x]".
        lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "")
                   + (item.isEnabled ? "" : " (disabled)") + (item.subMenu != nullptr ? " >" : ""));

        // Each level adds two spaces, so a guide two menus deep comes out as "    4 English".
        if (item.subMenu != nullptr)
            lines.addArray (describe (*item.subMenu, indent + "  "));
    }

    return lines;
}

juce::File guidesFolder (const TemporaryDocumentsRoot& root)
{
    return root.folder.getChildFile ("Quorvane").getChildFile ("K407 VRX Tape").getChildFile ("User Guides");
}

// The value of the keyed element of that tag in the Default preset file.
juce::String defaultPresetValue (const PluginProcessor& processor, const juce::String& tag, const juce::String& key)
{
    // The file is read again on each call, so the result is what is on disk now, not what the
    // processor holds in memory.
    const auto xml = readStateBlockFile (processor.presetsFolder.getChildFile ("Default.K407Preset"));

    // Two different words tell a failed read ("unreadable") from a file that lacks the key
    // ("none") in a test's output.
    if (xml == nullptr)
        return "unreadable";

    for (auto* child : xml->getChildWithTagNameIterator (tag))
        if (child->getStringAttribute ("id") == key)
            return child->getStringAttribute ("value");

    return "none";
}

// The shared Hiss Dim state goes back to off, so no other test inherits it.
struct SettingsMenuFixture : EditorFixture
{
    // Files the guide opener was asked for, in order.
    juce::Array<juce::File> opened;
    int warnings = 0;

    SettingsMenuFixture()
    {
        // The base class has already built the processor and the editor here, so this clears
        // whatever state their construction left behind.
        PluginProcessor::hissDimState.store (0.0f);
        // Both callbacks are replaced so that a test records the request instead of starting a
        // document viewer or showing a message box. They capture this, so the fixture has to stay
        // where it was built.
        editor->userGuides.openDocument = [this] (const juce::File& file)
        {
            opened.add (file);
            return true;
        };
        editor->userGuides.showFileMissingWarning = [this] { ++warnings; };
    }

    ~SettingsMenuFixture() { PluginProcessor::hissDimState.store (0.0f); }

    juce::String defaultPresetExtra (const juce::String& key) const { return defaultPresetValue (processor, "EXTRA", key); }
};
} // namespace

TEST (SettingsMenuTest, HoldsTheItemsSubMenusAndTicksAsThingsStandWhenBuilt)
{
    SettingsMenuFixture f;
    ProcessorHarness second;
    // This editor exists before any choice is made, so the last check covers an instance that was
    // already open.
    PluginEditor secondEditor (*second.processor);
    f.editor->buildSettingsMenu();
    // The headers of sub-menus carry id 0, the same id that a dismissed menu reports, so only the
    // leaf items have an id of their own.
    EXPECT_EQ (describe (f.editor->getSettingsMenu()),
               juce::StringArray ({ "1 About", "0 User Guide >", "  0 Print Mode >", "    4 English", "    6 German", "    8 Japanese",
                                    "  0 Dark Mode >", "    11 English", "    13 German", "    15 Japanese", "17 Set Default Size",
                                    "18 Audio Dimming Transition [x]", "19 Hiss Dim" }));

    // Nothing stored and a processor default of off: no tick; choosing the item stores 2 everywhere and ticks it.
    f.processor.dimmingTransitionDefault = 0;
    f.editor->buildSettingsMenu();
    EXPECT_FALSE (describe (f.editor->getSettingsMenu()).contains ("18 Audio Dimming Transition [x]"));

    // Choosing an item flips its setting but leaves the built menu as it was, hence the rebuild
    // before the ticks are read.
    f.editor->handleSettingsMenuResult (PluginEditor::dimmingTransitionItem);
    f.editor->handleSettingsMenuResult (PluginEditor::hissDimItem);
    f.editor->buildSettingsMenu();
    const auto lines = describe (f.editor->getSettingsMenu());
    EXPECT_TRUE (lines.contains ("18 Audio Dimming Transition [x]"));
    EXPECT_TRUE (lines.contains ("19 Hiss Dim [x]"));
    // "2" is the stored form of on. Switching off stores "1", as the dimming case of
    // EveryIdDoesWhatItsItemSays shows.
    EXPECT_EQ (f.processor.getGlobalSetting (ids::dimmingTransition, ids::extraType).toString(), "2");

    // The Hiss Dim state is shared by every instance, so another open instance's menu ticks it too.
    secondEditor.buildSettingsMenu();
    EXPECT_TRUE (describe (secondEditor.getSettingsMenu()).contains ("19 Hiss Dim [x]"));
}

TEST (SettingsMenuTest, TheSettingsButtonRebuildsAndShowsTheMenuAndHandsOverTheEngineReset)
{
    SettingsMenuFixture f;
    f.harness.prepare();
    TapeMachineTestAccess engine (f.processor.tapeEngine);
    // The value is written straight into the engine. The final check tells something only while
    // 6.0 differs from the reset value of outputGain.
    f.processor.tapeEngine.setParameter (engine::outputGain, 6.0f);
    // Set behind the menu's back, so the tick found below can only come from a menu built by the
    // click.
    PluginProcessor::hissDimState.store (1.0f);

    // Flipping the toggle state with a synchronous notification runs the button's handler before
    // the next line.
    f.editor->settingsButton.setToggleState (! f.editor->settingsButton.getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (f.settingsMenuShown, 1);

    // The click only hands the reset over: the engine, which the audio thread may be running, keeps
    // its values until the next block.
    EXPECT_EQ (engine.value (engine::outputGain), 6.0f);
    EXPECT_TRUE (describe (f.editor->getSettingsMenu()).contains ("19 Hiss Dim [x]"));

    // The menu dismissed without a choice: the reset values still arrive with the next block.
    f.editor->handleSettingsMenuResult (0);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    f.harness.process (block);
    EXPECT_EQ (engine.value (engine::outputGain), snapshots::engineReset[(size_t) engine::outputGain]);
}

TEST (SettingsMenuTest, EveryIdDoesWhatItsItemSays)
{
    // Everything a choice can change in these cases. The defaults describe a choice without
    // effect, so a case that sets one field also claims that all the others stay as they were.
    struct Outcome
    {
        bool aboutShown = false;
        juce::String opened;
        int warnings = 0;
        juce::String defaultWidth = "none";
        // What getGlobalSetting gives as text while no dimming value has been stored.
        juce::String storedDimming = "InvalidTree";
        float dimmingEnabled = 1.0f;
        float hissDim = 0.0f;
        bool hostNotified = false;

        bool operator== (const Outcome& o) const
        {
            return aboutShown == o.aboutShown && opened == o.opened && warnings == o.warnings && defaultWidth == o.defaultWidth
                   && storedDimming == o.storedDimming && dimmingEnabled == o.dimmingEnabled && hissDim == o.hissDim
                   && hostNotified == o.hostNotified;
        }
    };

    const auto guide = [] (const char* suffix) { return juce::String ("K407 VRX Tape User Guide-") + suffix; };
    const Outcome nothing;
    const auto opened = [&] (const char* suffix)
    {
        auto o = nothing;
        o.opened = guide (suffix);
        return o;
    };
    auto about = nothing, warning = nothing, defaultSize = nothing, dimming = nothing, hissDim = nothing;
    about.aboutShown = true;
    warning.warnings = 1;
    // A fresh editor is 784 wide, and that width becomes the stored default.
    defaultSize.defaultWidth = "784";
    defaultSize.hostNotified = true;
    // Dimming starts out on, so one choice turns it off: "1" is stored and the flag the processor
    // reads drops to 0.
    dimming.storedDimming = "1";
    dimming.dimmingEnabled = 0.0f;
    dimming.hostNotified = true;
    hissDim.hissDim = 1.0f;

    // Besides the real items, the list holds ids that must do nothing: 0 for a dismissed menu, 2
    // and 16 from gaps in the numbering, 20 past the last item and -1. Id 15 warns because its
    // guide is the one file the loop doesn't create.
    const std::pair<int, Outcome> cases[] = {
        { 0, nothing },
        { 1, about },
        { 4, opened ("EN.pdf") },
        { 6, opened ("DE.pdf") },
        { 8, opened ("JA.pdf") },
        { 11, opened ("EN_D.pdf") },
        { 13, opened ("DE_D.pdf") },
        { 15, warning },
        { 17, defaultSize },
        { 18, dimming },
        { 19, hissDim },
        { 2, nothing },
        { 16, nothing },
        { 20, nothing },
        { -1, nothing },
    };

    for (const auto& [id, expected] : cases)
    {
        // A new fixture for each id keeps the stored settings, opened files and warnings of one
        // case out of the next.
        SettingsMenuFixture f;

        // Every guide but the dark Japanese one is there.
        for (const auto* suffix : { "EN.pdf", "DE.pdf", "JA.pdf", "EN_D.pdf", "DE_D.pdf" })
            guidesFolder (f.root).getChildFile (guide (suffix)).create();

        // Cleared right before the choice, so only the choice or the timer callback after it can
        // set it.
        f.processor.hostNotifyPending = false;
        f.editor->handleSettingsMenuResult (id);
        // The about timer is run by hand, so the result doesn't depend on a message loop or on
        // waiting.
        f.editor->timerCallback (PluginEditor::aboutTimer);

        Outcome outcome;
        outcome.aboutShown = f.editor->isAboutBoxShown();
        // Only the first name is kept here. The size check at the end of the loop catches a choice
        // that opens more than one file.
        outcome.opened = f.opened.isEmpty() ? juce::String() : f.opened.getFirst().getFileName();
        outcome.warnings = f.warnings;
        outcome.defaultWidth = f.defaultPresetExtra (ids::windowWidth);
        outcome.storedDimming = f.processor.getGlobalSetting (ids::dimmingTransition, ids::extraType).toString();
        outcome.dimmingEnabled = f.processor.dimmingTransitionEnabled.load();
        outcome.hissDim = f.harness.get (ids::hissDim);
        outcome.hostNotified = f.processor.hostNotifyPending;

        EXPECT_TRUE (outcome == expected) << "id " << id << ": about " << outcome.aboutShown << ", opened \"" << outcome.opened
                                          << "\", warnings " << outcome.warnings << ", default width " << outcome.defaultWidth
                                          << ", dimming " << outcome.storedDimming << " / " << outcome.dimmingEnabled
                                          << ", hiss dim " << outcome.hissDim << ", notified " << outcome.hostNotified;
        EXPECT_LE (f.opened.size(), 1);
    }
}

TEST (SettingsMenuTest, SetDefaultSizeOpensTheNextInstanceAtThatSize)
{
    SettingsMenuFixture f;
    f.editor->setSize (1000, 803);
    f.editor->handleSettingsMenuResult (PluginEditor::setDefaultSizeItem);
    EXPECT_EQ ((int) f.extra (ids::windowWidth), 1000);
    EXPECT_EQ ((int) f.extra (ids::windowHeight), 803);

    // Made after the choice and while the first instance is still open, so it must pick up the
    // default just stored.
    ProcessorHarness second;
    PluginEditor secondEditor (*second.processor);
    EXPECT_EQ (secondEditor.getBounds(), juce::Rectangle<int> (0, 0, 1000, 803));
}

TEST (SettingsMenuTest, AboutShowsTheBoxAndGivesTheControlsBackWithTheWidenerHiddenInMono)
{
    // Declared before the harness, so the folder outlives the processor that uses it.
    TemporaryDocumentsRoot root;
    ProcessorHarness harness;
    auto& processor = *harness.processor;
    // The mono layout has to be in place before the editor is built, since the widener's
    // visibility is checked from the first choice on. Without it the rest would prove nothing,
    // hence the ASSERT.
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    PluginEditor editor (processor);

    editor.handleSettingsMenuResult (PluginEditor::aboutItem);
    // Runs the preset timer while the box is open, so the checks below also show that it doesn't
    // bring the covered controls back.
    editor.timerCallback (PluginEditor::presetTimer);
    EXPECT_TRUE (editor.aboutBox.isVisible());
    EXPECT_FALSE (editor.presetBar.isVisible());
    EXPECT_FALSE (editor.widener.isVisible());

    // The box is gone once the press and one callback of the about timer have both happened.
    // Giving the controls back must not show the widener, which mono keeps hidden.
    pressMouseOn (editor, editor.aboutBox);
    editor.timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (editor.aboutBox.isVisible());
    EXPECT_TRUE (editor.presetBar.isVisible());
    EXPECT_FALSE (editor.widener.isVisible());
}

namespace
{
bool hissDimTicked (PluginEditor& editor)
{
    editor.buildSettingsMenu();
    return describe (editor.getSettingsMenu()).contains ("19 Hiss Dim [x]");
}
} // namespace

// Whichever instance made the last choice, the item sets the opposite of the tick it shows, and
// every instance's menu shows the result.
TEST (SettingsMenuTest, HissDimSetsTheOppositeOfItsTickInEveryInstance)
{
    SettingsMenuFixture f;
    ProcessorHarness second;
    PluginEditor secondEditor (*second.processor);

    struct Step
    {
        PluginEditor* chooser;
        bool expectedOn;
    };
    // The shared state starts at 0. The order covers a change of chooser after on and after off,
    // and also the same editor choosing twice in a row. In the second step, for example, the
    // second editor must turn off what the first turned on.
    const Step steps[] = { { f.editor.get(), true }, { &secondEditor, false }, { f.editor.get(), true },
                           { f.editor.get(), false }, { &secondEditor, true }, { &secondEditor, false } };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        steps[i].chooser->handleSettingsMenuResult (PluginEditor::hissDimItem);
        EXPECT_EQ (PluginProcessor::hissDimState.load(), steps[i].expectedOn ? 1.0f : 0.0f) << "step " << i;
        EXPECT_EQ (hissDimTicked (*f.editor), steps[i].expectedOn) << "step " << i;
        EXPECT_EQ (hissDimTicked (secondEditor), steps[i].expectedOn) << "step " << i;
    }
}

// A later instance starts with the last choice: in this process at once, before the preset files
// are rewritten, and in a new process from the Default preset it starts from.
TEST (SettingsMenuTest, ALaterInstanceStartsWithTheLastHissDimChosen)
{
    // One root serves all three rounds, so the preset files written in one round are what the next
    // one starts from.
    TemporaryDocumentsRoot root;

    for (const auto on : { true, false, true })
    {
        {
            ProcessorHarness first;
            PluginEditor editor (*first.processor);

            // Makes sure the choice below is a real change to the wanted state. With on true and
            // the state already 1, this one gives 0 and the next gives 1; with the state at 0,
            // only the next choice is made.
            if ((PluginProcessor::hissDimState.load() != 0.0f) == on)
                editor.handleSettingsMenuResult (PluginEditor::hissDimItem);

            editor.handleSettingsMenuResult (PluginEditor::hissDimItem);
            ASSERT_EQ (PluginProcessor::hissDimState.load() != 0.0f, on);

            ProcessorHarness sameProcess;
            EXPECT_EQ (sameProcess.get (ids::hissDim), on ? 1.0f : 0.0f) << on;
            // Preparing a processor must leave the shared state at the last choice instead of
            // bringing back an older value.
            sameProcess.prepare();
            EXPECT_EQ (PluginProcessor::hissDimState.load(), on ? 1.0f : 0.0f) << on;
        }

        // A new process: no instance open, and the shared state as a fresh process has it.
        PluginProcessor::hissDimState.store (on ? 0.0f : 1.0f);
        ProcessorHarness newProcess;
        EXPECT_EQ (defaultPresetValue (*newProcess.processor, "PARAM", ids::hissDim), on ? "1.0" : "0.0");
        EXPECT_EQ (newProcess.get (ids::hissDim), on ? 1.0f : 0.0f) << on;
        newProcess.prepare();
        EXPECT_EQ (PluginProcessor::hissDimState.load(), on ? 1.0f : 0.0f) << on;
    }

    // No SettingsMenuFixture is used here, so the test puts the shared state back itself.
    PluginProcessor::hissDimState.store (0.0f);
}
