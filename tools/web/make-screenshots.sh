#!/usr/bin/env bash
# Remakes the install screenshots of the web manifest from two reviewed screenshots of the
# game (tests/screens), at half size, as JPEG: small enough for the site's size budget.
#   tools/web/make-screenshots.sh        (writes apps/web/site/screenshot-*.jpg)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v convert >/dev/null || { echo "make-screenshots: ImageMagick's convert is needed (Debian package imagemagick)" >&2; exit 1; }
convert "$root/tests/screens/combo.png" -resize 360x640 -strip -quality 82 "$root/apps/web/site/screenshot-play.jpg"
convert "$root/tests/screens/result.png" -resize 360x640 -strip -quality 82 "$root/apps/web/site/screenshot-result.jpg"
