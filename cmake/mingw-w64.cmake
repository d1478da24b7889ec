# Cross-building the Windows plugin on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix flavour is the one whose libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW sysroot only: the host's /usr/include holds glibc's
# headers, which must never reach this compiler. Header-only libraries of the host are offered
# through a folder of links instead (cmake/CrossHeaders.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Fully static, so the executable imports nothing beyond Windows' own DLLs: without -static the
# winpthread and libstdc++ DLLs would have to travel with it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests of the cross build run their programs under Wine; run-under-wine.sh provides the prefix
# and the display.
find_program(WINE64_PROGRAM wine64 PATHS /usr/lib/wine)
if(WINE64_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE64_PROGRAM})
endif()
