#!/usr/bin/env python3
"""Makes the ZIP packages that the reader and extraction tests read, with tools that we did not
write: Python's zipfile, Info-ZIP zip and bsdtar; the damaged ones are real packages with a
byte changed or cut off.

    zip_fixtures.py <folder>

Writes <folder>/<name>.zip and, for every file entry of the sound packages, what the tool was
given under <folder>/content/<name>/<entry>.
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import warnings
import zipfile

OUT = os.path.abspath(sys.argv[1])
DOS_TIME = (2024, 1, 15, 10, 30, 0)


def content_dir(package):
    return os.path.join(OUT, "content", package)


def record(package, name, data):
    path = os.path.join(content_dir(package), name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class NonSeekable(io.RawIOBase):
    """A pipe as zipfile sees it: it must put sizes and CRC-32 in data descriptors."""

    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)

    def seekable(self):
        return False


def info(name, compress=zipfile.ZIP_DEFLATED, extra=b""):
    zi = zipfile.ZipInfo(name, DOS_TIME)
    zi.compress_type = compress
    zi.extra = extra
    return zi


def big_text():
    return b"".join(b"linha %06d do arquivo grande de teste\n" % i for i in range(8000))  # 320000 bytes


def python_packages():
    # Stored, with DOS times only.
    files = {"hello.txt": b"hello\n", "docs/notes.txt": b"notas\n" * 10}
    with zipfile.ZipFile(os.path.join(OUT, "stored.zip"), "w", zipfile.ZIP_STORED) as z:
        z.writestr(info("hello.txt", zipfile.ZIP_STORED), files["hello.txt"])
        z.writestr(info("docs/", zipfile.ZIP_STORED), b"")
        z.writestr(info("docs/notes.txt", zipfile.ZIP_STORED), files["docs/notes.txt"])
    for name, data in files.items():
        record("stored", name, data)

    # Deflated: a file of many reads, an empty file, a UTF-8 name, incompressible bytes.
    files = {
        "big.txt": big_text(),
        "empty.txt": b"",
        "a\u00e7\u00e3o/ol\u00e1.txt": "ol\u00e1\n".encode(),
        "random.bin": random.Random(5).randbytes(70000),
    }
    with zipfile.ZipFile(os.path.join(OUT, "deflated.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(info(name), data)
    for name, data in files.items():
        record("deflated", name, data)

    # ZIP64 forced: the local headers give their sizes through the ZIP64 field.
    files = {"a.txt": b"zip64\n" * 100, "b.bin": random.Random(6).randbytes(100000)}
    with zipfile.ZipFile(os.path.join(OUT, "zip64.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            with z.open(info(name), "w", force_zip64=True) as e:
                e.write(data)
    for name, data in files.items():
        record("zip64", name, data)

    # Written to a pipe: data descriptors with signature, the forced ZIP64 one with 8-byte sizes.
    files = {"s1.txt": b"descritor\n" * 500, "dir/s2.bin": random.Random(7).randbytes(20000)}
    with open(os.path.join(OUT, "stream.zip"), "wb") as f:
        with zipfile.ZipFile(NonSeekable(f), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(info("s1.txt"), files["s1.txt"])
            z.mkdir("dir")
            with z.open(info("dir/s2.bin"), "w", force_zip64=True) as e:
                e.write(files["dir/s2.bin"])
    for name, data in files.items():
        record("stream", name, data)

    # Stored through a pipe: only the descriptor tells where the data ends.
    with open(os.path.join(OUT, "stream-stored.zip"), "wb") as f:
        with zipfile.ZipFile(NonSeekable(f), "w", zipfile.ZIP_STORED) as z:
            z.writestr(info("x.txt", zipfile.ZIP_STORED), b"sem compressao\n")

    with zipfile.ZipFile(os.path.join(OUT, "bzip2.zip"), "w", zipfile.ZIP_BZIP2) as z:
        z.writestr(info("b.txt", zipfile.ZIP_BZIP2), b"bzip2\n" * 10)

    with zipfile.ZipFile(os.path.join(OUT, "empty.zip"), "w"):
        pass


def ntfs_extra(ticks):
    return struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 1, 24, ticks, ticks, ticks)


def timestamp_extra(seconds):
    return struct.pack("<HHBi", 0x5455, 5, 1, seconds)


def ticks_of(millis):
    return millis * 10000 + 116444736000000000


def extra_field_packages():
    # NTFS and extended-timestamp fields made by hand; zipfile stores them as given.
    files = {"ntfs.txt": b"ntfs\n", "ut.txt": b"ut\n", "ntfs-old.txt": b"velho\n"}
    with zipfile.ZipFile(os.path.join(OUT, "ntfs.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        both = ntfs_extra(ticks_of(1580608922123)) + timestamp_extra(1400000000)
        z.writestr(info("ntfs.txt", extra=both), files["ntfs.txt"])
        z.writestr(info("ut.txt", extra=timestamp_extra(1500000000)), files["ut.txt"])
        z.writestr(info("ntfs-old.txt", extra=ntfs_extra(ticks_of(-5000))), files["ntfs-old.txt"])
        z.writestr(info("nt-pasta/", zipfile.ZIP_STORED, ntfs_extra(ticks_of(1262304000000))), b"")
    for name, data in files.items():
        record("ntfs", name, data)

    # Times that no file system takes (the NTFS field's largest value).
    with zipfile.ZipFile(os.path.join(OUT, "badtime.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(info("max/", zipfile.ZIP_STORED, ntfs_extra(0xFFFFFFFFFFFFFFFF)), b"")
        z.writestr(info("max.txt", extra=ntfs_extra(0xFFFFFFFFFFFFFFFF)), b"max\n")
        z.writestr(info("depois.txt"), b"depois\n")


def set_time(path, seconds):
    os.utime(path, (seconds, seconds), follow_symlinks=False)


def infozip_packages():
    tree = os.path.join(OUT, "src-infozip")
    shutil.rmtree(tree, ignore_errors=True)
    files = {
        "tree/um.txt": (b"um\n", 1622548801),
        "tree/sub/dois.txt": (b"dois\n" * 1000, 1609459201),
        "tree/velho.txt": (b"antes de 1970\n", -86400),
        "tree/epoch.txt": (b"epoch\n", 0),
    }
    for name, (data, _) in files.items():
        path = os.path.join(tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        record("infozip", name, data)
    os.makedirs(os.path.join(tree, "tree/vazia"))
    for name, (_, seconds) in files.items():
        set_time(os.path.join(tree, name), seconds)
    set_time(os.path.join(tree, "tree/vazia"), 1500000001)
    set_time(os.path.join(tree, "tree/sub"), 1600000001)
    set_time(os.path.join(tree, "tree"), 1600000003)

    target = os.path.join(OUT, "infozip.zip")
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["zip", "-q", "-r", target, "tree"], cwd=tree, check=True)
    # Into a pipe: descriptors with signature.
    with open(os.path.join(OUT, "infozip-stream.zip"), "wb") as f:
        z = subprocess.Popen(["zip", "-q", "-r", "-", "tree"], cwd=tree, stdout=subprocess.PIPE)
        shutil.copyfileobj(z.stdout, f)
        if z.wait() != 0:
            raise SystemExit("zip failed")
    # Standard input into a pipe: the size is unknown, so ZIP64 descriptor.
    with open(os.path.join(OUT, "infozip-stdin.zip"), "wb") as f:
        z = subprocess.Popen(["zip", "-q", "-", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        out, _ = z.communicate(b"lido da entrada padrao\n" * 100)
        if z.returncode != 0:
            raise SystemExit("zip failed")
        f.write(out)
    record("infozip-stdin", "-", b"lido da entrada padrao\n" * 100)
    for package in ("infozip-stream",):
        shutil.copytree(content_dir("infozip"), content_dir(package), dirs_exist_ok=True)

    # Encrypted with the traditional PKWARE scheme.
    target = os.path.join(OUT, "encrypted.zip")
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["zip", "-q", "-P", "senha", target, "tree/um.txt"], cwd=tree, check=True)


def bsdtar_package():
    tree = os.path.join(OUT, "src-bsdtar")
    shutil.rmtree(tree, ignore_errors=True)
    files = {"livro.txt": b"capitulo\n" * 3000, "pasta/dado.bin": random.Random(8).randbytes(30000)}
    for name, data in files.items():
        path = os.path.join(tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        record("bsdtar", name, data)
    subprocess.run(["bsdtar", "--format", "zip", "-cf", os.path.join(OUT, "bsdtar.zip"), "livro.txt", "pasta"],
                   cwd=tree, check=True)


def read(name):
    with open(os.path.join(OUT, name), "rb") as f:
        return bytearray(f.read())


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(data))


def data_range(package, entry):
    """Offset and length of an entry's stored data, from the central directory."""
    with zipfile.ZipFile(os.path.join(OUT, package)) as z:
        zi = z.getinfo(entry)
    data = read(package)
    name_length, extra_length = struct.unpack("<HH", data[zi.header_offset + 26:zi.header_offset + 30])
    return zi.header_offset + 30 + name_length + extra_length, zi.compress_size


def damaged_packages():
    data = read("stored.zip")
    start, _ = data_range("stored.zip", "hello.txt")
    data[start + 1] ^= 0x20
    write("flipped-stored.zip", data)

    data = read("deflated.zip")
    start, length = data_range("deflated.zip", "big.txt")
    data[start + length // 2] ^= 0x55
    write("flipped-deflated.zip", data)

    data = read("deflated.zip")
    start, length = data_range("deflated.zip", "big.txt")
    write("truncated.zip", data[:start + length // 2])

    write("html.zip", b"<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                      b"<body><h1>Not Found</h1></body></html>\n")
    write("zero.zip", b"")

    # The descriptors without their (optional) signature.
    data = read("stream.zip")
    with zipfile.ZipFile(os.path.join(OUT, "stream.zip")) as z:
        ends = sorted(data_range("stream.zip", zi.filename)[0] + zi.compress_size
                      for zi in z.infolist() if zi.flag_bits & 0x08)
    for end in reversed(ends):
        assert data[end:end + 4] == b"PK\x07\x08"
        del data[end:end + 4]
    write("nosig-descriptor.zip", data)
    shutil.copytree(content_dir("stream"), content_dir("nosig-descriptor"), dirs_exist_ok=True)

    # A descriptor whose size disagrees with the data.
    data = read("stream.zip")
    start, length = data_range("stream.zip", "s1.txt")
    end = start + length
    assert data[end:end + 4] == b"PK\x07\x08"
    data[end + 12] ^= 0x01
    write("descriptor-mismatch.zip", data)

    # A name that is not UTF-8.
    with zipfile.ZipFile(os.path.join(OUT, "badutf8.zip"), "w") as z:
        z.writestr(info("ruim_.txt"), b"x\n")
    data = read("badutf8.zip")
    index = data.index(b"ruim_.txt")
    data[index + 4] = 0xFF
    write("badutf8.zip", data)


def size_packages():
    # A few bytes each: local-header sizes that the data contradict (more data than the declared
    # size; a compressed size one byte short and one byte long); and a damaged entry after a sound
    # one, before another.
    entries_package("sizes.zip", [("x.txt", b"dados a mais\n" * 3)])
    with zipfile.ZipFile(os.path.join(OUT, "sizes.zip")) as z:
        header = z.getinfo("x.txt").header_offset
    for name, field, delta in (("overrun.zip", 22, -1), ("short-csize.zip", 18, -1), ("long-csize.zip", 18, 1)):
        data = read("sizes.zip")
        at = header + field
        data[at:at + 4] = struct.pack("<I", struct.unpack("<I", data[at:at + 4])[0] + delta)
        write(name, data)

    entries_package("damaged-second.zip",
                    [("first.txt", b"primeiro\n"), ("second.txt", b"segundo\n" * 20), ("after.txt", b"depois\n")])
    data = read("damaged-second.zip")
    start, length = data_range("damaged-second.zip", "second.txt")
    data[start + length // 2] ^= 0x55
    write("damaged-second.zip", data)


def entries_package(name, entries):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # duplicate names are the point of one of them
        with zipfile.ZipFile(os.path.join(OUT, name), "w", zipfile.ZIP_DEFLATED) as z:
            for entry, data in entries:
                z.writestr(info(entry), data)


def layout_packages():
    for index, evil in enumerate(["../evil.txt", "a/../../evil.txt", "/abs-evil/evil.txt", "C:/evil.txt",
                                  "C:\\evil.txt"]):
        entries_package("traversal-%d.zip" % index,
                        [("first.txt", b"primeiro\n"), (evil, b"mal\n"), ("after.txt", b"depois\n")])
    entries_package("dotdot-inside.zip", [("a/../b.txt", b"b\n")])
    entries_package("nofolders.zip", [("docs/x/y.txt", b"y\n")])
    entries_package("duplicate.zip", [("dup.txt", b"primeiro\n"), ("dup.txt", b"segundo e maior\n")])
    entries_package("badname.zip", [("ok.txt", b"ok\n"), ("pasta/x:y.txt", b"fluxo\n")])


def main():
    os.makedirs(OUT, exist_ok=True)
    shutil.rmtree(os.path.join(OUT, "content"), ignore_errors=True)
    python_packages()
    extra_field_packages()
    infozip_packages()
    bsdtar_package()
    damaged_packages()
    layout_packages()
    size_packages()
    with open(os.path.join(OUT, "stamp"), "w") as f:
        f.write("ok\n")


main()
