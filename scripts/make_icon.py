#!/usr/bin/env python3
"""Draws Mistvane's icon and writes it as a Windows .ico file.

The picture is a small desktop: a sky with a sun and a green hill, a start
menu and a taskbar that are both see-through, so that the sun and the hill
show behind them, and a green start button. Four images, 48, 32, 24 and 16
pixels, each 32 bits per pixel with an alpha channel and the 1-bit mask that
older systems draw with. The output depends on nothing but this script.

Usage: make_icon.py OUTPUT.ico
"""

import math
import struct
import sys

SIZES = (48, 32, 24, 16)
SUPERSAMPLING = 6


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def coverage_rounded_rect(x, y, left, top, right, bottom, radius):
    """1 inside the rounded rectangle, 0 outside (the caller supersamples)."""
    if x < left or x > right or y < top or y > bottom:
        return 0.0
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 else 0.0


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def over(dst, colour, alpha):
    """Paints `colour` with `alpha` over the straight-alpha pixel `dst`."""
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    keep = a * (1.0 - alpha)
    return (
        (colour[0] * alpha + r * keep) / out_a,
        (colour[1] * alpha + g * keep) / out_a,
        (colour[2] * alpha + b * keep) / out_a,
        out_a,
    )


SKY_TOP = (120, 185, 245)
SKY_BOTTOM = (35, 95, 205)
SUN = (255, 214, 80)
HILL_TOP = (120, 200, 70)
HILL_BOTTOM = (40, 125, 40)
FRAME = (18, 38, 92)
MENU_GLASS = (236, 244, 255)
MENU_HEADER = (30, 80, 185)
MENU_ITEM = (40, 70, 140)
BAR_GLASS = (25, 55, 150)
BAR_EDGE = (175, 210, 255)
START = (70, 170, 60)
START_LIGHT = (170, 230, 140)

# The desktop's outline, in units of the icon's width.
LEFT, TOP, RIGHT, BOTTOM, RADIUS = 0.04, 0.06, 0.96, 0.94, 0.13
FRAME_WIDTH = 0.035
BAR_TOP = 0.72


def sample(x, y, size):
    """The straight-alpha colour at (x, y), both from 0 to 1."""
    if not coverage_rounded_rect(x, y, LEFT, TOP, RIGHT, BOTTOM, RADIUS):
        return (0.0, 0.0, 0.0, 0.0)
    inner = coverage_rounded_rect(x, y, LEFT + FRAME_WIDTH, TOP + FRAME_WIDTH,
                                  RIGHT - FRAME_WIDTH, BOTTOM - FRAME_WIDTH,
                                  RADIUS - FRAME_WIDTH)
    if not inner:
        return FRAME + (1.0,)

    # The desktop behind the glass.
    t = (y - TOP) / (BOTTOM - TOP)
    pixel = mix(SKY_TOP, SKY_BOTTOM, t) + (1.0,)
    if inside_circle(x, y, 0.55, 0.36, 0.15):
        pixel = SUN + (1.0,)
    if inside_circle(x, y, 0.78, 1.30, 0.70):
        pixel = mix(HILL_TOP, HILL_BOTTOM, min(1.0, (y - 0.60) / 0.34)) + (1.0,)

    # The start menu: glass over the sun, with a header and, where there is
    # room for them, its entries.
    if 0.10 <= x <= 0.52 and 0.20 <= y <= BAR_TOP:
        pixel = over(pixel, MENU_GLASS, 0.55)
        if y <= 0.31:
            pixel = over(pixel, MENU_HEADER, 0.80)
        elif size >= 24 and 0.16 <= x <= 0.44:
            for row in (0.40, 0.50, 0.60):
                if row <= y <= row + 0.045:
                    pixel = over(pixel, MENU_ITEM, 0.55)

    # The taskbar: glass across the whole width, the hill showing through.
    if y >= BAR_TOP:
        pixel = over(pixel, BAR_GLASS, 0.55)
        if y <= BAR_TOP + 0.035:
            pixel = over(pixel, BAR_EDGE, 0.75)
        if coverage_rounded_rect(x, y, 0.09, 0.77, 0.36, 0.895, 0.06):
            pixel = over(pixel, START, 1.0)
            if size >= 24 and coverage_rounded_rect(x, y, 0.13, 0.795, 0.20, 0.87, 0.02):
                pixel = over(pixel, START_LIGHT, 1.0)
    return pixel


def render(size):
    """Rows top to bottom of (r, g, b, a) bytes."""
    rows = []
    n = SUPERSAMPLING
    for py in range(size):
        row = []
        for px in range(size):
            # Averaged with premultiplied colour, so that the transparent
            # outside does not darken the edge.
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    r, g, b, a = sample(x, y, size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if alpha <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            colour = [min(255, int(math.floor(c / acc[3] + 0.5))) for c in acc[:3]]
            row.append((colour[0], colour[1], colour[2], min(255, int(math.floor(alpha * 255 + 0.5)))))
        rows.append(row)
    return rows


def dib(size, rows):
    """BITMAPINFOHEADER, bottom-up BGRA rows, then the AND mask."""
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def icon_file(images):
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = bytearray()
    data = bytearray()
    for size, image in images:
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + bytes(entries) + bytes(data)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    images = [(size, dib(size, render(size))) for size in SIZES]
    with open(argv[1], 'wb') as out:
        out.write(icon_file(images))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
