#!/usr/bin/env bash
# Builds the art generator into /tmp and runs it from the repository root, rewriting the
# pictures, atlases and particle descriptions under res/, and the icons (packaging/icons,
# apps/web/site). Extra arguments go to the
# generator (e.g. --preview /tmp/art-preview.png).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${TMPDIR:-/tmp}/tessary-art
mkdir -p "$out"

if [[ ! -f /usr/include/stb/stb_image_write.h ]]; then
  echo "make-art: needs Debian's libstb-dev (apt-get install libstb-dev)" >&2
  exit 1
fi

# -ffp-contract=off: no fused multiply-adds, so the arithmetic (and the bytes) do not
# depend on what the compiler chooses to fuse.
flags=(-std=c++17 -O2 -ffp-contract=off -Wall -Wextra -Wshadow -I"$root")
g++ "${flags[@]}" -o "$out/make-art" "$root/tools/art/make-art.cpp" "$root/tools/art/atlas.cpp" "$root/tools/art/icon.cpp"
g++ "${flags[@]}" -o "$out/check-art" "$root/tools/art/check-art.cpp" "$root/engine/content/plist.cpp" "$root/engine/content/base64.cpp" "$root/engine/content/utf8.cpp"

cd "$root"
"$out/make-art" "$@"
"$out/check-art"
