#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (with "fuzz": the fuzz build's
# too). Silent when all are present.
set -u

# --web NODE_DIR: the web build's tools instead (emscripten, chromium, playwright-core).
if [[ ${1:-} == --web ]]; then
  exec bash "$(dirname "$0")/install-web-deps.sh" "${2:?usage: install-deps.sh --web NODE_DIR}"
fi

packages=(
  libsqlite3-dev libpq-dev postgresql chromium
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-mixer-dev libstb-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  xvfb xauth fonts-dejavu-core strace heaptrack
)
# `make fuzz` also needs clang with libFuzzer and the sanitizer runtimes.
[[ "${1:-}" == "fuzz" ]] && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

source "$(dirname "$0")/apt-install.sh"
apt_install "${missing[@]}" || exit 1
