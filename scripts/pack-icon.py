#!/usr/bin/env python3
"""Packs PNG images into one Windows icon file (.ico), each image stored as
PNG, as Windows Vista and later read them.

Usage: pack-icon.py OUT.ico IMAGE.png...

The build runs it for the Windows resources (cmake/TegamiWindowsResources.cmake)
from the PNGs that scripts/render-icon.sh renders; every image must be square,
at most 256 pixels.
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"pack-icon: {name} is no PNG image")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"pack-icon: {name} is {width}x{height}; an icon image is square, at most 256 pixels")
    return width


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, names = sys.argv[1], sys.argv[2:]
    images = []
    for name in names:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    images.sort(key=lambda image: image[0])
    # ICONDIR: reserved 0, type 1 (icon), count; then one 16-byte
    # ICONDIRENTRY per image (width and height, 0 meaning 256; no palette;
    # one plane; 32 bits per pixel; the size and offset of the image's bytes).
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        side = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + blobs)


if __name__ == "__main__":
    main()
