#pragma once

#include <juce_core/juce_core.h>

// Hands a document to the desktop's default application.

// Whether a file may be opened: an existing regular file (a link to one counts) whose name ends
// in ".pdf". Folders, pipes, devices and anything else are refused.
bool isOpenableDocument (const juce::File& file);

// Opens an openable document with the desktop's default application: on Linux xdg-open, started
// directly (never through a shell) with the full path as its one argument and nothing open but
// standard input, output and error (all on the null device); elsewhere the shell's
// file opening. Returns false when the file is refused or the opener could not be started.
// Message thread.
bool openDocument (const juce::File& file);
