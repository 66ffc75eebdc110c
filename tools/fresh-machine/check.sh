#!/usr/bin/env bash
# The fresh-machine check: a clean Debian 12 (bookworm) made by debootstrap, with nothing but
# its base packages, apt set up as on this machine (the same sources and settings, and the
# machine's locally added certificate authorities and npm settings), the
# committed tree cloned into it, then as a new user would: `apt-get install make`, `make
# build-play` (what `make run` builds, with only the play packages), the README's `make test`; then `make package`, the package installed with apt, the clone moved
# aside, and the installed game's self test under a virtual X server.
#   tools/fresh-machine/check.sh [ROOT_DIR]       (as root; `make test-fresh`)
# ROOT_DIR (default /var/tmp/tessary-fresh) is made anew each run; the log of the run inside
# is ROOT_DIR.log. FRESH_MIRROR overrides the mirror (default: the first URIs of this
# machine's apt sources); FRESH_JOBS the build's parallel jobs (default 4).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sources=$(cd "$here/../.." && pwd)
root=${1:-/var/tmp/tessary-fresh}
log=$root.log
jobs=${FRESH_JOBS:-4}

if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-machine: needs root (debootstrap, chroot and mounts)" >&2
    exit 1
fi
if ! command -v debootstrap >/dev/null 2>&1; then
    source "$(dirname "$0")/../apt-install.sh"
    apt_install debootstrap || { echo "fresh-machine: debootstrap is missing (Debian package debootstrap)" >&2; exit 1; }
fi

mirror=${FRESH_MIRROR:-}
if [[ -z $mirror ]]; then
    mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1 || true)
    [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
    [[ -n $mirror ]] || mirror=http://deb.debian.org/debian
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
bind() {  # SOURCE TARGET [mount options...]
    mkdir -p "$2"
    mount "${@:3}" "$1" "$2"
    mounted+=("$2")
}

echo "fresh-machine: a Debian 12 chroot in $root from $mirror (log: $log)"
# A run cut short may have left its mounts (/dev among them): never delete through one.
if grep -qF " $root/" /proc/mounts; then
    echo "fresh-machine: something is still mounted under $root; unmount it first (grep $root /proc/mounts)" >&2
    exit 1
fi
rm -rf --one-file-system "$root"
mkdir -p "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || { echo "fresh-machine: debootstrap failed; see $log" >&2; exit 1; }

# apt as on this machine: its sources and settings, nothing it installed.
rm -f "$root/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [[ -f $f ]]; then cp "$f" "$root$f"; fi
done
cp -r /etc/apt/apt.conf.d/. "$root/etc/apt/apt.conf.d/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The machine's own trust, which every machine here has before any project installs a thing:
# the certificate authorities it adds locally (taken in when ca-certificates installs) and
# npm's global settings that point npm at the system's list of them.
if [[ -d /usr/local/share/ca-certificates ]]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
for f in /etc/npmrc /usr/etc/npmrc; do
    if [[ -f $f ]]; then mkdir -p "$root$(dirname "$f")" && cp "$f" "$root$f"; fi
done

bind proc "$root/proc" -t proc
bind sysfs "$root/sys" -t sysfs
bind /dev "$root/dev" --bind
bind devpts "$root/dev/pts" -t devpts
bind tmpfs "$root/dev/shm" -t tmpfs
bind tmpfs "$root/tmp" -t tmpfs

# The committed tree, as a clone would have it.
git clone -q "$sources" "$root/src/tessary"
echo "fresh-machine: cloned $(git -C "$sources" rev-parse --short HEAD) into $root/src/tessary"

inside() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb "$@"; }
status=0
inside bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make >/dev/null' >>"$log" 2>&1 \
    || { echo "fresh-machine: could not install make; see $log" >&2; exit 1; }
# `make run`'s half first: the programs build with only what playing needs installed.
echo "fresh-machine: make build-play (JOBS=$jobs) ..."
if inside bash -c "cd /src/tessary && make build-play JOBS=$jobs" >>"$log" 2>&1 && [[ -x $root/src/tessary/build/tessary ]]; then
    test_only=$(inside bash -c 'for p in libgtest-dev libbenchmark-dev postgresql chromium lintian; do dpkg-query -W -f="\${Status}" "$p" 2>/dev/null | grep -q "ok installed" && echo "$p"; done' || true)
    if [[ -n $test_only ]]; then
        echo "fresh-machine: make build-play installed packages only the tests need: $test_only"
        status=1
    else
        echo "fresh-machine: make build-play built the game with the play packages alone"
    fi
else
    echo "fresh-machine: make build-play FAILED; see $log"
    status=1
fi
echo "fresh-machine: make test (JOBS=$jobs) ..."
if inside bash -c "cd /src/tessary && make test JOBS=$jobs" >>"$log" 2>&1; then
    echo "fresh-machine: make test passed"
else
    echo "fresh-machine: make test FAILED; see $log"
    status=1
fi
if inside bash -c "cd /src/tessary && make package JOBS=$jobs" >>"$log" 2>&1; then
    echo "fresh-machine: make package made $(cd "$root/src/tessary/build" && ls tessary_*.deb)"
    inside bash -c 'apt-get install -y -qq /src/tessary/build/tessary_*.deb >/dev/null' >>"$log" 2>&1 || { echo "fresh-machine: apt could not install the package"; status=1; }
    mv "$root/src/tessary" "$root/src/tessary.aside"
    if inside bash -c 'd=$(mktemp -d) && cd / && printf "setting tutorialFinished true\nboard 0 22033322\nboard 1 10000010\n" | tessary-sim --data-dir "$d" >/dev/null &&
                       SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" tessary --data-dir "$d" --interstitial-ads never --selftest' >>"$log" 2>&1; then
        echo "fresh-machine: the installed game's self test passed without the source tree"
    else
        echo "fresh-machine: the installed game's self test FAILED; see $log"
        status=1
    fi
    mv "$root/src/tessary.aside" "$root/src/tessary"
else
    echo "fresh-machine: make package FAILED; see $log"
    status=1
fi
exit $status
