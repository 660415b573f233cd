#!/bin/sh
# Installs kelmora into a temporary root and validates what it installs, builds the Debian
# package, checks it with lintian, its contents and dependencies, and starts every program it
# carries from the unpacked package: with the arguments a file manager passes, with --help,
# --version and wrong arguments, and through "Open with" of a folder.
# Usage: package_test.sh BUILD_DIR CMAKE CPACK
set -eu
build=$1
cmake=$2
cpack=$3

work=$(mktemp -d)
# On every way out, also when a check fails while programs run: end what was started.
cleanup() {
    if [ -f "$work/started" ]; then
        while IFS='|' read -r _ group _ _; do
            kill -KILL -"$group" 2>/dev/null || true
        done <"$work/started"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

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
        grep -qx "Exec=$name %f" "$entry" || fail "$entry does not start $name with a path"
        grep -q "^MimeType=." "$entry" || fail "$entry names no types it opens"
        [ -f "$usr/share/man/man1/$name.1.gz" ] || fail "$name has no manual page"
        gzip -t "$usr/share/man/man1/$name.1.gz" || fail "the manual page of $name is damaged"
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

# Debian's own checks: no error and no warning (informational tags are allowed).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

dpkg-deb -c "$deb" >"$work/contents"
for path in usr/bin/kelmora-grid usr/bin/$helper usr/share/applications/kelmora-grid.desktop \
    usr/share/metainfo/io.github.kelmora.grid.metainfo.xml \
    usr/share/man/man1/kelmora-grid.1.gz usr/share/doc/kelmora/copyright \
    usr/share/doc/kelmora/changelog.gz \
    usr/share/icons/hicolor/scalable/apps/kelmora.svg; do
    grep -q " \./$path\$" "$work/contents" || fail "$path is not in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6webenginewidgets6 fonts-ipafont-gothic qt6-translations-l10n \
    libqt6webengine6-data; do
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

# The command line, without a window: --version, --help, and wrong arguments (status 2, one
# line on standard error).
for program in $(programs "$root/usr"); do
    name=$(basename "$program")
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "$name --version failed"
    echo "$version" | grep -Eqx "$name [0-9]+\.[0-9]+" || fail "$name --version printed: $version"
    env -u DISPLAY "$program" --help | grep -q "^Usage: $name " || fail "$name --help shows no usage"
    for wrong in --no-such-option "$work/no such path"; do
        status=0
        env -u DISPLAY "$program" "$wrong" >"$work/out" 2>"$work/err" || status=$?
        [ "$status" = 2 ] || fail "$name $wrong ended with $status, not 2"
        if [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" != 1 ]; then
            fail "$name $wrong printed: $(cat "$work/out" "$work/err")"
        fi
    done
done

# A folder of saved pages, as a file manager hands it over.
pages="$work/saved pages"
mkdir -p "$pages"
echo '<html><body>one</body></html>' >"$pages/one.htm"

# Each program runs in a process group of its own, so that the browser engine's helper
# processes end with it. It must stay up for 3 s, started in the right folder (the folder that
# was given, or the folder of the file), with Qt's own options and the engine's arguments.
started=$work/started # one line a program: PID|PROCESS GROUP|NAME|FOLDER IT MUST RUN IN
: >"$started"
start_program() { # NAME FOLDER ARGS...
    name=$1
    expected=$2
    shift 2
    QT_QPA_PLATFORM=offscreen setsid "$@" >"$work/$name.log" 2>&1 &
    echo "$!|$!|$name|$expected" >>"$started"
}
start_program grid "$pages" "$root/usr/bin/kelmora-grid" -platform offscreen "$pages" \
    --webEngineArgs --disable-gpu
if [ -x "$root/usr/bin/kelmora-single" ]; then
    start_program single "$pages" "$root/usr/bin/kelmora-single" "$pages/one.htm"
fi

# "Open with": a desktop whose handler for folders is kelmora-grid opens a folder in it.
if command -v gio >/dev/null 2>&1; then
    desktop=$work/desktop
    mkdir -p "$desktop/config" "$desktop/data/applications" "$desktop/bin"
    cp "$root"/usr/share/applications/*.desktop "$desktop/data/applications/"
    ln -s "$root/usr/bin/kelmora-grid" "$desktop/bin/kelmora-grid"
    printf '[Default Applications]\ninode/directory=kelmora-grid.desktop\n' \
        >"$desktop/config/mimeapps.list"
    opened="$work/opened/a folder"
    mkdir -p "$opened"
    echo '<html><body>two</body></html>' >"$opened/two.htm"
    env HOME="$desktop" XDG_CONFIG_HOME="$desktop/config" XDG_DATA_HOME="$desktop/data" \
        XDG_DATA_DIRS="$desktop/data" PATH="$desktop/bin:$PATH" QT_QPA_PLATFORM=offscreen \
        setsid gio open "$opened" >"$work/open-with.log" 2>&1 ||
        fail "gio open: $(cat "$work/open-with.log")"
    # gio starts the program and returns; find it by its working folder.
    found=""
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        for pid in $(pgrep -x kelmora-grid || true); do
            [ "$(readlink "/proc/$pid/cwd")" = "$opened" ] && found=$pid
        done
        [ -n "$found" ] && break
        sleep 0.5
    done
    [ -n "$found" ] || fail "gio open did not start kelmora-grid in $opened"
    echo "$found|$(ps -o pgid= -p "$found" | tr -d ' ')|open-with|$opened" >>"$started"
fi

sleep 3
status=0
groups=""
while IFS='|' read -r pid group name expected; do
    if kill -0 "$pid" 2>/dev/null; then
        cwd=$(readlink "/proc/$pid/cwd")
        if [ "$cwd" != "$expected" ]; then
            echo "FAIL: $name runs in $cwd, not in $expected" >&2
            status=1
        fi
        kill -TERM -"$group"
        groups="$groups $group"
    else
        echo "FAIL: $name ended within 3 s: $(cat "$work/$name.log")" >&2
        status=1
    fi
done <"$started"
# Wait until the programs and their engine processes have gone (what gio started is no child
# of this script). The engine may take SIGTERM for itself once it runs, so what is still there
# after five seconds is killed.
for signal in TERM KILL; do
    for _ in $(seq 25); do
        alive=""
        for group in $groups; do
            kill -0 -"$group" 2>/dev/null && alive="$alive $group"
        done
        groups=$alive
        [ -z "$groups" ] && break
        sleep 0.2
    done
    [ -z "$groups" ] && break
    [ "$signal" = KILL ] || for group in $groups; do kill -KILL -"$group" 2>/dev/null || true; done
done
wait
exit $status
