#!/usr/bin/env bash
# The explorer's end-to-end walk alone (scripts/e2e_walk.sh runs both).
#   scripts/e2e_explorer.sh [build-dir] [out-dir]
exec "$(dirname "$0")/e2e_walk.sh" "${1:-build}" "${2:-${1:-build}/e2e-walk}" explorer
