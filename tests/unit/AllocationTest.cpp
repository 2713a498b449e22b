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
        h.process (floats);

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
