# Cross-compiles for 64-bit Windows with Debian's mingw-w64 toolchain, in its
# POSIX-threads flavour (std::thread and std::mutex need it). Used for the
# trimmed Qt, for GoogleTest and for Tegami itself: scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TEGAMI_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TEGAMI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEGAMI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TEGAMI_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the Windows side only: the
# toolchain's own folder and whatever -DCMAKE_FIND_ROOT_PATH adds (the trimmed
# Qt, GoogleTest). Programs run here.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TEGAMI_MINGW_TRIPLET})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
