#!/usr/bin/env python3
"""Draws the program's own pictograms: toolbar strip, tab icons, start dialog, project wizard pages,
tree icons and the document-model preview. Plain geometry and a small block font; writes PNG (zlib) and 24-bit BMP
with the standard library only. Run from the repository root; the files it writes are committed.
"""
import os
import struct
import zlib

MAGENTA = (255, 0, 255)


class Canvas:
    def __init__(self, w, h, fill=MAGENTA):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=True):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or x in (x0, x1) or y in (y0, y1):
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def circle(self, cx, cy, r, c, fill=False):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if (fill and d <= r + 0.3) or (not fill and abs(d - r) < 0.6):
                    self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[' '])
            for j, row in enumerate(glyph):
                for i, bit in enumerate(row):
                    if bit == '#':
                        self.rect(x + i * scale, y + j * scale, x + i * scale + scale - 1, y + j * scale + scale - 1, c)
            x += 6 * scale

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y][x])

    def png(self, path):
        raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in self.px)
        def chunk(t, d):
            return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
        data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
        data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        write(path, data)

    def bmp(self, path):
        row = (self.w * 3 + 3) & ~3
        body = b''
        for y in range(self.h - 1, -1, -1):
            line = b''.join(bytes((p[2], p[1], p[0])) for p in self.px[y])
            body += line + b'\0' * (row - len(line))
        header = b'BM' + struct.pack('<IHHI', 54 + len(body), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
        write(path, header + info + body)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


FONT = {
    ' ': ['     '] * 7,
    'A': [' ### ', '#   #', '#   #', '#####', '#   #', '#   #', '#   #'],
    'C': [' ####', '#    ', '#    ', '#    ', '#    ', '#    ', ' ####'],
    'D': ['#### ', '#   #', '#   #', '#   #', '#   #', '#   #', '#### '],
    'E': ['#####', '#    ', '#    ', '#### ', '#    ', '#    ', '#####'],
    'I': ['#####', '  #  ', '  #  ', '  #  ', '  #  ', '  #  ', '#####'],
    'L': ['#    ', '#    ', '#    ', '#    ', '#    ', '#    ', '#####'],
    'N': ['#   #', '##  #', '# # #', '#  ##', '#   #', '#   #', '#   #'],
    'O': [' ### ', '#   #', '#   #', '#   #', '#   #', '#   #', ' ### '],
    'P': ['#### ', '#   #', '#   #', '#### ', '#    ', '#    ', '#    '],
    'R': ['#### ', '#   #', '#   #', '#### ', '# #  ', '#  # ', '#   #'],
    'S': [' ####', '#    ', '#    ', ' ### ', '    #', '    #', '#### '],
    'T': ['#####', '  #  ', '  #  ', '  #  ', '  #  ', '  #  ', '  #  '],
    'V': ['#   #', '#   #', '#   #', '#   #', '#   #', ' # # ', '  #  '],
    'W': ['#   #', '#   #', '#   #', '# # #', '# # #', '## ##', '#   #'],
    'X': ['#   #', '#   #', ' # # ', '  #  ', ' # # ', '#   #', '#   #'],
    'Y': ['#   #', '#   #', ' # # ', '  #  ', '  #  ', '  #  ', '  #  '],
    'Z': ['#####', '    #', '   # ', '  #  ', ' #   ', '#    ', '#####'],
    '2': [' ### ', '#   #', '    #', '   # ', '  #  ', ' #   ', '#####'],
    '3': ['#### ', '    #', '    #', ' ### ', '    #', '    #', '#### '],
    '+': ['     ', '  #  ', '  #  ', '#####', '  #  ', '  #  ', '     '],
    '-': ['     ', '     ', '     ', '#####', '     ', '     ', '     '],
    '<': ['   # ', '  #  ', ' #   ', '#    ', ' #   ', '  #  ', '   # '],
    '>': [' #   ', '  #  ', '   # ', '    #', '   # ', '  #  ', ' #   '],
    '?': [' ### ', '#   #', '    #', '   # ', '  #  ', '     ', '  #  '],
}

INK = (30, 40, 90)
BLUE = (40, 90, 200)
GREEN = (40, 150, 60)
ORANGE = (230, 140, 20)
RED = (200, 40, 40)
GREY = (120, 120, 120)
WHITE = (255, 255, 255)
PAPER = (250, 250, 240)


def icon(draw):
    c = Canvas(16, 16)
    draw(c)
    return c


def doc(c):
    c.rect(3, 1, 12, 14, PAPER)
    c.rect(3, 1, 12, 14, INK, False)


# The face of the cube a view looks at, marked in orange: (x0, y0, x1, y1).
CUBE_FACES = {
    'front': (5, 6, 10, 11), 'back': (8, 3, 13, 4), 'left': (4, 6, 5, 11),
    'right': (12, 4, 13, 10), 'top': (6, 3, 12, 4), 'bottom': (5, 11, 10, 12),
}


def cube(c, face):
    c.rect(4, 5, 11, 12, (200, 210, 230))
    c.rect(4, 5, 11, 12, INK, False)
    c.line(4, 5, 7, 2, INK)
    c.line(11, 5, 14, 2, INK)
    c.line(7, 2, 14, 2, INK)
    c.line(14, 2, 14, 9, INK)
    c.line(11, 12, 14, 9, INK)
    if face == 'tri':
        c.line(4, 12, 14, 2, ORANGE)
    elif face in CUBE_FACES:
        c.rect(*CUBE_FACES[face], ORANGE)


def magnifier(c, sign):
    c.circle(6, 6, 4, INK)
    c.line(9, 9, 14, 14, INK)
    c.line(10, 9, 14, 13, INK)
    if sign in '+-':
        c.line(4, 6, 8, 6, RED)
    if sign == '+':
        c.line(6, 4, 6, 8, RED)
    if sign == 'w':
        c.rect(3, 4, 9, 8, RED, False)
    if sign == 'e':
        c.rect(1, 1, 11, 11, RED, False)


def arrow(c, left):
    if left:
        c.line(3, 8, 12, 8, INK)
        c.line(3, 8, 7, 4, INK)
        c.line(3, 8, 7, 12, INK)
    else:
        c.line(3, 8, 12, 8, INK)
        c.line(12, 8, 8, 4, INK)
        c.line(12, 8, 8, 12, INK)


def glyphs():
    def new(c):
        doc(c)
        c.line(8, 5, 8, 11, GREEN)
        c.line(5, 8, 11, 8, GREEN)

    def open_(c):
        c.rect(1, 5, 14, 13, (240, 200, 90))
        c.rect(1, 5, 14, 13, INK, False)
        c.rect(1, 3, 6, 5, (240, 200, 90))
        c.rect(1, 3, 6, 5, INK, False)

    def save(c):
        c.rect(2, 2, 13, 13, BLUE)
        c.rect(4, 2, 11, 6, WHITE)
        c.rect(5, 9, 10, 13, GREY)

    def printer(c):
        c.rect(4, 1, 11, 5, PAPER)
        c.rect(4, 1, 11, 5, INK, False)
        c.rect(1, 6, 14, 11, GREY)
        c.rect(4, 10, 11, 14, PAPER)
        c.rect(4, 10, 11, 14, INK, False)

    def dimension(c):
        c.line(2, 11, 13, 11, INK)
        c.line(2, 8, 2, 14, INK)
        c.line(13, 8, 13, 14, INK)
        c.line(2, 11, 5, 9, INK)
        c.line(13, 11, 10, 9, INK)
        c.line(2, 11, 5, 13, INK)
        c.line(13, 11, 10, 13, INK)
        c.text(5, 1, '', INK)

    def info(c):
        c.circle(8, 8, 6, BLUE, True)
        c.rect(7, 7, 8, 12, WHITE)
        c.rect(7, 4, 8, 5, WHITE)

    def elements(c):
        c.rect(2, 6, 13, 10, ORANGE)
        c.rect(2, 6, 13, 10, INK, False)

    def accessories(c):
        c.circle(8, 8, 5, GREEN)
        c.circle(8, 8, 2, GREEN, True)

    def dims(c):
        c.line(2, 13, 13, 2, INK)
        c.line(2, 13, 2, 9, INK)
        c.line(2, 13, 6, 13, INK)
        c.line(13, 2, 9, 2, INK)
        c.line(13, 2, 13, 6, INK)

    def connections(c):
        c.circle(5, 8, 3, INK)
        c.circle(11, 8, 3, RED)
        c.line(8, 8, 8, 8, INK)

    def move(c):
        c.line(8, 1, 8, 14, INK)
        c.line(1, 8, 14, 8, INK)
        for (x, y, dx, dy) in ((8, 1, 1, 1), (8, 14, 1, -1), (1, 8, 1, 1), (14, 8, -1, 1)):
            pass
        c.line(8, 1, 6, 3, INK); c.line(8, 1, 10, 3, INK)
        c.line(8, 14, 6, 12, INK); c.line(8, 14, 10, 12, INK)
        c.line(1, 8, 3, 6, INK); c.line(1, 8, 3, 10, INK)
        c.line(14, 8, 12, 6, INK); c.line(14, 8, 12, 10, INK)

    def rotate(c):
        c.circle(8, 8, 5, INK)
        c.rect(11, 2, 14, 5, MAGENTA)
        c.line(13, 3, 13, 7, RED)
        c.line(13, 7, 10, 6, RED)

    def pipe(c):
        c.line(2, 13, 5, 6, INK)
        c.line(5, 6, 10, 9, INK)
        c.line(10, 9, 13, 2, INK)
        for (x, y) in ((2, 13), (5, 6), (10, 9), (13, 2)):
            c.rect(x - 1, y - 1, x + 1, y + 1, RED)

    def snap(c):
        for i in range(2, 15, 4):
            c.line(i, 1, i, 14, GREY)
            c.line(1, i, 14, i, GREY)

    def prev_(c):
        arrow(c, True)

    def next_(c):
        arrow(c, False)

    def maxvp(c):
        c.rect(1, 1, 14, 14, INK, False)
        c.line(8, 1, 8, 14, GREY)
        c.line(1, 8, 14, 8, GREY)
        c.rect(9, 9, 13, 13, ORANGE)

    def zoommode(c):
        magnifier(c, '')

    def orbit(c):
        c.circle(8, 8, 6, INK)
        c.circle(8, 8, 2, BLUE, True)
        c.rect(1, 7, 3, 9, RED)

    def pan(c):
        c.rect(5, 3, 11, 13, (240, 200, 170))
        c.rect(5, 3, 11, 13, INK, False)
        c.line(7, 3, 7, 8, INK)
        c.line(9, 3, 9, 8, INK)

    def panzoom(c):
        pan(c)
        c.line(12, 1, 12, 5, RED)
        c.line(10, 3, 14, 3, RED)

    def conv(c, a, b):
        c.text(0, 4, a, BLUE)
        c.text(9, 4, b, RED)

    table = {
        57600: new, 57601: open_, 57603: save, 57607: printer, 32795: dimension, 32935: info,
        32881: elements, 32882: accessories, 32883: dims,
        32884: lambda c: cube(c, 'front'), 32886: lambda c: cube(c, 'back'), 32885: lambda c: cube(c, 'left'),
        32889: lambda c: cube(c, 'right'), 32887: lambda c: cube(c, 'top'), 32888: lambda c: cube(c, 'bottom'),
        32890: lambda c: cube(c, 'tri'), 32897: prev_, 32898: next_,
        32893: lambda c: magnifier(c, 'w'), 32894: lambda c: magnifier(c, 'e'), 32895: lambda c: magnifier(c, '+'),
        32896: lambda c: magnifier(c, '-'), 32899: maxvp, 32902: zoommode, 32906: orbit, 32904: pan,
        32905: panzoom, 32970: rotate, 32971: move, 32972: connections, 32993: snap, 32999: pipe,
        33050: lambda c: c.text(2, 4, '2', RED) or c.text(9, 4, '', RED) or conv(c, '3', '2'),
        33049: lambda c: conv(c, '2', '3'),
    }
    return table


STRIP = [57600, 57601, 57603, 57607, 32795, 32935, 32881, 32882, 32883, 32884, 32886, 32885, 32889, 32887,
         32888, 32890, 32897, 32898, 32893, 32894, 32895, 32896, 32899, 32902, 32906, 32904, 32905, 32970,
         32971, 32972, 32993, 32999, 33050, 33049]


def main():
    table = glyphs()
    strip = Canvas(16 * len(STRIP), 16)
    for i, cmd in enumerate(STRIP):
        strip.blit(icon(table[cmd]), i * 16, 0)
    strip.png('Data/Images/Toolbar.png')

    # Tab pictures of groups (by module), sub-projects and the project panel.
    tabs = {
        242: lambda c: (c.circle(8, 8, 4, ORANGE, True), [c.line(8 + int(7 * dx), 8 + int(7 * dy), 8 + int(5 * dx), 8 + int(5 * dy), ORANGE) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (.7, .7), (-.7, -.7), (.7, -.7), (-.7, .7))]),
        274: lambda c: (c.rect(2, 7, 13, 14, GREY), c.line(1, 8, 8, 1, RED), c.line(8, 1, 14, 8, RED)),
        268: lambda c: (c.rect(1, 6, 14, 10, BLUE), [c.set(x, 8, WHITE) for x in range(2, 14, 2)]),
        267: lambda c: (c.rect(6, 1, 10, 14, GREY), c.rect(6, 1, 10, 14, INK, False), c.rect(7, 0, 9, 1, (180, 180, 180))),
        265: lambda c: doc(c),
        234: lambda c: cube(c, 'tri'),
        235: lambda c: (c.rect(2, 2, 13, 13, PAPER), c.rect(2, 2, 13, 13, INK, False), c.line(4, 11, 11, 4, BLUE)),
        273: lambda c: (c.rect(2, 2, 13, 13, PAPER), c.rect(4, 4, 11, 6, ORANGE), c.rect(4, 9, 11, 11, ORANGE)),
        270: lambda c: (c.rect(2, 2, 13, 13, (210, 230, 250)), c.rect(2, 2, 13, 13, INK, False)),
        249: lambda c: [c.rect(3, y, 12, y + 2, BLUE) for y in (2, 7, 12)],
        254: lambda c: (c.line(3, 2, 3, 13, INK), c.line(3, 6, 7, 6, INK), c.line(3, 12, 7, 12, INK), c.rect(8, 4, 13, 8, GREEN), c.rect(8, 10, 13, 14, GREEN), c.rect(1, 1, 5, 3, ORANGE)),
        255: lambda c: (c.line(3, 2, 3, 13, GREY), c.line(3, 7, 8, 7, GREY), c.line(3, 12, 8, 12, GREY), c.rect(9, 5, 13, 9, BLUE), c.rect(9, 10, 13, 14, BLUE)),
    }
    for number, draw in tabs.items():
        icon(draw).png('Data/Images/Tab%d.png' % number)

    # Start dialog: the picture and its three buttons (each with its mouse-over picture).
    welcome = Canvas(480, 320, (235, 242, 250))
    for y in range(320):
        shade = 250 - y // 8
        for x in range(300):
            welcome.px[y][x] = (shade - 30, shade - 15, shade)
    welcome.text(24, 40, 'TOVRA', WHITE, 6)
    welcome.rect(24, 100, 260, 104, ORANGE)
    for i in range(5):
        welcome.rect(60 + i * 40, 250 - i * 25, 90 + i * 40, 280, (255, 255, 255))
        welcome.rect(60 + i * 40, 250 - i * 25, 90 + i * 40, 280, INK, False)
    welcome.png('Data/Images/Welcome.png')
    # Pictures without words, so the dialog speaks every language: a new sheet, an opening folder, a
    # door out.
    def new_sheet(b, ink):
        b.rect(66, 6, 95, 41, PAPER)
        b.rect(66, 6, 95, 41, ink, False)
        b.line(88, 6, 95, 13, ink)
        b.rect(100, 20, 115, 23, ink)
        b.rect(106, 14, 109, 29, ink)

    def open_folder(b, ink):
        b.rect(62, 14, 105, 40, (240, 200, 90))
        b.rect(62, 10, 78, 14, (240, 200, 90))
        b.rect(62, 14, 105, 40, ink, False)
        for d in range(3):
            b.line(70 + d, 24, 110 + d, 24, ink)
            b.line(110 + d, 24, 104 + d, 40, ink)

    def exit_door(b, ink):
        b.rect(64, 6, 89, 41, (190, 150, 110))
        b.rect(64, 6, 89, 41, ink, False)
        b.circle(84, 24, 2, ink, True)
        for d in range(3):
            b.line(94, 22 + d, 112, 22 + d, ink)
        b.line(112, 23, 105, 16, ink)
        b.line(112, 23, 105, 30, ink)

    for name, draw in (('New', new_sheet), ('Open', open_folder), ('Close', exit_door)):
        for suffix, back, ink in (('', (235, 242, 250), INK), ('Out', (255, 225, 170), RED)):
            b = Canvas(170, 48, back)
            b.rect(0, 0, 169, 47, INK, False)
            draw(b, ink)
            b.png('Data/Images/Welcome%s%s.png' % (name, suffix))

    # The project wizard's page pictures: the project's sheet, its persons, its building.
    def page_picture(draw, path):
        c = Canvas(96, 96, (235, 242, 250))
        draw(c)
        c.png(path)

    def persons(c):
        for x, colour in ((30, BLUE), (62, GREEN)):
            c.circle(x, 34, 10, colour, True)
            c.rect(x - 14, 48, x + 14, 78, colour)

    page_picture(lambda c: (c.rect(22, 12, 73, 83, PAPER), c.rect(22, 12, 73, 83, INK, False),
                            [c.rect(30, y, 65, y + 2, GREY) for y in (26, 38, 50, 62)]), 'Data/Gui/PrjDlg.png')
    page_picture(persons, 'Data/Gui/PrjRefDlg.png')
    page_picture(lambda c: (c.rect(22, 44, 73, 83, PAPER), c.rect(22, 44, 73, 83, INK, False),
                            [c.line(14, 46 + d, 48, 14 + d, RED) for d in range(3)],
                            [c.line(48, 14 + d, 82, 46 + d, RED) for d in range(3)],
                            c.rect(42, 60, 54, 83, (150, 90, 40))), 'Data/Gui/BuildingDlg.png')

    nopreview = Canvas(128, 128, (245, 245, 245))
    nopreview.rect(0, 0, 127, 127, GREY, False)
    nopreview.line(10, 10, 117, 117, (200, 200, 200))
    nopreview.line(117, 10, 10, 117, (200, 200, 200))
    nopreview.text(49, 56, '?', GREY, 4)
    nopreview.png('Data/Images/NoPreview.png')

    background = Canvas(320, 200)
    for y in range(200):
        for x in range(320):
            background.px[y][x] = (90 + y // 6, 110 + y // 5, 140 + x // 8)
    background.png('Data/Images/backgroundImage.png')

    # Tree icons (32 x 32 BMP, magenta transparent).
    def big(draw):
        c = Canvas(32, 32)
        draw(c)
        return c
    big(lambda c: (c.rect(6, 4, 25, 27, (230, 230, 230)), c.rect(6, 4, 25, 27, GREY, False), c.text(11, 12, '?', GREY, 2))).bmp('Data/Icons/NoIcon.bmp')
    big(lambda c: (c.rect(4, 10, 27, 26, (240, 200, 90)), c.rect(4, 7, 13, 10, (240, 200, 90)), c.rect(4, 10, 27, 26, INK, False))).bmp('Data/Icons/group.bmp')
    big(lambda c: (c.rect(8, 8, 23, 23, (200, 210, 230)), c.rect(8, 8, 23, 23, INK, False), c.line(8, 8, 14, 2, INK), c.line(23, 8, 29, 2, INK), c.line(14, 2, 29, 2, INK), c.line(29, 2, 29, 17, INK), c.line(23, 23, 29, 17, INK))).bmp('Data/Icons/type.bmp')
    big(lambda c: (c.rect(8, 15, 23, 28, PAPER), c.rect(8, 15, 23, 28, INK, False), c.line(4, 16, 16, 4, RED), c.line(16, 4, 28, 16, RED), c.rect(14, 21, 18, 28, (150, 90, 40)))).bmp('Data/Icons/home.bmp')
    big(lambda c: (c.rect(3, 9, 28, 26, (240, 200, 90)), c.rect(3, 6, 12, 9, (240, 200, 90)), c.rect(3, 9, 28, 26, INK, False))).bmp('Data/DocModels/folder.bmp')

    # The icons the sample catalogue's trees name (one pictogram per kind of item).
    def pipe(c, x0, y0, x1, y1, colour=(150, 150, 160), w=4):
        for d in range(-w // 2, w // 2 + 1):
            if abs(x1 - x0) >= abs(y1 - y0):
                c.line(x0, y0 + d, x1, y1 + d, colour)
            else:
                c.line(x0 + d, y0, x1 + d, y1, colour)

    def drop(c, colour):
        c.circle(16, 20, 8, colour, True)
        for y in range(4, 14):
            half = (y - 4) // 2
            c.line(16 - half, y, 16 + half, y, colour)

    catalogue = {
        'caldaia.bmp': lambda c: (c.rect(7, 5, 24, 28, WHITE), c.rect(7, 5, 24, 28, INK, False), c.circle(15, 19, 4, ORANGE, True), c.line(15, 12, 15, 15, RED)),
        'camino.bmp': lambda c: (c.rect(11, 2, 20, 29, GREY), c.rect(11, 2, 20, 29, INK, False)),
        'camino_coax.bmp': lambda c: (c.rect(10, 2, 21, 29, GREY), c.rect(10, 2, 21, 29, INK, False), c.rect(14, 2, 17, 29, (200, 200, 200))),
        'canale.bmp': lambda c: (c.rect(2, 12, 29, 19, GREY), c.rect(2, 12, 29, 19, INK, False)),
        'canale_coax.bmp': lambda c: (c.rect(2, 11, 29, 20, GREY), c.rect(2, 11, 29, 20, INK, False), c.rect(2, 14, 29, 17, (200, 200, 200))),
        'collettore.bmp': lambda c: (c.rect(2, 8, 29, 13, GREY), [c.rect(x, 14, x + 3, 26, GREY) for x in (6, 14, 22)]),
        'terminale.bmp': lambda c: (c.rect(12, 10, 19, 29, GREY), c.rect(7, 4, 24, 9, INK)),
        'base.bmp': lambda c: (c.rect(3, 20, 28, 28, (160, 120, 80)), c.rect(3, 20, 28, 28, INK, False), c.rect(12, 4, 19, 19, GREY)),
        'solare.bmp': lambda c: (c.circle(16, 16, 6, ORANGE, True), [c.line(16 + int(14 * dx), 16 + int(14 * dy), 16 + int(9 * dx), 16 + int(9 * dy), ORANGE) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (.7, .7), (-.7, -.7), (.7, -.7), (-.7, .7))]),
        'accumulo.bmp': lambda c: (c.rect(9, 6, 22, 27, (220, 80, 60)), c.circle(15, 6, 6, (220, 80, 60), True), c.rect(9, 6, 22, 27, INK, False)),
        'pompa.bmp': lambda c: (c.circle(16, 16, 10, BLUE), c.line(12, 10, 22, 16, BLUE), c.line(12, 22, 22, 16, BLUE), c.line(12, 10, 12, 22, BLUE)),
        'tubo.bmp': lambda c: pipe(c, 4, 26, 27, 5),
        'pdc.bmp': lambda c: (c.rect(4, 6, 27, 26, WHITE), c.rect(4, 6, 27, 26, INK, False), c.circle(16, 16, 7, BLUE), c.line(9, 16, 23, 16, BLUE), c.line(16, 9, 16, 23, BLUE)),
        'edificio.bmp': lambda c: (c.rect(7, 14, 24, 28, PAPER), c.rect(7, 14, 24, 28, INK, False), c.line(4, 15, 16, 4, RED), c.line(16, 4, 27, 15, RED), c.rect(14, 20, 18, 28, (150, 90, 40))),
        'cavedio.bmp': lambda c: (c.rect(8, 2, 23, 29, INK, False), [c.line(8, y, 23, y - 8, GREY) for y in range(10, 30, 5)]),
        'acs.bmp': lambda c: drop(c, RED),
        'combustibile.bmp': lambda c: (drop(c, (60, 60, 60)), c.circle(16, 21, 3, ORANGE, True)),
        'liquido.bmp': lambda c: drop(c, BLUE),
        'dimension.bmp': lambda c: (c.line(3, 16, 28, 16, INK), c.line(3, 10, 3, 22, INK), c.line(28, 10, 28, 22, INK), c.line(3, 16, 8, 12, INK), c.line(3, 16, 8, 20, INK), c.line(28, 16, 23, 12, INK), c.line(28, 16, 23, 20, INK)),
        'locale.bmp': lambda c: (c.rect(4, 4, 27, 27, INK, False), c.rect(5, 5, 26, 26, PAPER), c.rect(18, 14, 23, 27, (150, 90, 40))),
        'pannelli.bmp': lambda c: [c.rect(x, y, x + 10, y + 10, BLUE) for x in (4, 17) for y in (4, 17)],
        'piscina.bmp': lambda c: (c.rect(3, 8, 28, 25, (120, 180, 240)), [c.line(5, y, 26, y, WHITE) for y in (13, 19)]),
        'radiatori.bmp': lambda c: [c.rect(x, 6, x + 3, 26, (200, 200, 200)) for x in (5, 10, 15, 20, 25)],
        'curva.bmp': lambda c: (pipe(c, 8, 4, 8, 20), pipe(c, 8, 22, 27, 22), c.circle(10, 20, 3, (150, 150, 160), True)),
        'lineare.bmp': lambda c: pipe(c, 16, 2, 16, 29, w=8),
        'parete_dw.bmp': lambda c: (c.rect(6, 2, 11, 29, (190, 150, 110)), c.rect(20, 2, 25, 29, (190, 150, 110))),
        'parete_sw.bmp': lambda c: c.rect(13, 2, 18, 29, (190, 150, 110)),
        'regolabile.bmp': lambda c: (pipe(c, 16, 2, 16, 16, w=8), pipe(c, 16, 15, 16, 29, w=6), c.line(10, 16, 22, 16, RED)),
        'riduzione.bmp': lambda c: [c.line(16 - (12 - (y - 4) // 3), y, 16 + (12 - (y - 4) // 3), y, (150, 150, 160)) for y in range(4, 28)],
        'tee.bmp': lambda c: (pipe(c, 16, 2, 16, 29, w=8), pipe(c, 16, 16, 29, 16, w=6)),
    }
    for name, draw in catalogue.items():
        big(draw).bmp('Data/Icons/' + name)

    # The preview of the document model.
    preview = Canvas(128, 128, (250, 250, 250))
    preview.rect(0, 0, 127, 127, GREY, False)
    preview.rect(20, 70, 50, 110, (200, 60, 50))
    preview.rect(20, 70, 50, 110, INK, False)
    preview.rect(30, 50, 40, 70, GREY)
    preview.rect(40, 20, 90, 30, GREY)
    preview.rect(80, 10, 100, 118, (150, 150, 160))
    preview.rect(80, 10, 100, 118, INK, False)
    preview.png('Data/DocModels/Camini/Impianto fumario.png')

    # The previews of the other disciplines' document models.
    def model_preview(draw, path):
        c = Canvas(128, 128, (250, 250, 250))
        c.rect(0, 0, 127, 127, GREY, False)
        draw(c)
        c.png(path)

    def solar(c):
        for x in (12, 44):
            c.rect(x, 20, x + 28, 60, (60, 80, 140))
            c.rect(x, 20, x + 28, 60, INK, False)
        c.rect(86, 56, 112, 116, (220, 80, 60))
        c.rect(86, 56, 112, 116, INK, False)
        c.rect(26, 60, 29, 90, GREY)
        c.rect(26, 88, 86, 91, GREY)
        c.circle(100, 20, 10, ORANGE, True)

    def duct(c):
        c.rect(8, 50, 119, 70, (220, 200, 120))
        c.rect(8, 50, 119, 70, INK, False)
        for x in range(16, 116, 10):
            c.line(x, 72, x - 4, 84, BLUE)
        c.rect(8, 90, 119, 120, (230, 236, 244))
        c.rect(8, 90, 119, 120, INK, False)

    def equation(c):
        c.rect(14, 60, 60, 110, PAPER)
        c.rect(14, 60, 60, 110, INK, False)
        c.line(8, 62, 37, 34, RED)
        c.line(37, 34, 66, 62, RED)
        c.text(74, 44, 'X+Y', INK, 2)
        c.text(74, 70, '=Z', INK, 2)

    def simulation(c):
        for x in (14, 68):
            c.rect(x, 40, x + 46, 100, (230, 236, 244))
            c.rect(x, 40, x + 46, 100, INK, False)
        c.line(14, 30, 114, 30, GREY)
        for k in range(0, 100, 4):
            c.set(14 + k, 30 - int(12 * (1 - k / 100.0)), RED)

    model_preview(solar, 'Data/DocModels/Solare/Impianto solare.png')
    model_preview(duct, 'Data/DocModels/Diffusione aria/Canale microforato.png')
    model_preview(equation, 'Data/DocModels/Impianti/Impianto a equazioni.png')
    model_preview(simulation, 'Data/DocModels/Simulazioni/Simulazione di locali.png')

    # The simulation with its plant beside it: the room, and the radiator that heats it.
    def simulation_with_plant(c):
        c.rect(10, 40, 70, 110, (230, 236, 244))
        c.rect(10, 40, 70, 110, INK, False)
        for x in range(84, 116, 7):
            c.rect(x, 70, x + 4, 108, (200, 200, 200))
            c.rect(x, 70, x + 4, 108, INK, False)
        c.rect(80, 108, 120, 111, RED)
        c.line(14, 30, 114, 30, GREY)
        for k in range(0, 100, 4):
            c.set(14 + k, 22, RED)

    model_preview(simulation_with_plant, 'Data/DocModels/Simulazioni/Simulazione con impianto.png')

    # The calculation wizard's page pictures of the chimney kinds drawn here (the others ship as
    # they are): the module on the ground with its side inlet.
    def chimney_page(coaxial, top, shaft, path):
        c = Canvas(180, 240, WHITE)
        c.rect(0, 220, 179, 239, (110, 160, 80))
        if shaft:
            c.rect(52, 10, 128, 219, (200, 190, 170))
            c.rect(52, 10, 128, 219, INK, False)
            c.rect(64, 10, 116, 219, WHITE)
        c.rect(72, 20, 108, 219, (190, 195, 210))
        c.rect(72, 20, 108, 219, INK, False)
        if coaxial:
            c.rect(82, 20, 98, 219, (225, 228, 235))
            c.rect(82, 20, 98, 219, INK, False)
        for y in (60, 110, 160, 210):
            c.line(72, y, 108, y, INK)
        c.rect(20, 150, 72, 164, (190, 195, 210))
        c.rect(20, 150, 72, 164, INK, False)
        if top:
            c.rect(66, 8, 114, 20, (70, 70, 80))
        c.png(path)

    chimney_page(False, False, False, 'Data/Gui/DlgObjType/Chimney.png')
    chimney_page(True, False, False, 'Data/Gui/DlgObjType/ChimneyCoax.png')
    chimney_page(True, True, False, 'Data/Gui/DlgObjType/ChimneyTermCoax.png')
    chimney_page(False, False, True, 'Data/Gui/DlgObjType/Shaft.png')

    # The pages of the heated building, of the room with its plant and of the plant's radiator.
    def house(c):
        c.rect(0, 220, 179, 239, (110, 160, 80))
        c.rect(30, 110, 150, 219, (225, 200, 165))
        c.rect(30, 110, 150, 219, INK, False)
        for d in range(3):
            c.line(20, 112 + d, 90, 50 + d, (180, 60, 45))
            c.line(90, 50 + d, 160, 112 + d, (180, 60, 45))
        c.rect(78, 170, 102, 219, (120, 80, 50))

    def radiator(c, x0, y0):
        for x in range(x0, x0 + 60, 10):
            c.rect(x, y0, x + 6, y0 + 50, (200, 200, 200))
            c.rect(x, y0, x + 6, y0 + 50, INK, False)
        c.rect(x0 - 4, y0 + 44, x0 + 60, y0 + 47, RED)

    def heat_waves(c, x0, y0):
        for k in range(3):
            for y in range(y0, y0 + 30):
                c.set(x0 + k * 14 + (2 if (y // 5) % 2 else 0), y, RED)

    def heated_building_page(c):
        house(c)
        for x in (45, 115):
            c.rect(x, 130, x + 22, 152, (170, 210, 240))
            c.rect(x, 130, x + 22, 152, INK, False)
        heat_waves(c, 80, 8)

    def room_page(c):
        c.rect(15, 40, 165, 219, (230, 236, 244))
        c.rect(15, 40, 165, 219, INK, False)
        c.rect(120, 140, 145, 219, (150, 90, 40))
        radiator(c, 30, 160)
        heat_waves(c, 40, 115)

    def radiator_page(c):
        radiator(c, 60, 110)
        heat_waves(c, 70, 60)
        c.rect(40, 165, 140, 168, GREY)

    for draw, name in ((heated_building_page, 'Building_heating'), (room_page, 'SimRoomPlant'),
                       (radiator_page, 'PlantHeater')):
        c = Canvas(180, 240, WHITE)
        draw(c)
        c.png('Data/Gui/DlgObjType/%s.png' % name)


if __name__ == '__main__':
    main()
