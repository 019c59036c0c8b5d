#!/bin/bash
# Stands in for a program that the back end starts (the launcher, `open`):
# records each argument it receives, NUL-terminated, in "<its own path>.out".
# The record is written under a temporary name and renamed once complete, so
# whoever sees the final name reads all of it.
record="$0.out"
partial="$record.$$.partial"
for a in "$@"; do printf '%s\0' "$a"; done > "$partial"
/bin/mv -f -- "$partial" "$record"
