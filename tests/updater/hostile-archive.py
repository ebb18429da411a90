#!/usr/bin/env python3
"""Writes a gzip-compressed tar archive holding one kind of hostile entry.

    hostile-archive.py <kind> <output>

tarfile writes any entry it is given without making it on disk.
"""
import io
import sys
import tarfile


def entry(name, kind=tarfile.REGTYPE, data=b"", link="", mode=0o644, pax=None):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = mode
    info.linkname = link
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    if pax:
        info.pax_headers = pax
    return info, io.BytesIO(data) if kind == tarfile.REGTYPE else None


def entries(kind):
    ok = entry("Foo.app/Contents/Resources/data.txt", data=b"new\n")
    if kind == "absolute":
        return tarfile.GNU_FORMAT, [ok, entry("/tmp/zeb-updater-absolute.txt", data=b"evil\n")]
    if kind == "dotdot":
        return tarfile.GNU_FORMAT, [ok, entry("Foo.app/../../evil.txt", data=b"evil\n")]
    if kind == "link-outside":
        return tarfile.GNU_FORMAT, [ok, entry("Foo.app/out", tarfile.SYMTYPE, link="../../outside")]
    if kind == "link-chain":
        return tarfile.GNU_FORMAT, [entry("b", tarfile.SYMTYPE, link="."),
                                    entry("c", tarfile.SYMTYPE, link="b/.."),
                                    entry("c/evil.txt", data=b"evil\n")]
    if kind == "hard-outside":
        return tarfile.GNU_FORMAT, [ok, entry("Foo.app/secret", tarfile.LNKTYPE, link="../secret.txt")]
    if kind == "fifo":
        return tarfile.GNU_FORMAT, [ok, entry("Foo.app/pipe", tarfile.FIFOTYPE)]
    if kind == "device":
        info, _ = entry("Foo.app/null", tarfile.CHRTYPE)
        info.devmajor, info.devminor = 1, 3
        return tarfile.GNU_FORMAT, [ok, (info, None)]
    if kind == "setuid":
        return tarfile.GNU_FORMAT, [ok, entry("Foo.app/Contents/MacOS/helper", data=b"#!/bin/sh\n", mode=0o4755)]
    if kind == "gnu-long-name":
        return tarfile.GNU_FORMAT, [ok, entry("Foo.app/" + "x" * 120 + "/../../../evil.txt", data=b"evil\n")]
    if kind == "pax-path":
        return tarfile.PAX_FORMAT, [ok, entry("Foo.app/harmless.txt", data=b"evil\n", pax={"path": "../evil.txt"})]
    raise SystemExit("unknown kind " + kind)


def main():
    fmt, items = entries(sys.argv[1])
    with tarfile.open(sys.argv[2], "w:gz", format=fmt) as archive:
        for info, data in items:
            archive.addfile(info, data)


if __name__ == "__main__":
    main()
