// File names cross between bytes and Qt's text without losing a byte, also where Qt itself
// would; and a name Qt's dialog reports with U+FFFD finds the file it stands for.
#include "file_names/qt/paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "tests/support/qstring_printer.h"

namespace brindal::file_names {
namespace {

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(PathsTest, EveryNameKeepsItsBytesAndValidUtf8ReadsAsQtReadsIt) {
    struct Case {
        const char* what;
        std::string bytes;
        bool validUtf8;
    };
    const std::vector<Case> cases = {
        {"plain", "/music/song.mid", true},
        {"two, three and four bytes", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5.mid", true},
        {"a Latin-1 letter", "/old/caf\xe9.mid", false},
        {"a lead byte cut short at the end", "song\xc3", false},
        {"a stray continuation byte", "a\x80z", false},
        {"an overlong slash", "a\xc0\xafz", false},
        {"an encoded surrogate", "a\xed\xa0\x80z", false},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80z", false},
        {"bytes never in UTF-8", "\xfe\xff", false},
        {"the bytes of U+FFFD itself", "a\xef\xbf\xbdz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = NameFromBytes(Bytes(c.bytes));
        EXPECT_EQ(BytesFromName(name), Bytes(c.bytes));
        EXPECT_EQ(ToPath(name).native(), c.bytes);
        if (c.validUtf8) {
            EXPECT_EQ(name, QString::fromUtf8(Bytes(c.bytes)));
        }
    }
}

TEST(PathsTest, QtsOwnConversionLosesWhatThisOneKeeps) {
    // The reason for the names above: Qt's own conversion turns the byte into U+FFFD for good.
    const QByteArray old("caf\xe9.mid");
    EXPECT_NE(QFile::encodeName(QFile::decodeName(old)), old);
    EXPECT_EQ(BytesFromName(NameFromBytes(old)), old);
}

}  // namespace
}  // namespace brindal::file_names
