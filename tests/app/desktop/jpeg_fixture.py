#!/usr/bin/env python3
"""The desktop save test's photo and its check, by the JPEG markers alone (no imaging library).

  jpeg_fixture.py make <baseline.jpg> <photo.jpg>   the picture with a 300-dpi JFIF density and an
                                                    Exif block (300 dpi, a maker and a model)
  jpeg_fixture.py check <photo.jpg> <saved.jpg>     exit 0 when the saved file has the photo's size,
                                                    its JFIF density and its Exif block, byte for byte
"""
import struct
import sys


def segments(data):
    """(marker, payload) of every segment before the scan; the frame gives the size."""
    if data[:2] != b"\xff\xd8":
        raise ValueError("not a JPEG")
    pos, found = 2, []
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        found.append((marker, data[pos + 4:pos + 2 + length]))
        if marker == 0xDA:
            break
        pos += 2 + length
    return found


def exif_block():
    entries = [(0x010F, 2, b"Morvane\0"), (0x0110, 2, b"Test Camera\0"),
               (0x011A, 5, struct.pack("<II", 300, 1)), (0x011B, 5, struct.pack("<II", 300, 1)),
               (0x0128, 3, struct.pack("<HH", 2, 0))]
    values_at = 8 + 2 + 12 * len(entries) + 4
    ifd, values = struct.pack("<H", len(entries)), b""
    for tag, kind, value in entries:
        count = len(value) if kind == 2 else 1
        if len(value) <= 4:
            ifd += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
        else:
            ifd += struct.pack("<HHII", tag, kind, count, values_at + len(values))
            values += value
    return b"Exif\0\0" + b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + values


def make(source, target):
    data = open(source, "rb").read()
    rest = 2
    if data[2:4] == b"\xff\xe0":   # the JFIF segment goes, a 300-dpi one takes its place
        rest = 4 + struct.unpack(">H", data[4:6])[0]
    jfif = b"JFIF\0\x01\x01\x01" + struct.pack(">HH", 300, 300) + b"\0\0"
    exif = exif_block()
    out = (b"\xff\xd8" + b"\xff\xe0" + struct.pack(">H", len(jfif) + 2) + jfif
           + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif + data[rest:])
    open(target, "wb").write(out)


def summary(path):
    found = segments(open(path, "rb").read())
    size = density = exif = None
    for marker, payload in found:
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", payload[1:5])
            size = (width, height)
        elif marker == 0xE0 and payload[:5] == b"JFIF\0":
            density = (payload[7],) + struct.unpack(">HH", payload[8:12])
        elif marker == 0xE1 and payload[:6] == b"Exif\0\0" and exif is None:
            exif = payload
    return size, density, exif


def check(photo, saved):
    want, got = summary(photo), summary(saved)
    ok = got[0] == want[0] and got[1] == (1, 300, 300) and got[2] == want[2]
    if not ok:
        print("photo: size %s density %s; saved: size %s density %s, Exif %s"
              % (want[0], want[1], got[0], got[1], "kept" if got[2] == want[2] else "lost"))
    return ok


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(0 if check(sys.argv[2], sys.argv[3]) else 1)
    else:
        sys.exit(2)
