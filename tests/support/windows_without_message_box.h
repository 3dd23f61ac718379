#pragma once

// Included first in a Windows test. windows.h, which GoogleTest includes, defines MessageBox as
// its function's name, which would rename the window's MessageBox in a test's code but not in
// the library's: it is included here, before anything else, and the name is taken back.
#include <windows.h>
#undef MessageBox
