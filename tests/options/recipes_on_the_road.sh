#!/bin/sh
# Every command of the README's Recipes stands, as it is written there, in
# a recipe line of the example road, and the road runs no recipe that the
# README does not show: CI walks the road, so each recipe is run and its
# bytes checked.
readme=$1
road=$2
shown=$(sed -n '/^## Recipes$/,/^## [^R]/p' "$readme" | sed -n 's/^    \([a-z][^#]*[^ #]\) *$/\1/p')
run=$(sed -n "s/^recipe '\(.*\)'\$/\1/p; s/^recipe \"\(.*\)\"\$/\1/p" "$road")
if [ -z "$shown" ]; then
    echo "$readme shows no recipe"
    exit 1
fi
if [ "$shown" != "$run" ]; then
    echo "the README's recipes:"
    printf '%s\n' "$shown"
    echo "the road's recipes:"
    printf '%s\n' "$run"
    exit 1
fi
printf '%s\n' "$shown"
