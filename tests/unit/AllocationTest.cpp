/*
 * Checks that processing makes no heap allocation once a first block has run. Both tests prepare a
 * processor, run one block outside the count, then start a counter and process blocks of varied
 * length up to the prepared 512 samples. The first also changes parameters while counting; the
 * second sets its parameters beforehand.
 */
#include "core/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (RealTime, ProcessingDoesNotAllocateAfterTheFirstBlock)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    for (const bool doublePrecision : { false, true })
    {
        ProcessorHarness h;
        h.prepare (48000.0, 512).switchWithoutFades();
        auto floats = makeNoise (2, 512);
        juce::AudioBuffer<double> doubles (2, 512);
        // Left out of the count, as the first block may allocate. It is a float block in the
        // double run too, so the first double block is counted.
        h.process (floats);

        // The chunks refer to existing channel memory, so making them while counting adds no
        // allocation.
        auto run = [&] (int length)
        {
            if (doublePrecision)
            {
                juce::AudioBuffer<double> chunk (doubles.getArrayOfWritePointers(), 2, 0, length);
                h.processor->processBlock (chunk, h.midi);
            }
            else
            {
                juce::AudioBuffer<float> chunk (floats.getArrayOfWritePointers(), 2, 0, length);
                h.process (chunk);
            }
        };

        ScopedAllocationCounter allocations;

        // Includes a single sample, an odd size and an empty block.
        for (const int length : { 512, 1, 37, 256, 0, 512 })
            run (length);

        // Parameter changes from the host reach the signal objects on the audio thread.
        h.set (ids::inputGain, -3.0f);
        h.set (ids::lowShelfGain, 4.0f);
        h.set (ids::highBias, 6.0f);
        h.set (ids::tapeFormula, 1.0f);
        h.set (ids::bypass, 1.0f);
        run (512);
        run (512);

        EXPECT_EQ (allocations.count(), 0) << (doublePrecision ? "double" : "float");
    }
}

TEST (RealTime, ProcessingWithEveryStageOnDoesNotAllocate)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    ProcessorHarness h;
    h.prepare (48000.0, 512).switchWithoutFades();

    // Set before counting starts, so that the uncounted block below is the first to run with these
    // values.
    for (const auto& [id, value] : std::initializer_list<std::pair<juce::String, float>> {
             { ids::delayOn, 1.0f }, { ids::delayFeedback, 70.0f }, { ids::loFiOn, 1.0f }, { ids::hissDim, 0.0f },
             { ids::hiss, 60.0f }, { ids::modulationMode, 0.0f }, { ids::flange, 1.0f }, { ids::polarity, 1.0f },
             { ids::lowShelfGain, 5.0f }, { ids::highShelfGain, -5.0f }, { ids::lowBias, 6.0f }, { ids::highBias, -6.0f },
             { ids::inputGain, 12.0f } })
        h.set (id, value);

    // Calls the processor's listener method directly; the stored parameter is not set here.
    h.processor->parameterChanged (ids::mix, 60.0f);
    auto block = makeNoise (2, 512);
    h.process (block);

    ScopedAllocationCounter allocations;

    for (const int length : { 512, 1, 37, 512 })
    {
        juce::AudioBuffer<float> chunk (block.getArrayOfWritePointers(), 2, 0, length);
        h.process (chunk);
    }

    EXPECT_EQ (allocations.count(), 0);
}
