/*
 * Turns the command-line arguments into a command, runs it with its output on standard output, and
 * maps failures to exit codes: 2 for a usage error, 1 for other standard exceptions.
 */
#include "Commands.h"

#include "host/HostError.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int report (const std::exception& error, int exitCode)
{
    // Line breaks become spaces, so each failure stays one line.
    std::cerr << "k407host: " << juce::String (error.what()).replaceCharacters ("\r\n", "  ") << std::endl;
    return exitCode;
}
} // namespace

int main (int argc, char* argv[])
{
    // Hosting needs the framework's message manager; it runs without a display.
    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        k407host::runCommand (k407host::parseCommandLine (arguments), std::cout);
        return 0;
    }
    catch (const k407host::UsageError& error)
    {
        // Caught before its base class, which would otherwise take it.
        return report (error, 2);
    }
    catch (const std::exception& error)
    {
        return report (error, 1);
    }
}
