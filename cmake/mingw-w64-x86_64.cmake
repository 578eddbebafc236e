# Cross-builds the 64-bit Windows module on Debian with MinGW-w64 (posix threads, for std::thread
# and std::mutex). The test programs run under Wine, and the build-time generators too unless the
# tree takes the build machine's (VF_HOST_TOOLS, cmake/HostTools.cmake).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DVF_WINDOWS_DEPS=<prefix made by scripts/windows-deps>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VF_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VF_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VF_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VF_MINGW_TRIPLE}-windres)

# The statically built libsodium, libpng and libjpeg (scripts/windows-deps) beside MinGW's own root.
set(VF_WINDOWS_DEPS "" CACHE PATH "Prefix holding the Windows builds of libsodium, libpng and libjpeg")
set(CMAKE_FIND_ROOT_PATH /usr/${VF_MINGW_TRIPLE} ${VF_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Debian's JUCE package (with its prebuilt juceaide, which runs on the build machine) lives in the
# build machine's root; everything else comes from the Windows roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
if(NOT JUCE_DIR)
    file(GLOB VF_JUCE_CONFIG_DIRS /usr/lib/*/cmake/JUCE-7.0.5)
    list(GET VF_JUCE_CONFIG_DIRS 0 VF_JUCE_CONFIG_DIR)
    set(JUCE_DIR "${VF_JUCE_CONFIG_DIR}" CACHE PATH "Debian's JUCE CMake package")
endif()

# pkg-config sees the Windows libraries only (read by the project before its pkg-config look-ups:
# the environment set here does not last into a first configure's project scope).
set(VF_PKG_CONFIG_LIBDIR "${VF_WINDOWS_DEPS}/lib/pkgconfig:/usr/${VF_MINGW_TRIPLE}/lib/pkgconfig")
set(ZLIB_USE_STATIC_LIBS ON)

# Nothing but DLLs that come with Windows is imported: the C++ runtime, libgcc and winpthreads are
# linked in; the C library is Windows' own msvcrt.dll, as for every MinGW-w64 module.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here (the tests under CTest; the wavetable and pack generators at build time) run
# under 64-bit Wine in a prefix of the build tree's own, never the user's, and without a display.
find_program(VF_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VF_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
            WINEDLLOVERRIDES=mscoree,mshtml= ${VF_WINE64})
endif()
