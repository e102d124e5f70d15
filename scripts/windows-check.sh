#!/usr/bin/env bash
# Builds the platform layer (src/platform), and the code that uses it without
# Qt or libcurl, for Windows with mingw-w64 and runs their check program
# under Wine, on the Win32 functions themselves, with the registry values of
# each stage set by `wine reg add` first. (The whole program is built for
# Windows by scripts/windows-build.sh and run by scripts/windows-e2e.sh.)
# Needs the packages that scripts/setup.sh installs
# (g++-mingw-w64-x86-64-posix, wine, wine64). Runs headless: no X display.
set -Eeuo pipefail
# Whatever stops the check is named on standard output, where a CI log shows it.
trap 'echo "windows-check: failed (exit $?) at line $LINENO: $BASH_COMMAND"' ERR
cd "$(dirname "$0")/.."
ROOT=$PWD
CXX=x86_64-w64-mingw32-g++-posix
FLAGS=(-std=c++17 -Wall -Wextra -Werror -O0 -pipe -I"$ROOT/src")
started=$SECONDS

for tool in "$CXX" wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "windows-check: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done
compile=("$CXX")
command -v ccache >/dev/null && compile=(ccache "$CXX")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-windows.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries, no display: a console program
# needs none of them, and their first-run dialogs would wait for nobody.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
# Wine turns the Unix command line into UTF-16 through the locale's charset.
export LC_ALL=C.UTF-8
# A zone with summer time, so that a time read or set as local time shows.
export TZ=Europe/Stockholm
bootpid=
cleanup() {
  [ -n "$bootpid" ] && kill "$bootpid" 2>/dev/null && wait "$bootpid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The new prefix boots while the compiler runs; the first boot takes the
# longest part of the check.
bootlog=$WORK/boot.log
( rc=0; timeout 300 wineboot --init >"$bootlog" 2>&1 || rc=$?; echo $rc >"$WORK/boot.rc" ) &
bootpid=$!

# The layer, the code around it that needs neither Qt nor libcurl, and their
# check program, a compiler per core, linked statically so that Wine needs
# no DLL of the toolchain.
mkdir -p "$WORK/obj"
callers=(src/text/printline.cpp src/net/datetime.cpp
  src/remote/{localtime,tmpfilename,filetime,userdata,desktop,copyrecord,localname}.cpp
  src/mirror/{localtree,failurereport}.cpp src/winproxy/{registry,bounded_win}.cpp src/cmdline/cmdline.cpp)
sources=(src/platform/*.cpp "${callers[@]}" tests/platform/platformcheck.cpp tests/platform/callercheck.cpp)
winsources=()
for s in "${sources[@]}"; do
  [[ $s == *_posix.cpp ]] || winsources+=("$s")
done
printf '%s\n' "${winsources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'exec "$@" -c "{}" -o "'"$WORK"'/obj/$(echo "{}" | tr / _).o"' _ "${compile[@]}" "${FLAGS[@]}"
"$CXX" -static -o "$WORK/platformcheck.exe" "$WORK"/obj/*.o -lshell32 -lole32 -ladvapi32 -luser32
built=$SECONDS


wait "$bootpid" || true
if [ "$(cat "$WORK/boot.rc" 2>/dev/null)" != 0 ]; then
  # Once more in a new prefix before giving up: a first boot on a busy
  # machine is the one step here that does not depend on this code.
  echo "windows-check: wineboot failed (exit $(cat "$WORK/boot.rc" 2>/dev/null || echo unknown)), booting again:"
  cat "$bootlog" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w
  rm -rf "$WINEPREFIX"
  rc=0
  timeout 300 wineboot --init >"$bootlog" 2>&1 || rc=$?
  if [ $rc != 0 ]; then
    echo "windows-check: wineboot failed again (exit $rc):"
    cat "$bootlog"
    exit 1
  fi
fi
wineserver -w  # the boot's server saves the new registry as it ends
# One server for the reg and check runs that follow. While a server of the
# boot's still holds the prefix's lock a new one exits with 2 at once, so try
# again for a while; should it never start, each run starts its own.
for _ in $(seq 50); do
  wineserver -p && break || sleep 0.2
done
booted=$SECONDS

KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
reg() {
  wine reg "$@" /f >/dev/null || { sleep 1; wine reg "$@" /f >/dev/null; }
}
run() {
  wine "$WORK/platformcheck.exe" --registry "$1" --arguments "TSGC1_108_Göteborg" "東京"
}

reg add "$KEY" /v ProxyEnable /t REG_DWORD /d 1
reg add "$KEY" /v ProxyServer /t REG_SZ /d "proxy.example:8080"
reg add "$KEY" /v AutoConfigURL /t REG_SZ /d "http://wpad.example/proxy.pac"
reg add "$KEY" /v KestruneExpandable /t REG_EXPAND_SZ /d '%USERPROFILE%\TSGC1_108_Göteborg\proxy.pac'
status=0
run 1 || status=1

reg add "$KEY" /v ProxyEnable /t REG_DWORD /d 0
reg add "$KEY" /v ProxyServer /t REG_SZ /d "http=proxy.example:8080;https=secure.example:8443;ftp=ftp.example:21"
reg delete "$KEY" /v AutoConfigURL
reg delete "$KEY" /v KestruneExpandable
run 2 || status=1

# Types that the values do not usually have.
reg add "$KEY" /v ProxyEnable /t REG_SZ /d 1
reg add "$KEY" /v AutoConfigURL /t REG_BINARY /d 68747470
reg add "$KEY" /v ProxyServer /t REG_SZ /d ""
run 3 || status=1

echo "windows-check: build $((built - started)) s, Wine ready after $((booted - started)) s," \
  "total $((SECONDS - started)) s"
exit $status
