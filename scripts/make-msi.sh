#!/usr/bin/env bash
# Builds the Windows installer from the folder of the portable zip with
# Debian's wixl (package wixl, from msitools): every file of the folder, and
# what resources/windows/tegami.wxs adds (the Start menu entry, the .dtrs
# type, the upgrade code).
#
# Usage: scripts/make-msi.sh FOLDER VERSION OUT.msi
# scripts/build-windows.sh runs it; the tests run it again with a later
# VERSION to try an upgrade.
set -euo pipefail
# The name under which the installed programs list it.
product_name="手紙 (Tegami)"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="$(cd "$1" && pwd)"
version="$2"
out="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# wixl 0.101 stores its tables in no code page and drops every character
# beyond ASCII. So the Japanese texts go through it as ASCII escapes
# ("_u958B_" for 開), and afterwards every table that holds one is exported,
# unescaped and imported again into the database set to code page 932, in
# which Windows Installer reads them.
python3 - "$top/resources/windows/tegami.wxs" "$work/tegami.wxs" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
open(sys.argv[2], "w", encoding="ascii").write(
    "".join(c if ord(c) < 128 else f"_u{ord(c):04X}_" for c in text))
PY

# wixl-heat makes one component per file, under INSTALLDIR, from the list of
# their paths; it wants them relative to the folder's parent.
(cd "$(dirname "$folder")" && find "$(basename "$folder")" -type f | LC_ALL=C sort) |
  wixl-heat --prefix "$(basename "$folder")/" --directory-ref INSTALLDIR --component-group ProgramFiles \
            --var var.SourceDir --win64 >"$work/files.wxs"
if LC_ALL=C grep -q '[^ -~]' "$work/files.wxs"; then
  echo "make-msi: a file name in $folder is not ASCII" >&2
  exit 1
fi
# wixl takes the files' paths relative to the folder it runs in.
(cd "$folder" && wixl --arch x64 -D SourceDir=. -D Version="$version" -D Win64=yes \
   -o "$out" "$work/tegami.wxs" "$work/files.wxs")

mkdir "$work/tables"
printf '\r\n\r\n932\t_ForceCodepage\r\n' >"$work/tables/_ForceCodepage.idt"
msibuild "$out" -i "$work/tables/_ForceCodepage.idt"
for table in $(msiinfo tables "$out"); do
  [[ "$table" == _* ]] && continue
  # Run in the tables' folder: a table with binary data (Icon) puts it into
  # a folder of its own beside the .idt.
  (cd "$work/tables" && msiinfo export "$out" "$table" >"$table.idt")
  grep -q '_u[0-9A-F]\{4\}_' "$work/tables/$table.idt" || [[ "$table" == Property ]] || continue
  python3 - "$work/tables/$table.idt" "$product_name" <<'PY'
import re, sys
path, product_name = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8", newline="").read()
text = re.sub(r"_u([0-9A-F]{4})_", lambda m: chr(int(m.group(1), 16)), text)
text = re.sub(r"^ProductName\t[^\r\n]*", lambda m: "ProductName\t" + product_name, text, flags=re.M)
open(path, "w", encoding="utf-8", newline="").write(text)
PY
  (cd "$work/tables" && msibuild "$out" -i "$table.idt")
done
msibuild "$out" -s "$product_name $version" Tegami "x64;1041" "$(msiinfo suminfo "$out" | sed -n 's/^Revision number (UUID): //p')"
