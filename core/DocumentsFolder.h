#pragma once

#include <juce_core/juce_core.h>

// Folders shared by every instance and every user of the machine. None of them is created here.

// The documents folder everything else lies under. The environment variable K407_DOCUMENTS_DIR,
// when it holds an absolute path, takes its place, so tests and unusual set-ups never write into a
// real documents folder.
juce::File getDocumentsRoot();

// <documents root>/Quorvane/K407 VRX Tape/Presets
juce::File getPresetsFolder();

// <documents root>/Quorvane/K407 VRX Tape/User Guides
juce::File getUserGuidesFolder();
