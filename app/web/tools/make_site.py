#!/usr/bin/python3
"""Completes the browser version's site beside the program the build linked into it
(dovrenna.js, .wasm, .worker.js and .data): the page, sized to the game's screen of
assets/project.json, the web app manifest and its icons, and the service worker with the
list of the site's files and a version made of their contents. Each file that compresses is
also written gzip-compressed beside itself (NAME.gz), for servers that send it as it is.

  make_site.py SOURCE_ROOT SITE_FOLDER"""
import gzip
import hashlib
import json
import os
import shutil
import sys

PROGRAM = ["dovrenna.js", "dovrenna.wasm", "dovrenna.worker.js", "dovrenna.data"]
PAGE = ["index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def main():
    root, site = sys.argv[1], sys.argv[2]
    page = os.path.join(root, "app", "web", "page")
    with open(os.path.join(root, "assets", "project.json"), encoding="utf-8") as f:
        width, height = json.load(f).get("screen", [1280, 720])
    for name in PAGE:
        shutil.copy(os.path.join(page, name), os.path.join(site, name))
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        html = f.read()
    html = html.replace("@GAME_WIDTH@", str(int(width))).replace("@GAME_HEIGHT@", str(int(height)))
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(html)

    files = PROGRAM + PAGE
    for name in files:
        if not os.path.isfile(os.path.join(site, name)):
            sys.exit("make_site.py: the site lacks " + name)
    version = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), "rb") as f:
            version.update(name.encode() + b"\0" + f.read())
    with open(os.path.join(page, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + files))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

    for name in files + ["sw.js"]:
        path = os.path.join(site, name)
        if name.endswith(COMPRESSED):
            with open(path, "rb") as f, open(path + ".gz", "wb") as raw, \
                    gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0) as out:
                shutil.copyfileobj(f, out)
        elif os.path.exists(path + ".gz"):
            os.remove(path + ".gz")


if __name__ == "__main__":
    main()
