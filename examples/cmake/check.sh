#!/bin/bash
# The CMake example built against an installed kit, the way a firmware
# project builds it: configured with find_package(romkit), built, every
# image checked against one made without the kit (objcopy, Python's zlib),
# then one input touched at a time, after which exactly the images made
# from it must be made again, and a last build that has nothing to do.
#
# KIT_PREFIX names the prefix the kit was installed under (put on
# CMAKE_PREFIX_PATH); without it find_package searches the system, as for
# the Debian package in /usr.  The example is copied into a fresh
# temporary directory and built there, so that nothing beside this script
# changes; KIT_WORK names a directory of your own instead (made afresh and
# kept).  Needs CMake, Ninja, a C compiler with binutils, and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${KIT_WORK:-}" ]; then
    work=$KIT_WORK
    rm -rf "$work"
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/romkit-cmake.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
mkdir "$work/src"
cp "$here/CMakeLists.txt" "$here"/*.c "$here"/*.ld "$here/settings.hex" "$work/src"
build=$work/build

configure=(cmake -S "$work/src" -B "$build" -G Ninja)
if [ -n "${KIT_PREFIX:-}" ]; then
    prefix=$(cd "$KIT_PREFIX" && pwd)
    configure+=("-DCMAKE_PREFIX_PATH=$prefix")
    want_dir=$prefix/lib/cmake/romkit
else
    want_dir=/usr/lib/cmake/romkit
fi
echo "check: ${configure[*]}"
"${configure[@]}" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
found=$(sed -n 's/^romkit_DIR:PATH=//p' "$build/CMakeCache.txt")
# /lib is /usr/lib on a merged /usr: either is the package's.
[ "$(realpath "$found")" = "$(realpath "$want_dir")" ] || {
    echo "check: find_package found romkit in $found, not $want_dir"
    exit 1
}
echo "check: romkit found in $found"
ROMKIT_CHARSET=UTF-8 cmake --build "$build"

# The images without the kit: the ELF sections as objcopy reads them, the
# settings block at 0x1000, the application at 0x2000 (app.ld), 0xFF
# between; the chip's CRC-32 over all but its last 4 bytes.
objcopy -O binary "$build/boot" "$work/boot.raw"
objcopy -O binary "$build/app" "$work/app.raw"
objcopy -I ihex -O binary "$work/src/settings.hex" "$work/settings.raw"
objcopy -I ihex -O binary --gap-fill=0xff "$build/firmware.hex" "$work/firmware.raw"
python3 - "$work" <<'PYTHON'
import sys, zlib
work = sys.argv[1]
def read(name):
    with open(f"{work}/{name}", "rb") as f:
        return f.read()
boot, app, settings = read("boot.raw"), read("app.raw"), read("settings.raw")
chip = bytearray(b"\xff" * 0x10000)
chip[0:len(boot)] = boot
chip[0x1000:0x1000 + len(settings)] = settings
chip[0x2000:0x2000 + len(app)] = app
checks = {
    "boot.bin": read("build/boot.bin") == boot + b"\xff" * (0x1000 - len(boot)),
    "firmware.hex": read("firmware.raw") == chip[:0x2000 + len(app)],
    "rom.bin": read("build/rom.bin") == chip[:0xFFFC] + zlib.crc32(chip[:0xFFFC]).to_bytes(4, "little"),
}
rom = read("build/rom.bin")
for lane in range(4):
    checks[f"rom.u{lane + 1}"] = read(f"build/rom.u{lane + 1}") == rom[lane::4]
checks["rom.joined.bin"] = read("build/rom.joined.bin") == rom
bad = [name for name, good in checks.items() if not good]
if bad:
    sys.exit("check: not as made without the kit: " + " ".join(bad))
print("check: every image as made without the kit, rom.bin's CRC-32 %08X" % zlib.crc32(chip[:0xFFFC]))
PYTHON

# Each input touched, and the outputs that a build then writes again.
made="boot app boot.hex app.hex boot.bin firmware.hex rom.bin rom.u1 rom.u2 rom.u3 rom.u4 rom.joined.bin"
rom_images="firmware.hex rom.bin rom.u1 rom.u2 rom.u3 rom.u4 rom.joined.bin"
cases=(
    "settings.hex|$rom_images"
    "boot.c|boot boot.hex boot.bin $rom_images"
    "app.ld|app app.hex $rom_images"
)
for case in "${cases[@]}"; do
    input=${case%%|*}
    want=${case#*|}
    touch "$work/stamp"
    # Later than every output by any file system's clock.
    sleep 1
    touch "$work/src/$input"
    ROMKIT_CHARSET=UTF-8 cmake --build "$build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
    again=""
    for name in $made; do
        if [ "$build/$name" -nt "$work/stamp" ]; then
            again+="$name "
        fi
    done
    if [ "$again" != "$want " ]; then
        cat "$work/build.log"
        echo "check: after touching $input the build made: $again"
        echo "check: it should have made:                 $want"
        exit 1
    fi
    echo "check: touching $input makes $want again"
done

cmake --build "$build" >"$work/build.log"
grep -qx 'ninja: no work to do.' "$work/build.log" || {
    cat "$work/build.log"
    echo "check: a build after a build did something"
    exit 1
}
echo "check: a second build has nothing to do; the example is done."
