#!/usr/bin/env python3
"""Writes a solid COLLADA model for every 3-D model the sample catalogue names.

Usage: generate-model-solids.py <Data folder> <model folder>

Reads the catalogue workbooks (Data/Manufacturers/*/Db*.xml) and, for every ".dae" file named in
SOLAR_M3D, writes <model folder>/<name>.dae: a lit triangle mesh drawn from the item's dimensions
(boxes for appliances and tanks, cylinders for pipes, chimney modules and bases, elbows that turn by
their ANGLE, tees with their side branch, terminals with their cap, reducers as cones), with outward
normals, one colour per kind of item, and one geometry "line-N_<n>_" per connection point holding
one line: its first point is the point's position, its direction the point's axis (the flow
direction through it). The item's 2-D drawing (generate-model-drawings.py) comes with it as line
segments. Models named in SOLAR_M2D are the 2-D line drawings of generate-model-drawings.py and are
left to it.

The files are COLLADA 1.5.0 documents like the ones the DXF conversion writes: lengths in
millimetres (unit meter 0.001), declared Z_UP, and drawn in the same model frame as the line
drawings: Y runs along the piece (up for a chimney, the flow direction), X across it in the drawing
plane, Z towards the viewer.
"""

import importlib.util
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

# The 2-D drawing of each item, as the line models have it: a solid carries it too, in geometries
# "line-..." that lie in the drawing plane inside the solid, so the 2-D drawings of a sub-project
# (which draw line segments) show the item whichever model it names.
_spec = importlib.util.spec_from_file_location(
    "model_drawings", os.path.join(os.path.dirname(os.path.abspath(__file__)), "generate-model-drawings.py"))
drawings = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(drawings)
ARC_STEP = 10.0  # degrees per segment of a drawn arc

SIDES = 20  # facets around a pipe
NODE_LINE = 20.0  # length of a node line, mm

# Colours by kind of item (diffuse RGB).
COLOURS = {
    "appliance": (0.78, 0.26, 0.22),
    "tank": (0.24, 0.44, 0.74),
    "collector": (0.16, 0.26, 0.52),
    "pipe": (0.60, 0.63, 0.68),
    "terminal": (0.34, 0.34, 0.40),
    "base": (0.46, 0.42, 0.38),
    "accessory": (0.86, 0.66, 0.14),
    "duct": (0.80, 0.74, 0.44),
    "room": (0.70, 0.78, 0.86),
}


# ------------------------------------------------------------------------------ workbook reading

# The workbooks are read as the line models read them.
rows_of = drawings.rows_of
number = drawings.number


def number_list(values, name):
    text = values.get(name, "").strip().strip("()")
    out = []
    for part in re.split(r"[,;]", text):
        try:
            out.append(float(part))
        except ValueError:
            pass
    return out


# ------------------------------------------------------------------------------ meshes

class Mesh:
    """Triangles with one normal per corner; positions and normals are shared lists."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.triangles = []  # ((p0, n0), (p1, n1), (p2, n2)), counter-clockwise seen from outside

    def point(self, p):
        self.positions.append(tuple(p))
        return len(self.positions) - 1

    def normal(self, n):
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        self.normals.append(tuple(c / length for c in n))
        return len(self.normals) - 1

    def triangle(self, a, b, c):
        self.triangles.append((a, b, c))

    def quad(self, a, b, c, d):
        """Corners in counter-clockwise order seen from outside."""
        self.triangle(a, b, c)
        self.triangle(a, c, d)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def box(mesh, x0, x1, y0, y1, z0, z1):
    corners = {}
    for x in (x0, x1):
        for y in (y0, y1):
            for z in (z0, z1):
                corners[(x, y, z)] = mesh.point((x, y, z))

    def face(normal, quad):
        n = mesh.normal(normal)
        mesh.quad(*[(corners[c], n) for c in quad])

    face((0, 0, 1), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)])
    face((0, 0, -1), [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)])
    face((1, 0, 0), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)])
    face((-1, 0, 0), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)])
    face((0, 1, 0), [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)])
    face((0, -1, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)])


def ring(centre, u, v, radius):
    """SIDES points of a circle around centre in the plane of the unit vectors u and v."""
    out = []
    for k in range(SIDES):
        a = 2 * math.pi * k / SIDES
        direction = add(scale(u, math.cos(a)), scale(v, math.sin(a)))
        out.append((add(centre, scale(direction, radius)), direction))
    return out


def cap(mesh, centre, points, outward):
    """A flat disc closing a ring of points; outward is its normal."""
    n = mesh.normal(outward)
    c = mesh.point(centre)
    ids = [mesh.point(p) for p, _ in points]
    for k in range(SIDES):
        a, b = ids[k], ids[(k + 1) % SIDES]
        # Orient each fan triangle so that it faces along outward.
        face = cross(sub(points[k][0], centre), sub(points[(k + 1) % SIDES][0], centre))
        if sum(f * o for f, o in zip(face, outward)) >= 0:
            mesh.triangle((c, n), (a, n), (b, n))
        else:
            mesh.triangle((c, n), (b, n), (a, n))


def tube(mesh, stations, closed=(True, True)):
    """A tube through a list of (centre, axis u, axis v, radius, tangent) stations; the side is
    smooth, the ends are closed by flat caps."""
    rings = [ring(c, u, v, r) for c, u, v, r, _ in stations]
    ids = [[(mesh.point(p), mesh.normal(d)) for p, d in rg] for rg in rings]
    for s in range(len(stations) - 1):
        t = stations[s][4]
        for k in range(SIDES):
            a, b = ids[s][k], ids[s][(k + 1) % SIDES]
            c, d = ids[s + 1][(k + 1) % SIDES], ids[s + 1][k]
            # Counter-clockwise seen from outside when u x v points along the tangent.
            if sum(x * y for x, y in zip(cross(stations[s][1], stations[s][2]), t)) >= 0:
                mesh.quad(a, b, c, d)
            else:
                mesh.quad(a, d, c, b)
    if closed[0]:
        cap(mesh, stations[0][0], rings[0], scale(stations[0][4], -1))
    if closed[-1]:
        cap(mesh, stations[-1][0], rings[-1], stations[-1][4])


def cylinder_y(mesh, radius, y0, y1, x=0.0, r1=None):
    """A cylinder (or a cone to r1) along +Y from y0 to y1 around the line x, z = 0."""
    r1 = radius if r1 is None else r1
    u, v = (1, 0, 0), (0, 0, -1)  # u x v = +Y
    tube(mesh, [((x, y0, 0), u, v, radius, (0, 1, 0)), ((x, y1, 0), u, v, r1, (0, 1, 0))])


def cylinder_x(mesh, radius, x0, x1, y):
    """A cylinder along the X axis from x0 to x1 at height y."""
    u, v = (0, 1, 0), (0, 0, 1)  # u x v = +X
    tube(mesh, [((x0, y, 0), u, v, radius, (1, 0, 0)), ((x1, y, 0), u, v, radius, (1, 0, 0))])


def elbow(mesh, radius, bend, angle_deg, steps=12):
    """A bend of the pipe's centre line: it starts at the origin going +Y and turns towards -X about
    the centre (-bend, 0) by angle_deg (joined after a piece that runs towards a side inlet, it
    rises from below). Returns the end point and the end direction."""
    a = math.radians(angle_deg)
    stations = []
    for s in range(steps + 1):
        t = a * s / steps
        centre = (-bend + bend * math.cos(t), bend * math.sin(t), 0.0)
        tangent = (-math.sin(t), math.cos(t), 0.0)
        u = (math.cos(t), math.sin(t), 0.0)  # in the plane, away from the bend centre
        stations.append((centre, u, (0, 0, 1), radius, tangent))
    tube(mesh, stations)
    return stations[-1][0], stations[-1][4]


# ------------------------------------------------------------------------------ the items

def kind_of(name, values):
    base = os.path.basename(name).split("_")[0].lower()
    group = values.get("GROUP", "").upper()
    solar_type = values.get("SOLAR_TYPE", "").upper()
    typology = values.get("TYPOLOGY", "").lower()
    if base.startswith("curva") or typology in ("curva", "gomito"):
        return "elbow"
    if base == "tee" or typology == "tee":
        return "tee"
    if base == "terminale" or group == "PYRX_TERMINAL" or typology == "terminale":
        return "terminal"
    if base == "base" or group == "PYRX_BASE" or typology == "base":
        return "base"
    if base == "riduzione" or typology == "riduzione":
        return "reducer"
    if base == "fascetta" or values.get("OBJ_TYPE", "") == "ACCESSORY":
        return "bracket"
    if base == "camino" or group == "PYRX_CHIMNEY":
        return "chimney"
    if base in ("lineare", "regolabile") or group in ("PYRX_CONN_PIPE", "PYRX_COLLECTOR"):
        return "pipe"
    if group == "TANK":
        return "tank"
    if group == "SOLARCOLL":
        return "collector"
    if solar_type == "MICROFORATO" or group == "TUBAZIONE":
        return "duct"
    if group == "AMBIENTE":
        return "room"
    return "appliance"


def colour_of(kind):
    return COLOURS.get({"elbow": "pipe", "tee": "pipe", "chimney": "pipe", "reducer": "pipe",
                        "bracket": "accessory"}.get(kind, kind), COLOURS["appliance"])


def draw(name, values, nodes):
    """The solid of one model and its connection nodes [(position, direction)], in millimetres."""
    kind = kind_of(name, values)
    mesh = Mesh()
    diameters = [d for d in number_list(values, "SOLAR_CONNECTIONS_DIAMETER")]
    diameter = number(values, "DIAM_EXT", "DIAM_INT", "INT_DIAMETER", "DIAM") * 1000
    if diameter <= 0 and diameters:
        diameter = max(diameters)
    radius = diameter / 2 if diameter > 0 else 0.0
    length = number(values, "H_MIN") * 1000
    node_list = []

    if kind == "elbow":
        radius = radius or 40.0
        angle = number(values, "ANGLE") or 90.0
        # The bend radius: the element's length where it allows a sound bend of the pipe.
        bend = max(length or 150.0, 1.5 * radius)
        end, direction = elbow(mesh, radius, bend, angle)
        node_list = [((0, 0, 0), (0, 1, 0)), (end[:3], direction)]
    elif kind == "tee":
        radius = radius or 40.0
        length = length or 300.0
        cylinder_y(mesh, radius, 0, length)
        inlet = (diameters[2] if len(diameters) > 2 else diameter) / 2 or radius
        at = number(values, "H_Y3CONN") * 1000 or length / 2
        reach = radius + max(inlet, 30.0)
        cylinder_x(mesh, inlet, 0, reach, at)
        node_list = [((0, 0, 0), (0, 1, 0)), ((0, length, 0), (0, 1, 0)), ((reach, at, 0), (-1, 0, 0))]
    elif kind == "chimney":
        radius = radius or 50.0
        # A chimney module is drawn at its shortest length: the length set on the item stretches it.
        length = length or number(values, "ALTEZZA") * 1000 or 1000.0
        cylinder_y(mesh, radius, 0, length)
        node_list = [((0, 0, 0), (0, 1, 0)), ((0, length, 0), (0, 1, 0))]
        for n in range(3, nodes + 1):
            inlet = (diameters[n - 1] if len(diameters) >= n else diameter) / 2 or radius
            side = 1 if n % 2 else -1
            at = length * ((n - 1) // 2) / (nodes // 2 + 1)
            reach = radius + max(inlet, 30.0)
            x0, x1 = (0, reach) if side > 0 else (-reach, 0)
            cylinder_x(mesh, inlet, x0, x1, at)
            node_list.append(((side * reach, at, 0), (-side, 0, 0)))
    elif kind == "pipe":
        radius = radius or 40.0
        length = length or number(values, "ALTEZZA", "SVILUPPO") * 1000 or 1000.0
        cylinder_y(mesh, radius, 0, length)
        if values.get("TYPOLOGY", "").lower() == "regolabile" or "regolabile" in name:
            # The sleeve of an adjustable piece.
            cylinder_y(mesh, radius * 1.12, length * 0.75, length)
        node_list = [((0, 0, 0), (0, 1, 0)), ((0, length, 0), (0, 1, 0))]
        for n in range(3, nodes + 1):
            side = 1 if n % 2 else -1
            at = length * ((n - 1) // 2) / (nodes // 2 + 1)
            reach = radius * 2
            x0, x1 = (0, reach) if side > 0 else (-reach, 0)
            cylinder_x(mesh, radius * 0.8, x0, x1, at)
            node_list.append(((side * reach, at, 0), (-side, 0, 0)))
    elif kind == "reducer":
        r0 = (diameters[0] if diameters else diameter) / 2 or 40.0
        r1 = (diameters[1] if len(diameters) > 1 else diameter) / 2 or r0
        length = length or 100.0
        cylinder_y(mesh, r0, 0, length, r1=r1)
        node_list = [((0, 0, 0), (0, 1, 0)), ((0, length, 0), (0, 1, 0))]
    elif kind == "terminal":
        radius = radius or 50.0
        height = length or number(values, "ALTEZZA", "HEIGHT") * 1000 or 300.0
        cylinder_y(mesh, radius, 0, height * 0.7)
        if "aperto" in name:
            # An open pipe end: a collar round the top of the pipe, no cap.
            cylinder_y(mesh, radius * 1.15, height * 0.6, height * 0.7)
        else:
            # A rain cap: a cone over the pipe end.
            cylinder_y(mesh, radius * 1.8, height * 0.78, height, r1=radius * 0.2)
            cylinder_y(mesh, radius * 0.3, height * 0.7, height * 0.78)
        node_list = [((0, 0, 0), (0, 1, 0))]
    elif kind == "tank":
        # A standing cylinder of the tank's outer diameter and height, its connections on its side.
        radius = radius or 250.0
        height = number(values, "HEIGHT") * 1000 or 4 * radius
        cylinder_y(mesh, radius, 0, height)
        node_list = [((0, 0, 0), (0, 1, 0)), ((0, height, 0), (0, 1, 0))]
        for n in range(3, nodes + 1):
            side = 1 if n % 2 else -1
            at = height * ((n - 1) // 2) / (nodes // 2 + 1)
            node_list.append(((side * radius, at, 0), (-side, 0, 0)))
    elif kind == "base":
        radius = radius or 50.0
        height = number(values, "ALTEZZA_BASE", "H_MIN", "HEIGHT") * 1000 or 200.0
        plate = min(height * 0.1, 50.0)
        box(mesh, -radius * 1.6, radius * 1.6, 0, plate, -radius * 1.6, radius * 1.6)
        cylinder_y(mesh, radius, plate, height)
        node_list = [((0, height, 0), (0, 1, 0))]
    elif kind == "bracket":
        radius = radius or 60.0
        height = length or 50.0
        cylinder_y(mesh, radius, 0, height)
        box(mesh, -radius * 0.25, radius * 0.25, 0, height, -radius * 2.2, -radius * 0.9)
        node_list = [((0, 0, 0), (0, 1, 0))]
    else:
        width = number(values, "WIDTH") * 1000 or diameter or 500.0
        height = number(values, "HEIGHT", "ALTEZZA", "H_MIN") * 1000 or max(width, 250.0)
        depth = number(values, "DEPTH") * 1000 or width
        half, back = width / 2, depth / 2
        if kind in ("duct",) and radius > 0:
            cylinder_y(mesh, radius, 0, height)
            half = radius
        else:
            box(mesh, -half, half, 0, height, -back, back)
        if nodes == 1:
            node_list = [((0, height, 0), (0, 1, 0))]
        else:
            node_list = [((0, 0, 0), (0, 1, 0)), ((0, height, 0), (0, 1, 0))]
            for n in range(3, nodes + 1):
                side = 1 if n % 2 else -1
                at = height * ((n - 1) // 2) / (nodes // 2 + 1)
                node_list.append(((side * half, at, 0), (-side, 0, 0)))
    # Items with more points than their shape gives (rare): the rest at the origin, pointing up.
    while len(node_list) < nodes:
        node_list.append(((0, 0, 0), (0, 1, 0)))
    return mesh, node_list[:max(nodes, 1)], colour_of(kind)


# ------------------------------------------------------------------------------ COLLADA writing

def fmt(value):
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def outline(name, values, nodes):
    """The segments of the item's 2-D drawing (its connection layers left out), arcs as chords."""
    d = drawings.draw(name, values, nodes)
    segments = [((x1, y1, 0.0), (x2, y2, 0.0)) for layer, x1, y1, x2, y2 in d.lines if not layer.startswith("N_")]
    for layer, cx, cy, r, a1, a2 in d.arcs:
        sweep = (a2 - a1) % 360 or 360
        steps = max(1, int(math.ceil(sweep / ARC_STEP)))
        points = [(cx + r * math.cos(math.radians(a1 + sweep * k / steps)),
                   cy + r * math.sin(math.radians(a1 + sweep * k / steps)), 0.0) for k in range(steps + 1)]
        segments += list(zip(points, points[1:]))
    return segments


def collada(mesh, nodes, colour, segments=()):
    C = "http://www.collada.org/2008/03/COLLADASchema"
    ET.register_namespace("", C)

    def el(parent, tag, text=None, **attrs):
        e = ET.SubElement(parent, "{%s}%s" % (C, tag), {k: str(v) for k, v in attrs.items()})
        if text is not None:
            e.text = text
        return e

    root = ET.Element("{%s}COLLADA" % C, {"version": "1.5.0"})
    asset = el(root, "asset")
    el(asset, "unit", meter="0.001", name="millimetre")
    el(asset, "up_axis", "Z_UP")
    effects = el(root, "library_effects")
    effect = el(effects, "effect", id="body-effect")
    technique = el(el(effect, "profile_COMMON"), "technique", sid="common")
    lambert = el(technique, "lambert")
    el(el(lambert, "diffuse"), "color", " ".join(fmt(c) for c in colour) + " 1")
    materials = el(root, "library_materials")
    el(el(materials, "material", id="body-material"), "instance_effect", url="#body-effect")
    geometries = el(root, "library_geometries")

    def source(parent, sid, values, count):
        s = el(parent, "source", id=sid)
        el(s, "float_array", " ".join(fmt(v) for v in values), id=sid + "-array", count=len(values))
        accessor = el(el(s, "technique_common"), "accessor", source="#" + sid + "-array", count=count, stride=3)
        for axis in "XYZ":
            el(accessor, "param", name=axis, type="float")

    body = el(geometries, "geometry", id="solid-body")
    m = el(body, "mesh")
    source(m, "solid-body-positions", [c for p in mesh.positions for c in p], len(mesh.positions))
    source(m, "solid-body-normals", [c for n in mesh.normals for c in n], len(mesh.normals))
    el(el(m, "vertices", id="solid-body-vertices"), "input", semantic="POSITION", source="#solid-body-positions")
    triangles = el(m, "triangles", count=len(mesh.triangles), material="body")
    el(triangles, "input", semantic="VERTEX", source="#solid-body-vertices", offset=0)
    el(triangles, "input", semantic="NORMAL", source="#solid-body-normals", offset=1)
    el(triangles, "p", " ".join("%d %d" % corner for t in mesh.triangles for corner in t))

    if segments:
        gid = "line-outline"
        g = el(geometries, "geometry", id=gid)
        gm = el(g, "mesh")
        source(gm, gid + "-positions", [c for a, b in segments for c in a + b], 2 * len(segments))
        el(el(gm, "vertices", id=gid + "-vertices"), "input", semantic="POSITION", source="#" + gid + "-positions")
        # All segments in one lines element, as the DXF conversion writes a layer.
        lines = el(gm, "lines", count=len(segments))
        el(lines, "input", semantic="VERTEX", source="#" + gid + "-vertices", offset=0)
        el(lines, "p", " ".join(str(i) for i in range(2 * len(segments))))

    for i, (position, direction) in enumerate(nodes, start=1):
        gid = "line-N_%d_" % i
        g = el(geometries, "geometry", id=gid)
        gm = el(g, "mesh")
        end = add(position, scale(direction, NODE_LINE))
        source(gm, gid + "-positions", list(position) + list(end), 2)
        el(el(gm, "vertices", id=gid + "-vertices"), "input", semantic="POSITION", source="#" + gid + "-positions")
        lines = el(gm, "lines", count=1)
        el(lines, "input", semantic="VERTEX", source="#" + gid + "-vertices", offset=0)
        el(lines, "p", "0 1")

    scene = el(el(root, "library_visual_scenes"), "visual_scene", id="scene")
    node = el(scene, "node", id="body", name="body")
    instance = el(node, "instance_geometry", url="#solid-body")
    bind = el(el(instance, "bind_material"), "technique_common")
    el(bind, "instance_material", symbol="body", target="#body-material")
    if segments:
        el(el(scene, "node", id="outline", name="outline"), "instance_geometry", url="#line-outline")
    for i in range(1, len(nodes) + 1):
        el(el(scene, "node", id="node-%d" % i, name="N_%d_" % i), "instance_geometry", url="#line-N_%d_" % i)
    el(el(root, "scene"), "instance_visual_scene", url="#scene")
    ET.indent(root)
    return '<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="unicode") + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data, models = sys.argv[1:]
    wanted = {}
    for values in drawings.catalogue_rows(data):
        base, ext = drawings.model_named(values, "SOLAR_M3D")
        if ext == ".dae":
            drawings.keep_largest(wanted, base, values,
                                  max(1, len(number_list(values, "SOLAR_CONNECTIONS_DIAMETER"))))
    for base, (values, nodes) in sorted(wanted.items()):
        path = os.path.join(models, base + ".dae")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        mesh, node_list, colour = draw(base, values, nodes)
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write(collada(mesh, node_list, colour, outline(base, values, nodes)))


if __name__ == "__main__":
    main()
