#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What a folder holds, entry by entry and without following links: each entry's kind, permissions,
// owner, link target and, for a regular file, its bytes (a pipe or device is never opened). Two
// snapshots tell which entries were added, removed or changed in between. With `rewrites` seen,
// an entry replaced by a copy of itself (a new file under the old name) also counts as changed.
class FolderSnapshot
{
public:
    enum class Rewrites
    {
        ignored,
        seen
    };

    explicit FolderSnapshot (const juce::File& folder, Rewrites rewrites = Rewrites::ignored)
        : withIdentity (rewrites == Rewrites::seen)
    {
        if (auto* directory = ::opendir (folder.getFullPathName().toRawUTF8()))
        {
            while (const auto* entry = ::readdir (directory))
                if (const std::string name (entry->d_name); name != "." && name != "..")
                    entries[name] = describe (folder.getChildFile (juce::String::fromUTF8 (name.c_str())));

            ::closedir (directory);
        }
    }

    // The names of the entries that differ between the two snapshots.
    friend std::set<std::string> changedEntries (const FolderSnapshot& before, const FolderSnapshot& after)
    {
        std::set<std::string> changed;

        for (const auto& [name, description] : before.entries)
            if (auto found = after.entries.find (name); found == after.entries.end() || found->second != description)
                changed.insert (name);

        for (const auto& [name, description] : after.entries)
            if (before.entries.count (name) == 0)
                changed.insert (name);

        return changed;
    }

private:
    std::string describe (const juce::File& file) const
    {
        const auto path = file.getFullPathName().toStdString();
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return "gone";

        auto description = std::to_string (info.st_mode) + " " + std::to_string (info.st_uid) + ":" + std::to_string (info.st_gid);

        if (withIdentity)
            description += " #" + std::to_string (info.st_ino) + " " + std::to_string (info.st_mtim.tv_sec) + "."
                         + std::to_string (info.st_mtim.tv_nsec);

        if (S_ISLNK (info.st_mode))
        {
            char target[4096];
            const auto length = ::readlink (path.c_str(), target, sizeof (target));
            description += " -> " + std::string (target, (size_t) juce::jmax ((ssize_t) 0, length));
        }
        else if (S_ISREG (info.st_mode))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            description += " " + bytes.toBase64Encoding().toStdString();
        }

        return description;
    }

    bool withIdentity;
    std::map<std::string, std::string> entries;
};
