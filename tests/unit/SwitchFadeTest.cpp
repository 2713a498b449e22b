/*
 * Alternates short runs of the JUCE message loop with silent audio blocks and watches the
 * processor's fadeGain and active switch values while a dip runs. The last test instead stores a
 * gain by hand and compares a realtime render with an offline one. Each test prepares its own
 * harness, so no fade carries over.
 */
#include "core/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

// With the dimming transition on (the built-in default), a tape-switch change dims the output,
// applies at the bottom of the dip and brings the level back.
namespace
{
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void processBlock (ProcessorHarness& h)
{
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    h.process (block);
}
} // namespace

TEST (SwitchFade, DipsToTheFloorAppliesTheSwitchAndRecovers)
{
    ProcessorHarness h;
    h.prepare();
    ASSERT_NE (h.processor->dimmingTransitionEnabled.load(), 0.0f);
    runMessageLoop (100);
    processBlock (h);

    h.set (ids::tapeIps, 1.0f);
    // The gain may still be 1 just after the change, so the loop ends early only once a value
    // below 1 has been seen. A fade that does not finish runs into the 1000 ms limit.
    float lowest = 1.0f;
    const auto start = juce::Time::getMillisecondCounter();

    while (juce::Time::getMillisecondCounter() - start < 1000)
    {
        runMessageLoop (5);
        processBlock (h);
        lowest = std::min (lowest, h.processor->fadeGain.load());

        if (lowest < 1.0f && h.processor->fadeGain.load() == 1.0f)
            break;
    }

    EXPECT_NEAR (lowest, 0.5f, 1.0e-4f);
    EXPECT_EQ (h.processor->fadeGain.load(), 1.0f);
    EXPECT_EQ (h.processor->activeIps.load(), 1);
}

TEST (SwitchFade, SwitchWaitsForTheBottomOfTheDip)
{
    ProcessorHarness h;
    h.prepare();
    runMessageLoop (100);
    h.set (ids::tapeSwitch, 1.0f);
    runMessageLoop (60);
    processBlock (h);

    EXPECT_LT (h.processor->fadeGain.load(), 1.0f);
    EXPECT_EQ (h.processor->activeTapeSwitch.load(), 0);
}

TEST (SwitchFade, OfflineRenderingIsNeverDimmed)
{
    const auto input = makeNoise (2, 2048);
    ProcessorHarness realtime, offline;

    for (auto* h : { &realtime, &offline })
    {
        h->prepare();
        h->processor->fadeGain.store (0.5f);
    }

    offline.processor->setNonRealtime (true);
    const auto dimmed = realtime.render (input, 512);
    const auto full = offline.render (input, 512);

    // Half the gain is 20 log10 (0.5) = -6.02 dB, so the realtime render must be quieter by that
    // much.
    EXPECT_NEAR (rmsDb (full, 0, 1024, 1024) - rmsDb (dimmed, 0, 1024, 1024), 6.02, 0.01);
}
