#!/usr/bin/env bash
# Builds the Debian package from a finished build, then checks what it holds and needs, that
# its AppStream data validates where it is installed, and that the installed program starts.
# Usage: check-package.sh BUILD_DIR WORK_DIR APPSTREAMCLI
set -euo pipefail
build=$1
work=$2
appstreamcli=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/hangul-drill_*.deb)
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/hangul-drill \
    ./usr/share/applications/hangul-drill.desktop \
    ./usr/share/metainfo/io.github.hangul_drill.hangul_drill.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/hangul-drill.png \
    ./usr/share/icons/hicolor/48x48/apps/hangul-drill.png \
    ./usr/share/icons/hicolor/64x64/apps/hangul-drill.png \
    ./usr/share/icons/hicolor/128x128/apps/hangul-drill.png \
    ./usr/share/icons/hicolor/scalable/apps/hangul-drill.svg; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libstdc++6 fonts-nanum; do
    grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
"$appstreamcli" validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
    fail "AppStream data does not validate: $(cat "$work/appstream.log")"

# apt resolves its dependencies (a dry run: nothing is installed).
if [[ $(id -u) -eq 0 ]]; then
    apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 ||
        fail "apt cannot install the package: $(cat "$work/apt.log")"
fi

# The menu entry's command starts the installed program, which opens its window.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/hangul-drill.desktop")
[[ $exec_line == hangul-drill ]] || fail "unexpected Exec line: $exec_line"
export PATH="$root/usr/bin:$PATH"
xvfb-run -a -s '-screen 0 800x600x24 -nolisten tcp -nolisten local' bash -c '
    "$0" & pid=$!
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name "^Form2$" >/dev/null 2>&1 && { kill $pid; exit 0; }
        sleep 0.1
    done
    kill $pid; exit 1' "$exec_line" >"$work/start.log" 2>&1 ||
    fail "the installed program opened no window: $(cat "$work/start.log")"
echo "1 passed, 0 failed"
