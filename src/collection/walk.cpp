#include "collection/walk.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "collection/file_lister.h"

namespace brindal::collection {
namespace {

namespace fs = std::filesystem;

bool EndsWithNoCase(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) {
        return false;
    }
    return std::equal(
        ending.begin(), ending.end(), name.end() - std::ssize(ending), [](char lower, char c) {
            return lower == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        });
}

std::string FolderProblem(const std::error_code& error) {
    return "The folder could not be read: " + error.message() + ".";
}

// Makes `name` the entry's name within the folder, in the room `name` already has.
void JoinInto(std::string& name, const std::string& folder, std::string_view entry) {
    name.assign(folder);
    if (!folder.ends_with('/')) {
        name += '/';
    }
    name += entry;
}

struct Entry {
    std::string name;
    bool link;    // a symbolic link, to be followed to know what it names
    bool folder;  // for an entry that is no link
};

#ifdef _WIN32

std::string NameOf(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<Entry> FolderEntries(const std::string& folder, std::error_code& error) {
    std::vector<Entry> entries;
    fs::directory_iterator it(PathOf(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        const bool isLink = it->is_symlink(typeError);
        const bool isFolder = !isLink && it->is_directory(typeError);
        entries.push_back({NameOf(it->path().filename()), isLink, isFolder});
    }
    return entries;
}

#else

// The types the folder's listing gives are taken as they are, and the names as bytes: asking
// for each entry's status again, or making a path of each name, would cost the walk more than
// reading the folder does. Only a file system that gives no types has each entry looked up.
std::vector<Entry> FolderEntries(const std::string& folder, std::error_code& error) {
    std::vector<Entry> entries;
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        error.assign(errno, std::generic_category());
        return entries;
    }
    for (;;) {
        errno = 0;
        const dirent* const entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                error.assign(errno, std::generic_category());
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info{};
            std::string path;
            JoinInto(path, folder, name);
            if (::lstat(path.c_str(), &info) == 0) {
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
            }
        }
        entries.push_back({std::string(name), type == DT_LNK, type == DT_DIR});
    }
    ::closedir(dir);
    return entries;
}

#endif

}  // namespace

bool HasMidiName(std::string_view name) {
    return EndsWithNoCase(name, ".mid") || EndsWithNoCase(name, ".midi") ||
           EndsWithNoCase(name, ".kar");
}

void Walker::Walk(const std::string& named) {
    std::error_code error;
    if (fs::is_directory(fs::status(PathOf(named), error))) {
        std::vector<fs::path> inside;
        WalkFolder(named, inside);
        return;
    }
    found_(named);
}

void Walker::WalkFolder(const std::string& folder, std::vector<fs::path>& inside) {
    if (reading_) {
        reading_();
    }
    const fs::path path = PathOf(folder);
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error) {
        problem_(folder, FolderProblem(error));
        return;
    }
    if (std::find(inside.begin(), inside.end(), real) != inside.end()) {
        problem_(folder, "A link loop: the folder is inside itself; it is not walked again.");
        return;
    }
    // One folder's entries are held at a time, since byte order needs them all; the files in
    // them are handed on as they come.
    std::vector<Entry> entries = FolderEntries(folder, error);
    if (error) {
        problem_(folder, FolderProblem(error));
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    inside.push_back(std::move(real));
    std::string name;
    for (auto& entry : entries) {
        // One name's room serves every entry.
        JoinInto(name, folder, entry.name);
        bool inner = entry.folder;
        if (entry.link) {
            std::error_code linkError;
            inner = fs::is_directory(fs::status(PathOf(name), linkError));
            if (inner && !follow_) {
                continue;
            }
        }
        if (inner) {
            WalkFolder(name, inside);
        } else if (HasMidiName(entry.name)) {
            found_(name);
        }
    }
    inside.pop_back();
}

}  // namespace brindal::collection
