/*
 * Drives the preset bar against a real processor and real preset files in a temporary documents
 * root, with scripted dialogs in place of windows. The tests click buttons by calling the bar's
 * handlers and then compare three things: the box's selection and text, the processor's live
 * values, and a folder snapshot showing which files changed. The live preset is followed by its
 * stored name. A load or save leaves a pending period during which edits are not marked, so tests
 * step the timers by hand. Later tests check painting, long names and the popup's layout.
 */
#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "core/StateBlockFile.h"
#include "gui/PluginEditor.h"
#include "gui/PresetManagerGui.h"
#include "support/FolderSnapshot.h"
#include "support/PanelSnapshot.h"
#include "support/PresetNames.h"
#include "support/StateBlocks.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Answers the Save As dialog with a chosen file and the question about replacing a file with a
// scripted answer, and counts the windows shown.
struct ScriptedDialogs : public PresetDialogs
{
    // Calls back before returning, so a test can check the outcome right after the click. The
    // default answer, an empty File, stands for a cancelled dialog.
    void chooseSaveFile (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen) override
    {
        shownFolder = startFolder;
        ++choosersShown;
        onChosen (answer);
    }

    void askToReplace (const juce::File& existing, std::function<void (bool)> onAnswered) override
    {
        // Records the name the bar worked out, which can differ from what was typed.
        askedAbout.add (existing.getFileName());
        onAnswered (replace);
    }

    void showSaveError() override { ++errorsShown; }

    juce::File answer, shownFolder;
    // Declines unless a test sets it, so replacing a file has to be asked for.
    bool replace = false;
    juce::StringArray askedAbout;
    int choosersShown = 0, errorsShown = 0;
};

class PresetManagerGuiTest : public ::testing::Test
{
protected:
    // Runs after the processor member is built, so these files are new to it and lack name entries
    // until a bar lists them. The three input values differ, which lets input() tell which preset
    // was loaded.
    PresetManagerGuiTest()
    {
        writePreset ("A", 3.0f, "<EXTRA id=\"qv_k407_xpndfx_btn\" value=\"1\"/><EXTRA id=\"qv_k407_xpndlowbar_btn\" value=\"1\"/>");
        writePreset ("b", -4.0f);
        writePreset ("_c", 7.5f);
    }

    juce::File presetsFolder() const { return processor->presetsFolder; }

    // The entries of the presets folder that differ from the snapshot.
    std::set<std::string> changedSince (const FolderSnapshot& before) const
    {
        return changedEntries (before, FolderSnapshot (presetsFolder()));
    }

    juce::File preset (const juce::String& name) const { return presetsFolder().getChildFile (name + ids::presetExtension); }

    void writePreset (const juce::String& name, float input, const juce::String& extras = {}) const
    {
        writeBytes (preset (name), stateBlock ("<K407><PARAM id=\"qv_k407_input_sldr\" value=\"" + juce::String (input) + "\"/>"
                                               + extras + "</K407>"));
    }

    void setInput (float plain)
    {
        // The parameter takes values from 0 to 1, so the plain value is converted first. Notifying
        // the host makes the change look like an edit by the user.
        auto* parameter = processor->apvts.getParameter (ids::inputGain);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    float input() const { return processor->apvts.getRawParameterValue (ids::inputGain)->load(); }

    juce::var extra (const juce::String& key) const { return processor->getExtraValue (key, ids::extraType); }

    void setExtra (const juce::var& value, const juce::String& key) { processor->setExtraValue (value, key, ids::extraType); }

    PresetManagerGui& buildBar (int width = 450, int height = 38)
    {
        // The new bar is built before the old one is destroyed. References from an earlier call,
        // and the old dialogs pointer, are invalid afterwards.
        bar = std::make_unique<PresetManagerGui> (*processor);
        auto scripted = std::make_unique<ScriptedDialogs>();
        // The bar takes ownership in the next call; the plain pointer is kept so that tests can
        // script answers and read the counters.
        dialogs = scripted.get();
        bar->setDialogs (std::move (scripted));
        bar->setSize (width, height);
        return *bar;
    }

    juce::StringArray itemTexts() const
    {
        juce::StringArray texts;

        for (int i = 0; i < bar->presetBox.getNumItems(); ++i)
            texts.add (bar->presetBox.getItemText (i));

        return texts;
    }

    static juce::String fileExtra (const juce::File& file, const juce::String& key)
    {
        const auto state = readStateBlockFile (file);

        for (auto* child : state->getChildIterator())
            if (child->hasTagName (ids::extraType) && child->getStringAttribute ("id") == key)
                return child->getStringAttribute ("value");

        // A text that no test expects, so an absent entry fails with a clear message instead of
        // passing for an empty value.
        return "missing";
    }

    static double fileInput (const juce::File& file)
    {
        const auto state = readStateBlockFile (file);

        for (auto* child : state->getChildIterator())
            if (child->getStringAttribute ("id") == ids::inputGain)
                return child->getDoubleAttribute ("value");

        // Lies outside the values the tests use, so it cannot be taken for a saved input.
        return -100.0;
    }

    // Lets the processor's watch for edits run, as a second after a load does.
    void makeEditAfterWatchStarted (float plain)
    {
        // The order matters: the first call ends the pause after a load, the edit follows, and the
        // processor's timer then turns it into the mark. An edit made during the pause sets no
        // mark.
        bar->timerCallback (PresetManagerGui::modifiedWatchDelayTimer);
        setInput (plain);
        processor->timerCallback (1);
    }

    // The order of these members matters. The root must exist before the processor looks up its
    // folders, and the bar, which refers to the processor, must be destroyed before it.
    TemporaryDocumentsRoot root;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    std::unique_ptr<PresetManagerGui> bar;
    ScriptedDialogs* dialogs = nullptr;
};
} // namespace

TEST_F (PresetManagerGuiTest, ListsThePresetsInOrderAndSelectsTheLivePresetWithoutLoadingIt)
{
    // Set before the bar is built, because the bar picks its selection from the live name when it
    // is created.
    setExtra ("b", ids::presetName);
    setExtra (1, ids::redDotState);
    // A load of "b" would bring -4 and clear the mark, so both values surviving shows that
    // selecting did not load.
    setInput (-9.0f);

    const FolderSnapshot before (presetsFolder());
    auto& presets = buildBar();

    EXPECT_EQ (itemTexts(), juce::StringArray ({ "Default", "A", "b", "_c" }));
    // Item ids are the list position plus one, as id 0 means nothing selected: "b" is at position
    // 2 and has id 3.
    EXPECT_EQ (presets.presetBox.getSelectedId(), 3);
    EXPECT_EQ (presets.presetBox.getText(), "b");
    EXPECT_FLOAT_EQ (input(), -9.0f);
    EXPECT_TRUE ((bool) extra (ids::redDotState));
    EXPECT_FALSE (presets.presetLoadedPending);
    // The listing stamps the names into the files that lacked them, and touches nothing else.
    EXPECT_EQ (changedSince (before), (std::set<std::string> { "A.K407Preset", "b.K407Preset", "_c.K407Preset" }));
}

TEST_F (PresetManagerGuiTest, PreviousAndNextStopAtTheEndsAndLoadTheNeighbourOnce)
{
    auto& presets = buildBar();
    // Taken after the bar has stamped the names, so the final check is about stepping alone.
    const FolderSnapshot before (presetsFolder());
    setInput (-9.0f);

    presets.buttonClicked (&presets.previousButton);
    EXPECT_EQ (presets.presetBox.getSelectedId(), 1);
    // Default is already first, so Previous does not even reload it.
    EXPECT_FLOAT_EQ (input(), -9.0f);

    presets.buttonClicked (&presets.nextButton);
    EXPECT_EQ (presets.presetBox.getSelectedId(), 2);
    EXPECT_FLOAT_EQ (input(), 3.0f);
    // The stored index counts from 0 while the box's ids count from 1, hence 1 here and 2 above.
    EXPECT_EQ ((int) extra (ids::presetIndex), 1);
    EXPECT_EQ (extra (ids::presetName).toString(), "A");

    // An edit right after the step survives: nothing loads the preset a second time.
    setInput (-2.0f);
    // Lets queued messages run. A change notice sent late by the box would load "A" again and
    // bring back 3.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FLOAT_EQ (input(), -2.0f);

    presets.buttonClicked (&presets.nextButton);
    presets.buttonClicked (&presets.nextButton);
    EXPECT_EQ (presets.presetBox.getSelectedId(), 4);
    EXPECT_FLOAT_EQ (input(), 7.5f);
    // With "_c" the last of four items, a further Next keeps the selection and does not wrap round
    // to Default.
    presets.buttonClicked (&presets.nextButton);
    EXPECT_EQ (presets.presetBox.getSelectedId(), 4);
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, NextWithNothingSelectedLoadsTheFirstPreset)
{
    setExtra ("Unlisted", ids::presetName);
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    // No item matches the live name, yet the box still shows it as text.
    EXPECT_EQ (presets.presetBox.getSelectedId(), 0);
    EXPECT_EQ (presets.presetBox.getText(), "Unlisted");

    // Next moves from position -1 to 0, so it lands on the first item and not the second.
    presets.buttonClicked (&presets.nextButton);

    EXPECT_EQ (presets.presetBox.getSelectedId(), 1);
    EXPECT_EQ ((int) extra (ids::presetIndex), 0);
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, ChoosingTheSelectedItemAgainReloadsItAndClearsTheMark)
{
    setExtra ("A", ids::presetName);
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    setInput (-9.0f);
    setExtra (1, ids::redDotState);

    int actions = 0;

    // A combo box sends no change when the current item is chosen again, so that item carries an
    // action of its own. The loop finds it in the menu and runs it as a click would.
    for (juce::PopupMenu::MenuItemIterator items (*presets.presetBox.getRootMenu()); items.next();)
    {
        if (items.getItem().action != nullptr)
        {
            EXPECT_EQ (items.getItem().itemID, 2);
            ++actions;
            items.getItem().action();
        }
    }

    // Without the count, a menu with no action at all would skip the checks inside the loop.
    EXPECT_EQ (actions, 1);
    EXPECT_FLOAT_EQ (input(), 3.0f);
    EXPECT_FALSE ((bool) extra (ids::redDotState));
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, ALoadKeepsThePanelsAndOnlyLaterEditsSetTheMark)
{
    // The file "A" holds 1 for both panel entries, so 2 after the load shows that the live panel
    // state was kept.
    setExtra (2.0, ids::expandFx);
    setExtra (2.0, ids::expandLowerBar);
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());

    presets.buttonClicked (&presets.nextButton);

    EXPECT_FLOAT_EQ (input(), 3.0f);
    EXPECT_EQ ((int) extra (ids::expandFx), 2);
    EXPECT_EQ ((int) extra (ids::expandLowerBar), 2);
    // Stays set until the delay timer fires, and meanwhile the processor's timer ignores edits.
    EXPECT_TRUE (presets.presetLoadedPending);

    // Within the first second after the load the processor does not watch for edits.
    setInput (1.0f);
    processor->timerCallback (1);
    EXPECT_FALSE ((bool) extra (ids::redDotState));

    makeEditAfterWatchStarted (5.0f);
    EXPECT_TRUE ((bool) extra (ids::redDotState));

    // The mark is painted in the bar's top left corner, where one red pixel is enough to prove it.
    const auto image = paintSnapshot (presets, "preset_bar_marked");
    EXPECT_EQ (image.getPixelAt (4, 4), juce::Colour (0xffff0000));
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, SaveWritesTheSelectedPresetAndClearsTheMark)
{
    setExtra ("A", ids::presetName);
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    makeEditAfterWatchStarted (-6.5f);
    ASSERT_TRUE ((bool) extra (ids::redDotState));

    presets.buttonClicked (&presets.saveButton);

    // -6.5 has an exact binary form, so it comes back from the file without rounding.
    EXPECT_DOUBLE_EQ (fileInput (preset ("A")), -6.5);
    EXPECT_EQ (fileExtra (preset ("A"), ids::presetName), "A");
    // The file must hold a cleared mark, or loading it later would show the preset as edited.
    EXPECT_EQ (fileExtra (preset ("A"), ids::redDotState), "0");
    EXPECT_FALSE ((bool) extra (ids::redDotState));
    // A save starts the same pause as a load.
    EXPECT_TRUE (presets.presetLoadedPending);
    EXPECT_EQ (dialogs->errorsShown, 0);
    EXPECT_EQ (changedSince (before), std::set<std::string> { "A.K407Preset" });
}

TEST_F (PresetManagerGuiTest, SaveOfAPresetNoListedFileHoldsAsksForANewFile)
{
    // With no listed file to write to, Save falls back to the Save As dialog.
    setExtra ("Unlisted", ids::presetName);
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    dialogs->answer = juce::File();

    presets.buttonClicked (&presets.saveButton);

    EXPECT_EQ (dialogs->choosersShown, 1);
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_FALSE (presets.presetLoadedPending);
}

TEST_F (PresetManagerGuiTest, AFailedSaveShowsTheErrorAndKeepsTheMark)
{
    setExtra ("A", ids::presetName);
    auto& presets = buildBar();
    makeEditAfterWatchStarted (-6.5f);
    // The bar still lists "A", but the path now belongs to a folder. The file inside keeps that
    // folder from being removed as an empty one could be, so the save has to fail.
    preset ("A").deleteFile();
    preset ("A").getChildFile ("inside").create();
    const FolderSnapshot before (presetsFolder());

    presets.buttonClicked (&presets.saveButton);

    EXPECT_EQ (dialogs->errorsShown, 1);
    // The edit is not on disk, so the mark must stay and no pause may begin.
    EXPECT_TRUE ((bool) extra (ids::redDotState));
    EXPECT_FALSE (presets.presetLoadedPending);
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, SaveAsIntoThePresetsFolderMakesTheNewFileTheLivePreset)
{
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    makeEditAfterWatchStarted (-6.5f);
    // Chosen without an extension; the bar adds it before writing.
    dialogs->answer = presetsFolder().getChildFile ("Mix");

    presets.buttonClicked (&presets.saveAsButton);

    EXPECT_EQ (dialogs->shownFolder, presetsFolder());
    ASSERT_TRUE (preset ("Mix").existsAsFile());
    EXPECT_DOUBLE_EQ (fileInput (preset ("Mix")), -6.5);
    EXPECT_EQ (itemTexts(), juce::StringArray ({ "Default", "A", "b", "Mix", "_c" }));
    EXPECT_EQ (presets.presetBox.getText(), "Mix");
    // "Mix" sorts between "b" and "_c" and takes position 3.
    EXPECT_EQ ((int) extra (ids::presetIndex), 3);
    EXPECT_EQ (extra (ids::presetName).toString(), "Mix");
    EXPECT_FALSE ((bool) extra (ids::redDotState));
    EXPECT_TRUE (processor->hostNotifyPending);
    EXPECT_EQ (dialogs->errorsShown, 0);
    // "_c" moves from position 3 to 4 without being rewritten, because it holds no index entry to
    // update.
    EXPECT_EQ (changedSince (before), std::set<std::string> { "Mix.K407Preset" });
}

TEST_F (PresetManagerGuiTest, SaveAsRefusesNamesThatCannotBePresets)
{
    auto& presets = buildBar();
    float edit = -6.0f;

    // A name starting with a dot would match the files that the next listing deletes, so the save
    // is refused and the preset cannot vanish. The first name has nothing before its extension.
    for (const auto* chosenName : { ".K407Preset", ".hidden", ".hidden.K407Preset" })
    {
        SCOPED_TRACE (chosenName);
        // Runs through -5, -4 and -3, so that every round really changes the parameter.
        makeEditAfterWatchStarted (edit += 1.0f);
        const auto errorsBefore = dialogs->errorsShown;
        const FolderSnapshot before (presetsFolder());

        // Passes the chosen file straight to the handler, leaving out the dialog.
        presets.handleSaveAsResult (presetsFolder().getChildFile (chosenName));

        EXPECT_EQ (dialogs->errorsShown, errorsBefore + 1);
        EXPECT_TRUE (changedSince (before).empty());
        EXPECT_TRUE ((bool) extra (ids::redDotState));
    }
}

TEST_F (PresetManagerGuiTest, SaveAsThatCannotWriteShowsTheErrorAndChangesNothing)
{
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    makeEditAfterWatchStarted (-6.5f);
    const auto nameBefore = extra (ids::presetName).toString();

    // The parent folder does not exist and is not created for the user, so the write fails.
    presets.handleSaveAsResult (root.folder.getChildFile ("missing folder").getChildFile ("Mix"));

    EXPECT_EQ (dialogs->errorsShown, 1);
    EXPECT_TRUE ((bool) extra (ids::redDotState));
    EXPECT_EQ (extra (ids::presetName).toString(), nameBefore);
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, SaveAsOutsideThePresetsFolderUnderAListedNameSelectsNothingNew)
{
    setExtra ("b", ids::presetName);
    auto& presets = buildBar();
    makeEditAfterWatchStarted (-6.5f);
    const FolderSnapshot before (presetsFolder());
    // Has the same file name as a listed preset but lies in another folder, so comparing names
    // alone would select the wrong item.
    const auto outside = root.folder.getChildFile ("A.K407Preset");

    presets.handleSaveAsResult (outside);

    // The live preset stays the folder's "b", still changed: a later Save goes to b, never to the
    // folder's own "A".
    EXPECT_DOUBLE_EQ (fileInput (outside), -6.5);
    // The written copy is named after its own file while the live name stays "b", so the name in
    // the file is not simply the live one.
    EXPECT_EQ (fileExtra (outside, ids::presetName), "A");
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_EQ (presets.presetBox.getSelectedId(), 3);
    EXPECT_EQ (extra (ids::presetName).toString(), "b");
    EXPECT_TRUE ((bool) extra (ids::redDotState));
}

TEST_F (PresetManagerGuiTest, CancellingSaveAsChangesNothing)
{
    auto& presets = buildBar();
    const FolderSnapshot before (presetsFolder());
    setExtra (1, ids::redDotState);
    // An empty file is what a cancelled dialog returns.
    dialogs->answer = juce::File();

    presets.buttonClicked (&presets.saveAsButton);

    EXPECT_EQ (dialogs->errorsShown, 0);
    EXPECT_EQ (presets.presetBox.getNumItems(), 4);
    EXPECT_TRUE ((bool) extra (ids::redDotState));
    EXPECT_TRUE (changedSince (before).empty());
}

TEST_F (PresetManagerGuiTest, APresetThatWentMissingOrUnreadableIsNotLoadedAndNothingIsRewritten)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;
    };

    const Case cases[] = {
        { "removed", [] (const juce::File& file) { file.deleteFile(); } },
        { "emptied", [] (const juce::File& file) { file.replaceWithText ({}); } },
        { "not a state", [] (const juce::File& file) { file.replaceWithText ("<K407"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Restores the file that the previous round spoiled.
        writePreset ("A", 3.0f);
        auto& presets = buildBar();
        setInput (-9.0f);
        // Spoiled after the bar listed it, so the item can still be chosen although its file no
        // longer loads.
        c.spoil (preset ("A"));
        const FolderSnapshot before (presetsFolder(), FolderSnapshot::Rewrites::seen);

        // Selects silently and then calls the handler directly, so the load is tried once and at
        // once, not from a later message.
        presets.presetBox.setSelectedId (2, juce::dontSendNotification);
        presets.comboBoxChanged (&presets.presetBox);

        EXPECT_FLOAT_EQ (input(), -9.0f);
        // The failed load leaves the earlier live preset in place, and the box returns to its name
        // instead of showing "A".
        EXPECT_EQ ((int) extra (ids::presetIndex), 0);
        EXPECT_EQ (extra (ids::presetName).toString(), "Default");
        EXPECT_EQ (presets.presetBox.getText(), "Default");
        EXPECT_FALSE (presets.presetLoadedPending);
        EXPECT_TRUE (changedEntries (before, FolderSnapshot (presetsFolder(), FolderSnapshot::Rewrites::seen)).empty());
    }
}

TEST_F (PresetManagerGuiTest, SaveAsOverAnExistingPresetAsksWhateverWasTypedAndDeclinedChangesNothing)
{
    setExtra ("b", ids::presetName);
    auto& presets = buildBar();
    makeEditAfterWatchStarted (-6.5f);
    const FolderSnapshot before (presetsFolder());

    // Each spelling stands for the same preset. With case-sensitive file names "A.k407preset" does
    // not exist, so the extension must be put into its usual form before looking for an existing
    // file.
    for (const auto* typed : { "A", "A.K407Preset", "A.k407preset", "A.K407PRESET" })
    {
        SCOPED_TRACE (typed);
        dialogs->askedAbout.clear();
        dialogs->answer = presetsFolder().getChildFile (typed);

        presets.buttonClicked (&presets.saveAsButton);

        EXPECT_EQ (dialogs->askedAbout, juce::StringArray ("A.K407Preset"));
        EXPECT_TRUE (changedSince (before).empty());
        EXPECT_FLOAT_EQ (input(), -6.5f);
        EXPECT_EQ (extra (ids::presetName).toString(), "b");
        // Refusing the replacement must leave the edit marked as unsaved.
        EXPECT_TRUE ((bool) extra (ids::redDotState));
        EXPECT_EQ (presets.presetBox.getText(), "b");
    }

    EXPECT_EQ (dialogs->errorsShown, 0);
}

TEST_F (PresetManagerGuiTest, SaveAsOverAnExistingPresetReplacesOnlyThatFileOnceTheUserAgrees)
{
    auto& presets = buildBar();
    makeEditAfterWatchStarted (-6.5f);
    const FolderSnapshot before (presetsFolder());
    dialogs->replace = true;
    // Resolves to "A.k407preset" in the presets folder: the right name with the extension in small
    // letters.
    dialogs->answer = presetsFolder().getChildFile ("a.k407preset").getSiblingFile ("A.k407preset");

    presets.buttonClicked (&presets.saveAsButton);

    EXPECT_EQ (dialogs->askedAbout, juce::StringArray ("A.K407Preset"));
    // The existing file was replaced; no second file with the typed spelling appeared beside it.
    EXPECT_EQ (changedSince (before), std::set<std::string> { "A.K407Preset" });
    EXPECT_DOUBLE_EQ (fileInput (preset ("A")), -6.5);
    EXPECT_EQ (itemTexts(), juce::StringArray ({ "Default", "A", "b", "_c" }));
    EXPECT_EQ (presets.presetBox.getText(), "A");
    EXPECT_EQ (extra (ids::presetName).toString(), "A");
}

// Another instance, or the user by hand, adds or removes presets while the live preset is "b": the
// list positions move under the stored index, but the bar shows b and Save writes b only.
TEST_F (PresetManagerGuiTest, TheBoxAndSaveFollowTheLivePresetByNameAfterTheFolderChanged)
{
    struct Case
    {
        const char* change;
        std::function<void()> apply;
    };

    const Case cases[] = {
        { "a preset before it removed", [this] { preset ("A").deleteFile(); } },
        { "a preset before it added", [this] { writePreset ("Aa", 1.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        // These lines undo the previous round: "A" is back, "Aa" is gone, and with Default live
        // again two steps of Next lead to "b".
        writePreset ("A", 3.0f);
        preset ("Aa").deleteFile();
        setExtra ("Default", ids::presetName);
        buildBar();
        bar->buttonClicked (&bar->nextButton);
        bar->buttonClicked (&bar->nextButton);
        ASSERT_EQ (extra (ids::presetName).toString(), "b");

        c.apply();
        // Builds the bar again, as reopening the editor would. "b" was stored at position 2 but
        // now stands at 1 after the removal, or at 3 after the addition.
        auto& reopened = buildBar();
        makeEditAfterWatchStarted (-6.5f);
        const FolderSnapshot before (presetsFolder());

        EXPECT_EQ (reopened.presetBox.getText(), "b");
        // The text alone would not do, since the box shows the live name even with nothing
        // selected.
        EXPECT_EQ (reopened.presetBox.getItemText (reopened.presetBox.getSelectedItemIndex()), "b");

        reopened.buttonClicked (&reopened.saveButton);

        EXPECT_EQ (changedSince (before), std::set<std::string> { "b.K407Preset" });
        EXPECT_DOUBLE_EQ (fileInput (preset ("b")), -6.5);
    }
}

TEST_F (PresetManagerGuiTest, ALivePresetNoListedFileHoldsIsShownByNameWithNothingSelected)
{
    setExtra ("b", ids::presetName);
    // Removed before the bar is built, so the list does not contain it.
    preset ("b").deleteFile();
    auto& presets = buildBar();

    EXPECT_EQ (presets.presetBox.getSelectedId(), 0);
    EXPECT_EQ (presets.presetBox.getText(), "b");
}

// Files that stay listed but cannot be loaded: Previous and Next go past them to the next preset
// that loads, and trying them rewrites no file.
TEST_F (PresetManagerGuiTest, PreviousAndNextStepPastUnreadablePresetsAndRewriteNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;
    };

    // The pipe has to be refused by its type: opening one for reading waits for a writer and would
    // hang. The large file begins as a valid block and is stretched with zeros to 16777217 bytes,
    // one more than 16 MB, so its size is what rules it out. ASSERT works in these lambdas because
    // they return nothing.
    const Case cases[] = {
        { "empty", [] (const juce::File& f) { writeBytes (f, ""); } },
        { "not a state block", [] (const juce::File& f) { writeBytes (f, "<K407/>"); } },
        { "a pipe", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "over 16 MB", [] (const juce::File& f)
          {
              writeBytes (f, stateBlock ("<K407/>"));
              ASSERT_EQ (truncate (f.getFullPathName().toRawUTF8(), 16 * 1024 * 1024 + 1), 0);
          } },
        { "a dangling link", [] (const juce::File& f) { ASSERT_TRUE (f.getSiblingFile ("gone").createSymbolicLink (f, false)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writePreset ("A", 3.0f);
        writePreset ("b", -4.0f);
        // Built while both files can still be read, so they are in the list when they are spoiled.
        auto& presets = buildBar();

        for (const auto* name : { "A", "b" })
        {
            // The path must be free first, as making a pipe or a link fails where a file exists.
            preset (name).deleteFile();
            c.spoil (preset (name));
        }

        const FolderSnapshot before (presetsFolder(), FolderSnapshot::Rewrites::seen);

        // From Default at position 0, positions 1 and 2 fail and "_c" at 3 loads. The stored index
        // follows the preset that loaded, not the ones that were tried.
        presets.buttonClicked (&presets.nextButton);
        EXPECT_EQ (presets.presetBox.getText(), "_c");
        EXPECT_FLOAT_EQ (input(), 7.5f);
        EXPECT_EQ ((int) extra (ids::presetIndex), 3);

        presets.buttonClicked (&presets.nextButton);
        EXPECT_EQ (presets.presetBox.getText(), "_c");

        // A value no preset here holds, so a successful load of Default is seen by its
        // disappearance. Each round ends on Default, where the next one starts.
        setInput (-9.0f);
        presets.buttonClicked (&presets.previousButton);
        EXPECT_EQ (presets.presetBox.getText(), "Default");
        EXPECT_EQ (extra (ids::presetName).toString(), "Default");
        EXPECT_NE (input(), -9.0f);

        EXPECT_EQ (itemTexts(), juce::StringArray ({ "Default", "A", "b", "_c" }));
        EXPECT_TRUE (changedEntries (before, FolderSnapshot (presetsFolder(), FolderSnapshot::Rewrites::seen)).empty());
    }
}

TEST_F (PresetManagerGuiTest, PaintsAtBothWindowSizes)
{
    const FolderSnapshot before (presetsFolder());

    for (const auto& size : { juce::Point<int> (450, 38), juce::Point<int> (225, 19) })
    {
        auto& presets = buildBar (size.x, size.y);
        const auto image = paintSnapshot (presets, "preset_bar_" + juce::String (size.x));

        // The list's light face fills the middle; the Save button's icon sits on the left.
        EXPECT_EQ (image.getPixelAt (size.x / 2, size.y / 2 + 1), juce::Colour (0xffc9c9c9));
        // The width scales with the bar in whole pixels: 70 * 450 / 450 = 70, and 70 * 225 / 450 =
        // 35.
        EXPECT_EQ (presets.saveButton.getBounds(), juce::Rectangle<int> (0, 0, 70 * size.x / 450, size.y));
        EXPECT_EQ (presets.saveAsButton.getRight(), size.x);
    }
    // The snapshot predates both bars. The first stamps the three names, and the second finds them
    // in place.
    EXPECT_EQ (changedSince (before), (std::set<std::string> { "A.K407Preset", "b.K407Preset", "_c.K407Preset" }));
}

namespace
{
// Whether the font draws the character as it draws a code point no face has: its missing-glyph box.
bool drawnAsMissingGlyph (const juce::Font& font, juce::juce_wchar character)
{
    const auto draw = [&font] (juce::juce_wchar c)
    {
        juce::Image image (juce::Image::RGB, 64, 64, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (juce::String::charToString (c), 8, 44);
        return image;
    };

    // Both characters are drawn at the same spot in the same font, so identical pictures mean that
    // the font had no glyph for the one asked about.
    const auto drawn = draw (character), missing = draw (0x10fffd);

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (drawn.getPixelAt (x, y) != missing.getPixelAt (x, y))
                return false;

    return true;
}

// The rows of the area in which something darker than the list's face is drawn.
int rowsWithText (const juce::Image& image, const juce::Rectangle<int>& area)
{
    // A row counts once however many dark pixels it has, as the inner loop stops at the first. The
    // face, with 201 of 255 in each channel, has a brightness of about 0.79, well above the 0.4
    // limit.
    int rows = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool dark = false;

        for (int x = area.getX(); x < area.getRight() && ! dark; ++x)
            dark = image.getPixelAt (x, y).getBrightness() < 0.4f;

        rows += dark ? 1 : 0;
    }

    return rows;
}
} // namespace

// Names in six scripts and one of 230 characters, in the bar and its popup at both window sizes
// (the bar is 450 x 38 in a window of 784 x 630, twice that in one of 1568 x 1260).
TEST_F (PresetManagerGuiTest, NamesInEveryScriptAreLegibleAndALongOneKeepsToOneLine)
{
    const auto names = presetNamesInSixScriptsAndALongOne();
    const auto longName = names[6];

    for (const auto& name : names)
        writePreset (name, 1.0f);

    // Must stay alive through the test and be made before the font, which is to use the installed
    // typeface.
    const PluginEditor editor (*processor); // installs the editor's typeface
    const juce::Font font (14.0f);

    for (const auto& name : names)
        for (auto c = name.getCharPointer(); ! c.isEmpty(); ++c)
        {
            // A space draws nothing, which could not be told from a missing glyph that is drawn
            // empty.
            if (*c != ' ')
            {
                EXPECT_FALSE (drawnAsMissingGlyph (font, *c)) << name << ": U+" << juce::String::toHexString ((int) *c);
            }
        }

    for (const auto& size : { juce::Point<int> (450, 38), juce::Point<int> (900, 76) })
    {
        SCOPED_TRACE (size.toString());

        // One name from the six scripts and the very long one, at index 6.
        for (const auto& selected : { names[3], longName })
        {
            setExtra (selected, ids::presetName);
            auto& presets = buildBar (size.x, size.y);
            ASSERT_EQ (presets.presetBox.getText(), selected);
            const auto image = paintSnapshot (presets, "preset_bar_names_" + juce::String (size.x) + "_" + juce::String (selected.length()));

            // One line of text, however long the name: no more rows than the font is high.
            const auto box = presets.presetBox.getBounds().reduced (2, 2).withTrimmedRight (30);
            // The area leaves out the border and 30 pixels at the right, so text is what gets
            // counted. A box 38 high allows 0.6 * 38 = 22.8, rounded up to 23 rows; a second line
            // of text would need more.
            EXPECT_LE (rowsWithText (image, box), (int) std::ceil (presets.presetBox.getHeight() * 0.6f));
        }

        // The popup's items, as wide as its column may be: no wider than the box.
        juce::Label label;
        label.setSize (bar->presetBox.getWidth(), bar->presetBox.getHeight());
        bar->comboLaf.getOptionsForComboBoxPopupMenu (bar->presetBox, label);
        // Popup items take the label's height, here the height of the box.
        const auto itemHeight = label.getHeight();
        int columnWidth = 0;

        for (int i = 0; i < bar->presetBox.getNumItems(); ++i)
        {
            int width = 0, height = 0;
            bar->comboLaf.getIdealPopupMenuItemSize (bar->presetBox.getItemText (i), false, itemHeight, width, height);
            EXPECT_LE (width, bar->presetBox.getWidth()) << bar->presetBox.getItemText (i);
            columnWidth = juce::jmax (columnWidth, width);
        }

        // One column holding every item, as wide as the widest of them and one item height for
        // each row.
        juce::Image popup (juce::Image::ARGB, columnWidth, itemHeight * bar->presetBox.getNumItems(), true);
        {
            // The inner block ends the drawing before the image is handed on.
            juce::Graphics g (popup);
            bar->comboLaf.drawPopupMenuBackground (g, popup.getWidth(), popup.getHeight());

            // Each item is drawn one height below the last, and the fourth is drawn highlighted so
            // that the picture shows both states.
            for (int i = 0; i < bar->presetBox.getNumItems(); ++i)
                bar->comboLaf.drawPopupMenuItem (g, { 0, i * itemHeight, columnWidth, itemHeight }, false, true, i == 3,
                                                 false, false, bar->presetBox.getItemText (i), {}, nullptr, nullptr);
        }

        // paintSnapshot takes a component, so the finished picture is wrapped in one.
        juce::ImageComponent column;
        column.setImage (popup);
        column.setSize (popup.getWidth(), popup.getHeight());
        paintSnapshot (column, "preset_popup_names_" + juce::String (size.x));
    }
}

TEST (ComboBoxLAFTest, LongListsOpenInColumns)
{
    struct Case
    {
        int items;
        int minimumColumns;
    };

    // The expected counts follow items / 15 + 1 in whole numbers, with at most 9: 14 gives 1, 15
    // gives 2, 134 gives 8 + 1 = 9, and 300 would give 21 but is held at 9.
    for (const auto& c : { Case { 0, 1 }, Case { 14, 1 }, Case { 15, 2 }, Case { 30, 3 }, Case { 134, 9 }, Case { 300, 9 } })
    {
        juce::ComboBox box;
        juce::Label label;
        ComboBoxLAF look;

        // Ids start at 1 because a combo box keeps 0 for no selection.
        for (int i = 1; i <= c.items; ++i)
            box.addItem ("Preset " + juce::String (i), i);

        // Box and label differ in both directions, which shows the source of each value: the
        // popup's least width comes from the box and the item height from the label.
        box.setSize (250, 38);
        label.setSize (200, 30);
        const auto options = look.getOptionsForComboBoxPopupMenu (box, label);

        EXPECT_EQ (options.getMinimumNumColumns(), c.minimumColumns) << c.items;
        EXPECT_EQ (options.getMaximumNumColumns(), 9);
        EXPECT_EQ (options.getStandardItemHeight(), 30);
        EXPECT_EQ (options.getMinimumWidth(), 250);
    }
}

TEST (ComboBoxLAFTest, PopupItemsAreFramedAndTheHighlightedOneIsFilled)
{
    ComboBoxLAF look;
    const auto highlight = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    for (const auto highlighted : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        {
            juce::Graphics g (image);
            look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, highlighted, false, false, "Default", {}, nullptr, nullptr);
        }

        // The left edge keeps its black frame in both states.
        EXPECT_EQ (image.getPixelAt (0, 15), juce::Colours::black);
        // A point to the right of the short text and inside the frame, so it shows the fill alone.
        EXPECT_EQ (image.getPixelAt (180, 15), highlighted ? highlight : look.fillColour);
    }
}
