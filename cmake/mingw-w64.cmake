# Cross-compiling for 64-bit Windows with mingw-w64 (posix threads, as the
# Qt that scripts/windows-build.sh builds). KESTRUNE_WIN_PREFIXES (from the
# environment or the command line) lists the folders of the libraries built
# for Windows: Qt, libcurl, libzip, gumbo, pacparser.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(NOT KESTRUNE_WIN_PREFIXES AND DEFINED ENV{KESTRUNE_WIN_PREFIXES})
  set(KESTRUNE_WIN_PREFIXES "$ENV{KESTRUNE_WIN_PREFIXES}")
endif()
string(REPLACE ":" ";" KESTRUNE_WIN_PREFIXES "${KESTRUNE_WIN_PREFIXES}")
# try_compile runs this file again in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTRUNE_WIN_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${KESTRUNE_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the Windows libraries' files only, never the Linux ones.
set(pc_dirs /usr/${triple}/lib/pkgconfig)
foreach(p IN LISTS KESTRUNE_WIN_PREFIXES)
  list(APPEND pc_dirs ${p}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" pc_dirs "${pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
