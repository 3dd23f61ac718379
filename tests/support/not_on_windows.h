#pragma once

// Why a case is not run on Windows, where it would need what a test there cannot count on; such
// cases still run on Linux.

namespace brindal::testing {

inline constexpr char kNoLinksOnWindows[] =
    "Needs symbolic links: on Windows making one takes a privilege most accounts lack, and neither "
    "Wine nor the mingw-w64 standard library makes them.";

inline constexpr char kNoOtherUserOnWindows[] =
    "Needs a user whom file permissions stop: a Windows test has no second account to become, and "
    "Wine has no permissions but read-only.";

inline constexpr char kNoByteNamesOnWindows[] =
    "Needs a file name that is not valid UTF-8: Windows names files in UTF-16, which any name "
    "Qt shows holds exactly.";

}  // namespace brindal::testing
