#!/bin/sh
# The manual pages as a reader meets them.
#   render PAGE...  formats each page as man(1) does, with every groff
#                   warning on (as lintian does), in a UTF-8 locale;
#   lint PAGE...    runs mandoc's lint over each page: its warnings and
#                   errors.  (Its style notes are left out: one of them
#                   counts every Japanese character as an escape of seven
#                   bytes and finds the Japanese NAME lines too long.)
# Any message fails; a page that renders empty fails too.
set -u
mode=$1
shift
failed=0
case $mode in
render)
    if ! command -v man >/dev/null; then
        echo "man is not installed (apt-get install man-db)"
        exit 1
    fi
    for page; do
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>"$page.warnings")
        status=$?
        if [ "$status" -ne 0 ] || [ -s "$page.warnings" ] || [ -z "$text" ]; then
            echo "$page: man exited $status, said:"
            cat "$page.warnings"
            failed=1
        fi
        rm -f "$page.warnings"
    done
    ;;
lint)
    if ! command -v mandoc >/dev/null; then
        echo "mandoc is not installed (apt-get install mandoc): lint skipped"
        exit 77
    fi
    for page; do
        said=$(mandoc -T lint -W warning "$page" 2>&1)
        status=$?
        if [ "$status" -ne 0 ] || [ -n "$said" ]; then
            echo "$page: mandoc exited $status, said:"
            echo "$said"
            failed=1
        fi
    done
    ;;
*)
    echo "usage: $0 render|lint PAGE..."
    exit 2
    ;;
esac
exit $failed
