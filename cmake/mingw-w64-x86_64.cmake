# Cross-compiles for 64-bit Windows with Debian's mingw-w64.
#
# The -posix compilers, because GCC 12's default win32-threads variant has no std::thread.
# Libraries are looked up only in the MinGW sysroot and in PULLEY_WINDOWS_DEPS (where
# scripts/build-sdl-windows installs SDL2 and SDL2_image), never in the host's /usr, so the
# Linux SDL can never be picked up by mistake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PULLEY_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PULLEY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PULLEY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PULLEY_MINGW_TRIPLE}-windres)

if(NOT PULLEY_WINDOWS_DEPS)
  get_filename_component(PULLEY_WINDOWS_DEPS
    "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps/prefix" ABSOLUTE)
endif()
# try_compile projects run this file again without our cache; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PULLEY_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${PULLEY_MINGW_TRIPLE} ${PULLEY_WINDOWS_DEPS})
# Build tools (windres, wine) come from the host; libraries, headers and packages only from
# the roots above.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would answer with the host's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${PULLEY_WINDOWS_DEPS}/lib/pkgconfig")
