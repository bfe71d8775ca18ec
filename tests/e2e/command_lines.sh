#!/usr/bin/env bash
# End-to-end: the command lines of tegami and tegami-keygen, their help,
# version and errors, and the options of Qt's own that tegami leaves to Qt.
#
# Usage: command_lines.sh TEGAMI TEGAMI_KEYGEN
# Run inside scripts/with-xvfb.sh: the cases that reach Qt need a display.
set -euo pipefail

tegami="$1"
keygen="$2"
work="$(mktemp -d /tmp/tegami-e2e-cli-XXXXXX)"
trap 'rm -rf "$work"' EXIT

step() { echo "-- $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# Runs a command; sets status, out and err.
run() {
  status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}
expect() {
  local want_status="$1" stream="$2" pattern="$3" what="$4"
  (( status == want_status )) || fail "$what: status $status, not $want_status (stderr: $err)"
  local text="$out"
  [[ "$stream" == err ]] && text="$err"
  grep -q -- "$pattern" <<<"$text" || fail "$what: no '$pattern' on standard $stream: '$text'"
}

step "tegami: --help and -h list every option on standard output, without a display"
for option in --help -h; do
  run env -u DISPLAY "$tegami" "$option"
  for word in "-h, --help" "-v, --version" FILE; do expect 0 out "$word" "tegami $option"; done
  [[ -z "$err" ]] || fail "tegami $option wrote to standard error: $err"
done
run env -u DISPLAY "$tegami" -v
expect 0 out "^tegami [0-9]" "tegami -v"

step "tegami: two FILE arguments are refused, before any window"
run env -u DISPLAY "$tegami" a.dtrs b.dtrs
expect 2 err "Only one FILE" "tegami a.dtrs b.dtrs"
run env -u DISPLAY "$tegami" a.dtrs -- b.dtrs
expect 2 err "Only one FILE" "tegami a.dtrs -- b.dtrs"

step "tegami: Qt's own options go to Qt, and an unknown option is refused"
run "$tegami" -session 1234abcd --version
expect 0 out "^tegami [0-9]" "tegami -session ID --version"
run "$tegami" -geometry 400x500+10+20 --version
expect 0 out "^tegami [0-9]" "tegami -geometry 400x500+10+20 --version"
run "$tegami" -reverse -style Fusion -h
expect 0 out "FILE" "tegami -reverse -style Fusion -h"
run env -u DISPLAY "$tegami" -platform offscreen --version
expect 0 out "^tegami [0-9]" "tegami -platform offscreen --version"
run "$tegami" --no-such-option
expect 2 err "no-such-option" "tegami --no-such-option"
run "$tegami" -session 1234abcd a.dtrs b.dtrs
expect 2 err "Only one FILE" "tegami -session ID a.dtrs b.dtrs"

step "tegami-keygen: --help and -h on standard output with status 0, --version"
for option in --help -h; do
  run "$keygen" "$option"
  expect 0 out "Usage: tegami-keygen" "tegami-keygen $option"
  expect 0 out "--version" "tegami-keygen $option"
  [[ -z "$err" ]] || fail "tegami-keygen $option wrote to standard error: $err"
done
for option in --version -v; do
  run "$keygen" "$option"
  expect 0 out "^tegami-keygen [0-9]" "tegami-keygen $option"
done

step "tegami-keygen: a command line it cannot use gets the usage on standard error and status 2"
for line in "" "--bogus key" "a b"; do
  # shellcheck disable=SC2086
  run "$keygen" $line
  expect 2 err "Usage: tegami-keygen" "tegami-keygen $line"
  [[ -z "$out" ]] || fail "tegami-keygen $line wrote to standard output: $out"
done

step "tegami-keygen: after -- a path may begin with a dash"
(cd "$work" && "$keygen" -- -key >/dev/null) || fail "tegami-keygen -- -key failed"
[[ -f "$work/-key" ]] || fail "no key file named -key"
echo "command lines: passed"
