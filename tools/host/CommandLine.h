#pragma once

#include "host/TestSignal.h"
#include "host/WavFiles.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace k407host
{
// A command line that cannot be run as written: an unknown or misplaced option, a missing or
// malformed value. Its message is one line.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

enum class Command
{
    help,
    info,
    render,
    stateSave,
    stateLoad,
    snapshot
};

struct ParameterSetting
{
    juce::String parameter; // string ID, name or decimal VST3 ID
    juce::String text;      // through the parameter's own text parsing
    std::optional<float> normalisedValue; // set instead of the text when present
};

struct EditorSize
{
    int width = 0, height = 0;
};

struct Options
{
    Command command = Command::help;
    juce::File module;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::optional<int> channels;
    std::optional<juce::File> input;
    SignalSpec signal;
    juce::File output;
    WavSampleFormat format = WavSampleFormat::int24;
    std::optional<juce::File> stateFile; // --state of render, --file of state save and load
    std::vector<ParameterSetting> settings;
    std::optional<EditorSize> editorSize; // --size of snapshot
    int reopenCount = 0;                  // --reopen of snapshot
    bool transportPlaying = false;        // --transport of snapshot
    bool steppedClock = false;            // --clock of snapshot
};

// The arguments after the program name. Throws UsageError.
Options parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
} // namespace k407host
