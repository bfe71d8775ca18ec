#!/usr/bin/env bash
# Regenerates src/system/CodePage932Table.inc from glibc's iconv "CP932" with
# tools/GenerateCodePage932Table.cpp. Usage: scripts/generate-cp932-table.sh
# Run on a glibc system; the table must not change unless the mapping is meant to.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"${CXX:-g++}" -std=c++20 -O2 -o "$work/generate" "$top/tools/GenerateCodePage932Table.cpp"
"$work/generate" >"$work/CodePage932Table.inc"
mv "$work/CodePage932Table.inc" "$top/src/system/CodePage932Table.inc"
git -C "$top" diff --stat -- src/system/CodePage932Table.inc
