#!/usr/bin/env python3
"""A large photo for the desktop checks, and a check that a saved PNG is whole (no imaging library).

  png_fixture.py make <width> <height> <photo.png>   an RGB picture of soft bands and fine grain,
                                                      whose painting takes a while to encode
  png_fixture.py check <picture.png> <width> <height> exit 0 when the file is a PNG of that size
                                                      whose every chunk is whole (CRC), whose image
                                                      data inflates to exactly its rows, and which
                                                      ends with IEND
"""
import struct
import sys
import zlib


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def make(width, height, path):
    rows = []
    for y in range(height):
        shade = (y * 255) // max(1, height - 1)
        grain = bytes(((x * 7 + y * 13) ^ (x >> 3)) & 0x3F for x in range(64))
        row = bytearray(width * 3)
        for x in range(0, width * 3, 3):
            g = grain[(x // 3) & 63]
            row[x] = (shade + g) & 0xFF
            row[x + 1] = ((x // 3) * 255 // max(1, width - 1) + g) & 0xFF
            row[x + 2] = (128 + g) & 0xFF
        rows.append(b"\0" + bytes(row))
    data = zlib.compress(b"".join(rows), 1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IEND", b""))


def check(path, width, height):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "not a PNG"
    pos, header, image, kinds = 8, None, b"", []
    while pos + 12 <= len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, payload = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if len(payload) != length or pos + 12 + length > len(data):
            return "a chunk is cut short"
        if struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0] != zlib.crc32(kind + payload):
            return "the CRC of a %s chunk is wrong" % kind.decode("latin-1")
        kinds.append(kind)
        if kind == b"IHDR":
            header = payload
        elif kind == b"IDAT":
            image += payload
        pos += 12 + length
    if not kinds or kinds[-1] != b"IEND" or pos != len(data):
        return "the file does not end with IEND"
    w, h, depth, colour = struct.unpack(">IIBB", header[:10])
    if (w, h) != (width, height):
        return "%dx%d, not %dx%d" % (w, h, width, height)
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if channels is None or depth != 8:
        return "colour type %d, depth %d" % (colour, depth)
    try:
        rows = zlib.decompress(image)
    except zlib.error as e:
        return "the image data does not inflate: %s" % e
    if len(rows) != h * (1 + w * channels):
        return "the image data holds %d bytes, not %d" % (len(rows), h * (1 + w * channels))
    return None


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "make":
        make(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 5 and sys.argv[1] == "check":
        fault = check(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        if fault:
            print("%s: %s" % (sys.argv[2], fault))
            sys.exit(1)
    else:
        print(__doc__)
        sys.exit(2)
