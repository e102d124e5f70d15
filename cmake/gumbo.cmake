# gumbo, the listing parser: the same version on every platform. The Windows
# build links the static library that scripts/windows-build.sh makes; every
# other build compiles the sources that scripts/setup.sh unpacks into
# deps/gumbo, with the build's own flags (the sanitized and fuzzing builds
# instrument the parser too). Either way the target is PkgConfig::GUMBO.
set(KESTRUNE_GUMBO_VERSION 0.13.0)
if(WIN32)
  pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo=${KESTRUNE_GUMBO_VERSION})
  return()
endif()
set(KESTRUNE_GUMBO_SOURCE ${CMAKE_SOURCE_DIR}/deps/gumbo CACHE PATH "gumbo's source tree")
set(configure_ac ${KESTRUNE_GUMBO_SOURCE}/configure.ac)
if(EXISTS ${configure_ac})
  file(STRINGS ${configure_ac} init REGEX "^AC_INIT")
endif()
if(NOT init MATCHES "\\[${KESTRUNE_GUMBO_VERSION}\\]")
  message(FATAL_ERROR "gumbo ${KESTRUNE_GUMBO_VERSION}'s source is not in ${KESTRUNE_GUMBO_SOURCE}: run scripts/setup.sh")
endif()
file(GLOB gumbo_sources ${KESTRUNE_GUMBO_SOURCE}/src/*.c)
add_library(kgumbo STATIC ${gumbo_sources})
set_target_properties(kgumbo PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
target_compile_options(kgumbo PRIVATE -w ${sanitize})
# The sanitized and fuzzing builds keep gumbo's own assertions, as Debian's
# library does: a broken invariant of the parser stops there, by name.
if(KESTRUNE_SANITIZE OR KESTRUNE_FUZZ)
  target_compile_options(kgumbo PRIVATE -UNDEBUG)
endif()
target_include_directories(kgumbo SYSTEM PUBLIC ${KESTRUNE_GUMBO_SOURCE}/src)
add_library(PkgConfig::GUMBO ALIAS kgumbo)
