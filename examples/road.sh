#!/bin/sh
# The example road, run in build/example so that the tree stays clean: hex
# records to an image, the image to two byte lanes and back, to Intel HEX
# and back, each step checked against the files shipped beside this script;
# then the clean-up.
#
# KIT_BIN names the directory of the tools, KIT_WORK the one to run in
# (made afresh).  In the source tree they default to build/release/bin and
# build/example; anywhere else (the installed docs, say) to the tools on
# PATH and a fresh temporary directory, removed at the end, so that the
# road never writes beside this script.  For the Windows build, KIT_EXE=.exe
# and KIT_RUN the command that runs a Windows program here (wine64, or the
# build's cmake/wine-run.sh).
set -e
here=$(cd "$(dirname "$0")" && pwd)
run=${KIT_RUN:-}
exe=${KIT_EXE:-}
in_source_tree=false
[ -f "$here/../CMakePresets.json" ] && in_source_tree=true
if [ -n "${KIT_BIN:-}" ]; then
    bin=$KIT_BIN
elif $in_source_tree; then
    bin=$here/../build/release/bin
elif found=$(command -v "recflat$exe"); then
    bin=$(dirname "$found")
else
    echo "road.sh: no recflat$exe on PATH; set KIT_BIN to the tools' directory" >&2
    exit 1
fi
bin=$(cd "$bin" && pwd)
if [ -n "${KIT_WORK:-}" ] || $in_source_tree; then
    work=${KIT_WORK:-$here/../build/example}
    rm -rf "$work"
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/romkit-road.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
cd "$work"
echo "The road runs in $(pwd), with the tools in $bin."
cp "$here/DEMO.MOT" "$here/DEMO.HEX" .

# The arguments as a shell takes them: one with a wildcard or a blank in
# single quotes.
shown() {
    for arg in "$@"; do
        case $arg in
        *[!A-Za-z0-9._/-]*) printf " '%s'" "$arg" ;;
        *) printf ' %s' "$arg" ;;
        esac
    done
}

# Runs one tool and shows what it wrote, both streams in the order written,
# in UTF-8 (the kit converts its own texts when asked, redirected too) and
# with the DOS line ends made Unix ones.  Redirected, no progress counter is
# written.
step() {
    echo "\$$(shown "$@")"
    tool=$1
    shift
    status=0
    # $run is a command with its own arguments, or nothing.
    ROMKIT_CHARSET=UTF-8 $run "$bin/$tool$exe" "$@" >said 2>&1 || status=$?
    tr -d '\r' <said
    rm -f said
    if [ "$status" -ne 0 ]; then
        echo "exit status $status"
        exit 1
    fi
}

step recflat DEMO.MOT
cmp DEMO.BIN "$here/DEMO.BIN"
step recflat DEMO.HEX FROMHEX.BIN
cmp FROMHEX.BIN "$here/DEMO.BIN"

# The image into the even and odd lanes of two 8-bit chips, and back.
step lanefork DEMO.BIN
cmp DEMO.EVN "$here/DEMO.EVN"
cmp DEMO.ODD "$here/DEMO.ODD"
step laneknit DEMO.EVN DEMO.ODD JOINED.BIN
cmp JOINED.BIN "$here/DEMO.BIN"

# The joined image to Intel HEX, and that read back into the same bytes.
step imgcast JOINED.BIN IMAGE.HEX
step recflat IMAGE.HEX AGAIN.BIN
cmp AGAIN.BIN "$here/DEMO.BIN"

# Clean up everything the road made; hushrm says nothing.
step hushrm '*.BIN' '*.EVN' '*.ODD' IMAGE.HEX
echo "\$ ls"
ls
[ "$(ls)" = "DEMO.HEX
DEMO.MOT" ]

echo "The road is done: every image and lane matched the ones in examples/."
