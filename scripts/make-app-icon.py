#!/usr/bin/env python3
"""Draws the program's icon for the desktop's menus and file manager: a house with its chimney and
the sun on a blue tile. Writes the scalable SVG and the PNG sizes of the hicolor theme (16 to 256
pixels, RGBA, each pixel the coverage of 4 x 4 samples) into desktop/icons/, with the standard
library only. Run from the repository root; the files it writes are committed.
"""
import os
import struct
import zlib

NAME = "org.tovra.Tovra3D"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
OUT = os.path.join("desktop", "icons")

# The drawing on a 256 x 256 grid, painted in this order: (kind, geometry, colour).
TILE = (16, 16, 240, 240, 44)  # x0, y0, x1, y1, corner radius
SHAPES = [
    ("rrect", TILE, (29, 79, 115)),
    ("circle", (78, 76, 28), (242, 182, 50)),                       # the sun
    ("rect", (154, 58, 184, 128), (217, 100, 43)),                  # the chimney
    ("rect", (146, 48, 192, 62), (184, 78, 30)),                    # its cap
    ("poly", [(36, 148), (128, 80), (220, 148)], (236, 241, 245)),  # the roof
    ("rect", (62, 146, 194, 214), (236, 241, 245)),                 # the walls
    ("rect", (112, 170, 144, 214), (29, 79, 115)),                  # the door
]


def inside(kind, g, x, y):
    if kind == "rect":
        return g[0] <= x <= g[2] and g[1] <= y <= g[3]
    if kind == "circle":
        return (x - g[0]) ** 2 + (y - g[1]) ** 2 <= g[2] ** 2
    if kind == "rrect":
        x0, y0, x1, y1, r = g
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "poly":
        # Even-odd rule over the polygon's edges.
        result = False
        n = len(g)
        for i in range(n):
            (xa, ya), (xb, yb) = g[i], g[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                result = not result
        return result
    raise ValueError(kind)


def render(size):
    scale = 256.0 / size
    samples = [(i + 0.5) / 4 for i in range(4)]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for kind, geom, colour in SHAPES:
                hits = sum(inside(kind, geom, (px + sx) * scale, (py + sy) * scale)
                           for sy in samples for sx in samples)
                if not hits:
                    continue
                cov = hits / 16.0
                # "over" compositing of the shape's coverage onto what is painted so far
                r = colour[0] * cov + r * (1 - cov)
                g = colour[1] * cov + g * (1 - cov)
                b = colour[2] * cov + b * (1 - cov)
                a = cov + a * (1 - cov)
            if a > 0:
                # the colours above are premultiplied by coverage; stored straight
                r, g, b = r / a, g / a, b / a
            row += bytes((round(min(r, 255)), round(min(g, 255)), round(min(b, 255)), round(a * 255)))
        rows.append(bytes(row))
    return rows


def png(path, size, rows):
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def svg(path):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for kind, g, (r, gr, b) in SHAPES:
        fill = f'fill="#{r:02x}{gr:02x}{b:02x}"'
        if kind == "rect":
            parts.append(f'<rect x="{g[0]}" y="{g[1]}" width="{g[2] - g[0]}" height="{g[3] - g[1]}" {fill}/>')
        elif kind == "rrect":
            parts.append(f'<rect x="{g[0]}" y="{g[1]}" width="{g[2] - g[0]}" height="{g[3] - g[1]}" '
                         f'rx="{g[4]}" {fill}/>')
        elif kind == "circle":
            parts.append(f'<circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" {fill}/>')
        elif kind == "poly":
            points = " ".join(f"{x},{y}" for x, y in g)
            parts.append(f'<polygon points="{points}" {fill}/>')
    parts.append("</svg>\n")
    with open(path, "w") as f:
        f.write("\n".join(parts))


def main():
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        png(os.path.join(folder, NAME + ".png"), size, render(size))
    os.makedirs(os.path.join(OUT, "scalable"), exist_ok=True)
    svg(os.path.join(OUT, "scalable", NAME + ".svg"))


if __name__ == "__main__":
    main()
