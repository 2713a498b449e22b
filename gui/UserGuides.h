#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The six user guides of the settings menu (print and dark versions in English, German and
// Japanese) under the documents root, and their opening: an existing guide goes to the desktop's
// default application, a missing one shows a warning. Message thread.
class UserGuides
{
public:
    // Menu ids of the guides.
    enum MenuId
    {
        englishPrint = 4,
        germanPrint = 6,
        japanesePrint = 8,
        englishDark = 11,
        germanDark = 13,
        japaneseDark = 15
    };

    // Takes the paths under the documents root as it stands now; they stay fixed afterwards.
    UserGuides();

    // The guide of a menu id; an empty file for any other id.
    juce::File pathFor (int menuId) const;

    // Opens the guide, or shows the warning when the path is empty or names no openable document.
    void openUserGuide (const juce::File& path) const;

    // Replaceable, so tests neither start a viewer nor open a window.
    std::function<bool (const juce::File&)> openDocument;
    std::function<void()> showFileMissingWarning;

private:
    struct Guide
    {
        int menuId;
        juce::File path;
    };

    std::array<Guide, 6> guides;
};

// Fills in the "WARNING" dialog of a missing guide; the options then own its label.
void setUpFileMissingWarning (juce::DialogWindow::LaunchOptions& options);

// Launches that dialog without waiting for it.
void showFileMissingWarning();
