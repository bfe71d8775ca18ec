#!/usr/bin/env bash
# Removes an install of Tegami made by `cmake --install`: exactly what its
# manifest, PREFIX/lib/tegami/install-manifest, lists. The settings 「設定」
# and a key 「鍵」 that the program or the user put beside the program stay,
# and so does every folder that is not empty.
# Usage: scripts/uninstall.sh [--prefix DIR]    (default: ~/.local)
set -euo pipefail

prefix="~/.local"
case "${1:-}" in
  --prefix) [[ $# -eq 2 ]] || { echo "usage: $0 [--prefix DIR]" >&2; exit 2; }; prefix="$2" ;;
  "") ;;
  *) echo "usage: $0 [--prefix DIR]" >&2; exit 2 ;;
esac
if [[ "$prefix" == "~" || "$prefix" == "~/"* ]]; then
  [[ -n "${HOME:-}" ]] || { echo "HOME is not set; name the prefix: $0 --prefix DIR" >&2; exit 1; }
  prefix="$HOME${prefix#\~}"
fi
prefix="${prefix%/}"
manifest="$prefix/lib/tegami/install-manifest"
if [[ ! -f "$manifest" ]]; then
  echo "No install of Tegami in $prefix: there is no $manifest." >&2
  exit 1
fi

files=() folders=() databases=()
while read -r kind path; do
  [[ -z "$kind" || "$kind" == "#"* ]] && continue
  # Nothing outside the prefix, whatever the manifest says.
  if [[ "$path" == /* || "/$path/" == */../* ]]; then
    echo "Skipping $path: not a path inside the prefix." >&2
    continue
  fi
  case "$kind" in
    file) files+=("$path") ;;
    folder) folders+=("$path") ;;
    database) databases+=("$path") ;;
  esac
done <"$manifest"

for path in "${files[@]}"; do
  target="$prefix/$path"
  if [[ -L "$target" || -f "$target" ]]; then
    rm -f -- "$target"
    echo "Removed: $target"
  fi
done
rm -f -- "$manifest"

# The desktop's databases forget the type and the entry. A database that an
# install of Tegami created, and that nothing else is in any more, goes.
mime="$prefix/share/mime"
if [[ -d "$mime" ]]; then
  if printf '%s\n' "${databases[@]}" | grep -qx share/mime/mime.cache &&
     [[ -z "$(find "$mime/packages" -mindepth 1 -print -quit 2>/dev/null)" ]]; then
    # Everything there but packages/ is what update-mime-database made.
    find "$mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf -- {} +
    echo "Removed the MIME database in $mime"
  elif command -v update-mime-database >/dev/null 2>&1; then
    update-mime-database "$mime"
  fi
fi
applications="$prefix/share/applications"
if [[ -d "$applications" ]]; then
  if printf '%s\n' "${databases[@]}" | grep -qx share/applications/mimeinfo.cache &&
     ! grep -qs '^MimeType=' "$applications"/*.desktop; then
    rm -f -- "$applications/mimeinfo.cache"
  elif command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$applications"
  fi
fi

# Folders the install made, the deepest first, if nothing else is in them.
while read -r path; do
  [[ -n "$path" && -d "$prefix/$path" ]] || continue
  if rmdir -- "$prefix/$path" 2>/dev/null; then
    echo "Removed: $prefix/$path/"
  else
    :
  fi
done < <(printf '%s\n' "${folders[@]}" | awk '{ print gsub("/", "/"), $0 }' | sort -rn | cut -d' ' -f2-)
if [[ -d "$prefix/lib/tegami" ]]; then
  echo "Kept $prefix/lib/tegami: it holds files the install did not put there (your settings or key):"
  ls -A "$prefix/lib/tegami" | sed 's/^/  /'
fi
echo "Tegami is uninstalled from $prefix."
