"""Compares two PNG snapshots of the editor pixel for pixel.

    compare_pngs.py OLD.png NEW.png

Prints what it found; exit status 1 on a difference. Reads the 8-bit, non-interlaced RGB or RGBA
files the snapshot tool writes, with the standard library.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and interlace == 0 and colour in (2, 6), path
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def main():
    old, new = read_png(sys.argv[1]), read_png(sys.argv[2])
    width, height, channels = old[:3]
    if old[:3] != new[:3]:
        print('different sizes: %dx%d and %dx%d' % (width, height, new[0], new[1]))
        return 1
    if old[3] == new[3]:
        print('identical (%d pixels)' % (width * height))
        return 0
    differing = sum(old_row[x * channels:(x + 1) * channels] != new_row[x * channels:(x + 1) * channels]
                    for old_row, new_row in zip(old[3], new[3]) for x in range(width))
    print('%d of %d pixels differ' % (differing, width * height))
    return 1


if __name__ == '__main__':
    sys.exit(main())
