#!/bin/sh
# The example road, run in build/example so that the tree stays clean: hex
# records to an image, the image to two byte lanes and back, to Intel HEX
# and back, each step checked against the files shipped beside this script;
# then the clean-up.
#
# KIT_BIN names the directory of the tools, KIT_WORK the one to run in.
# For the Windows build, KIT_EXE=.exe and KIT_RUN the command that runs a
# Windows program here (wine64, or the build's cmake/wine-run.sh).
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${KIT_BIN:-$here/../build/release/bin}" && pwd)
work=${KIT_WORK:-$here/../build/example}
run=${KIT_RUN:-}
exe=${KIT_EXE:-}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$here/DEMO.MOT" "$here/DEMO.HEX" .

# Runs one tool and shows what it wrote, in UTF-8 (the kit converts its
# own texts when asked, redirected too) and without the progress counter's
# carriage returns.
step() {
    echo "\$ $*"
    tool=$1
    shift
    status=0
    # $run is a command with its own arguments, or nothing.
    ROMKIT_CHARSET=UTF-8 $run "$bin/$tool$exe" "$@" >said 2>&1 || status=$?
    sed 's/\r\t\r[0-9A-F]*//g; s/\r//g' said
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
