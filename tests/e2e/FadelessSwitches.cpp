#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The plug-in dims its output for a moment around every tape-switch change, on timers of its own
// message thread, so what a render hears would depend on how fast it runs. Every test process turns
// that transition off the way a user does: through the global setting in the Default preset, which
// each new instance reads.
namespace
{
class FadelessSwitches : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const juce::File root (juce::String (std::getenv ("K407_DOCUMENTS_DIR")));
        const auto preset = root.getChildFile ("Quorvane/K407 VRX Tape/Presets/Default.K407Preset");
        ASSERT_TRUE (preset.getParentDirectory().createDirectory());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (R"(<K407><EXTRA id="qv_k407_fxdim_btn" value="1"/></K407>)"), block);
        ASSERT_TRUE (preset.replaceWithData (block.getData(), block.getSize()));
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new FadelessSwitches);
} // namespace
