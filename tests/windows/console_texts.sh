#!/usr/bin/env bash
# The command-line texts of both programs read right in a command prompt set
# to code page 932, as on a Japanese Windows: tegami.exe, a windowed program,
# writes into the console that started it; tegami-keygen.exe into its own.
# The console is wine's, on a pseudo-terminal (script), which shows what the
# program wrote to it as UTF-8.
#
# Usage: console_texts.sh BUILD_DIR
set -euo pipefail
dir="$1"
run="$dir/wine-run.sh"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
windows() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }

# Runs COMMAND in cmd.exe after "chcp 932" and prints what the console shows.
in_console() {
  timeout 120 script -qec "$(printf '%q ' "$run" cmd /c "chcp 932 >nul & $1")" /dev/null |
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' || true
}

help="$(in_console "$(windows "$dir/tegami.exe") --help")"
grep -qF "手紙 — 暗号化したメッセージファイル (.dtrs) を作り、開いて再生します。" <<<"$help" \
  || fail "tegami.exe --help in a code page 932 console shows: $help"
grep -qF "この説明を表示します。 / Shows this help." <<<"$help" || fail "no option texts in: $help"

version="$(in_console "$(windows "$dir/tegami.exe") --version")"
grep -qE "^tegami [0-9]+\.[0-9]+" <<<"$version" || fail "tegami.exe --version shows: $version"

# A command line that it cannot take: the error and the help after it.
wrong="$(in_console "$(windows "$dir/tegami.exe") --no-such-option")"
grep -qF "tegami: " <<<"$wrong" && grep -qF "手紙 — 暗号化" <<<"$wrong" || fail "a wrong option shows: $wrong"

usage="$(in_console "$(windows "$dir/tegami-keygen.exe")")"
grep -qF "使い方: tegami-keygen [--long] [--] パス" <<<"$usage" || fail "tegami-keygen.exe shows: $usage"

# The exit statuses are those of Linux: 0 for --help, 2 for a wrong command
# line; into a pipe the texts are UTF-8.
status=0
piped="$("$run" "$dir/tegami.exe" --help)" || status=$?
(( status == 0 )) || fail "tegami.exe --help exited with $status"
grep -qF "手紙 — 暗号化" <<<"$piped" || fail "tegami.exe --help into a pipe: $piped"
status=0
"$run" "$dir/tegami.exe" --no-such-option >/dev/null 2>&1 || status=$?
(( status == 2 )) || fail "a wrong option exited with $status"

(( failed == 0 )) && echo "the console texts: passed"
exit "$failed"
