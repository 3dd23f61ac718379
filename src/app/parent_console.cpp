/*
 * Attaches to the parent's console at most once, and reopens on it just the standard streams that
 * led nowhere.
 */
#include "app/parent_console.h"

#include <windows.h>

#include <cstdio>

namespace brindal::app {
namespace {

bool GoesNowhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void PrintToParentConsole() {
    static bool tried = false;
    if (tried) {
        return;
    }
    // Set before the attempt, so that a failed attach is not repeated.
    tried = true;
    // Both are asked before attaching, which can itself change the standard handles.
    const bool output = GoesNowhere(STD_OUTPUT_HANDLE);
    const bool error = GoesNowhere(STD_ERROR_HANDLE);
    if ((!output && !error) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (output) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (error) {
        std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace brindal::app
