/*
 * Finds preset files on disk, puts them in list order and writes that order and the file names
 * back into them. Each listing step takes the path list by value and returns it, so the steps
 * chain and the order they run in matters. The Default file has to be swapped to the front before
 * sorting, because sorting leaves the first entry alone. Indexes are stamped after sorting, since
 * they are taken from list positions. Both stamping steps share one read, edit and write loop.
 */
#include "core/PresetFiles.h"

#include "core/ParameterIds.h"
#include "core/StateBlockFile.h"

#include <algorithm>

namespace
{
// Looks only in the folder itself, not in its subfolders.
juce::Array<juce::File> listPatternFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*" + ids::presetExtension);
}

bool isExtraEntry (const juce::XmlElement& child, const juce::String& key)
{
    return child.getTagName().equalsIgnoreCase (ids::extraType)
        && child.getStringAttribute ("id").equalsIgnoreCase (key);
}

// Rewrites every listed state file after letting the edit change its element. Files that do not
// read as a state block, and blocks of another product, are left exactly as they are.
template <typename Edit>
void editPresetFiles (const juce::StringArray& list, Edit&& edit)
{
    // The index counts skipped files too, so an edited file gets its true list position: if file 1
    // of 0 to 2 is unreadable, the last one still gets 2.
    for (int i = 0; i < list.size(); ++i)
    {
        const juce::File file (list[i]);
        const auto element = readStateBlockFile (file);

        if (element == nullptr || ! hasStateRoot (*element))
            continue;

        edit (*element, file, i);
        writeStateBlockFile (file, *element);
    }
}
} // namespace

juce::String getDefaultPresetFileName()
{
    return "Default" + ids::presetExtension;
}

bool isDefaultPresetFile (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (getDefaultPresetFileName());
}

juce::StringArray findPresetFiles (const juce::File& folder, juce::StringArray list)
{
    for (const auto& file : listPatternFiles (folder))
        if (file.getFileName().startsWithChar ('.'))
            file.deleteFile();

    // Lists the folder again, so the files just deleted don't enter the list.
    for (const auto& file : listPatternFiles (folder))
        list.add (file.getFullPathName());

    return list;
}

juce::StringArray createDefaultPresetFile (juce::AudioProcessor& processor, juce::StringArray list)
{
    for (const auto& path : list)
        if (isDefaultPresetFile (juce::File (path)))
            return list;

    const auto file = getPresetsFolder().getChildFile (getDefaultPresetFileName());

    // The list may come from another folder or an older listing, so the disk is checked as well.
    // Creating the directory also succeeds when it already exists.
    if (file.exists() || ! file.getParentDirectory().createDirectory())
        return list;

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // An empty block would make replaceWithData delete the target instead of writing it.
    if (! state.isEmpty() && file.replaceWithData (state.getData(), state.getSize()))
        list.add (file.getFullPathName());

    return list;
}

juce::StringArray moveDefaultPresetFirst (juce::StringArray list)
{
    for (int i = 0; i < list.size(); ++i)
    {
        if (isDefaultPresetFile (juce::File (list[i])))
        {
            // The displaced entry lands where the Default file was: B, A, Default becomes Default,
            // A, B. Sorting then orders the rest.
            list.getReference (0).swapWith (list.getReference (i));
            break;
        }
    }

    return list;
}

juce::StringArray sortPresetFiles (juce::StringArray list)
{
    // With two entries or fewer, at most one follows the fixed first one. Returning here also
    // keeps begin() + 1 valid for an empty list.
    if (list.size() <= 2)
        return list;

    // Names that differ only in letter case are ordered by exact name, so that their order does
    // not follow the file system's listing order from one listing to the next.
    std::stable_sort (list.begin() + 1, list.end(), [] (const juce::String& a, const juce::String& b)
    {
        const juce::File first (a), second (b);
        const auto byKey = first.getFileNameWithoutExtension()
                               .compareIgnoreCase (second.getFileNameWithoutExtension());

        return byKey != 0 ? byKey < 0 : first.getFileName().compare (second.getFileName()) < 0;
    });

    return list;
}

juce::StringArray stampPresetIndexInFiles (juce::StringArray list)
{
    editPresetFiles (list, [] (juce::XmlElement& root, const juce::File&, int index)
    {
        // A file without such an entry gets none added, but is still written back.
        for (auto* child : root.getChildIterator())
            if (isExtraEntry (*child, ids::presetIndex))
                child->setAttribute ("value", (double) index);
    });

    return list;
}

juce::StringArray stampPresetNameInFiles (juce::StringArray list)
{
    editPresetFiles (list, [] (juce::XmlElement& root, const juce::File& file, int)
    {
        // Taken from the file on disk, so a preset renamed there gets its new name.
        const auto presetName = file.getFileName().dropLastCharacters (ids::presetExtensionLength);
        bool found = false;

        for (auto* child : root.getChildIterator())
        {
            if (isExtraEntry (*child, ids::presetName))
            {
                // The loop goes on after a match, so duplicate entries all get the same name.
                found = true;
                child->setAttribute ("value", presetName);
            }
        }

        if (! found)
        {
            auto* entry = root.createNewChildElement (ids::extraType);
            entry->setAttribute ("id", ids::presetName);
            entry->setAttribute ("value", presetName);
        }
    });

    return list;
}
