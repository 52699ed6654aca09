#!/usr/bin/env python3
"""Draws the pictures of the demo folder: one letter tile per consonant in two
looks (normal and hot, the hot one shown while a button is hovered or
pressed), the right and wrong feedback marks, and the task module's button
pictures.

Letters are drawn from strokes (line segments and arcs) with smooth edges;
plain Python, no imaging library.

    make_pictures.py <output folder>
"""
import math
import os
import sys

# The 24-bit BMP writer is shared with the program's own picture generator.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from make_pictures import TILE_HOT, TILE_NORMAL, label_tile, write_bmp  # noqa: E402

SIZE = 160
STROKE = 15.0

# Colours (r, g, b). Pure green (0, 255, 0) is the program's default mask
# colour for button pictures, so it is never used here.
NORMAL_BACK = (214, 230, 250)
HOT_BACK = (255, 226, 120)
BORDER = (60, 80, 120)
INK = (20, 30, 70)
WHITE = (255, 255, 255)
RIGHT_INK = (0, 150, 40)
WRONG_INK = (200, 20, 20)


def arc(cx, cy, r, a0, a1, steps=24):
    """Points of an arc from angle a0 to a1 (degrees, y pointing down)."""
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def segments(polyline):
    return [(polyline[i], polyline[i + 1]) for i in range(len(polyline) - 1)]


def render(strokes, width, ink, back, border):
    """strokes: list of polylines. Returns rows of (r, g, b)."""
    inf = float('inf')
    dist = [[inf] * SIZE for _ in range(SIZE)]
    half = width / 2.0 + 1.0
    for line in strokes:
        for (x0, y0), (x1, y1) in segments(line):
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            xa = max(0, int(min(x0, x1) - half))
            xb = min(SIZE - 1, int(max(x0, x1) + half) + 1)
            ya = max(0, int(min(y0, y1) - half))
            yb = min(SIZE - 1, int(max(y0, y1) + half) + 1)
            for y in range(ya, yb + 1):
                py = y + 0.5
                row = dist[y]
                for x in range(xa, xb + 1):
                    px = x + 0.5
                    t = 0.0 if length2 == 0 else ((px - x0) * dx + (py - y0) * dy) / length2
                    t = 0.0 if t < 0 else (1.0 if t > 1 else t)
                    ex, ey = px - (x0 + t * dx), py - (y0 + t * dy)
                    d = math.sqrt(ex * ex + ey * ey)
                    if d < row[x]:
                        row[x] = d
    pixels = []
    for y in range(SIZE):
        out = []
        for x in range(SIZE):
            if border and (x < 4 or y < 4 or x >= SIZE - 4 or y >= SIZE - 4):
                out.append(border)
                continue
            cover = width / 2.0 - dist[y][x] + 0.5
            cover = 0.0 if cover < 0 else (1.0 if cover > 1 else cover)
            out.append(tuple(int(round(back[i] + (ink[i] - back[i]) * cover)) for i in range(3)))
        pixels.append(out)
    return pixels


# Letter strokes on the 160 x 160 tile: x-height from y 60 to 116, ascenders
# from y 24, descenders to y 146; bowls of radius 28.
R = 28
MID = 88


def letter_strokes(ch):
    if ch == 'b':
        return [[(55, 24), (55, 116)], arc(83, MID, R, 0, 360, 48)]
    if ch == 'd':
        return [[(105, 24), (105, 116)], arc(77, MID, R, 0, 360, 48)]
    if ch == 'p':
        return [[(55, 62), (55, 146)], arc(83, MID, R, 0, 360, 48)]
    if ch == 'g':
        return [arc(77, MID, R, 0, 360, 48), [(105, 62), (105, 118)], arc(77, 118, R, 0, 150, 18)]
    if ch == 't':
        return [[(76, 34), (76, 106)] + arc(94, 106, 18, 180, 35, 12)[1:], [(54, 62), (104, 62)]]
    if ch == 'k':
        return [[(58, 24), (58, 116)], [(104, 60), (62, 94)], [(76, 83), (108, 116)]]
    raise ValueError(ch)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'pictures'
    os.makedirs(out, exist_ok=True)
    for ch in 'bdgptk':
        strokes = letter_strokes(ch)
        write_bmp(os.path.join(out, ch + '.bmp'), render(strokes, STROKE, INK, NORMAL_BACK, BORDER))
        write_bmp(os.path.join(out, ch + '_hot.bmp'), render(strokes, STROKE, INK, HOT_BACK, BORDER))
    # The task module's pictures: the task bar's buttons (150 x 80) and the
    # task-list screen's task buttons (200 x 120), each in two looks.
    tiles = {
        'main': (['MAIN', 'WINDOW'], 150, 80),
        'group_test': (['CONSONANT', 'TEST'], 150, 80),
        'group_training': (['CONSONANT', 'TRAINING'], 150, 80),
        'task_quiet': (['IN QUIET'], 200, 120),
        'task_again': (['ONCE MORE'], 200, 120),
        'task_training': (['TRAINING'], 200, 120),
    }
    for name, (lines, w, h) in tiles.items():
        write_bmp(os.path.join(out, name + '.bmp'), label_tile(lines, *TILE_NORMAL, w, h))
        write_bmp(os.path.join(out, name + '_hot.bmp'), label_tile(lines, *TILE_HOT, w, h))
    write_bmp(os.path.join(out, 'right.bmp'),
              render([[(38, 86), (66, 116), (124, 44)]], 20.0, RIGHT_INK, WHITE, None))
    write_bmp(os.path.join(out, 'wrong.bmp'),
              render([[(46, 46), (114, 114)], [(114, 46), (46, 114)]], 20.0, WRONG_INK, WHITE, None))


if __name__ == '__main__':
    main()
