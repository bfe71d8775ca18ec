#!/usr/bin/env bash
# The built Windows programs are what Explorer, the taskbar and the system
# expect: tegami.exe a windowed program, tegami-keygen.exe a console one, each
# with the program's icon at every size, a version resource in Japanese and
# English and an application manifest, read back from the files themselves
# (pe_resources.py).
#
# Usage: program_resources.sh BUILD_DIR VERSION
set -euo pipefail
dir="$1"
version="$2"
reader="$(dirname "${BASH_SOURCE[0]}")/pe_resources.py"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

check() {
  local program="$1" subsystem="$2" description_ja="$3" description_en="$4"
  shift 4
  local facts
  facts="$(python3 "$reader" "$dir/$program")"
  expect() { grep -qxF -- "$1" <<<"$facts" || fail "$program: no line '$1' in:"$'\n'"$facts"; }
  expect "subsystem $subsystem"
  for icon in "$@"; do expect "icon $icon 16,24,32,48,256"; done
  for language in 041104B0 040904B0; do
    expect "version $language:FileVersion=$version"
    expect "version $language:ProductVersion=$version"
    expect "version $language:OriginalFilename=$program"
  done
  expect "version 041104B0:ProductName=手紙 (Tegami)"
  expect "version 041104B0:FileDescription=$description_ja"
  expect "version 040904B0:ProductName=Tegami"
  expect "version 040904B0:FileDescription=$description_en"
  local manifest
  manifest="$(sed -n 's/^manifest //p' <<<"$facts")"
  for part in 'level="asInvoker"' '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
              '>PerMonitorV2</dpiAwareness>' '>true</longPathAware>' \
              'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
    grep -qF -- "$part" <<<"$manifest" || fail "$program: the manifest lacks $part: $manifest"
  done
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.argv[1].encode())' "$manifest" \
    || fail "$program: the manifest is no well-formed XML"
}

# 2: the Windows GUI subsystem; 3: the console.
check tegami.exe 2 "手紙 — 暗号化したメッセージの作成と再生" \
  "Tegami — writes and plays back enciphered messages" 1 2
check tegami-keygen.exe 3 "手紙の鍵ファイル作成" "Tegami key file generator" 1
(( failed == 0 )) && echo "the programs' resources: passed"
exit "$failed"
