/*
 * Checks which URI strings name a file of this computer and which refusal the others get. Each
 * row's URI goes to LocalFileFromUri, and the result must equal the path or the kind of refusal in
 * that row. Path and refusal share one variant, so a single comparison covers both outcomes.
 */
#include "portal/file_uri.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace brindal::portal {
namespace {

using Result = std::variant<std::filesystem::path, UriRefusal>;

Result File(const std::string& bytes) {
    return std::filesystem::path(bytes);
}

// The URI is a C string and so ends at its first NUL; a raw NUL inside one needs the separate
// check after the table.
struct UriCase {
    const char* uri;
    Result expected;
};

TEST(LocalFileFromUriTest, TakesOnlyAFileOfThisComputerAsItsExactBytes) {
    const UriCase cases[] = {
        {"file:///tmp/a.mid", File("/tmp/a.mid")},
        {"FILE:///tmp/a.mid", File("/tmp/a.mid")},
        {"file://localhost/tmp/a.mid", File("/tmp/a.mid")},
        {"file://LocalHost/tmp/a.mid", File("/tmp/a.mid")},
        {"file:/tmp/a.mid", File("/tmp/a.mid")},
        // Every escape is one byte, in either case of its digits, whether or not it is UTF-8.
        {"file:///tmp/%e9t%C3%A9%20x.mid", File("/tmp/\xe9t\xc3\xa9 x.mid")},
        {"file:///tmp/%25.mid", File("/tmp/%.mid")},
        {"file:///tmp/%3F%23.mid", File("/tmp/?#.mid")},
        {"file:///tmp/x.mid%00.txt", UriRefusal::UnsafeName},
        {"file:///tmp/a%2Fb.mid", UriRefusal::UnsafeName},
        {"file:///tmp/a%2fb.mid", UriRefusal::UnsafeName},
        {"file://otherhost/tmp/a.mid", UriRefusal::NotLocal},
        {"sftp://host/a.mid", UriRefusal::NotLocal},
        {"smb://host/share/a.mid", UriRefusal::NotLocal},
        {"http://localhost/a.mid", UriRefusal::NotLocal},
        {"file:///tmp/a.mid?x=1", UriRefusal::Unreadable},
        {"file:///tmp/a.mid#x", UriRefusal::Unreadable},
        {"file:///tmp/a%2", UriRefusal::Unreadable},
        {"file:///tmp/a%zz.mid", UriRefusal::Unreadable},
        {"file://localhost", UriRefusal::Unreadable},
        {"file:tmp/a.mid", UriRefusal::Unreadable},
        {"/tmp/a.mid", UriRefusal::Unreadable},
        {"", UriRefusal::Unreadable},
    };
    for (const UriCase& c : cases) {
        EXPECT_EQ(LocalFileFromUri(c.uri), c.expected) << c.uri;
    }
    // The explicit length carries the bytes after the raw NUL into the string; built from the bare
    // literal, it would end at "a" and read as an ordinary path.
    EXPECT_EQ(LocalFileFromUri(std::string("file:///tmp/a\0b.mid", 20)),
              Result(UriRefusal::UnsafeName));
}

}  // namespace
}  // namespace brindal::portal
