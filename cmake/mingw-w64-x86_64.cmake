# Builds for 64-bit Windows with Debian's mingw-w64 cross compiler (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build/windows -G Ninja -DBRINDAL_CORE_ONLY=ON \
#         --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=wine
# and the whole program as scripts/package-windows.sh does.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
# The posix flavour has std::thread and std::mutex; the win32 flavour lacks them.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# The whole program's libraries, built for Windows by scripts/windows-deps.sh, are found in the
# folder given as BRINDAL_WINDOWS_DEPS, before Debian's own for mingw-w64.
set(CMAKE_FIND_ROOT_PATH ${BRINDAL_WINDOWS_DEPS} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# In a core build the compiler's own runtime (libstdc++, libgcc, winpthread) is linked into each
# program, so that a test runs with no DLL of the compiler beside it. The whole program shares
# one runtime with Qt, which links its DLLs.
if(BRINDAL_CORE_ONLY)
    set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
    set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
    set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
endif()
