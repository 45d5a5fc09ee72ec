#!/usr/bin/env bash
# Runs lintian on the package that the contents test left in --deb-dir: no error and no
# warning may remain, and in a build with Debian's hardening flags not even lintian's notes
# on hardening (bindnow and fortified functions are only informational there).
set -euo pipefail

while [ $# -gt 0 ]; do
    case "$1" in
    --lintian) lintian=$2 ;;
    --deb-dir) deb_dir=$2 ;;
    --hardened) hardened=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done

debs=("$deb_dir"/*.deb)
if [ ! -f "${debs[0]}" ]; then
    echo "skipped: the contents test left no package in $deb_dir"
    exit 77
fi

# lintian's exit status says only whether a tag at or above --fail-on was found; its tags
# are read here, so that a note on hardening counts too. Run as root, it warns on standard
# error that it should not be; no tag is written there.
status=0
"$lintian" --display-info --tag-display-limit 0 --fail-on none "${debs[@]}" >"$deb_dir/lintian.log" ||
    status=$?
cat "$deb_dir/lintian.log"
if [ "$status" -ne 0 ]; then
    echo "FAIL: lintian could not check the package (exit status $status)" >&2
    exit 1
fi
pattern='^[EW]: '
[ "${hardened:-OFF}" = ON ] && pattern='^[EW]: |^I: [^ ]+ hardening-'
if grep -qE "$pattern" "$deb_dir/lintian.log"; then
    echo "FAIL: lintian reports the tags above" >&2
    exit 1
fi
echo "lintian: no error, no warning$([ "${hardened:-OFF}" = ON ] && echo ', no note on hardening')"
