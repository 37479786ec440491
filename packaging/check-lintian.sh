#!/usr/bin/env bash
# Runs lintian, pedantic tags included, on the packages that check-package.sh made. Errors and
# warnings fail; an informational or pedantic tag passes only where README.md (beside this
# script) names it with the reason it stays.
# Usage: check-lintian.sh PACKAGE_OUT_DIR README LINTIAN
set -euo pipefail
source "$(dirname "$0")/../tests/support/common.sh"
out=$1
readme=$2
lintian=${3:-}

[[ -n $lintian && -x $lintian ]] || skip "lintian is not installed"
deb=$(ls "$out"/hangul-drill_*.deb) || fail "no package in $out"

# lintian warns on its standard error when run as root; only the tags count.
"$lintian" --pedantic --display-info --display-experimental "$deb" >"$out/lintian.log" \
    2>"$out/lintian.err" || true
grep -vE '^(running with root privileges is not recommended!)?$' "$out/lintian.err" >&2 && {
    echo "FAIL: lintian did not run cleanly" >&2
    exit 1
}
cat "$out/lintian.log"

failed=0
while read -r line; do
    kind=${line%%:*}
    tag=$(awk '{print $3}' <<<"$line")
    case $kind in
    E | W) ;;
    *) grep -qF "\`$tag\`" "$readme" && continue ;;
    esac
    echo "FAIL: lintian: $line" >&2
    failed=1
done < <(grep -E '^[EWIPX]: ' "$out/lintian.log")
[[ $failed -eq 0 ]] || exit 1
echo "1 passed, 0 failed"
