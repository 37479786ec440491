#!/usr/bin/env bash
# Builds the Debian package as the README says (release preset, then cpack), then checks what
# it holds and needs, the hardening and stripping of the program, its manual pages and
# AppStream data where they are installed, and that the installed program starts.
# Usage: check-package.sh SOURCE_DIR PACKAGE_DIR APPSTREAMCLI
# The build goes to PACKAGE_DIR/build (kept, so later runs only rebuild what changed), the
# packages to PACKAGE_DIR/out.
set -euo pipefail
source_dir=$1
package_dir=$2
appstreamcli=$3
source "$source_dir/tests/support/xserver.sh"

build=$package_dir/build
out=$package_dir/out
rm -rf "$out"
mkdir -p "$out"
log=$out/build.log
# Only the program: the test suite has no place in a package. Without the "all" dependency
# of the install step, cpack installs what was built instead of building everything.
(cd "$source_dir" && cmake --preset release -B "$build" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON &&
    cmake --build "$build" --target hangul-drill --parallel 2) >"$log" 2>&1 ||
    fail "the release build failed: $(tail -20 "$log")"
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$out/cpack.log")"
deb=$(ls "$out"/hangul-drill_*.deb)
ddeb=$(ls "$out"/hangul-drill-dbgsym_*.ddeb) || fail "cpack made no debugging-symbols package"
echo "packages: $(basename "$deb") $(basename "$ddeb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/hangul-drill
    ./usr/share/applications/hangul-drill.desktop
    ./usr/share/metainfo/io.github.hangul_drill.hangul_drill.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/hangul-drill.svg
    ./usr/share/man/man6/hangul-drill.6.gz
    ./usr/share/man/ko/man6/hangul-drill.6.gz
    ./usr/share/doc/hangul-drill/copyright
    ./usr/share/doc/hangul-drill/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x$size/apps/hangul-drill.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

root=$out/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/hangul-drill
for size in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/hangul-drill.png
    file -b "$icon" | grep -q "PNG image data, $size x $size," ||
        fail "the ${size}x$size icon is $(file -b "$icon")"
done

# Each library the program links comes from a package that Depends names, whatever the
# release calls it (libqt6core6 on Debian 12, libqt6core6t64 on Debian 13).
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
# The names of every alternative, without versions or architecture qualifiers.
depends_names=$(sed -E 's/[,|]/\n/g' <<<"$depends" | sed -E 's/\(.*\)//; s/:.*//; s/[[:space:]]//g' | sed '/^$/d')
grep -qxF fonts-nanum <<<"$depends_names" || fail "the package does not depend on a Korean font"
owner_of() { # the package that installed a library file, trying the other half of a merged /usr
    local path=$1 other
    dpkg-query -S "$path" 2>/dev/null && return
    case $path in
    /usr/*) other=${path#/usr} ;;
    *) other=/usr$path ;;
    esac
    dpkg-query -S "$other" 2>/dev/null && return
    dpkg-query -S "$(readlink -f "$path")" 2>/dev/null
}
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || fail "readelf lists no libraries for the program"
resolved=$(ldd "$program")
for library in $needed; do
    path=$(awk -v lib="$library" '$1 == lib && $2 == "=>" {print $3}' <<<"$resolved")
    [[ -n $path && $path != not ]] || fail "ldd cannot find $library"
    owner=$(owner_of "$path" | sed -n 1p | cut -d: -f1) || fail "no installed package holds $path"
    grep -qxF "$owner" <<<"$depends_names" ||
        fail "$library ($path) comes from $owner, which Depends does not name"
done

recommends=$(dpkg-deb -f "$deb" Recommends)
echo "recommends: $recommends"
grep -qE '(^|, )ibus-hangul \| fcitx5-hangul(,|$)' <<<"$recommends" ||
    fail "the package does not recommend a Korean input method"
grep -qE '(^|, )fcitx5-frontend-qt6(,|$)' <<<"$recommends" ||
    fail "the package does not recommend fcitx5's Qt 6 front-end"

# Homepage and maintainer come from the project settings, the same as in the AppStream data.
metainfo=$root/usr/share/metainfo/io.github.hangul_drill.hangul_drill.metainfo.xml
homepage=$(dpkg-deb -f "$deb" Homepage)
[[ -n $homepage ]] || fail "the package has no Homepage"
grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" ||
    fail "the AppStream homepage differs from the package's ($homepage)"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ \<[^@]+@[^.@]+\.[^@]+\>$ && $maintainer != *localhost* ]] ||
    fail "the maintainer has no real address: $maintainer"

# Hardening, read from the ELF file (the same tests as hardening-check).
headers=$(for part in -h -l -d -S --dyn-syms; do readelf -W "$part" "$program"; done)
grep -qE 'Type:[[:space:]]+DYN' <<<"$headers" || fail "the program is not position-independent"
grep -qE '\(FLAGS_1\).*\bPIE\b' <<<"$headers" || fail "the program is not marked as a PIE"
grep -q 'GNU_RELRO' <<<"$headers" || fail "the program has no RELRO segment"
grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b' <<<"$headers" ||
    fail "the program binds lazily (no BIND_NOW): only partial RELRO"
grep -q '__stack_chk_fail' <<<"$headers" || fail "the program has no stack protector"
grep -qE '__[a-z_]+_chk\b' <<<"$headers" || fail "the program calls no fortified libc functions"
if grep -qE '\] \.(symtab|debug_[a-z]+|comment) ' <<<"$headers"; then
    fail "the packaged program is not stripped: $(grep -oE '\] \.(symtab|debug_[a-z]+|comment) ' <<<"$headers" | tr -d '] ' | tr '\n' ' ')"
fi
# hardening-check also tests features that Debian 12's flags do not give (control-flow
# protection), so its verdict on the five that Debian's flags give everywhere is what counts.
if command -v hardening-check >/dev/null; then
    hardening-check "$program" >"$out/hardening.log" 2>&1 || true
    cat "$out/hardening.log"
    for feature in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
        'Read-only relocations' 'Immediate binding'; do
        grep -q "^ $feature: yes" "$out/hardening.log" || fail "hardening-check: $feature is not yes"
    done
fi

# The debugging symbols sit in the -dbgsym package under the program's build id.
build_id=$(readelf -n "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
[[ -n $build_id ]] || fail "the program has no build id"
debug_path=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
dpkg-deb -c "$ddeb" | awk '{print $6}' | grep -qxF "$debug_path" ||
    fail "the -dbgsym package lacks $debug_path"
dpkg-deb -x "$ddeb" "$out/dbgsym"
# (readelf complains that a debug file's interpreter segment is empty: it is meant to be.)
readelf -S "$out/dbgsym/$debug_path" 2>/dev/null | grep -q '\.debug_info' ||
    fail "$debug_path holds no debugging information"

# The manual pages render without a complaint from man or groff (where man-db is installed).
if command -v man >/dev/null; then
    for page in man6/hangul-drill.6.gz ko/man6/hangul-drill.6.gz; do
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/$page" \
            >"$out/man.txt" 2>"$out/man.log" || fail "man cannot show $page: $(cat "$out/man.log")"
        [[ ! -s $out/man.log ]] || fail "man warns about $page: $(cat "$out/man.log")"
        grep -q 'hangul-drill' "$out/man.txt" || fail "$page shows no text"
    done
else
    echo "man is not installed (package man-db): the manual pages are not rendered"
fi

# AppStream data validates where it is installed. AppStream before 1.0 does not know the
# <developer> element yet and says so; that note is the only one it may give.
"$appstreamcli" validate-tree --no-net --pedantic "$root" >"$out/appstream.log" 2>&1 ||
    fail "AppStream data does not validate: $(cat "$out/appstream.log")"
findings=$(grep -E '^[[:space:]]*[EWIP]: ' "$out/appstream.log" |
    grep -vE '^[[:space:]]*I: [^ ]+: unknown-tag developer$' || true)
[[ -z $findings ]] || fail "AppStream reports: $findings"

# apt resolves its dependencies (a dry run: nothing is installed).
if [[ $(id -u) -eq 0 ]]; then
    apt-get install --simulate -qq "$deb" >"$out/apt.log" 2>&1 ||
        fail "apt cannot install the package: $(cat "$out/apt.log")"
fi

# The menu entry's command starts the installed program, which opens its window with the
# X11 class that the entry's StartupWMClass names and, launched as StartupNotify=true asks,
# ends the launch feedback: it sends a startup-notification message to the root window.
entry=$root/usr/share/applications/hangul-drill.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == hangul-drill ]] || fail "unexpected Exec line: $exec_line"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
grep -qx 'StartupNotify=true' "$entry" || fail "the desktop entry asks for no startup notification"
begin_session
start_xserver "$work" || fail "no X server"
xev -root -event property >"$work/xev.log" 2>&1 &
xev_pid=$!
trap 'kill $xev_pid 2>/dev/null || true; end_session' EXIT
# xev listens once it reports a property that is set on the root window after it started.
for _ in $(seq 50); do
    xprop -root -f _CHECK_PACKAGE 8s -set _CHECK_PACKAGE ready
    grep -q '_CHECK_PACKAGE' "$work/xev.log" && break
    sleep 0.1
done
grep -q '_CHECK_PACKAGE' "$work/xev.log" || fail "xev does not listen on the root window"
export DESKTOP_STARTUP_ID=hangul-drill-check_TIME0
PATH="$root/usr/bin:$PATH" start_drill "$exec_line" ||
    fail "the installed program opened no window: $(cat "$work/drill.log")"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == "WM_CLASS(STRING) = \"hangul-drill\", \"$wm_class\"" ]] ||
    fail "the window's class is not the desktop entry's ($wm_class): $class"
for _ in $(seq 50); do grep -q '_NET_STARTUP_INFO_BEGIN' "$work/xev.log" && break; sleep 0.1; done
grep -q '_NET_STARTUP_INFO_BEGIN' "$work/xev.log" || fail "the program sent no startup notification"
echo "1 passed, 0 failed"
