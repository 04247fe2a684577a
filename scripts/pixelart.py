"""Drawing primitives and ICO/BMP writers shared by the image generators in this folder.

An image is a square list of rows; a pixel is an (r, g, b) tuple, or None (CLEAR) where the
image is transparent. Drawing outside the image is clipped."""
import math
import struct

CLEAR = None
MAGENTA = (255, 0, 255)

# frame() leaves the inside alone unless given a fill (which may be CLEAR).
KEEP = object()


def canvas(size=16):
    return [[CLEAR] * size for _ in range(size)]


def put(img, x, y, color):
    if 0 <= x < len(img) and 0 <= y < len(img):
        img[y][x] = color


def box(img, x0, y0, x1, y1, color):
    size = len(img)
    for y in range(max(y0, 0), min(y1, size)):
        for x in range(max(x0, 0), min(x1, size)):
            img[y][x] = color


def frame(img, x0, y0, x1, y1, edge, fill=KEEP):
    """A one-pixel outline, and optionally the inside filled."""
    for x in range(x0, x1):
        put(img, x, y0, edge)
        put(img, x, y1 - 1, edge)
    for y in range(y0, y1):
        put(img, x0, y, edge)
        put(img, x1 - 1, y, edge)
    if fill is not KEEP:
        box(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)


def disc(img, cx, cy, r, color):
    size = len(img)
    for y in range(size):
        for x in range(size):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = color


def ring(img, cx, cy, r, color, width=1.0):
    size = len(img)
    for y in range(size):
        for x in range(size):
            if r - width <= math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                img[y][x] = color


def line(img, x0, y0, x1, y1, color, width=1):
    """A line of width x width dots, sampled four times per pixel of its length."""
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 + 1
    for i in range(steps + 1):
        t = i / steps
        x = x0 + (x1 - x0) * t
        y = y0 + (y1 - y0) * t
        for dy in range(width):
            for dx in range(width):
                put(img, int(round(x)) + dx, int(round(y)) + dy, color)


def cross(img, x0, y0, size, color, width=2):
    line(img, x0, y0, x0 + size, y0 + size, color, width)
    line(img, x0 + size, y0, x0, y0 + size, color, width)


def triangle_right(img, x0, y0, height, color):
    for y in range(height):
        half = min(y, height - 1 - y)
        for x in range(x0, x0 + half + 1):
            put(img, x, y0 + y, color)


def triangle_vertical(img, cx, y0, height, color, up):
    for i in range(height):
        y = y0 + i if up else y0 + height - 1 - i
        for x in range(cx - i, cx + i + 1):
            put(img, x, y, color)


# ---- writers -----------------------------------------------------------------------------

def icon_image(img, scale=1):
    """One 32-bit icon image (header, colours, AND mask), every pixel repeated scale times."""
    size = len(img) * scale
    rows = [[img[y // scale][x // scale] for x in range(size)] for y in range(size)]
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


def write_ico(path, img, scales=(1,)):
    """An .ico file holding img once per scale (2 doubles every pixel)."""
    images = [icon_image(img, scale) for scale in scales]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for scale, data in zip(scales, images):
        size = len(img) * scale
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def write_strip(path, images, transparent=MAGENTA):
    """A 24-bit .bmp of the images side by side; CLEAR pixels get the transparent colour."""
    cell = len(images[0])
    width, height = cell * len(images), cell
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up
        row = bytearray()
        for img in images:
            for x in range(cell):
                px = img[y][x] or transparent
                row += bytes((px[2], px[1], px[0]))
        row += bytes(stride - len(row))
        pixels += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)
