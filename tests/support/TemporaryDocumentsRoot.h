#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

// Points K407_DOCUMENTS_DIR at a fresh folder for one test and puts the previous value back
// afterwards, so tests neither see each other's files nor touch a real documents folder. The
// folder's name is unique across processes, since ctest runs tests side by side.
class TemporaryDocumentsRoot
{
public:
    TemporaryDocumentsRoot()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("k407-tests")
                      .getChildFile ("root-" + juce::Uuid().toString()))
    {
        folder.createDirectory();

        if (const char* current = std::getenv (variable))
            previous = current;

        point (folder.getFullPathName());
    }

    ~TemporaryDocumentsRoot()
    {
        if (previous.has_value())
            setenv (variable, previous->toRawUTF8(), 1);
        else
            unsetenv (variable);

        folder.deleteRecursively();
    }

    // Re-points the variable, for tests of other roots; the destructor still restores it.
    void point (const juce::String& path) const
    {
        setenv (variable, path.toRawUTF8(), 1);
    }

    const juce::File folder;

private:
    static constexpr const char* variable = "K407_DOCUMENTS_DIR";
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (TemporaryDocumentsRoot)
};
