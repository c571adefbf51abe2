#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Tabvault and runs `tabvault convert`
# with the given arguments, for example:
#   scripts/convert.sh ../shared/fixtures/nwind.mdb --dump nwind.sql
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" >&2
"$top/scripts/build.sh" >&2
exec "${TABVAULT_BUILD_DIR:-$top/build/main}/src/app/tabvault" convert "$@"
