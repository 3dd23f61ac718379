#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

namespace brindal::portal {

// Why a URI does not name a file that the program may open.
enum class UriRefusal {
    NotLocal,    // another scheme, or a file on another host
    Unreadable,  // not a URI of a file at all: no absolute path, a bad escape, a query
    UnsafeName,  // a NUL in the path, or a "/" that was escaped inside one name
};

// The file a `file:` URI names on this computer: its host empty or "localhost", its path
// unescaped to the exact bytes the file system holds, or why it is refused.
std::variant<std::filesystem::path, UriRefusal> LocalFileFromUri(std::string_view uri);

}  // namespace brindal::portal
