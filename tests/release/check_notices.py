#!/usr/bin/env python3
"""Checks that every package carries the notices packaging/components.tsv says it owes: each
licence text of each component it lists, unchanged (in the DEB's and TGZ's copyright file, in
the ZIP's and MSI's licenses folder, in the site's licenses.txt and in pulley.html's comment),
and that pulley.exe links nothing the Windows packages do not list (its link map).

Usage: check_notices.py MAP PACKAGE=FILE...
  MAP      pulley.exe's link map (ld -Map)
  PACKAGE  linux (a .deb or .tar.gz), windows (a .zip or .msi), web (pulley.html, or a .zip of
           the site)
"""
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "packaging"))
import components  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def words(text):
    """The text as a reader sees it: the layout of a copyright file or comment set aside."""
    return " ".join(text.split())


def texts_of(package):
    return [(c["name"], t) for c in components.carried(package, components.read_list())
            for t in c["texts"]]


def check_folder(artefact, files, package):
    """files: name -> bytes of the package's licences folder."""
    for name, text in texts_of(package):
        carried = components.carried_name(text)
        check(files.get(carried) == components.read_text(text).encode(),
              f"{artefact}: licenses/{carried} ({name}) is missing or not the text in the list")
    check("README.txt" in files, f"{artefact}: licenses/README.txt is missing")


def check_copyright(artefact, copyright_file):
    # Debian's format indents the text and writes blank lines as " .".
    plain = words(re.sub(r"(?m)^ \.$", "", copyright_file))
    line = components.copyright_line()
    for name, text in texts_of("linux"):
        body = components.read_text(text)
        if line in body:  # the holder goes into the Copyright: field
            holder = re.sub(r"^Copyright (\(c\) )?", "", line)
            check(f"Copyright: {holder}" in copyright_file, f"{artefact}: the copyright file lacks {line}")
            body = body.split(line, 1)[1]
        check(words(body) in plain, f"{artefact}: the copyright file lacks {name}'s {text}")


def check_notices_text(artefact, notices, package):
    for name, text in texts_of(package):
        check(components.read_text(text) in notices, f"{artefact}: its notices lack {name}'s {text}")


def check_deb(path):
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        check_copyright(path, tar.extractfile("./usr/share/doc/pulley/copyright").read().decode())


def check_tgz(path):
    with tarfile.open(path) as tar:
        name = next((m for m in tar.getnames() if m.endswith("/share/doc/pulley/copyright")), None)
        check(name is not None, f"{path}: no share/doc/pulley/copyright")
        if name:
            check_copyright(path, tar.extractfile(name).read().decode())


def check_windows_zip(path):
    with zipfile.ZipFile(path) as archive:
        files = {re.sub(r"^[^/]+/licenses/", "", n): archive.read(n) for n in archive.namelist()
                 if re.match(r"^[^/]+/licenses/[^/]+$", n)}
    check_folder(path, files, "windows")


def check_msi(path):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["msiextract", "-C", work, path], check=True, stdout=subprocess.DEVNULL)
        found = [os.path.join(d, "licenses") for d, _, _ in os.walk(work)
                 if os.path.isdir(os.path.join(d, "licenses"))]
        check(len(found) == 1, f"{path}: installs {len(found)} licenses folders, not one")
        if len(found) == 1:
            files = {}
            for name in os.listdir(found[0]):
                with open(os.path.join(found[0], name), "rb") as file:
                    files[name] = file.read()
            check_folder(path, files, "windows")


def check_site_zip(path):
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        top = names[0].split("/")[0]
        check(f"{top}/licenses.txt" in names, f"{path}: no licenses.txt beside index.html")
        if f"{top}/licenses.txt" in names:
            check_notices_text(path, archive.read(f"{top}/licenses.txt").decode(), "web")
        index = archive.read(f"{top}/index.html").decode()
        check("licenses.txt" in index.split("<head", 1)[0], f"{path}: index.html does not name licenses.txt")


def check_page(path):
    with open(path, encoding="utf-8") as file:
        page = file.read()
    # The page's one comment, before <html>, which the browser never shows.
    match = re.match(r"<!doctype html>\n<!--\n(.*?)-->\n<html", page, re.S)
    check(match is not None, f"{path}: no comment with the licences before <html>")
    if match:
        check_notices_text(path, match.group(1), "web")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    result = subprocess.run([sys.executable, components.__file__, "links", argv[1]],
                            capture_output=True, text=True)
    check(result.returncode == 0, f"pulley.exe's link map: {result.stderr.strip()}")
    checks = {("linux", ".deb"): check_deb, ("linux", ".tar.gz"): check_tgz,
              ("windows", ".zip"): check_windows_zip, ("windows", ".msi"): check_msi,
              ("web", ".zip"): check_site_zip, ("web", ".html"): check_page}
    covered = set()
    for argument in argv[2:]:
        package, _, path = argument.partition("=")
        kind = next((k for k in checks if k[0] == package and path.endswith(k[1])), None)
        if kind is None or not os.path.isfile(path):
            sys.exit(f"check_notices.py: {argument}: no such PACKAGE=FILE")
        checks[kind](path)
        covered.add(package)
    for failure in failures:
        print(f"check_notices: FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"check_notices: {len(argv) - 2} artefacts carry the notices of every component listed "
          f"for them ({', '.join(sorted(covered))}); pulley.exe links only listed components")


if __name__ == "__main__":
    main(sys.argv)
