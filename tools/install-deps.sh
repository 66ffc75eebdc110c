#!/usr/bin/env bash
# Installs the Debian packages a target needs, through apt-get; silent when all are present.
#   install-deps.sh play          building the programs and playing (`make run`, `make build-play`)
#   install-deps.sh [test]        that and everything the tests use (`make test`; the default)
#   install-deps.sh package       play's and what `make package` needs (dpkg-shlibdeps, file)
#   install-deps.sh fuzz          test's and clang with libFuzzer (`make fuzz`)
#   install-deps.sh --web NODE_DIR   the web build's tools (tools/install-web-deps.sh)
#   install-deps.sh --list play|package|test|fuzz   prints the packages, one a line, and installs nothing
set -u

if [[ ${1:-} == --web ]]; then
  exec bash "$(dirname "$0")/install-web-deps.sh" "${2:?usage: install-deps.sh --web NODE_DIR}"
fi
list_only=0
if [[ ${1:-} == --list ]]; then
  list_only=1
  shift
fi
what=${1:-test}

# Compiling every program, and what the window needs at run time (GL drivers, xdg-open for
# the store pages).
play=(
  cmake g++ make pkg-config
  libsqlite3-dev libpq-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-mixer-dev libstb-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  xdg-utils
)
# Building the .deb: dpkg-shlibdeps finds the libraries' packages, `file` tells CPack which
# files are programs to strip.
package=(dpkg-dev file)
# The tests: GoogleTest, Google Benchmark, a PostgreSQL server, strace for the save-kill test,
# a virtual X server for the window's, Debian's python3 for the scripts, the packaging
# checks (dpkg-shlibdeps, lintian, the desktop file and AppStream validators), systemd-analyze
# and man for the log server's unit and manual page, and heaptrack for `make bench`.
test=(
  libgtest-dev libgmock-dev libbenchmark-dev postgresql strace xvfb xauth python3 heaptrack
  "${package[@]}" lintian desktop-file-utils appstream systemd man-db
)
# The fuzz build: clang with libFuzzer and the sanitizer runtimes.
fuzz=(clang libclang-rt-14-dev)

case $what in
  play) packages=("${play[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  fuzz) packages=("${play[@]}" "${test[@]}" "${fuzz[@]}") ;;
  *) echo "usage: install-deps.sh [--list] [play|package|test|fuzz] | --web NODE_DIR" >&2; exit 2 ;;
esac

if ((list_only)); then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

source "$(dirname "$0")/apt-install.sh"
apt_install "${missing[@]}" || exit 1
