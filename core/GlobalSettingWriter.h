#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Carries a value from any thread (the audio thread included) to a write on the message thread. Posting
// only stores atomics; a message-thread timer performs the write, so repeated posts coalesce and the last
// value wins. A value still pending when the writer is destroyed is written then.
class GlobalSettingWriter : private juce::Timer
{
public:
    explicit GlobalSettingWriter (std::function<void (float)> writeFunction, int pollIntervalMs = 100)
        : write (std::move (writeFunction))
    {
        startTimer (pollIntervalMs);
    }

    ~GlobalSettingWriter() override
    {
        stopTimer();
        flush();
    }

    void post (float value) noexcept
    {
        pendingValue.store (value);
        pending.store (true);
    }

    // Message thread only.
    void flush()
    {
        if (pending.exchange (false))
            write (pendingValue.load());
    }

private:
    void timerCallback() override { flush(); }

    std::function<void (float)> write;
    std::atomic<float> pendingValue { 0.0f };
    std::atomic<bool> pending { false };
};
