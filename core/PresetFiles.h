#pragma once

#include "core/DocumentsFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The preset folder's files. A preset list holds full paths; a file's position in the list is its
// preset index. The full listing chains findPresetFiles, moveDefaultPresetFirst, sortPresetFiles,
// stampPresetIndexInFiles and stampPresetNameInFiles (with createDefaultPresetFile after
// findPresetFiles at start-up). getPresetsFolder() comes from DocumentsFolder.h.

// "Default" plus the preset extension.
juce::String getDefaultPresetFileName();

// True for the Default file in any letter case.
bool isDefaultPresetFile (const juce::File& file);

// Appends the folder's preset files in the order the file system yields them, after deleting the
// ones whose name begins with "." (left-overs of interrupted writes).
juce::StringArray findPresetFiles (const juce::File& folder, juce::StringArray list);

// When the list holds no Default file, writes the processor's current state as the Default file
// of the presets folder and appends its path. A file already on disk is never overwritten, and
// nothing is appended when the write fails.
juce::StringArray createDefaultPresetFile (juce::AudioProcessor& processor, juce::StringArray list);

// Swaps the first Default file in the list into position 0.
juce::StringArray moveDefaultPresetFirst (juce::StringArray list);

// Orders positions 1 and up by name without regard to case (letters before "_"); position 0 stays.
juce::StringArray sortPresetFiles (juce::StringArray list);

// Writes each file's list position into its existing preset-index entries.
juce::StringArray stampPresetIndexInFiles (juce::StringArray list);

// Sets each file's preset-name entries to its file name without extension, adding one if missing.
juce::StringArray stampPresetNameInFiles (juce::StringArray list);
