#!/usr/bin/env bash
# tightfolders: runs a test where saving can really fail.
#
#   tightfolders.sh CMD ARGS...
#
# In a private mount namespace (the caller's mounts are untouched) it makes
#   $MIROVEX_FULL_FOLDER      a tmpfs of 384 KiB: a large picture does not fit
#   $MIROVEX_READONLY_FOLDER  a read-only view of $MIROVEX_WRITABLE_FOLDER, so
#                             a test can put an old file there first
# and runs CMD with those three variables set. Root ignores file modes, so a
# chmod proves nothing here: only a mount refuses root a write.
# Without root or unshare the test cannot be made: under CI=true that is a
# failure, elsewhere the test is skipped (exit 77).
set -u -o pipefail

unavailable() {
    echo "tightfolders: $*" >&2
    if [[ ${CI:-} == true ]]; then exit 1; fi
    exit 77
}

if [[ ${1:-} == --inside ]]; then
    shift
    base=$(mktemp -d /tmp/tightfolders.XXXXXX) || exit 1
    mkdir -p "$base/full" "$base/writable" "$base/readonly"
    mount -t tmpfs -o size=384k,mode=0755 tightfull "$base/full" || exit 1
    mount --bind "$base/writable" "$base/readonly" || exit 1
    mount -o remount,bind,ro "$base/readonly" || exit 1
    export MIROVEX_FULL_FOLDER=$base/full MIROVEX_WRITABLE_FOLDER=$base/writable MIROVEX_READONLY_FOLDER=$base/readonly
    "$@"
    status=$?
    umount "$base/readonly" "$base/full" 2>/dev/null
    rm -rf "$base"
    exit "$status"
fi

(( EUID == 0 )) || unavailable "needs root to mount a full and a read-only folder"
command -v unshare >/dev/null || unavailable "unshare (util-linux) is missing"
unshare --mount --propagation private true 2>/dev/null || unavailable "this machine refuses a private mount namespace"
exec unshare --mount --propagation private bash "$0" --inside "$@"
