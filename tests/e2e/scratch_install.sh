# Shared by the end-to-end scripts that run the installed program as an
# ordinary user with a home of its own. Sourced, not run.

# Installs the build BUILD into a scratch prefix, in a folder of /tmp named
# after NAME. Sets `scratch`, `prefix`, `home` (an empty home) and `pid`
# (empty: the script sets it to the program it starts, which is ended with
# the scratch folder's removal when the script exits).
install_into_scratch() {
  local build="$1" name="$2"
  scratch="$(mktemp -d "/tmp/tegami-$name-XXXXXX")"
  chmod 755 "$scratch"
  pid=""
  trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
  prefix="$scratch/usr"
  home="$scratch/home"
  mkdir -p "$home"
  unset SUDO_USER
  cmake --install "$build" --prefix "$prefix" >/dev/null
}

# Sets `as_user`, the words in front of a command that run it as an ordinary
# user whom the program's folder FOLDER refuses writes: as root, the user
# nobody (whose home is then `home`); as any other user, that user, once
# FOLDER has been made read-only.
as_ordinary_user() {
  local folder="$1"
  if [[ $(id -u) -eq 0 ]]; then
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  else
    chmod a-w "$folder"
    as_user=()
  fi
}
