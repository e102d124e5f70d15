#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks
# need (only those missing), unpacks the listing parser's source (gumbo, the
# version the Windows build links, from Debian's source package) into
# deps/gumbo, where the CMake build compiles it, then configures and builds
# into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config ccache
  qtbase5-dev qtbase5-dev-tools libqt5svg5 libqt5sql5-sqlite
  libcurl4-openssl-dev libzip-dev libpacparser-dev
  libproxy-dev libproxy1-plugin-gsettings libproxy1-plugin-kconfig libproxy1-plugin-webkit
  libgtest-dev libbenchmark-dev libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev
  zip unzip xz-utils python3 time
  # The writers of the workbook fixtures (tests/xlsx/fixtures/make_fixtures.py).
  python3-openpyxl python3-xlsxwriter
  # The walks' virtual display (xvfb-run needs xauth, which xvfb only
  # recommends) and their driver.
  xvfb xauth libx11-dev xdotool
  # Fonts, through fontconfig: Carlito stands in for Calibri, the windows'
  # face; DejaVu is the sans-serif and fixed face of the rest of the text,
  # and the face Wine draws every text with (scripts/windows-check.sh,
  # scripts/windows-e2e.sh).
  fonts-crosextra-carlito fonts-dejavu-core
  # The installation test checks the desktop entry with desktop-file-validate.
  desktop-file-utils
  # The sanitized builds and the fuzzer: clang with its sanitizer runtimes
  # and libFuzzer, and llvm-symbolizer for readable reports.
  clang libclang-rt-14-dev llvm
  # A throw-away Kerberos realm for the proxy tests' Negotiate exchange.
  krb5-kdc krb5-admin-server krb5-user libkrb5-dev
)

# scripts/windows-check.sh: the mingw-w64 cross compiler and Wine. wine64
# alone runs 64-bit programs, so no i386 architecture is needed; the desktop
# extras that Wine recommends (sound, video, GL) are left out.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
updated=
# install_missing [apt-get option...] -- package...
install_missing() {
  local options=() missing=() p
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || $SUDO apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${options[@]}" "${missing[@]}"
}
install_missing -- "${PACKAGES[@]}"
install_missing --no-install-recommends -- "${WINDOWS_PACKAGES[@]}"

# gumbo's source: downloaded once into the user's cache, unpacked again
# when its version changes.
SRC=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune/src
source scripts/debian-source.sh
if [ "$(cat deps/gumbo/.version 2>/dev/null)" != "$GUMBO_VERSION" ]; then
  add_source_entries gumbo-parser trixie
  fetch gumbo-parser "$GUMBO_VERSION" "$GUMBO_ORIG"
  unpack gumbo-parser "$GUMBO_VERSION" deps/gumbo "$GUMBO_ORIG"
  echo "$GUMBO_VERSION" >deps/gumbo/.version
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
