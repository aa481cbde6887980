#!/usr/bin/env bash
# The kit side by side with objcopy, srec_cat and rm, and with a floor
# program (read the input once, write the output's bytes once, 1 MiB
# buffers), on a seeded random image at 32 KiB, 1 MiB and 64 MiB.  Then
# recmerge: two 32 MiB images' records (Intel HEX and S3 records of
# interleaved 1 MiB ranges) merged into Intel HEX beside srec_cat doing
# the same job and the floor, and recmerge's largest resident size for
# merges of 1 MiB to 256 MiB of data.
#
#   bench/run.sh [--kit DIR] [--before DIR] [--work DIR] [--sizes "32K 1M 64M"]
#                [--merge-sizes "1M 64M 256M"] [--quick] [--hyperfine]
#
# Every kit output is first compared with its peer's; a difference stops the
# run before any timing.  Then each job runs kit, peer and floor in rounds,
# the order rotated each round, and the table shows min and median ratios
# of the wall time, the CPU time (user + system) of kit and floor and their
# ratio, and the largest resident size of any run.  Inputs and outputs stay
# in the page cache (the work directory is on disk, read back once before
# timing); standard output and error of every timed run go to /dev/null.
#
# --before DIR times a second build of the kit (an earlier commit, say) in
# the same rounds, after the same output check, and adds its times and
# its ratio to the kit's, by the clock and in CPU time.
#
# This prints figures and judges nothing: it is no test, and ctest never
# runs it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
kit=$root/build/release/bin
work=$root/build/bench
sizes="32K 1M 64M"
merge_sizes="1M 64M 256M"
before=
quick=0
cross_check=0
seed=0x27C256

while [ $# -gt 0 ]; do
    case $1 in
    --kit) kit=$(cd "$2" && pwd); shift 2 ;;
    --work) work=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --merge-sizes) merge_sizes=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --hyperfine) cross_check=1; shift ;;
    --before) before=$(cd "$2" && pwd); shift 2 ;;
    -h | --help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

say() { printf '%s\n' "$*" >&2; }

# ---- tools ----

need_packages() {
    local missing=()
    command -v objcopy >/dev/null || missing+=(binutils)
    command -v srec_cat >/dev/null || missing+=(srecord)
    command -v hyperfine >/dev/null || missing+=(hyperfine)
    command -v cc >/dev/null || missing+=(gcc)
    if [ ${#missing[@]} -eq 0 ]; then
        say "peers: objcopy, srec_cat and hyperfine are installed"
        return
    fi
    if [ "$(id -u)" -ne 0 ]; then
        say "missing: ${missing[*]}; as root: apt-get install ${missing[*]}"
        exit 1
    fi
    say "installing ${missing[*]} with apt-get"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

need_packages
for t in recflat imgcast lanefork laneknit hushrm recmerge; do
    for d in "$kit" ${before:+"$before"}; do
        if [ ! -x "$d/$t" ]; then
            say "no $d/$t: build the kit first (cmake --preset release && cmake --build --preset release)"
            exit 1
        fi
    done
done

objcopy=$(command -v objcopy)
srec_cat=$(command -v srec_cat)
rm_bin=$(command -v rm)

mkdir -p "$work"
work=$(cd "$work" && pwd)
# A static runner where the C library allows it: a child's peak size as
# the kernel counts it starts from the spawning process's own, so the
# smaller the runner, the closer the figure is to the child's.
cc -O2 -static -o "$work/runner" "$here/runner.c" 2>/dev/null || cc -O2 -o "$work/runner" "$here/runner.c"
cc -O2 -o "$work/floor" "$here/floor.c"
cc -O2 -o "$work/helper" "$here/helper.c"
runner=$work/runner
floor=$work/floor
helper=$work/helper

bytes_of() {
    case $1 in
    *K) echo $((${1%K} * 1024)) ;;
    *M) echo $((${1%M} * 1024 * 1024)) ;;
    *) echo "$1" ;;
    esac
}

# Rounds by size: many where a run is short and the machine's noise is
# large against it, few where a run takes seconds.  A multiple of three, so
# that each of kit, peer and floor goes first equally often.
rounds_for() {
    local b=$1 r
    if [ "$b" -le $((64 * 1024)) ]; then
        [ $quick -eq 1 ] && r=21 || r=60
    elif [ "$b" -le $((4 * 1024 * 1024)) ]; then
        [ $quick -eq 1 ] && r=9 || r=21
    else
        [ $quick -eq 1 ] && r=3 || r=9
    fi
    # With the earlier build, four commands: a multiple of four.
    [ -n "$before" ] && r=$(((r + 3) / 4 * 4))
    echo $r
}

results=$work/results.txt
: >"$results"

same() {  # same WHAT FILE FILE
    if ! cmp -s "$2" "$3"; then
        say "DIFFERENT: $1 ($2 against $3); nothing was timed"
        exit 1
    fi
}

# Intel HEX records with CR LF made LF, and the address and start records
# (02, 03, 04, 05) left out: objcopy gives the upper address bits below
# 1 MiB in type 02 records, where the kit writes type 04 ones.
data_records() {
    tr -d '\r' <"$1" | grep -v '^:......0[2345]'
}

# ---- checks: every output against its peer's ----

check_size() {
    local d=$1 bytes=$2
    check_kit "$d" "$bytes" "$kit"
    if [ -n "$before" ]; then
        check_kit "$d" "$bytes" "$before"
    fi
}

check_kit() {
    local d=$1 bytes=$2 kit=$3
    cd "$d"
    "$kit/recflat" image.s3 kit.s3.bin >/dev/null 2>&1
    "$objcopy" -I srec -O binary --gap-fill 0xff image.s3 peer.s3.bin
    same "recflat S3" kit.s3.bin peer.s3.bin
    same "recflat S3 against the image" kit.s3.bin image.bin

    "$kit/recflat" image.hex kit.ihex.bin >/dev/null 2>&1
    "$objcopy" -I ihex -O binary --gap-fill 0xff image.hex peer.ihex.bin
    same "recflat Intel HEX" kit.ihex.bin peer.ihex.bin

    "$kit/imgcast" image.bin kit.hex >/dev/null 2>&1
    "$objcopy" -I binary -O ihex image.bin peer.hex
    if cmp -s <(data_records kit.hex) <(data_records peer.hex); then
        say "  imgcast: data records as objcopy's (line ends and address records aside)"
    else
        "$helper" payload kit.hex kit.hex.bytes
        "$helper" payload peer.hex peer.hex.bytes
        same "imgcast decoded bytes" kit.hex.bytes peer.hex.bytes
        same "imgcast decoded bytes against the image" kit.hex.bytes image.bin
        say "  imgcast: records differ in form, decoded bytes equal"
    fi

    "$kit/lanefork" image.bin kit.evn kit.odd >/dev/null 2>&1
    "$objcopy" -I binary -O binary --interleave=2 --byte=0 image.bin peer.evn
    "$objcopy" -I binary -O binary --interleave=2 --byte=1 image.bin peer.odd
    same "lanefork even lane" kit.evn peer.evn
    same "lanefork odd lane" kit.odd peer.odd

    "$kit/laneknit" peer.evn peer.odd kit.knit.bin >/dev/null 2>&1
    "$srec_cat" peer.evn -bin -unsplit 2 0 peer.odd -bin -unsplit 2 1 -o peer.knit.bin -bin
    same "laneknit" kit.knit.bin peer.knit.bin
    same "laneknit against the image" kit.knit.bin image.bin
    say "  $kit: outputs equal to the peers' at $bytes bytes"
}

tmp_names=()
check_hushrm() {
    local d=$1
    mkdir -p "$d"
    cd "$d"
    "$rm_bin" -f -- *
    "$helper" files 2000 100
    local all=(*)
    "$kit/hushrm" '*.TMP'
    local kit_left peer_left floor_left
    kit_left=$(printf '%s\n' *)
    "$helper" files 2000 100
    "$rm_bin" -f ./*.TMP
    peer_left=$(printf '%s\n' *)
    "$helper" files 2000 100
    "$floor" unlink '*.TMP'
    floor_left=$(printf '%s\n' *)
    if [ ${#all[@]} -ne 2100 ] || [ "$kit_left" != "$peer_left" ] || [ "$floor_left" != "$peer_left" ] ||
        [ "$(echo "$kit_left" | wc -l)" -ne 100 ]; then
        say "DIFFERENT: hushrm and rm leave different files; nothing was timed"
        exit 1
    fi
    if [ -n "$before" ]; then
        "$helper" files 2000 100
        "$before/hushrm" '*.TMP'
        if [ "$(printf '%s\n' *)" != "$peer_left" ]; then
            say "DIFFERENT: the earlier hushrm and rm leave different files; nothing was timed"
            exit 1
        fi
    fi
    "$helper" files 2000 100
    tmp_names=(*.TMP)
    say "  hushrm: leaves what rm -f *.TMP leaves (100 of 2,100 files)"
}

# ---- timing ----

# time_job JOB SIZE ROUNDS [-C DIR] -- commands for the runner
time_job() {
    local job=$1 size=$2 rounds=$3
    shift 3
    local out
    out=$("$runner" -r "$rounds" -w 1 "$@")
    while read -r name runs min med max cpu_min cpu rss failed; do
        if [ "$failed" -ne 0 ]; then
            say "$job $size: $name failed in $failed of $runs runs"
        fi
        echo "$job $size $name $runs $min $med $max $cpu_min $cpu $rss" >>"$results"
    done <<<"$out"
    say "  timed $job at $size"
}

time_size() {
    local label=$1 bytes=$2 d=$3 rounds
    rounds=$(rounds_for "$bytes")
    cd "$d"
    # Into the page cache, so that the first round reads no disk.
    cat ./* >/dev/null

    time_job "recflat-S3" "$label" "$rounds" -C "$d" -- \
        kit "$kit/recflat" image.s3 out.kit.bin :: \
        ${before:+before "$before/recflat" image.s3 out.before.bin ::} \
        peer "$objcopy" -I srec -O binary --gap-fill 0xff image.s3 out.peer.bin :: \
        floor "$floor" copy image.s3 -- out.floor.bin "$bytes"

    time_job "recflat-HEX" "$label" "$rounds" -C "$d" -- \
        kit "$kit/recflat" image.hex out.kit.bin :: \
        ${before:+before "$before/recflat" image.hex out.before.bin ::} \
        peer "$objcopy" -I ihex -O binary --gap-fill 0xff image.hex out.peer.bin :: \
        floor "$floor" copy image.hex -- out.floor.bin "$bytes"

    time_job "imgcast" "$label" "$rounds" -C "$d" -- \
        kit "$kit/imgcast" image.bin out.kit.hex :: \
        ${before:+before "$before/imgcast" image.bin out.before.hex ::} \
        peer "$objcopy" -I binary -O ihex image.bin out.peer.hex :: \
        floor "$floor" copy image.bin -- out.floor.hex "$(stat -c %s kit.hex)"

    time_job "lanefork" "$label" "$rounds" -C "$d" -- \
        kit "$kit/lanefork" image.bin out.kit.evn out.kit.odd :: \
        ${before:+before "$before/lanefork" image.bin out.before.evn out.before.odd ::} \
        peer "$objcopy" -I binary -O binary --interleave=2 --byte=0 image.bin out.peer.evn \
        + "$objcopy" -I binary -O binary --interleave=2 --byte=1 image.bin out.peer.odd :: \
        floor "$floor" copy image.bin -- out.floor.evn "$(stat -c %s kit.evn)" \
        out.floor.odd "$(stat -c %s kit.odd)"

    time_job "laneknit" "$label" "$rounds" -C "$d" -- \
        kit "$kit/laneknit" peer.evn peer.odd out.kit.bin :: \
        ${before:+before "$before/laneknit" peer.evn peer.odd out.before.bin ::} \
        peer "$srec_cat" peer.evn -bin -unsplit 2 0 peer.odd -bin -unsplit 2 1 -o out.peer.bin -bin :: \
        floor "$floor" copy peer.evn peer.odd -- out.floor.bin "$bytes"

    rm -f out.*
}

time_hushrm() {
    # A run deletes 2,000 files, and how long that takes varies with the
    # directory's state: many rounds.
    local d=$1 rounds=120
    [ $quick -eq 1 ] && rounds=24
    # The 2,000 names as the shell would hand them to rm, expanded once
    # here: rm is timed, not the shell.
    time_job "hushrm" "2100" "$rounds" -C "$d" -- \
        @prepare "$helper" files 2000 100 :: \
        kit "$kit/hushrm" '*.TMP' :: \
        ${before:+before "$before/hushrm" '*.TMP' ::} \
        peer "$rm_bin" -f "${tmp_names[@]}" :: \
        floor "$floor" unlink '*.TMP'
}

cross_check_hyperfine() {
    local d=$1
    cd "$d"
    say "hyperfine's view of the 32 KiB runs, each kit tool against its peer:"
    local pairs=(
        "$kit/recflat image.s3 out.kit.bin" "$objcopy -I srec -O binary --gap-fill 0xff image.s3 out.peer.bin"
        "$kit/recflat image.hex out.kit.bin" "$objcopy -I ihex -O binary --gap-fill 0xff image.hex out.peer.bin"
        "$kit/imgcast image.bin out.kit.hex" "$objcopy -I binary -O ihex image.bin out.peer.hex"
        "$kit/laneknit peer.evn peer.odd out.kit.bin" "$srec_cat peer.evn -bin -unsplit 2 0 peer.odd -bin -unsplit 2 1 -o out.peer.bin -bin"
    )
    local i
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do
        hyperfine -N --warmup 20 --runs 200 --style basic "${pairs[i]}" "${pairs[i + 1]}" 2>/dev/null |
            sed -n '/Summary/,$p' >&2 || true
    done
    rm -f out.*
}

# ---- recmerge ----

# Intel HEX as srec_cat writes it, against the kit's: line ends aside, and
# but for the 04 record srec_cat writes first where the data start below
# 64 KiB.
same_merge() {
    tr -d '\r' <"$2" >"$2.lf"
    tr -d '\r' <"$3" | sed '1{/^:020000040000FA$/d}' >"$3.lf"
    same "$1" "$2.lf" "$3.lf"
    rm -f "$2.lf" "$3.lf"
}

merge_inputs() {  # merge_inputs DIR BYTES: a.hex and b.s37 of one image
    local d=$1 bytes=$2
    mkdir -p "$d"
    cd "$d"
    [ -f a.hex ] && [ "$(stat -c %s image.bin 2>/dev/null)" = "$bytes" ] && return
    "$helper" image "$bytes" "$seed" image.bin
    "$helper" halves image.bin 1048576 a.hex b.s37
}

check_merge() {
    local d=$1 k
    cd "$d"
    for k in "$kit" ${before:+"$before"}; do
        "$k/recmerge" a.hex b.s37 --output=kit.merge.hex >/dev/null 2>&1
        "$srec_cat" a.hex -intel b.s37 -motorola -o peer.merge.hex -intel -obs=16 2>/dev/null
        same_merge "recmerge" kit.merge.hex peer.merge.hex
        "$helper" payload kit.merge.hex kit.merge.bytes
        same "recmerge decoded bytes against the image" kit.merge.bytes image.bin
    done
    rm -f ./*.merge.*
    say "  recmerge: the records srec_cat writes (line ends and its first 04 record aside)"
}

time_merge() {
    local d=$1 rounds
    rounds=$(rounds_for $((64 * 1024 * 1024)))
    cd "$d"
    cat a.hex b.s37 >/dev/null
    "$kit/recmerge" a.hex b.s37 --output=kit.hex >/dev/null 2>&1
    time_job "recmerge" "2x32M" "$rounds" -C "$d" -- \
        kit "$kit/recmerge" a.hex b.s37 --output=out.kit.hex :: \
        ${before:+before "$before/recmerge" a.hex b.s37 --output=out.before.hex ::} \
        peer "$srec_cat" a.hex -intel b.s37 -motorola -o out.peer.hex -intel -obs=16 :: \
        floor "$floor" copy a.hex b.s37 -- out.floor.hex "$(stat -c %s kit.hex)"
    rm -f out.* kit.hex
}

# The largest resident size of one merge at each size of data: flat, not
# growing with it.
merge_memory() {
    local label=$1 d=$2 out
    cd "$d"
    out=$("$runner" -r 1 -w 0 -C "$d" -- kit "$kit/recmerge" a.hex b.s37 --output=out.kit.hex)
    rm -f out.kit.hex
    # The runner's eighth column is the largest resident size.
    echo "$label $(echo "$out" | awk '{print $8}')" >>"$work/merge_memory.txt"
}

# ---- the run ----

say "kit: $kit"
say "work: $work"
for label in $sizes; do
    bytes=$(bytes_of "$label")
    d=$work/$label
    mkdir -p "$d"
    cd "$d"
    "$helper" image "$bytes" "$seed" image.bin
    "$objcopy" -I binary -O srec --srec-forceS3 image.bin image.s3
    "$objcopy" -I binary -O ihex image.bin image.hex
    check_size "$d" "$bytes"
done
check_hushrm "$work/hushrm"
merge_inputs "$work/merge-64M" $((64 * 1024 * 1024))
check_merge "$work/merge-64M"

for label in $sizes; do
    time_size "$label" "$(bytes_of "$label")" "$work/$label"
done
time_hushrm "$work/hushrm"
time_merge "$work/merge-64M"
: >"$work/merge_memory.txt"
for label in $merge_sizes; do
    merge_inputs "$work/merge-$label" "$(bytes_of "$label")"
    merge_memory "$label" "$work/merge-$label"
done
if [ $cross_check -eq 1 ]; then
    cross_check_hyperfine "$work/$(echo "$sizes" | awk '{print $1}')"
fi

# ---- the table ----

# Goals: at 32 KiB every tool at most 0.7x its peer and 1.5x the floor;
# at 64 MiB recflat 0.12x / 4x, imgcast 0.3x / 2.5x, the lane tools 1.3x
# the floor; hushrm 1.05x rm; recmerge 0.1x srec_cat / 2.5x the floor.  A "*" marks a median past its goal.  With
# --before, two more columns: the earlier build's median and kit/before.
awk -v machine="$(nproc) cores, $(uname -r)" '
function goal_peer(job, size) {
    if (job == "hushrm") return 1.05
    if (job == "recmerge") return 0.1
    if (size == "32K") return 0.7
    if (size == "64M" && job ~ /^recflat/) return 0.12
    if (size == "64M" && job == "imgcast") return 0.3
    return 0
}
function goal_floor(job, size) {
    if (job == "hushrm") return 0
    if (job == "recmerge") return 2.5
    if (size == "32K") return 1.5
    if (size == "64M" && job ~ /^recflat/) return 4
    if (size == "64M" && job == "imgcast") return 2.5
    if (size == "64M" && job ~ /^lane/) return 1.3
    return 0
}
function mark(value, goal) { return goal > 0 && value > goal ? "*" : " " }
{
    key = $1 " " $2
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    mn[key, $3] = $5; md[key, $3] = $6; cmn[key, $3] = $8; cmd[key, $3] = $9; rss[key, $3] = $10; runs[key] = $4
    if ($3 == "before") with_before = 1
}
END {
    printf "one run on %s; times are medians in ms, ratios min / median\n\n", machine
    printf "| job | size | runs | kit ms | peer ms | floor ms | kit/peer min | kit/peer med | kit/floor min | kit/floor med | kit CPU ms | floor CPU ms | kit/floor CPU min | kit/floor CPU med | max RSS KiB kit / peer / floor |"
    if (with_before) printf " before ms | before CPU ms | kit/before med | kit/before CPU med |"
    printf "\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
    if (with_before) printf "---|---|---|---|"
    printf "\n"
    for (i = 1; i <= n; ++i) {
        k = order[i]; split(k, f, " ")
        pm = mn[k, "kit"] / mn[k, "peer"]; pd = md[k, "kit"] / md[k, "peer"]
        fm = mn[k, "kit"] / mn[k, "floor"]; fd = md[k, "kit"] / md[k, "floor"]
        cm = cmn[k, "floor"] > 0 ? cmn[k, "kit"] / cmn[k, "floor"] : 0
        cd = cmd[k, "floor"] > 0 ? cmd[k, "kit"] / cmd[k, "floor"] : 0
        printf "| %s | %s | %d | %.3f | %.3f | %.3f | %.3fx | %.3fx%s | %.2fx | %.2fx%s | %.3f | %.3f | %.2fx | %.2fx | %d / %d / %d |",
            f[1], f[2], runs[k], md[k, "kit"] / 1000, md[k, "peer"] / 1000, md[k, "floor"] / 1000,
            pm, pd, mark(pd, goal_peer(f[1], f[2])), fm, fd, mark(fd, goal_floor(f[1], f[2])),
            cmd[k, "kit"] / 1000, cmd[k, "floor"] / 1000, cm, cd,
            rss[k, "kit"], rss[k, "peer"], rss[k, "floor"]
        if (with_before) {
            cb = cmd[k, "before"] > 0 ? cmd[k, "kit"] / cmd[k, "before"] : 0
            printf " %.3f | %.3f | %.2fx | %.2fx |", md[k, "before"] / 1000, cmd[k, "before"] / 1000,
                md[k, "kit"] / md[k, "before"], cb
        }
        printf "\n"
        tool = f[1]; sub(/-.*/, "", tool)
        if (rss[k, "kit"] > top[tool]) top[tool] = rss[k, "kit"]
        if (!(tool in low) || rss[k, "kit"] < low[tool]) low[tool] = rss[k, "kit"]
    }
    printf "\nkit max RSS by tool over the sizes, KiB (smallest..largest): "
    split("recflat imgcast lanefork laneknit hushrm recmerge", tools, " ")
    sep = ""
    for (i = 1; i <= 6; ++i)
        if (tools[i] in top) { t = tools[i]; printf "%s%s %d..%d", sep, t, low[t], top[t]; sep = ", " }
    printf "\n"
}' "$results" | tee "$work/table.md"
{
    printf "\nrecmerge max RSS by data size, KiB (goal: under 16 MiB, flat):"
    while read -r label rss; do printf " %s %s" "$label" "$rss"; done <"$work/merge_memory.txt"
    printf "\n"
} | tee -a "$work/table.md"
