/*
 * Converts file names between the file system's form and QString. Outside Windows a name is bytes
 * that need not be UTF-8, so NameFromBytes turns each byte it cannot decode into a lone low
 * surrogate, and BytesFromName turns that back into the byte. ToPath and NameFromPath wrap the two
 * for std::filesystem, while on Windows they pass the UTF-16 through.
 */
#include "window/paths.h"

namespace brindal::window {

namespace {

// Added to an undecodable byte, which is 0x80 or more, so escapes run from 0xDC80 to 0xDCFF: byte
// 0xFF becomes 0xDCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at `at`, and its code point; 0 when the bytes
// there are none (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF or
// cut short).
int WellFormedSequence(const QByteArray& bytes, qsizetype at, char32_t& code) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // encode a surrogate, which could be mistaken for an escape.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Must precede the loop, which reads the continuation bytes without checking the end.
    if (at + length > bytes.size()) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        // Only the second byte has the narrower range.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

// Does not check for surrogates; BytesFromName sorts them out beforehand.
void AppendUtf8(QByteArray& bytes, char32_t code) {
    if (code < 0x80) {
        bytes.append(static_cast<char>(code));
    } else if (code < 0x800) {
        bytes.append(static_cast<char>(0xC0 | (code >> 6)));
        bytes.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        bytes.append(static_cast<char>(0xE0 | (code >> 12)));
        bytes.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        bytes.append(static_cast<char>(0xF0 | (code >> 18)));
        bytes.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

QString NameFromBytes(const QByteArray& bytes) {
    QString name;
    // Enough for the whole name, as no sequence yields more UTF-16 units than it has bytes.
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = WellFormedSequence(bytes, at, code);
        if (length == 0) {
            name.append(
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]))));
            // Moves on by one byte only, so valid text after a broken sequence survives: E2 82 41
            // gives 0xDCE2, 0xDC82 and "A".
            ++at;
            continue;
        }
        const char32_t one[] = {code};
        name.append(QString::fromUcs4(one, 1));
        at += length;
    }
    return name;
}

QByteArray BytesFromName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at].unicode();
        // Pairs are tested before escapes because a pair's second half can lie in the escape
        // range: U+1F480 is D83D DC80, and its DC80 must not become byte 0x80.
        if (QChar::isHighSurrogate(unit) && at + 1 < name.size() &&
            QChar::isLowSurrogate(name[at + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name[at + 1].unicode()));
            ++at;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            // No name from the file system holds any other lone surrogate.
            AppendUtf8(bytes, kReplacement);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::filesystem::path ToPath(const QString& name) {
#ifdef _WIN32
    // Windows names files in UTF-16, which a path holds as it is.
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(BytesFromName(name).toStdString());
#endif
}

QString NameFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    const std::string& bytes = path.native();
    return NameFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

}  // namespace brindal::window
