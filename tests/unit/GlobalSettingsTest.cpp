/*
 * Covers settings that are kept as elements inside the preset files of a folder, and not in a file
 * of their own. One function looks a key up, one writes it to the presets that can take it, and
 * one writes it to the Default preset alone. The tests put presets into a temporary folder as
 * state blocks, call these functions and compare the answer or the bytes of the files. Comparing
 * bytes fixes the order of elements and attributes as well as the text of the values.
 */
#include "core/GlobalSettings.h"
#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "support/StateBlocks.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

namespace
{
class GlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }

    juce::File preset (const juce::String& name) const { return folder.getChildFile (name + ids::presetExtension); }

    void writePreset (const juce::String& name, const juce::String& elementText) const
    {
        writeBytes (preset (name), stateBlock (elementText));
    }

    // As text, a key that is not found ("InvalidTree") stays distinct from one that is found
    // without a value, which reads as an empty string.
    juce::String read (const juce::String& key) const { return getGlobalSetting (folder, key, ids::extraType).toString(); }

    // Members are constructed in the order of their declaration, so the temporary root is in place
    // when getPresetsFolder runs for the next member. Swapping the two would look the folder up
    // without it.
    TemporaryDocumentsRoot root;
    const juce::File folder { getPresetsFolder() };
};

TEST_F (GlobalSettingsTest, NothingStoredAnswersInvalidTreeWhichReadsAsZero)
{
    const auto answer = getGlobalSetting (folder, ids::dimmingTransition, ids::extraType);
    EXPECT_EQ (answer.toString(), "InvalidTree");
    // The answer is text without leading digits, which converts to 0. A caller that casts straight
    // to a number therefore sees a missing setting as 0.
    EXPECT_EQ ((int) answer, 0);

    folder.deleteRecursively();
    EXPECT_EQ (read (ids::dimmingTransition), "InvalidTree");
}

TEST_F (GlobalSettingsTest, ReadsTheDefaultFileBeforeAnyOther)
{
    // With no Default preset in the folder, the setting is taken from another file.
    writePreset ("A", R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="2"/></K407>)");
    EXPECT_EQ (read (ids::dimmingTransition), "2");

    writePreset ("Default", R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="1"/></K407>)");
    // "0" comes before "Default" by name and holds a different value, so the answer "1" shows that
    // Default is preferred and not merely first in order.
    writePreset ("0", R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="2"/></K407>)");
    EXPECT_EQ (read (ids::dimmingTransition), "1");
}

TEST_F (GlobalSettingsTest, ReadsKeyAndValueByPositionWithExactKeysAndAnyTagCase)
{
    // The first attribute is taken as the key and the second as the value, whatever they are
    // called: the third case answers "5" although an attribute named value holds "1". With the two
    // swapped, the first attribute is "2" and the key is not found. Tags match in either letter
    // case, keys only exactly.
    const std::pair<const char*, const char*> cases[] = {
        { R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="2"/></K407>)", "2" },
        { R"(<k407><extra id="qv_k407_fxdim_btn" value="2"/></k407>)", "2" },
        { R"(<K407><EXTRA key="qv_k407_fxdim_btn" setting="5" value="1"/></K407>)", "5" },
        { R"(<K407><EXTRA id="qv_k407_fxdim_btn"/></K407>)", "" },
        { R"(<K407><EXTRA id="QV_K407_FXDIM_BTN" value="2"/></K407>)", "InvalidTree" },
        { R"(<K407><EXTRA value="2" id="qv_k407_fxdim_btn"/></K407>)", "InvalidTree" },
        { R"(<K407><PARAM id="qv_k407_fxdim_btn" value="1"/></K407>)", "InvalidTree" },
        { R"(<Other><EXTRA id="qv_k407_fxdim_btn" value="2"/></Other>)", "InvalidTree" },
    };

    for (const auto& [text, expected] : cases)
    {
        writePreset ("Default", text);
        EXPECT_EQ (read (ids::dimmingTransition), expected) << text;
    }
}

TEST_F (GlobalSettingsTest, WritingEverywhereUpdatesOrAddsTheKeyWhereTheFileHasSettings)
{
    struct Case
    {
        const char* key;
        // The type decides the text that is stored: the integer 2 becomes "2", the double 1.0
        // becomes "1.0".
        juce::var value;
        const char* before;
        const char* after;
    };

    // An element matches by its first attribute, and two matching elements are both updated. If
    // the key stands second or differs in letter case, the old element stays and a new one is
    // appended. A file with no EXTRA element at all is left as it is.
    const Case cases[] = {
        { "qv_k407_fxdim_btn", 2,
          R"(<K407><EXTRA id="qv_k407_presetname" value="A"/></K407>)",
          R"(<K407><EXTRA id="qv_k407_presetname" value="A"/><EXTRA id="qv_k407_fxdim_btn" value="2"/></K407>)" },
        { "qv_k407_fxdim_btn", 2,
          R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="1"/><extra id="qv_k407_fxdim_btn" value="1"/></K407>)",
          R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="2"/><extra id="qv_k407_fxdim_btn" value="2"/></K407>)" },
        { "qv_k407_fxdim_btn", 2,
          R"(<K407><EXTRA value="1" id="qv_k407_fxdim_btn"/></K407>)",
          R"(<K407><EXTRA value="1" id="qv_k407_fxdim_btn"/><EXTRA id="qv_k407_fxdim_btn" value="2"/></K407>)" },
        { "qv_k407_fxdim_btn", 2,
          R"(<K407><EXTRA id="QV_K407_FXDIM_BTN" value="1"/></K407>)",
          R"(<K407><EXTRA id="QV_K407_FXDIM_BTN" value="1"/><EXTRA id="qv_k407_fxdim_btn" value="2"/></K407>)" },
        { "qv_k407_fxdim_btn", 2,
          R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/></K407>)",
          R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/></K407>)" },
        { "qv_k407_hissdim_sldr", 1.0,
          R"(<K407><EXTRA id="qv_k407_presetname" value="A"/></K407>)",
          R"(<K407><EXTRA id="qv_k407_presetname" value="A"/><EXTRA id="qv_k407_hissdim_sldr" value="1.0"/></K407>)" },
        // The Hiss Dim parameter carries the same key, so its element hides the setting.
        { "qv_k407_hissdim_sldr", 1.0,
          R"(<K407><PARAM id="qv_k407_hissdim_sldr" value="0.0"/><EXTRA id="qv_k407_presetname" value="A"/></K407>)",
          R"(<K407><PARAM id="qv_k407_hissdim_sldr" value="0.0"/><EXTRA id="qv_k407_presetname" value="A"/></K407>)" },
    };

    for (const auto& c : cases)
    {
        writePreset ("A", c.before);
        setGlobalSettingEverywhere (folder, c.value, c.key, ids::extraType, 0);
        EXPECT_EQ (readBytes (preset ("A")), stateBlock (c.after)) << c.before;
    }
}

TEST_F (GlobalSettingsTest, HissDimIsNeitherStoredNorFoundBesideItsParameter)
{
    writePreset ("Default", R"(<K407><PARAM id="qv_k407_hissdim_sldr" value="0.0"/><EXTRA id="qv_k407_presetname" value="Default"/></K407>)");

    setGlobalSettingEverywhere (folder, 1.0, ids::hissDim, ids::extraType, 0);
    EXPECT_EQ (read (ids::hissDim), "InvalidTree");

    // The same call on a file without the parameter's element does store the setting, so it was
    // that element which held it back above.
    writePreset ("Default", R"(<K407><EXTRA id="qv_k407_presetname" value="Default"/></K407>)");
    setGlobalSettingEverywhere (folder, 1.0, ids::hissDim, ids::extraType, 0);
    EXPECT_EQ (read (ids::hissDim), "1.0");
}

TEST_F (GlobalSettingsTest, WritingEverywhereReachesEveryPresetAndSkipsFilesThatAreNotStateBlocks)
{
    writePreset ("Default", R"(<K407><EXTRA id="qv_k407_iorawin_btn" value="1"/></K407>)");
    writePreset ("A", R"(<K407><EXTRA id="qv_k407_presetname" value="A"/></K407>)");
    writeBytes (preset ("Text"), "not a state block");
    // A state block that can be read but has a different root element. Its line breaks and
    // indentation would probably not survive being parsed and written again, so equal bytes mean
    // that the file was left alone.
    const auto foreign = stateBlock ("<Other>\n  <EXTRA id=\"qv_k407_iorawin_btn\" value=\"1\"/>\n</Other>");
    writeBytes (preset ("Foreign"), foreign);

    setGlobalSettingEverywhere (folder, 2, ids::ioRawIn, ids::extraType, 0);

    EXPECT_EQ (readBytes (preset ("Default")), stateBlock (R"(<K407><EXTRA id="qv_k407_iorawin_btn" value="2"/></K407>)"));
    EXPECT_EQ (readBytes (preset ("A")),
               stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="A"/><EXTRA id="qv_k407_iorawin_btn" value="2"/></K407>)"));
    EXPECT_EQ (readBytes (preset ("Text")), "not a state block");
    EXPECT_EQ (readBytes (preset ("Foreign")), foreign);
}

TEST_F (GlobalSettingsTest, WritingInDefaultChangesTheDefaultFileOnly)
{
    // Unlike writing everywhere, this also serves a file without any EXTRA element: it gets an
    // empty EXTRA first and the setting after it. Matching elements are updated in both letter
    // cases, and a foreign root stays unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/></K407>)",
          R"(<K407><PARAM id="qv_k407_input_sldr" value="0.5"/><EXTRA/><EXTRA id="qv_k407_wwidth" value="900"/></K407>)" },
        { R"(<K407/>)",
          R"(<K407><EXTRA/><EXTRA id="qv_k407_wwidth" value="900"/></K407>)" },
        { R"(<K407><EXTRA id="qv_k407_presetname" value="Default"/></K407>)",
          R"(<K407><EXTRA id="qv_k407_presetname" value="Default"/><EXTRA id="qv_k407_wwidth" value="900"/></K407>)" },
        { R"(<K407><EXTRA id="qv_k407_wwidth" value="784"/><extra id="qv_k407_wwidth" value="1"/></K407>)",
          R"(<K407><EXTRA id="qv_k407_wwidth" value="900"/><extra id="qv_k407_wwidth" value="900"/></K407>)" },
        { R"(<K407><EXTRA value="784" id="qv_k407_wwidth"/></K407>)",
          R"(<K407><EXTRA value="784" id="qv_k407_wwidth"/><EXTRA id="qv_k407_wwidth" value="900"/></K407>)" },
        { R"(<Other/>)", R"(<Other/>)" },
    };

    const auto other = stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="A"/></K407>)");
    writeBytes (preset ("A"), other);

    for (const auto& [before, after] : cases)
    {
        writePreset ("Default", before);
        setGlobalSettingInDefault (folder, 900, ids::windowWidth, ids::extraType);
        EXPECT_EQ (readBytes (preset ("Default")), stateBlock (after)) << before;
        // Checked after each case, since a write that reached beyond Default would show up in this
        // file.
        EXPECT_EQ (readBytes (preset ("A")), other);
    }
}

TEST_F (GlobalSettingsTest, WritingInDefaultWithoutAReadableDefaultFileWritesNothing)
{
    const auto other = stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="A"/></K407>)");
    writeBytes (preset ("A"), other);

    setGlobalSettingInDefault (folder, 900, ids::windowWidth, ids::extraType);
    EXPECT_FALSE (preset ("Default").exists());

    // An empty file exists but holds no state block. It must stay empty, and the setting must not
    // go to another preset instead.
    writeBytes (preset ("Default"), "");
    setGlobalSettingInDefault (folder, 900, ids::windowWidth, ids::extraType);
    EXPECT_TRUE (preset ("Default").existsAsFile());
    EXPECT_EQ (readBytes (preset ("Default")), "");

    EXPECT_EQ (readBytes (preset ("A")), other);
}

TEST_F (GlobalSettingsTest, WritingInDefaultLeavesASecondDefaultInOtherLetterCaseAlone)
{
    const auto upper = stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="DEFAULT"/></K407>)");
    const auto lower = stateBlock (R"(<K407><EXTRA id="qv_k407_presetname" value="default"/></K407>)");
    // The two names are separate files only where the file system tells letter case apart, which
    // this test takes for granted.
    writeBytes (preset ("DEFAULT"), upper);
    writeBytes (preset ("default"), lower);

    setGlobalSettingInDefault (folder, 900, ids::windowWidth, ids::extraType);

    const auto upperChanged = readBytes (preset ("DEFAULT")) != upper;
    const auto lowerChanged = readBytes (preset ("default")) != lower;
    // Exactly one of the two files must change. Which one is left open, so the test does not
    // depend on the order in which the folder is listed.
    EXPECT_NE (upperChanged, lowerChanged);
}

TEST_F (GlobalSettingsTest, UnwritableLocationAnswersInvalidTreeAndCreatesNothing)
{
    // A regular file stands where the parent folder would have to be, so nothing can be created
    // below it, whatever rights the account running the test has.
    const auto blocker = root.folder.getChildFile ("regular file");
    writeBytes (blocker, "not a folder");
    const auto unwritable = blocker.getChildFile ("Presets");

    setGlobalSettingEverywhere (unwritable, 2, ids::dimmingTransition, ids::extraType, 0);
    setGlobalSettingInDefault (unwritable, 900, ids::windowWidth, ids::extraType);

    EXPECT_EQ (getGlobalSetting (unwritable, ids::dimmingTransition, ids::extraType).toString(), "InvalidTree");
    EXPECT_FALSE (unwritable.exists());
    EXPECT_EQ (readBytes (blocker), "not a folder");
}
} // namespace
