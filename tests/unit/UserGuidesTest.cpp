/*
 * Checks how a guide id becomes a path under the documents root, when a guide is opened and when
 * the missing-file warning appears instead, and which files may be opened at all. The tests that
 * touch files start with a TemporaryDocumentsRoot, since the guide paths are expected to lie below
 * its folder. Two callbacks in UserGuides, one that opens and one that warns, let most guide tests
 * record the outcome without starting anything. The Linux part leaves the opening callback alone
 * and runs a script found through PATH, so there the environment must be changed before the guide
 * is opened.
 */
#include "core/DocumentOpener.h"
#include "gui/UserGuides.h"
#include "support/TemporaryDocumentsRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Spells out the expected folder by hand instead of asking pathFor, so that the two can disagree.
juce::File guidesFolder (const TemporaryDocumentsRoot& root)
{
    return root.folder.getChildFile ("Quorvane").getChildFile ("K407 VRX Tape").getChildFile ("User Guides");
}

// Guides whose opener and warning only record what they were asked to do.
struct RecordingGuides
{
    UserGuides guides;
    juce::Array<juce::File> opened;
    int warnings = 0;

    RecordingGuides()
    {
        // Both callbacks capture this, so the object has to stay where it was built: a copy's
        // callbacks would still write to the first object's counters.
        guides.openDocument = [this] (const juce::File& file)
        {
            opened.add (file);
            // Reports success, so a warning counted by a test cannot stem from a failed opening.
            return true;
        };
        guides.showFileMissingWarning = [this] { ++warnings; };
    }
};

juce::File writeFile (const juce::File& file)
{
    // A fresh root has no guides folder yet, and writing a file does not create the folders above
    // it.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("%PDF-1.4\n");
    return file;
}
} // namespace

TEST (UserGuides, SixPathsUnderTheDocumentsRoot)
{
    TemporaryDocumentsRoot root;
    const UserGuides guides;
    const std::pair<int, const char*> cases[] = {
        { 4, "EN.pdf" }, { 6, "DE.pdf" }, { 8, "JA.pdf" }, { 11, "EN_D.pdf" }, { 13, "DE_D.pdf" }, { 15, "JA_D.pdf" },
    };

    // Id 11, for example, must give "K407 VRX Tape User Guide-EN_D.pdf" inside the guides folder.
    for (const auto& [id, suffix] : cases)
        EXPECT_EQ (guides.pathFor (id), guidesFolder (root).getChildFile (juce::String ("K407 VRX Tape User Guide-") + suffix)) << id;

    // Ids without a guide give an empty File, not a neighbouring guide: 5 lies between two valid
    // ids and 17 above the highest.
    for (const auto id : { 0, 1, 5, 17 })
        EXPECT_EQ (guides.pathFor (id), juce::File()) << id;
}

TEST (UserGuides, MissingGuideShowsTheWarningAndOpensNothing)
{
    TemporaryDocumentsRoot root;
    RecordingGuides r;

    // The id is valid but nothing was written at its path, while the next call passes an empty
    // File. Each must warn once, which makes the two warnings expected below.
    r.guides.openUserGuide (r.guides.pathFor (UserGuides::germanDark));
    r.guides.openUserGuide ({});

    EXPECT_EQ (r.warnings, 2);
    EXPECT_TRUE (r.opened.isEmpty());
}

TEST (UserGuides, PresentGuideIsOpenedByItsFullPath)
{
    TemporaryDocumentsRoot root;
    RecordingGuides r;
    const auto path = writeFile (r.guides.pathFor (UserGuides::germanDark));

    r.guides.openUserGuide (path);

    EXPECT_EQ (r.warnings, 0);
    ASSERT_EQ (r.opened.size(), 1);
    EXPECT_EQ (r.opened[0].getFullPathName(), guidesFolder (root).getChildFile ("K407 VRX Tape User Guide-DE_D.pdf").getFullPathName());
}

TEST (UserGuides, FolderInPlaceOfTheGuideShowsTheWarning)
{
    TemporaryDocumentsRoot root;
    RecordingGuides r;
    const auto path = r.guides.pathFor (UserGuides::englishPrint);
    // Creates a folder that bears the guide's own file name, so the path exists and still must not
    // be opened.
    path.createDirectory();

    r.guides.openUserGuide (path);

    EXPECT_EQ (r.warnings, 1);
    EXPECT_TRUE (r.opened.isEmpty());
}

TEST (DocumentOpener, OnlyExistingRegularPdfFilesAreOpenable)
{
    TemporaryDocumentsRoot root;
    const auto pdf = writeFile (root.folder.getChildFile ("guide.pdf"));
    // Has the same contents as guide.pdf, so the differing results below can come from the name
    // alone.
    const auto text = writeFile (root.folder.getChildFile ("guide.txt"));
    const auto folder = root.folder.getChildFile ("folder.pdf");
    folder.createDirectory();
    const auto pipe = root.folder.getChildFile ("pipe.pdf");
    // A named pipe exists but is no regular file. Opening one for reading normally blocks until a
    // writer arrives, so the answer has to come from the file's type.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = root.folder.getChildFile ("link.pdf");
    // Called on the target, with the place of the link as argument. A link counts as what it
    // points to: this one is openable, the dangling one below is not.
    ASSERT_TRUE (pdf.createSymbolicLink (link, true));
    const auto danglingLink = root.folder.getChildFile ("dangling.pdf");
    ASSERT_TRUE (root.folder.getChildFile ("gone.pdf").createSymbolicLink (danglingLink, true));

    const std::pair<juce::File, bool> cases[] = {
        { pdf, true },     { link, true },          { text, false },  { folder, false },
        { pipe, false },   { danglingLink, false }, { root.folder.getChildFile ("missing.pdf"), false },
        { juce::File(), false },
    };

    for (const auto& [file, openable] : cases)
        EXPECT_EQ (isOpenableDocument (file), openable) << file.getFullPathName();

    // These calls pass just files that must be refused, because an accepted one would go on to the
    // desktop's opener.
    EXPECT_FALSE (openDocument (pipe));
    EXPECT_FALSE (openDocument (folder));
}

TEST (UserGuides, WarningDialogTextsAndLooks)
{
    juce::DialogWindow::LaunchOptions options;
    setUpFileMissingWarning (options);
    // The cast gives null for missing content or another component type. The label is therefore
    // asserted before it is used, and options keeps its hold on the content.
    auto* label = dynamic_cast<juce::Label*> (options.content.get());

    EXPECT_EQ (options.dialogTitle, "WARNING");
    EXPECT_EQ (options.dialogBackgroundColour, juce::Colour (0xff555555));
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_TRUE (options.resizable);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "File does not exist!");
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xfff5f5f5));
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
}

#if JUCE_LINUX
namespace
{
// Puts a folder first on the PATH for the lifetime of the object.
struct PathInFront
{
    explicit PathInFront (const juce::File& folder) : old (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        // The old PATH stays behind the new folder, because the script still has to find ls and mv
        // there.
        setenv ("PATH", (folder.getFullPathName() + ":" + old).toRawUTF8(), 1);
    }

    ~PathInFront() { setenv ("PATH", old.toRawUTF8(), 1); }

    juce::String old;
};

// Waits for a file the stand-in opener writes last.
bool appears (const juce::File& file)
{
    // Waits at most 500 times 10 ms, about five seconds. The file is looked up once more
    // afterwards, so one that appears during the last sleep still counts.
    for (int i = 0; i < 500 && ! file.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    return file.existsAsFile();
}
} // namespace

// The real opener, run against a stand-in xdg-open that records its arguments and what it has open:
// the guide's full path, spaces and all, as one argument, and no descriptor of the host's.
TEST (DocumentOpener, StartsTheDesktopOpenerWithThePathAloneAndNoneOfTheHostsFiles)
{
    TemporaryDocumentsRoot root;
    const auto bin = root.folder.getChildFile ("stand-in bin");
    const auto record = root.folder.getChildFile ("record");
    ASSERT_TRUE (bin.createDirectory());
    ASSERT_TRUE (record.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    // The arguments are written first, one per line. The descriptor list goes to a .part file that
    // is renamed when complete, so a test that sees "descriptors" can read both files whole. $$ is
    // the shell's own process id, which makes ls list the shell's descriptors and not its own. The
    // text is written without UTF-16 or a byte order mark, as "#!" must be the first two bytes.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n"
                                         "out='" + record.getFullPathName() + "'\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/arguments\"\n"
                                         "exec > \"$out/descriptors.part\"\n"
                                         "ls -l /proc/$$/fd\n"
                                         "mv \"$out/descriptors.part\" \"$out/descriptors\"\n",
                                         false, false, "\n"));
    ASSERT_EQ (chmod (opener.getFullPathName().toRawUTF8(), 0755), 0);
    const PathInFront path (bin);

    // Open in the host, inheritable: a file and a socket pair.
    const auto hostFile = root.folder.getChildFile ("host's own file");
    ASSERT_TRUE (hostFile.replaceWithText ("held"));
    // Opened without O_CLOEXEC, so a started program would inherit it unless the opener prevents
    // that.
    const auto fileDescriptor = open (hostFile.getFullPathName().toRawUTF8(), O_RDONLY);
    int sockets[2] = { -1, -1 };
    ASSERT_GE (fileDescriptor, 0);
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM, 0, sockets), 0);

    UserGuides guides;
    const auto guide = guides.pathFor (UserGuides::germanDark);
    ASSERT_TRUE (guide.getFullPathName().contains (" "));
    ASSERT_TRUE (guide.create());
    guides.showFileMissingWarning = [] { FAIL() << "the guide exists"; };
    guides.openUserGuide (guide);

    const auto descriptors = record.getChildFile ("descriptors");
    ASSERT_TRUE (appears (descriptors));
    // Compares the whole file: a path split at its spaces would fill several lines, and an extra
    // argument would add one.
    EXPECT_EQ (record.getChildFile ("arguments").loadFileAsString(), guide.getFullPathName() + "\n");

    // One "... N -> target" line for each descriptor the stand-in's shell has open.
    juce::StringArray lines;
    lines.addLines (descriptors.loadFileAsString().trim());
    lines.removeEmptyStrings();
    // ls -l starts with a total line, which describes no descriptor.
    lines.removeString ("total 0");

    for (const auto& line : lines)
    {
        // Takes the last word before the arrow: "... 00:00 2 -> /dev/null" gives 2, and the target
        // is what follows the arrow.
        const auto number = line.upToFirstOccurrenceOf (" -> ", false, false).fromLastOccurrenceOf (" ", false, false).getIntValue();
        const auto target = line.fromFirstOccurrenceOf (" -> ", false, false);

        // Standard input, output (which the stand-in itself points at its record) and error, and
        // whatever the shell opens to read the script.
        if (number == 1)
            EXPECT_EQ (target, descriptors.getFullPathName() + ".part") << line;
        else if (number <= 2)
            EXPECT_EQ (target, "/dev/null") << line;
        else
            EXPECT_EQ (target, opener.getFullPathName()) << line;
    }

    // With an empty list the loop above would check nothing and pass, so the three standard
    // descriptors at least must be there.
    EXPECT_GE (lines.size(), 3);
    close (fileDescriptor);
    close (sockets[0]);
    close (sockets[1]);
}
#endif
