#!/usr/bin/env bash
# The web build's tools: Debian's emscripten (with acorn for its optimiser), pngquant,
# ImageMagick, zopfli and python3-fonttools for trimming the content (tools/web/trim-content.sh), chromium for the
# browser tests, and npm's playwright-core in NODE_DIR (a folder of the build, never global).
# Silent when all are present; exit 1 when something cannot be installed.
#   install-web-deps.sh NODE_DIR   (run as tools/install-deps.sh --web NODE_DIR)
set -u
node_dir=${1:?usage: install-web-deps.sh NODE_DIR}
# The newest release that runs on Debian 12's Node.js 18 (1.62 and later ask for Node 20,
# which Debian 12 does not have).
playwright_version=1.61.1

missing=()
command -v em++ >/dev/null 2>&1 || missing+=(emscripten)
[[ -d /usr/share/nodejs/acorn ]] || missing+=(node-acorn)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
command -v brotli >/dev/null 2>&1 || missing+=(brotli)  # the site's precompressed copies
# npm reaches its registry over https; without recommends nothing else brings the CA list.
[[ -s /etc/ssl/certs/ca-certificates.crt ]] || missing+=(ca-certificates)
command -v pngquant >/dev/null 2>&1 || missing+=(pngquant)
# Opaque pictures as JPEG (tools/web/trim-content.sh), by the names of Debian's binaries.
for tool in convert-im6.q16 identify-im6.q16 compare-im6.q16; do
  command -v "$tool" >/dev/null 2>&1 || { missing+=(imagemagick); break; }
done
command -v zopflipng >/dev/null 2>&1 || missing+=(zopfli)  # PNGs compressed again, losslessly
# Debian's module, seen by Debian's interpreter (a python3 earlier on PATH may be another).
/usr/bin/python3 -c 'import fontTools.subset' >/dev/null 2>&1 || missing+=(python3-fonttools)

if [[ ${#missing[@]} -gt 0 ]]; then
  source "$(dirname "$0")/apt-install.sh"
  apt_install "${missing[@]}" || exit 1
fi

mkdir -p "$node_dir"
node_dir=$(cd "$node_dir" && pwd)
installed=$(node -p "try { require('$node_dir/node_modules/playwright-core/package.json').version } catch (e) { '' }" 2>/dev/null)
if [[ $installed != "$playwright_version" ]]; then
  echo "install-deps: installing playwright-core $playwright_version into $node_dir"
  [[ -f $node_dir/package.json ]] || echo '{"private": true}' >"$node_dir/package.json"
  if ! (cd "$node_dir" && npm install --no-audit --no-fund --silent --save-exact "playwright-core@$playwright_version" >/dev/null); then
    echo "install-deps: npm could not install playwright-core" >&2
    exit 1
  fi
fi
