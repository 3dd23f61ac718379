#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <tuple>

namespace brindal::testing {

// What a folder holds: for each entry its kind, size, permissions and modification time. Two
// equal snapshots mean nothing was written, created, removed or changed in between.
using Snapshot = std::map<std::string, std::tuple<int, std::uintmax_t, unsigned, std::int64_t>>;

inline Snapshot TakeSnapshot(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    Snapshot snapshot;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        std::uintmax_t size = 0;
        std::int64_t written = 0;
        if (fs::is_regular_file(status)) {
            std::error_code unreadable;
            size = fs::file_size(it->path(), unreadable);
            written = fs::last_write_time(it->path(), unreadable).time_since_epoch().count();
        }
        snapshot[it->path().string()] = {static_cast<int>(status.type()), size,
                                         static_cast<unsigned>(status.permissions()), written};
    }
    return snapshot;
}

}  // namespace brindal::testing
