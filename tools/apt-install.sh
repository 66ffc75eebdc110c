# Sourced by the install scripts: installs the Debian packages given, as root or with sudo;
# returns 1 with a line saying what could not be installed.
apt_install() {
  local sudo=()
  echo "install-deps: installing $*"
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "install-deps: missing packages ($*) and not root; install them with apt-get as root" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq >/dev/null \
     || ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null; then
    echo "install-deps: apt-get could not install: $*" >&2
    return 1
  fi
}
