#include "reference/ReferenceRenders.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

// Renders every reference scenario with the code as it stands and writes the reference file that
// the reference test compares against: k407_reference <file>.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: k407_reference <reference file>\n";
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // The processor keeps preset files under the documents root: keep them out of real folders.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("k407-reference-documents-" + juce::Uuid().toString());
    root.createDirectory();
    setenv ("K407_DOCUMENTS_DIR", root.getFullPathName().toRawUTF8(), 1);

    bool written = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::map<juce::String, reference::Reference> references;

        for (const auto& scenario : reference::scenarios())
            references[scenario.name] = reference::summarise (reference::render (scenario));

        written = target.replaceWithText (reference::format (references), false, false, "\n");
    }

    root.deleteRecursively();

    if (! written)
    {
        std::cerr << "could not write " << target.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << target.getFullPathName() << "\n";
    return 0;
}
