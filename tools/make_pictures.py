#!/usr/bin/env python3
"""Makes the program's own pictures and the picture fixtures of the tests.

Everything is drawn here from simple shapes: background patterns, the
feedback marks, the hover and busy cursors, and small BMP and GIF files with
known pixels for the tests. Plain Python, no imaging library.

    tools/make_pictures.py [project folder]
"""
import math
import os
import random
import struct
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))


# ---- writers -------------------------------------------------------------

def write_bmp(path, pixels):
    """pixels: list of rows (top first) of (r, g, b); 24-bit, bottom-up."""
    h = len(pixels)
    w = len(pixels[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(header + info + data)
    os.replace(tmp, path)


def write_bmp32(path, pixels):
    """pixels: rows (top first) of (r, g, b, a); 32-bit with an alpha mask
    (BITMAPV4 header), bottom-up: the program's icons, which keep what lies
    under their transparent parts."""
    h = len(pixels)
    w = len(pixels[0])
    data = bytearray()
    for row in reversed(pixels):
        for (r, g, b, a) in row:
            data += bytes((b, g, r, a))
    header = struct.pack('<2sIHHI', b'BM', 14 + 108 + len(data), 0, 0, 14 + 108)
    info = struct.pack('<IiiHHIIiiII', 108, w, h, 1, 32, 3, len(data), 2835, 2835, 0, 0)
    info += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += struct.pack('<I', 0x73524742) + b'\0' * 36 + b'\0' * 12  # LCS_sRGB
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(header + info + data)
    os.replace(tmp, path)


def lzw_encode(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bitbuf = 0
    bitcount = 0

    def emit(code, size):
        nonlocal bitbuf, bitcount
        bitbuf |= code << bitcount
        bitcount += size
        while bitcount >= 8:
            out.append(bitbuf & 0xFF)
            bitbuf >>= 8
            bitcount -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    size = min_code_size + 1
    emit(clear, size)
    current = ()
    for idx in indices:
        candidate = current + (idx,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], size)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        current = (idx,)
    if current:
        emit(table[current], size)
    emit(end, size)
    if bitcount:
        out.append(bitbuf & 0xFF)
    return bytes(out)


def write_gif(path, pixels):
    """pixels: rows of (r, g, b); at most 256 distinct colours."""
    h = len(pixels)
    w = len(pixels[0])
    palette = []
    index = {}
    flat = []
    for row in pixels:
        for c in row:
            if c not in index:
                index[c] = len(palette)
                palette.append(c)
            flat.append(index[c])
    bits = max(1, math.ceil(math.log2(max(2, len(palette)))))
    while len(palette) < (1 << bits):
        palette.append((0, 0, 0))
    out = bytearray(b'GIF89a')
    out += struct.pack('<HHBBB', w, h, 0x80 | (bits - 1), 0, 0)
    for (r, g, b) in palette:
        out += bytes((r, g, b))
    out += struct.pack('<BHHHHB', 0x2C, 0, 0, w, h, 0)
    min_code = max(2, bits)
    out.append(min_code)
    data = lzw_encode(flat, min_code)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b'\0;'
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(out)


# ---- drawing helpers -----------------------------------------------------

def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def fill_rect(px, l, t, r, b, colour):
    for y in range(max(0, t), min(len(px), b)):
        for x in range(max(0, l), min(len(px[0]), r)):
            px[y][x] = colour


def thick_line(px, x0, y0, x1, y1, width, colour):
    steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for s in range(steps + 1):
        x = x0 + (x1 - x0) * s / steps
        y = y0 + (y1 - y0) * s / steps
        for dy in range(-width, width + 1):
            for dx in range(-width, width + 1):
                if dx * dx + dy * dy <= width * width:
                    xi, yi = int(x + dx), int(y + dy)
                    if 0 <= yi < len(px) and 0 <= xi < len(px[0]):
                        px[yi][xi] = colour


# A 5 x 7 font for the few words of the feedback pictures.
GLYPHS = {
    'A': ' ### #   ##   #######   ##   ##   #', 'B': '#### #   #####  #   ##   ##   #####',
    'C': ' ### #   ##    #    #    #   # ### ', 'D': '#### #   ##   ##   ##   ##   ##### ',
    'E': '######    #### #    #    #    #####', 'G': ' ### #   ##    # ####   ##   # ####',
    'H': '#   ##   #######   ##   ##   ##   #', 'I': ' ###   #    #    #    #    #   ### ',
    'L': '#    #    #    #    #    #    #####', 'N': '#   ###  ## # ##  ###   ##   ##   #',
    'O': ' ### #   ##   ##   ##   ##   # ### ', 'R': '#### #   ##   ##### # #  #  # #   #',
    'S': ' ####' '#    ' '#    ' ' ### ' '    #' '    #' '#### ', 'T': '#####  #    #    #    #    #    #  ',
    'W': '#   ##   ##   ##   ## # ### ###   #', 'Y': '#   ##   # # #   #    #    #    #  ',
    'M': '#   ### ### # ##   ##   ##   ##   #', 'U': '#   ##   ##   ##   ##   ##   # ### ',
    'Q': ' ### #   ##   ##   ## # ##  #  ## #', 'K': '#   ##  # # #  ##   # #  #  # #   #',
    'P': '#### #   ##   ##### #    #    #    ',
    'V': '#   ##   ##   ##   ##   # # #   #  ',
    '0': ' ### #   ##  ### # ###  ##   # ### ', '1': '  #   ##    #    #    #    #   ### ',
    '2': ' ### ' '#   #' '    #' '   # ' '  #  ' ' #   ' '#####', '3': '#####' '   # ' '  #  ' '   # ' '    #' '#   #' ' ### ',
    '4': '   #   ##  # # #  ######   #    #  ', '5': '######    ####     #    ##   # ### ',
    '6': '  ##  #   #    #### #   ##   # ### ', '7': '#####    #   #   #   #    #    #   ',
    '8': ' ### #   ##   # ### #   ##   # ### ', '9': ' ### #   ##   # ####    #   #  ##  ',
    '!': '  #    #    #    #    #         #  ', ' ': ' ' * 35,
}


def draw_text(px, text, x, y, scale, colour):
    for ch in text:
        glyph = GLYPHS.get(ch.upper(), GLYPHS[' '])
        for row in range(7):
            for col in range(5):
                if glyph[row * 5 + col] == '#':
                    fill_rect(px, x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, colour)
        x += 6 * scale


def label_tile(lines, back, ink, w, h):
    """A framed tile of w x h with the lines of text centred on it."""
    px = canvas(w, h, back)
    for x in range(w):
        for t in range(3):
            px[t][x] = px[h - 1 - t][x] = ink
    for y in range(h):
        for t in range(3):
            px[y][t] = px[y][w - 1 - t] = ink
    longest = max(len(t) for t in lines)
    scale = max(1, min(4, (w - 16) // (6 * longest), (h - 12) // (9 * len(lines))))
    top = (h - len(lines) * 9 * scale + 2 * scale) // 2
    for i, text in enumerate(lines):
        x = (w - (len(text) * 6 - 1) * scale) // 2
        draw_text(px, text, x, top + i * 9 * scale, scale, ink)
    return px


# The normal and the hot look of picture buttons made by label_tile.
TILE_NORMAL = ((214, 230, 250), (20, 30, 70))
TILE_HOT = ((255, 226, 120), (20, 30, 70))


def text_picture(text, colour, mark=None):
    scale = 6
    w = max(220, len(text) * 6 * scale + 40 + (70 if mark else 0))
    h = 7 * scale + 40
    px = canvas(w, h, (255, 255, 255))
    x = 20
    if mark == 'check':
        thick_line(px, 20, h // 2, 38, h - 18, 5, colour)
        thick_line(px, 38, h - 18, 70, 14, 5, colour)
        x = 90
    elif mark == 'cross':
        thick_line(px, 20, 14, 66, h - 14, 5, colour)
        thick_line(px, 66, 14, 20, h - 14, 5, colour)
        x = 90
    draw_text(px, text, x, 20, scale, colour)
    return px


def fill_disc(px, cx, cy, r, colour):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if 0 <= y < len(px) and 0 <= x < len(px[0]) and (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                px[y][x] = colour


def fill_polygon(px, points, colour):
    """Fills the polygon (even-odd rule, pixel centres)."""
    ys = [p[1] for p in points]
    for y in range(max(0, int(min(ys))), min(len(px), int(max(ys)) + 1)):
        yc = y + 0.5
        xs = []
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 <= yc < y1) or (y1 <= yc < y0):
                xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        for a, b in zip(xs[0::2], xs[1::2]):
            for x in range(max(0, int(math.ceil(a - 0.5))), min(len(px[0]), int(math.floor(b - 0.5)) + 1)):
                px[y][x] = colour


def outline(px, background, colour):
    """Draws a one-pixel border of `colour` around every shape on `background`."""
    h, w = len(px), len(px[0])
    edge = []
    for y in range(h):
        for x in range(w):
            if px[y][x] != background:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if 0 <= xx < w and 0 <= yy < h and px[yy][xx] not in (background, colour):
                    edge.append((x, y))
                    break
    for x, y in edge:
        px[y][x] = colour


def lighter(c, k):
    return tuple(min(255, int(v + (255 - v) * k)) for v in c)


def darker(c, k):
    return tuple(max(0, int(v * (1 - k))) for v in c)


# ---- icons (32 x 32, drawn with transparency) -------------------------------

NONE = (1, 2, 3)  # the see-through colour while an icon is drawn


def icon_pixels(px):
    return [[(0, 0, 0, 0) if c == NONE else c + (255,) for c in row] for row in px]


def arrow_icon(direction, colour):
    """A fat arrow pointing left (-1), right (1) or both ways (0)."""
    px = canvas(32, 32, NONE)
    if direction == 0:
        fill_polygon(px, [(2, 16), (11, 6), (11, 12), (21, 12), (21, 6), (30, 16), (21, 26), (21, 20), (11, 20), (11, 26)], colour)
    else:
        pts = [(3, 11), (17, 11), (17, 3), (29, 16), (17, 29), (17, 21), (3, 21)]
        if direction < 0:
            pts = [(32 - x, y) for x, y in pts]
        fill_polygon(px, pts, colour)
    # a light streak along the upper edge gives the arrow its bevel
    for y in range(len(px)):
        for x in range(32):
            if px[y][x] == colour and y > 0 and px[y - 1][x] == NONE:
                px[y][x] = lighter(colour, 0.55)
    outline(px, NONE, darker(colour, 0.55))
    return icon_pixels(px)


def check_icon(colour):
    px = canvas(32, 32, NONE)
    thick_line(px, 5, 17, 12, 25, 3, colour)
    thick_line(px, 12, 25, 26, 6, 3, colour)
    outline(px, NONE, darker(colour, 0.55))
    return icon_pixels(px)


def cross_icon(colour):
    px = canvas(32, 32, NONE)
    thick_line(px, 7, 7, 25, 25, 3, colour)
    thick_line(px, 25, 7, 7, 25, 3, colour)
    outline(px, NONE, darker(colour, 0.55))
    return icon_pixels(px)


def disk_icon(body, label):
    """A floppy disk: the body, its metal shutter and the paper label."""
    px = canvas(32, 32, NONE)
    fill_polygon(px, [(4, 3), (25, 3), (29, 7), (29, 29), (4, 29)], body)
    fill_rect(px, 9, 3, 22, 11, (200, 205, 215))
    fill_rect(px, 17, 4, 20, 10, darker(body, 0.3))
    fill_rect(px, 8, 16, 26, 29, label)
    for y in (19, 22, 25):
        fill_rect(px, 10, y, 24, y + 1, lighter(body, 0.4))
    outline(px, NONE, darker(body, 0.6))
    return icon_pixels(px)


# ---- the toolbar (strips of 64 x 48 pictures) -------------------------------

FACE = (192, 192, 192)  # becomes the button face when the toolbar is made
MASK = (0, 0, 0)        # left out of the pictures altogether


def tool_log_in(px, tint):
    fill_disc(px, 26, 14, 7, tint((240, 200, 160)))
    fill_polygon(px, [(13, 40), (15, 27), (21, 23), (31, 23), (37, 27), (39, 40)], tint((40, 90, 200)))
    # the key beside the listener
    fill_disc(px, 46, 24, 5, tint((230, 180, 30)))
    fill_disc(px, 46, 24, 2, FACE)
    fill_rect(px, 45, 29, 48, 42, tint((230, 180, 30)))
    fill_rect(px, 48, 35, 52, 37, tint((230, 180, 30)))
    fill_rect(px, 48, 39, 51, 41, tint((230, 180, 30)))


def tool_print(px, tint):
    fill_rect(px, 20, 6, 44, 20, tint((250, 250, 250)))
    for y in (10, 13, 16):
        fill_rect(px, 23, y, 41, y + 1, tint((120, 120, 140)))
    fill_rect(px, 10, 18, 54, 36, tint((110, 115, 130)))
    fill_rect(px, 10, 18, 54, 20, tint((160, 165, 180)))
    fill_rect(px, 46, 23, 50, 26, tint((60, 200, 60)))
    fill_rect(px, 18, 30, 46, 42, tint((250, 250, 250)))
    for y in (33, 36, 39):
        fill_rect(px, 21, y, 43, y + 1, tint((30, 60, 160)))


def tool_matrix(px, tint):
    for i in range(4):
        for j in range(4):
            c = (30, 60, 170) if i == j else ((150, 180, 230) if abs(i - j) == 1 else (235, 240, 250))
            fill_rect(px, 14 + 9 * j, 6 + 9 * i, 22 + 9 * j, 14 + 9 * i, tint(c))


def tool_charts(px, tint):
    fill_rect(px, 10, 6, 12, 42, tint((60, 60, 70)))
    fill_rect(px, 10, 40, 56, 42, tint((60, 60, 70)))
    for k, (hgt, c) in enumerate(((10, (230, 120, 20)), (18, (40, 160, 70)), (26, (30, 110, 210)), (32, (200, 40, 40)))):
        fill_rect(px, 16 + 10 * k, 40 - hgt, 23 + 10 * k, 40, tint(c))


def tool_preview(px, tint):
    ink = tint((20, 40, 120))
    fill_rect(px, 10, 18, 18, 30, ink)
    fill_polygon(px, [(18, 18), (28, 9), (28, 39), (18, 30)], ink)
    for k, c in enumerate(((230, 120, 20), (40, 160, 70), (30, 110, 210))):
        r = 8 + 7 * k
        for a in range(-45, 46, 3):
            t = math.radians(a)
            thick_line(px, 28 + r * math.cos(t), 24 + r * math.sin(t), 28 + r * math.cos(t), 24 + r * math.sin(t), 1, tint(c))


def tool_begin(px, tint):
    fill_polygon(px, [(20, 6), (48, 24), (20, 42)], tint((30, 170, 50)))


def tool_pause(px, tint):
    fill_rect(px, 18, 8, 28, 40, tint((30, 90, 200)))
    fill_rect(px, 36, 8, 46, 40, tint((30, 90, 200)))


def tool_stop(px, tint):
    fill_rect(px, 16, 8, 48, 40, tint((210, 30, 30)))


# Log In, Print, Confusion Matrix, Progress Charts, Preview, Begin, Pause, Stop.
TOOLS = (tool_log_in, tool_print, tool_matrix, tool_charts, tool_preview, tool_begin, tool_pause, tool_stop)


def toolbar_strip(look):
    """All toolbar pictures side by side. Normal: the colours a little
    softened; hot: full colours; disabled: grey, embossed."""
    def tint(c):
        if look == 'hot':
            out = c
        elif look == 'normal':
            out = tuple(int(v * 0.8 + 150 * 0.2) for v in c)
        else:
            g = int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2])
            out = (128 + g // 4,) * 3
        if out == FACE:
            out = (191, 191, 191)
        if out == MASK:
            out = (1, 1, 1)
        return out
    strip = canvas(64 * len(TOOLS), 48, FACE)
    for k, draw in enumerate(TOOLS):
        cell = canvas(64, 48, FACE)
        draw(cell, tint)
        if look == 'disabled':
            # the shapes' white shadow one pixel down and to the right
            shadow = [row[:] for row in cell]
            for y in range(47, 0, -1):
                for x in range(63, 0, -1):
                    if cell[y - 1][x - 1] != FACE and cell[y][x] == FACE:
                        shadow[y][x] = (255, 255, 255)
            cell = shadow
        for y in range(48):
            strip[y][64 * k:64 * (k + 1)] = cell[y]
    return strip


# ---- the Status menu's pictures (16 x 15 on light grey) ---------------------

def menu_picture(kind):
    px = canvas(16, 15, FACE)
    if kind == 'calibration':  # a level meter with its needle
        fill_rect(px, 1, 2, 15, 13, (40, 50, 90))
        fill_rect(px, 2, 3, 14, 12, (250, 250, 235))
        for x, c in ((3, (40, 160, 70)), (6, (40, 160, 70)), (9, (230, 160, 20)), (12, (210, 30, 30))):
            fill_rect(px, x, 4, x + 1, 6, c)
        thick_line(px, 8, 11, 11, 5, 0, (200, 0, 0))
    elif kind == 'tokens':  # a note over a list
        for y in (3, 7, 11):
            fill_rect(px, 1, y, 8, y + 2, (30, 60, 160))
        fill_rect(px, 12, 1, 13, 11, (20, 40, 120))
        fill_rect(px, 13, 1, 15, 3, (20, 40, 120))
        fill_disc(px, 10.5, 11, 2.5, (20, 40, 120))
    else:  # options: a list of ticked boxes
        for y in (1, 6, 11):
            fill_rect(px, 1, y, 5, y + 4, (255, 255, 255))
            fill_rect(px, 7, y + 1, 15, y + 3, (30, 60, 160))
        for y in (1, 11):
            thick_line(px, 1.5, y + 2, 2.5, y + 3, 0, (0, 140, 0))
            thick_line(px, 2.5, y + 3, 4.5, y, 0, (0, 140, 0))
        outline(px, FACE, (80, 80, 90))
    return px


# ---- the feedback marks of the replay ---------------------------------------

def thumbs_up():
    """The thumbs-up of a right answer, 64 x 60; combined with the screen by
    AND, so white leaves the button as it is and the blue hand shows."""
    ink = (0, 0, 170)
    px = canvas(64, 60, (255, 255, 255))
    fill_polygon(px, [(24, 26), (30, 20), (34, 6), (39, 4), (42, 8), (40, 22), (54, 22), (57, 26), (55, 50), (50, 54), (24, 54)], ink)
    fill_rect(px, 8, 26, 21, 56, ink)
    for y in (31, 38, 45):
        fill_rect(px, 44, y, 56, y + 2, (255, 255, 255))
    return px


def feedback_picture(words, mark, hot):
    """The picture of a feedback button, 180 x 64: its mark and its name on
    a framed tile with rounded corners on pure green (see-through)."""
    back, ink = TILE_HOT if hot else TILE_NORMAL
    w, h = 180, 64
    px = canvas(w, h, (0, 255, 0))
    fill_rect(px, 6, 0, w - 6, h, ink)
    fill_rect(px, 0, 6, w, h - 6, ink)
    for cx, cy in ((6, 6), (w - 6, 6), (6, h - 6), (w - 6, h - 6)):
        fill_disc(px, cx, cy, 6, ink)
    fill_rect(px, 8, 3, w - 8, h - 3, back)
    fill_rect(px, 3, 8, w - 3, h - 8, back)
    for cx, cy in ((8, 8), (w - 8, 8), (8, h - 8), (w - 8, h - 8)):
        fill_disc(px, cx, cy, 5, back)
    if mark == 'check':
        colour = (0, 150, 0)
        thick_line(px, 14, 32, 24, 44, 4, colour)
        thick_line(px, 24, 44, 44, 16, 4, colour)
    else:  # the listener's pick: a pointing arrow on a target
        colour = (200, 90, 0)
        fill_disc(px, 30, 32, 17, colour)
        fill_disc(px, 30, 32, 11, back)
        fill_disc(px, 30, 32, 6, colour)
    for i, text in enumerate(words):
        draw_text(px, text, 60, 14 + i * 20, 2, ink)
    return px


# ---- the update notifier's skin ---------------------------------------------

def notifier_skin():
    """260 x 110: a framed, shaded panel with rounded corners on pure green,
    which stays see-through; the band at the top in the logo's colours."""
    w, h = 260, 110
    green = (0, 255, 0)
    frame = (20, 40, 120)
    px = canvas(w, h, green)
    r = 12
    fill_rect(px, r, 1, w - r - 1, h - 1, frame)
    fill_rect(px, 1, r, w - 1, h - r - 1, frame)
    for cx, cy in ((r + 1, r + 1), (w - r - 2, r + 1), (r + 1, h - r - 2), (w - r - 2, h - r - 2)):
        fill_disc(px, cx + 0.5, cy + 0.5, r, frame)
    for y in range(3, h - 3):
        k = y / h
        c = (int(250 - 40 * k), int(252 - 30 * k), 255)
        for x in range(3, w - 3):
            if px[y][x] == frame and px[y][x - 2] != green and px[y][x + 2] != green and px[y - 2][x] != green and px[y + 2][x] != green:
                px[y][x] = c
    for k, colour in enumerate(((230, 120, 20), (40, 160, 70), (30, 110, 210))):
        fill_rect(px, 30 + 67 * k, 8, 30 + 67 * (k + 1), 12, colour)
    return px


# ---- the program's pictures ---------------------------------------------

def backgrounds():
    """The 20 pre-defined background patterns, 64 x 64, tiled seamlessly."""
    ids = [303, 466, 440, 438, 441, 439, 335, 444, 380, 445, 344, 341, 446, 317, 347, 296, 411, 469, 468, 467]
    rng = random.Random(1953)
    pics = {}
    for k, pid in enumerate(ids):
        n = 64
        hue = k / len(ids)
        base = tuple(int(160 + 80 * math.sin(2 * math.pi * (hue + o))) for o in (0.0, 1 / 3, 2 / 3))
        px = canvas(n, n, base)
        kind = k % 5
        for y in range(n):
            for x in range(n):
                if kind == 0:    # diagonal stripes
                    v = 1.0 if ((x + y) // 8) % 2 else 0.82
                elif kind == 1:  # soft waves
                    v = 0.85 + 0.15 * math.sin(2 * math.pi * x / n) * math.cos(2 * math.pi * y / n)
                elif kind == 2:  # checks
                    v = 1.0 if ((x // 16) + (y // 16)) % 2 else 0.88
                elif kind == 3:  # dots
                    dx = (x % 16) - 8
                    dy = (y % 16) - 8
                    v = 0.75 if dx * dx + dy * dy < 16 else 1.0
                else:            # grain
                    v = 0.8 + 0.2 * rng.random()
                px[y][x] = tuple(min(255, int(c * v)) for c in base)
        pics[pid] = px
    return pics


def level_pictures(base):
    """The pictures of training level rows 0 to 19: the base pattern with the
    level number (row + 1, two digits) in dark blue on it."""
    ids = list(range(234, 252)) + [300, 301]
    pics = {}
    for row, pid in enumerate(ids):
        px = [list(line) for line in base]
        text = '%02d' % (row + 1)
        scale = 3
        w = (len(text) * 6 - 1) * scale
        x = (len(px[0]) - w) // 2
        y = (len(px) - 7 * scale) // 2
        draw_text(px, text, x, y, scale, (0, 0, 64))
        pics[pid] = px
    return pics


def logo():
    """The program's logo: sound waves leaving a speaker and the name, on
    white (which the main screen leaves see-through)."""
    w, h = 384, 120
    px = canvas(w, h, (255, 255, 255))
    ink = (20, 40, 120)
    # the speaker
    fill_rect(px, 22, 46, 38, 74, ink)
    for i in range(22):
        fill_rect(px, 38 + i, 46 - i, 39 + i, 74 + i, ink)
    # three waves, from warm to cool
    cx, cy = 60, 60
    for k, colour in enumerate(((230, 120, 20), (40, 160, 70), (30, 110, 210))):
        r = 18 + 14 * k
        for a in range(-50, 51):
            t = math.radians(a)
            thick_line(px, cx + r * math.cos(t), cy + r * math.sin(t), cx + r * math.cos(t), cy + r * math.sin(t), 2, colour)
    draw_text(px, 'PRAVOLIN', 125, 42, 5, ink)
    fill_rect(px, 125, 86, 125 + 235, 90, (230, 120, 20))
    return px


def hand_cursor(size):
    green = (0, 255, 0)
    px = canvas(size, size, green)
    s = size / 32.0
    # finger and palm in white with a black outline
    def block(l, t, r, b):
        fill_rect(px, int(l * s) - 1, int(t * s) - 1, int(r * s) + 1, int(b * s) + 1, (0, 0, 0))
    def inner(l, t, r, b):
        fill_rect(px, int(l * s), int(t * s), int(r * s), int(b * s), (255, 255, 255))
    parts = [(10, 1, 14, 16), (14, 9, 18, 16), (18, 10, 22, 16), (22, 11, 26, 17), (8, 14, 26, 26), (10, 26, 24, 30)]
    for p in parts:
        block(*p)
    for p in parts:
        inner(*p)
    return px


def busy_cursor(size):
    green = (0, 255, 0)
    px = canvas(size, size, green)
    c = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if size * 0.28 < d < size * 0.45:
                a = (math.atan2(y - c, x - c) + math.pi) / (2 * math.pi)
                g = int(40 + 200 * a)
                px[y][x] = (g, g, 255)
    return px


def program_pictures():
    out = os.path.join(ROOT, 'resources', 'pictures')
    patterns = backgrounds()
    for pid, px in patterns.items():
        write_bmp(os.path.join(out, 'bitmap_%d.bmp' % pid), px)
    for pid, px in level_pictures(patterns[303]).items():
        write_bmp(os.path.join(out, 'bitmap_%d.bmp' % pid), px)
    write_bmp(os.path.join(out, 'bitmap_402.bmp'), logo())
    write_bmp(os.path.join(out, 'bitmap_137.bmp'), text_picture('LISTEN', (0, 0, 160)))
    write_bmp(os.path.join(out, 'bitmap_138.bmp'), text_picture('READY', (0, 110, 0)))
    write_bmp(os.path.join(out, 'bitmap_139.bmp'), text_picture('CHOOSE', (160, 80, 0)))
    write_bmp(os.path.join(out, 'bitmap_140.bmp'), text_picture('WRONG', (200, 0, 0), 'cross'))
    write_bmp(os.path.join(out, 'bitmap_141.bmp'), text_picture('RIGHT', (0, 150, 0), 'check'))
    # The mark flashed over a button (56 x 50), combined with the screen by AND:
    # white leaves the button as it is, the red cross shows.
    mark = canvas(56, 50, (255, 255, 255))
    thick_line(mark, 10, 6, 46, 44, 4, (220, 0, 0))
    thick_line(mark, 46, 6, 10, 44, 4, (220, 0, 0))
    write_bmp(os.path.join(out, 'bitmap_142.bmp'), mark)
    # The texture of the scores-over-time screen (66 x 26).
    tex = canvas(66, 26, (236, 236, 250))
    for y in range(26):
        for x in range(66):
            if (x + 2 * y) % 11 == 0:
                tex[y][x] = (210, 210, 235)
    write_bmp(os.path.join(out, 'bitmap_436.bmp'), tex)
    # The task bar's Main Window button of a module without its own pictures:
    # 455 while hovered or pressed, 454 otherwise.
    write_bmp(os.path.join(out, 'bitmap_455.bmp'), label_tile(['MAIN', 'WINDOW'], *TILE_HOT, 150, 80))
    write_bmp(os.path.join(out, 'bitmap_454.bmp'), label_tile(['MAIN', 'WINDOW'], *TILE_NORMAL, 150, 80))
    # The replay's thumbs-up, and the two feedback buttons: 255 and 256 while
    # hovered or pressed, 231 and 232 otherwise.
    write_bmp(os.path.join(out, 'bitmap_144.bmp'), thumbs_up())
    for pid, words, mark, hot in ((255, ['CORRECT', 'ANSWER'], 'check', True), (231, ['CORRECT', 'ANSWER'], 'check', False),
                                  (256, ['YOUR', 'CHOICE'], 'pick', True), (232, ['YOUR', 'CHOICE'], 'pick', False)):
        write_bmp(os.path.join(out, 'bitmap_%d.bmp' % pid), feedback_picture(words, mark, hot))
    # Icons: the page buttons (151 next, 152 previous, 412 either while
    # hovered), OK (157 hovered, 158), Cancel (155 hovered, 156), Save (154
    # hovered, 153).
    icons = {151: arrow_icon(1, (40, 90, 200)), 152: arrow_icon(-1, (40, 90, 200)), 412: arrow_icon(0, (240, 150, 20)),
             157: check_icon((40, 200, 60)), 158: check_icon((0, 140, 30)),
             155: cross_icon((240, 60, 50)), 156: cross_icon((190, 20, 20)),
             154: disk_icon((60, 120, 230), (255, 255, 210)), 153: disk_icon((30, 70, 170), (245, 245, 245))}
    for pid, px in icons.items():
        write_bmp32(os.path.join(out, 'bitmap_%d.bmp' % pid), px)
    # The toolbar: 161 normal, 162 hot, 163 disabled.
    for pid, look in ((161, 'normal'), (162, 'hot'), (163, 'disabled')):
        write_bmp(os.path.join(out, 'bitmap_%d.bmp' % pid), toolbar_strip(look))
    # The Status menu's pictures of its three settings commands.
    for cid, kind in ((32787, 'calibration'), (32841, 'tokens'), (32866, 'options')):
        write_bmp(os.path.join(out, 'menu_%d.bmp' % cid), menu_picture(kind))
    write_bmp(os.path.join(out, 'bitmap_498.bmp'), notifier_skin())
    write_bmp(os.path.join(out, 'cursor_454.bmp'), hand_cursor(32))
    write_bmp(os.path.join(out, 'cursor_391.bmp'), busy_cursor(72))


# ---- test fixtures -------------------------------------------------------

def quadrants(w, h):
    """Red, green, blue and white quadrants: pixels a test can probe."""
    px = canvas(w, h, (0, 0, 0))
    fill_rect(px, 0, 0, w // 2, h // 2, (255, 0, 0))
    fill_rect(px, w // 2, 0, w, h // 2, (0, 255, 0))
    fill_rect(px, 0, h // 2, w // 2, h, (0, 0, 255))
    fill_rect(px, w // 2, h // 2, w, h, (255, 255, 255))
    return px


def fixtures():
    out = os.path.join(ROOT, 'tests', 'data', 'pictures')
    bad = os.path.join(ROOT, 'tests', 'data', 'invalid', 'pictures')
    write_bmp(os.path.join(out, 'quadrants.bmp'), quadrants(40, 30))
    write_gif(os.path.join(out, 'quadrants.gif'), quadrants(40, 30))
    # A red disc on the key colour green, for masked buttons.
    disc = canvas(24, 24, (0, 255, 0))
    for y in range(24):
        for x in range(24):
            if (x - 11.5) ** 2 + (y - 11.5) ** 2 < 81:
                disc[y][x] = (255, 0, 0)
    write_bmp(os.path.join(out, 'red_disc_on_green.bmp'), disc)
    blue = canvas(24, 24, (0, 0, 255))
    write_bmp(os.path.join(out, 'blue_square.bmp'), blue)
    # Broken files: cut short, or not what their names claim.
    for name, writer in (('quadrants.bmp', write_bmp), ('quadrants.gif', write_gif)):
        with open(os.path.join(out, name), 'rb') as f:
            data = f.read()
        os.makedirs(bad, exist_ok=True)
        stem, ext = os.path.splitext(name)
        with open(os.path.join(bad, 'truncated' + ext), 'wb') as f:
            f.write(data[:len(data) * 2 // 3])
    with open(os.path.join(bad, 'fake.bmp'), 'wb') as f:
        f.write(b'BM this is a text file with a picture name\n')
    with open(os.path.join(bad, 'fake.gif'), 'wb') as f:
        f.write(b'not a picture at all\n')
    with open(os.path.join(bad, 'fake.jpg'), 'wb') as f:
        f.write(b'\xff\xd8 only the first two bytes are right\n')
    with open(os.path.join(bad, 'empty.bmp'), 'wb') as f:
        pass


if __name__ == '__main__':
    program_pictures()
    fixtures()
