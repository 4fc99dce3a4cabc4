#!/usr/bin/env python3
"""Writes a millimetre DXF drawing for every line model the sample catalogue names.

Usage: generate-model-drawings.py <Data folder> <drawing folder> <list file> <model folder>

Reads the catalogue workbooks (Data/Manufacturers/*/Db*.xml), and for every line model (a ".dxf"
name in SOLAR_M3D or SOLAR_M2D, standing for the ".dae" of the same name, or a ".dae" name in
SOLAR_M2D; the ".dae" names of SOLAR_M3D are solids, see generate-model-solids.py) writes
<drawing folder>/<name>.dxf: the item's outline from its dimensions (WIDTH and HEIGHT, or the pipe
diameter DIAM_EXT / DIAM_INT / INT_DIAMETER and its height: ALTEZZA_BASE of a base, H_MIN of a
chimney module or an element, else ALTEZZA), and one layer "N_<n>_" per connection point holding
one line: its first point is the connection's position, its direction the connection's axis. An
elbow is drawn along its bend by its ANGLE, its second point turned with it. The list file gets one
line "<drawing>\t<model>" per drawing, the model being <model folder>/<name>.dae, for the conversion
tool (tovra-dxf2dae --list).
"""

import math
import os
import re
import sys
import xml.etree.ElementTree as ET

NS = "{urn:schemas-microsoft-com:office:spreadsheet}"
NODE_LINE = 20.0  # length of a node line, mm


def rows_of(path):
    tree = ET.parse(path)
    for sheet in tree.getroot().iter(NS + "Worksheet"):
        rows = list(sheet.iter(NS + "Row"))
        if not rows:
            continue
        header = cells(rows[0])
        for row in rows[1:]:
            yield dict(zip(header, cells(row)))


def catalogue_rows(data):
    """Every item row of the manufacturers' workbooks (<data>/Manufacturers/<maker>/Db*.xml), in
    the order of the makers' and workbooks' names."""
    for workbook in sorted(os.listdir(os.path.join(data, "Manufacturers"))):
        folder = os.path.join(data, "Manufacturers", workbook)
        if not os.path.isdir(folder):
            continue
        for book in sorted(os.listdir(folder)):
            if re.match(r"Db.*\.xml$", book):
                yield from rows_of(os.path.join(folder, book))


def model_named(values, column):
    """The model an item's column names: (name without extension, lower-case extension); the
    extension is empty where the column names none or the name leaves the model folder."""
    name = values.get(column, "").replace("\\", "/")
    base, ext = os.path.splitext(name)
    if ".." in name.split("/"):
        return base, ""
    return base, ext.lower()


def keep_largest(wanted, base, values, nodes):
    """A model shared by items with different numbers of connections is drawn for the largest."""
    if base not in wanted or nodes > wanted[base][1]:
        wanted[base] = (values, nodes)


def cells(row):
    out = []
    for cell in row.iter(NS + "Cell"):
        index = cell.get(NS + "Index")
        if index:
            while len(out) < int(index) - 1:
                out.append("")
        data = cell.find(NS + "Data")
        out.append(data.text if data is not None and data.text else "")
    return out


def number(values, *names):
    for name in names:
        try:
            value = float(values.get(name, "") or "nan")
        except ValueError:
            continue
        if value == value and value > 0:
            return value
    return 0.0


def connection_count(values):
    text = values.get("SOLAR_CONNECTIONS_DIAMETER", "").strip().strip("()")
    return len([part for part in text.split(",") if part.strip()])


class Drawing:
    def __init__(self):
        self.lines = []  # (layer, x1, y1, x2, y2)
        self.arcs = []  # (layer, cx, cy, r, a1, a2)

    def line(self, layer, x1, y1, x2, y2):
        self.lines.append((layer, x1, y1, x2, y2))

    def rectangle(self, layer, x1, y1, x2, y2):
        self.line(layer, x1, y1, x2, y1)
        self.line(layer, x2, y1, x2, y2)
        self.line(layer, x2, y2, x1, y2)
        self.line(layer, x1, y2, x1, y1)

    def node(self, number, x, y, dx, dy):
        self.line("N_%d_" % number, x, y, x + dx * NODE_LINE, y + dy * NODE_LINE)

    def dxf(self):
        layers = ["0"] + sorted({l[0] for l in self.lines + self.arcs if l[0] != "0"})
        xs = [v for l in self.lines for v in (l[1], l[3])] + [a[1] + s * a[3] for a in self.arcs for s in (-1, 1)]
        ys = [v for l in self.lines for v in (l[2], l[4])] + [a[2] + s * a[3] for a in self.arcs for s in (-1, 1)]
        out = ["0", "SECTION", "2", "HEADER",
               "9", "$EXTMIN", "10", fmt(min(xs)), "20", fmt(min(ys)), "30", "0.0",
               "9", "$EXTMAX", "10", fmt(max(xs)), "20", fmt(max(ys)), "30", "0.0",
               "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", str(len(layers))]
        for layer in layers:
            out += ["0", "LAYER", "2", layer, "70", "0", "62", "7", "6", "CONTINUOUS"]
        out += ["0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
        for layer, x1, y1, x2, y2 in self.lines:
            out += ["0", "LINE", "8", layer, "10", fmt(x1), "20", fmt(y1), "30", "0.0",
                    "11", fmt(x2), "21", fmt(y2), "31", "0.0"]
        for layer, cx, cy, r, a1, a2 in self.arcs:
            out += ["0", "ARC", "8", layer, "10", fmt(cx), "20", fmt(cy), "30", "0.0",
                    "40", fmt(r), "50", fmt(a1), "51", fmt(a2)]
        out += ["0", "ENDSEC", "0", "EOF"]
        return "\n".join(out) + "\n"


def fmt(value):
    return "%.6f" % value


def draw(name, values, nodes):
    """The drawing of one model: outline and connection nodes, in millimetres."""
    kind = os.path.basename(name).split("_")[0].lower()
    d = Drawing()
    width = number(values, "WIDTH") * 1000
    height = number(values, "HEIGHT") * 1000
    diameter = number(values, "DIAM_EXT", "DIAM_INT", "INT_DIAMETER", "DIAM") * 1000
    if width <= 0 and diameter > 0:
        width = diameter
    if width <= 0:
        width = 500.0
    if height <= 0:
        # A base's own height; a chimney module and an element at their shortest length (H_MIN:
        # the length set on the item stretches the drawing from there); else the item's height.
        height = number(values, "ALTEZZA_BASE", "H_MIN", "ALTEZZA") * 1000
    if height <= 0:
        height = {"terminale": 300.0, "base": 200.0}.get(kind, max(width, 250.0))
    half = width / 2
    if kind == "terminale" and "aperto" in os.path.basename(name):
        # Open pipe end: the pipe and the collar round its top.
        d.rectangle("0", -half, 0, half, height * 0.7)
        d.rectangle("CAP", -half * 1.15, height * 0.6, half * 1.15, height * 0.7)
    elif kind == "terminale":
        # Rain cap: the pipe and a cap above it.
        d.rectangle("0", -half, 0, half, height * 0.7)
        d.line("CAP", -half * 1.6, height * 0.7, 0, height)
        d.line("CAP", 0, height, half * 1.6, height * 0.7)
        d.line("CAP", half * 1.6, height * 0.7, -half * 1.6, height * 0.7)
    elif kind.startswith("curva"):
        # An elbow: the pipe's two walls and centre line bend about the centre (-bend, 0) by the
        # angle, from the first point (going up) towards -X.
        angle = number(values, "ANGLE") or 90.0
        bend = max(height, 0.75 * width)
        for layer, radius in (("0", bend - half), ("0", bend + half), ("AXIS", bend)):
            d.arcs.append((layer, -bend, 0, radius, 0.0, angle))
        a = math.radians(angle)
        ux, uy = math.cos(a), math.sin(a)  # from the bend centre to the end of the centre line
        d.line("0", -half, 0, half, 0)
        d.line("0", -bend + ux * (bend - half), uy * (bend - half), -bend + ux * (bend + half), uy * (bend + half))
    else:
        d.rectangle("0", -half, 0, half, height)
    # Connection points: one only - on top (generators, bases: the flue leaves upwards) or at the
    # bottom (terminals); two or more - bottom and top, further ones on the sides. Every node's
    # direction is the flow direction through it (up the piece, into a side inlet): two joined
    # points share one frame, so a piece joined on top of another continues it upwards.
    if kind.startswith("curva") and nodes == 2:
        d.node(1, 0, 0, 0, 1)
        a = math.radians(number(values, "ANGLE") or 90.0)
        bend = max(height, 0.75 * width)
        d.node(2, -bend + bend * math.cos(a), bend * math.sin(a), -math.sin(a), math.cos(a))
    elif nodes == 1 and kind == "terminale":
        d.node(1, 0, 0, 0, 1)
    elif nodes == 1:
        d.node(1, 0, height, 0, 1)
    else:
        d.node(1, 0, 0, 0, 1)
        d.node(2, 0, height, 0, 1)
        for n in range(3, nodes + 1):
            side = 1 if n % 2 else -1
            step = (n - 1) // 2
            d.node(n, side * half, height * step / (nodes // 2 + 1), -side, 0)
    return d


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    data, drawings, list_file, models = sys.argv[1:]
    wanted = {}
    for values in catalogue_rows(data):
        for column in ("SOLAR_M3D", "SOLAR_M2D"):
            base, ext = model_named(values, column)
            if ext not in (".dae", ".dxf") or (ext == ".dae" and column == "SOLAR_M3D"):
                continue  # no model, or a solid
            # The model reader needs at least one node.
            keep_largest(wanted, base, values, max(1, connection_count(values)))
    lines = []
    for base, (values, nodes) in sorted(wanted.items()):
        dxf_path = os.path.join(drawings, base + ".dxf")
        dae_path = os.path.join(models, base + ".dae")
        os.makedirs(os.path.dirname(dxf_path), exist_ok=True)
        os.makedirs(os.path.dirname(dae_path), exist_ok=True)
        with open(dxf_path, "w", encoding="utf-8", newline="\n") as out:
            out.write(draw(base, values, nodes).dxf())
        lines.append(dxf_path + "\t" + dae_path)
    os.makedirs(os.path.dirname(os.path.abspath(list_file)), exist_ok=True)
    with open(list_file, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
