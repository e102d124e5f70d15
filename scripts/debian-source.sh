# Sourced by scripts/setup.sh and scripts/windows-build.sh: Debian's source
# packages, downloaded with `apt-get source` into $SRC/<name>/ and unpacked,
# and the pins of the sources both builds share. The caller sets SRC (the
# download folder) and SUDO ("" or "sudo").

# gumbo, the listing parser, on every platform: only its upstream tarball is
# taken (Debian's packaging is not needed to build it).
GUMBO_VERSION=0.13.0+dfsg-2
GUMBO_ORIG=gumbo-parser_0.13.0+dfsg.orig.tar.xz

# Source entries for the suites the sources come from, beside the binary
# entries the machine already has (Debian's own servers): bookworm, and
# trixie for gumbo and pacparser. have_sources NAME SUITE...: whether apt
# serves the source NAME from SUITE (pairs of arguments).
SRC_LIST=/etc/apt/sources.list.d/kestrune-windows-src.sources
have_sources() {
  while [ $# -ge 2 ]; do
    [[ $(apt-cache madison "$1" 2>/dev/null) == *"$2/main Sources"* ]] || return 1
    shift 2
  done
}
# add_source_entries NAME SUITE...: adds the entries unless apt already
# serves every source named.
add_source_entries() {
  have_sources "$@" && return 0
  echo "debian-source: adding Debian's source entries ($SRC_LIST)"
  $SUDO tee "$SRC_LIST" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $SUDO apt-get update -qq
  have_sources "$@" || { echo "debian-source: Debian's source entries give no sources (see $SRC_LIST)" >&2; exit 1; }
}

# served NAME PINNED SUITE: PINNED when a suite serves it, else the newest
# revision of the same upstream version that SUITE serves (or PINNED, so
# that the download names what is missing).
served() {
  local name=$1 pinned=$2 suite=$3 upstream=${2%-*} listed newest
  listed=$(apt-cache madison "$name" 2>/dev/null || true)
  if awk -F'|' -v v="$pinned" '$3 ~ /Sources/ {gsub(/ /, "", $2); if ($2 == v) found = 1} END {exit !found}' <<<"$listed"; then
    echo "$pinned"
    return
  fi
  newest=$(awk -F'|' -v suite="$suite" -v up="$upstream-" \
    '$3 ~ (" " suite "[-a-z]*/main Sources") {gsub(/ /, "", $2); if (index($2, up) == 1) print $2}' <<<"$listed" |
    sort -V | tail -1)
  if [ -n "$newest" ]; then
    echo "debian-source: $name $pinned is no longer served; taking $newest" >&2
    echo "$newest"
  else
    echo "$pinned"
  fi
}

# fetch NAME VERSION [ORIG_TARBALL]: the source package into $SRC/NAME.
# With ORIG_TARBALL only that file is needed (its .dsc may not be served).
# A file that a stopped download left short fails its check and is
# downloaded again.
fetch() {
  local name=$1 version=$2 orig=${3:-} dir=$SRC/$1 dsc
  dsc=$dir/${name}_${version#*:}.dsc
  mkdir -p "$dir"
  if [ -n "$orig" ]; then
    tar -tf "$dir/$orig" >/dev/null 2>&1 && return 0
    rm -f "$dir/$orig"
  elif [ -s "$dsc" ] && dsc_complete "$dsc"; then
    return 0
  elif [ -s "$dsc" ]; then
    (cd "$dir" && rm -f "$(basename "$dsc")" $(dsc_missing "$dsc"))
  fi
  echo "debian-source: downloading the source of $name $version"
  (cd "$dir" && apt-get source --download-only -qq "$name=$version" >"$dir/download.log" 2>&1) || true
  if [ -n "$orig" ]; then
    tar -tf "$dir/$orig" >/dev/null 2>&1 || missing_source "$name" "$version" "$orig"
  else
    [ -s "$dsc" ] || missing_source "$name" "$version" "$(basename "$dsc")"
    dsc_complete "$dsc" || missing_source "$name" "$version" "$(dsc_missing "$dsc")"
  fi
}
# dsc_missing DSC: the files that the .dsc names and that are not there with
# the SHA-256 that it gives (the .dsc itself when it names none: cut short).
dsc_missing() {
  local dir sum f gone=()
  dir=$(dirname "$1")
  while read -r sum _ f; do
    [ -f "$dir/$f" ] && [ "$(sha256sum <"$dir/$f" | cut -d' ' -f1)" = "$sum" ] || gone+=("$f")
  done < <(awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on{print $1, $2, $3}' "$1")
  grep -q '^Checksums-Sha256:' "$1" || gone+=("$(basename "$1")")
  echo "${gone[*]}"
}
dsc_complete() { [ -z "$(dsc_missing "$1")" ]; }
missing_source() {
  echo "debian-source: the source of $1 $2 is missing: $3 could not be downloaded." >&2
  echo "debian-source: it needs a deb-src entry of a suite that serves $1 $2 (see $SRC/$1/download.log)." >&2
  exit 1
}
# unpack NAME VERSION INTO [ORIG_TARBALL | -PATCH...]: Debian's source with
# its patches (but those named with a leading "-"), or the bare tarball.
unpack() {
  local name=$1 version=$2 into=$3 p
  shift 3
  rm -rf "$into"
  mkdir -p "$(dirname "$into")"
  if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    mkdir -p "$into"
    tar -xf "$SRC/$name/$1" -C "$into" --strip-components=1
  elif [ $# -eq 0 ]; then
    dpkg-source --no-check -x "$SRC/$name/${name}_${version#*:}.dsc" "$into" >/dev/null
  else
    dpkg-source --no-check --skip-patches -x "$SRC/$name/${name}_${version#*:}.dsc" "$into" >/dev/null
    for p in $(sed -e 's/#.*//' "$into/debian/patches/series"); do
      [[ " $* " == *" -$p "* ]] || patch -d "$into" -p1 -s <"$into/debian/patches/$p"
    done
  fi
}
