// Property lists read as libpulse reads them. What the mixer then shows is checked on real
// servers, in sound_server_test.cpp.
#include "playback/stream_identity.h"

#include <gtest/gtest.h>

namespace brindal::playback {
namespace {

using Properties = std::map<std::string, std::string>;

TEST(ParsePropertyList, ReadsEachFormOfValueAndRefusesABrokenListWhole) {
    struct Case {
        const char* text;
        std::optional<Properties> expected;
    };
    const Case cases[] = {
        {"", Properties{}},
        {"  a=1\tb = 2 ", Properties{{"a", "1"}, {"b", "2"}}},
        {"media.title='about application.name'",
         Properties{{"media.title", "about application.name"}}},
        {R"(a="say \"hi\"" b='it\'s')", Properties{{"a", R"(say "hi")"}, {"b", "it's"}}},
        {"a=hex:4D696E6500", Properties{{"a", "Mine"}}},
        {"a=1 a=2", Properties{{"a", "2"}}},
        // libpulse drops each of these whole.
        {"application.name='Mine", std::nullopt},
        {"a=1 b", std::nullopt},
        {"=1", std::nullopt},
        {"a=", std::nullopt},
        {"a=hex:4D6", std::nullopt},
        {"a=hex:zz", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePropertyList(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace brindal::playback
