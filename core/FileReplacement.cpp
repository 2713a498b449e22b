#include "core/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include <climits>
 #include <cstdlib>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
#if JUCE_WINDOWS
bool entryExists (const juce::File& file)
{
    return file.exists();
}

bool replaceExisting (const juce::File& file, const void* data, size_t size)
{
    return file.existsAsFile() && file.hasWriteAccess() && file.replaceWithData (data, size);
}
#else
bool writeWhole (const juce::File& destination, const void* data, size_t size)
{
    juce::FileOutputStream out (destination);

    if (! out.openedOk() || ! out.write (data, size))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}

// Write permission as the system grants it, and a file whose every write bit is off counts as one
// its owner has protected: the superuser may write anything, but should not rewrite such a file.
bool mayWrite (const char* path, const struct stat& info)
{
    return ::access (path, W_OK) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool replaceExisting (const juce::File& file, const void* data, size_t size)
{
    char resolved[PATH_MAX];
    struct stat info {};

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr || ::stat (resolved, &info) != 0
        || ! S_ISREG (info.st_mode) || ! mayWrite (resolved, info))
        return false;

    const juce::File target (juce::String::fromUTF8 (resolved));
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto temporaryPath = temporary.getFile().getFullPathName();

    if (! writeWhole (temporary.getFile(), data, size))
        return false;

    // Taking the owner back fails for an ordinary user writing another user's file; it then
    // stays with the writer, as any write through a new file would.
    [[maybe_unused]] const auto owned = ::chown (temporaryPath.toRawUTF8(), info.st_uid, info.st_gid);

    return ::chmod (temporaryPath.toRawUTF8(), info.st_mode & 07777) == 0 && temporary.overwriteTargetFileWithTemporary();
}

// Also true for a link whose target is missing.
bool entryExists (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
#endif
} // namespace

bool replaceFileKeepingItsKind (const juce::File& file, const void* data, size_t size)
{
    if (file == juce::File() || data == nullptr || size == 0)
        return false;

    return entryExists (file) ? replaceExisting (file, data, size) : file.replaceWithData (data, size);
}
