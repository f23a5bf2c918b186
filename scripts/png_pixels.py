"""The pixels of a PNG image as a browser's screenshot gives it (8 bits a channel, grey, RGB or
RGBA, not interlaced), for the web page's checks to read what the screen shows."""
import struct
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # by colour type: grey, RGB, grey and alpha, RGBA


class PngError(Exception):
    pass


def _unfilter(kind, line, previous, step):
    if kind == 0:
        return line
    out = bytearray(line)
    for i in range(len(out)):
        left = out[i - step] if i >= step else 0
        up = previous[i]
        if kind == 1:
            out[i] = (out[i] + left) & 0xFF
        elif kind == 2:
            out[i] = (out[i] + up) & 0xFF
        elif kind == 3:
            out[i] = (out[i] + ((left + up) >> 1)) & 0xFF
        elif kind == 4:
            corner = previous[i - step] if i >= step else 0
            guess = left + up - corner
            pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
            nearest = left if pa <= pb and pa <= pc else up if pb <= pc else corner
            out[i] = (out[i] + nearest) & 0xFF
        else:
            raise PngError(f'unknown filter {kind}')
    return bytes(out)


def read_png(data):
    """(width, height, rows): each row a list of (r, g, b) tuples, top row first."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise PngError('not a PNG image')
    at, header, compressed = 8, None, bytearray()
    while at + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            compressed += body
        elif kind == b'IEND':
            break
    if header is None:
        raise PngError('no image header')
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise PngError(f'depth {depth}, colour type {colour}, interlace {interlace}: not read here')
    step = CHANNELS[colour]
    raw = zlib.decompress(bytes(compressed))
    stride = width * step
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = _unfilter(raw[start], raw[start + 1:start + 1 + stride], previous, step)
        previous = line
        if step >= 3:
            rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        else:
            rows.append([(line[x * step],) * 3 for x in range(width)])
    return width, height, rows
