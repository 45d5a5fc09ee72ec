#!/usr/bin/env bash
# Builds the Debian package from the installed tree of an already built build directory and
# checks what a user would get: both programs, the desktop integration files, the control
# fields, dependencies computed from the binaries, metadata that still validates once it has
# gone through the package, the copyright file, the changelog and the man pages, and, for a
# build with Debian's hardening flags, that the binaries carry them. The package is left in
# the --out directory for the lintian test.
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
    --out) out=$2 ;;
    --readelf) readelf=$2 ;;
    --dpkg-parsechangelog) dpkg_parsechangelog=$2 ;;
    --changelog) changelog=$2 ;;
    --license) license=$2 ;;
    --hardened) hardened=$2 ;;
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

rm -rf "$out"
if ! "$cpack" --config "$config" -G DEB -B "$out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack did not build the package" >&2
    exit 1
fi
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    ls -l "$out" >&2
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
# Qt's own texts in Ukrainian; the window works without them, in English there.
tr ',' '\n' <<<"$(field Recommends)" | grep -qx ' *qt6-translations-l10n *' ||
    fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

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
doc=usr/share/doc/balohraf
man=usr/share/man/man1
for file in "$desktop" "$metainfo" "$icon" "$doc/copyright" "$doc/changelog.gz" \
    "$man/balohraf.1.gz" "$man/balohraf-stats.1.gz"; do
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

# Debian's files are compressed with no name and no time in the gzip header (flag bit 3 and
# bytes 4-7), so that the same source gives the same package.
reproducible_gzip() {
    local header
    header=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [ "${header:0:6}" = 1f8b08 ] && (((0x${header:6:2} & 0x08) == 0)) &&
        [ "${header:8:8}" = 00000000 ]
}
for file in "$doc/changelog.gz" "$man/balohraf.1.gz" "$man/balohraf-stats.1.gz"; do
    [ -f "$root/$file" ] || continue
    reproducible_gzip "$root/$file" || fail "$file has a name or a time in its gzip header"
done

# The copyright file in Debian's machine-readable format, its licence the one of LICENSE.
copyright=$root/$doc/copyright
if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright is not in the machine-readable format"
    # The stand-alone licence paragraph, the last: indented lines, " ." for an empty one.
    awk '/^License: Expat$/ { n = 0; next } { line[++n] = $0 }
         END { for (i = 1; i <= n; i++) print line[i] }' "$copyright" |
        sed 's/^ //; s/^\.$//' >"$work/license"
    sed '1,/^Copyright /d' "$license" | sed '1{/^$/d}' >"$work/license.expected"
    cmp -s "$work/license" "$work/license.expected" ||
        fail "the licence in copyright is not the one of LICENSE: $(diff "$work/license.expected" "$work/license" | head -n 5)"
fi

# The changelog as written in the source, and the release it names everywhere else.
if [ -f "$root/$doc/changelog.gz" ]; then
    gzip -dc "$root/$doc/changelog.gz" >"$work/changelog"
    cmp -s "$work/changelog" "$changelog" || fail "changelog.gz is not packaging/changelog"
    "$dpkg_parsechangelog" -l "$work/changelog" >/dev/null || fail "dpkg-parsechangelog cannot read the changelog"
    release_version=$("$dpkg_parsechangelog" -l "$work/changelog" -SVersion)
    [ "$release_version" = "$version" ] || fail "the changelog's release is $release_version, the package $version"
    # The date as written, in the changelog's own time zone: "Tue, 22 Dec 2026 12:00:00 +0000".
    release_day=$("$dpkg_parsechangelog" -l "$work/changelog" -SDate | cut -d' ' -f2-4)
    release_date=$(LC_ALL=C date -d "$release_day" +%F)
    release_month=$(LC_ALL=C date -d "$release_day" '+%B %Y')
    expected_release="<release version=\"$release_version\" date=\"$release_date\"/>"
    grep -qF "$expected_release" "$root/$metainfo" ||
        fail "the metainfo's release is not $expected_release: $(grep '<release ' "$root/$metainfo")"
fi
homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$root/$metainfo")
[ -n "$homepage" ] && [ "$homepage" = "$(field Homepage)" ] ||
    fail "the metainfo's homepage '$homepage' is not the package's '$(field Homepage)'"

# The man pages, made from each program's --help: every option the help names is on the
# page, with the program's version and the release's month.
# man_text PAGE: the page's source with roff's escapes and font changes taken out.
man_text() { gzip -dc "$1" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[,/]//g'; }
for program in balohraf balohraf-stats; do
    page=$root/$man/$program.1.gz
    [ -f "$page" ] || continue
    man_text "$page" >"$work/$program.man"
    title=$(grep -m 1 '^\.TH ' "$work/$program.man")
    [[ "$title" == ".TH ${program^^} \"1\" \"${release_month:-}\" \"$program $version\" "* ]] ||
        fail "$program.1: title line '$title' lacks the release month or the version $version"
    "$root/usr/bin/$program" --help >"$work/$program.help"
    options=$(grep -oE '^ {2}(-[a-z], )?--[a-z-]+' "$work/$program.help" | grep -oE -- '--[a-z-]+' || true)
    [ -n "$options" ] || fail "$program --help names no option"
    for option in $options; do
        grep -qF -- "$option" "$work/$program.man" || fail "$program.1 lacks $option of $program --help"
    done
done

for program in balohraf balohraf-stats; do
    "$readelf" -SW "$root/usr/bin/$program" | grep -qE ' \.(symtab|debug_[a-z]+) ' &&
        fail "$program is not stripped"
done

# Debian's hardening, read from the binaries: relocations read-only and resolved at start-up,
# the stack protector, and fortified libc calls (the window program prints its --help with
# printf, which _FORTIFY_SOURCE turns into __printf_chk).
if [ "${hardened:-OFF}" = ON ]; then
    for program in balohraf balohraf-stats; do
        binary=$root/usr/bin/$program
        "$readelf" -dW "$binary" | grep -qE '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' ||
            fail "$program is not linked with -z now"
        "$readelf" -lW "$binary" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
        "$readelf" --dyn-syms -W "$binary" >"$work/$program.symbols"
        grep -q ' UND __stack_chk_fail' "$work/$program.symbols" ||
            fail "$program has no stack protector"
    done
    grep -q ' UND __printf_chk' "$work/balohraf.symbols" && ! grep -qE ' UND printf(@| |$)' "$work/balohraf.symbols" ||
        fail "balohraf calls printf unfortified"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed on $(basename "$deb")" >&2
    exit 1
fi
echo "all checks passed on $(basename "$deb")"
