/*
 * Carries parameter changes from the listener to the audio engine. A change is stored in its
 * atomic field, its effective value and any latency or tape switch request are dealt with at once,
 * and its slot is marked in handOver if the engine must react. applyPendingEffects later drains
 * the marked slots and computes each effect from the fields as they then stand, not from the value
 * that arrived. Disabling a control leaves its field alone and sends the stored value through the
 * same path again, so that neutral settings take over.
 */
#include "core/PluginProcessor.h"

#include "core/ParameterIds.h"

namespace
{
// One slot per identifier the listener handles, in parameter-list order, then the internal values.
// A slot's DSP effect runs on the audio thread in slot order; the extra slots apply the tape switches
// and reload the tape engine's reset values.
enum Slot
{
    // dispatchTable is indexed by these values, so a slot added here needs its row at the same
    // position there.
    slotInfoDump, slotBypass, slotPolarity, slotWidener, slotDelayOn, slotDelayIps, slotDelayFeedback,
    slotDelayOffset, slotDelayBlend, slotDelayLowPass, slotDelayHighPass, slotInputGain, slotOutputGain,
    slotHiss, slotHissDim, slotShelfPosition, slotLowShelfOn, slotLowShelfGain, slotHighShelfOn,
    slotHighShelfGain, slotTapeIps, slotTapeFormula, slotTapeSwitch, slotLoFiOn, slotLoFiRange, slotLowBiasOn,
    slotLowBias, slotHighBiasOn, slotHighBias, slotModulationOn, slotModulationMode, slotWow, slotFlutter,
    slotFlange, slotMix, slotBandSelect, slotDimmingTransition,
    // slotSwitches takes this same value, so the two extra slots lie just past the table and have
    // no row in it.
    numDispatchSlots,
    slotSwitches = numDispatchSlots,
    slotEngineReset,
    numHandOverSlots
};

static_assert (numHandOverSlots <= ParameterHandOver::maxSlots);

struct DispatchEntry
{
    const juce::String& id;
    // Points to the member that holds the raw value, whether or not its control is enabled.
    PluginProcessor::Field PluginProcessor::*field; // null for the value shared by all instances
    // parameterChanged marks only slots with this flag, so a case in applyParameterEffect runs
    // only if its row says true.
    bool hasDspEffect;
};

const DispatchEntry dispatchTable[numDispatchSlots] = {
    { ids::infoDump, &PluginProcessor::infoDumpValue, false },
    { ids::bypass, &PluginProcessor::bypassValue, false },
    { ids::polarity, &PluginProcessor::polarityValue, false },
    { ids::widener, &PluginProcessor::widenerValue, false },
    { ids::delayOn, &PluginProcessor::delayOnValue, false },
    { ids::delayIps, &PluginProcessor::delayIpsValue, true },
    { ids::delayFeedback, &PluginProcessor::delayFeedbackValue, true },
    { ids::delayOffset, &PluginProcessor::delayOffsetValue, true },
    { ids::delayBlend, &PluginProcessor::delayBlendValue, true },
    { ids::delayLowPass, &PluginProcessor::delayLowPassValue, true },
    { ids::delayHighPass, &PluginProcessor::delayHighPassValue, true },
    { ids::inputGain, &PluginProcessor::inputGainValue, true },
    { ids::outputGain, &PluginProcessor::outputGainValue, true },
    { ids::hiss, &PluginProcessor::hissValue, false },
    { ids::hissDim, nullptr, false },
    { ids::shelfPosition, &PluginProcessor::shelfPositionValue, false },
    { ids::lowShelfOn, &PluginProcessor::lowShelfOnValue, false },
    { ids::lowShelfGain, &PluginProcessor::lowShelfGainValue, true },
    { ids::highShelfOn, &PluginProcessor::highShelfOnValue, false },
    { ids::highShelfGain, &PluginProcessor::highShelfGainValue, true },
    { ids::tapeIps, &PluginProcessor::ipsValue, false },
    { ids::tapeFormula, &PluginProcessor::formulaValue, false },
    { ids::tapeSwitch, &PluginProcessor::tapeSwitchValue, false },
    { ids::loFiOn, &PluginProcessor::loFiOnValue, false },
    { ids::loFiRange, &PluginProcessor::loFiRangeValue, true },
    { ids::lowBiasOn, &PluginProcessor::lowBiasOnValue, true },
    { ids::lowBias, &PluginProcessor::lowBiasValue, true },
    { ids::highBiasOn, &PluginProcessor::highBiasOnValue, false },
    { ids::highBias, &PluginProcessor::highBiasValue, true },
    { ids::modulationOn, &PluginProcessor::modulationOnValue, true },
    { ids::modulationMode, &PluginProcessor::modulationModeValue, false },
    { ids::wow, &PluginProcessor::wowValue, true },
    { ids::flutter, &PluginProcessor::flutterValue, true },
    { ids::flange, &PluginProcessor::flangeValue, true },
    { ids::mix, &PluginProcessor::mixValue, true },
    { ids::bandSelect, &PluginProcessor::bandSelectValue, false },
    { ids::dimmingTransition, &PluginProcessor::dimmingTransitionEnabled, false },
};

// The parameter tree hands its listeners the parameter's own identifier, which shares its text with
// the table's: found by that first, a change (host automation arrives on the audio thread) compares
// no characters. Any other string with the same text is found by comparing them.
int findSlot (const juce::String& id)
{
    for (int slot = 0; slot < numDispatchSlots; ++slot)
        if (dispatchTable[slot].id.getCharPointer() == id.getCharPointer())
            return slot;

    for (int slot = 0; slot < numDispatchSlots; ++slot)
        if (dispatchTable[slot].id == id)
            return slot;

    return -1;
}

// The controls that can be disabled from the editor, in flag order.
enum Control
{
    // These values index both controlIds and controlEnabled, so all three must keep one order.
    controlWow, controlFlutter, controlLoFiRange, controlDelayHighPass, controlDelayLowPass, controlDelayFeedback,
    controlDelayOffset, controlDelayBlend, controlLowShelfGain, controlHighShelfGain, controlLowBias,
    controlHighBias, controlHiss, numControls
};

// Each identifier here also has a row with a non-null field in dispatchTable; setControlEnabled
// relies on that.
const juce::String* const controlIds[numControls] = {
    &ids::wow, &ids::flutter, &ids::loFiRange, &ids::delayHighPass,
    &ids::delayLowPass, &ids::delayFeedback, &ids::delayOffset, &ids::delayBlend, &ids::lowShelfGain,
    &ids::highShelfGain, &ids::lowBias, &ids::highBias, &ids::hiss,
};

int findControl (const juce::String& id)
{
    for (int i = 0; i < numControls; ++i)
        if (*controlIds[i] == id)
            return i;

    return -1;
}

float decibelsToGain (float db)
{
    // At -100 dB and below the gain is exactly 0; 0 dB gives 1.
    return juce::Decibels::decibelsToGain (db, -100.0f);
}
} // namespace

//==================================================================================================
void PluginProcessor::parameterChanged (const juce::String& parameterID, float v)
{
    // This comes before the lookup, so a change that is dropped below still counts as a
    // modification.
    if (modifiedWatchRunning.load())
        modifiedPending.store (true);

    const auto slot = findSlot (parameterID);

    // A NaN or infinity stops here, and the field keeps its last finite value.
    if (slot < 0 || ! std::isfinite (v))
        return;

    const auto& entry = dispatchTable[slot];

    if (entry.field != nullptr)
        (this->*entry.field).store (v);

    auto enabled = [this] (Control c) { return controlEnabled[(size_t) c].load() != 0; };

    switch (slot)
    {
        // The shared value lives in hissDimState, as its row has no field; while keepSharedHissDim
        // is set, an incoming value leaves it alone.
        case slotHissDim:
            if (keepSharedHissDim)
                break;

            // The preset files are rewritten on the message thread, and only for a real change.
            if (hissDimState.exchange (v) != v)
                hissDimWritePending.store (true);
            break;

        // A disabled control counts as 0 while its field keeps the setting: Wow at 30, disabled,
        // leaves wowValue at 30 and wowEffective at 0, and enabling it brings the 30 back.
        case slotHiss:      hissEffective.store (enabled (controlHiss) ? v : 0.0f); break;
        case slotLowBias:   lowBiasEffective.store (enabled (controlLowBias) ? v : 0.0f); break;
        case slotHighBias:  highBiasEffective.store (enabled (controlHighBias) ? v : 0.0f); break;
        case slotWow:       wowEffective.store (enabled (controlWow) ? v : 0.0f); break;
        case slotFlutter:   flutterEffective.store (enabled (controlFlutter) ? v : 0.0f); break;

        // The field is already stored, so a latency computed at once on the message thread sees
        // the new setting.
        case slotModulationOn:
        case slotDelayOn:
        case slotFlange:
            requestLatencyUpdate();
            break;

        // Until applyPendingSwitches runs, activeFormula and activeIps keep the old tape, and the
        // level-dependent model goes on using its snapshots.
        case slotTapeIps:
        case slotTapeFormula:
        case slotTapeSwitch:
            switchStep();
            break;

        default:
            break;
    }

    // Marking comes last because the Wow, Flutter and bias effects read the effective values
    // stored in the switch above.
    if (entry.hasDspEffect)
        handOver.mark (slot);
}

void PluginProcessor::switchStep()
{
    // With the dimming transition on, only a request flag is raised and the switch slot is not
    // marked here; otherwise it is marked straight away.
    if (dimmingTransitionEnabled.load() != 0.0f)
        switchTransitionRequested.store (true);
    else
        requestPendingSwitches();
}

void PluginProcessor::requestPendingSwitches()
{
    // The applied switches are audio-thread state: they change at the top of the next block.
    handOver.mark (slotSwitches);
}

void PluginProcessor::requestEngineReset()
{
    // This is the highest slot, so in a drain that holds other work too, the reset values are
    // loaded last.
    handOver.mark (slotEngineReset);
}

void PluginProcessor::applyEngineReset()
{
    // This also overwrites engine parameter 35, which model value 70 drives; it holds the reset
    // value until it is next set.
    for (int i = 0; i < snapshots::numEngineValues; ++i)
        tapeEngine.setParameter (i, snapshots::engineReset[(size_t) i]);
}

void PluginProcessor::applyPendingEffects()
{
    handOver.drain ([this] (int slot)
                    {
                        // The two extra slots must be picked out first, since applyParameterEffect
                        // uses the slot as an index into dispatchTable.
                        if (slot == slotSwitches)
                            applyPendingSwitches();
                        else if (slot == slotEngineReset)
                            applyEngineReset();
                        else
                            applyParameterEffect (slot);
                    });
}

void PluginProcessor::applyParameterEffect (int slot)
{
    auto enabled = [this] (Control c) { return controlEnabled[(size_t) c].load() != 0; };
    const auto& entry = dispatchTable[slot];
    // Loading the field here means that after several changes between two drains the latest one is
    // applied.
    const auto v = entry.field != nullptr ? (this->*entry.field).load() : 0.0f;

    switch (slot)
    {
        case slotMix:
            // The control runs opposite to the wet amount: 0 gives 1.0 (all wet), 25 gives 0.75
            // and 100 gives 0.
            dryWetStage->setWetAmount (1.0f - v / 100.0f);
            break;

        case slotModulationOn:
            slowModulator.setBypassed (v == 0.0f);
            fastModulator.setBypassed (v == 0.0f);
            break;

        case slotDelayIps:
        {
            const auto t = delayTimeForIps ((int) v);
            delayUnit->setDelayTimes (t, t);
            break;
        }

        case slotDelayFeedback:
            // The full setting of 100 gives a feedback of 0.7, and 50 gives 0.35.
            delayUnit->setFeedback (enabled (controlDelayFeedback) ? v / 100.0f * 0.7f : 0.0f);
            break;

        case slotDelayOffset:
        {
            const auto offset = enabled (controlDelayOffset) ? v / 100.0f : 0.0f;
            delayUnit->setDelayOffsets (offset, offset);
            break;
        }

        case slotDelayBlend:
            // Disabled, the blend rests at the middle, as a setting of 50 would give, not at 0.
            delayUnit->setBlend (enabled (controlDelayBlend) ? v / 100.0f : 0.5f);
            break;

        case slotDelayLowPass:
            // Disabling a delay filter does not bypass it but moves its cutoff to the edge of the
            // audible range, here to the top and for the high-pass to the bottom.
            delayUnit->setLowPassCutoff (enabled (controlDelayLowPass) ? v : 21000.0f);
            break;

        case slotDelayHighPass:
            delayUnit->setHighPassCutoff (enabled (controlDelayHighPass) ? v : 1.0f);
            break;

        case slotInputGain:
            inputGainStage->setTarget (decibelsToGain (v));
            break;

        case slotOutputGain:
            outputGainStage->setTarget (decibelsToGain (v));
            break;

        case slotLowShelfGain:
            // Settings of -10, 0 and 10 map to -6, 0 and +6 dB, so the disabled gain of 1 equals
            // the centre position.
            lowShelf.setGain (enabled (controlLowShelfGain) ? decibelsToGain ((v + 10.0f) * 12.0f / 20.0f - 6.0f) : 1.0f, -1.0f);
            break;

        case slotHighShelfGain:
            // The same mapping with a wider span: -10 to 10 becomes -6.9 to +6.9 dB, again with 0
            // dB at the centre.
            highShelf.setGain (enabled (controlHighShelfGain) ? decibelsToGain ((v + 10.0f) * 13.8f / 20.0f - 6.9f) : 1.0f, -1.0f);
            break;

        case slotLoFiRange:
            applyLoFiCutoffs();
            break;

        case slotLowBiasOn:
            updateSteppedPeakGroups (0.0f, -1.0f);
            break;

        case slotLowBias:
        {
            updateSteppedPeakGroups (0.0f, -1.0f);
            const auto effective = lowBiasEffective.load();
            const auto sign = effective > 0.0f ? 1.0f : -1.0f;
            const auto amount = std::abs (effective);
            // The two shelves share the sign but not the size: an effective bias of 5 gives 0.5 dB
            // here and 0.75 dB on the second.
            biasLowShelfA.setGain (decibelsToGain (sign * amount / 10.0f), -1.0f);
            biasLowShelfB.setGain (decibelsToGain (sign * amount * 1.5f / 10.0f), -1.0f);
            break;
        }

        case slotHighBias:
        {
            const auto effective = highBiasEffective.load();
            const auto sign = effective > 0.0f ? 1.0f : -1.0f;
            // Both high shelves get the same gain; an effective bias of 4 gives 0.6 dB on each,
            // and -4 gives -0.6 dB.
            const auto gain = decibelsToGain (sign * std::abs (effective) * 1.5f / 10.0f);
            biasHighShelfA.setGain (gain, -1.0f);
            biasHighShelfB.setGain (gain, -1.0f);
            break;
        }

        // The level analysis re-sends the slow modulator's amounts only where its snapshots differ,
        // so they are re-sent here too: otherwise Wow and Flutter would not be heard at most levels.
        case slotWow:
            fastModulator.setDepthPercent (wowEffective.load());
            // The model value stored is the one already held; what changes is the slow modulator's
            // depth, scaled afresh by wowEffective.
            setModelValue (65, modelWowDepth.load());
            break;

        case slotFlutter:
            fastModulator.setRatePercent (flutterEffective.load());
            setModelValue (66, modelFlutterDepth.load());
            break;

        case slotFlange:
            // Any non-zero flange halves the mix of both modulators; the same condition makes
            // updateLatency report 0.
            slowModulator.setMix (v == 0.0f ? 1.0 : 0.5);
            fastModulator.setMix (v == 0.0f ? 1.0 : 0.5);
            break;

        default:
            break;
    }
}

void PluginProcessor::applyLoFiCutoffs()
{
    // A disabled range counts as 0, which gives cutoffs of 96 and 5000 Hz.
    const auto cutoffs = loFiCutoffsForRange (controlEnabled[controlLoFiRange].load() != 0 ? loFiRangeValue.load() : 0.0f);
    loFiLowShelf.setCutoff (cutoffs.lowShelfHz);
    loFiHighShelf.setCutoff (cutoffs.highShelfHz);
}

void PluginProcessor::applyPendingSwitches()
{
    // The active values must be stored before the shelf gain at the end, which is chosen from
    // them.
    activeTapeSwitch.store ((int) tapeSwitchValue.load());
    activeFormula.store ((int) formulaValue.load());
    activeIps.store ((int) ipsValue.load());

    // Cleared places read 0 dB, so the average restarts there and moves to the new level as blocks
    // come in: with 100 places, a first block at -20 dB gives -0.2 dB.
    levelHistory.clear();

    const auto speed = ipsValue.load();

    if (speed == 1.0f)
    {
        // The trims cancel each other: -9 dB before and +9 dB after at speed 1, -4.5 and +4.5 dB
        // at speed 0. Any other speed leaves both targets as they were.
        preTrimStage->setTarget (std::pow (10.0f, -0.45f));
        postTrimStage->setTarget (std::pow (10.0f, 0.45f));
    }
    else if (speed == 0.0f)
    {
        preTrimStage->setTarget (std::pow (10.0f, -0.225f));
        postTrimStage->setTarget (std::pow (10.0f, 0.225f));
    }

    // Only formula 0 at speed 0 gets the slight boost, about 0.14 dB; other combinations get unity
    // gain.
    tapeShelf.setGain (activeFormula.load() == 0 && activeIps.load() == 0 ? 1.016010046f : 1.0f, -1.0f);
}

//==================================================================================================
void PluginProcessor::setControlEnabled (const juce::String& parameterID, int enabledFlag)
{
    const auto control = findControl (parameterID);

    if (control < 0)
        return;

    // The flag must be set before the stored value is sent again, because parameterChanged and the
    // effect it marks both read it. Identifiers outside controlIds have been ignored by now.
    controlEnabled[(size_t) control].store (enabledFlag);
    const auto slot = findSlot (parameterID);
    parameterChanged (parameterID, (this->*dispatchTable[slot].field).load());
}

bool PluginProcessor::isControlEnabled (const juce::String& parameterID) const
{
    const auto control = findControl (parameterID);
    // A parameter that cannot be disabled counts as enabled.
    return control < 0 || controlEnabled[(size_t) control].load() != 0;
}

void PluginProcessor::requestLatencyUpdate()
{
    // Reporting a latency takes the processor's listener lock and notifies the host, which the
    // audio thread must not do; a change made there is reported by the request timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateLatency();
    else
        latencyUpdatePending.store (true);
}

void PluginProcessor::updateLatency()
{
    // The flag is cleared before the values are read, so a request raised during the computation
    // stays pending instead of being wiped out.
    latencyUpdatePending.store (false);

    // The modulation switch acts as a factor, so 0 gives no latency, and the cast drops any
    // fraction of a sample.
    const auto latency = flangeValue.load() != 0.0f
                             ? 0
                             : (int) ((double) (modulationOnValue.load() * latencyMs / 1000.0f) * getSampleRate());

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

//==================================================================================================
LoFiCutoffs loFiCutoffsForRange (float range)
{
    // A positive range raises the low shelf's cutoff and a negative one lowers the high shelf's:
    // 10 gives 1000 and 5000 Hz, 0 gives 96 and 5000 Hz, and -10 gives 95 and 500 Hz.
    return { range >= 0.0f ? 96.0 + range * 90.4 : 95.0,
             range <= 0.0f ? 500.0 + (range + 10.0) * 450.0 : 5000.0 };
}

float delayTimeForIps (int speed)
{
    // Each higher speed index halves the delay time, and an unknown index gives none.
    switch (speed)
    {
        case 0:  return 0.25f;
        case 1:  return 0.125f;
        case 2:  return 0.0625f;
        default: return 0.0f;
    }
}
