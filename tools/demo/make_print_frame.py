#!/usr/bin/env python3
"""Draws the demo's frame pictures of printed pages: a header band and a
footer rule, into the folder given (the demo's "bitmap" folder)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from make_pictures import write_bmp  # noqa: E402


def band(width, height, top, bottom, stripe):
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        row = [colour] * width
        if abs(y - height * 0.8) < height * 0.04:
            row = [stripe] * width
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'bitmap'
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, 'ovelk_header.bmp'), band(800, 160, (238, 244, 252), (196, 214, 240), (40, 70, 140)))
    write_bmp(os.path.join(out, 'ovelk_footer.bmp'), band(1200, 60, (250, 250, 250), (226, 226, 226), (120, 120, 120)))


if __name__ == '__main__':
    main()
