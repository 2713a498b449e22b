#include "core/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The latency is reported to the host only from the message thread (or preparation): reporting
// takes the processor's listener lock and notifies the host, which the audio thread must not do.
namespace
{
struct LatencyChangeWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;

        ++changes;

        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++changesOffTheMessageThread;
    }

    std::atomic<int> changes { 0 }, changesOffTheMessageThread { 0 };
};
} // namespace

TEST (LatencyReport, AutomationOnTheAudioThreadIsReportedByTheMessageThread)
{
    ProcessorHarness h;
    h.prepare (44100.0, 256);
    ProcessorTestAccess access (*h.processor);
    LatencyChangeWatcher watcher;
    h.processor->addListener (&watcher);

    std::atomic<bool> audioDone { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);

        for (int block = 0; block < 400; ++block)
        {
            if (block % 10 == 0)
                h.set (ids::modulationOn, (block / 10) % 2 == 0 ? 0.0f : 1.0f);

            buffer.clear();
            h.process (buffer);
        }

        h.set (ids::modulationOn, 1.0f);
        audioDone = true;
    });

    for (int toggle = 0; ! audioDone; ++toggle)
    {
        h.set (ids::flange, toggle % 2 == 0 ? 1.0f : 0.0f);
        access.runRequestTimer();
        std::this_thread::yield();
    }

    audio.join();
    h.set (ids::flange, 0.0f);
    access.runRequestTimer();
    h.processor->removeListener (&watcher);

    EXPECT_GT (watcher.changes.load(), 0);
    EXPECT_EQ (watcher.changesOffTheMessageThread.load(), 0);
    EXPECT_EQ (h.processor->getLatencySamples(), 48);
}

TEST (LatencyReport, FollowsTheSwitchesOnTheMessageThreadAndNotTheBandValues)
{
    ProcessorHarness h;
    h.prepare (48000.0, 512);
    EXPECT_EQ (h.processor->getLatencySamples(), 52);

    h.set (ids::flange, 1.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 0);
    h.set (ids::flange, 0.0f);
    h.set (ids::modulationOn, 0.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 0);
    h.set (ids::modulationOn, 1.0f);
    EXPECT_EQ (h.processor->getLatencySamples(), 52);

    for (int band = 0; band < 5; ++band)
        h.processor->setModelValue (band * 13, 0.0f);

    EXPECT_EQ (h.processor->getLatencySamples(), 52);
}

// A host that automates a switch on its audio thread hears of the new latency later, once, from
// the message thread, when the request timer has run; a switch that leaves the latency as it is
// brings no report.
TEST (LatencyReport, ASwitchSetOnAnotherThreadIsReportedByTheRequestTimer)
{
    struct Case { const char* name; juce::String id; float from, to; int latency; };
    const Case cases[] = {
        { "Modulation SW off", ids::modulationOn, 1.0f, 0.0f, 0 },
        { "Modulation SW on", ids::modulationOn, 0.0f, 1.0f, 48 },
        { "Flange SW on", ids::flange, 0.0f, 1.0f, 0 },
        { "Flange SW off", ids::flange, 1.0f, 0.0f, 48 },
        { "DLY SW on", ids::delayOn, 0.0f, 1.0f, 48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.prepare (44100.0, 256);
        h.set (c.id, c.from);
        const auto before = h.processor->getLatencySamples();
        LatencyChangeWatcher watcher;
        h.processor->addListener (&watcher);

        std::thread audio ([&] { h.set (c.id, c.to); });
        audio.join();
        EXPECT_EQ (h.processor->getLatencySamples(), before);
        EXPECT_EQ (watcher.changes.load(), 0);

        // The timer runs every 10 ms; the loop is given far longer, then a few more ticks, in which
        // no second report may come.
        for (int wait = 0; wait < 100 && h.processor->getLatencySamples() != c.latency; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        h.processor->removeListener (&watcher);
        EXPECT_EQ (h.processor->getLatencySamples(), c.latency);
        EXPECT_EQ (watcher.changes.load(), c.latency != before ? 1 : 0);
        EXPECT_EQ (watcher.changesOffTheMessageThread.load(), 0);
    }
}
