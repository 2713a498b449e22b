#include "core/BoundedFileRead.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
#if JUCE_WINDOWS
bool readFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& destination)
{
    if (! file.existsAsFile() || file.getSize() > maximumBytes)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    // One byte more than allowed is asked for, so a file that grew after it was measured is refused.
    juce::MemoryOutputStream out (destination, false);
    const auto read = out.writeFromInputStream (in, maximumBytes + 1);
    out.flush();
    return read <= maximumBytes && ! in.getStatus().failed();
}
#else
bool isRegularFileOfAtMost (const struct stat& info, juce::int64 maximumBytes)
{
    return S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maximumBytes;
}

// Reads to the end, failing on an error or on more than `maximumBytes`.
bool readDescriptor (int descriptor, juce::int64 maximumBytes, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out (destination, false);
    char buffer[8192];
    juce::int64 total = 0;

    for (;;)
    {
        const auto n = ::read (descriptor, buffer, sizeof (buffer));

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return false;

        if (n == 0)
            return true;

        total += n;

        if (total > maximumBytes)
            return false;

        out.write (buffer, (size_t) n);
    }
}

bool readFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& destination)
{
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat info;

    // Measured before opening, so that no pipe or device is ever opened; measured again on the open
    // descriptor in case the name was pointed elsewhere in between (opening without blocking keeps a
    // pipe swapped in meanwhile from stalling the open).
    if (::stat (path, &info) != 0 || ! isRegularFileOfAtMost (info, maximumBytes))
        return false;

    const auto descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    const bool read = ::fstat (descriptor, &info) == 0 && isRegularFileOfAtMost (info, maximumBytes)
                   && readDescriptor (descriptor, maximumBytes, destination);
    ::close (descriptor);
    return read;
}
#endif
} // namespace

bool readBoundedRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& destination)
{
    destination.reset();

    if (file != juce::File() && readFile (file, maximumBytes, destination))
        return true;

    destination.reset();
    return false;
}
