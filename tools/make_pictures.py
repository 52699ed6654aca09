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
    'S': ' ####    #     ###     #    #####  ', 'T': '#####  #    #    #    #    #    #  ',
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
    # white leaves the button as it is, the red check shows.
    mark = canvas(56, 50, (255, 255, 255))
    thick_line(mark, 8, 26, 22, 42, 4, (220, 0, 0))
    thick_line(mark, 22, 42, 48, 8, 4, (220, 0, 0))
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
