#!/usr/bin/env bash
# Trims the staged web content where nobody can see the difference (run by stage-content.sh):
# opaque pictures become JPEG where that is smaller and as close as the quantised PNG, and
# every PNG is compressed again without changing a pixel (zopflipng);
# the large pictures with soft detail (crack atlas, background, board) quantised by pngquant at
# quality 90-100, kept as they are when that quality cannot be reached; the block and button
# atlases stay whole, since quantising their gradients shows (tests/web/trimmed-screens.sh
# draws every reviewed screenshot from the trimmed files and compares); the fonts cut down to the characters the game shows, hints dropped (our
# rasteriser never reads them). A tool that is missing stops the build with a line naming it
# and its Debian package (tools/install-deps.sh --web installs both): quietly shipping the
# untrimmed files would make the site too large on exactly the machines nobody checked.
# fontTools is Debian's python3-fonttools, which only Debian's own interpreter sees.
#   trim-content.sh STAGE_DIR
set -euo pipefail
stage=$1
res=$stage/preload/res
here=$(cd "$(dirname "$0")" && pwd)
sources=$(cd "$here/../.." && pwd)

python=/usr/bin/python3
if ! command -v pngquant >/dev/null 2>&1; then
    echo "trim-content: pngquant is missing (Debian package pngquant; tools/install-deps.sh --web installs it)" >&2
    exit 1
fi
# Debian's ImageMagick by the names of its own binaries (another program called convert may
# come first on PATH).
convert=$(command -v convert-im6.q16 || true) identify=$(command -v identify-im6.q16 || true) compare=$(command -v compare-im6.q16 || true)
if [[ -z $convert || -z $identify || -z $compare ]]; then
    echo "trim-content: ImageMagick is missing (Debian package imagemagick; tools/install-deps.sh --web installs it)" >&2
    exit 1
fi
if ! command -v zopflipng >/dev/null 2>&1; then
    echo "trim-content: zopflipng is missing (Debian package zopfli; tools/install-deps.sh --web installs it)" >&2
    exit 1
fi
if ! "$python" -c 'import fontTools.subset' 2>/dev/null; then
    echo "trim-content: fontTools is missing for $python (Debian package python3-fonttools; tools/install-deps.sh --web installs it)" >&2
    exit 1
fi

# A picture with no transparent pixel is smaller as a JPEG (quality 92, colour at full
# resolution) than as any PNG, and closer to the original than the quantised PNG: kept as
# JPEG bytes under its own name (the loaders and the browser go by the bytes, not the name)
# when it is smaller and no channel of any pixel moves by more than 6 of 255.
jpeg_files=()
while IFS= read -r -d '' picture; do
    [[ $($identify -format '%[opaque]' "$picture") == true ]] || continue
    $convert "$picture" -strip -sampling-factor 4:4:4 -quality 92 "jpeg:$picture.jpg"
    # compare prints the largest difference in 16-bit units; its exit status 1 means "differs".
    largest=$($compare -metric PAE "$picture" "$picture.jpg" null: 2>&1 | cut -d' ' -f1 || true)
    if [[ $(stat -c %s "$picture.jpg") -lt $(stat -c %s "$picture") ]] && awk -v d="$largest" 'BEGIN { exit !(d <= 6 * 257) }'; then
        mv "$picture.jpg" "$picture"
        jpeg_files+=("$picture")
    else
        rm -f "$picture.jpg"
    fi
done < <(find "$res" -name '*.png' -print0 | sort -z)

for picture in "$res"/csb/crack.png "$res"/csb/bg.png "$res"/csb/board.png; do
    [[ " ${jpeg_files[*]} " == *" $picture "* ]] && continue
    # 99: the quality asked for cannot be reached; 98: the result would be larger.
    pngquant --quality=90-100 --speed 1 --strip --skip-if-larger --force --output "$picture.q" "$picture" || true
    [[ -s $picture.q ]] && mv "$picture.q" "$picture"
    rm -f "$picture.q"
done

# Every PNG left is compressed again, losslessly (zopflipng keeps every pixel's value, the
# transparent ones' colours too, which filtering at edges samples): a third smaller for the
# atlases. Four at a time; the largest takes about half a minute.
find "$res" -name '*.png' -print0 | xargs -0 -P 4 -n 1 bash -c '
    [[ $(head -c 4 "$1" | od -An -tx1 | tr -d " \n") == 89504e47 ]] || exit 0  # a picture stored as JPEG
    zopflipng -y --iterations=1 --filters=0me "$1" "$1.z" >/dev/null || { echo "trim-content: zopflipng failed on $1" >&2; exit 1; }
    if [[ $(stat -c %s "$1.z") -lt $(stat -c %s "$1") ]]; then mv "$1.z" "$1"; else rm -f "$1.z"; fi' zopfli

# Every character the layouts and the game's own texts can show: printable ASCII and the
# few others that occur in them, and the replacement character for anything else.
chars=$(mktemp)
trap 'rm -f "$chars"' EXIT
"$python" - "$sources" "$chars" <<'PY'
import glob, sys
root, out = sys.argv[1], sys.argv[2]
chars = {chr(c) for c in range(0x20, 0x7f)} | {"\ufffd"}
files = glob.glob(f"{root}/res/csb/*.csb") + glob.glob(f"{root}/Classes/**/*.cpp", recursive=True) + glob.glob(f"{root}/Classes/**/*.h", recursive=True)
for name in files:
    with open(name, encoding="utf-8") as f:
        chars |= {c for c in f.read() if ord(c) > 0x7e and not 0x2e80 <= ord(c) <= 0x9fff}  # no CJK: the fonts have none
with open(out, "w", encoding="utf-8") as f:
    f.write("".join(sorted(chars)))
PY
for font in "$res"/fonts/*.ttf; do
    "$python" -m fontTools.subset "$font" --text-file="$chars" --output-file="$font.sub" \
        --layout-features='*' --legacy-kern --drop-tables+=FFTM --no-hinting --notdef-outline --name-IDs='*' --name-languages='*'
    mv "$font.sub" "$font"
done
