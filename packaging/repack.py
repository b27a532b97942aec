#!/usr/bin/env python3
"""Writes a ZIP, a .tar.gz or a DEB again, in place, so that the same files always give the
same bytes: members in sorted order, root as their owner, every date SOURCE_DATE_EPOCH (in UTC),
modes 0755 for folders and programs and 0644 for the rest, whatever the umask, the file
system's order or the clock were when they were made. A DEB's Installed-Size is counted from
its files alone, as dpkg-gencontrol does, not from the folders' sizes on the disk.

Usage: SOURCE_DATE_EPOCH=SECONDS repack.py PACKAGE...
"""
import gzip
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile


def fixed_mode(mode, is_folder):
    return 0o755 if is_folder or mode & 0o111 else 0o644


def repack_tgz(path, epoch):
    with tarfile.open(path, "r:gz") as source:
        members = [(m, source.extractfile(m).read() if m.isfile() else None)
                   for m in source.getmembers()]
    out = io.BytesIO()
    # No name and a fixed date in the gzip header; GNU format needs no extra headers.
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=epoch) as packed:
        with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as target:
            for member, data in sorted(members, key=lambda item: item[0].name):
                if not (member.isfile() or member.isdir() or member.issym()):
                    sys.exit(f"repack.py: {path}: {member.name} is neither a file, a folder nor a link")
                member.uid = member.gid = 0
                member.uname = member.gname = "root"
                member.mtime = epoch
                if not member.issym():
                    member.mode = fixed_mode(member.mode, member.isdir())
                target.addfile(member, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as file:
        file.write(out.getvalue())


def repack_zip(path, epoch):
    # DOS dates have no zone and a resolution of two seconds; UTC, rounded down.
    date = time.gmtime(epoch - epoch % 2)[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for info, data in sorted(entries, key=lambda item: item[0].filename):
            is_folder = info.is_dir()
            unix_mode = info.external_attr >> 16
            fresh = zipfile.ZipInfo(info.filename, date_time=date)
            fresh.create_system = 3  # Unix, so the mode below is read
            fresh.external_attr = ((0o040000 if is_folder else 0o100000)
                                   | fixed_mode(unix_mode, is_folder)) << 16 | (0x10 if is_folder else 0)
            fresh.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
            target.writestr(fresh, data, compresslevel=9)
    with open(path, "wb") as file:
        file.write(out.getvalue())


def installed_size(root):
    """In KiB: each file rounded up to whole KiB, each folder and link one, as dpkg-gencontrol
    counts."""
    total = 0
    for folder, folders, files in os.walk(root):
        if os.path.relpath(folder, root).split(os.sep)[0] == "DEBIAN":
            continue
        total += len(folders)
        for name in files:
            file = os.path.join(folder, name)
            total += 1 if os.path.islink(file) else max(1, math.ceil(os.lstat(file).st_size / 1024))
    return total


def repack_deb(path, epoch):
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "--raw-extract", path, root], check=True)
        for folder, folders, files in os.walk(root):
            for name in folders + files:
                entry = os.path.join(folder, name)
                if not os.path.islink(entry):
                    os.chmod(entry, fixed_mode(os.lstat(entry).st_mode, os.path.isdir(entry)))
                os.utime(entry, (epoch, epoch), follow_symlinks=False)
        os.chmod(root, 0o755)
        control = os.path.join(root, "DEBIAN", "control")
        with open(control, encoding="utf-8") as file:
            text = file.read()
        text, count = re.subn(r"(?m)^Installed-Size: .*$", f"Installed-Size: {installed_size(root)}", text)
        if count != 1:
            sys.exit(f"repack.py: {path}: no one Installed-Size in its control file")
        with open(control, "w", encoding="utf-8") as file:
            file.write(text)
        os.utime(control, (epoch, epoch))
        built = os.path.join(work, "package.deb")
        # dpkg-deb sorts the members and takes its dates from SOURCE_DATE_EPOCH; gzip, which
        # gives the same bytes however many cores compress.
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "-z9", "--build", root, built],
                       check=True, stdout=subprocess.DEVNULL,
                       env={**os.environ, "SOURCE_DATE_EPOCH": str(epoch)})
        shutil.move(built, path)


def main(paths):
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not epoch.isdigit() or not paths:
        sys.exit(__doc__)
    for path in paths:
        if path.endswith(".tar.gz"):
            repack_tgz(path, int(epoch))
        elif path.endswith(".zip"):
            repack_zip(path, int(epoch))
        elif path.endswith(".deb"):
            repack_deb(path, int(epoch))
        else:
            sys.exit(f"repack.py: {path} is no .zip, .tar.gz or .deb")


if __name__ == "__main__":
    main(sys.argv[1:])
