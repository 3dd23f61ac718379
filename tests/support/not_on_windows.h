#pragma once

// Why a case is not run on Windows, where it would need what a test there cannot count on; such
// cases still run on Linux.

namespace brindal::testing {

inline constexpr char kNoLinksOnWindows[] =
    "Needs symbolic links: making one on Windows takes a privilege most accounts lack, and Wine "
    "makes none.";

inline constexpr char kNoOtherUserOnWindows[] =
    "Needs a user whom file permissions stop: a Windows test has no second account to become, and "
    "Wine keeps no permissions.";

}  // namespace brindal::testing
