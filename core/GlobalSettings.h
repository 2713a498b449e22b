#pragma once

#include <juce_core/juce_core.h>

// Settings that hold for every instance on the machine live as keyed elements inside the preset
// files of the given presets folder. A setting element carries its key in its first attribute
// and its value in its second; they are read by position. Keys are compared exactly, element
// tags without regard to case.

// What getGlobalSetting answers when nothing is stored; it reads as 0 as a number.
inline const juce::String missingGlobalSetting { "InvalidTree" };

// The value text stored in the first preset file (the Default file when there is one).
juce::var getGlobalSetting (const juce::File& presetsFolder, const juce::String& key, const juce::String& type);

// Stores the value in every preset file that already holds an element of the type, adding the
// keyed element where no element of any tag carries the key.
void setGlobalSettingEverywhere (const juce::File& presetsFolder, const juce::var& value, const juce::String& key,
                                 const juce::String& type, const juce::var& initialValue);

// Stores the value in the Default file only, adding the keyed element when it is missing.
void setGlobalSettingInDefault (const juce::File& presetsFolder, const juce::var& value, const juce::String& key,
                                const juce::String& type);
