/*
 * Decides which environment variables give the stream its name, icon and role in libpulse, and
 * sets them. NameTheStream passes a lookup over the process environment to
 * StreamIdentityVariables, which reads the user's two lists through ParsePropertyList, weighs them
 * against kStreamIdentity and returns name and value pairs for AddVariable to store. The deciding
 * part reaches the environment only through that lookup, and the whole result is ready before the
 * first variable is set.
 */
#include "playback/stream_identity.h"

#include <cctype>
#include <cstdlib>

#include "encoding/hex_digit.h"

namespace brindal::playback {
namespace {

// How a mixer names the stream: the program, as its icon the id of its desktop file, and the
// kind of sound it plays.
constexpr std::pair<const char*, const char*> kStreamIdentity[] = {
    {"application.name", "Brindal"},
    {"application.icon_name", "org.brindal.Brindal"},
    {"media.role", "music"},
};

// The cast is needed because std::isspace is undefined for a negative char, which a byte of 0x80
// or above is where char is signed.
bool Blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool AsciiKey(std::string_view key) {
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return !key.empty();
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParsePropertyList(std::string_view text) {
    std::map<std::string, std::string> properties;
    std::size_t at = 0;
    const auto end = [&] { return at >= text.size(); };
    const auto skip_blanks = [&] {
        while (!end() && Blank(text[at])) {
            ++at;
        }
    };
    for (;;) {
        skip_blanks();
        if (end()) {
            return properties;
        }
        if (text[at] == '=') {
            return std::nullopt;
        }
        const std::size_t key_begin = at;
        while (!end() && text[at] != '=' && !Blank(text[at])) {
            ++at;
        }
        const std::string key(text.substr(key_begin, at - key_begin));
        skip_blanks();
        // Blanks may stand before the '=' too, so "a = 1" sets a to 1, but "a b=1" is refused
        // because b stands where the '=' must be.
        if (end() || text[at] != '=') {
            return std::nullopt;
        }
        ++at;
        skip_blanks();
        // Text that ends after the '=' is refused. Blanks were skipped first, so "a= b=1" sets a
        // to "b=1".
        if (end() || !AsciiKey(key)) {
            return std::nullopt;
        }
        std::string value;
        if (text.substr(at, 4) == "hex:") {
            at += 4;
            std::string digits;
            while (!end() && !Blank(text[at])) {
                if (!encoding::HexValue(text[at])) {
                    return std::nullopt;
                }
                digits += text[at++];
            }
            if (digits.size() % 2 != 0) {
                return std::nullopt;
            }
            // "hex:414200" gives the bytes 65 (4 * 16 + 1), 66 and 0, and "AB" once the zero is
            // dropped. Every digit was checked above, so HexValue can be dereferenced here.
            for (std::size_t i = 0; i < digits.size(); i += 2) {
                value += static_cast<char>(*encoding::HexValue(digits[i]) * 16 +
                                           *encoding::HexValue(digits[i + 1]));
            }
            // A text stored as bytes ends in its terminating zero.
            if (!value.empty() && value.back() == '\0') {
                value.pop_back();
            }
        } else if (text[at] == '\'' || text[at] == '"') {
            const char quote = text[at++];
            for (;;) {
                if (end()) {
                    return std::nullopt;
                }
                const char c = text[at++];
                if (c == quote) {
                    break;
                }
                if (c == '\\') {
                    if (end()) {
                        return std::nullopt;
                    }
                    // The character after a backslash is taken as it stands: an escaped quote does
                    // not end the value, and \n gives a plain n.
                    value += text[at++];
                } else {
                    value += c;
                }
            }
        } else {
            while (!end() && !Blank(text[at])) {
                value += text[at++];
            }
        }
        properties[key] = value;
    }
}

std::vector<std::pair<std::string, std::string>> StreamIdentityVariables(
    const std::function<std::optional<std::string>(const std::string&)>& variable) {
    const auto list = [&](const char* name) {
        const std::optional<std::string> text = variable(name);
        // A refused list counts as an empty one, as if the user had not set it.
        return text ? ParsePropertyList(*text).value_or(std::map<std::string, std::string>{})
                    : std::map<std::string, std::string>{};
    };
    const auto user_properties = list("PULSE_PROP");
    const auto user_override = list("PULSE_PROP_OVERRIDE");

    std::vector<std::pair<std::string, std::string>> added;
    for (const auto& [key, ours] : kStreamIdentity) {
        const std::string name = std::string("PULSE_PROP_OVERRIDE_") + key;
        if (user_override.count(key) != 0 || variable(name)) {
            continue;  // libpulse applies the user's own
        }
        std::string value = ours;
        // The variable for the single key wins over the same key in the PULSE_PROP list.
        if (const auto own = variable(std::string("PULSE_PROP_") + key)) {
            value = *own;
        } else if (const auto listed = user_properties.find(key); listed != user_properties.end()) {
            value = listed->second;
        }
        added.emplace_back(name, value);
    }
    return added;
}

namespace {

// Adds a variable that is not set yet.
void AddVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // Unlike setenv with a final 0, this call overwrites, so it relies on being given only names
    // found unset.
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 0);
#endif
}

}  // namespace

void NameTheStream() {
    // The value is copied at once, since a later change to the environment may invalidate the
    // pointer from getenv.
    const auto variable = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    for (const auto& [name, value] : StreamIdentityVariables(variable)) {
        AddVariable(name, value);
    }
}

}  // namespace brindal::playback
