#!/bin/bash
# The completion as bash runs it: the file sourced, each tool's spec
# checked with complete -p, then the function called with the words of a
# line (COMP_WORDS, COMP_CWORD) and its COMPREPLY compared, in a directory
# that holds fw.hex, fw.bin and sub/.
# Usage: completion_test.sh COMPLETION_FILE
set -u
source "$1" || exit 1
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch fw.hex fw.bin
mkdir sub

failed=0
for tool in recflat imgcast lanefork laneknit hushrm recmerge; do
    spec=$(complete -p "$tool" 2>&1)
    if [ "$spec" != "complete -F _romkit $tool" ]; then
        echo "complete -p $tool: $spec"
        failed=1
    fi
done

# case: the words (the last one being completed), then the replies sorted;
# bash splits "--lanes=" into "--lanes" "=" before the function sees it.
cases=(
    "recflat fw.hex --s|--size= --start="
    "recflat --|--crc32= --fill= --help --overlap= --size= --start= --version"
    "recflat fw.hex --overlap = |error last"
    "recflat fw.hex --overlap = l|last"
    "recflat fw.hex --overlap=e|--overlap=error"
    "imgcast fw.bin --|--entry= --record-size= --srec"
    "lanefork --lanes = |2 3 4 5 6 7 8"
    "laneknit a b --lanes=|--lanes=2 --lanes=3 --lanes=4 --lanes=5 --lanes=6 --lanes=7 --lanes=8"
    "hushrm --d|--dry-run"
    "recmerge a.hex --c|--crc32= --crop="
    "recmerge a.hex --output = f|fw.bin fw.hex"
    "recmerge --o|--offset= --output= --overlap="
    "recflat f|fw.bin fw.hex"
    "imgcast fw.bin |fw.bin fw.hex sub"
    "lanefork -- --l|"
    "recflat fw.hex --size = 4|"
)
for case in "${cases[@]}"; do
    line=${case%%|*}
    want=${case#*|}
    read -r -a COMP_WORDS <<<"$line"
    # A line ending in a blank completes an empty word.
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _romkit "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
    got=${got% }
    [ "${#COMPREPLY[@]}" -eq 0 ] && got=
    if [ "$got" != "$want" ]; then
        echo "'$line': got '$got', want '$want'"
        failed=1
    fi
done
exit $failed
