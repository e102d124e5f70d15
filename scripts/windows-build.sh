#!/usr/bin/env bash
# Builds kestrune.exe for Windows with the mingw-w64 cross compiler, and
# everything it links, from Debian's source packages: SQLite, Qt's qtbase
# (trimmed to what the program uses), libcurl (Schannel, SSPI), libzip,
# gumbo and pacparser; zlib is Debian's libz-mingw-w64-dev. Then packs the
# program with its DLLs and plugins into one zip.
#
#   scripts/windows-build.sh [setup|deps|program|all]     (default: all)
#
# "setup" only installs the packages below and adds the source entries
# (scripts/test.sh does that first, then builds "deps" in the background).
# Each built dependency is kept outside the repository in
# ${KESTRUNE_WIN_CACHE:-/var/cache/kestrune-windows}/<name>-<version>-<hash>
# (~/.cache/kestrune-windows where the user may not write in /var/cache),
# the hash taken over its build options and those of what it builds on, so
# that a second run takes it from there. Sources are downloaded once into
# the cache's src/ folder with `apt-get source` from Debian's deb-src entries
# (bookworm, and trixie for pacparser and gumbo), which are added when the
# machine has none. Each source is pinned; when Debian no longer serves the
# pinned revision (a security update replaced it), the newest revision of
# the same upstream version in that suite is taken, and said. The program is
# built in build-win/ and packed as build-win/kestrune-windows-x64.zip.
# One run at a time builds into the cache: a second waits for the lock
# ($CACHE/.lock), then takes what the first built. An entry is complete once
# its .complete is there; one left without it (a stopped build) is built
# again from nothing.
set -Eeuo pipefail
trap 'echo "windows-build: failed (exit $?) at line $LINENO: $BASH_COMMAND"' ERR
cd "$(dirname "$0")/.."
ROOT=$PWD
what=${1:-all}
case $what in
  setup|deps|all|program) ;;
  *) echo "usage: $0 [setup|deps|program|all]" >&2; exit 2 ;;
esac
# The machine's cache folder where this user may write there, else the
# user's own.
CACHE=${KESTRUNE_WIN_CACHE:-/var/cache/kestrune-windows}
if [ -z "${KESTRUNE_WIN_CACHE:-}" ] && { ! mkdir -p "$CACHE" 2>/dev/null || [ ! -w "$CACHE" ]; }; then
  CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune-windows
fi
SRC=$CACHE/src
HOST=x86_64-w64-mingw32
CC=$HOST-gcc-posix
CXX=$HOST-g++-posix
JOBS=${JOBS:-$(nproc)}
NICE=(nice -n 10)
mkdir -p "$SRC"

# Debian packages this build needs (dpkg-dev brings dpkg-source and patch),
# and those of scripts/windows-e2e.sh, beyond the essential ones.
PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev libz-mingw-w64-dev libz-mingw-w64 tcl
  autoconf automake libtool cmake pkg-config python3 zip unzip xz-utils perl make gcc git
  # scripts/windows-e2e.sh: its display (xvfb-run needs xauth, which xvfb only
  # recommends), driver, screenshots, local server and the fonts Wine draws
  # with. Wine's own fonts (fonts-wine, a recommendation) stay out: without
  # them every face, Tahoma and Calibri included, is DejaVu Sans, which the
  # walk's points on the screen were taken with.
  xvfb xauth xdotool x11-apps netpbm fonts-dejavu-core)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "windows-build: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's sources: the deb-src entries (added when the machine has none),
# their download and unpacking, and the pins shared with scripts/setup.sh.
source "$ROOT/scripts/debian-source.sh"
add_source_entries qtbase-opensource-src bookworm pacparser trixie gumbo-parser trixie
[ "$what" = setup ] && exit 0

# The cache's lock, held until the dependencies are there.
exec 9>"$CACHE/.lock"
if ! flock -n 9; then
  echo "windows-build: waiting for another build into $CACHE to end"
  flock 9
fi

# Qt's win32-g++ settings call the compiler by its plain name: it must be the
# posix-threads one, as the program's.
if [ "$(readlink -f "$(command -v $HOST-g++)")" != "$(readlink -f "$(command -v "$CXX")")" ]; then
  echo "windows-build: $HOST-g++ is not $CXX; choose it with update-alternatives --set $HOST-g++ $(command -v "$CXX")" >&2
  exit 1
fi
TOOLCHAIN_ID=$("$CXX" --version | head -1)
times=()
note_time() { times+=("$(printf '%-10s %-22s %s' "$1" "$2" "$3")"); }

# prefix NAME VERSION OPTIONS...: the cache folder for a build with these
# options (and this compiler).
prefix() {
  local name=$1 version=$2
  shift 2
  echo "$CACHE/$name-${version#*:}-$(printf '%s\n' "$TOOLCHAIN_ID" "$@" | sha1sum | cut -c1-10)"
}
# build NAME VERSION PREFIX FUNCTION: runs FUNCTION (which installs into
# PREFIX) unless PREFIX was completed before, and notes the time.
build() {
  local name=$1 version=$2 out=$3 fn=$4 start=$SECONDS
  if [ -e "$out/.complete" ]; then
    note_time "$name" "$version" "cached"
    return 0
  fi
  echo "windows-build: building $name $version into $out"
  rm -rf "$out"
  mkdir -p "$out"
  local log=$CACHE/logs/$(basename "$out").log
  mkdir -p "$CACHE/logs"
  if ! "$fn" "$out" >"$log" 2>&1; then
    echo "windows-build: $name $version failed; the end of $log:" >&2
    tail -40 "$log" >&2
    exit 1
  fi
  touch "$out/.complete"
  note_time "$name" "$version" "built in $((SECONDS - start)) s"
}

# --- SQLite: the amalgamation made by its own build on this machine, then
# compiled as a static library that Qt's SQLite driver takes in.
SQLITE_VERSION=$(served sqlite3 3.40.1-2+deb12u2 bookworm)
SQLITE_FLAGS=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_SECURE_DELETE
  -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_RTREE=1 -DSQLITE_OMIT_LOAD_EXTENSION)
build_sqlite() {
  local out=$1 work=$CACHE/work/sqlite
  unpack sqlite3 "$SQLITE_VERSION" "$work"
  (cd "$work" && ./configure --disable-tcl >/dev/null && "${NICE[@]}" make sqlite3.c sqlite3.h)
  mkdir -p "$out/include" "$out/lib"
  "${NICE[@]}" "$CC" "${SQLITE_FLAGS[@]}" -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  "$HOST-ar" rcs "$out/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$work/src/sqlite3ext.h" "$out/include/" 2>/dev/null || cp "$work/sqlite3.h" "$out/include/"
  rm -rf "$work"
}

# --- Qt's qtbase: Core, Gui, Widgets, Sql with the SQLite driver, the
# qwindows platform plugin and the ICO image plugin (BMP and PNG are
# built into QtGui). Debian's source lacks wintab.h: no tablet events.
QT_VERSION=$(served qtbase-opensource-src 5.15.8+dfsg-11+deb12u3 bookworm)
QT_FLAGS=(-xplatform win32-g++ -device-option CROSS_COMPILE=$HOST- -platform linux-g++
  -release -shared -opensource -confirm-license -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-fontconfig -no-freetype -no-direct2d -no-vulkan
  -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -no-libjpeg -no-gif
  -no-feature-network -no-feature-tabletevent -no-feature-concurrent -no-feature-xml
  -no-feature-testlib -no-feature-printer -no-feature-sql-odbc -no-feature-sql-psql -no-feature-sql-mysql
  -sql-sqlite -system-sqlite
  -no-feature-graphicsview -no-feature-statemachine -no-feature-mdiarea -no-feature-calendarwidget
  -no-feature-datetimeedit -no-feature-lcdnumber -no-feature-dial -no-feature-colordialog
  -no-feature-fontdialog -no-feature-fontcombobox -no-feature-wizard -no-feature-undocommand
  -no-feature-undostack -no-feature-undogroup -no-feature-undoview -no-feature-splashscreen
  -no-feature-keysequenceedit -no-feature-syntaxhighlighter -no-feature-textodfwriter -no-feature-pdf
  -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-movie -no-feature-sessionmanager
  -no-feature-datawidgetmapper -no-feature-commandlinkbutton -no-feature-toolbox -no-feature-columnview
  -no-feature-errormessage -no-feature-style-fusion)
build_qt() {
  local out=$1 src=$CACHE/work/qtbase-src bld=$CACHE/work/qtbase-build
  unpack qtbase-opensource-src "$QT_VERSION" "$src"
  rm -rf "$bld"
  mkdir -p "$bld"
  cd "$bld"
  "$src/configure" -prefix "$out" "${QT_FLAGS[@]}" \
    -I "$SQLITE_PREFIX/include" -L "$SQLITE_PREFIX/lib"
  "${NICE[@]}" make -j"$JOBS"
  make install
  cd "$CACHE"
  rm -rf "$src" "$bld"
}

# --- zlib: Debian's build for mingw-w64 (zlib1.dll goes into the zip).
ZLIB_DIR=/usr/$HOST

# --- libcurl: Schannel for TLS (the system's certificate store), SSPI for
# Negotiate and NTLM with the Windows logon. Debian's patches touch the
# autotools files, hence autoreconf; its last two make the GnuTLS and NSS
# flavours of the library, and are left out.
CURL_VERSION=$(served curl 7.88.1-10+deb12u15 bookworm)
CURL_FLAGS=(--with-schannel --enable-sspi --without-openssl --without-gnutls --without-libpsl
  --without-brotli --without-zstd --without-nghttp2 --without-libidn2 --without-libssh2
  --without-librtmp --disable-ldap --disable-ldaps --disable-rtsp --disable-dict --disable-telnet
  --disable-tftp --disable-pop3 --disable-imap --disable-smtp --disable-gopher --disable-mqtt
  --disable-smb --disable-manual --disable-static --enable-shared --with-zlib=$ZLIB_DIR)
build_curl() {
  local out=$1 work=$CACHE/work/curl
  unpack curl "$CURL_VERSION" "$work" -90_gnutls.patch -99_nss.patch
  cd "$work"
  autoreconf -fi
  ./configure --host=$HOST CC=$CC --prefix="$out" "${CURL_FLAGS[@]}"
  "${NICE[@]}" make -j"$JOBS"
  make install
  cd "$CACHE"
  rm -rf "$work"
}

# --- libzip: a DLL with zlib taken in statically; no other compression,
# Windows' own cryptography for encrypted entries.
LIBZIP_VERSION=$(served libzip 1.7.3-1 bookworm)
LIBZIP_FLAGS=(-DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  -DZLIB_INCLUDE_DIR=$ZLIB_DIR/include -DZLIB_LIBRARY=$ZLIB_DIR/lib/libz.a)
build_libzip() {
  local out=$1 work=$CACHE/work/libzip
  unpack libzip "$LIBZIP_VERSION" "$work"
  cmake -S "$work" -B "$work/build" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$CC \
    -DCMAKE_RC_COMPILER=$HOST-windres -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DCMAKE_FIND_ROOT_PATH=/usr/$HOST -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY "${LIBZIP_FLAGS[@]}"
  "${NICE[@]}" cmake --build "$work/build" -j"$JOBS"
  cmake --install "$work/build"
  rm -rf "$work"
}

# --- gumbo (GUMBO_VERSION, the same as the Linux build's): its upstream
# sources compiled straight into a static library, with a pkg-config file.
GUMBO_FLAGS=(-O2 -std=c99)
build_gumbo() {
  local out=$1 work=$CACHE/work/gumbo f
  unpack gumbo-parser "$GUMBO_VERSION" "$work" "$GUMBO_ORIG"
  mkdir -p "$out/include" "$out/lib/pkgconfig" "$work/obj"
  for f in "$work"/src/*.c; do
    "${NICE[@]}" "$CC" "${GUMBO_FLAGS[@]}" -I"$work/src" -c "$f" -o "$work/obj/$(basename "$f" .c).o"
  done
  "$HOST-ar" rcs "$out/lib/libgumbo.a" "$work"/obj/*.o
  cp "$work/src/gumbo.h" "$work/src/tag_enum.h" "$out/include/"
  printf '%s\n' "prefix=$out" "Name: gumbo" "Description: HTML5 parser" "Version: 0.13.0" \
    "Cflags: -I\${prefix}/include" "Libs: -L\${prefix}/lib -lgumbo" >"$out/lib/pkgconfig/gumbo.pc"
  rm -rf "$work"
}

# --- pacparser with its bundled JavaScript engine, as its Windows makefiles
# build them (same defines and objects), driven from here because those
# makefiles run their helper program and plain ar on the build machine.
PACPARSER_VERSION=$(served pacparser 1.4.5-4 trixie)
PACPARSER_FLAGS=(-O2 -D_IEEE_LIBM -DEXPORT_JS_API -DWIN32 -D_MINGW -D_WINDOWS -DXP_WIN)
build_pacparser() {
  local out=$1 work=$CACHE/work/pacparser js o objects=()
  unpack pacparser "$PACPARSER_VERSION" "$work"
  js=$work/src/spidermonkey/js/src
  gcc -o "$work/jskwgen" "$js/jskwgen.c"
  "$work/jskwgen" >"$js/jsautokw.h"
  for o in $(sed -n 's|^ *\$(JS_SRCDIR)/\([a-z0-9_]*\)\.o.*|\1|p' "$work/src/spidermonkey/Makefile.win32"); do
    "${NICE[@]}" "$CC" -w "${PACPARSER_FLAGS[@]}" -c "$js/$o.c" -o "$js/$o.o"
    objects+=("$js/$o.o")
  done
  "$HOST-ar" rcs "$work/libjs.a" "${objects[@]}"
  "$CC" -O2 -DXP_WIN -DWINVER=0x0501 -DVERSION=${PACPARSER_VERSION%-*} -I"$js" \
    -c "$work/src/pacparser.c" -o "$work/pacparser.o"
  mkdir -p "$out/bin" "$out/lib" "$out/include"
  "$CC" -shared -o "$out/bin/pacparser.dll" -Wl,--out-implib,"$out/lib/libpacparser.dll.a" \
    -Wl,--export-all-symbols "$work/pacparser.o" "$work/libjs.a" -lws2_32
  cp "$work/src/pacparser.h" "$out/include/"
  rm -rf "$work"
}

# Every source is checked first, so that a missing one is named before
# anything is built.
fetch sqlite3 "$SQLITE_VERSION"
fetch qtbase-opensource-src "$QT_VERSION"
fetch curl "$CURL_VERSION"
fetch libzip "$LIBZIP_VERSION"
fetch gumbo-parser "$GUMBO_VERSION" "$GUMBO_ORIG"
fetch pacparser "$PACPARSER_VERSION"

SQLITE_PREFIX=$(prefix sqlite "$SQLITE_VERSION" "${SQLITE_FLAGS[@]}")
QT_PREFIX=$(prefix qtbase "$QT_VERSION" "${QT_FLAGS[@]}" "$SQLITE_PREFIX")
CURL_PREFIX=$(prefix curl "$CURL_VERSION" "${CURL_FLAGS[@]}")
LIBZIP_PREFIX=$(prefix libzip "$LIBZIP_VERSION" "${LIBZIP_FLAGS[@]}")
GUMBO_PREFIX=$(prefix gumbo "$GUMBO_VERSION" "${GUMBO_FLAGS[@]}")
PACPARSER_PREFIX=$(prefix pacparser "$PACPARSER_VERSION" "${PACPARSER_FLAGS[@]}")
# After "deps", names choose some of the dependencies (default: all).
shift || true
only=" ${*:-sqlite qtbase curl libzip gumbo pacparser} "
[ "$what" = program ] && only=" sqlite qtbase curl libzip gumbo pacparser "
want() { [[ $only == *" $1 "* ]]; }
want sqlite && build sqlite "$SQLITE_VERSION" "$SQLITE_PREFIX" build_sqlite
want qtbase && build qtbase "$QT_VERSION" "$QT_PREFIX" build_qt
want curl && build curl "$CURL_VERSION" "$CURL_PREFIX" build_curl
want libzip && build libzip "$LIBZIP_VERSION" "$LIBZIP_PREFIX" build_libzip
want gumbo && build gumbo "$GUMBO_VERSION" "$GUMBO_PREFIX" build_gumbo
want pacparser && build pacparser "$PACPARSER_VERSION" "$PACPARSER_PREFIX" build_pacparser

echo "windows-build: dependencies"
printf '  %s\n' "${times[@]}"
exec 9>&-
[ "$what" = deps ] && exit 0

# --- The program, with the project's own CMake files.
start=$SECONDS
OUT=$ROOT/build-win
export KESTRUNE_WIN_PREFIXES=$QT_PREFIX:$CURL_PREFIX:$LIBZIP_PREFIX:$GUMBO_PREFIX:$PACPARSER_PREFIX
cmake -S "$ROOT" -B "$OUT" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_WIN_PREFIXES="$KESTRUNE_WIN_PREFIXES" >/dev/null
"${NICE[@]}" cmake --build "$OUT" -j"$JOBS" --target kestrune
note_time kestrune "$(git -C "$ROOT" describe --always --dirty)" "built in $((SECONDS - start)) s"

# --- The zip: the program, every DLL it loads that is not the system's
# (found by following the import tables), Qt's plugins, stripped.
DIST=$OUT/kestrune
rm -rf "$DIST" "$OUT/kestrune-windows-x64.zip"
mkdir -p "$DIST"/{platforms,imageformats,sqldrivers,styles}
cp "$OUT/kestrune.exe" "$DIST/"
cp "$QT_PREFIX/plugins/platforms/qwindows.dll" "$DIST/platforms/"
cp "$QT_PREFIX/plugins/imageformats/qico.dll" "$DIST/imageformats/"
cp "$QT_PREFIX/plugins/sqldrivers/qsqlite.dll" "$DIST/sqldrivers/"
cp "$QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$DIST/styles/"
# Qt looks for its plugins beside the program, not where it was built.
printf '[Paths]\nPrefix = .\nPlugins = .\n' >"$DIST/qt.conf"
dll_dirs=("$QT_PREFIX/bin" "$CURL_PREFIX/bin" "$LIBZIP_PREFIX/bin" "$PACPARSER_PREFIX/bin" "$ZLIB_DIR/lib")
find_dll() {
  local d found
  for d in "${dll_dirs[@]}"; do
    found=$(find "$d" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    [ -n "$found" ] && { echo "$found"; return; }
  done
  found=$("$CXX" -print-file-name="$1")
  [ "$found" != "$1" ] && echo "$found"
  return 0
}
queue=("$DIST/kestrune.exe" "$DIST"/*/*.dll)
while ((${#queue[@]})); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $("$HOST-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'); do
    [ -e "$DIST/$dll" ] && continue
    from=$(find_dll "$dll")
    [ -z "$from" ] && continue  # one of the system's
    cp "$from" "$DIST/$dll"
    queue+=("$DIST/$dll")
  done
done
find "$DIST" -iname '*.exe' -o -iname '*.dll' | xargs "$HOST-strip" --strip-unneeded
(cd "$OUT" && zip -qr9 kestrune-windows-x64.zip kestrune)
echo "windows-build: $OUT/kestrune-windows-x64.zip ($(du -k "$OUT/kestrune-windows-x64.zip" | cut -f1) KiB):"
(cd "$DIST" && find . -type f | sort | sed 's|^\./|  |')
echo "windows-build: times"
printf '  %s\n' "${times[@]}"
