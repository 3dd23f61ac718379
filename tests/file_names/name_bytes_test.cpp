// The byte rules of a file name's text: every string of bytes comes back as it was, valid UTF-8
// reads as its characters and every other byte as its own lone surrogate.
#include "file_names/name_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace brindal::file_names {
namespace {

TEST(NameBytesTest, ValidUtf8ReadsAsItsCharactersAndEveryOtherByteAsItsEscape) {
    EXPECT_EQ(NameUnitsFromBytes("caf\xc3\xa9 \xf0\x9f\x8e\xb5"), u"caf\u00e9 \U0001F3B5");
    EXPECT_EQ(NameUnitsFromBytes("caf\xe9\xc3"), u"caf\xdce9\xdcc3");
    // A lone surrogate that is not one of the escapes stands for no byte of a name.
    EXPECT_EQ(BytesFromNameUnits(u"a\xd800z"), "a\xef\xbf\xbdz");
}

TEST(NameBytesTest, EveryPairOfBytesComesBack) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string bytes = {static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(BytesFromNameUnits(NameUnitsFromBytes(bytes)), bytes)
                << first << " " << second;
        }
    }
}

}  // namespace
}  // namespace brindal::file_names
