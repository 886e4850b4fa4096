#!/usr/bin/env python3
"""Writes the seeds of the record targets (face_mesh, prim) into corpus/.

The layouts follow host_records.h field by field; each seed is a small
valid record, so that the fuzzer starts from drawings that reach the
devices rather than from records refused at the first check."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def shade_head():
    return bytes([8, 0, 1, 0, 1, 30, 0, 0, 80, 20, 0, 0] + [0] * 10)  # 22 bytes


def wire_head(colour=(255, 0, 0)):
    return bytes([8, *colour, 0, 1])  # 6 bytes


def mesh(form_triangles, shape, tex=0, vertices=4):
    quad = [(-20, -20, 0), (20, -20, 0), (20, 20, 0), (-20, 20, 0), (0, 0, 5), (10, -5, 2)]
    pts = quad[:vertices]
    out = shade_head() + bytes([shape, tex & 0xFF, vertices])
    out += f32(-20, -20, 0) + f32(20, 20, 5)
    for p in pts:
        out += f32(*p)
    if shape & 2:
        out += f32(*([0, 0, 1] * vertices))
    if shape & 4:
        out += f32(*([0.5, 0.2, 0.9] * vertices))
    out += f32(*([0.25] * (abs(tex) * vertices)))
    if shape & 8:
        out += f32(*([0.1, -0.2] * vertices))
    if form_triangles:
        out += bytes([2, 0, 1, 2, 0, 2, 3])
    else:
        # A strip of four, then a fan of four.
        out += bytes([2, 4, 0, 1, 3, 2, 0xFC, 0, 1, 2, 3])
    return out


def pline3(count=5):
    out = wire_head() + bytes([1, count]) + f32(-50, -50, -50) + f32(50, 50, 50)
    for i in range(count):
        out += f32(i * 10 - 20, (i % 2) * 15, i)
    return out


def pline2(count=4):
    out = wire_head((0, 255, 0)) + bytes([1, count]) + f32(-50, -50) + f32(50, 50)
    for i in range(count):
        out += f32(i * 12 - 20, 10 - i * 5)
    return out


def facets(count=2):
    out = shade_head() + bytes([count]) + f32(-30, -30, 0) + f32(30, 30, 0)
    for i in range(count):
        x = i * 20
        out += f32(x, 0, 0, 0, 0, 1, x + 15, 0, 0, 0, 0, 1, x, 15, 0, 0, 0, 1)
    return out


def hier():
    # Root with two children; each child a leaf. Branching 2.
    out = wire_head((0, 0, 255)) + f32(0.5) + bytes([2]) + f32(-40, -40, 0) + f32(40, 40, 0)
    out += bytes([3, 3])  # three nodes, three points
    out += f32(10.0) + bytes([1, 0, 2])
    out += f32(0.1) + bytes([255, 0, 1])
    out += f32(0.1) + bytes([255, 1, 2])
    for p in [(-30, 0, 0), (0, 20, 0), (30, 0, 0)]:
        out += f32(*p)
    return out


def stream(*values):
    """A copious stream as the copious target reads it: a small integer
    -64 to 190 is one byte (value + 64), anything else 255 and the float."""
    out = b""
    for v in values:
        if float(v).is_integer() and -64 <= v <= 190:
            out += bytes([int(v) + 64])
        else:
            out += bytes([255]) + f32(v)
    return out


def supp_excerpt(name, records):
    """The first records of a definition file of data/supp, comments kept."""
    with open(os.path.join(HERE, "..", "..", "data", "supp", name), "rb") as f:
        text = f.read()
    at = 0
    for _ in range(records):
        at = text.index(b";", at) + 1
    return text[:at] + b"\n"


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    # face_mesh: mode byte (bit 0 triangle form, bits 1-2 display mode), the
    # mesh, then the target's own bytes.
    write("face_mesh", "strips", bytes([0]) + mesh(False, 2) + bytes([0x11, 3, 0, 0]) + f32(1, 2, 3, 4))
    write("face_mesh", "strips-textured", bytes([2]) + mesh(False, 2 | 8, tex=2) + bytes([0x25, 1, 1, 0]))
    write("face_mesh", "triangles", bytes([1]) + mesh(True, 2 | 4) + bytes([1]))
    write("face_mesh", "triangles-doubles", bytes([3]) + mesh(True, 1 | 2, vertices=5) + bytes([0xFE]))

    # prim: device byte (0 screen, 1 pick, 2 box; bit 5 buffers, bit 6
    # perspective), pick area for the pick devices, the pass byte (bit 0 the
    # opaque facet pass, bits 1-3 the display mode: 1 faces, 2 wire, 5
    # shaded with edges), then up to three primitives: which, id, record.
    screen, pick, box = bytes([0]), bytes([1, 90, 90, 30, 30]), bytes([2])
    records = {
        "pline3": bytes([0, 0]) + pline3(),
        "pline2": bytes([1, 0]) + pline2(),
        "triset": bytes([2, 1]) + mesh(True, 2),
        "tristrip": bytes([3, 0]) + mesh(False, 2),
        "facets": bytes([4, 0]) + facets(),
        "hier": bytes([5, 0]) + hier(),
    }
    for device, head in (("screen", screen), ("pick", pick), ("box", box)):
        for name, record in records.items():
            write("prim", "%s-%s" % (device, name), head + bytes([1 | 1 << 1]) + record)
    for name in ("triset", "tristrip"):
        write("prim", "screen-wire-" + name, screen + bytes([2 << 1]) + records[name])
        write("prim", "screen-edges-" + name, screen + bytes([1 | 5 << 1]) + records[name])
    write("prim", "screen-buffers-all", bytes([0x20, 1 | 1 << 1]) + records["triset"] + records["tristrip"] + records["hier"])

    # copious: device byte (0 screen, 1 pick and its area, 2 box), the
    # attribute head, then the stream: count, then opcode and operands.
    lines = stream(4, 1, 10, 10, 2, -20, -20, 20, 20, 3, 3, 0, 0, 10, 0, 10, 10, 5, 0, 0, 15)
    shapes = stream(5, 4, 2, 4, 3, -10, -10, 10, -10, 10, 10, -10, 10, 0, 0, 5, 0, 5, 5,
                    6, 0, 0, 20, 0, 90.5, 20, 30, 30, 6, 21, 0, 3, 0, 0, 10, 0, 0, 10,
                    8, 255, 0, 0)
    flips = stream(6, 16, 0, 0.5, 10, 10, 1, 5, 5, 17, 18, 1, 4, 0, 0, 9, 0, 9, 9, 0, 9,
                   15, 2, 14, 1)
    image = stream(2, 28, 3, 102, 117, 122, 0, 0, 40, 30, 9, 3)
    for device, head in (("screen", bytes([0])), ("pick", bytes([1, 180, 180, 40, 40])), ("box", bytes([2]))):
        write("copious", device + "-lines", head + wire_head() + lines)
        write("copious", device + "-shapes", head + wire_head((0, 0, 255)) + shapes)
    write("copious", "screen-flips", bytes([0]) + wire_head() + flips)
    write("copious", "pick-image", bytes([1, 180, 180, 40, 40]) + bytes([8 | 16, 0, 255, 0, 0, 1]) + image)
    write("copious", "short", bytes([2]) + wire_head() + stream(3, 1, 0, 0, 3, 9, 1, 2))

    # definitions: 0 markers, 1 line styles, 2 sheet sizes, then the file.
    write("definitions", "markers", bytes([0]) + supp_excerpt("DEF_MARKER", 6))
    write("definitions", "styles", bytes([1]) + supp_excerpt("DEF_STYLE", 8))
    write("definitions", "sheets", bytes([2]) + supp_excerpt("DEF_SHEET", 6))
    write("definitions", "markers-small", bytes([0]) + b"MAX_REALS,16;\nX,3,2,1,0.5,0.5,5,0,0,1;\nY,4,1,3,2,0,0,1,1;")
    write("definitions", "styles-plot", bytes([1]) + b"DASH,1,200,4,4;\nP_DASH,1,6,4,2;\nP_DOT,2,2.5,0.5,2;")


if __name__ == "__main__":
    main()
