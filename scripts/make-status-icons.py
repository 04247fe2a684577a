#!/usr/bin/env python3
"""Writes the task grid's status icons (resources/icons/*.ico): 16x16 designs, plus a 32x32
copy of each made by doubling every pixel, so that the system's default-size icon scales back
to 16x16 without blur."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # pixelart.py lives beside this script

from pixelart import box, canvas, disc, line, write_ico  # noqa: E402

OUT = os.path.join(HERE, "..", "resources", "icons")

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


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("status", status), ("waiting", waiting), ("started", started),
                       ("paused", paused), ("error", error), ("completed", completed)):
        write_ico(os.path.join(OUT, name + ".ico"), make(), scales=(1, 2))


if __name__ == "__main__":
    main()
