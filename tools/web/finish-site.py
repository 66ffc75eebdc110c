#!/usr/bin/env python3
"""Completes the web site after the link: the page's static files, the streamed content and
a service worker whose cache is named after the site's content, so a new build replaces it;
then beside every file that compresses, its brotli (.br) and gzip (.gz) copies, which
tools/web/serve.py (and a web server set up as docs/web.md says) sends by Accept-Encoding.
Prints the site's size as gzip -9 of every file, summed.

    finish-site.py STATIC_DIR STREAM_DIR SITE_DIR
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys


def files_under(root):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            yield os.path.relpath(path, root).replace(os.sep, "/")


# Already compressed: a second compression gains nothing.
STORED_AS_IS = (".png", ".jpg", ".jpeg", ".mp3", ".ogg", ".br", ".gz")


def precompress(site):
    """Writes NAME.br and NAME.gz beside each file that gets smaller; a missing brotli fails."""
    if shutil.which("brotli") is None:
        sys.exit("finish-site.py: brotli is not installed (Debian package brotli; tools/install-deps.sh --web)")
    for rel in list(files_under(site)):
        if rel.endswith(STORED_AS_IS):
            continue
        path = os.path.join(site, rel)
        with open(path, "rb") as f:
            body = f.read()
        packed = gzip.compress(body, compresslevel=9, mtime=0)
        if len(packed) < len(body):
            with open(path + ".gz", "wb") as f:
                f.write(packed)
        subprocess.run(["brotli", "--best", "--force", "--output=" + path + ".br", path], check=True)
        if os.path.getsize(path + ".br") >= len(body):
            os.remove(path + ".br")


def main():
    static_dir, stream_dir, site = sys.argv[1:4]
    for source_root in (static_dir, stream_dir):
        for rel in files_under(source_root):
            if rel == "sw.js.in":
                continue
            target = os.path.join(site, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(source_root, rel), target)

    # Copies of an earlier build's precompression are made again below.
    for rel in list(files_under(site)):
        if rel.endswith((".br", ".gz")):
            os.remove(os.path.join(site, rel))
    cached = sorted(rel for rel in files_under(site) if rel != "sw.js")
    digest = hashlib.sha256()
    for rel in cached:
        digest.update(rel.encode())
        with open(os.path.join(site, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(os.path.join(static_dir, "sw.js.in")) as f:
        worker = f.read()
    worker = worker.replace("@CACHE_NAME@", "tessary-" + digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + cached))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)

    total = 0
    for rel in files_under(site):  # before the precompressed copies, which would count twice
        with open(os.path.join(site, rel), "rb") as f:
            total += len(gzip.compress(f.read(), compresslevel=9))
    print(f"web site: {site} is {total / 1e6:.2f} MB compressed (gzip -9 of every file, summed; {total} bytes)")
    with open(os.path.join(os.path.dirname(os.path.abspath(site)), "site-size.txt"), "w") as f:
        f.write(f"{total}\n")
    precompress(site)


if __name__ == "__main__":
    main()
