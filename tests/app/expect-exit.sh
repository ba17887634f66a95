#!/bin/sh
# expect-exit.sh CODE TEXT COMMAND ARGS...: runs the command and checks that it exits
# with CODE after printing exactly one line on stderr, a line that holds TEXT.
code="$1"; text="$2"; shift 2
err=$(timeout 20 "$@" 2>&1 >/dev/null)
got=$?
[ "$got" = "$code" ] || { echo "exit $got, expected $code: $err"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || { echo "not one line: $err"; exit 1; }
case "$err" in *"$text"*) ;; *) echo "no \"$text\" in: $err"; exit 1;; esac
