#!/usr/bin/env bash
# The Debian package (`make package`): CPack builds it from the build folder; lintian finds no
# error; it holds the programs stripped, under usr/bin, with their content, man pages, desktop
# entry, metainfo, icons and copyright, and depends on the libraries the programs link;
# unpacked (dpkg -x) its game plays its self test without the source tree.
#   package.sh BUILD_DIR SOURCE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed-selftest.sh"
build=$(cd "$1" && pwd) sources=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/tessary-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
for tool in cpack lintian dpkg-deb dpkg-shlibdeps file xvfb-run strace; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

# Into a folder of its own, so that `make package` and this test never share CPack's staging.
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { echo "FAIL: cpack failed"; cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tessary_*.deb 2>/dev/null | head -1)
[[ -n $deb ]] || { echo "FAIL: cpack made no .deb"; cat "$work/cpack.log"; exit 1; }
echo "ok: $(basename "$deb")"

lintian --no-tag-display-limit "$deb" >"$work/lintian" 2>&1
if grep -q '^E: ' "$work/lintian"; then
    echo "FAIL: lintian reports errors:"
    grep '^E: ' "$work/lintian"
    exit 1
fi
echo "ok: lintian reports no error ($(grep -c '^W: ' "$work/lintian") warnings)"

failed=0
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libsqlite3-0 libpq5 libgl1-mesa-dri; do
    [[ $depends == *"$lib"* ]] || { echo "FAIL: Depends lacks $lib: $depends"; failed=1; }
done
[[ $(dpkg-deb -f "$deb" Description) == *"ten rows of eight cells"* ]] || { echo "FAIL: no extended description"; failed=1; }
dpkg-deb -x "$deb" "$work/root" || exit 1
for f in usr/bin/tessary usr/bin/tessary-sim usr/bin/tessary-bot usr/bin/tessary-logserver; do
    [[ -x $work/root/$f ]] || { echo "FAIL: the package lacks $f"; failed=1; continue; }
    file -b "$work/root/$f" | grep -q ', stripped' || { echo "FAIL: $f is not stripped: $(file -b "$work/root/$f")"; failed=1; }
done
for f in usr/share/tessary/res/csb/loading.csb usr/share/man/man6/tessary.6.gz usr/share/man/man8/tessary-logserver.8.gz \
         usr/share/applications/app.tessary.Tessary.desktop usr/share/metainfo/app.tessary.Tessary.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/app.tessary.Tessary.png usr/share/doc/tessary/copyright usr/share/doc/tessary/changelog.gz; do
    [[ -s $work/root/$f ]] || { echo "FAIL: the package lacks $f"; failed=1; }
done
((failed)) && exit 1
echo "ok: the package holds every piece, its programs stripped"

installed_selftest "$work/root/usr/bin" "$sources" "$work/run" || exit 1
