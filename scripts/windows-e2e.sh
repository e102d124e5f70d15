#!/usr/bin/env bash
# The Windows program from its zip (scripts/windows-build.sh), unpacked in a
# folder of its own, run under Wine on a virtual X display against a local
# server (tests/support/servetree.py) on 127.0.0.1:
#   1. `kestrune.exe -h` prints the options; a rejected option and a mirror
#      without its folders end with their status and message (output
#      redirected, so no message box waits);
#   2. the explorer lists a folder; a double-click enters a subfolder, a
#      double-click on a ZIP archive there downloads it and unpacks it into
#      the per-user folder under %APPDATA%, and the shell's open of its
#      document (no program is associated with it here) fails with a clear
#      text; a screenshot at 100 %;
#   3. the mirror copies a small tree (a path longer than 260 characters, a
#      non-ASCII name) byte for byte, with the server's times; a second run
#      asks for no file;
#   4. the mirror's button opens the copy: removed, it fails with a clear text;
#      names that Windows reads otherwise, or takes for one entry in another
#      letter case, are named failures, on a first run and a next;
#   5. the proxy from the registry: ProxyEnable and ProxyServer (with a
#      password, which is never printed), then AutoConfigURL (a PAC), then
#      a PAC that loops: given up at its bound, its process gone.
# All of it twice, in a Wine prefix of its own each time: at 100 % and at
# 150 % (LogPixels 144, as most Windows laptops are set). What a step clicks
# is where the program says it is (the "place:" lines that the windows print
# with KESTRUNE_ECHO_STATUS), never a pixel assumed.
#
#   scripts/windows-e2e.sh [ZIP] [OUT_DIR]
#
# Each step prints "ok: ..." or "FAILED: ..."; the first failure ends the
# run with the end of the program's output (its lines end in CR LF, as on
# Windows; the CR is dropped here) and a screenshot of the screen. The
# screenshots of both windows at both scales, and the programs' output, land
# in OUT_DIR.
set -Eeuo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
ZIP=$(realpath "${1:-build-win/kestrune-windows-x64.zip}")
OUT=${2:-build-win/e2e}
mkdir -p "$OUT"
OUT=$(realpath "$OUT")

if [ -z "${KESTRUNE_E2E_DISPLAY:-}" ]; then
  for tool in wine wineboot wineserver xvfb-run xdotool xwd xwdtopnm pnmtopng python3 unzip; do
    command -v "$tool" >/dev/null || { echo "FAILED: setup: $tool is missing"; exit 1; }
  done
  [ -f "$ZIP" ] || { echo "FAILED: setup: $ZIP is missing (scripts/windows-build.sh makes it)"; exit 1; }
  for scale in 100 150; do
    echo "=== at $scale %"
    KESTRUNE_E2E_DISPLAY=1 KESTRUNE_E2E_SCALE=$scale timeout --kill-after=10 600 \
      xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$ZIP" "$OUT" || exit 1
  done
  echo "windows-e2e: passed at 100 % and 150 %; screenshots in $OUT"
  exit 0
fi
SCALE=${KESTRUNE_E2E_SCALE:-100}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-win-e2e.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export LC_ALL=C.UTF-8 TZ=UTC KESTRUNE_ECHO_STATUS=1
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY
server=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# keep: the programs' output into OUT_DIR, named by the scale.
keep() {
  local f
  for f in "$WORK"/*.out "$WORK/server.log"; do
    [ -f "$f" ] && cp "$f" "$OUT/$(basename "${f%.*}")-$SCALE.${f##*.}"
  done
  return 0
}
# shoot WINDOW FILE: the window's content as a PNG.
shoot() {
  xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
}
fail() {
  echo "FAILED: at $SCALE %: $*"
  keep
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$OUT/failed-$SCALE.png" 2>/dev/null &&
    echo "(the screen then: $OUT/failed-$SCALE.png)"
  for f in "$WORK"/*.out "$WORK/server.log"; do
    [ -f "$f" ] && { echo "--- end of $(basename "$f"):"; tail -n 20 "$f"; }
  done
  exit 1
}
# wait_for FILE PATTERN SECONDS: until a line of FILE matches.
wait_for() {
  local deadline=$((SECONDS + $3))
  until grep -qE "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
}
# place OUT NAME FROM: the middle ("x y", screen pixels) of what the
# program says NAME is: its line "place: NAME x y width height" in OUT. The
# program prints a place again only when it moves, so: the newest such line
# after line FROM, waited for up to 10 s, else the newest before it.
place() {
  local deadline=$((SECONDS + 10)) found
  newest() {
    awk -v name="$2" -v from="$3" -v after="$4" '
      (after ? NR > from : NR <= from) && $1 == "place:" && NF >= 6 {
        n = $0; sub(/^place: /, "", n); sub(/ -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+$/, "", n)
        if (n == name) xy = int($(NF-3) + $(NF-1) / 2) " " int($(NF-2) + $NF / 2)
      }
      END { if (xy != "") print xy }' "$1"
  }
  until found=$(newest "$1" "$2" "$3" 1) && [ -n "$found" ]; do
    if ((SECONDS >= deadline)); then
      found=$(newest "$1" "$2" "$3" 0)
      break
    fi
    sleep 0.3
  done
  if [ -z "$found" ]; then
    echo "no place of \"$2\" was reported; the places reported: $(sed -n 's/^place: \(.*\)\( -\?[0-9]\+\)\{2\}\( [0-9]\+\)\{2\}$/"\1"/p' "$1" | sort -u | paste -sd, -)"
    return 1
  fi
  # A listing shown and then its columns fitted move a place twice in a
  # moment: the last word counts.
  sleep 0.3
  newest "$1" "$2" "$3" 1 | grep . || echo "$found"
}
# double_click NAME FROM: on the explorer's row NAME (see place).
double_click() {
  local xy
  xy=$(place "$WORK/explorer.out" "row $1" "$2") || fail "a double-click on the row $1: $xy"
  read -r x y <<<"$xy"
  xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
}
# find_window TITLE: the id of the window whose title begins with TITLE,
# waited for up to 30 s. Wine may make and drop windows as a program starts
# (xdotool's own waiting ends at such a window's error), so: asked again.
find_window() {
  local deadline=$((SECONDS + 30)) id
  until id=$(xdotool search --name "^$1" 2>/dev/null | head -1) && [ -n "$id" ]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
  echo "$id"
}
# lines FILE: how many lines FILE has now.
lines() { wc -l <"$1"; }
# stop_program: ends the running kestrune.exe (and waits for Wine to settle).
stop_program() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null || true
  wine taskkill /f /im kestrune.exe >/dev/null 2>&1 || true
  [ -n "${program:-}" ] && wait "$program" 2>/dev/null || true
  program=
}
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
reg() { wine reg "$@" /f >/dev/null; }

# The program from its zip, in a folder whose name has a space and a
# non-ASCII letter.
APP="$WORK/any folder/Kestrune ö"
mkdir -p "$APP"
unzip -q "$ZIP" -d "$APP"
EXE="$APP/kestrune/kestrune.exe"
wineboot -i >/dev/null 2>&1 || fail "wineboot"
wineserver -w
if [ "$SCALE" != 100 ]; then
  # The display's scale as Windows' settings hold it: 96 dots per inch are 100 %.
  reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((SCALE * 96 / 100))
  reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d $((SCALE * 96 / 100))
  wineserver -w
fi

# 1. The options.
wine "$EXE" -h 2>&1 | tr -d '\r' >"$WORK/help.out" || fail "kestrune.exe -h ended with an error"
grep -q -- '--lfolder' "$WORK/help.out" || fail "kestrune.exe -h printed no options"
echo "ok: kestrune.exe -h prints the options"
cp "$WORK/help.out" "$OUT/help.txt"
status=0
wine "$EXE" --no-such-option >"$WORK/bad.out" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q 'no-such-option' "$WORK/bad.out" || fail "a rejected option: status $status, $(cat "$WORK/bad.out")"
status=0
wine "$EXE" --cmd mirror --baseurl http://127.0.0.1:1 >"$WORK/missing.out" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q -- 'Error: --baseurl, --rfp, --lfolder must be present' "$WORK/missing.out" \
  || fail "a mirror without its folders: status $status, $(cat "$WORK/missing.out")"
echo "ok: a command line that can not be used ends with its message"

# The served tree: a small file, a binary one, a non-ASCII name, and a file
# deep enough that its local path passes 260 characters.
TREE=$WORK/tree/e2e
deep=$TREE
for i in 1 2 3 4 5; do deep+="/level${i}_$(printf 'x%.0s' $(seq 50))"; done
mkdir -p "$deep" "$TREE/Docs"
echo "hello from the server" >"$TREE/a.txt"
head -c 150000 /dev/urandom >"$TREE/Docs/b.bin"
python3 - "$TREE/Docs/R1-2400001.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("R1-2400001.doc", "a document of the meeting\n" * 200)
    z.writestr("CON.txt", "a name that Windows reads as a device\n")
PY
# Names that Windows reads as a drive, a stream or a device, beside one it
# takes: the mirror names each as a failure and writes nothing outside.
HOSTILE=$WORK/tree/hostile
mkdir -p "$HOSTILE"
for name in 'C:evil.txt' 'a:stream' 'ab:stream' 'CON.txt' 'dot.' fine.txt; do
  echo "$name" >"$HOSTILE/$name"
done
# Names that Windows takes for one entry: files and folders that differ in
# letter case alone.
TWINS=$WORK/tree/twins
mkdir -p "$TWINS/Sub" "$TWINS/SUB"
for name in Report.doc report.DOC REPORT.doc plain.txt; do
  echo "$name" >"$TWINS/$name"
done
echo a >"$TWINS/Sub/a.txt"
echo b >"$TWINS/SUB/b.txt"
echo "ö ä 東京" >"$TREE/Göteborg_東京.txt"
echo "deep" >"$deep/deep file.txt"
find "$WORK/tree" -type f -exec touch -d '2023-04-30 12:34:00 UTC' {} +
find "$WORK/tree" -mindepth 1 -type d -exec touch -d '2022-11-14 08:15:00 UTC' {} +
echo 'function FindProxyForURL(url, host) { return "PROXY 127.0.0.1:'"PORT"'"; }' >"$WORK/proxy.pac.in"

# start_server [ARG...]: the server (and its proxy) on a new port.
start_server() {
  [ -n "$server" ] && kill "$server" && wait "$server" 2>/dev/null || true
  : >"$WORK/port"
  python3 "$ROOT/tests/support/servetree.py" "$WORK/tree" "$WORK/server.log" --pac "$WORK/proxy.pac" "$@" >"$WORK/port" &
  server=$!
  wait_for "$WORK/port" '^[0-9]+$' 10 || fail "the local server did not start"
  PORT=$(cat "$WORK/port")
  sed "s/PORT/$PORT/" "$WORK/proxy.pac.in" >"$WORK/proxy.pac"
  BASE=http://127.0.0.1:$PORT
}
start_server --proxy-user e2euser:s3cr3t

# 2. The explorer lists the folder, enters Docs and opens the archive there.
: >"$WORK/explorer.out"
wine "$EXE" --cmd veltrane --baseurl "$BASE" --rfp /e2e/ --lfolder "$(winepath -w "$WORK/download")" \
  > >(sed -u 's/\r$//' >"$WORK/explorer.out") 2>&1 &
program=$!
wait_for "$WORK/explorer.out" '^status: 4 items in /e2e/$' 60 || fail "the explorer did not list /e2e/"
explorer_window=$(find_window Veltrane) || fail "no explorer window"
echo "ok: the explorer lists /e2e/ ($(grep '^status:' "$WORK/explorer.out" | tail -1))"
mark=$(lines "$WORK/explorer.out")
double_click Docs 0
wait_for "$WORK/explorer.out" '^status: 2 items in /e2e/Docs/$' 30 || fail "a double-click did not enter Docs"
grep -q '^direct /e2e/Docs/$' "$WORK/server.log" || fail "Docs was not listed"
echo "ok: a double-click enters /e2e/Docs/"
place "$WORK/explorer.out" "row R1-2400001.zip" "$mark" >/dev/null || fail "the archive's row is not shown"
sleep 1
shoot "$explorer_window" "$OUT/explorer_$SCALE.png"
double_click R1-2400001.zip "$mark"
wait_for "$WORK/explorer.out" '^status: Can not open .*R1-2400001\.doc' 60 || fail "the archive was not opened"
# The cache keeps the copy by server and remote path.
CACHE="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Kestrune/veltranecache/127.0.0.1_$PORT/e2e/Docs"
cmp -s "$TREE/Docs/R1-2400001.zip" "$CACHE/R1-2400001.zip" ||
  fail "the archive is not in %APPDATA%\\Kestrune\\veltranecache\\127.0.0.1_$PORT\\e2e\\Docs"
unzip -p "$TREE/Docs/R1-2400001.zip" R1-2400001.doc | cmp -s - "$CACHE/R1-2400001/R1-2400001.doc" ||
  fail "the archive was not unpacked beside it"
grep -q '^status: Can not open .*R1-2400001\.doc.*; 1 entry of R1-2400001\.zip was not written: CON\.txt (.*device CON' "$WORK/explorer.out" ||
  fail "the status line does not name the entry CON.txt that was not written"
[ "$(ls "$CACHE/R1-2400001")" = R1-2400001.doc ] || fail "the extraction holds more than its document: $(ls "$CACHE/R1-2400001")"
echo "ok: the archive is downloaded and unpacked into %APPDATA%; its document: $(grep '^status: Can not open' "$WORK/explorer.out" | tail -1)"
stop_program

# start_mirror RFP COPY OUT: a mirror window copying RFP into COPY (its
# output in OUT), its button pressed (it has the focus), until the run ends;
# the window stays open ($window).
start_mirror() {
  : >"$3"
  wine "$EXE" --cmd mirror --baseurl "$BASE" --rfp "$1" --lfolder "$(winepath -w "$2")" \
    > >(sed -u 's/\r$//' >"$3") 2>&1 &
  program=$!
  window=$(find_window 'Download Folder') || fail "no mirror window for $1"
  sleep 1
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --window "$window" space
  wait_for "$3" '^status: .*(Completed|Ended with|ERROR)' 120 || fail "the mirror of $1 did not end"
}
# mirror_run WHAT: the mirror of /e2e into $COPY, until it completes and the
# button offers to open the copy.
mirror_run() {
  start_mirror /e2e "$COPY" "$WORK/mirror.out"
  grep -q '^status: .*Completed$' "$WORK/mirror.out" || fail "$1 did not complete"
  wait_for "$WORK/mirror.out" '^button: Open' 10 || fail "the button of $1 does not offer to open the copy"
}

# 3. The mirror copies the tree.
COPY=$WORK/copy
mirror_run "the mirror"
shoot "$window" "$OUT/mirror_$SCALE.png"
stop_program
diff -r -x '.kestrune-mirror.db*' "$TREE" "$COPY" >"$WORK/diff.out" 2>&1 || fail "the copy differs: $(head -3 "$WORK/diff.out")"
while IFS= read -r -d '' f; do
  [ "$(stat -c %Y "$f")" = "$(stat -c %Y "$COPY/${f#"$TREE/"}")" ] || fail "the time of ${f#"$TREE/"} differs"
done < <(find "$TREE" -mindepth 1 -print0)
longest=$(find "$COPY" -type f | awk '{ print length($0) }' | sort -n | tail -1)
echo "ok: the mirror copied the tree byte for byte, files and folders with the server's times (longest path $longest characters)"

# A second run over the copy lists the tree again and asks for no file.
: >"$WORK/server.log"
mirror_run "the second run"
asked=()
while read -r _ path; do
  [ -f "$WORK/tree$path" ] && asked+=("$path")
done <"$WORK/server.log"
((${#asked[@]} == 0)) || fail "the second run asked for ${#asked[@]} files: ${asked[*]:0:3}"
echo "ok: a second run lists $(wc -l <"$WORK/server.log") folders and asks for no file"

# 4. The copy removed, the button's "open" fails with a clear text.
rm -rf "$COPY"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" space
wait_for "$WORK/mirror.out" '^status: Opening' 30 || fail "the button did not open the copy"
wait_for "$WORK/mirror.out" 'Can not open .*no such file or folder' 30 || fail "opening a missing folder said nothing"
echo "ok: opening the missing copy says: $(grep -m1 'Can not open' "$WORK/mirror.out")"
stop_program

# 4b. Remote names that Windows would read as a drive, a stream or a device.
HCOPY=$WORK/hostile-copy
start_mirror /hostile "$HCOPY" "$WORK/hostile.out"
stop_program
grep -q '^status: .*Ended with 5 failures$' "$WORK/hostile.out" ||
  fail "the mirror of /hostile did not end with 5 failures: $(grep '^status:' "$WORK/hostile.out" | tail -1)"
[ "$(ls -A "$HCOPY" | grep -v '^\.kestrune-mirror\.db')" = fine.txt ] || fail "the copy of /hostile holds $(ls -A "$HCOPY")"
report=$(grep -m1 '^Failure report: ' "$WORK/hostile.out" | sed 's/^Failure report: //')
[ -n "$report" ] || fail "the mirror of /hostile wrote no list of failures"
report=$(winepath -u "$report" 2>/dev/null)
for name in 'C:evil.txt' 'a:stream' 'ab:stream' 'CON.txt' 'dot.'; do
  grep -qF "cause: \"$name\" can not be a local name" "$report" || fail "$name is not named as a failure in $report"
done
# What a drive-relative or stream name would have made, anywhere on drive
# C: or beside the copy (the served tree aside).
strays=$( (find "$WINEPREFIX/drive_c" "$WORK" -path "$HOSTILE" -prune -o -path "$HCOPY" -prune -o -name dosdevices -prune -o \
  \( -name 'evil.txt*' -o -name '*:*' -o -name stream -o -name 'CON.txt*' -o -name dot -o -name 'dot.' -o -name '*__ZRK*' \) -print
  find "$WINEPREFIX/drive_c" "$WORK" -maxdepth 1 \( -name a -o -name ab \) -print) || true)
[ -z "$strays" ] || fail "written outside the copy: $strays"
echo "ok: names read as a drive, a stream or a device are named failures; nothing is written outside the copy"

# 4c. Names that Windows takes for one entry: the first of the listing (in
# the server's order, REPORT.doc and SUB) is written, each other one is a
# failure that names both, on the first run and on the next.
TCOPY=$WORK/twins-copy
for run in first next; do
  start_mirror /twins "$TCOPY" "$WORK/twins.out"
  stop_program
  grep -q '^status: .*Ended with 3 failures$' "$WORK/twins.out" ||
    fail "the $run mirror of /twins did not end with 3 failures: $(grep '^status:' "$WORK/twins.out" | tail -1)"
  held=$(cd "$TCOPY" && find . -mindepth 1 ! -name '.kestrune-mirror.db*' | sort | tr '\n' ' ')
  [ "$held" = "./REPORT.doc ./SUB ./SUB/b.txt ./plain.txt " ] || fail "after the $run run the copy of /twins holds $held"
  [ "$(cat "$TCOPY/REPORT.doc")" = REPORT.doc ] || fail "a twin was written over REPORT.doc"
  report=$(grep -m1 '^Failure report: ' "$WORK/twins.out" | sed 's/^Failure report: //')
  [ -n "$report" ] || fail "the $run mirror of /twins wrote no list of failures"
  report=$(winepath -u "$report" 2>/dev/null)
  for pair in 'REPORT.doc Report.doc was' 'REPORT.doc report.DOC was' 'SUB Sub and'; do
    set -- $pair
    grep -qF "cause: $1 and $2 are one name on this disk; $2 $3" "$report" || fail "$2 is not named with $1 in $report"
  done
done
echo "ok: names in another letter case are named failures on every run: $(grep -m1 'are one name' "$report" | sed 's/^ *cause: //')"

# 5. The proxy from the registry: a fixed proxy with a password ...
reg add "$KEY" /v ProxyEnable /t REG_DWORD /d 1
reg add "$KEY" /v ProxyServer /t REG_SZ /d "e2euser:s3cr3t@127.0.0.1:$PORT"
: >"$WORK/server.log"
wine "$EXE" --cmd veltrane --baseurl "$BASE" --rfp /e2e/ --lfolder "$(winepath -w "$WORK/download")" \
  > >(sed -u 's/\r$//' >"$WORK/proxy.out") 2>&1 &
program=$!
wait_for "$WORK/proxy.out" '^status: 4 items in /e2e/$' 60 || fail "the explorer did not list /e2e/ through the proxy"
grep -q "^proxy $BASE/e2e/ auth=yes" "$WORK/server.log" || fail "the listing did not go through the proxy"
! grep -q s3cr3t "$WORK/proxy.out" || fail "the password was printed"
stop_program
echo "ok: ProxyServer from the registry: $(grep -i proxy "$WORK/proxy.out" | head -1)"

# ... then a PAC script, whose proxy wants no password.
start_server
reg add "$KEY" /v AutoConfigURL /t REG_SZ /d "$BASE/proxy.pac"
reg add "$KEY" /v ProxyEnable /t REG_DWORD /d 0
: >"$WORK/server.log"
wine "$EXE" --cmd veltrane --baseurl "$BASE" --rfp /e2e/ --lfolder "$(winepath -w "$WORK/download")" \
  > >(sed -u 's/\r$//' >"$WORK/pac.out") 2>&1 &
program=$!
wait_for "$WORK/pac.out" '^status: 4 items in /e2e/$' 60 || fail "the explorer did not list /e2e/ with the PAC's proxy"
grep -q '^direct /proxy.pac' "$WORK/server.log" || fail "the PAC was not fetched"
grep -q "^proxy $BASE/e2e/" "$WORK/server.log" || fail "the listing did not go through the PAC's proxy"
stop_program
echo "ok: AutoConfigURL from the registry: $(grep -i proxy "$WORK/pac.out" | head -1)"

# ... and a PAC script that never answers: given up at its bound, its
# process ended with it. (The mirror without its folders ends after
# discovery.)
echo 'function FindProxyForURL(url, host) { for (;;) {} }' >"$WORK/proxy.pac"
wine "$EXE" --cmd mirror --baseurl "$BASE" > >(sed -u 's/\r$//' >"$WORK/loop.out") 2>&1 &
program=$!
evaluating() { pgrep -f -- 'kestrune.exe --pac-eval' >/dev/null; }
seen=no looked=$((SECONDS + 60))
until [ $seen = yes ] || grep -q '^Reason: ' "$WORK/loop.out" 2>/dev/null || ((SECONDS >= looked)); do
  evaluating && seen=yes || sleep 0.2
done
[ $seen = yes ] || fail "the PAC did not run in a process of its own: $(cat "$WORK/loop.out")"
wait_for "$WORK/loop.out" '^Reason: ' 60 || fail "a looping PAC was not given up"
grep -q '^Reason: FindProxyForURL gave no answer within 10 s$' "$WORK/loop.out" \
  || fail "a looping PAC: $(cat "$WORK/loop.out")"
gone=$((SECONDS + 20))
while evaluating; do
  ((SECONDS < gone)) || fail "the PAC's process still runs after its bound"
  sleep 0.5
done
wait "$program" || true
echo "ok: a looping PAC is given up after 10 s and its process is gone"

# The explorer does not wait for it to show: its status line says what it
# waits for before the script is given up.
wine "$EXE" --cmd veltrane --baseurl "$BASE" --rfp /e2e/ --lfolder "$(winepath -w "$WORK/download")" \
  > >(sed -u 's/\r$//' >"$WORK/looking.out") 2>&1 &
program=$!
wait_for "$WORK/looking.out" '^Reason: ' 60 || fail "the explorer's looping PAC was not given up"
looking=$(grep -n -m1 '^status: Looking for the proxy…$' "$WORK/looking.out" | cut -d: -f1)
reason=$(grep -n -m1 '^Reason: ' "$WORK/looking.out" | cut -d: -f1)
[ -n "$looking" ] && ((looking < reason)) \
  || fail "the explorer did not show before its PAC was given up: $(cat "$WORK/looking.out")"
wait_for "$WORK/looking.out" '^status: 4 items in /e2e/$' 60 || fail "the explorer did not list /e2e/ after its PAC"
stop_program
echo "ok: the explorer shows \"Looking for the proxy…\" while its PAC does not answer"
keep
echo "windows-e2e: all steps passed at $SCALE % in $SECONDS s; screenshots: $OUT/explorer_$SCALE.png, $OUT/mirror_$SCALE.png"
