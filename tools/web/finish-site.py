#!/usr/bin/env python3
"""Completes the web site after the link, in a fresh SITE_DIR: the game (tessary.js and .wasm,
from LINK_DIR) and one pack per content stage, each under a name carrying its content's hash (NAME.<hash>.EXT, which may be cached for good);
the page's static files, with the names of the game's files and the stages' lists written
into the page; the streamed content (the music); and a service worker whose cache is named
after the site's content, so a new build replaces it. Then beside every file that
compresses, its brotli (.br) and gzip (.gz) copies, which tools/web/serve.py (and a web
server set up as docs/web.md says) sends by Accept-Encoding. Prints the site's size as
gzip -9 of every file, summed.

    finish-site.py STATIC_DIR CONTENT_DIR LINK_DIR SITE_DIR

CONTENT_DIR is tools/web/stage-content.sh's output: preload/ (the first stage), play/ and
later/ become packs (the files' bytes one after another, in the order the page's list gives
with their sizes), stream/ is copied as it is.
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


# Fetched in this order after the first stage, each once the one before has arrived.
FETCHED_STAGES = ("play", "later")
# The game's own files, as emscripten's loader names them.
GAME_FILES = ("tessary.js", "tessary.wasm")


def hashed_name(name, body):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(body).hexdigest()[:16]}{ext}"


def write_hashed(site, name, body):
    target = hashed_name(name, body)
    with open(os.path.join(site, target), "wb") as f:
        f.write(body)
    return target


def pack_stage(content_dir, stage):
    """The stage's files, each with its size, and their bytes one after another."""
    root = os.path.join(content_dir, stage)
    files, body = [], bytearray()
    for rel in sorted(files_under(root)):
        with open(os.path.join(root, rel), "rb") as f:
            data = f.read()
        files.append([rel, len(data)])
        body += data
    return files, bytes(body)


def main():
    static_dir, content_dir, link_dir, site = sys.argv[1:5]
    # A fresh folder: files of an earlier build under other hashed names must not stay.
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    stream_dir = os.path.join(content_dir, "stream")
    for source_root in (static_dir, stream_dir):
        for rel in files_under(source_root):
            if rel in ("sw.js.in", "index.html"):
                continue
            target = os.path.join(site, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(source_root, rel), target)

    names = {}
    for name in GAME_FILES:
        with open(os.path.join(link_dir, name), "rb") as f:
            names[name] = write_hashed(site, name, f.read())
    # The first stage is fetched by the page from the start, its pictures decoded by the
    # browser as soon as it is in, and written into the file system before main().
    first_files, first_body = pack_stage(content_dir, "preload")
    first = {"name": "first", "file": write_hashed(site, "content-first.pack", first_body), "bytes": len(first_body),
             "files": first_files}
    stages = []
    for stage in FETCHED_STAGES:
        files, body = pack_stage(content_dir, stage)
        if files:
            stages.append({"name": stage, "file": write_hashed(site, f"content-{stage}.pack", body),
                           "bytes": len(body), "files": files})
    first_pictures = sorted(rel for rel, _ in first_files if rel.lower().endswith((".png", ".jpg", ".jpeg")))
    page_site = {"script": names["tessary.js"], "files": {n: names[n] for n in GAME_FILES if n != "tessary.js"},
                 "first": first, "pictures": first_pictures, "stages": stages}
    with open(os.path.join(static_dir, "index.html")) as f:
        page = f.read()
    if "@SITE@" not in page:
        sys.exit("finish-site.py: index.html has no @SITE@ to fill in")
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(page.replace("@SITE@", json.dumps(page_site, separators=(",", ":"))))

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
