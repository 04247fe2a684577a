#!/usr/bin/env python3
"""Writes the main window's images into resources/app/: the program icon (MAINICON, 16x16 and
32x32), the 25 glyphs of the tool bar and menus as one 400x16 bitmap strip, and the 8 tray
images as one 128x16 strip. Strips are 24-bit bitmaps; magenta pixels are transparent."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # pixelart.py lives beside this script

from pixelart import (CLEAR, box, canvas, cross, disc, frame, line, ring,  # noqa: E402
                      triangle_right, triangle_vertical, write_ico, write_strip)

OUT = os.path.join(HERE, "..", "resources", "app")

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (110, 110, 110)
LIGHT = (200, 200, 200)
GREEN = (0, 150, 0)
DARK_GREEN = (0, 90, 0)
BLUE = (30, 70, 200)
NAVY = (0, 0, 128)
RED = (210, 20, 20)
DARK_RED = (120, 0, 0)
AMBER = (230, 160, 0)
YELLOW = (250, 210, 60)
BROWN = (150, 100, 20)
CYAN = (0, 150, 170)


def page(img, x0=3, y0=1, x1=13, y1=15):
    box(img, x0, y0, x1, y1, WHITE)
    frame(img, x0, y0, x1, y1, GREY)


def folder(img, color=YELLOW):
    box(img, 1, 4, 7, 6, color)
    box(img, 1, 5, 15, 14, color)
    frame(img, 1, 5, 15, 14, BROWN)


def plus(img, cx, cy, color=GREEN):
    box(img, cx - 1, cy - 3, cx + 2, cy + 4, color)
    box(img, cx - 3, cy - 1, cx + 4, cy + 2, color)


def drive(img):
    box(img, 1, 6, 15, 12, LIGHT)
    frame(img, 1, 6, 15, 12, GREY)
    box(img, 11, 8, 13, 10, GREEN)


# ---- the 25 glyphs, by index ----------------------------------------------------------------

def g_start():
    img = canvas()
    triangle_right(img, 4, 2, 12, GREEN)
    return img


def g_pause():
    img = canvas()
    box(img, 3, 2, 7, 14, BLUE)
    box(img, 9, 2, 13, 14, BLUE)
    return img


def g_about():
    img = canvas()
    disc(img, 8, 8, 7.5, BLUE)
    box(img, 7, 3, 9, 5, WHITE)
    box(img, 7, 6, 9, 13, WHITE)
    return img


def g_new_file():
    img = canvas()
    page(img, 2, 1, 11, 15)
    plus(img, 11, 11)
    return img


def g_preferences():
    img = canvas()
    ring(img, 8, 8, 7, GREY, 2.5)
    for a in range(8):
        ang = a * math.pi / 4
        box(img, int(8 + 6 * math.cos(ang)) - 1, int(8 + 6 * math.sin(ang)) - 1,
            int(8 + 6 * math.cos(ang)) + 1, int(8 + 6 * math.sin(ang)) + 1, GREY)
    disc(img, 8, 8, 2, WHITE)
    return img


def g_delete():
    img = canvas()
    cross(img, 3, 3, 9, RED, 2)
    return img


def g_options():
    img = canvas()
    page(img)
    for y in (4, 7, 10):
        box(img, 5, y, 11, y + 1, NAVY)
    return img


def g_restart():
    img = canvas()
    ring(img, 8, 8, 6, GREEN, 2)
    box(img, 9, 0, 16, 6, CLEAR)
    triangle_vertical(img, 11, 2, 4, GREEN, False)
    return img


def g_load():
    img = canvas()
    folder(img)
    line(img, 4, 13, 7, 8, BROWN)
    box(img, 5, 8, 15, 9, BROWN)
    return img


def g_save():
    img = canvas()
    box(img, 2, 2, 14, 14, NAVY)
    box(img, 4, 2, 12, 7, WHITE)
    box(img, 5, 10, 11, 14, LIGHT)
    return img


def g_start_all():
    img = canvas()
    triangle_right(img, 1, 3, 10, GREEN)
    triangle_right(img, 8, 3, 10, GREEN)
    return img


def g_pause_all():
    img = canvas()
    for x in (1, 5, 9, 13):
        box(img, x, 3, x + 2, 13, BLUE)
    return img


def g_delete_all():
    img = canvas()
    cross(img, 1, 1, 7, DARK_RED, 2)
    cross(img, 7, 7, 7, RED, 2)
    return img


def g_homepage():
    img = canvas()
    disc(img, 8, 8, 7.5, CYAN)
    ring(img, 8, 8, 7.5, NAVY)
    box(img, 1, 7, 15, 8, NAVY)
    box(img, 7, 1, 8, 15, NAVY)
    ring(img, 8, 8, 4, NAVY)
    return img


def g_new_batch():
    img = canvas()
    page(img)
    line(img, 10, 1, 12, 3, GREY)
    return img


def g_delete_completed():
    img = canvas()
    line(img, 1, 7, 4, 10, GREEN, 2)
    line(img, 4, 10, 9, 3, GREEN, 2)
    cross(img, 9, 9, 5, RED, 2)
    return img


def g_new_folder():
    img = canvas()
    folder(img)
    plus(img, 11, 11, GREEN)
    return img


def g_map_drive():
    img = canvas()
    drive(img)
    line(img, 4, 1, 4, 6, GREEN, 2)
    line(img, 8, 1, 8, 6, GREEN, 2)
    box(img, 3, 12, 6, 15, GREEN)
    return img


def g_disconnect_drive():
    img = canvas()
    drive(img)
    cross(img, 2, 0, 5, RED, 2)
    return img


def g_disk_info():
    img = canvas()
    drive(img)
    disc(img, 5, 3, 2.5, BLUE)
    return img


def g_open_file():
    img = canvas()
    page(img)
    triangle_right(img, 6, 5, 7, GREEN)
    return img


def g_move_down():
    img = canvas()
    box(img, 6, 1, 10, 8, BLUE)
    triangle_vertical(img, 8, 8, 7, BLUE, False)
    return img


def g_move_up():
    img = canvas()
    triangle_vertical(img, 8, 1, 7, BLUE, True)
    box(img, 6, 8, 10, 15, BLUE)
    return img


def g_open_folder():
    img = canvas()
    folder(img)
    triangle_right(img, 6, 7, 6, GREEN)
    return img


def g_exit():
    img = canvas()
    box(img, 3, 1, 11, 15, BROWN)
    box(img, 4, 2, 10, 15, (90, 60, 10))
    box(img, 11, 7, 15, 9, RED)
    return img


GLYPHS = [g_start, g_pause, g_about, g_new_file, g_preferences, g_delete, g_options, g_restart,
          g_load, g_save, g_start_all, g_pause_all, g_delete_all, g_homepage, g_new_batch,
          g_delete_completed, g_new_folder, g_map_drive, g_disconnect_drive, g_disk_info,
          g_open_file, g_move_down, g_move_up, g_open_folder, g_exit]


# ---- the 8 tray images: a sheet with a dot going round it; image 1 is the idle one ---------

def tray(step):
    img = canvas()
    box(img, 4, 3, 12, 13, WHITE)
    frame(img, 4, 3, 12, 13, NAVY)
    box(img, 6, 6, 10, 7, GREY)
    box(img, 6, 9, 10, 10, GREY)
    ang = -math.pi / 2 + step * math.pi / 4
    disc(img, 8 + 6 * math.cos(ang), 8 + 6 * math.sin(ang), 2.2, GREEN if step != 1 else AMBER)
    return img


# ---- the program icon: a sheet with a green arrow ----------------------------------------

def main_icon():
    img = canvas()
    box(img, 1, 1, 11, 15, WHITE)
    frame(img, 1, 1, 11, 15, NAVY)
    for y in (4, 7, 10):
        box(img, 3, y, 9, y + 1, GREY)
    box(img, 6, 7, 11, 10, GREEN)
    triangle_right(img, 11, 4, 9, GREEN)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    assert len(GLYPHS) == 25
    write_strip(os.path.join(OUT, "glyphs.bmp"), [make() for make in GLYPHS])
    write_strip(os.path.join(OUT, "tray.bmp"), [tray(step) for step in range(8)])
    write_ico(os.path.join(OUT, "main.ico"), main_icon(), scales=(1, 2))


if __name__ == "__main__":
    main()
