/*
 * Builds a table from menu ids to guide files once, looks paths up in it and opens them through
 * two replaceable hooks. A path that fails the check goes to the warning hook instead, which by
 * default launches a small dialog.
 */
#include "gui/UserGuides.h"

#include "core/DocumentOpener.h"
#include "core/DocumentsFolder.h"

namespace
{
juce::File guideFile (const char* suffix)
{
    // No documents root, no guides: every path stays empty and opening one shows the warning.
    if (getDocumentsRoot() == juce::File())
        return {};

    return getUserGuidesFolder().getChildFile (juce::String ("K407 VRX Tape User Guide-") + suffix);
}
} // namespace

// Inside the class the hooks hide the free functions of the same names, so the leading :: is what
// makes the defaults reach those functions instead of calling themselves.
UserGuides::UserGuides()
    : openDocument ([] (const juce::File& file) { return ::openDocument (file); }),
      showFileMissingWarning ([] { ::showFileMissingWarning(); }),
      guides { { { englishPrint, guideFile ("EN.pdf") },
                 { germanPrint, guideFile ("DE.pdf") },
                 { japanesePrint, guideFile ("JA.pdf") },
                 { englishDark, guideFile ("EN_D.pdf") },
                 { germanDark, guideFile ("DE_D.pdf") },
                 { japaneseDark, guideFile ("JA_D.pdf") } } }
{
}

juce::File UserGuides::pathFor (int menuId) const
{
    for (const auto& guide : guides)
        if (guide.menuId == menuId)
            return guide.path;

    return {};
}

void UserGuides::openUserGuide (const juce::File& path) const
{
    if (! isOpenableDocument (path))
    {
        // An empty hook is skipped, since calling an empty std::function throws.
        if (showFileMissingWarning != nullptr)
            showFileMissingWarning();

        return;
    }

    if (openDocument != nullptr)
        openDocument (path);
}

void setUpFileMissingWarning (juce::DialogWindow::LaunchOptions& options)
{
    auto label = std::make_unique<juce::Label> (juce::String(), "File does not exist!");
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
    label->setSize (300, 200);

    // The options own the label from here on; release() keeps the unique_ptr from deleting it as
    // well.
    options.content.setOwned (label.release());
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = juce::Colour (0xff555555);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
}

void showFileMissingWarning()
{
    juce::DialogWindow::LaunchOptions options;
    setUpFileMissingWarning (options);
    options.launchAsync();
}
