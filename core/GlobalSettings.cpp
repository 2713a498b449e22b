#include "core/GlobalSettings.h"

#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"

namespace
{
bool hasKeyFirst (const juce::XmlElement& element, const juce::String& key)
{
    return ! element.isTextElement() && element.getNumAttributes() > 0 && element.getAttributeValue (0) == key;
}

bool hasType (const juce::XmlElement& element, const juce::String& type)
{
    return element.getTagName().equalsIgnoreCase (type);
}

bool anyChildHasKeyFirst (const juce::XmlElement& root, const juce::String& key)
{
    for (const auto* child : root.getChildIterator())
        if (hasKeyFirst (*child, key))
            return true;

    return false;
}

bool anyChildHasType (const juce::XmlElement& root, const juce::String& type)
{
    for (const auto* child : root.getChildIterator())
        if (hasType (*child, type))
            return true;

    return false;
}

// Sets the value of every element of the type that carries the key; answers how many there were.
int setKeyedValues (juce::XmlElement& root, const juce::var& value, const juce::String& key, const juce::String& type)
{
    int updated = 0;

    for (auto* child : root.getChildIterator())
    {
        if (hasType (*child, type) && hasKeyFirst (*child, key))
        {
            child->setAttribute ("value", value.toString());
            ++updated;
        }
    }

    return updated;
}

void addKeyedElement (juce::XmlElement& root, const juce::var& value, const juce::String& key, const juce::String& type)
{
    auto* element = root.createNewChildElement (type);
    element->setAttribute ("id", key);
    element->setAttribute ("value", value.toString());
}
} // namespace

juce::var getGlobalSetting (const juce::File& presetsFolder, const juce::String& key, const juce::String& type)
{
    const auto list = moveDefaultPresetFirst (findPresetFiles (presetsFolder, {}));

    if (list.isEmpty())
        return missingGlobalSetting;

    const auto root = readStateBlockFile (juce::File (list[0]));

    // An element of any tag that carries the key hides the setting from a search by type alone;
    // this is also true of a parameter whose ID is the key.
    if (root == nullptr || ! hasStateRoot (*root) || ! anyChildHasKeyFirst (*root, key))
        return missingGlobalSetting;

    for (const auto* child : root->getChildIterator())
        if (hasType (*child, type) && hasKeyFirst (*child, key))
            return child->getNumAttributes() > 1 ? child->getAttributeValue (1) : juce::String();

    return missingGlobalSetting;
}

void setGlobalSettingEverywhere (const juce::File& presetsFolder, const juce::var& value, const juce::String& key,
                                 const juce::String& type, const juce::var& initialValue)
{
    for (const auto& path : findPresetFiles (presetsFolder, {}))
    {
        const juce::File file (path);
        const auto root = readStateBlockFile (file);

        if (root == nullptr || ! hasStateRoot (*root))
            continue;

        if (anyChildHasType (*root, type))
        {
            if (! anyChildHasKeyFirst (*root, key))
                addKeyedElement (*root, initialValue, key, type);

            setKeyedValues (*root, value, key, type);
        }

        writeStateBlockFile (file, *root);
    }
}

void setGlobalSettingInDefault (const juce::File& presetsFolder, const juce::var& value, const juce::String& key,
                                const juce::String& type)
{
    juce::File defaultFile;

    for (const auto& path : findPresetFiles (presetsFolder, {}))
        if (isDefaultPresetFile (juce::File (path)))
            defaultFile = juce::File (path);

    const auto root = readStateBlockFile (defaultFile);

    if (root == nullptr || ! hasStateRoot (*root))
        return;

    if (! anyChildHasType (*root, type))
        root->createNewChildElement (type);

    if (setKeyedValues (*root, value, key, type) == 0)
        addKeyedElement (*root, value, key, type);

    // Only the file that was read is written: a second Default file in another letter case (possible
    // where file names are case-sensitive) keeps its own content.
    writeStateBlockFile (defaultFile, *root);
}
