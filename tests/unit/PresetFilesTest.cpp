/*
 * Runs the preset file functions on real files under a temporary documents root and compares the
 * resulting lists and bytes. A list of full paths passes through fixed steps: find the files, at
 * start-up add a missing Default, move Default to the front, sort the rest, then write index and
 * name into the files. Moving must precede sorting, which keeps the first entry where it is, and
 * the index is stamped after sorting because it is the position in the list. Later tests cover
 * links, permissions and a location that cannot be written.
 */
#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"
#include "support/FolderSnapshot.h"
#include "support/StateBlocks.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{
const juce::String processorState { R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/></K407>)" };

// A processor whose state is always the same small "K407" block.
class FixedStateProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "FixedState"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void setStateInformation (const void*, int) override {}

    // Hands out the same bytes that stateBlock builds for expected files, so a Default made from
    // this processor can be compared byte for byte.
    void getStateInformation (juce::MemoryBlock& destData) override
    {
        const auto bytes = stateBlock (processorState);
        destData.replaceAll (bytes.data(), bytes.size());
    }
};

class PresetFilesTest : public ::testing::Test
{
protected:
    // Getting the folder's path does not create it, so it is made here. Tests of a missing folder
    // delete it again first.
    void SetUp() override { folder.createDirectory(); }

    // The extension is appended, not exchanged, so a name with a dot keeps it: "a.b" becomes
    // "a.b.K407Preset".
    juce::File preset (const juce::String& name) const { return folder.getChildFile (name + ids::presetExtension); }

    juce::String path (const juce::String& name) const { return preset (name).getFullPathName(); }

    void writePreset (const juce::String& name, const juce::String& elementText) const
    {
        writeBytes (preset (name), stateBlock (elementText));
    }

    // The listing of the processor's start-up.
    juce::StringArray startUpListing()
    {
        // Default is created before the move and the sort, so that a new file takes part in both
        // and gets the first position.
        auto list = createDefaultPresetFile (processor, findPresetFiles (folder, {}));
        return stampPresetNameInFiles (stampPresetIndexInFiles (sortPresetFiles (moveDefaultPresetFirst (list))));
    }

    // The listing of the preset bar's refresh.
    juce::StringArray refreshListing() const
    {
        // Unlike the start-up listing, a refresh does not create a Default that is missing.
        auto list = moveDefaultPresetFirst (findPresetFiles (folder, {}));
        return stampPresetNameInFiles (stampPresetIndexInFiles (sortPresetFiles (list)));
    }

    static juce::StringArray fileNames (const juce::StringArray& list)
    {
        juce::StringArray names;
        for (const auto& entry : list)
            names.add (juce::File (entry).getFileName());
        return names;
    }

    juce::StringArray paths (std::initializer_list<const char*> names) const
    {
        juce::StringArray list;
        for (const auto* name : names)
            list.add (path (name));
        return list;
    }

    // Counts what is on disk and not what a listing returned, so a second Default would show even
    // if the listing left it out.
    int patternFilesOnDisk() const
    {
        return folder.getNumberOfChildFiles (juce::File::findFiles, "*" + ids::presetExtension);
    }

    // Must be declared before folder: members are built in order, and getPresetsFolder() has to
    // see the temporary root. The folder member is worked out once, so pointing the root elsewhere
    // later does not change it.
    TemporaryDocumentsRoot root;
    const juce::File folder { getPresetsFolder() };
    FixedStateProcessor processor;
};

TEST_F (PresetFilesTest, PresetsFolderLiesUnderTheDocumentsRoot)
{
    EXPECT_EQ (folder, root.folder.getChildFile ("Quorvane").getChildFile ("K407 VRX Tape").getChildFile ("Presets"));
}

TEST_F (PresetFilesTest, ListsDefaultFirstThenTheOthersByNameWithoutRegardToCase)
{
    for (const auto* name : { "b", "_c", "Default", "A" })
        writePreset (name, "<K407/>");

    // The underscore comes after the letters because case is ignored by comparing capitals: "_" is
    // 95 and "B" is 66. Compared as small letters, "b" would be 98 and "_c" would come before it.
    const juce::StringArray expected { "Default.K407Preset", "A.K407Preset", "b.K407Preset", "_c.K407Preset" };
    EXPECT_EQ (fileNames (startUpListing()), expected);
    EXPECT_EQ (fileNames (refreshListing()), expected);
}

TEST_F (PresetFilesTest, SortingOrdersPositionsFromOneAndLeavesTheFirstInPlace)
{
    struct Case
    {
        std::initializer_list<const char*> given, sorted;
    };

    // The first pair shows "Z" staying in front although it sorts last. Digits are compared one by
    // one, so "Preset 10" precedes "preset 2". The extension takes no part: with it,
    // "a.b.K407Preset" would come before "a.K407Preset", since "b" precedes "K". Names equal but
    // for case put the capital first, even when they were given the other way round.
    const Case cases[] = {
        { { "Z", "b", "A" }, { "Z", "A", "b" } },
        { { "Default", "_c", "b", "A" }, { "Default", "A", "b", "_c" } },
        { { "Z", "y" }, { "Z", "y" } },
        { { "Default", "preset 2", "Preset 10" }, { "Default", "Preset 10", "preset 2" } },
        { { "Default", "a.b", "a" }, { "Default", "a", "a.b" } },
        { { "Default", "b", "B", "a" }, { "Default", "a", "B", "b" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sortPresetFiles (paths (c.given)), paths (c.sorted));
}

TEST_F (PresetFilesTest, MovingDefaultFirstSwapsItWithTheFirstEntryInAnyLetterCase)
{
    // The displaced "A" goes to the place Default had, not to the second, which leaves the others
    // out of order until they are sorted.
    EXPECT_EQ (moveDefaultPresetFirst (paths ({ "A", "B", "dEFAULT", "C" })), paths ({ "dEFAULT", "B", "A", "C" }));
    // The whole name has to match; a name that merely begins or ends with "Default" does not
    // count.
    EXPECT_EQ (moveDefaultPresetFirst (paths ({ "A", "MyDefault", "Default copy" })), paths ({ "A", "MyDefault", "Default copy" }));
}

TEST_F (PresetFilesTest, MissingFolderGetsDefaultHoldingTheProcessorStateAndItsName)
{
    // Undoes SetUp, so the function has to create the folder as well as the file.
    folder.deleteRecursively();

    const auto created = createDefaultPresetFile (processor, {});
    EXPECT_EQ (created, paths ({ "Default" }));
    // Creation alone writes the bare processor state. The name entry asserted further down is
    // added by the stamping steps of the full listing.
    EXPECT_EQ (readBytes (preset ("Default")), stateBlock (processorState));

    folder.deleteRecursively();

    EXPECT_EQ (startUpListing(), paths ({ "Default" }));
    // The name is appended after the existing entries. No index appears, because the state held no
    // index entry to update.
    EXPECT_EQ (readBytes (preset ("Default")),
               stateBlock (R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/>)"
                           R"(<EXTRA id="qv_k407_presetname" value="Default"/></K407>)"));
}

TEST_F (PresetFilesTest, DefaultInOtherLetterCaseIsNeitherDuplicatedNorReplacedAndComesFirst)
{
    writePreset ("A", "<K407/>");
    writePreset ("DEFAULT", R"(<K407><PARAM id="qv_k407_input_sldr" value="0.9"/></K407>)");

    EXPECT_EQ (fileNames (startUpListing()), juce::StringArray ("DEFAULT.K407Preset", "A.K407Preset"));
    // Where file names are case-sensitive, "Default" could be created beside "DEFAULT". A count of
    // two rules that out.
    EXPECT_EQ (patternFilesOnDisk(), 2);
    EXPECT_EQ (readBytes (preset ("DEFAULT")),
               stateBlock (R"(<K407><PARAM id="qv_k407_input_sldr" value="0.9"/>)"
                           R"(<EXTRA id="qv_k407_presetname" value="DEFAULT"/></K407>)"));
}

TEST_F (PresetFilesTest, DefaultAlreadyOnDiskIsNeverOverwritten)
{
    writePreset ("Default", "<K407><EXTRA id=\"mine\" value=\"1\"/></K407>");
    const auto before = readBytes (preset ("Default"));

    // The empty list claims that no preset was found although Default exists. The file is then
    // neither rewritten nor added to the returned list.
    EXPECT_TRUE (createDefaultPresetFile (processor, {}).isEmpty());
    EXPECT_EQ (readBytes (preset ("Default")), before);
}

TEST_F (PresetFilesTest, ListingDeletesDotFilesOfThePatternOnly)
{
    // preset() adds the extension, so the two dot names match the preset pattern and are removed
    // by the listing. The text files below fail the pattern, and a leading dot alone is no reason
    // to delete.
    writePreset ("Default", "<K407/>");
    writePreset ("._Default", "<K407/>");
    writePreset (".Default_temp3f2a", "<K407/>");
    writeBytes (folder.getChildFile (".hidden.txt"), "keep");
    writeBytes (folder.getChildFile ("notes.txt"), "keep");

    EXPECT_EQ (refreshListing(), paths ({ "Default" }));
    EXPECT_FALSE (preset ("._Default").exists());
    EXPECT_FALSE (preset (".Default_temp3f2a").exists());
    EXPECT_EQ (readBytes (folder.getChildFile (".hidden.txt")), "keep");
    EXPECT_EQ (readBytes (folder.getChildFile ("notes.txt")), "keep");
}

TEST_F (PresetFilesTest, IndexIsStampedInListOrderOnlyWhereAnEntryExists)
{
    writePreset ("Default", R"(<K407><EXTRA id="qv_k407_presetindex" value="7"/></K407>)");
    // Two index entries, one with tag and id in the other letter case and one without a value.
    // Both must be updated, so matching ignores case and does not stop at the first hit.
    writePreset ("b", R"(<K407><extra id="QV_K407_PRESETINDEX" value="0"/><EXTRA id="qv_k407_presetindex"/></K407>)");
    writePreset ("A", R"(<K407><EXTRA id="qv_k407_presetindex" value="5"/><EXTRA id="qv_k407_presetname" value="A"/></K407>)");
    writePreset ("c", R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/></K407>)");

    refreshListing();

    // The sorted order is Default, A, b, c, giving positions 0 to 3, written as decimals such as
    // "2.0". The file "c" has no index entry and gets none, whereas a missing name entry is added.
    const std::pair<const char*, const char*> expected[] = {
        { "Default", R"(<K407><EXTRA id="qv_k407_presetindex" value="0.0"/><EXTRA id="qv_k407_presetname" value="Default"/></K407>)" },
        { "A", R"(<K407><EXTRA id="qv_k407_presetindex" value="1.0"/><EXTRA id="qv_k407_presetname" value="A"/></K407>)" },
        { "b", R"(<K407><extra id="QV_K407_PRESETINDEX" value="2.0"/><EXTRA id="qv_k407_presetindex" value="2.0"/>)"
               R"(<EXTRA id="qv_k407_presetname" value="b"/></K407>)" },
        { "c", R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/><EXTRA id="qv_k407_presetname" value="c"/></K407>)" },
    };

    for (const auto& [name, text] : expected)
        EXPECT_EQ (readBytes (preset (name)), stateBlock (text)) << name;
}

TEST_F (PresetFilesTest, NameEntryFollowsARenameMadeOutsideTheSystem)
{
    writePreset ("Default", "<K407/>");
    // The first refresh fills both name entries with "Old". After the rename the file name wins
    // over the stored text, in both entries.
    writePreset ("Old", R"(<K407><Extra id="QV_K407_PRESETNAME" value="Old"/><EXTRA id="qv_k407_presetname"/></K407>)");
    refreshListing();

    ASSERT_TRUE (preset ("Old").moveFileTo (preset ("New")));
    EXPECT_EQ (fileNames (refreshListing()), juce::StringArray ("Default.K407Preset", "New.K407Preset"));

    EXPECT_EQ (readBytes (preset ("New")),
               stateBlock (R"(<K407><Extra id="QV_K407_PRESETNAME" value="New"/><EXTRA id="qv_k407_presetname" value="New"/></K407>)"));
}

TEST_F (PresetFilesTest, FilesThatAreNotOurStateBlocksStayByteForByteAndListed)
{
    const auto valid = stateBlock ("<K407/>");
    auto zeroLength = valid;
    // Bytes 0 to 3 of a block are its magic number and bytes 4 to 7 its length. Here the length is
    // cleared while the text stays whole.
    std::fill (zeroLength.begin() + 4, zeroLength.begin() + 8, '\0');

    // Each entry spoils a different part. "Foreign" is a well-formed block with a name entry that
    // would be stamped if the root tag were not checked.
    const std::pair<const char*, std::string> files[] = {
        { "Empty", "" },
        { "Text", "a text file named like a preset\n" },
        { "Truncated", stateBlock (R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/></K407>)").substr (0, 60) },
        { "WrongMagic", "VC3!" + valid.substr (4) },
        { "ZeroLength", zeroLength },
        { "Foreign", stateBlock ("<OtherProduct a=\"1\">\n  <EXTRA id=\"qv_k407_presetname\" value=\"x\"/>\n</OtherProduct>") },
    };

    writePreset ("Default", "<K407/>");
    for (const auto& [name, bytes] : files)
        writeBytes (preset (name), bytes);

    const auto listed = fileNames (startUpListing());
    // The six files above plus Default: a file that cannot be read as a state is left alone but
    // stays in the list.
    EXPECT_EQ (listed.size(), 7);

    for (const auto& [name, bytes] : files)
    {
        EXPECT_TRUE (listed.contains (juce::String (name) + ids::presetExtension)) << name;
        EXPECT_EQ (readBytes (preset (name)), bytes) << name;
    }
}

TEST_F (PresetFilesTest, ListingKeepsLinksPermissionsAndProtectedFilesAsTheUserMadeThem)
{
    const auto elsewhere = root.folder.getChildFile ("elsewhere");
    const auto linkedTarget = elsewhere.getChildFile ("shared.K407Preset");
    ASSERT_TRUE (elsewhere.createDirectory());

    // Each file lacks its name entry, so the listing's stamping has something to write into it.
    for (const auto* name : { "Default", "Private", "Protected" })
        writePreset (name, "<K407/>");

    writeBytes (linkedTarget, stateBlock ("<K407/>"));
    ASSERT_TRUE (linkedTarget.createSymbolicLink (preset ("Linked"), false));
    ASSERT_TRUE (elsewhere.getChildFile ("missing.K407Preset").createSymbolicLink (preset ("Dangling"), false));
    // 0640 has to survive the rewrite that adds the name. 0444 has to prevent it: in a writable
    // folder a read-only file can still be replaced by renaming another over it, so its permission
    // must be respected deliberately.
    ASSERT_EQ (chmod (path ("Private").toRawUTF8(), 0640), 0);
    ASSERT_EQ (chmod (path ("Protected").toRawUTF8(), 0444), 0);

    // Taken after the links and modes are set up, so the differences found later come from the
    // listing alone.
    const FolderSnapshot presetsBefore (folder), elsewhereBefore (elsewhere);
    const auto listed = fileNames (refreshListing());

    EXPECT_EQ (listed, juce::StringArray ({ "Default.K407Preset", "Dangling.K407Preset", "Linked.K407Preset", "Private.K407Preset",
                                            "Protected.K407Preset" }));

    // The links and the protected file stay as they were; the link's target is stamped in its own folder.
    EXPECT_EQ (changedEntries (presetsBefore, FolderSnapshot (folder)),
               (std::set<std::string> { "Default.K407Preset", "Private.K407Preset" }));
    EXPECT_EQ (changedEntries (elsewhereBefore, FolderSnapshot (elsewhere)), std::set<std::string> { "shared.K407Preset" });
    // The name stamped into the target is that of the link in the presets folder, "Linked", and
    // not the target's own name, "shared".
    EXPECT_EQ (readBytes (linkedTarget),
               stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="Linked"/></K407>)"));

    struct stat info {};
    ASSERT_EQ (stat (path ("Private").toRawUTF8(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permission bits to
    // compare.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_EQ (readBytes (preset ("Private")), stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="Private"/></K407>)"));
}

// Every write of a state file (the listing's stamping, the global settings, the preset bar's saves)
// goes through one function, which keeps what the user made of the file it replaces.
TEST_F (PresetFilesTest, WritingAStateFileKeepsLinksAndPermissionsAndLeavesProtectedFilesAlone)
{
    const auto elsewhere = root.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto old = stateBlock ("<K407/>");
    // Differs from the old content, so a write can be told from no write. It has the same text as
    // the element below, so the bytes must match exactly.
    const auto written = stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="new"/></K407>)");
    const auto element = juce::parseXML (R"(<K407><EXTRA id="qv_k407_presetname" value="new"/></K407>)");

    // make puts the file in place before the write, and writes is both the expected return value
    // and whether content may change.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        bool writes;
        mode_t mode; // of the file written, where it had one before
    };

    // A mode of 0 means it is not checked; a new file's mode depends on the process's umask. The
    // 0664 case matters because a file created under the common umask 022 would get 0644, so the
    // old mode has to be carried over explicitly.
    const Case cases[] = {
        { "new", [] (const juce::File&) {}, true, 0 },
        { "private", [&] (const juce::File& f) { writeBytes (f, old); chmod (f.getFullPathName().toRawUTF8(), 0600); }, true, 0600 },
        { "group", [&] (const juce::File& f) { writeBytes (f, old); chmod (f.getFullPathName().toRawUTF8(), 0664); }, true, 0664 },
        { "read-only", [&] (const juce::File& f) { writeBytes (f, old); chmod (f.getFullPathName().toRawUTF8(), 0444); }, false, 0444 },
        { "linked", [&] (const juce::File& f)
          {
              writeBytes (elsewhere.getChildFile ("target"), old);
              chmod (elsewhere.getChildFile ("target").getFullPathName().toRawUTF8(), 0640);
              elsewhere.getChildFile ("target").createSymbolicLink (f, false);
          }, true, 0640 },
        { "dangling", [&] (const juce::File& f) { elsewhere.getChildFile ("gone").createSymbolicLink (f, false); }, false, 0 },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case has its own name, so what one leaves in the folder does not affect the next.
        const auto file = preset (c.name);
        c.make (file);
        const FolderSnapshot before (folder), elsewhereBefore (elsewhere);
        const auto isLink = file.isSymbolicLink();
        // Resolved before the write. If the write replaced the link with a plain file, the old
        // target would keep its old bytes and the checks below would fail.
        const auto target = isLink ? file.getLinkedTarget() : file;

        ASSERT_NE (element, nullptr);
        EXPECT_EQ (writeStateBlockFile (file, *element), c.writes);

        if (c.writes)
        {
            EXPECT_EQ (readBytes (target), written);
            EXPECT_EQ (file.isSymbolicLink(), isLink);
            struct stat info {};
            ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);

            if (c.mode != 0)
            {
                EXPECT_EQ (info.st_mode & 07777, c.mode);
            }
        }

        // Nothing but the file written (or, for a link, its target) changed.
        const auto changedHere = changedEntries (before, FolderSnapshot (folder));
        const auto changedElsewhere = changedEntries (elsewhereBefore, FolderSnapshot (elsewhere));
        // A plain write gives 1 + 0, a write through a link 0 + 1, and a refused write 0 + 0. A
        // temporary file left behind would raise the sum.
        EXPECT_EQ (changedHere.size() + changedElsewhere.size(), c.writes ? 1u : 0u);
        EXPECT_EQ (changedElsewhere.size(), c.writes && isLink ? 1u : 0u);
    }
}

TEST_F (PresetFilesTest, UnwritableLocationListsNothingAndCreatesNothing)
{
    // A regular file in the middle of a path makes creating folders below it fail whatever the
    // user's rights are.
    const auto blocker = root.folder.getChildFile ("regular file");
    writeBytes (blocker, "not a folder");
    root.point (blocker.getChildFile ("documents").getFullPathName());

    // Asked for again because the fixture's folder still names the earlier location.
    const auto unwritable = getPresetsFolder();
    EXPECT_TRUE (createDefaultPresetFile (processor, {}).isEmpty());

    auto list = createDefaultPresetFile (processor, findPresetFiles (unwritable, {}));
    // Each step must also accept an empty list, with no first entry to move or keep.
    list = stampPresetNameInFiles (stampPresetIndexInFiles (sortPresetFiles (moveDefaultPresetFirst (list))));

    EXPECT_TRUE (list.isEmpty());
    EXPECT_FALSE (unwritable.exists());
    EXPECT_EQ (readBytes (blocker), "not a folder");
}
} // namespace
