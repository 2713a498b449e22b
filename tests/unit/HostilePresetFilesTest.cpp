#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"
#include "support/FolderSnapshot.h"
#include "support/ProcessorHarness.h"
#include "support/StateBlocks.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Files in the presets folder that must never be read: each one, as the Default preset and as
// another preset beside it, leaves a new instance starting with its own defaults, in moments, and
// stays on disk as it was.
namespace
{
// A state block that would set "Output" to -3 dB, were it read.
const std::string outputAtMinus3 = stateBlock (R"(<K407><PARAM id="qv_k407_output_sldr" value="-3"/></K407>)");

std::string deeplyNested (int levels)
{
    std::string text = R"(<K407><PARAM id="qv_k407_output_sldr" value="-3"/>)";

    for (int i = 1; i < levels; ++i)
        text += "<EXTRA>";

    for (int i = 1; i < levels; ++i)
        text += "</EXTRA>";

    return stateBlock (juce::String (text + "</K407>"));
}

struct HostileFile
{
    const char* name;
    std::function<void (const juce::File&)> make;
};

const HostileFile hostileFiles[] = {
    { "pipe", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
    { "link to a device", [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); } },
    { "over 16 MB", [] (const juce::File& f)
      {
          writeBytes (f, outputAtMinus3);
          ASSERT_EQ (truncate (f.getFullPathName().toRawUTF8(), 16 * 1024 * 1024 + 1), 0);
      } },
    { "nested 17 deep", [] (const juce::File& f) { writeBytes (f, deeplyNested (17)); } },
    { "nested 30000 deep", [] (const juce::File& f) { writeBytes (f, deeplyNested (30000)); } },
};
} // namespace

TEST (HostilePresetFiles, AreRefusedLeftAloneAndNeverStallAStart)
{
    for (const auto& hostile : hostileFiles)
    {
        for (const auto* presetName : { "Default", "Other" })
        {
            SCOPED_TRACE (testing::Message() << hostile.name << " as " << presetName);
            TemporaryDocumentsRoot root;
            const auto folder = getPresetsFolder();
            ASSERT_TRUE (folder.createDirectory());

            if (juce::String (presetName) != "Default")
                writeBytes (folder.getChildFile (getDefaultPresetFileName()), stateBlock ("<K407/>"));

            const auto file = folder.getChildFile (presetName + ids::presetExtension);
            hostile.make (file);
            const FolderSnapshot before (folder);

            EXPECT_EQ (readStateBlockFile (file), nullptr);

            ProcessorHarness h;
            h.prepare();
            EXPECT_FLOAT_EQ (h.get (ids::outputGain), 0.0f);
            EXPECT_TRUE (h.processor->presetFiles.contains (file.getFullPathName()));

            // Only a readable Default beside it is stamped with its name.
            std::set<std::string> stamped;

            if (juce::String (presetName) != "Default")
                stamped.insert (getDefaultPresetFileName().toStdString());

            EXPECT_EQ (changedEntries (before, FolderSnapshot (folder)), stamped);
        }
    }
}

TEST (HostilePresetFiles, ALinkToAPresetIsReadLikeThePreset)
{
    TemporaryDocumentsRoot root;
    const auto folder = getPresetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto target = root.folder.getChildFile ("elsewhere.bin");
    writeBytes (target, outputAtMinus3);
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile (getDefaultPresetFileName()), true));

    const FolderSnapshot before (folder);

    ProcessorHarness h;
    EXPECT_FLOAT_EQ (h.get (ids::outputGain), -3.0f);
    EXPECT_TRUE (changedEntries (before, FolderSnapshot (folder)).empty());
}

// The size limit holds to the byte: a Default preset of exactly 16 MB is read, one byte more is not.
TEST (HostilePresetFiles, APresetOfTheMaximumSizeIsReadAndOneByteMoreIsRefused)
{
    // A state block that sets "Output" to -3 dB, padded by a comment to `size` bytes.
    const auto paddedBlock = [] (size_t size)
    {
        const auto blockWith = [] (const std::string& padding)
        { return stateBlock (juce::String (R"(<K407><PARAM id="qv_k407_output_sldr" value="-3"/><!--)" + padding + "--></K407>")); };
        return blockWith (std::string (size - blockWith ({}).size(), 'x'));
    };

    struct Case { size_t size; float output; };
    const Case cases[] = { { 16 * 1024 * 1024, -3.0f }, { 16 * 1024 * 1024 + 1, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.size << " bytes");
        TemporaryDocumentsRoot root;
        const auto file = getPresetsFolder().getChildFile (getDefaultPresetFileName());
        const auto bytes = paddedBlock (c.size);
        ASSERT_EQ (bytes.size(), c.size);
        writeBytes (file, bytes);

        ProcessorHarness h;
        EXPECT_FLOAT_EQ (h.get (ids::outputGain), c.output);

        if (c.output == 0.0f)
        {
            EXPECT_TRUE (readBytes (file) == bytes) << "rewritten";
        }
    }
}
