#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brindal::testing {

// A fresh folder of the test's own under the system's temporary folder, removed with everything
// in it when the object goes, parts a test locked included.
class TempFolder {
  public:
    TempFolder() {
#ifdef _WIN32
        // A new name is tried until one is not taken: creating the folder is what claims it.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto name = "brindal-test-" + std::to_string(random());
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate;
            }
        }
        if (path_.empty()) {
            throw std::runtime_error("no temporary folder could be made");
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brindal-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder could be made from " + pattern);
        }
        path_ = pattern;
#endif
    }
    ~TempFolder() {
#ifdef _WIN32
        for (const HANDLE pipe : pipes_) {
            ::CloseHandle(pipe);
        }
#endif
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        // A locked folder is opened up when it is reached, before the walk goes into it.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
            if (!entry.is_symlink()) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes `bytes` to `name` in the folder, making the folders on the way; returns its path.
    std::filesystem::path Write(const std::filesystem::path& name,
                                const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // Writes `text` to `name` in the folder, as it stands; returns its path.
    std::filesystem::path WriteText(const std::filesystem::path& name,
                                    std::string_view text) const {
        return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // Makes a FIFO called `name` in the folder; returns its path. No writer ever opens it. On
    // Windows, where pipes live outside the file system, it is a named pipe of the folder's and
    // that name, waiting for a client for as long as the folder lives.
    std::filesystem::path MakeFifo(const std::filesystem::path& name) const {
#ifdef _WIN32
        const std::filesystem::path pipe =
            L"\\\\.\\pipe\\" + path_.filename().wstring() + L"-" + name.wstring();
        const HANDLE server =
            ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                               4096, 4096, 0, nullptr);
        if (server == INVALID_HANDLE_VALUE) {
            throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                    "CreateNamedPipeW");
        }
        pipes_.push_back(server);
        return pipe;
#else
        const std::filesystem::path fifo = path_ / name;
        if (::mkfifo(fifo.c_str(), 0600) != 0) {
            throw std::system_error(errno, std::generic_category(), "mkfifo " + fifo.string());
        }
        return fifo;
#endif
    }

    // Makes a symbolic link called `name` in the folder that points at `target`; returns its path.
    std::filesystem::path MakeLink(const std::filesystem::path& name,
                                   const std::filesystem::path& target) const {
        const std::filesystem::path link = path_ / name;
        std::filesystem::create_symlink(target, link);
        return link;
    }

    // Lets every user through the folder (not read it), so that what stops another user from
    // reading a file inside is that file's own permissions or its own folder's.
    void LetEveryoneThrough() const {
        std::filesystem::permissions(
            path_, std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
            std::filesystem::perm_options::add);
    }

  private:
    std::filesystem::path path_;
#ifdef _WIN32
    mutable std::vector<HANDLE> pipes_;
#endif
};

}  // namespace brindal::testing
