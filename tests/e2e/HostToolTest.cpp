/*
 * Runs the host tool as a child process and checks its command line from outside: exit codes,
 * printed text and written files. Bad input is described by the errorCases table, whose rows build
 * their arguments from the running fixture; one parameterised test passes each row through
 * runTool() and holds it to the same rules. Two further tests render a sine: one compares the
 * printed levels with the written file, the other checks that a switch set on the command line is
 * heard.
 */
#include "support/HostedModule.h"

#include "support/TemporaryDocumentsRoot.h"

#include "host/SignalLevels.h"
#include "host/WavFiles.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct ToolRun
{
    // Stays -1 when the tool cannot be started or does not finish in time. The tests expect 0, 1
    // or 2, so such a run fails them.
    int exitCode = -1;
    juce::String output; // the stream asked for
};

// Runs the host tool without a shell; the child inherits this process's environment, so the
// plug-in it loads keeps its files under the tests' documents root.
ToolRun runTool (const juce::StringArray& arguments, int streams)
{
    juce::StringArray command { K407_HOST_TOOL };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, streams))
        return {};

    ToolRun run;
    // Drains the pipe until the child closes it, and only then waits for the exit; a child blocked
    // on a full pipe would never get there.
    run.output = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (60000))
        run.exitCode = (int) process.getExitCode();

    return run;
}

juce::String modulePath()
{
    return k407e2e::builtModule().getFullPathName();
}

// Each test works in a fresh folder that holds a file with a ".wav" name and no WAV data.
class HostToolTest : public ::testing::Test
{
public:
    // Public, like the helpers after it, because the lambdas in errorCases are not members and
    // call them through a const HostToolTest&.
    juce::String pathIn (const juce::String& name) const
    {
        return folder.getChildFile (name).getFullPathName();
    }

    // A render of the default signal into "out.wav", with more options.
    juce::StringArray render (const juce::StringArray& options) const
    {
        juce::StringArray arguments { "render", modulePath(), "--out", pathIn ("out.wav") };
        arguments.addArray (options);
        return arguments;
    }

    enum StateFileKind
    {
        largerThanBound,
        pipe
    };

    juce::String makeStateFile (const juce::String& name, StateFileKind kind) const
    {
        const auto path = pathIn (name);

        // Inside the class, pipe is the enumerator and hides the pipe() function of <unistd.h>.
        // The regular file is made 16 x 1024 x 1024 + 1 = 16777217 bytes long, one byte past the
        // bound; truncate() needs an existing path, hence create() before it, and it sets the
        // length without any data being written here. The checks are EXPECT because ASSERT cannot
        // leave a function that returns a value.
        if (kind == pipe)
            EXPECT_EQ (mkfifo (path.toRawUTF8(), 0600), 0);
        else
            EXPECT_TRUE (juce::File (path).create() && truncate (path.toRawUTF8(), 16 * 1024 * 1024 + 1) == 0);

        return path;
    }

    juce::StringArray stateLoad (const juce::String& stateFile) const
    {
        return { "state", "load", modulePath(), "--file", stateFile };
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("not-audio.wav").replaceWithText ("plain text, not RIFF data"));
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("k407host-test-" + juce::Uuid().toString());
};

struct ErrorCase
{
    const char* name;
    // Called from the test body rather than when the table is built, since the paths depend on the
    // fixture's folder, whose name is new for each test object.
    std::function<juce::StringArray (const HostToolTest&)> arguments;
    int exitCode;
    // Only a part of the expected line: messages that go on with a path in the random folder stop
    // before it.
    const char* message;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter, so a failing case shows its name instead of the raw bytes of the struct.
void PrintTo (const ErrorCase& errorCase, std::ostream* out)
{
    *out << errorCase.name;
}

class HostToolErrorTest : public HostToolTest, public ::testing::WithParamInterface<ErrorCase>
{
};

// The expected exit code separates two kinds of failure. 2 goes with a command line that is wrong
// in itself, such as an unknown option or "784" without a height; 1 goes with a well-formed one
// whose module, file or parameter turns out to be missing or unusable.
const ErrorCase errorCases[] = {
    { "MissingModule",
      [] (const HostToolTest&) { return juce::StringArray { "info", "/nonexistent/Missing.vst3" }; },
      1, "module not found: /nonexistent/Missing.vst3" },
    { "InputThatIsNotAWavFile",
      [] (const HostToolTest& test) { return test.render ({ "--in", test.pathIn ("not-audio.wav") }); },
      1, "not a readable WAV file: " },
    { "MissingInputFile",
      [] (const HostToolTest& test) { return test.render ({ "--in", test.pathIn ("absent.wav") }); },
      1, "input file not found: " },
    { "UnknownParameter",
      [] (const HostToolTest& test) { return test.render ({ "--set", "qv_k407_nonexistent_sldr=1" }); },
      1, "unknown parameter: qv_k407_nonexistent_sldr" },
    { "UnknownOption",
      [] (const HostToolTest& test) { return test.render ({ "--colour", "red" }); },
      2, "unknown option for this command: --colour" },
    { "ChannelCountOutOfRange",
      [] (const HostToolTest& test) { return test.render ({ "--channels", "3" }); },
      2, "bad value for --channels: \"3\"" },
    { "SnapshotWithoutItsPicture",
      [] (const HostToolTest&) { return juce::StringArray { "snapshot", modulePath(), "--size", "784x630" }; },
      2, "snapshot needs the PNG file to write after the module" },
    { "SnapshotSizeWithoutHeight",
      [] (const HostToolTest& test) { return juce::StringArray { "snapshot", modulePath(), test.pathIn ("out.png"), "--size", "784" }; },
      2, "bad value for --size: \"784\"" },
    // A state file is read as the plug-in reads a preset: a regular file of at most 16 MB, so
    // neither a huge file nor a pipe without a writer holds the tool up.
    { "StateFileOverTheBound",
      [] (const HostToolTest& test) { return test.stateLoad (test.makeStateFile ("huge.state", HostToolTest::largerThanBound)); },
      1, "cannot read state file (not a regular file of at most 16 MB): " },
    { "StateFileThatIsAPipe",
      [] (const HostToolTest& test) { return test.stateLoad (test.makeStateFile ("pipe.state", HostToolTest::pipe)); },
      1, "cannot read state file (not a regular file of at most 16 MB): " },
    { "SnapshotTransportUnknown",
      [] (const HostToolTest& test) { return juce::StringArray { "snapshot", modulePath(), test.pathIn ("out.png"), "--transport", "fast" }; },
      2, "bad value for --transport: \"fast\"" },
    { "SnapshotClockUnknown",
      [] (const HostToolTest& test) { return juce::StringArray { "snapshot", modulePath(), test.pathIn ("out.png"), "--clock", "fast" }; },
      2, "bad value for --clock: \"fast\"" },
};

TEST_P (HostToolErrorTest, FailsWithOneLineOnStderrAndWritesNothing)
{
    const auto run = runTool (GetParam().arguments (*this), juce::ChildProcess::wantStdErr);

    EXPECT_EQ (run.exitCode, GetParam().exitCode);
    EXPECT_TRUE (run.output.startsWith ("k407host: ")) << run.output;
    EXPECT_TRUE (run.output.contains (GetParam().message)) << run.output;
    // trimEnd() takes off the final line break, so a newline still found means a second line was
    // printed.
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    // The render rows name this file as their output; it must not appear even though the tool was
    // given a place to write.
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (BadInput, HostToolErrorTest, ::testing::ValuesIn (errorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (HostToolTest, RenderWritesTheWavFileWhoseLevelsItPrints)
{
    const auto out = pathIn ("sine.wav");
    // The float format stores the samples without rounding them to integer steps, so levels
    // measured from the file can be compared with the printed ones as text.
    const auto run = runTool ({ "render", modulePath(), "--signal", "sine", "--seconds", "0.5", "--level", "-12",
                                "--rate", "48000", "--channels", "2", "--block", "256", "--format", "float",
                                "--out", out },
                              juce::ChildProcess::wantStdOut);

    // A sine's RMS lies 3.01 dB under its peak, so a level of -12 dBFS gives -15.01 dBFS.
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("input:   RMS -15.01 dBFS, peak -12.00 dBFS\n")) << run.output;
    EXPECT_TRUE (run.output.contains ("wrote:   " + out + "\n")) << run.output;

    const auto written = k407host::readWav (juce::File (out));
    // 0.5 s at 48000 Hz makes 24000 samples in each channel.
    EXPECT_EQ (written.sampleRate, 48000.0);
    EXPECT_EQ (written.samples.getNumChannels(), 2);
    EXPECT_EQ (written.samples.getNumSamples(), 24000);

    const auto levels = k407host::measureLevels (written.samples);
    EXPECT_TRUE (run.output.contains ("output:  RMS " + k407host::toDbfsText (levels.rms) + ", peak "
                                      + k407host::toDbfsText (levels.peak) + "\n"))
        << run.output;
}
TEST_F (HostToolTest, RenderHearsATapeSwitchSetOnTheCommandLine)
{
    // A fresh documents root: the plug-in dims around tape-switch changes, as it does out of the box,
    // and the switch still holds from the first sample ("Tape SW" at THRU passes the sine unchanged,
    // delayed by the reported latency: the silence ahead of it takes 0.01 dB off the RMS).
    TemporaryDocumentsRoot root;
    // Started while root is alive, because the child takes its environment from this process at
    // launch. As an example of the RMS loss, 52 silent samples in 24000 give 10 x log10 (1 - 52 /
    // 24000), about -0.009 dB, which moves -15.010 to -15.020; the peak is untouched.
    const auto run = runTool ({ "render", modulePath(), "--signal", "sine", "--seconds", "0.5", "--level", "-12",
                                "--set", "Tape SW=THRU", "--out", pathIn ("thru.wav") },
                              juce::ChildProcess::wantStdOut);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("output:  RMS -15.02 dBFS, peak -12.00 dBFS\n")) << run.output;
}
} // namespace
