#!/usr/bin/env python3
"""Draws the preview bitmaps of the settings pages as 24-bit BMP files.

The artwork is plain on purpose: sheets, cells, page numbers, bindings,
staples and punch holes, on the transparent colour RGB(0, 128, 128). Run it
in this folder after changing a picture; the BMP files are kept in the tree.
"""
import struct

CLEAR = (0, 128, 128)
WHITE = (255, 255, 255)
PAPER = (250, 250, 246)
EDGE = (96, 96, 96)
LINE = (170, 170, 170)
INK = (30, 30, 30)
ACCENT = (40, 110, 200)
METAL = (150, 150, 160)

DIGITS = {  # 5 x 7 digits
    0: [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    9: [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    3: ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    4: ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    5: ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    6: [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    7: ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    8: [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
}


class Picture:
    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def box(self, left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                self.dot(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        for x in range(left, right):
            self.dot(x, top, colour)
            self.dot(x, bottom - 1, colour)
        for y in range(top, bottom):
            self.dot(left, y, colour)
            self.dot(right - 1, y, colour)

    def digit(self, number, left, top, colour=INK):
        for row, line in enumerate(DIGITS[number]):
            for column, mark in enumerate(line):
                if mark == "#":
                    self.dot(left + column, top + row, colour)

    def save(self, name):
        row_bytes = (self.width * 3 + 3) // 4 * 4
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.pixels[y]:
                row += bytes((b, g, r))
            row += bytes(row_bytes - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(name, "wb") as out:
            out.write(header + info + data)


def sheet(width, height, columns, rows, border):
    picture = Picture(width, height)
    picture.box(0, 0, width, height, PAPER)
    picture.frame(0, 0, width, height, EDGE)
    cell_w, cell_h = (width - 2) / columns, (height - 2) / rows
    for c in range(1, columns):
        x = 1 + round(c * cell_w)
        for y in range(1, height - 1):
            picture.dot(x, y, INK if border else LINE)
    for r in range(1, rows):
        y = 1 + round(r * cell_h)
        for x in range(1, width - 1):
            picture.dot(x, y, INK if border else LINE)
    return picture


# The sheets by N-up and orientation: (columns, rows) and the sheet's size.
PORTRAIT, LANDSCAPE = (42, 58), (58, 42)
SHEETS = {
    30450: (PORTRAIT, 1, 1), 30451: (LANDSCAPE, 2, 1), 30452: (PORTRAIT, 2, 2), 30453: (LANDSCAPE, 4, 2),
    30454: (LANDSCAPE, 1, 1), 30455: (PORTRAIT, 1, 2), 30456: (LANDSCAPE, 2, 2), 30457: (PORTRAIT, 2, 4),
}


def main():
    for ident, (size, columns, rows) in SHEETS.items():
        sheet(size[0], size[1], columns, rows, False).save(f"sheet_{ident}.bmp")
        sheet(size[0], size[1], columns, rows, True).save(f"sheet_{ident + 10}.bmp")
    # Page numbers 1 to 16 (a duplex sheet of eight pages has its back's too).
    for number in range(1, 17):
        digits = [int(d) for d in str(number)]
        picture = Picture(1 + 6 * len(digits), 9)
        picture.box(0, 0, picture.width, 9, WHITE)
        for i, d in enumerate(digits):
            picture.digit(d, 1 + 6 * i, 1)
        picture.save(f"page_{30470 + number}.bmp")

    # The summary's line: a bar with rounded ends.
    bar = Picture(132, 16)
    bar.box(2, 1, 130, 15, (60, 48, 110))
    bar.box(1, 2, 131, 14, (60, 48, 110))
    for x in range(67, 68):
        for y in range(3, 13):
            bar.dot(x, y, (110, 100, 160))
    bar.save("summary_line_30267.bmp")

    # The small pictures beside the controls.
    def icon(name, draw):
        picture = Picture(16, 16)
        draw(picture)
        picture.save(name)

    icon("original_30252.bmp", lambda p: (p.box(3, 1, 13, 15, PAPER), p.frame(3, 1, 13, 15, EDGE), p.box(5, 4, 11, 5, INK)))
    icon("output_30253.bmp", lambda p: (p.box(3, 1, 13, 15, PAPER), p.frame(3, 1, 13, 15, EDGE), p.box(5, 11, 11, 13, ACCENT)))
    icon("portrait_30286.bmp", lambda p: (p.box(4, 1, 12, 15, PAPER), p.frame(4, 1, 12, 15, EDGE), p.digit(1, 5, 4)))
    icon("landscape_30287.bmp", lambda p: (p.box(1, 4, 15, 12, PAPER), p.frame(1, 4, 15, 12, EDGE), p.digit(1, 5, 4)))
    icon("resolution_30259.bmp", lambda p: [p.dot(x, y, INK) for x in range(2, 14, 2) for y in range(2, 14, 2)])
    icon("sent_list_30280.bmp", lambda p: (p.box(3, 1, 13, 15, PAPER), p.frame(3, 1, 13, 15, EDGE),
                                            [p.box(5, y, 11, y + 1, INK) for y in (4, 7, 10)]))
    icon("user_30283.bmp", lambda p: (p.box(6, 2, 10, 6, ACCENT), p.box(4, 8, 12, 14, ACCENT)))
    icon("job_send_30277.bmp", lambda p: (p.box(2, 4, 14, 12, PAPER), p.frame(2, 4, 14, 12, EDGE), p.box(9, 6, 13, 10, ACCENT)))
    icon("job_user_box_30278.bmp", lambda p: (p.frame(2, 3, 14, 13, EDGE), p.box(6, 5, 10, 8, ACCENT)))
    icon("job_shared_box_30279.bmp", lambda p: (p.frame(2, 3, 14, 13, EDGE), p.box(4, 5, 12, 8, METAL)))
    icon("job_cover_30288.bmp", lambda p: (p.box(3, 1, 13, 15, PAPER), p.frame(3, 1, 13, 15, EDGE), p.box(5, 3, 11, 6, ACCENT)))

    # Booklets by binding position, and their pages.
    for ident, vertical in ((30550, True), (30551, False), (30552, True), (30553, False)):
        w, h = (84, 58) if vertical else (58, 84)
        picture = sheet(w, h, 2 if vertical else 1, 1 if vertical else 2, True)
        picture.save(f"booklet_{ident}.bmp")
    for ident, number in zip((30526, 30535, 30537, 30538, 30540, 30533), range(1, 7)):
        picture = Picture(7, 9)
        picture.box(0, 0, 7, 9, WHITE)
        picture.digit(number, 1, 1)
        picture.save(f"booklet_page_{ident}.bmp")

    # Bindings by edge (portrait, then 22 higher in landscape).
    for edge in range(4):
        for turn, (w, h) in ((0, PORTRAIT), (22, LANDSCAPE)):
            picture = Picture(w, h)
            if edge in (0, 3):
                y = 1 if edge == 0 else h - 3
                picture.box(2, y, w - 2, y + 2, ACCENT)
            else:
                x = 1 if edge == 1 else w - 3
                picture.box(x, 2, x + 2, h - 2, ACCENT)
            picture.save(f"binding_{30560 + edge + turn}.bmp")

    # Staples by position, portrait and landscape.
    staples = {1: (30576, 30598), 2: (30580, 30602), 3: (30581, 30603), 4: (30574, 30596), 5: (30578, 30600)}
    spots = {1: [(3, 3)], 2: [(0.8, 3)], 3: [(3, 0.3), (3, 0.7)], 4: [(0.3, 3), (0.7, 3)], 5: [(0.5, 0.5)]}
    for position, idents in staples.items():
        for ident, (w, h) in zip(idents, (PORTRAIT, LANDSCAPE)):
            picture = Picture(w, h)
            for sx, sy in spots[position]:
                x = round(sx * w) if sx < 1 else int(sx)
                y = round(sy * h) if sy < 1 else int(sy)
                picture.box(x, y, x + 5, y + 2, METAL)
            picture.save(f"staple_{ident}.bmp")

    # Punch holes by kind, portrait and 22 higher in landscape.
    punches = {1: 30566, 2: 30569, 3: 30568, 4: 30570, 5: 30573, 6: 30572}
    for kind, ident in punches.items():
        for turn, (w, h) in ((0, PORTRAIT), (22, LANDSCAPE)):
            picture = Picture(w, h)
            holes = kind + 1
            for i in range(holes):
                y = round((i + 1) * h / (holes + 1))
                picture.box(3, y - 1, 6, y + 2, INK)
            picture.save(f"punch_{ident + turn}.bmp")


if __name__ == "__main__":
    main()
