#!/usr/bin/env bash
# Runs shellcheck over every shell script of the project (scripts/, tests/, packaging/ and
# .ci/run), following the helpers each one sources; any finding fails.
# Usage: shellcheck.sh SOURCE_DIR. Exits 77 (skipped) when shellcheck is missing.
set -euo pipefail
source "$(dirname "$0")/../support/common.sh"
need_tools shellcheck

cd "$1"
scripts=()
while IFS= read -r -d '' file; do
    first=
    IFS= read -r first <"$file" || true
    if [[ $file == *.sh || $first =~ ^#!.*[/\ ](ba)?sh$ ]]; then
        scripts+=("$file")
    fi
done < <(find scripts tests packaging .ci -type f -print0 | sort -z)
shellcheck "${scripts[@]}" || fail "shellcheck has findings (above)"
echo "shellcheck: ${#scripts[@]} scripts, no findings"
