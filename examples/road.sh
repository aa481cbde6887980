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
        *[!A-Za-z0-9._/=-]*) printf " '%s'" "$arg" ;;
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
    said=$(tr -d '\r' <said)
    rm -f said
    [ -z "$said" ] || printf '%s\n' "$said"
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

# The README's recipes, each run as it stands there, in RECIPES/, and every
# file it makes checked byte for byte.  The tools' names run them through
# step.
mkdir RECIPES
cd RECIPES
echo "\$ cd RECIPES"
cp "$here/DEMO.MOT" "$here/DEMO.BIN" .
recflat() { step recflat "$@"; }
imgcast() { step imgcast "$@"; }
lanefork() { step lanefork "$@"; }
laneknit() { step laneknit "$@"; }
hushrm() { step hushrm "$@"; }
recmerge() { step recmerge "$@"; }
recipe() { eval "$1"; }

# n bytes of 0xFF.
ff() { dd if=/dev/zero bs=1 count="$1" 2>/dev/null | tr '\000' '\377'; }
# A file's bytes as hex, one a line.
bytes_of() { od -An -v -tx1 "$1" | tr -s ' ' '\n' | sed '/^$/d'; }
# A run that must be refused: step shows its texts and its status 1.
refused() {
    if (step "$@"); then
        echo "the run above was not refused"
        exit 1
    fi
}

# A chip-sized image: 0xFF to the chip's end, and refused once the code
# outgrows the chip, the image of the run before kept.
recipe 'recflat DEMO.MOT CHIP.BIN --start=0 --size=1K'
{ cat DEMO.BIN; ff 448; } >CHIP.WANT
cmp CHIP.BIN CHIP.WANT
echo "\$ # a chip of 512 bytes: DEMO.MOT has outgrown it"
refused recflat DEMO.MOT CHIP.BIN --start=0 --size=512
cmp CHIP.BIN CHIP.WANT

# The same chip with its check value in the last 4 bytes: gzip's trailer
# holds the CRC-32 of what it took, least significant byte first, too.
recipe 'recflat DEMO.MOT CHIP.BIN --start=0 --size=1K --crc32=3FC'
dd if=CHIP.WANT of=CHIP.1020 bs=1020 count=1 2>/dev/null
{ cat CHIP.1020; gzip -c <CHIP.1020 | tail -c 8 | dd bs=4 count=1 2>/dev/null; } | cmp - CHIP.BIN
rm CHIP.WANT CHIP.1020

# An overlap check on a boot loader and an application in one file: the
# same byte given twice passes, a different one is refused at its address.
{ cat DEMO.MOT; echo S104001001EA; } >ALL.MOT
recipe 'recflat ALL.MOT ALL.BIN --overlap=error'
cmp ALL.BIN DEMO.BIN
echo "\$ # ALL.MOT with another byte at 0010"
{ cat DEMO.MOT; echo S104001002E9; } >ALL.MOT
refused recflat ALL.MOT ALL.BIN --overlap=error
cmp ALL.BIN DEMO.BIN
rm ALL.MOT

# A boot loader (DEMO.MOT, at 0) and an application (APP.MOT, S-records at
# 0x8000 with their entry address) in one Intel HEX file: the gap left
# out, the application's entry kept.  Read back with the gap filled, it is
# both images 0x8000 apart.
step imgcast DEMO.BIN APP.MOT /8000 --srec --entry=8000
recipe 'recmerge DEMO.MOT APP.MOT --output=FW.HEX'
[ "$(wc -l <FW.HEX)" -eq 58 ]
[ "$(tr -d '\r' <FW.HEX | tail -n 2 | head -n 1)" = ":040000050000800077" ]
{ cat DEMO.BIN; ff $((0x8000 - 576)); cat DEMO.BIN; } >FW.WANT
step recflat FW.HEX FW.BIN --start=0
cmp FW.BIN FW.WANT

# The same records as S-records, for a vendor's tool.
recipe 'recmerge FW.HEX --srec --output=FW.S19'
[ "$(tr -d '\r' <FW.S19 | tail -n 1)" = "S90380007C" ]
step recflat FW.S19 FW.BIN --start=0
cmp FW.BIN FW.WANT

# One bank: the 32 KiB from 0x8000, the application alone.
recipe 'recmerge FW.HEX --crop=8000+32K --output=BANK.HEX'
step recflat BANK.HEX BANK.BIN
cmp BANK.BIN DEMO.BIN

# The application moved to its second slot, 64 KiB higher, its entry too.
recipe 'recmerge APP.MOT --offset=10000 --output=SLOT.HEX'
[ "$(tr -d '\r' <SLOT.HEX | head -n 1)" = ":020000040001F9" ]
[ "$(tr -d '\r' <SLOT.HEX | tail -n 2 | head -n 1)" = ":040000050001800076" ]
step recflat SLOT.HEX SLOT.BIN
cmp SLOT.BIN DEMO.BIN

# The CRC-32 of every byte from the first up to 0xFFFC, the gaps counted
# as 0xFF, stored there: gzip's trailer holds the same value.
recipe 'recmerge DEMO.MOT APP.MOT --crc32=FFFC --output=FW.HEX'
ff $((0xFFFC - 0x8000 - 576)) >>FW.WANT
step recflat FW.HEX FW.BIN --start=0
{ cat FW.WANT; gzip -c <FW.WANT | tail -c 8 | dd bs=4 count=1 2>/dev/null; } | cmp - FW.BIN

# What the file holds, one line a range, and where it starts.
recipe 'recmerge FW.HEX --map'
[ "$(printf '%s\n' "$said" | grep -E '^([0-9A-F]{8}-|entry )')" = "00000000-000000FF 256
00000200-0000023F 64
00008000-0000823F 576
0000FFFC-0000FFFF 4
entry 00008000" ]
rm APP.MOT FW.HEX FW.S19 FW.BIN FW.WANT BANK.HEX BANK.BIN SLOT.HEX SLOT.BIN

# S-records of 32 bytes from 0x8000 with the entry address: S1 records of
# 74 characters, the end record S9 with 8000, and the bytes read back.
recipe 'imgcast DEMO.BIN DEMO.S19 /8000 --srec --record-size=32 --entry=8000'
[ "$(tr -d '\r' <DEMO.S19 | sed '$d' | awk 'length($0) != 74 || substr($0, 1, 4) != "S123"' | wc -l)" -eq 0 ]
[ "$(tr -d '\r' <DEMO.S19 | tail -n 1)" = "S90380007C" ]
[ "$(wc -l <DEMO.S19)" -eq 19 ]
step recflat DEMO.S19 BACK.BIN
cmp BACK.BIN DEMO.BIN

# Four 8-bit chips on a 32-bit bus, and back: lane k holds bytes k, k+4, ...
recipe 'lanefork --lanes=4 DEMO.BIN U1 U2 U3 U4'
for k in 1 2 3 4; do
    [ "$(bytes_of DEMO.BIN | awk -v k="$k" 'NR % 4 == k % 4')" = "$(bytes_of "U$k")" ]
done
recipe 'laneknit --lanes=4 U1 U2 U3 U4 JOINED.BIN'
cmp JOINED.BIN DEMO.BIN

# The bytes of every 16-bit word swapped, the lanes crossed: what dd's
# conv=swab makes of the image.
recipe 'lanefork DEMO.BIN && laneknit DEMO.ODD DEMO.EVN SWAPPED.BIN'
dd if=DEMO.BIN conv=swab 2>/dev/null | cmp - SWAPPED.BIN

# A dry run of the clean-up lists what it would delete (in an order of its
# own) and deletes nothing; the clean-up itself then leaves the records.
recipe "hushrm --dry-run '*.BIN' '*.EVN' '*.ODD' '*.S19' 'U?'"
[ "$(printf '%s\n' "$said" | LC_ALL=C sort)" = "ALL.BIN
BACK.BIN
CHIP.BIN
DEMO.BIN
DEMO.EVN
DEMO.ODD
DEMO.S19
JOINED.BIN
SWAPPED.BIN
U1
U2
U3
U4" ]
[ "$(ls | wc -l)" -eq 14 ]
step hushrm '*.BIN' '*.EVN' '*.ODD' '*.S19' 'U?'
echo "\$ ls"
ls
[ "$(ls)" = "DEMO.MOT" ]
cd ..

echo "The road is done: every image and lane matched the ones in examples/."
