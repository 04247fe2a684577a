#!/usr/bin/env python3
"""Writes the disk information dialog's drive images (resources/disk/*.ico), 32x32 each:
floppy disk, hard disk, network drive, compact disc, memory chip."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # pixelart.py lives beside this script

from pixelart import CLEAR, box, canvas, disc, frame, write_ico  # noqa: E402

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


def floppy():
    img = canvas(SIZE)
    frame(img, 3, 3, 29, 29, BLACK, fill=NAVY)
    box(img, 26, 4, 28, 6, CLEAR)  # the cut corner
    frame(img, 9, 4, 23, 13, DARK, fill=SILVER)  # metal shutter
    box(img, 17, 6, 20, 12, DARK)
    frame(img, 7, 16, 25, 28, GREY, fill=WHITE)  # label
    for y in (19, 22, 25):
        box(img, 9, y, 23, y + 1, LIGHT)
    return img


def hard_disk():
    img = canvas(SIZE)
    frame(img, 2, 10, 30, 24, DARK, fill=LIGHT)
    box(img, 3, 11, 29, 13, WHITE)  # top highlight
    box(img, 3, 21, 29, 23, GREY)
    box(img, 22, 17, 26, 19, GREEN)  # activity light
    for x in range(5, 17, 3):
        box(img, x, 16, x + 2, 20, DARK)  # vents
    return img


def network():
    img = canvas(SIZE)
    frame(img, 2, 4, 30, 17, DARK, fill=LIGHT)
    box(img, 3, 5, 29, 7, WHITE)
    box(img, 23, 10, 27, 12, GREEN)
    box(img, 15, 17, 17, 25, BLACK)  # cable down to the network
    box(img, 3, 25, 29, 27, BLACK)
    for x in (4, 14, 24):
        frame(img, x, 23, x + 4, 29, BLACK, fill=BLUE)
    return img


def compact_disc():
    img = canvas(SIZE)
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
    disc(img, 16, 16, 2.5, CLEAR)  # the hole
    return img


def memory_chip():
    img = canvas(SIZE)
    frame(img, 6, 8, 26, 24, BLACK, fill=CHIP)
    disc(img, 9.5, 11.5, 1.5, GREY)  # pin one mark
    for x in range(8, 25, 4):
        box(img, x, 4, x + 2, 8, GOLD)  # pins
        box(img, x, 24, x + 2, 28, GOLD)
    box(img, 11, 15, 22, 17, LIGHT)  # printed text
    box(img, 11, 19, 18, 20, GREY)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("floppy", floppy), ("harddisk", hard_disk), ("network", network),
                       ("cdrom", compact_disc), ("ram", memory_chip)):
        write_ico(os.path.join(OUT, name + ".ico"), make())


if __name__ == "__main__":
    main()
