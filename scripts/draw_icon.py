#!/usr/bin/python3
"""Draws Plasma's icon, once, for every place it is shown: four streams of the effect's colours
(blue, green, red, white) falling on black, each brightest at the top where it is poured and
fading as it falls, as far down as it has come; a grid of 16 x 16 square cells, which every
size below shows whole (each cell 1, 2, 3 or 16 pixels).

Usage: draw_icon.py            writes the files below
       draw_icon.py --check    fails unless they hold what it would write, and the SVG, drawn by
                               rsvg-convert, shows each PNG's pixels (the test suite runs this)

  packaging/plasma.svg                       the desktop's icon, and the web page's
  packaging/icons/NxN/plasma.png             16, 32, 48 and 256 pixels, installed beside it
  resources/plasma.ico                       the Windows executable's icon (16, 32, 48, 256)
  winlayer/drivers/x11/window_icon_pixels.h  the cells, for the X11 driver's _NET_WM_ICON
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
GRID = 16
PNG_SIZES = (16, 32, 48, 256)

BLACK = (0, 0, 0)
# The effect's seed colours, and for each stream the column of its middle and how many rows it
# has fallen.
STREAMS = (((0, 0, 255), 2, 16), ((0, 255, 0), 6, 11), ((255, 0, 0), 10, 14), ((255, 255, 255), 14, 8))
# A stream's brightness across it, by column from its middle: colour smears to the right as it
# flows.
ACROSS = {-1: 0.35, 0: 1.0, 1: 0.6}


def cells():
    """The grid: rows top first, each cell (red, green, blue)."""
    grid = [[BLACK] * GRID for _ in range(GRID)]
    for colour, middle, fallen in STREAMS:
        for y in range(fallen):
            down = (1 - y / fallen) ** 0.9
            for dx, across in ACROSS.items():
                x = middle + dx
                lit = tuple(round(c * down * across) for c in colour)
                grid[y][x] = tuple(max(a, b) for a, b in zip(grid[y][x], lit))
    return grid


def scaled(grid, size):
    """Rows of (r, g, b) at `size` x `size`, each cell a square of pixels."""
    cell = size // GRID
    return [[grid[y // cell][x // cell] for x in range(size)] for y in range(size)]


def png(rows):
    """An 8-bit RGBA PNG of opaque rows."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(v for pixel in row for v in pixel + (255,)) for row in rows)
    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


def png_pixels(data):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG, as rsvg-convert writes."""
    width = height = channels = 0
    idat = b''
    offset = 8
    while offset < len(data):
        (length,) = struct.unpack_from('>I', data, offset)
        kind, body = data[offset + 4:offset + 8], data[offset + 8:offset + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour_type = struct.unpack_from('>IIBB', body)
            if depth != 8 or colour_type not in (2, 6) or body[12] != 0:
                raise ValueError('not an 8-bit, non-interlaced RGB or RGBA PNG')
            channels = 4 if colour_type == 6 else 3
        elif kind == b'IDAT':
            idat += body
        offset += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) + ((line[x * channels + 3],) if channels == 4 else (255,))
                     for x in range(width)])
        previous = line
    return width, height, rows


def svg(grid):
    """The grid as squares on a black square, a run of one colour along a row as one rectangle."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Plasma's icon, drawn by scripts/draw_icon.py, which writes every copy of it: streams of",
             "     the effect's colours falling on black, on a grid of 16 x 16 cells. -->",
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16"'
             ' shape-rendering="crispEdges">',
             '  <rect width="16" height="16" fill="#000000"/>']
    for y, row in enumerate(grid):
        x = 0
        while x < GRID:
            run = 1
            while x + run < GRID and row[x + run] == row[x]:
                run += 1
            if row[x] != BLACK:
                lines.append('  <rect x="%d" y="%d" width="%d" height="1" fill="#%02X%02X%02X"/>' % ((x, y, run) + row[x]))
            x += run
    lines.append('</svg>')
    return ('\n'.join(lines) + '\n').encode()


def ico(grid):
    """An icon file: 16, 32 and 48 pixels as 32-bit bitmaps (with their all-opaque mask), which
    every Windows reads, and 256 as a PNG, which Windows reads from Vista on."""
    images = []
    for size in (16, 32, 48):
        rows = scaled(grid, size)
        colours = b''.join(bytes((b, g, r, 255)) for row in reversed(rows) for r, g, b in row)
        mask = bytes(((size + 31) // 32) * 4 * size)
        header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, len(colours) + len(mask), 0, 0, 0, 0)
        images.append((size, header + colours + mask))
    images.append((256, png(scaled(grid, 256))))
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b''
    for size, data in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b''.join(data for _, data in images)


def header(grid):
    """The cells as 0xAARRGGBB words, for the X11 driver."""
    lines = ['// Generated by scripts/draw_icon.py, which draws the icon once for every place it is shown;',
             '// do not edit. The icon\'s cells, rows top first, as 0xAARRGGBB words.',
             '#pragma once', '', '#include <cstdint>', '', 'namespace winlayer {', '',
             'inline constexpr int kIconCells = %d;' % GRID,
             'inline constexpr std::uint32_t kIconPixels[kIconCells * kIconCells] = {']
    for row in grid:
        lines.append('    ' + ' '.join('0xFF%02X%02X%02X,' % cell for cell in row))
    lines += ['};', '', '}  // namespace winlayer']
    return ('\n'.join(lines) + '\n').encode()


def files():
    """{path under the repository: bytes} of every copy of the icon."""
    grid = cells()
    drawn = {'packaging/plasma.svg': svg(grid), 'resources/plasma.ico': ico(grid),
             'winlayer/drivers/x11/window_icon_pixels.h': header(grid)}
    for size in PNG_SIZES:
        drawn['packaging/icons/%dx%d/plasma.png' % (size, size)] = png(scaled(grid, size))
    return drawn


def check(drawn):
    """Problems with the files in the repository, one line each."""
    problems = []
    for path, data in sorted(drawn.items()):
        try:
            with open(os.path.join(ROOT, path), 'rb') as existing:
                if existing.read() != data:
                    problems.append('%s is not what draw_icon.py draws: run it again' % path)
        except OSError as error:
            problems.append('%s: %s' % (path, error.strerror))
    with tempfile.TemporaryDirectory() as work:
        for size in PNG_SIZES:
            out = os.path.join(work, '%d.png' % size)
            subprocess.run(['rsvg-convert', '-w', str(size), '-h', str(size), '-o', out,
                            os.path.join(ROOT, 'packaging/plasma.svg')], check=True)
            with open(out, 'rb') as rendered:
                _, _, rows = png_pixels(rendered.read())
            expected = [[pixel + (255,) for pixel in row] for row in scaled(cells(), size)]
            wrong = sum(a != b for got, want in zip(rows, expected) for a, b in zip(got, want))
            if len(rows) != size or wrong:
                problems.append('packaging/plasma.svg drawn at %d pixels: %d pixels differ from the icon' % (size, wrong))
    return problems


def main(arguments):
    drawn = files()
    if arguments == ['--check']:
        problems = check(drawn)
        for problem in problems:
            print('FAILED: ' + problem)
        print('icon: %d files checked, %d problems' % (len(drawn), len(problems)))
        return 1 if problems else 0
    if arguments:
        sys.exit(__doc__)
    for path, data in drawn.items():
        os.makedirs(os.path.dirname(os.path.join(ROOT, path)), exist_ok=True)
        with open(os.path.join(ROOT, path), 'wb') as out:
            out.write(data)
        print('wrote ' + path)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
