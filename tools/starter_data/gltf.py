"""A small glTF 2.0 writer: one binary buffer, accessors over it, and output as a GLB or as
a text .gltf beside a shared .bin. Only what the starter models need."""
import json
import math
import os
import struct

FLOAT, U8, U16 = 5126, 5121, 5123
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


def quat_from_euler(x_deg, y_deg, z_deg):
    """Rotation about x, then y, then z (degrees), as an (x, y, z, w) quaternion."""
    hx, hy, hz = (math.radians(a) / 2 for a in (x_deg, y_deg, z_deg))
    cx, sx, cy, sy, cz, sz = math.cos(hx), math.sin(hx), math.cos(hy), math.sin(hy), math.cos(hz), math.sin(hz)
    # q = qz * qy * qx
    w = cz * cy * cx + sz * sy * sx
    x = cz * cy * sx - sz * sy * cx
    y = cz * sy * cx + sz * cy * sx
    z = sz * cy * cx - cz * sy * sx
    return (x, y, z, w)


class gltf:
    def __init__(self, generator):
        self.doc = {"asset": {"version": "2.0", "generator": generator},
                    "scene": 0, "scenes": [{"name": "Scene", "nodes": []}], "nodes": [],
                    "meshes": [], "materials": [], "accessors": [], "bufferViews": [], "buffers": []}
        self.blob = bytearray()

    def _view(self, data, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.blob += data
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, component=FLOAT, target=None, bounds=False):
        """values: a flat list of numbers, WIDTH[kind] per element."""
        fmt = {FLOAT: "f", U8: "B", U16: "H"}[component]
        data = struct.pack("<%d%s" % (len(values), fmt), *values)
        view = self._view(data, target)
        count = len(values) // WIDTH[kind]
        acc = {"bufferView": view, "componentType": component, "count": count, "type": kind}
        if bounds:
            n = WIDTH[kind]
            acc["min"] = [round(min(values[i::n]), 5) for i in range(n)]
            acc["max"] = [round(max(values[i::n]), 5) for i in range(n)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def material(self, name, colour, metallic=0.0, roughness=0.85, emissive=None):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [round(c, 4) for c in colour] + [1.0],
                                                   "metallicFactor": metallic, "roughnessFactor": roughness}}
        if emissive:
            m["emissiveFactor"] = [round(c, 4) for c in emissive]
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, parts, skinned=False):
        """parts: list of (material index, mesh_part)."""
        primitives = []
        for material, part in parts:
            if not part.indices:
                continue
            attributes = {"POSITION": self.accessor(part.positions, "VEC3", target=34962, bounds=True),
                          "NORMAL": self.accessor(part.normals, "VEC3", target=34962)}
            if skinned:
                attributes["JOINTS_0"] = self.accessor(part.joints, "VEC4", U8, target=34962)
                attributes["WEIGHTS_0"] = self.accessor(part.weights, "VEC4", target=34962)
            primitives.append({"attributes": attributes, "material": material,
                               "indices": self.accessor(part.indices, "SCALAR", U16, target=34963)})
        self.doc["meshes"].append({"name": name, "primitives": primitives})
        return len(self.doc["meshes"]) - 1

    def node(self, node, root=False):
        self.doc["nodes"].append(node)
        index = len(self.doc["nodes"]) - 1
        if root:
            self.doc["scenes"][0]["nodes"].append(index)
        return index

    def animation(self, name, channels):
        """channels: list of (node, path, times, flat values)."""
        anim = {"name": name, "samplers": [], "channels": []}
        for node, path, times, values in channels:
            sampler = {"input": self.accessor(times, "SCALAR", bounds=True),
                       "output": self.accessor(values, "VEC4" if path == "rotation" else "VEC3"),
                       "interpolation": "LINEAR"}
            anim["samplers"].append(sampler)
            anim["channels"].append({"sampler": len(anim["samplers"]) - 1, "target": {"node": node, "path": path}})
        self.doc.setdefault("animations", []).append(anim)

    def _finish(self):
        for key in ("meshes", "materials", "animations"):
            if key in self.doc and not self.doc[key]:
                del self.doc[key]
        while len(self.blob) % 4:
            self.blob.append(0)

    def write_glb(self, path):
        self._finish()
        self.doc["buffers"] = [{"byteLength": len(self.blob)}]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        text += b" " * ((4 - len(text) % 4) % 4)
        body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(self.blob), 0x004E4942) + bytes(self.blob)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)

    def write_bin(self, path):
        self._finish()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(bytes(self.blob))

    def write_gltf(self, path, bin_name, materials=None):
        """Writes the document as text naming bin_name (beside it) as its buffer; materials,
        when given, replace the document's own (same count), so several files can share
        one .bin and differ only in colour."""
        self._finish()
        doc = dict(self.doc)
        doc["buffers"] = [{"uri": bin_name, "byteLength": len(self.blob)}]
        if materials is not None:
            doc["materials"] = materials
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")


class mesh_part:
    """Flat-shaded triangles with optional skin weights (one joint per vertex)."""

    def __init__(self):
        self.positions, self.normals, self.joints, self.weights, self.indices = [], [], [], [], []

    def quad(self, a, b, c, d, joint=0):
        n = _normal(a, b, c)
        base = len(self.positions) // 3
        for p in (a, b, c, d):
            self.positions += [round(v, 5) for v in p]
            self.normals += n
            self.joints += [joint, 0, 0, 0]
            self.weights += [1.0, 0.0, 0.0, 0.0]
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def tri(self, a, b, c, joint=0):
        n = _normal(a, b, c)
        base = len(self.positions) // 3
        for p in (a, b, c):
            self.positions += [round(v, 5) for v in p]
            self.normals += n
            self.joints += [joint, 0, 0, 0]
            self.weights += [1.0, 0.0, 0.0, 0.0]
        self.indices += [base, base + 1, base + 2]

    def box(self, centre, size, joint=0, yaw=0.0):
        """An axis-aligned box (turned by yaw degrees about y), faces counter-clockwise
        seen from outside."""
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

        def p(x, y, z):
            return (cx + x * c + z * s, cy + y, cz - x * s + z * c)
        v = [p(-hx, -hy, -hz), p(hx, -hy, -hz), p(hx, hy, -hz), p(-hx, hy, -hz),
             p(-hx, -hy, hz), p(hx, -hy, hz), p(hx, hy, hz), p(-hx, hy, hz)]
        for f in ((4, 5, 6, 7), (1, 0, 3, 2), (5, 1, 2, 6), (0, 4, 7, 3), (7, 6, 2, 3), (0, 1, 5, 4)):
            self.quad(*(v[i] for i in f), joint=joint)

    def prism(self, base_centre, radius, height, sides=6, top_radius=None, joint=0):
        """A capped prism or cone frustum standing on base_centre."""
        top_radius = radius if top_radius is None else top_radius
        x, y, z = base_centre
        ring = lambda r, h: [(x + r * math.cos(2 * math.pi * i / sides), y + h, z - r * math.sin(2 * math.pi * i / sides))
                             for i in range(sides)]
        low, high = ring(radius, 0), ring(top_radius, height)
        for i in range(sides):
            j = (i + 1) % sides
            if top_radius > 1e-6:
                self.quad(low[i], low[j], high[j], high[i], joint)
            else:
                self.tri(low[i], low[j], high[i], joint)
        top = (x, y + height, z)
        bottom = (x, y, z)
        for i in range(sides):
            j = (i + 1) % sides
            if top_radius > 1e-6:
                self.tri(top, high[i], high[j], joint)
            self.tri(bottom, low[j], low[i], joint)


def _normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return [round(x / length, 5) for x in n]
