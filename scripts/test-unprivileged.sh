#!/usr/bin/env bash
# Runs the tests of the CTest label "unprivileged" (those that need a
# permission to be refused) as an ordinary user. As root, whom permissions do
# not stop, they run as "nobody" on a copy of the build in a folder of its
# own; as any other user, they run as that user.
# Usage: scripts/test-unprivileged.sh BUILD_DIR [CTEST ARGS...]
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD_DIR [CTEST ARGS...]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
shift
jobs="$(nproc)"

if [[ "$(id -u)" -ne 0 ]]; then
  cd "$build"
  exec ctest --output-on-failure --parallel "$jobs" --label-regex '^unprivileged$' "$@"
fi

user=nobody
group="$(id -gn "$user" 2>/dev/null || true)"
if ! command -v setpriv >/dev/null || [[ -z "$group" ]]; then
  echo "SKIPPED: the tests of the label unprivileged need setpriv (util-linux) and the user $user to drop root's rights" >&2
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tegami-unprivileged.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The copy's test files name the copy: the tests (re)discover themselves there,
# which needs a build folder that the user may write.
cp -a "$build" "$work/build"
grep -rlF --null --include='*.cmake' "$build" "$work/build" | xargs -0 -r sed -i "s#$build#$work/build#g"
mkdir -m 700 "$work/runtime"
chown -R "$user:$group" "$work"
chmod 755 "$work"

# A root-owned, 700 source folder on the way would stop the user; the tests of
# this label need only the build.
cd "$work/build"
# One group besides its own, as a user sharing files with others has: the
# tests see that a save keeps a file's group.
groups=(--clear-groups)
if extra="$(getent group users | cut -d: -f3)" && [[ -n "$extra" && "$extra" != "$(id -g "$user")" ]]; then
  groups=(--groups="$extra")
fi
setpriv --reuid="$user" --regid="$group" "${groups[@]}" --inh-caps=-all --bounding-set=-all \
  env HOME="$work" XDG_RUNTIME_DIR="$work/runtime" TMPDIR=/tmp \
  ctest --output-on-failure --parallel "$jobs" --label-regex '^unprivileged$' "$@"
