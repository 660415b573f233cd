#!/bin/sh
# Installs kelmora into a temporary root and validates what it installs, builds the Debian
# package, checks its contents and dependencies, and starts every program it carries from the
# unpacked package.
# Usage: package_test.sh BUILD_DIR CMAKE CPACK
set -eu
build=$1
cmake=$2
cpack=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints the width and height stored in a PNG's header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'
}

icon_sizes="16 32 48 64 128 256"

# The programs a user starts; beside them stands the help-file reader they start themselves.
helper=kelmora-help-reader
programs() {
    for program in "$1"/bin/*; do
        [ "$(basename "$program")" = "$helper" ] || echo "$program"
    done
}

# Every program installed has its menu entry, its software-centre description and its icon.
check_tree() {
    usr=$1
    [ -x "$usr/bin/kelmora-grid" ] || fail "kelmora-grid is not installed"
    [ -x "$usr/bin/$helper" ] || fail "$helper is not installed beside the programs"
    for program in $(programs "$usr"); do
        name=$(basename "$program")
        entry=$usr/share/applications/$name.desktop
        [ -f "$entry" ] || fail "$name has no desktop entry"
        grep -qx "Exec=$name" "$entry" || fail "$entry does not start $name"
        icon=$(sed -n 's/^Icon=//p' "$entry")
        [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
        grep -lq "<binary>$name</binary>" "$usr"/share/metainfo/*.metainfo.xml ||
            fail "no metainfo describes $name"
    done
    for size in $icon_sizes; do
        png=$usr/share/icons/hicolor/${size}x${size}/apps/kelmora.png
        [ -f "$png" ] || fail "no ${size}x${size} icon"
        [ "$(png_size "$png")" = "${size}x${size}" ] ||
            fail "the ${size}x${size} icon is $(png_size "$png")"
    done
}

DESTDIR="$work/install" "$cmake" --install "$build" --prefix /usr >/dev/null
check_tree "$work/install/usr"
desktop-file-validate "$work"/install/usr/share/applications/*.desktop ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$work"/install/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"

"$cpack" -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
set -- "$work"/package/kelmora_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "cpack made no single kelmora_*.deb: $*"
fi
deb=$1
expected=kelmora_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb
[ "$(basename "$deb")" = "$expected" ] || fail "package is named $(basename "$deb"), not $expected"

dpkg-deb -c "$deb" >"$work/contents"
for path in usr/bin/kelmora-grid usr/bin/$helper usr/share/applications/kelmora-grid.desktop \
    usr/share/metainfo/io.github.kelmora.grid.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/kelmora.svg; do
    grep -q " \./$path\$" "$work/contents" || fail "$path is not in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6webenginewidgets6 fonts-ipafont-gothic; do
    echo "$depends" | tr ',' '\n' | grep -Eq "^ *$dependency( |\$)" ||
        fail "Depends lacks $dependency: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
check_tree "$root/usr"
for program in "$root"/usr/bin/*; do
    if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
        fail "$(basename "$program") carries a library search path"
    fi
done

# The reader ends quietly when its program hangs up.
"$root/usr/bin/$helper" </dev/null || fail "$helper did not end cleanly without its program"

# Each program runs in a process group of its own, so that the browser engine's helper
# processes end with it.
pids=""
for program in $(programs "$root/usr"); do
    QT_QPA_PLATFORM=offscreen setsid "$program" >"$work/$(basename "$program").log" 2>&1 &
    pids="$pids $!:$(basename "$program")"
done
sleep 3
status=0
for entry in $pids; do
    pid=${entry%%:*}
    name=${entry#*:}
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM -"$pid"
    else
        echo "FAIL: $name ended within 3 s: $(cat "$work/$name.log")" >&2
        status=1
    fi
    wait "$pid" || true
done
exit $status
