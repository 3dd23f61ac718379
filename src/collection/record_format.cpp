/*
 * Turns a finished Record into output text in one of three forms: marked-up text, raw escaped
 * lines, or one JSON object. Each writer appends to the caller's string, so the records of many
 * files can gather in one buffer. The text and raw forms share one template and differ only in how
 * a listed line is shown. The JSON is put together by hand, piece by piece, and text taken from a
 * file reaches it through AppendJsonString. The code keeps no state between calls, but it reads
 * the record's lines through a pointer that must still be valid.
 */
#include "collection/record_format.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "collection/json_text.h"
#include "listing/display_text.h"
#include "scanner/key_table.h"

namespace brindal::collection {
namespace {

// The largest 64-bit value has 20 digits, so the conversion always fits and its error code needs
// no check.
void AppendNumber(std::string& out, std::uint64_t n) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void AppendSigned(std::string& out, long long n) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// Shortest text that reads back as the same double.
void AppendReal(std::string& out, double x) {
    // The value must be finite: to_chars writes infinity and NaN as words, which are not JSON
    // numbers.
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
}

// The comma comes first, so this suits only a member that follows another. The key goes out
// unescaped.
void AppendKey(std::string& out, std::string_view key) {
    out += ",\"";
    out += key;
    out += "\":";
}

std::string_view KindName(scanner::EventKind kind) {
    switch (kind) {
        case scanner::EventKind::Title:
            return "title";
        case scanner::EventKind::OtherText:
            return "other_text";
        case scanner::EventKind::Instrument:
            return "instrument";
        case scanner::EventKind::Text:
            return "text";
        case scanner::EventKind::Tempo:
            return "tempo";
        case scanner::EventKind::TimeSignature:
            return "time_signature";
        case scanner::EventKind::KeySignature:
            break;
    }
    return "key_signature";
}

// "C major", "F# minor"; nothing for a signature no key has.
std::string KeyName(const scanner::MetaEvent& event) {
    std::string name = scanner::KeyOfTune(scanner::SignatureText(event.sharps), event.mode);
    if (name.starts_with("sf=")) {
        return {};
    }
    // The table pads one-letter names to two characters.
    if (name[1] == ' ') {
        name.erase(1, 1);
    }
    // "Major" and "Minor" are both five letters, so this finds the capital in either: in "C
    // Major", 7 - 5 gives index 2, and 'M' becomes 'm'.
    const std::size_t mode = name.size() - std::string_view("Major").size();
    name[mode] = static_cast<char>(name[mode] - 'A' + 'a');
    return name;
}

// The text as a JSON string, read as the list reads it: shown with its marks, or decoded.
template <typename Read>
void AppendRead(std::string& out, std::string_view text, Read read) {
    // Text that shows as stored skips the conversion. The caller picks `read` for the rest:
    // DisplayText for lines, DecodedText for event text.
    if (listing::ShowsAsStored(text)) {
        AppendJsonString(out, text);
    } else {
        AppendJsonString(out, read(text));
    }
}

void AppendEvent(std::string& out, const ListedEvent& listed) {
    const scanner::MetaEvent& event = listed.values;
    out += "{\"kind\":\"";
    out += KindName(event.kind);
    out += '"';
    switch (event.kind) {
        case scanner::EventKind::Tempo:
            out += ",\"microseconds\":";
            AppendNumber(out, event.tempo);
            out += ",\"bpm\":";
            // Dividing by zero would give infinity, so a zero tempo has a null bpm. A tempo of
            // 500000 gives 120.
            if (event.tempo == 0) {
                out += "null";
            } else {
                AppendReal(out, 60'000'000.0 / event.tempo);
            }
            break;
        case scanner::EventKind::TimeSignature:
            out += ",\"numerator\":";
            AppendNumber(out, event.numerator);
            out += ",\"denominator\":";
            // Shifting a 64-bit one by 64 or more is undefined, so such a power gives null and is
            // still reported below. A power of 3 gives 8.
            if (event.denominatorPower < std::numeric_limits<std::uint64_t>::digits) {
                AppendNumber(out, std::uint64_t{1} << event.denominatorPower);
            } else {
                out += "null";
            }
            out += ",\"denominator_power\":";
            AppendNumber(out, event.denominatorPower);
            break;
        case scanner::EventKind::KeySignature: {
            out += ",\"sharps\":";
            AppendSigned(out, event.sharps);
            out += ",\"mode\":";
            out += event.mode == 0 ? "\"major\"" : "\"minor\"";
            out += ",\"key\":";
            const std::string key = KeyName(event);
            if (key.empty()) {
                out += "null";
            } else {
                AppendJsonString(out, key);
            }
            break;
        }
        // The four text kinds share this form. The text comes from `listed.text`, since the lister
        // empties the view inside the event.
        default:
            out += ",\"type\":";
            AppendNumber(out, event.type);
            if (event.kind == scanner::EventKind::Instrument) {
                out += ",\"number\":";
                AppendSigned(out, event.instrument);
            }
            out += ",\"text\":";
            AppendRead(out, listed.text, listing::DecodedText);
            break;
    }
    out += '}';
}

void AppendName(std::string& out, const std::string& name) {
    if (listing::ShowsAsStored(name)) {
        AppendJsonString(out, name);
        return;
    }
    const std::string decoded = listing::DecodedText(name);
    AppendJsonString(out, decoded);
    // A name that is not UTF-8 is read as the list reads a text; its bytes are given as well.
    if (decoded != name) {
        out += ",\"name_hex\":";
        out += '"';
        AppendHex(out, name);
        out += '"';
    }
}

// `shown` applies to the listed lines only; the name and the failure go through DisplayText in
// both forms. A listing that failed partway prints its lines first and then the reason.
template <typename Shown>
void AppendLines(std::string& out, const Record& record, Shown shown) {
    out += "==> ";
    out += listing::DisplayText(record.name);
    out += " <==\n";
    if (record.listed) {
        for (const auto line : record.lines->Lines()) {
            out += shown(line);
            out += '\n';
        }
    }
    if (!record.failure.empty()) {
        out += record.cut ? "Cut: " : "Error: ";
        out += listing::DisplayText(record.failure);
        out += '\n';
    }
    out += '\n';
}

}  // namespace

void AppendText(std::string& out, const Record& record) {
    AppendLines(out, record, listing::DisplayText);
}

void AppendRaw(std::string& out, const Record& record) {
    AppendLines(out, record, EscapedLine);
}

void AppendJson(std::string& out, const Record& record) {
    out += "{\"index\":";
    AppendNumber(out, record.index);
    out += ",\"name\":";
    AppendName(out, record.name);
    if (record.listed) {
        out += ",\"format\":";
        AppendSigned(out, record.format);
        out += ",\"tracks\":";
        AppendNumber(out, record.tracks);
        out += ",\"division\":";
        AppendNumber(out, record.division);
        out += ",\"seconds\":";
        // Without a timing, `damaged` is null rather than false, as nothing was learned about it.
        if (record.seconds) {
            AppendReal(out, *record.seconds);
            out += ",\"damaged\":";
            out += record.damaged ? "true" : "false";
        } else {
            out += "null";
            out += ",\"damaged\":";
            out += "null";
        }
        out += ",\"lines\":";
        out += '[';
        bool first = true;
        for (const auto line : record.lines->Lines()) {
            if (!first) {
                out += ',';
            }
            first = false;
            AppendRead(out, line, listing::DisplayText);
        }
        out += ']';
        out += ",\"events\":";
        out += '[';
        // The flag is set again because the events are a second array with its own commas.
        first = true;
        for (const auto& event : record.events) {
            if (!first) {
                out += ',';
            }
            first = false;
            AppendEvent(out, event);
        }
        out += ']';
    }
    if (!record.failure.empty()) {
        AppendKey(out, record.cut ? "cut" : "error");
        AppendJsonString(out, record.failure);
    }
    // Line breaks inside strings are escaped, so this is the record's only newline.
    out += "}\n";
}

std::string EscapedLine(std::string_view line) {
    std::string out;
    for (const char c : line) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as more than two
        // hex digits.
        const auto byte = static_cast<unsigned char>(c);
        // Doubling keeps a literal \x09 in the text distinct from an escaped tab.
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte <= 0x7E) {
            out += c;
        } else {
            // Room for the backslash, the x, two digits and the terminator.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace brindal::collection
