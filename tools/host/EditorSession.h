#pragma once

#include "host/PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <thread>

namespace k407host
{
// The plug-in's own editor in a real desktop window (through the VST3 view interface, as a host shows
// it), and a capture of what the window shows. Needs an X display. Message thread only.
class EditorWindow
{
public:
    // Throws HostError when the plug-in has no editor or there is no display.
    explicit EditorWindow (PluginHost& host);
    ~EditorWindow();

    // Asks the plug-in for a new size; returns the size it took.
    juce::Rectangle<int> resize (int width, int height);
    juce::Rectangle<int> size() const;

    // What the window shows on screen, after the message loop has run for settleMs.
    juce::Image capture (int settleMs);

private:
    PluginHost& host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Processes a steady tone, block after block, on a thread of its own while it exists, as a host's audio
// thread does, with the host's transport stopped or playing.
class BackgroundAudio
{
public:
    explicit BackgroundAudio (juce::AudioPluginInstance& plugin, bool transportPlaying = false, double sampleRate = 44100.0,
                              int blockSize = 512);
    ~BackgroundAudio();

    int blocksProcessed() const { return blocks.load(); }

private:
    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;
        bool playing = false;
    };

    juce::AudioPluginInstance& plugin;
    Transport transport;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// Runs the message loop for that long, so the plug-in's window events and paints arrive; while the
// clock is stepped, for that long of stepped time.
void runMessageLoop (int milliseconds);
} // namespace k407host
