#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test process works on a fresh documents root of its own (ctest runs processes side by side), so no test reads or writes a real
// documents folder, and starts with the framework's message manager in place.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("k407-tests")
                          .getChildFile ("documents-" + juce::Uuid().toString());
    root.createDirectory();
    setenv ("K407_DOCUMENTS_DIR", root.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    root.deleteRecursively();
    return result;
}
