/*
 * Turns the words after the program name into an Options value, or throws UsageError with a
 * message for the user. parseCommandLine takes the command first, then walks the remaining words
 * with one index: a word starting with a dash is an option and takes the next word as its value,
 * while a bare word is a path. An option is looked up in its command's set before applyOption
 * stores it. Rules that depend on several options together are checked after the last word, so the
 * order in which they were typed does not matter. The help text is kept here too.
 */
#include "CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace k407host
{
namespace
{
// Upper limits for the parsers below, which accept the limit itself. The rate limit also caps
// --freq, and 1 << 20 allows blocks of up to 1048576 samples.
constexpr double maximumSampleRate = 1.0e6;
constexpr int maximumBlockSize = 1 << 20;
constexpr double maximumSeconds = 3600.0;

// Being noreturn, it lets parseCommand end in a call to it without returning a value, and code
// after a failed check can rely on the check having passed.
[[noreturn]] void fail (const juce::String& message)
{
    throw UsageError (message.toStdString());
}

// A relative path is resolved against the directory the tool was started in; an absolute path is
// kept as it is. Whether the file exists is not looked at here.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String numberText (double value)
{
    return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value);
}

// The number must span the whole text: for "48000Hz" strtod stops at the H, end falls short of the
// terminator and the value is refused. Exponents work, so "1e3" is 1000. Both limits are
// inclusive.
double parseNumber (const juce::String& option, const juce::String& text, double minimum, double maximum)
{
    const auto raw = text.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (raw.c_str(), &end);

    // Empty text needs its own test, because strtod then leaves end at the start, which is also
    // the end of the string. The isfinite test is for "nan" and "inf", which strtod reads as
    // numbers; a NaN would also slip past both range comparisons.
    if (raw.empty() || end != raw.c_str() + raw.size() || ! std::isfinite (value) || value < minimum || value > maximum)
        fail ("bad value for " + option + ": \"" + text + "\" (a number from " + numberText (minimum)
              + " to " + numberText (maximum) + ")");

    return value;
}

// Accepts digits alone, so signs, spaces and decimals are refused. At most nine digits means at
// most 999999999, which fits an int, so getIntValue cannot overflow before the range is compared.
int parseInteger (const juce::String& option, const juce::String& text, int minimum, int maximum)
{
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789")
        || text.getIntValue() < minimum || text.getIntValue() > maximum)
        fail ("bad value for " + option + ": \"" + text + "\" (a whole number from " + juce::String (minimum)
              + " to " + juce::String (maximum) + ")");

    return text.getIntValue();
}

// Splits at the first equals sign, so "P=a=b" gives parameter "P" and text "a=b". An index of -1
// (no sign) or 0 (no name) is refused. "P=" is accepted for --set with an empty text, but fails
// for --norm because parseNumber refuses empty text.
ParameterSetting parseSetting (const juce::String& option, const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');

    if (equals <= 0)
        fail ("bad value for " + option + ": \"" + text + "\" (PARAMETER=VALUE)");

    ParameterSetting setting { text.substring (0, equals), text.substring (equals + 1), std::nullopt };

    if (option == "--norm")
        setting.normalisedValue = (float) parseNumber (option, setting.text, 0.0, 1.0);

    return setting;
}

// The options each command takes; every option takes a value.
const std::set<juce::String>& optionsOf (Command command)
{
    // The sets are static so that the returned reference outlives the call. A name listed here
    // also needs a branch in applyOption, which ignores names it does not match.
    static const std::set<juce::String> info { "--rate", "--block" };
    static const std::set<juce::String> render { "--in", "--signal", "--freq", "--seconds", "--level", "--rate",
                                                 "--block", "--channels", "--format", "--state", "--set", "--norm",
                                                 "--out" };
    static const std::set<juce::String> stateSave { "--file", "--set", "--norm" };
    static const std::set<juce::String> stateLoad { "--file" };
    static const std::set<juce::String> snapshot { "--size", "--state", "--set", "--norm", "--reopen", "--transport", "--clock" };
    static const std::set<juce::String> none;

    // Without a default case, a compiler that warns about unhandled enumerators can point here
    // when a Command is added.
    switch (command)
    {
        case Command::info:      return info;
        case Command::render:    return render;
        case Command::stateSave: return stateSave;
        case Command::stateLoad: return stateLoad;
        case Command::snapshot:  return snapshot;
        case Command::help:      break;
    }
    return none;
}

// Leaves next at the first word after the command: 1 for "render", 2 for "state save". The caller
// has made sure there is at least one word.
Command parseCommand (const juce::StringArray& arguments, int& next)
{
    const auto& word = arguments[next++];

    if (word == "--help" || word == "-h" || word == "help")
        return Command::help;
    if (word == "info")
        return Command::info;
    if (word == "render")
        return Command::render;
    if (word == "snapshot")
        return Command::snapshot;

    if (word == "state")
    {
        // StringArray gives an empty string for an index past its end, so "state" as the last word
        // reaches the failure below instead of reading out of bounds.
        const auto& action = arguments[next++];

        if (action == "save")
            return Command::stateSave;
        if (action == "load")
            return Command::stateLoad;

        fail ("\"state\" is followed by \"save\" or \"load\"");
    }

    fail ("unknown command: \"" + word + "\" (see k407host --help)");
}

// The caller has already checked that the option belongs to the command. When an option is
// repeated the last value wins, except for --set and --norm, which are collected together in the
// order typed.
void applyOption (Options& options, const juce::String& option, const juce::String& value)
{
    // One option fills two fields: runInfo reads options.sampleRate, while a generated render
    // input takes its rate from the signal.
    if (option == "--rate")
        options.sampleRate = options.signal.sampleRate = parseNumber (option, value, 1.0, maximumSampleRate);
    else if (option == "--block")
        options.blockSize = parseInteger (option, value, 1, maximumBlockSize);
    else if (option == "--channels")
        options.channels = parseInteger (option, value, 1, 2);
    else if (option == "--in")
        options.input = fileFromArgument (value);
    else if (option == "--out")
        options.output = fileFromArgument (value);
    else if (option == "--state" || option == "--file")
        options.stateFile = fileFromArgument (value);
    else if (option == "--set" || option == "--norm")
        options.settings.push_back (parseSetting (option, value));
    else if (option == "--freq")
        options.signal.frequency = parseNumber (option, value, 0.001, maximumSampleRate);
    else if (option == "--seconds")
        options.signal.seconds = parseNumber (option, value, 0.0, maximumSeconds);
    else if (option == "--level")
        options.signal.peakDb = (float) parseNumber (option, value, -200.0, 24.0);
    else if (option == "--signal")
    {
        if (const auto kind = signalKindFromName (value))
            options.signal.kind = *kind;
        else
            fail ("bad value for --signal: \"" + value + "\" (sine, noise or impulse)");
    }
    else if (option == "--size")
    {
        // The split ignores case, so "800X600" gives "800" and "600". In "800x600x2" the height
        // becomes "600x2", which parseInteger refuses.
        const auto width = value.upToFirstOccurrenceOf ("x", false, true);
        const auto height = value.fromFirstOccurrenceOf ("x", false, true);

        if (! value.containsIgnoreCase ("x"))
            fail ("bad value for --size: \"" + value + "\" (WIDTHxHEIGHT)");

        // Braced initialisers are evaluated left to right, so when both numbers are bad the width
        // is the one reported.
        options.editorSize = EditorSize { parseInteger (option, width, 1, 16384), parseInteger (option, height, 1, 16384) };
    }
    else if (option == "--reopen")
        options.reopenCount = parseInteger (option, value, 0, 1000);
    else if (option == "--transport")
    {
        // Other words are refused first, so a false result from the comparison below can only mean
        // "stopped".
        if (value != "playing" && value != "stopped")
            fail ("bad value for --transport: \"" + value + "\" (playing or stopped)");

        options.transportPlaying = value == "playing";
    }
    else if (option == "--clock")
    {
        if (value != "real" && value != "stepped")
            fail ("bad value for --clock: \"" + value + "\" (real or stepped)");

        options.steppedClock = value == "stepped";
    }
    else if (option == "--format")
    {
        if (value == "int24")
            options.format = WavSampleFormat::int24;
        else if (value == "float")
            options.format = WavSampleFormat::float32;
        else
            fail ("bad value for --format: \"" + value + "\" (int24 or float)");
    }
}

// Works from the names actually typed, because most fields of Options have defaults: an explicit
// "--rate 44100" looks the same as no --rate once stored.
void checkCombination (const Options& options, const std::set<juce::String>& given)
{
    if (options.command == Command::render)
    {
        if (! given.count ("--out"))
            fail ("render needs --out FILE");

        // These options describe a generated signal, whereas a WAV file brings its own samples and
        // rate. --channels is not in the list, since a mono file may be rendered in stereo.
        if (options.input.has_value())
            for (const auto* option : { "--signal", "--freq", "--seconds", "--level", "--rate" })
                if (given.count (option))
                    fail (juce::String (option) + " does not apply to a WAV input (--in)");
    }

    if ((options.command == Command::stateSave || options.command == Command::stateLoad) && ! given.count ("--file"))
        fail (juce::String ("state ") + (options.command == Command::stateSave ? "save" : "load") + " needs --file FILE");
}
} // namespace

// The module may stand before, between or after the options. For "render p.vst3 --out o.wav", next
// is 1 after the command, the first pass stores the module, and the second takes both remaining
// words.
Options parseCommandLine (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        fail ("no command given (see k407host --help)");

    Options options;
    int next = 0;
    options.command = parseCommand (arguments, next);

    // Help needs no module, and words after it are not examined.
    if (options.command == Command::help)
        return options;

    std::set<juce::String> given;
    bool haveModule = false;
    bool haveOutput = false;

    while (next < arguments.size())
    {
        const auto& argument = arguments[next++];

        // An option's value is consumed in the same pass as its name, so the "-12" of "--level
        // -12" does not reach this test. A module path that itself starts with a dash has to be
        // written like "./-name".
        if (! argument.startsWith ("-"))
        {
            // For snapshot the second bare word is the picture to write; a third one falls through
            // to the failure below, as a second one does for the other commands.
            if (haveModule && options.command == Command::snapshot && ! haveOutput)
            {
                options.output = fileFromArgument (argument);
                haveOutput = true;
                continue;
            }

            if (haveModule)
                fail ("unexpected argument: \"" + argument + "\"");

            options.module = fileFromArgument (argument);
            haveModule = true;
            continue;
        }

        if (! optionsOf (options.command).count (argument))
            fail ("unknown option for this command: " + argument + " (see k407host --help)");

        // At this point next is the index of the value. Whatever word stands there is taken, even
        // one that looks like an option.
        if (next >= arguments.size())
            fail ("option " + argument + " needs a value");

        applyOption (options, argument, arguments[next++]);
        // Recorded for checkCombination; a repeated option leaves a single entry.
        given.insert (argument);
    }

    if (! haveModule)
        fail ("no module given (the path of a .vst3 bundle)");

    if (options.command == Command::snapshot && ! haveOutput)
        fail ("snapshot needs the PNG file to write after the module");

    checkCombination (options, given);
    return options;
}

juce::String usageText()
{
    // The raw string is printed with exactly these line breaks and spaces. Defaults and choices in
    // it are plain text, so changing, say, blockSize in Options means changing them here as well.
    return R"(k407host: hosts a VST3 plug-in from the command line.

Usage:
  k407host info   MODULE [--rate HZ] [--block N]
  k407host render MODULE --out FILE.wav [--in FILE.wav | SIGNAL OPTIONS] [OPTIONS]
  k407host state save MODULE --file FILE [--set P=TEXT]... [--norm P=VALUE]...
  k407host state load MODULE --file FILE
  k407host snapshot MODULE FILE.png [--size WxH] [--state FILE] [--set P=TEXT]... [--norm P=VALUE]...
                   [--reopen N] [--transport playing|stopped] [--clock real|stepped]
  k407host --help

MODULE is the path of a .vst3 bundle. A parameter P is named by its string ID
(e.g. qv_k407_input_sldr), its name (e.g. "Input") or its decimal VST3 ID.

info         prints name, vendor, version, buses, accepted layouts, the latency after
             preparing at --rate (default 44100) and --block (default 512), and every
             parameter: index, ID, VST3 ID, name, normalised default, text at the
             default, number of steps.
render       processes audio in place in blocks and writes a WAV file, printing the
             input and output RMS and peak levels in dBFS, the latency and the output path.
  --in FILE        WAV input; its sample rate and channel count are used
  --signal KIND    generated input instead: sine, noise or impulse (default sine)
  --freq HZ        sine frequency (default 1000)
  --seconds S      generated length (default 1)
  --level DBFS     generated peak level (default -12)
  --rate HZ        sample rate of a generated input (default 44100)
  --channels 1|2   channels rendered (default 2, or the input's; a mono input
                   rendered in stereo feeds both channels)
  --block N        block size (default 512)
  --format F       output samples: int24 (default) or float
  --state FILE     state file loaded before parameters are set
  --set P=TEXT     sets P from text, read by the parameter itself (repeatable)
  --norm P=VALUE   sets P to a normalised value from 0 to 1 (repeatable)
  --out FILE       output WAV file
state save   writes the plug-in's own state block to --file, after --set and --norm.
state load   loads a state block from --file and prints every parameter's value and text.
snapshot     opens the plug-in's own editor in a desktop window (an X display is needed: under
             Xvfb, run a window manager such as openbox too), after --state, --set and --norm,
             and writes a PNG of what the window shows. It prints the editor's size.
  --size WxH       asks the editor for that size first; the plug-in may adjust it
  --reopen N       first opens and closes the editor N times while another thread
                   processes audio
  --transport T    playing: another thread processes audio with the host's transport playing
                   while the picture is taken (the deck's reels turn); stopped (default): no audio
  --clock C        stepped: the plug-in's clock moves only in the host's steps while the editor
                   is open, so its animations (the reels) show the same frames from run to run;
                   real (default): the system's clock

Exit status: 0 on success, 1 when the work fails, 2 for a bad command line.
)";
}
} // namespace k407host
