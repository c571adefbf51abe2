#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it from this build tree,
# dpkg -x unpacks it into a temporary root, and from there the installed
# program prints its version and converts a fixture to the same script as
# the build tree's program; its control fields name the runtime packages and
# no -dev one; the desktop entry, the metainfo, the manual page and the MIME
# glob pass their validators. lintian, when present, reports but never fails.
# Usage: debian-package-test.sh BUILD_DIR FIXTURES_DIR VERSION
set -euo pipefail
build=${1:?build tree}
fixtures=${2:?fixtures folder}
version=${3:?version}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup.sh installs it)"; exit 1; }; }
for tool in cpack dpkg-deb dpkg desktop-file-validate appstreamcli groff update-mime-database file xmllint; do need "$tool"; done
fixture=$fixtures/nwind.mdb
[ -f "$fixture" ] || { echo "FAIL: the fixture $fixture is absent"; exit 1; }

work=$(mktemp -d /tmp/tabvault-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== cpack"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"; echo "FAIL: cpack could not build the package"; exit 1
fi
deb=$work/out/tabvault_${version}_amd64.deb
[ -f "$deb" ] || { ls -l "$work/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }

echo "== control fields"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# What the program links (found by dpkg-shlibdeps) and what it loads at run
# time (named by hand): Qt's SQL drivers, the ODBC manager, FreeTDS.
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-mysql libqt6sql6-odbc \
               unixodbc tdsodbc libmdb3; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
grep -Eq -- '-dev( |,|$)' <<<"$depends" && fail "Depends names a -dev package: $depends"
[ "$(dpkg-deb -f "$deb" Package)" = tabvault ] || fail "the package is not called tabvault"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

echo "== unpacked"
root=$work/root
dpkg -x "$deb" "$root"
app_id=io.github.tabvault.Tabvault
for file in usr/bin/tabvault usr/libexec/tabvault/tabvault-wizard usr/share/tabvault/varnok.html usr/share/man/man1/tabvault.1.gz \
            usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
            usr/share/mime/packages/tabvault.xml usr/share/doc/tabvault/copyright \
            usr/share/doc/tabvault/changelog.gz; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for size in 16 22 24 32 48 64; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    if [ -f "$icon" ]; then
        file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
    else
        fail "the package lacks the ${size}x$size icon"
    fi
done
# The scalable icon, which software centres show at 128 pixels and more, and
# the icon the menu entry names, in every size installed.
svg=$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg
if [ -f "$svg" ]; then
    file "$svg" | grep -q "SVG Scalable Vector Graphics image" || fail "$svg is not an SVG image: $(file -b "$svg")"
    xmllint --noout "$svg" || fail "$svg is not well-formed XML"
else
    fail "the package lacks the scalable icon"
fi
entry_icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$app_id.desktop")
[ "$entry_icon" = "$app_id" ] || fail "the menu entry's icon is '$entry_icon', not $app_id"
unexpected=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev '^\./usr/($|bin/|libexec/$|libexec/tabvault/|share/)' || true)
[ -z "$unexpected" ] || fail "files outside /usr/bin, /usr/libexec/tabvault and /usr/share: $unexpected"

echo "== the installed program"
program=$root/usr/bin/tabvault
out=$("$program" --version) || fail "tabvault --version failed"
[ "$out" = "tabvault $version" ] || fail "tabvault --version printed '$out'"
if "$program" convert "$fixture" --dump "$work/installed.sql" >"$work/installed.log" 2>&1; then
    "$build/src/app/tabvault" convert "$fixture" --dump "$work/built.sql" >/dev/null 2>&1 \
        || fail "the build tree's program could not convert $fixture"
    cmp -s "$work/installed.sql" "$work/built.sql" \
        || fail "the installed program's script of $fixture differs from the build tree's"
    [ -s "$work/installed.sql" ] || fail "the installed program wrote an empty script"
else
    cat "$work/installed.log"; fail "the installed program could not convert $fixture"
fi

echo "== validators"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
grep -qx "Exec=tabvault %f" "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry does not pass the file"
# The menu entry's command with a file, as a file manager runs it: the wizard
# comes up and stays until closed (here, until timeout ends it).
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app_id.desktop")
read -r -a entry_command <<<"${exec_line//%f/$fixture}"
entry_command[0]=$root/usr/bin/${entry_command[0]}
status=0
timeout 3 env QT_QPA_PLATFORM=offscreen "${entry_command[@]}" >"$work/entry.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/entry.log"; fail "the menu entry's command ended by itself (status $status)"; }
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
warnings=$(zcat "$root/usr/share/man/man1/tabvault.1.gz" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "the installed manual page renders with warnings: $warnings"
# The system's MIME database with our package added: .accdb is an Access file.
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/tabvault.xml" "$work/mime/packages/"
XDG_DATA_DIRS=$work update-mime-database "$work/mime" || fail "update-mime-database refused the MIME package"
grep -q '^[0-9]*:application/vnd.ms-access:\*\.accdb$' "$work/mime/globs2" || fail ".accdb is not application/vnd.ms-access"
grep -q '^[0-9]*:application/vnd.ms-access:\*\.mdb$' "$work/mime/globs2" || fail ".mdb is not application/vnd.ms-access"

echo "== apt on a machine with nothing installed (simulated)"
# An empty dpkg status stands for a fresh system: apt must find every
# dependency, and theirs, in the archive.
if [ -z "$(apt-cache policy libqt6sql6-mysql 2>/dev/null | grep -v '(none)' | grep 'Candidate:')" ]; then
    if [ -n "${CI:-}" ]; then fail "apt knows no packages; scripts/setup.sh runs apt-get update"
    else echo "not checked: apt knows no packages (apt-get update)"; fi
else
    : >"$work/empty-status"
    if ! apt-get -s -o Dir::State::status="$work/empty-status" install "$deb" >"$work/apt.log" 2>&1; then
        tail -20 "$work/apt.log"; fail "apt cannot install the package on a fresh system"
    elif ! grep -q '^Inst tabvault ' "$work/apt.log"; then
        tail -20 "$work/apt.log"; fail "apt would not install tabvault"
    fi
fi

if command -v lintian >/dev/null; then
    echo "== lintian (reports only)"
    lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
fi

if ((failures)); then echo "$failures check(s) failed"; exit 1; fi
echo "the package installs and runs"
