#!/usr/bin/env bash
# Checks the desktop entry with desktop-file-validate. It exits 0 on mere warnings, so any
# output is a finding.
# Usage: check-desktop-entry.sh DESKTOP_FILE
set -euo pipefail
source "$(dirname "$0")/../tests/support/common.sh"
need_tools desktop-file-validate

findings=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate failed: $findings"
[[ -z $findings ]] || fail "desktop-file-validate found: $findings"
echo "desktop entry: no findings"
