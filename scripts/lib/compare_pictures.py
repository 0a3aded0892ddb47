#!/usr/bin/env python3
"""Compares two folders of PNG pictures pixel for pixel.

    compare_pictures.py BEFORE_DIR AFTER_DIR REPORT_DIR

Prints how many pictures were compared, how many are identical and, for each
one that differs, the number of differing pixels and their bounding box; a
picture found on one side only counts as differing. For the differing ones
REPORT_DIR gets index.html with before, after and a difference picture side
by side. Exits 1 when any picture differs.

It reads the pictures with PIL when that is installed, else with its own
decoder of the PNG files Qt writes (8-bit grey, RGB or RGBA, with or without
alpha, not interlaced), so that it shares no code with the program that drew
them.
"""

import html
import os
import shutil
import struct
import sys
import zlib

try:
    from PIL import Image  # type: ignore
except ImportError:  # the decoder below serves
    Image = None

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


class Picture:
    """Width, height and one bytes object of RGBA rows."""

    def __init__(self, width, height, rgba):
        self.width = width
        self.height = height
        self.rgba = rgba


def _chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    at = len(PNG_SIGNATURE)
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            raise ValueError("truncated chunk")
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return


def _unfilter(raw, width, height, pixel_bytes):
    stride = width * pixel_bytes
    out = bytearray(stride * height)
    previous = bytearray(stride)
    at = 0
    for row in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(pixel_bytes, stride):
                line[i] = (line[i] + line[i - pixel_bytes]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - pixel_bytes] if i >= pixel_bytes else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - pixel_bytes] if i >= pixel_bytes else 0
                b = previous[i]
                c = previous[i - pixel_bytes] if i >= pixel_bytes else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 0xFF
        elif kind != 0:
            raise ValueError("bad filter type %d" % kind)
        out[row * stride:(row + 1) * stride] = line
        previous = line
    return bytes(out)


def _to_rgba(pixels, colour_type):
    if colour_type == 6:
        return pixels
    out = bytearray()
    if colour_type == 2:
        for i in range(0, len(pixels), 3):
            out += pixels[i:i + 3] + b"\xff"
    elif colour_type == 0:
        for grey in pixels:
            out += bytes((grey, grey, grey, 255))
    else:  # grey with alpha
        for i in range(0, len(pixels), 2):
            out += bytes((pixels[i], pixels[i], pixels[i], pixels[i + 1]))
    return bytes(out)


def read_png(path):
    if Image is not None:
        with Image.open(path) as image:
            rgba = image.convert("RGBA")
            return Picture(rgba.width, rgba.height, rgba.tobytes())
    with open(path, "rb") as source:
        data = source.read()
    header = None
    compressed = bytearray()
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise ValueError("no header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in CHANNELS or interlace != 0:
        raise ValueError("unsupported PNG kind (depth %d, colour type %d)" % (depth, colour_type))
    if width * height > 40_000_000:
        raise ValueError("picture too large")
    pixel_bytes = CHANNELS[colour_type]
    raw = zlib.decompress(bytes(compressed))
    if len(raw) != height * (1 + width * pixel_bytes):
        raise ValueError("pixel data of the wrong size")
    return Picture(width, height, _to_rgba(_unfilter(raw, width, height, pixel_bytes), colour_type))


def write_png(path, picture):
    stride = picture.width * 4
    raw = b"".join(b"\x00" + picture.rgba[row * stride:(row + 1) * stride] for row in range(picture.height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as target:
        target.write(PNG_SIGNATURE)
        target.write(chunk(b"IHDR", struct.pack(">IIBBBBB", picture.width, picture.height, 8, 6, 0, 0, 0)))
        target.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        target.write(chunk(b"IEND", b""))


def compare(before, after):
    """(differing pixel count, (left, top, right, bottom) or None, difference picture)."""
    if (before.width, before.height) != (after.width, after.height):
        return None
    width, height = after.width, after.height
    stride = width * 4
    count = 0
    left, top, right, bottom = width, height, -1, -1
    # The after picture dimmed, with the differing pixels in red.
    difference = bytearray(after.rgba)
    for i in range(3, len(difference), 4):
        difference[i] = 60
    for row in range(height):
        a = before.rgba[row * stride:(row + 1) * stride]
        b = after.rgba[row * stride:(row + 1) * stride]
        if a == b:
            continue
        for column in range(width):
            at = column * 4
            if a[at:at + 4] != b[at:at + 4]:
                count += 1
                left, right = min(left, column), max(right, column)
                top, bottom = min(top, row), max(bottom, row)
                difference[row * stride + at:row * stride + at + 4] = b"\xff\x00\x00\xff"
    box = (left, top, right, bottom) if count else None
    return count, box, Picture(width, height, bytes(difference))


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    before_dir, after_dir, report_dir = arguments
    names = sorted(set(n for n in os.listdir(before_dir) if n.endswith(".png"))
                   | set(n for n in os.listdir(after_dir) if n.endswith(".png")))
    if os.path.isdir(report_dir):
        shutil.rmtree(report_dir)
    os.makedirs(report_dir)
    identical = 0
    differing = []
    for name in names:
        before_path = os.path.join(before_dir, name)
        after_path = os.path.join(after_dir, name)
        if not os.path.exists(before_path) or not os.path.exists(after_path):
            differing.append((name, "only " + ("after" if os.path.exists(after_path) else "before"), None))
            continue
        # The same bytes are the same pixels; only other files are decoded.
        with open(before_path, "rb") as a, open(after_path, "rb") as b:
            if a.read() == b.read():
                identical += 1
                continue
        before, after = read_png(before_path), read_png(after_path)
        result = compare(before, after)
        if result is None:
            differing.append((name, "size %dx%d -> %dx%d" % (before.width, before.height, after.width,
                                                             after.height), None))
            continue
        count, box, difference = result
        if count == 0:
            identical += 1
            continue
        write_png(os.path.join(report_dir, "diff-" + name), difference)
        differing.append((name, "%d pixels in (%d,%d)-(%d,%d)" % ((count,) + box), "diff-" + name))

    print("pages compared: %d, identical: %d, differing: %d" % (len(names), identical, len(differing)))
    for name, what, _ in differing:
        print("  differs: %s: %s" % (name, what))
    rows = []
    for name, what, diff in differing:
        cells = []
        for folder in (before_dir, after_dir):
            path = os.path.join(folder, name)
            cells.append('<td><img src="%s"></td>' % html.escape(os.path.abspath(path)) if os.path.exists(path)
                         else "<td>(none)</td>")
        cells.append('<td><img src="%s"></td>' % html.escape(diff) if diff else "<td></td>")
        rows.append("<tr><th colspan=3>%s: %s</th></tr><tr>%s</tr>" % (html.escape(name), html.escape(what),
                                                                       "".join(cells)))
    with open(os.path.join(report_dir, "index.html"), "w", encoding="utf-8") as page:
        page.write("<!doctype html><meta charset=utf-8><title>Screenshots compared</title>"
                   "<style>img{max-width:100%%}td{vertical-align:top;width:33%%}</style>"
                   "<p>%d compared, %d identical, %d differing</p><table>"
                   "<tr><th>before</th><th>after</th><th>difference</th></tr>%s</table>\n"
                   % (len(names), identical, len(differing), "".join(rows)))
    if differing:
        print("side by side: %s" % os.path.join(report_dir, "index.html"))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
