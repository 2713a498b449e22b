/*
 * Runs the processor's periodic work, with timerCallback dispatching on the timer's id. Requests
 * arrive as atomic flags, which serviceRequests collects on its tick. A switch change lowers
 * fadeGain step by step, requests the pending switches at the bottom, then raises the gain back to
 * 1.
 */
#include "core/PluginProcessor.h"

#include "core/ParameterIds.h"

// The processor's message-thread timers: the preset bar's watch for edits, the pick-up of requests
// made on other threads, the fade around tape-switch changes and the meter ballistics.

void PluginProcessor::startModifiedWatch (int periodMs)
{
    // The flag goes up before the timer starts and, in stopModifiedWatch, comes down after it
    // stops, so it covers the timer's whole run.
    modifiedWatchRunning.store (true);
    startTimer (modifiedWatchTimer, periodMs);
}

void PluginProcessor::stopModifiedWatch()
{
    stopTimer (modifiedWatchTimer);
    modifiedWatchRunning.store (false);
}

void PluginProcessor::startSwitchTransition()
{
    // Both fade timers move fadeGain, so the rising one must stop first. The fade continues from
    // the current gain, without a jump.
    stopTimer (fadeUpTimer);
    startTimer (fadeDownTimer, fadeStepMs);
}

void PluginProcessor::serviceRequests()
{
    // exchange clears the flag before the work begins, so a request made meanwhile survives until
    // the next tick.
    if (hissDimWritePending.exchange (false))
        writeHissDimEverywhere (hissDimState.load());

    if (switchTransitionRequested.exchange (false))
        startSwitchTransition();

    if (latencyUpdatePending.load())
        updateLatency();
}

void PluginProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case modifiedWatchTimer:
            if (modifiedPending.exchange (false))
                setExtraValue (1, ids::redDotState, ids::extraType);
            break;

        case requestTimer:
            serviceRequests();
            break;

        case fadeDownTimer:
        {
            const auto gain = juce::jlimit (0.0f, 1.0f, fadeGain.load() - 0.1f);
            fadeGain.store (gain);

            if (gain <= juce::Decibels::decibelsToGain (fadeFloorDb, -100.0f))
            {
                requestPendingSwitches();
                stopTimer (fadeDownTimer);
                startTimer (fadeUpTimer, fadeStepMs);
            }
            break;
        }

        case fadeUpTimer:
        {
            const auto gain = juce::jlimit (0.0f, 1.0f, fadeGain.load() + 0.1f);
            fadeGain.store (gain);

            // The exact comparison works because jlimit returns 1.0f itself once the sum passes
            // it.
            if (gain == 1.0f)
                stopTimer (fadeUpTimer);
            break;
        }

        case meterTimer:
        {
            // Each 50 ms tick skips 100 ms of samples, so the two-second ramp takes about 20
            // ticks, or one second.
            const auto samples = (int) (currentSampleRate * 0.1);

            for (auto* needle : { &inputLevelLeft, &inputLevelRight, &outputLevelLeft, &outputLevelRight })
                needle->skip (samples);
            break;
        }

        default:
            break;
    }
}
