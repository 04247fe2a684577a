#!/usr/bin/env python3
"""Writes the disk information dialog's drive images (resources/disk/*.ico), 32x32 each:
floppy disk, hard disk, network drive, compact disc, memory chip."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "disk")
SIZE = 32

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
LIGHT = (200, 200, 200)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
NAVY = (20, 40, 120)
BLUE = (40, 90, 200)
GREEN = (0, 170, 0)
GOLD = (210, 170, 40)
SILVER = (215, 220, 230)
CHIP = (30, 30, 30)


def canvas():
    return [[None] * SIZE for _ in range(SIZE)]


def box(img, x0, y0, x1, y1, color):
    for y in range(max(y0, 0), min(y1, SIZE)):
        for x in range(max(x0, 0), min(x1, SIZE)):
            img[y][x] = color


def frame(img, x0, y0, x1, y1, fill, edge):
    box(img, x0, y0, x1, y1, edge)
    box(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)


def disc(img, cx, cy, r, color):
    for y in range(SIZE):
        for x in range(SIZE):
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                img[y][x] = color


def floppy():
    img = canvas()
    frame(img, 3, 3, 29, 29, NAVY, BLACK)
    box(img, 26, 4, 28, 6, None)  # the cut corner
    frame(img, 9, 4, 23, 13, SILVER, DARK)  # metal shutter
    box(img, 17, 6, 20, 12, DARK)
    frame(img, 7, 16, 25, 28, WHITE, GREY)  # label
    for y in (19, 22, 25):
        box(img, 9, y, 23, y + 1, LIGHT)
    return img


def hard_disk():
    img = canvas()
    frame(img, 2, 10, 30, 24, LIGHT, DARK)
    box(img, 3, 11, 29, 13, WHITE)  # top highlight
    box(img, 3, 21, 29, 23, GREY)
    box(img, 22, 17, 26, 19, GREEN)  # activity light
    for x in range(5, 17, 3):
        box(img, x, 16, x + 2, 20, DARK)  # vents
    return img


def network():
    img = canvas()
    frame(img, 2, 4, 30, 17, LIGHT, DARK)
    box(img, 3, 5, 29, 7, WHITE)
    box(img, 23, 10, 27, 12, GREEN)
    box(img, 15, 17, 17, 25, BLACK)  # cable down to the network
    box(img, 3, 25, 29, 27, BLACK)
    for x in (4, 14, 24):
        frame(img, x, 23, x + 4, 29, BLUE, BLACK)
    return img


def compact_disc():
    img = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            d = math.hypot(dx, dy)
            if d <= 14.5:
                # a rainbow sheen that turns with the angle
                a = math.atan2(dy, dx)
                shade = int(190 + 50 * math.cos(2 * a))
                img[y][x] = (shade, min(255, shade + 15), 255 - (shade - 140))
            if 13.5 < d <= 14.5:
                img[y][x] = GREY
    disc(img, 16, 16, 5, LIGHT)
    disc(img, 16, 16, 2.5, None)  # the hole
    return img


def memory_chip():
    img = canvas()
    frame(img, 6, 8, 26, 24, CHIP, BLACK)
    disc(img, 9.5, 11.5, 1.5, GREY)  # pin one mark
    for x in range(8, 25, 4):
        box(img, x, 4, x + 2, 8, GOLD)  # pins
        box(img, x, 24, x + 2, 28, GOLD)
    box(img, 11, 15, 22, 17, LIGHT)  # printed text
    box(img, 11, 19, 18, 20, GREY)
    return img


def image_bytes(img):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask = bytearray()
    stride = ((SIZE + 31) // 32) * 4
    for row in reversed(img):  # bottom-up
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px is None:
                xor += bytes((0, 0, 0, 0))
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                xor += bytes((px[2], px[1], px[0], 255))
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_ico(path, img):
    data = image_bytes(img)
    out = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(data), 22)
    with open(path, "wb") as f:
        f.write(out + data)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("floppy", floppy), ("harddisk", hard_disk), ("network", network),
                       ("cdrom", compact_disc), ("ram", memory_chip)):
        write_ico(os.path.join(OUT, name + ".ico"), make())


if __name__ == "__main__":
    main()
