#!/usr/bin/env python3
"""Writes the seeds of the gl_text, osr_sizes and image_names targets into
corpus/. Each follows its target's field order; the values are the ones the
library and its hosts really use (text sizes, render and tile sizes, file
names), with the hostile ones the unit tests hold beside them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(b):
    return bytes([len(b)]) + b


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def gl_text(dpi_pick, size, face_pick, line, flags=0x19, dpi=None, face=b""):
    out = bytes([dpi_pick])
    if dpi_pick >= 4:
        out += struct.pack("<i", dpi)
    out += struct.pack("<i", size) + bytes([face_pick])
    if face_pick >= 5:
        out += text(face)
    out += text(line) + struct.pack("<bbbb", -20, 0, 0, 10) + bytes([32, 32, flags])
    return out


write("gl_text", "default-size", gl_text(0, 10, 1, b"Hello"))
write("gl_text", "two-lines", gl_text(0, 12, 0, b"Hi\nthere"))
write("gl_text", "fallback-cjk", gl_text(0, 12, 0, "I\u4e2dI".encode()))
write("gl_text", "surrogate-pair", gl_text(2, 9, 2, "\U0001d538x".encode()))
write("gl_text", "named-face", gl_text(1, 14, 5, b"Abc", face=b"DejaVu Sans Mono"))
write("gl_text", "negative-size", gl_text(0, -1, 0, b"Hi"))
write("gl_text", "size-overflow", gl_text(0, 22369622, 0, b"Hi"))
write("gl_text", "negative-dpi", gl_text(4, 12, 0, b"Hi", dpi=-96))


def osr(width, height, limit, configured, copy=(10, 3, 4, 2, 1, 1), mode=0, render=(0, 0)):
    out = struct.pack("<iiiih", width, height, limit[0], limit[1], configured) + bytes([0])
    out += struct.pack("<bbbbhh", *copy) + bytes([mode]) + struct.pack("<bb", *render)
    return out


INT_MAX, INT_MIN = 2**31 - 1, -2**31
write("osr_sizes", "tiled-gradient", osr(100, 40, (32, 32), 32, mode=4 | 2, render=(40, 30)))
write("osr_sizes", "one-target", osr(100, 40, (4096, 4096), 4096, mode=4 | 3, render=(30, 20)))
write("osr_sizes", "exact-multiple", osr(8192, 100, (4096, 4096), 4096))
write("osr_sizes", "odd-split", osr(10000, 100, (4096, 4096), 4096, copy=(10, 3, 4, 2, 2, 0)))
write("osr_sizes", "int-max", osr(INT_MAX, INT_MAX, (4096, 4096), 4096))
write("osr_sizes", "int-min", osr(INT_MIN, 100, (4096, 4096), 4096))
write("osr_sizes", "negative", osr(-1, -5, (32, 32), -7, copy=(-3, 3, 4, -2, 0, 0)))


def name(road, extension, stem):
    return bytes([road, extension]) + text(stem)


# Extensions by index: .png .jpg .bmp .tif .gif .ppm .PNG .jpeg (none)
write("image_names", "plain", name(0, 0, b"saved"))
write("image_names", "scene-number", name(0, 0, b"a%d"))
write("image_names", "hex-octal", name(1, 3, b"b%x%o"))
write("image_names", "property", name(2, 1, b"c%[filename:x]"))
write("image_names", "percent", name(3, 2, b"d%%"))
write("image_names", "not-utf8", name(4, 0, b"f\xff\xfe"))
write("image_names", "command", name(5, 6, b"|touch x"))
write("image_names", "coder", name(6, 8, b"msl:x.png"))
write("image_names", "export-bmp", name(12, 2, b"view%d"))
write("image_names", "export-grey", name(14, 2, b"grey\xc3("))
write("image_names", "export-png", name(15, 0, b"-q%d"))
