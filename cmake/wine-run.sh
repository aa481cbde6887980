#!/bin/sh
# Runs one Windows program of the build under wine64, for ctest and for
# the tests' discovery (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wine-run.sh WINE64 STATE_DIR PROGRAM [ARGUMENT...]
#   wine-run.sh WINE64 STATE_DIR --remove
#
# The first run makes a fresh prefix in a temporary directory and notes it
# in STATE_DIR; every run of the build tree then shares it, and --remove
# (the test run's last step) ends its server and deletes it.  The prefix
# reads the ANSI code page 932, as a Japanese Windows does, so that
# Shift-JIS names and arguments are text: wine takes that from a ja_JP
# locale, made here with localedef beside the prefix.  Its server and
# system processes are started away from the caller's streams, so that
# none of them holds a pipe ctest waits on.
set -eu

wine64=$1
state=$2
shift 2
wineserver=$(dirname "$wine64")/wineserver
mkdir -p "$state"

# Also without the lock's descriptor: a server or system process that kept
# it would hold the lock for as long as it lives.
quiet() {
    "$@" </dev/null >/dev/null 2>&1 9>&-
}

in_prefix() {
    WINEPREFIX=$prefix/prefix WINEDEBUG=-all LOCPATH=$prefix/locale LC_ALL=ja_JP.UTF-8 "$@"
}

if [ "${1:-}" = "--remove" ]; then
    exec 9>"$state/lock"
    flock 9
    if [ -s "$state/prefix" ]; then
        prefix=$(cat "$state/prefix")
        if [ -d "$prefix/prefix" ]; then
            in_prefix "$wineserver" -k 2>/dev/null || true
            in_prefix "$wineserver" -w 2>/dev/null || true
        fi
        rm -rf "$prefix"
    fi
    rm -f "$state/prefix"
    exit 0
fi

(
    flock 9
    prefix=$(cat "$state/prefix" 2>/dev/null || true)
    if [ -z "$prefix" ] || [ ! -f "$prefix/ready" ]; then
        prefix=$(mktemp -d "${TMPDIR:-/tmp}/romkit-wine.XXXXXX")
        mkdir -p "$prefix/locale"
        if ! quiet localedef -i ja_JP -f UTF-8 "$prefix/locale/ja_JP.UTF-8" &&
            [ ! -d "$prefix/locale/ja_JP.UTF-8" ]; then
            echo "wine-run.sh: localedef cannot make ja_JP.UTF-8 (apt-get install locales)" >&2
            exit 1
        fi
        mkdir -p "$prefix/prefix"
        in_prefix quiet "$wineserver" -p30 || true
        WINEDLLOVERRIDES="mscoree,mshtml=" in_prefix quiet "$wine64" wineboot -i
        # A leading "." is an ordinary name on Windows, not a hidden one.
        in_prefix quiet "$wine64" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f
        touch "$prefix/ready"
        echo "$prefix" >"$state/prefix"
    elif in_prefix quiet "$wineserver" -p30; then
        # A new server: its system processes start here, not in the run.
        in_prefix quiet "$wine64" wineboot
    fi
) 9>"$state/lock" || exit 1

prefix=$(cat "$state/prefix")
unset DISPLAY WAYLAND_DISPLAY
# The loader is linked at 0x7d000000 and the kernel starts its heap at a
# random place up to 1 GiB above it.  Once in a few thousand starts the
# heap covers 0x7ffe0000, where every Windows process maps its shared user
# data: the new process dies in its start-up ("failed to map the shared
# user data") and CreateProcess fails with ERROR_INTERNAL_ERROR.  Without
# address randomization, which the processes it starts inherit, the heap
# lies right behind the loader.
fixed_layout=
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_layout="setarch $(uname -m) -R"
fi
in_prefix exec $fixed_layout "$wine64" "$@"
