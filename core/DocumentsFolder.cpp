/*
 * Builds each shared folder's path by appending names to one root, which is looked up again on
 * every call, so presets and guides move together when the root changes.
 */
#include "core/DocumentsFolder.h"

#include "core/ParameterIds.h"

namespace
{
juce::File getProductFolder()
{
    return getDocumentsRoot().getChildFile (ids::makerName).getChildFile (ids::productName);
}
} // namespace

juce::File getDocumentsRoot()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("K407_DOCUMENTS_DIR", {});

    // An unset, empty or relative value falls through to the platform's folder, as juce::File
    // expects an absolute path.
    if (overridden.isNotEmpty() && juce::File::isAbsolutePath (overridden))
        return juce::File (overridden);

   #if JUCE_WINDOWS || JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #else
    // The framework's common documents folder here is /opt, which users cannot write to.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #endif
}

juce::File getPresetsFolder()
{
    return getProductFolder().getChildFile ("Presets");
}

juce::File getUserGuidesFolder()
{
    return getProductFolder().getChildFile ("User Guides");
}
