/*
 * Carries out a parsed command and prints its report. runCommand picks one function per command,
 * and apart from help each of these builds its own PluginHost, drives the plug-in through it and
 * writes results to the stream as they come, so part of a report may already be out when a
 * HostError ends the work. Where a command takes both a state file and settings, the state is
 * loaded first and the settings are applied on top of it. The functions rely on parseCommandLine
 * for ranges and required options.
 */
#include "Commands.h"

#include "core/BoundedFileRead.h"
#include "core/StateBlockFile.h"
#include "host/EditorSession.h"
#include "host/HostError.h"
#include "host/PluginHost.h"
#include "host/SignalLevels.h"
#include "host/SteppedClock.h"

#include <chrono>
#include <thread>

#include <string>

namespace k407host
{
namespace
{
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String yesNo (bool accepted)
{
    return accepted ? "yes" : "no";
}

// JUCE reports its default step count for a parameter that declares no steps of its own; that
// large number would mean little in the table, so a word replaces it.
juce::String stepsText (int numSteps)
{
    return numSteps == juce::AudioProcessor::getDefaultNumParameterSteps() ? "continuous" : juce::String (numSteps);
}

// The dash keeps the column filled for a parameter without a string ID.
juce::String idText (const ParameterInfo& parameter)
{
    return parameter.id.isNotEmpty() ? parameter.id : "-";
}

// The widths in the heading and in the rows must stay equal: "index  " is 7 characters, like the
// padding of the index, and "default   " is 10, like that of the value. Padding does not shorten,
// so a longer name pushes the rest of its row to the right.
void printParameterDefaults (std::ostream& out, const std::vector<ParameterInfo>& parameters)
{
    out << "parameters: " << parameters.size() << "\n"
        << "index  " << juce::String ("id").paddedRight (' ', 28) << juce::String ("vst3 id").paddedRight (' ', 12)
        << juce::String ("name").paddedRight (' ', 18) << "default   " << juce::String ("text").paddedRight (' ', 14)
        << "steps\n";

    for (const auto& p : parameters)
        out << juce::String (p.index).paddedRight (' ', 7) << idText (p).paddedRight (' ', 28)
            << juce::String (p.vst3Id).paddedRight (' ', 12) << quoted (p.name).paddedRight (' ', 18)
            << juce::String (p.defaultValue, 6).paddedRight (' ', 10) << quoted (p.defaultText).paddedRight (' ', 14)
            << stepsText (p.numSteps) << "\n";
}

void printParameterValues (std::ostream& out, const std::vector<ParameterInfo>& parameters)
{
    out << "index  " << juce::String ("id").paddedRight (' ', 28) << juce::String ("name").paddedRight (' ', 18)
        << "value     text\n";

    for (const auto& p : parameters)
        out << juce::String (p.index).paddedRight (' ', 7) << idText (p).paddedRight (' ', 28)
            << quoted (p.name).paddedRight (' ', 18) << juce::String (p.value, 6).paddedRight (' ', 10)
            << quoted (p.text) << "\n";
}

void printBus (std::ostream& out, const BusInfo& bus)
{
    out << (bus.isInput ? "input bus:  " : "output bus: ") << quoted (bus.name) << ", "
        << bus.layout.getDescription() << " (" << bus.layout.size() << " channels)\n";
}

// Applies the settings in the order typed. A normalised value takes precedence over the text,
// which parseSetting fills in for --norm too.
void applySettings (PluginHost& host, const std::vector<ParameterSetting>& settings, std::ostream& out)
{
    for (const auto& setting : settings)
    {
        if (setting.normalisedValue.has_value())
            host.setParameterValue (setting.parameter, *setting.normalisedValue);
        else
            host.setParameterText (setting.parameter, setting.text);

        // Read back after the change, so the line shows the value as the parameter now reports it,
        // which may differ from what was typed.
        const auto parameter = host.describeParameter (setting.parameter);
        out << "set " << idText (parameter) << " (VST3 ID " << juce::String (parameter.vst3Id) << ") "
            << quoted (parameter.name) << ": " << quoted (parameter.text) << "\n";
    }
}

// Returns a block with at least one byte or throws, with a separate message for a missing, an
// unreadable or oversized, and an empty file.
juce::MemoryBlock readStateFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    if (! file.existsAsFile())
        throw HostError ("state file not found: " + path);

    juce::MemoryBlock state;

    // The plug-in reads no more than this from a preset file either; a pipe or device is never opened.
    if (! readBoundedRegularFile (file, maximumStateBlockBytes, state))
        throw HostError ("cannot read state file (not a regular file of at most "
                         + std::to_string (maximumStateBlockBytes / (1024 * 1024)) + " MB): " + path);

    if (state.isEmpty())
        throw HostError ("state file is empty: " + path);

    return state;
}

// The rate and block size go to describe because the latency is reported for a plug-in prepared
// with them; the report repeats both next to the figure.
void runInfo (const Options& options, std::ostream& out)
{
    PluginHost host (options.module);
    const auto info = host.describe (options.sampleRate, options.blockSize);

    out << "name:       " << info.name << "\n"
        << "vendor:     " << info.vendor << "\n"
        << "version:    " << info.version << "\n";

    for (const auto& bus : info.buses)
        printBus (out, bus);

    out << "layouts:    mono/mono " << yesNo (info.layouts.monoToMono) << ", stereo/stereo "
        << yesNo (info.layouts.stereoToStereo) << ", mono/stereo " << yesNo (info.layouts.monoToStereo) << "\n"
        << "latency:    " << info.latencySamples << " samples at " << juce::String (options.sampleRate) << " Hz, block "
        << options.blockSize << "\n";

    printParameterDefaults (out, info.parameters);
}

// Gives the buffer its final channel count before rendering. A generated signal has 2 channels
// unless --channels says otherwise; a file keeps its own count unless a mono one is widened to 2.
WavAudio renderInput (const Options& options)
{
    if (! options.input.has_value())
    {
        auto spec = options.signal;
        spec.channels = options.channels.value_or (2);
        return { makeTestSignal (spec), spec.sampleRate };
    }

    auto audio = readWav (*options.input);
    const auto fileChannels = audio.samples.getNumChannels();
    const auto channels = options.channels.value_or (fileChannels);

    // Tested before the requested count, so a file with 6 channels gets this message whatever
    // --channels says. After it, asking for fewer channels than the file has can only mean stereo
    // to mono.
    if (fileChannels > 2)
        throw HostError ("the input has " + std::to_string (fileChannels) + " channels; 1 or 2 can be rendered");

    if (channels < fileChannels)
        throw HostError ("a stereo input cannot be rendered with 1 channel");

    if (channels > fileChannels)
    {
        // The last argument keeps the existing samples while the buffer grows; without it the
        // first channel could be lost before it is copied to the second.
        audio.samples.setSize (channels, audio.samples.getNumSamples(), true);
        audio.samples.copyFrom (1, 0, audio.samples, 0, 0, audio.samples.getNumSamples());
    }

    return audio;
}

// Longer than the plug-in's dip around a tape-switch change (ten 30 ms steps), so a switch set on the
// command line is in effect from the first sample.
constexpr int tapeSwitchSettleMs = 400;

void runRender (const Options& options, std::ostream& out)
{
    PluginHost host (options.module);
    auto audio = renderInput (options);

    // Loaded before the settings, since a state loaded afterwards could overwrite what --set and
    // --norm asked for.
    if (options.stateFile.has_value())
        host.loadState (readStateFile (*options.stateFile));

    applySettings (host, options.settings, out);
    host.setSettleTime (tapeSwitchSettleMs);

    // Measured now because render replaces the contents of this same buffer; afterwards the input
    // is gone.
    const auto inputLevels = measureLevels (audio.samples);
    host.render (audio.samples, audio.sampleRate, options.blockSize);
    const auto outputLevels = measureLevels (audio.samples);

    writeWav (options.output, audio.samples, audio.sampleRate, options.format);

    out << "input:   RMS " << toDbfsText (inputLevels.rms) << ", peak " << toDbfsText (inputLevels.peak) << "\n"
        << "output:  RMS " << toDbfsText (outputLevels.rms) << ", peak " << toDbfsText (outputLevels.peak) << "\n"
        << "latency: " << host.latencySamples() << " samples\n"
        << "wrote:   " << options.output.getFullPathName() << "\n";
}

// Dereferencing stateFile relies on checkCombination, which refuses both state commands without
// --file. An Options built elsewhere must set it too.
void runStateSave (const Options& options, std::ostream& out)
{
    PluginHost host (options.module);
    applySettings (host, options.settings, out);

    const auto state = host.saveState();

    // replaceWithData deletes the target when given no bytes, so an empty block must not get that
    // far. readStateFile would refuse an empty file anyway.
    if (state.isEmpty())
        throw HostError ("the plug-in saved no state");

    if (! options.stateFile->replaceWithData (state.getData(), state.getSize()))
        throw HostError ("cannot write state file: " + options.stateFile->getFullPathName().toStdString());

    out << "wrote " << state.getSize() << " bytes: " << options.stateFile->getFullPathName() << "\n";
}

// The values are printed after the load, so they show what the plug-in made of the block.
void runStateLoad (const Options& options, std::ostream& out)
{
    PluginHost host (options.module);
    const auto state = readStateFile (*options.stateFile);
    host.loadState (state);

    out << "loaded " << state.getSize() << " bytes: " << options.stateFile->getFullPathName() << "\n";
    printParameterValues (out, host.parameters());
}
juce::String sizeText (juce::Rectangle<int> area)
{
    return juce::String (area.getWidth()) + " x " + juce::String (area.getHeight());
}

// Long enough for the plug-in's window to be embedded and painted.
constexpr int paintSettleMs = 1500;

// The order matters: state and settings first, then the reopening rounds, then audio and clock,
// and last the editor whose picture is taken.
void runSnapshot (const Options& options, std::ostream& out)
{
    PluginHost host (options.module);

    if (options.stateFile.has_value())
        host.loadState (readStateFile (*options.stateFile));

    applySettings (host, options.settings, out);

    if (options.reopenCount > 0)
    {
        // Lives in this block so that its thread has ended and the plug-in's resources are
        // released before another BackgroundAudio prepares the same instance below.
        const BackgroundAudio audio (host.instance());

        for (int i = 0; i < options.reopenCount; ++i)
        {
            // The window is closed at the end of each round. Its constructor already runs the
            // message loop for 200 ms, so a round takes about 220 ms and 10 rounds a little over 2
            // seconds.
            const EditorWindow window (host);
            runMessageLoop (20);
        }

        out << "reopened: " << options.reopenCount << " times while " << audio.blocksProcessed() << " blocks were processed\n";
    }

    // Declared before the window and so destroyed after it: the editor closes while audio is still
    // running. It stays null when the transport is stopped, and no audio is processed then.
    const auto audio = options.transportPlaying ? std::make_unique<BackgroundAudio> (host.instance(), true) : nullptr;

    if (options.steppedClock)
    {
        // The first blocks tell the plug-in how the transport stands before its editor exists.
        while (audio != nullptr && audio->blocksProcessed() < 4)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        // Started before the window is built, so that the message loop in its constructor already
        // moves the clock in steps.
        steppedClock::start();
    }

    EditorWindow window (host);
    out << "editor:  " << sizeText (window.size()) << "\n";

    // Prints the size the editor has after the request, which need not be the one asked for.
    if (options.editorSize.has_value())
        out << "resized: " << sizeText (window.resize (options.editorSize->width, options.editorSize->height)) << "\n";

    const auto picture = window.capture (paintSettleMs);
    // The PNG is encoded in memory first, so a failed encoding leaves the output file untouched.
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (picture, png) || ! options.output.replaceWithData (png.getData(), png.getDataSize()))
        throw HostError ("cannot write " + options.output.getFullPathName().toStdString());

    out << "wrote:   " << options.output.getFullPathName() << "\n";
}
} // namespace

void runCommand (const Options& options, std::ostream& out)
{
    switch (options.command)
    {
        case Command::help:      out << usageText(); break;
        case Command::info:      runInfo (options, out); break;
        case Command::render:    runRender (options, out); break;
        case Command::stateSave: runStateSave (options, out); break;
        case Command::stateLoad: runStateLoad (options, out); break;
        case Command::snapshot:  runSnapshot (options, out); break;
    }
}
} // namespace k407host
