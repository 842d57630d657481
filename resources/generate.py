#!/usr/bin/env python3
"""Writes the embedded files of Nuvik into this folder.

The committed files are this script's output; run it again after a change:

    python3 resources/generate.py

background.bmp  618 x 397, 24 bits: the skin of rounded bars on black
endcap.bmp      20 x 28, 24 bits: the rounded left end of a text button
hover.wav       CUSTOM 101: 8-bit mono 11025 Hz, 1,006 samples, a short high blip
click.wav       CUSTOM 102: 16-bit mono 11025 Hz with a "fact" chunk, 15,713 samples,
                followed by two zero bytes after the RIFF image
nuvik.ico       icon group 1: one 32 x 32 icon in 16 colours
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0)
LILAC = (206, 156, 206)
BLUE = (100, 109, 204)
MAUVE = (148, 99, 148)

# First coloured column of each row of the end cap, top to bottom.
ENDCAP_ROWS = [12, 8, 6, 5, 4, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
               2, 2, 3, 4, 5, 6, 8, 11]


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b), y = 0 at the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - width * 3)
        rows.append(bytes(row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image),
                       3780, 3780, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return header + info + image


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rounded_bar(x, y, left, right, top, bottom, round_left, round_right):
    """Whether (x, y) lies in a horizontal bar whose ends may be half circles."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    r = (bottom - top) / 2.0
    cy = (top + bottom) / 2.0
    if round_left and x < left + r:
        return inside_circle(x + 0.5, y + 0.5, left + r, cy + 0.5, r)
    if round_right and x > right - r:
        return inside_circle(x + 0.5, y + 0.5, right + 1 - r, cy + 0.5, r)
    return True


def fillet(x, y, corner_x, corner_y, dx, dy, r):
    """The concave fill in the corner where a vertical bar meets a horizontal
    one: (corner_x, corner_y) is the black pixel next to both bars, dx and dy
    point away from them into the black."""
    fx = (x - corner_x) * dx
    fy = (y - corner_y) * dy
    if not (0 <= fx < r and 0 <= fy < r):
        return False
    return not inside_circle(fx + 0.5, fy + 0.5, r, r, r)


LEFT_BAR = (106, 141)
RIGHT_BAR = (150, 185)
TOP_BAR = (2, 44)
BOTTOM_BAR = (383, 392)

# Blocks of the top bar, left to right: (first column, last column, colour).
TOP_BLOCKS = [
    (8, 44, MAUVE), (49, 86, BLUE), (91, 141, LILAC),
    (150, 330, LILAC), (335, 420, MAUVE), (425, 510, BLUE), (515, 612, LILAC),
]


def bar_colour(y):
    """Colour of the two vertical bars at row y (None in the gaps)."""
    if TOP_BAR[0] <= y <= 288:
        return LILAC
    if 292 <= y <= 324:
        return BLUE
    if 328 <= y <= 359:
        return LILAC
    if 363 <= y <= BOTTOM_BAR[1]:
        return MAUVE
    return None


def background(x, y):
    # The two vertical bars.
    if LEFT_BAR[0] <= x <= LEFT_BAR[1] or RIGHT_BAR[0] <= x <= RIGHT_BAR[1]:
        return bar_colour(y) or BLACK
    # The top bar, in blocks, rounded at its outer ends.
    for i, (left, right, colour) in enumerate(TOP_BLOCKS):
        if rounded_bar(x, y, left, right, TOP_BAR[0], TOP_BAR[1],
                       i == 0, i == len(TOP_BLOCKS) - 1):
            return colour
    # The bottom bar.
    if rounded_bar(x, y, 8, 612, BOTTOM_BAR[0], BOTTOM_BAR[1], True, True):
        return MAUVE
    # The two thin lines from the right bar across the field.
    if RIGHT_BAR[1] < x <= 588:
        if 320 <= y <= 324:
            return BLUE
        if 328 <= y <= 331:
            return LILAC
    # Where the left bar bends into the top and the bottom bar, and the right
    # bar into the bottom bar, the corner is filled in a curve. The right bar's
    # top corner is left square: the black field begins right there.
    r = 10
    if fillet(x, y, LEFT_BAR[0] - 1, TOP_BAR[1] + 1, -1, 1, r):
        return LILAC
    if fillet(x, y, LEFT_BAR[0] - 1, BOTTOM_BAR[0] - 1, -1, -1, r):
        return MAUVE
    if fillet(x, y, RIGHT_BAR[1] + 1, BOTTOM_BAR[0] - 1, 1, -1, r):
        return MAUVE
    return BLACK


def endcap(x, y):
    return MAUVE if x >= ENDCAP_ROWS[y] else BLACK


def chunk(tag, payload):
    data = tag + struct.pack("<I", len(payload)) + payload
    return data + (b"\0" if len(payload) % 2 else b"")


def riff_wave(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def hover_wave():
    """1,006 unsigned 8-bit samples: a 2.2 kHz blip that swells and fades."""
    count = 1006
    samples = bytearray()
    for n in range(count):
        t = n / 11025.0
        envelope = math.sin(math.pi * (n + 0.5) / count) ** 0.5
        value = 128 + round(100 * envelope * math.sin(2 * math.pi * 2200 * t + 0.7))
        samples.append(max(0, min(255, value)))
    # PCM, 1 channel, 11025 Hz, 11025 bytes/s, blocks of 1, 8 bits, cbSize 0.
    fmt = struct.pack("<HHIIHHH", 1, 1, 11025, 11025, 1, 8, 0)
    return riff_wave([chunk(b"fmt ", fmt), chunk(b"data", bytes(samples))])


def click_wave():
    """15,713 signed 16-bit samples: a short knock and a low ring dying away."""
    count = 15713
    seed = 0x2545F491
    samples = bytearray()
    for n in range(count):
        t = n / 11025.0
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (seed / 0x3FFFFFFF - 1.0) * math.exp(-t * 60.0)
        ring = math.sin(2 * math.pi * 660 * t) * math.exp(-t * 3.5)
        value = round(9000 * noise + 7000 * ring) + 3
        samples += struct.pack("<h", max(-32768, min(32767, value)))
    fmt = struct.pack("<HHIIHH", 1, 1, 11025, 22050, 2, 16)
    fact = struct.pack("<I", count)
    image = riff_wave([chunk(b"fmt ", fmt), chunk(b"fact", fact), chunk(b"data", bytes(samples))])
    return image + b"\0\0"


ICON_PALETTE = [BLACK, LILAC, BLUE, MAUVE] + [BLACK] * 12


def icon_pixel(x, y):
    """Palette index of the icon at (x, y): the skin's two bars and top bar."""
    if 2 <= y <= 9 and 3 <= x <= 29:
        if x <= 9:
            return 3
        if x <= 14:
            return 1
        if 17 <= x <= 22:
            return 1
        if x >= 24:
            return 2
        return 0
    if 9 <= x <= 14 or 17 <= x <= 22:
        if y <= 20:
            return 1
        if 22 <= y <= 24:
            return 2
        if 26 <= y <= 29:
            return 3
    return 0


def icon():
    size = 32
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(0, size, 2):
            xor.append((icon_pixel(x, y) << 4) | icon_pixel(x + 1, y))
    mask = bytes(size * size // 8)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in ICON_PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask),
                       0, 0, 16, 0)
    image = info + palette + bytes(xor) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    outputs = {
        "background.bmp": bmp24(618, 397, background),
        "endcap.bmp": bmp24(20, 28, endcap),
        "hover.wav": hover_wave(),
        "click.wav": click_wave(),
        "nuvik.ico": icon(),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
