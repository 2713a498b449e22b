/*
 * Follows parameter edits from their id to the place where they take effect: atomic fields, filter
 * gains, the modified mark or preset files. Edits go in through the harness or by a direct call of
 * parameterChanged(), and results are read from the processor or through its test access. Plain
 * values arrive at once, whereas filter gains glide and tape switches wait for a block, so those
 * tests must process audio before they look. The hiss dim state is static and outlives the
 * processor that set it, so tests that touch it have to allow for a value left by another.
 */
#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

namespace
{
// Filters glide over about ten blocks; twenty settle them.
void settle (ProcessorHarness& h)
{
    juce::AudioBuffer<float> silence (2, 512);

    for (int i = 0; i < 20; ++i)
    {
        // Cleared on each pass because the buffer may hold the output of the one before, which
        // must not become input.
        silence.clear();
        h.process (silence);
    }
}

float gainDb (DualBiquadFilter& filter)
{
    // Reads the gain at index 0 and turns the factor into decibels: 1.0 gives 0 dB, about 1.995
    // gives 6 dB.
    return juce::Decibels::gainToDecibels (filter.getGain (0));
}
} // namespace

TEST (ParameterDispatch, BiasRangesSetTheirShelvesInDecibels)
{
    struct Case { float range; float lowA, lowB, high; };
    // The first low shelf gets a tenth of the range in decibels, the other two 0.15 times the
    // range: 5 gives 0.5 and 0.75.
    const Case cases[] = { { 10.0f, 1.0f, 1.5f, 1.5f }, { -10.0f, -1.0f, -1.5f, -1.5f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 5.0f, 0.5f, 0.75f, 0.75f } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.prepare();
        h.set (ids::lowBias, c.range);
        h.set (ids::highBias, c.range);
        settle (h);
        ProcessorTestAccess access (*h.processor);
        EXPECT_NEAR (gainDb (access.biasLowShelfA()), c.lowA, 1.0e-4) << c.range;
        EXPECT_NEAR (gainDb (access.biasLowShelfB()), c.lowB, 1.0e-4) << c.range;
        EXPECT_NEAR (gainDb (access.biasHighShelfA()), c.high, 1.0e-4) << c.range;
    }
}

TEST (ParameterDispatch, ShelfGainsMapOntoTheirDecibelRanges)
{
    struct Case { juce::String id; float value; float expectedDb; };
    // The low shelf gains 0.6 dB per unit and the high shelf 0.69, so -5 on the high shelf makes
    // -3.45 dB.
    const Case cases[] = { { ids::lowShelfGain, 10.0f, 6.0f }, { ids::lowShelfGain, -10.0f, -6.0f }, { ids::lowShelfGain, 0.0f, 0.0f },
                           { ids::highShelfGain, 10.0f, 6.9f }, { ids::highShelfGain, -5.0f, -3.45f } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.prepare();
        h.set (c.id, c.value);
        settle (h);
        ProcessorTestAccess access (*h.processor);
        auto& shelf = c.id == ids::lowShelfGain ? access.lowShelf() : access.highShelf();
        EXPECT_NEAR (gainDb (shelf), c.expectedDb, 1.0e-3) << c.id << " " << c.value;
    }
}

TEST (ParameterDispatch, DisabledControlAppliesItsNeutralValueAndKeepsTheParameter)
{
    ProcessorHarness h;
    h.prepare();
    h.set (ids::lowShelfGain, 10.0f);
    h.set (ids::hiss, 40.0f);
    h.set (ids::wow, 30.0f);

    h.processor->setControlEnabled (ids::lowShelfGain, 0);
    h.processor->setControlEnabled (ids::hiss, 0);
    h.processor->setControlEnabled (ids::wow, 0);
    settle (h);
    ProcessorTestAccess access (*h.processor);

    EXPECT_FALSE (h.processor->isControlEnabled (ids::lowShelfGain));
    EXPECT_TRUE (h.processor->isControlEnabled (ids::inputGain));
    // Exactly 1, not just close to it: a disabled shelf must end up with no gain at all, while the
    // parameter further down still reads 10.
    EXPECT_EQ (access.lowShelf().getGain (0), 1.0f);
    EXPECT_EQ (h.processor->hissEffective.load(), 0.0f);
    EXPECT_EQ (h.processor->wowEffective.load(), 0.0f);
    EXPECT_FLOAT_EQ (h.get (ids::lowShelfGain), 10.0f);

    // Enabling alone brings the stored values back; no new edit is made.
    h.processor->setControlEnabled (ids::lowShelfGain, 1);
    h.processor->setControlEnabled (ids::hiss, 1);
    settle (h);
    EXPECT_NEAR (gainDb (access.lowShelf()), 6.0f, 1.0e-3);
    EXPECT_EQ (h.processor->hissEffective.load(), 40.0f);
}

TEST (ParameterDispatch, EditsMarkThePresetModifiedOnlyWhileWatched)
{
    ProcessorHarness h;
    h.processor->parameterChanged (ids::inputGain, 3.0f);
    EXPECT_FALSE (h.processor->modifiedPending.load());

    h.processor->startModifiedWatch (1000);
    // Even an id that belongs to no parameter sets the mark while the watch runs.
    h.processor->parameterChanged ("not_a_parameter", 1.0f);
    EXPECT_TRUE (h.processor->modifiedPending.load());
    // This 3.0 comes from the edit made before the watch, so a value is stored whether or not the
    // edit is marked.
    EXPECT_EQ (h.processor->inputGainValue.load(), 3.0f);

    h.processor->modifiedPending = false;
    h.processor->setControlEnabled (ids::hiss, 0);
    EXPECT_TRUE (h.processor->modifiedPending.load());

    // Calls the timer's step by hand instead of waiting for it; the step clears the pending flag
    // and passes it on as the extra value 1.
    h.processor->timerCallback (1);
    EXPECT_FALSE (h.processor->modifiedPending.load());
    EXPECT_EQ ((int) h.processor->getExtraValue (ids::redDotState, ids::extraType), 1);
    h.processor->stopModifiedWatch();
}

TEST (ParameterDispatch, InternalValuesReachTheirFields)
{
    ProcessorHarness h;
    h.processor->parameterChanged (ids::mix, 40.0f);
    h.processor->parameterChanged (ids::bandSelect, 4.0f);
    h.processor->parameterChanged (ids::dimmingTransition, 0.0f);
    // A value that is not a number must not reach the field, which reads 0 afterwards.
    h.processor->parameterChanged (ids::inputGain, std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (h.processor->mixValue.load(), 40.0f);
    EXPECT_EQ (h.processor->bandSelectValue.load(), 4.0f);
    EXPECT_EQ (h.processor->dimmingTransitionEnabled.load(), 0.0f);
    EXPECT_EQ (h.processor->inputGainValue.load(), 0.0f);
}

TEST (ParameterDispatch, TapeSwitchesApplyAtTheNextBlock)
{
    ProcessorHarness h;
    h.prepare().switchWithoutFades();
    h.set (ids::tapeSwitch, 1.0f);
    h.set (ids::tapeFormula, 1.0f);
    // The edit alone changes nothing yet; the switch and the formula are taken over together by
    // the block below. With fades turned off, one block of 64 samples is enough.
    EXPECT_EQ (h.processor->activeTapeSwitch.load(), 0);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    h.process (block);
    EXPECT_EQ (h.processor->activeTapeSwitch.load(), 1);
    EXPECT_EQ (h.processor->activeFormula.load(), 1);
    EXPECT_EQ (h.processor->activeIps.load(), 0);
}

TEST (ParameterDispatch, FormulaAndSpeedSetTheFormulaShelf)
{
    struct Case { float formula, speed, expectedGain; };
    // Just the combination of formula 0 and speed 0 lifts the shelf, by about 0.14 dB; changing
    // either one brings the gain back to 1. The gain is read at index 1 here, not 0.
    const Case cases[] = { { 0.0f, 0.0f, 1.016010046f }, { 1.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.prepare().switchWithoutFades();
        h.set (ids::tapeFormula, c.formula);
        h.set (ids::tapeIps, c.speed);
        settle (h);
        ProcessorTestAccess access (*h.processor);
        EXPECT_FLOAT_EQ (access.tapeShelf().getGain (1), c.expectedGain) << c.formula << "/" << c.speed;
    }
}

TEST (ParameterDispatch, HissDimIsSharedByInstancesAndBecomesTheNextDefault)
{
    {
        // This processor is destroyed before the next one is made, so the value can survive in the
        // static state alone.
        ProcessorHarness first;
        first.set (ids::hissDim, 1.0f);
        EXPECT_EQ (PluginProcessor::hissDimState.load(), 1.0f);
    }

    ProcessorHarness second;
    EXPECT_EQ (second.processor->apvts.getParameter (ids::hissDim)->getDefaultValue(), 1.0f);
    second.set (ids::hissDim, 0.0f);
    EXPECT_EQ (PluginProcessor::hissDimState.load(), 0.0f);
}

TEST (ParameterDispatch, HissDimReachesThePresetFilesLaterOnTheMessageThread)
{
    // Declared first and so destroyed last, after every processor and file handle below.
    TemporaryDocumentsRoot root;
    const auto other = getPresetsFolder().getChildFile ("Other.K407Preset");
    ASSERT_TRUE (other.getParentDirectory().createDirectory());
    juce::MemoryBlock block;
    // The preset starts with a name and no hiss dim entry, so finding one later proves that it was
    // written by the processor.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (R"(<K407><EXTRA id="qv_k407_presetname" value="Other"/></K407>)"), block);
    ASSERT_TRUE (other.replaceWithData (block.getData(), block.getSize()));

    auto storedHissDim = [&other]
    {
        const auto xml = readStateBlockFile (other);
        auto* entry = xml != nullptr ? xml->getChildByAttribute ("id", "qv_k407_hissdim_sldr") : nullptr;
        return entry != nullptr ? entry->getStringAttribute ("value") : juce::String ("none");
    };

    {
        ProcessorHarness h;
        // Earlier tests may have left either value, so the edit flips whatever is there to be a
        // real change.
        const auto previous = PluginProcessor::hissDimState.load();
        h.processor->parameterChanged (ids::hissDim, previous == 0.0f ? 1.0f : 0.0f);
        // Still unchanged right after the edit, as the write is put off until the message loop
        // runs.
        EXPECT_EQ (storedHissDim(), "none");

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (storedHissDim(), previous == 0.0f ? "1.0" : "0.0");
        // Restores the shared state. No message loop runs after this edit, yet the last check
        // expects the file to hold the value, so destroying the processor must complete the
        // waiting write.
        h.processor->parameterChanged (ids::hissDim, previous);
    }

    EXPECT_EQ (storedHissDim(), PluginProcessor::hissDimState.load() == 0.0f ? "0.0" : "1.0");
}
