#!/bin/sh
# The example road, run in build/example so that the tree stays clean: hex
# records to an image, the image to two byte lanes and back, to Intel HEX
# and back, each step checked against the files shipped beside this script;
# then the clean-up, and the same build again with the Makefile beside
# this script, where GNU make is there.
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

# The same image, lanes and records as a firmware build makes them, with
# the Makefile beside this script (its grouped target needs GNU make 4.3 or
# later): a good build, two jobs at a time, then a record damaged in the
# .MOT, which fails the build and leaves every target as it was, with no
# temporary file beside it.
gnu_make_4_3() {
    version=$(make --version 2>/dev/null | sed -n '1s/^GNU Make \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
    [ -n "$version" ] || return 1
    set -- $version
    [ "$1" -gt 4 ] || { [ "$1" -eq 4 ] && [ "$2" -ge 3 ]; }
}

# make with this road's tools, its texts shown as step shows a tool's; its
# status is left in $status.
made() {
    echo "\$ make$(shown "$@")"
    status=0
    if [ -n "$run$exe" ]; then
        ROMKIT_CHARSET=UTF-8 make -f "$here/Makefile" "$@" RECFLAT="$run $bin/recflat$exe" \
            LANEFORK="$run $bin/lanefork$exe" IMGCAST="$run $bin/imgcast$exe" >../said 2>&1 || status=$?
    else
        PATH=$bin:$PATH ROMKIT_CHARSET=UTF-8 make -f "$here/Makefile" "$@" >../said 2>&1 || status=$?
    fi
    tr -d '\r' <../said
    rm -f ../said
}

if [ ! -f "$here/Makefile" ]; then
    echo "(No Makefile beside this script: the road with make is left out.)"
elif ! gnu_make_4_3; then
    echo "(No GNU make 4.3 or later here: the road with make is left out.)"
else
    mkdir MAKE
    cd MAKE
    echo "\$ cd MAKE"
    cp "$here/DEMO.MOT" .
    made -j 2 --output-sync
    [ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
    cmp DEMO.BIN "$here/DEMO.BIN"
    cmp DEMO.EVN "$here/DEMO.EVN"
    cmp DEMO.ODD "$here/DEMO.ODD"
    step recflat DEMO.HEX AGAIN.BIN
    cmp AGAIN.BIN "$here/DEMO.BIN"
    rm AGAIN.BIN
    cp DEMO.HEX ../MADE.HEX

    # One checksum off, a second later than the targets by any clock.
    sleep 1
    sed 's/^\(S1130010.*\)A7/\1A8/' "$here/DEMO.MOT" >DEMO.MOT
    if cmp -s DEMO.MOT "$here/DEMO.MOT"; then
        echo "the damaged DEMO.MOT is the shipped one"
        exit 1
    fi
    echo "\$ # DEMO.MOT with a damaged checksum in its record at 0010"
    made
    if [ "$status" -eq 0 ]; then
        echo "make passed a damaged record"
        exit 1
    fi
    echo "exit status $status"
    cmp DEMO.BIN "$here/DEMO.BIN"
    cmp DEMO.EVN "$here/DEMO.EVN"
    cmp DEMO.ODD "$here/DEMO.ODD"
    cmp DEMO.HEX ../MADE.HEX
    echo "\$ ls -A"
    LC_ALL=C ls -A
    [ "$(LC_ALL=C ls -A)" = "DEMO.BIN
DEMO.EVN
DEMO.HEX
DEMO.MOT
DEMO.ODD" ]
    cd ..
fi

echo "The road is done: every image and lane matched the ones in examples/."
