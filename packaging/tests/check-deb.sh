#!/usr/bin/env bash
# Builds the Debian package from the installed tree of an already built build directory and
# checks what a user would get: both programs, the desktop integration files, the control
# fields, dependencies computed from the binaries, and metadata that still validates once
# it has gone through the package.
set -euo pipefail

while [ $# -gt 0 ]; do
    case "$1" in
    --cpack) cpack=$2 ;;
    --dpkg-deb) dpkg_deb=$2 ;;
    --desktop-file-validate) desktop_file_validate=$2 ;;
    --appstreamcli) appstreamcli=$2 ;;
    --config) config=$2 ;;
    --version) version=$2 ;;
    --app-id) app_id=$2 ;;
    --missing) missing=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done

if [ -n "${missing:-}" ]; then
    echo "skipped: no target for ${missing//;/, } in this build yet"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cpack" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack did not build the package" >&2
    exit 1
fi
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    ls -l "$work/out" >&2
    echo "FAIL: expected exactly one .deb from cpack" >&2
    exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

field() { "$dpkg_deb" --field "$deb" "$1"; }
[ "$(field Package)" = balohraf ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', project is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)'"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "Description has no extended text"

# Only dpkg-shlibdeps writes these: libc6 with a minimum version, and the Qt and C++ runtime
# libraries the programs link. A hand-written list would lack the versions.
depends=$(field Depends)
echo "Depends: $depends"
# dependency NAME [versioned]: NAME is one of the Depends entries, with a ">=" bound if asked.
dependency() { tr ',' '\n' <<<"$depends" | awk -v name="$1" -v versioned="${2:-}" \
    '$1 == name && (versioned == "" || $2 == "(>=") { found = 1 } END { exit !found }'; }
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
    dependency "$lib" versioned || fail "Depends lacks a versioned $lib"
done
for plugin in qt6-qpa-plugins libqt6svg6; do
    dependency "$plugin" || fail "Depends lacks $plugin"
done

"$dpkg_deb" --contents "$deb" >"$work/contents"
awk '{print $6}' "$work/contents" | grep -v -E '^\./(usr(/.*)?)?$' >"$work/outside" &&
    fail "files outside /usr: $(tr '\n' ' ' <"$work/outside")"
awk '$2 != "root/root" { bad = 1 } END { exit !bad }' "$work/contents" &&
    fail "entries not owned by root/root"
mode_of() { awk -v p="./$1" '$6 == p {print $1}' "$work/contents"; }
for program in usr/bin/balohraf usr/bin/balohraf-stats; do
    mode=$(mode_of "$program")
    [ "$mode" = -rwxr-xr-x ] || fail "$program: ${mode:-missing} instead of -rwxr-xr-x"
done
desktop=usr/share/applications/$app_id.desktop
metainfo=usr/share/metainfo/$app_id.metainfo.xml
icon=usr/share/icons/hicolor/scalable/apps/$app_id.svg
for file in "$desktop" "$metainfo" "$icon"; do
    mode=$(mode_of "$file")
    [ "$mode" = -rw-r--r-- ] || fail "$file: ${mode:-missing} instead of -rw-r--r--"
done

root=$work/root
"$dpkg_deb" --extract "$deb" "$root"
"$desktop_file_validate" "$root/$desktop" || fail "desktop-file-validate on the packaged entry"
"$appstreamcli" validate --no-net "$root/$metainfo" || fail "appstreamcli validate on the packaged metainfo"
# The tree check also ties the metainfo to its desktop entry and finds the icon.
"$appstreamcli" validate-tree --no-net "$root" || fail "appstreamcli validate-tree on the package"

# The three files refer to each other and to the program by name; a rename of one alone
# leaves a menu entry that starts nothing or shows no icon.
key() { sed -n "s/^$1=//p" "$root/$desktop" | head -n 1; }
[ -x "$root/usr/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec=$(key Exec) is not a packaged program"
# Qt names the X11 window class after the program file; the desktop matches its windows
# to this entry by that name.
[ "$(key StartupWMClass)" = "$(key Exec | cut -d' ' -f1)" ] ||
    fail "StartupWMClass=$(key StartupWMClass) is not the window class of $(key Exec)"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(key Icon).svg" ] ||
    fail "Icon=$(key Icon) names no packaged icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$root/$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed on $(basename "$deb")" >&2
    exit 1
fi
echo "all checks passed on $(basename "$deb")"
