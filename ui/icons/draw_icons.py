#!/usr/bin/env python3
"""Draws the program's icon at every size it is installed in.

The small sizes (16 to 32 px) are drawn here pixel by pixel, each on its own grid: brackets
of whole pixels, letters as whole-pixel tiles, so that nothing is blurred by scaling. At 48
and 64 px the brackets are the scalable icon's curves, and the letters are tiles placed on
whole pixels with a one-pixel edge. 128 and 256 px are combinations.svg as it stands, whose
tiles fall on whole pixels there. Everything but the small sizes is rendered with
rsvg-convert (Debian's librsvg2-bin). Run it from anywhere; it writes combinations-SIZE.png
beside itself.
"""
import math
import os
import re
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BRACKET = (0x2B, 0x58, 0xC4, 255)
BRACKET_EDGE = (0x1C, 0x3F, 0x9A, 255)
TILE = (0xB0, 0x2A, 0x24, 255)
TILE_EDGE = (0x6B, 0x10, 0x10, 255)
MARK = (0xFF, 0xD4, 0x2A, 255)
CLEAR = (0, 0, 0, 0)

# For each small size: the bracket's rows (first, last), its thickness, how far its middle
# bows out from its ends, the column of its ends; the tiles' width, gap, first and last row.
SMALL = {
    16: dict(rows=(1, 14), thick=2, bow=3, end=4, tile=2, gap=1, tile_rows=(5, 10)),
    22: dict(rows=(1, 20), thick=2, bow=4, end=5, tile=3, gap=1, tile_rows=(7, 14)),
    24: dict(rows=(1, 22), thick=2, bow=4, end=6, tile=4, gap=1, tile_rows=(8, 15)),
    32: dict(rows=(2, 29), thick=3, bow=6, end=8, tile=4, gap=1, tile_rows=(10, 21)),
}


def bracket_columns(size, d):
    """The left bracket's first column in each of its rows: an arc of whole pixels."""
    first, last = d["rows"]
    middle = (first + last) / 2
    half = (last - first) / 2 + 0.5
    columns = {}
    for y in range(first, last + 1):
        t = (y - middle) / half  # -1 .. 1 along the bracket
        columns[y] = d["end"] - round(d["bow"] * math.cos(t * math.pi / 2))
    return columns


def draw_small(size):
    d = SMALL[size]
    pixels = [[CLEAR] * size for _ in range(size)]

    def put(x, y, colour):
        pixels[y][x] = colour
        pixels[y][size - 1 - x] = colour  # the right bracket mirrors the left one

    columns = bracket_columns(size, d)
    for y, x in columns.items():
        # Where the arc steps by more than a pixel, the span reaches over to its
        # neighbours, so that the stroke stays joined.
        reach = max([x + d["thick"] - 1] + [columns[n] - 1 for n in (y - 1, y + 1) if n in columns])
        for c in range(x, reach + 1):
            put(c, y, BRACKET_EDGE if c == x else BRACKET)

    width = 3 * d["tile"] + 2 * d["gap"]
    left = (size - width) // 2
    top, bottom = d["tile_rows"]
    for i in range(3):
        x0 = left + i * (d["tile"] + d["gap"])
        for y in range(top, bottom + 1):
            for x in range(x0, x0 + d["tile"]):
                edge = y == bottom or (d["tile"] >= 4 and x == x0 + d["tile"] - 1)
                pixels[y][x] = TILE_EDGE if edge else TILE
    # The mark on the middle letter, a pixel (two from 24 px on) below its top.
    middle = left + d["tile"] + d["gap"]
    mark = 2 if size >= 24 else 1
    for y in range(top + 1, top + 1 + mark):
        for x in range(middle + (d["tile"] - mark) // 2, middle + (d["tile"] - mark) // 2 + mark):
            pixels[y][x] = MARK
    return pixels


def write_png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def medium_svg(size):
    """combinations.svg with its tiles moved onto whole pixels of a `size` px icon."""
    with open(os.path.join(HERE, "combinations.svg")) as f:
        svg = f.read()
    scale = size / 256
    tile, gap = round(30 * scale), round(11 * scale)
    top, height = round(96 * scale), round(64 * scale)
    left = (size - (3 * tile + 2 * gap)) // 2
    # In the 256-unit space of the file: a one-pixel edge drawn on the pixel inside the tile.
    unit = 1 / scale
    tiles = "".join(
        f'<rect x="{(left + i * (tile + gap) + 0.5) * unit:.3f}" y="{(top + 0.5) * unit:.3f}" '
        f'width="{(tile - 1) * unit:.3f}" height="{(height - 1) * unit:.3f}" rx="{unit:.3f}"/>'
        for i in range(3))
    mark_x = left + tile + gap + (tile - 2) // 2
    mark = (f'<rect x="{mark_x * unit:.3f}" y="{(top + 2) * unit:.3f}" width="{2 * unit:.3f}" '
            f'height="{2 * unit:.3f}" fill="#ffd42a"/>')
    svg = re.sub(r'(<g fill="url\(#tile\)" stroke="#6b1010") stroke-width="4">.*?</g>',
                 lambda m: f'{m.group(1)} stroke-width="{unit:.3f}">{tiles}</g>', svg, flags=re.S)
    return re.sub(r'<circle [^>]*/>', mark, svg)


def render(svg_path, size):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg_path,
                    "-o", os.path.join(HERE, f"combinations-{size}.png")], check=True)


def main():
    for size in SMALL:
        write_png(os.path.join(HERE, f"combinations-{size}.png"), draw_small(size))
    for size in (48, 64):
        with tempfile.NamedTemporaryFile("w", suffix=".svg") as svg:
            svg.write(medium_svg(size))
            svg.flush()
            render(svg.name, size)
    for size in (128, 256):
        render(os.path.join(HERE, "combinations.svg"), size)


if __name__ == "__main__":
    main()
