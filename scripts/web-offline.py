#!/usr/bin/env python3
"""Stamps a built web folder with its version: writes the build line of index.html (the version and
the sizes of the files its loader fetches) and sw.js, the service worker, from its template with the
version, the files it keeps from its install and the asset variants' packages, which it keeps once a
page has fetched them (a screen needs one of them only). The version is a hash of those files' contents, so a new build
is a new worker and an unchanged one is the same.
Usage: web-offline.py WEB_DIR SERVICE_WORKER_TEMPLATE"""
import hashlib
import json
import pathlib
import re
import sys

BUILD_LINE = re.compile(r'var picturoBuild = \{[^\n]*\};')


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    web = pathlib.Path(sys.argv[1])
    template = pathlib.Path(sys.argv[2]).read_text()
    variants = ["index-w800.data", "index-w800.js", "index-w1600.data", "index-w1600.js"]
    loaded = ["index.wasm", "index.data", "index.js", *variants]
    files = ["index.html", "index.wasm", "index.data", "index.js", "manifest.webmanifest", "assets/logo.png",
             "assets/icon.png", "assets/icon-180.png", "assets/icon-192.png", "assets/icon-512.png"]
    files += sorted(str(p.relative_to(web)) for p in (web / "assets/web").rglob("*") if p.is_file())
    for f in files + variants:
        if not (web / f).is_file():
            print(f"web-offline: {web / f} is missing", file=sys.stderr)
            return 1
    page = (web / "index.html").read_text()
    if not BUILD_LINE.search(page):
        print("web-offline: index.html has no build line", file=sys.stderr)
        return 1
    digest = hashlib.sha256()
    for f in files + variants:
        digest.update(f.encode() + b"\0" + (web / f).read_bytes() + b"\0")
    digest.update(template.encode())
    version = digest.hexdigest()[:16]
    sizes = {f: (web / f).stat().st_size for f in loaded}
    build = json.dumps({"version": version, "sizes": sizes})
    (web / "index.html").write_text(BUILD_LINE.sub(lambda _: f"var picturoBuild = {build};", page, count=1))
    worker = (template.replace('"@VERSION@"', json.dumps(version)).replace("@FILES@", json.dumps(files))
              .replace("@VARIANTS@", json.dumps(variants)))
    (web / "sw.js").write_text(worker)
    print(f"web-offline: version {version}, {len(files)} files kept offline")
    return 0


if __name__ == "__main__":
    sys.exit(main())
