#!/usr/bin/env python3
"""Writes the task grid's status icons (resources/icons/*.ico): 16x16 designs, plus a 32x32
copy of each made by doubling every pixel, so that the system's default-size icon scales back
to 16x16 without blur."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "icons")

CLEAR = None
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREEN = (0, 150, 0)
DARK_GREEN = (0, 90, 0)
BLUE = (30, 70, 200)
NAVY = (0, 0, 128)
RED = (210, 20, 20)
DARK_RED = (120, 0, 0)
GREY = (110, 110, 110)
AMBER = (230, 160, 0)


def canvas():
    return [[CLEAR] * 16 for _ in range(16)]


def disc(img, cx, cy, r, color):
    for y in range(16):
        for x in range(16):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = color


def ring(img, cx, cy, r, color):
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if r - 1.0 <= d <= r:
                img[y][x] = color


def box(img, x0, y0, x1, y1, color):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = color


def line(img, x0, y0, x1, y1, color, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 + 1
    for i in range(steps + 1):
        t = i / steps
        x = x0 + (x1 - x0) * t
        y = y0 + (y1 - y0) * t
        for dy in range(width):
            for dx in range(width):
                xi, yi = int(round(x)) + dx, int(round(y)) + dy
                if 0 <= xi < 16 and 0 <= yi < 16:
                    img[yi][xi] = color


def status():
    # A list with a tick: the column of task states.
    img = canvas()
    box(img, 1, 1, 15, 15, GREY)
    box(img, 2, 2, 14, 14, WHITE)
    for y in (4, 8, 12):
        box(img, 4, y - 1, 6, y + 1, NAVY)
        box(img, 7, y - 1, 12, y + 1, GREY)
    return img


def waiting():
    # A clock face.
    img = canvas()
    disc(img, 8, 8, 7.5, AMBER)
    disc(img, 8, 8, 6, WHITE)
    box(img, 7, 3, 9, 9, BLACK)
    box(img, 7, 7, 12, 9, BLACK)
    return img


def started():
    # A play triangle.
    img = canvas()
    for y in range(2, 14):
        half = 6 - abs(y + 0.5 - 8)
        for x in range(3, 3 + int(round(half * 2)) + 1):
            if x < 15:
                img[y][x] = GREEN
    line(img, 3, 2, 3, 13, DARK_GREEN)
    return img


def paused():
    # Two bars.
    img = canvas()
    box(img, 3, 2, 7, 14, BLUE)
    box(img, 9, 2, 13, 14, BLUE)
    return img


def error():
    # A red disc with a white cross.
    img = canvas()
    disc(img, 8, 8, 7.5, DARK_RED)
    disc(img, 8, 8, 6.5, RED)
    line(img, 4, 4, 10, 10, WHITE, 2)
    line(img, 10, 4, 4, 10, WHITE, 2)
    return img


def completed():
    # A check mark.
    img = canvas()
    line(img, 2, 8, 5, 11, GREEN, 3)
    line(img, 5, 11, 12, 3, GREEN, 3)
    return img


def image_bytes(img, scale):
    size = 16 * scale
    rows = []
    for y in range(size):
        rows.append([img[y // scale][x // scale] for x in range(size)])
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(rows):  # bottom-up
        for px in row:
            xor += bytes((0, 0, 0, 0)) if px is None else bytes((px[2], px[1], px[0], 255))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_ico(path, img):
    images = [image_bytes(img, 1), image_bytes(img, 2)]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for scale, data in zip((1, 2), images):
        size = 16 * scale
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("status", status), ("waiting", waiting), ("started", started),
                       ("paused", paused), ("error", error), ("completed", completed)):
        write_ico(os.path.join(OUT, name + ".ico"), make())


if __name__ == "__main__":
    main()
