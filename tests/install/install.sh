#!/usr/bin/env bash
# install.sh CMAKE BUILD_DIR: installs the build into a temporary prefix and
# checks what lands there: the program, a desktop entry that
# desktop-file-validate accepts and that names them, the icon at each size of
# the theme's folders, and no other file.
set -euo pipefail
cmake=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }

entry=share/applications/kestrune.desktop
sizes=(16 32 48 256)
expected=(bin/kestrune "$entry")
for s in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${s}x${s}/apps/kestrune.png")
done
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$installed") || true)"

[ -x "$prefix/bin/kestrune" ] || fail "bin/kestrune is not executable"
[ "$(head -c 4 "$prefix/bin/kestrune" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "bin/kestrune is not a program"

# The entry: valid, and naming what was installed.
if ! command -v desktop-file-validate >/dev/null; then
  fail "desktop-file-validate is missing (package desktop-file-utils; run scripts/setup.sh)"
elif [ -f "$prefix/$entry" ]; then
  # Hints may come and go with the validator's version; errors and warnings fail.
  if ! report=$(desktop-file-validate "$prefix/$entry" 2>&1) || grep -qiE 'error|warning' <<<"$report"; then
    fail "desktop-file-validate refuses the entry:
$report"
  fi
fi
key() {
  sed -n "s/^$1=//p" "$prefix/$entry" 2>/dev/null
}
[ "$(key Type)" = Application ] || fail "Type is '$(key Type)'"
[ "$(key Name)" = Kestrune ] || fail "Name is '$(key Name)'"
[ -n "$(key Comment)" ] || fail "no Comment"
[ "$(key Categories)" = "Network;FileTransfer;" ] || fail "Categories are '$(key Categories)'"
exe=$(key Exec)
[ "$exe" = kestrune ] && [ -x "$prefix/bin/$exe" ] || fail "Exec '$exe' is not the installed program"
icon=$(key Icon)
[ "$icon" = kestrune ] || fail "Icon is '$icon', not the name of the installed icon"

# Each icon a PNG of its folder's size.
for s in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${s}x${s}/apps/kestrune.png
  [ -f "$png" ] || continue
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { fail "$png is not a PNG"; continue; }
  # IHDR: width and height, 4 bytes each, big-endian, from byte 16.
  read -r w h < <(od -An -j16 -N8 -tu1 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "${s}x${s}/apps/kestrune.png is $w x $h"
done

[ $status = 0 ] && echo "installed and checked: ${expected[*]}"
exit $status
