#!/usr/bin/env bash
# `cmake --install BUILD --prefix P` puts each piece in its place: the programs in P/bin, the
# content in P/share/tessary, man pages (man6, the server's in man8), the desktop entry, the
# metainfo and the icons, which pass Debian's validators; the installed game plays its self
# test with nothing of the source tree (installed-selftest.sh); $TESSARY_CONTENT_DIR is
# looked at before the installed content.
#   install-tree.sh BUILD_DIR SOURCE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed-selftest.sh"
build=$1 sources=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/tessary-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
for tool in desktop-file-validate appstreamcli xvfb-run strace; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { echo "FAIL: cmake --install failed"; cat "$work/install.log"; exit 1; }

failed=0
for f in bin/tessary bin/tessary-sim bin/tessary-bot bin/tessary-logserver \
         share/tessary/res/csb/loading.csb share/tessary/res/icon/window.png \
         share/man/man6/tessary.6.gz share/man/man6/tessary-sim.6.gz share/man/man6/tessary-bot.6.gz \
         share/man/man8/tessary-logserver.8.gz \
         share/applications/app.tessary.Tessary.desktop share/metainfo/app.tessary.Tessary.metainfo.xml \
         share/icons/hicolor/scalable/apps/app.tessary.Tessary.svg share/doc/tessary/copyright; do
    [[ -s $prefix/$f ]] || { echo "FAIL: not installed: $f"; failed=1; }
done
for size in 16 22 24 32 48 64 128 256 512; do
    [[ -s $prefix/share/icons/hicolor/${size}x${size}/apps/app.tessary.Tessary.png ]] || { echo "FAIL: no ${size}x${size} icon"; failed=1; }
done
((failed)) && exit 1
echo "ok: every piece installed under the prefix"

# Every man page renders without a warning and names the build's version.
for page in "$prefix"/share/man/man*/*.gz; do
    if ! out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || [[ -n $out ]]; then
        echo "FAIL: $(basename "$page") does not render cleanly: $out"; failed=1
    fi
    zcat "$page" | grep -q '^\.TH .*"Tessary [0-9]' || { echo "FAIL: $(basename "$page") carries no version"; failed=1; }
done
((failed)) && exit 1
echo "ok: the man pages render"

desktop-file-validate "$prefix/share/applications/app.tessary.Tessary.desktop" || { echo "FAIL: desktop-file-validate"; exit 1; }
grep -q '^Categories=Game;LogicGame;$' "$prefix/share/applications/app.tessary.Tessary.desktop" || { echo "FAIL: not in Game;LogicGame;"; exit 1; }
appstreamcli validate --no-net --no-color "$prefix/share/metainfo/app.tessary.Tessary.metainfo.xml" >"$work/appstream" 2>&1 \
    || { echo "FAIL: appstreamcli validate"; cat "$work/appstream"; exit 1; }
echo "ok: the desktop entry and the metainfo validate"

installed_selftest "$prefix/bin" "$sources" "$work/run" || exit 1

# The environment's folder comes first: one without the content makes the launch fail.
mkdir -p "$work/empty"
(cd / && TESSARY_CONTENT_DIR=$work/empty xvfb-run -a -s "-screen 0 1280x1024x24" "$prefix/bin/tessary" --data-dir "$work/run/data" --selftest) >"$work/out" 2>&1
status=$?
if ((status == 0)) || ! grep -q "$work/empty/res/.* is missing\|is missing" "$work/out"; then
    echo "FAIL: with TESSARY_CONTENT_DIR naming an empty folder, expected a launch error naming missing content; status $status:"
    tail -5 "$work/out"
    exit 1
fi
echo "ok: \$TESSARY_CONTENT_DIR is read first"
