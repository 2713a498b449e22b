/*
 * Proves that a requested reset of the engine's values takes effect with the next processed block,
 * once for the requests made before it, and that requests may come from a second thread. The tests
 * move a few engine values, request a reset, run a silent block through the harness and read the
 * values back through the test access. Expected values come from the reset snapshot, which is
 * indexed by the same numbers that setParameter takes.
 */
#include "core/LevelSnapshots.h"
#include "dsp/TapeEngineValues.h"
#include "support/ProcessorHarness.h"
#include "support/TapeMachineTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Engine values the chain never sets itself, each moved away from its reset value.
struct MovedValue
{
    int index;
    float moved;
};

const MovedValue movedValues[] = {
    { engine::compressorThreshold, -20.0f }, { engine::compressorRatio, 1.5f }, { engine::outputGain, 6.0f },
    { engine::colourDrive, 80.0f },          { engine::inputTrim, 3.0f },      { engine::keyHighPassFrequency, 200.0f },
};

float resetValue (int index)
{
    return snapshots::engineReset[(size_t) index];
}

void moveValues (TapeMachine& engine)
{
    for (const auto& v : movedValues)
        engine.setParameter (v.index, v.moved);
}
} // namespace

TEST (EngineReset, ValuesArriveAtTheNextBlockAndNotBefore)
{
    ProcessorHarness h;
    h.prepare();
    TapeMachineTestAccess engine (h.processor->tapeEngine);
    moveValues (h.processor->tapeEngine);

    h.processor->requestEngineReset();

    // No block has run yet, so a reset carried out directly inside requestEngineReset would fail
    // here.
    for (const auto& v : movedValues)
        EXPECT_EQ (engine.value (v.index), v.moved) << "index " << v.index;

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    h.process (block);

    for (const auto& v : movedValues)
        EXPECT_EQ (engine.value (v.index), resetValue (v.index)) << "index " << v.index;
}

TEST (EngineReset, IsAppliedOncePerRequest)
{
    ProcessorHarness h;
    h.prepare();
    TapeMachineTestAccess engine (h.processor->tapeEngine);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();

    // Both requests must be used up by the first block. If they were counted, the second block
    // would reset the values moved in between.
    h.processor->requestEngineReset();
    h.processor->requestEngineReset();
    h.process (block);
    moveValues (h.processor->tapeEngine);
    h.process (block);

    for (const auto& v : movedValues)
        EXPECT_EQ (engine.value (v.index), v.moved) << "index " << v.index;
}

// Run under the thread sanitizer: requests from one thread while another processes must not race.
TEST (EngineReset, RequestsWhileProcessingOnAnotherThread)
{
    ProcessorHarness h;
    h.prepare (48000.0, 128);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, 128);
                           juce::MidiBuffer midi;

                           while (! stop.load())
                           {
                               block.clear();
                               h.processor->processBlock (block, midi);
                               blocks.fetch_add (1);
                           }
                       });

    // Ends only after 2000 requests and 50 processed blocks, so a slow start of the audio thread
    // cannot leave the two without overlap.
    for (int i = 0; i < 2000 || blocks.load() < 50; ++i)
        h.processor->requestEngineReset();

    stop.store (true);
    audio.join();

    // A request left over from the loop does no harm, as it merges with the one made below.
    TapeMachineTestAccess engine (h.processor->tapeEngine);
    moveValues (h.processor->tapeEngine);
    h.processor->requestEngineReset();
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    h.process (block);

    for (const auto& v : movedValues)
        EXPECT_EQ (engine.value (v.index), resetValue (v.index)) << "index " << v.index;
}
