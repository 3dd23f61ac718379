/*
 * Turns a file URI into a local path, or says why it will not. The scheme is checked first, then
 * the host, and the escapes are decoded last, so that an escaped character is never mistaken for
 * URI syntax. Each failed check returns at once with its own refusal.
 */
#include "file_uri/file_uri.h"

#include <optional>
#include <string>

#include "encoding/hex_digit.h"

namespace brindal::file_uri {

namespace {

// `lowerCase` must already be in lower case, since only `text` is folded, and only its ASCII
// letters.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::variant<std::filesystem::path, UriRefusal> LocalFileFromUri(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return UriRefusal::Unreadable;
    }
    if (!EqualsIgnoringCase(uri.substr(0, colon), "file")) {
        return UriRefusal::NotLocal;
    }
    std::string_view rest = uri.substr(colon + 1);
    // A chooser escapes "?" and "#" in a name; bare, they would begin a query or a fragment,
    // which no file has.
    if (rest.find_first_of("?#") != std::string_view::npos) {
        return UriRefusal::Unreadable;
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        // With no slash, `slash` is npos and the host is all that remains, so a foreign host is
        // reported as NotLocal before the missing path is noticed.
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsIgnoringCase(host, "localhost")) {
            return UriRefusal::NotLocal;
        }
        if (slash == std::string_view::npos) {
            return UriRefusal::Unreadable;
        }
        // The slash itself stays, as the path's root.
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) {
        return UriRefusal::Unreadable;
    }

    std::string bytes;
    bytes.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A bare NUL is refused just as an escaped one is below.
        if (rest[i] == '\0') {
            return UriRefusal::UnsafeName;
        }
        if (rest[i] != '%') {
            bytes += rest[i];
            continue;
        }
        // Both digits must exist before they are read: in "/a%4" the index `i` is 2 and the size
        // 4, so it is refused.
        if (i + 2 >= rest.size()) {
            return UriRefusal::Unreadable;
        }
        const std::optional<int> high = encoding::HexValue(rest[i + 1]);
        const std::optional<int> low = encoding::HexValue(rest[i + 2]);
        if (!high || !low) {
            return UriRefusal::Unreadable;
        }
        // "%C3" gives 12 * 16 + 3 = 195. Bytes are not checked as UTF-8, so any name but those
        // refused below can be expressed.
        const char byte = static_cast<char>(*high * 16 + *low);
        // The path would end at a NUL, or take a "/" inside a name for a folder's end: another
        // file than the one chosen.
        if (byte == '\0' || byte == '/') {
            return UriRefusal::UnsafeName;
        }
        bytes += byte;
        // Skips the two digits; the loop's step skips the '%'.
        i += 2;
    }
    return std::filesystem::path(std::move(bytes));
}

}  // namespace brindal::file_uri
