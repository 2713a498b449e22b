#include "core/DocumentOpener.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/stat.h>
 #include <sys/wait.h>

 #include <algorithm>
 #include <vector>

extern char** environ;
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// Openers that have been started and not yet waited for. Each is collected once it has finished,
// so none lingers as a zombie for longer than the next opening.
std::vector<pid_t>& startedOpeners()
{
    static std::vector<pid_t> pids;
    return pids;
}

void collectFinishedOpeners()
{
    auto& pids = startedOpeners();
    pids.erase (std::remove_if (pids.begin(), pids.end(), [] (pid_t pid) { return waitpid (pid, nullptr, WNOHANG) != 0; }),
                pids.end());
}

bool startDesktopOpener (const juce::File& file)
{
    collectFinishedOpeners();

    const auto path = file.getFullPathName();
    char program[] = "xdg-open";
    char* const arguments[] = { program, const_cast<char*> (path.toRawUTF8()), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The host's sockets, devices and files stay its own: the viewer outlives this call and would
    // otherwise hold them open.
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    pid_t pid = 0;
    const auto started = posix_spawnp (&pid, program, &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy (&actions);

    if (started)
        startedOpeners().push_back (pid);

    return started;
}
#else
bool isRegularFile (const juce::File& file)
{
    return file.existsAsFile();
}

bool startDesktopOpener (const juce::File& file)
{
    return file.startAsProcess();
}
#endif
} // namespace

bool isOpenableDocument (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && file.getFileName().endsWithIgnoreCase (".pdf") && isRegularFile (file);
}

bool openDocument (const juce::File& file)
{
    return isOpenableDocument (file) && startDesktopOpener (file);
}
