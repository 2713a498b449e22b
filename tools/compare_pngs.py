"""Compares two PNG snapshots of the editor pixel for pixel.

    compare_pngs.py OLD.png NEW.png [OLD_OTHER.png]... [--leave-out X,Y,W,H]...

With further snapshots of the old build, the 48 x 48 tiles in which any of them differs from OLD
(moving parts) are left out of the comparison, and so is every rectangle given with --leave-out
(parts known to move whose pixels may stay alike over the snapshots taken, as a turning reel's).
Prints what it found; exit status 1 on a difference. Reads the 8-bit, non-interlaced RGB or RGBA
files the snapshot tool writes, with the standard library.
"""
import struct
import sys
import zlib

TILE = 48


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


def pixel_list(image):
    width, height, channels, rows = image
    return [row[x * channels:(x + 1) * channels] for row in rows for x in range(width)]


def main():
    arguments = sys.argv[1:]
    left_out = []
    while '--leave-out' in arguments:
        at = arguments.index('--leave-out')
        left_out.append([int(v) for v in arguments[at + 1].split(',')])
        del arguments[at:at + 2]
    old, new = read_png(arguments[0]), read_png(arguments[1])
    if old[:3] != new[:3]:
        print('different sizes: %dx%d and %dx%d' % (old[0], old[1], new[0], new[1]))
        return 1
    if len(arguments) < 3 and not left_out:
        if old[3] == new[3]:
            print('identical (%d pixels)' % (old[0] * old[1]))
            return 0
        differing = sum(a != b for a, b in zip(pixel_list(old), pixel_list(new)))
        print('%d of %d pixels differ' % (differing, old[0] * old[1]))
        return 1
    old_pixels = pixel_list(old)
    width, height = old[0], old[1]
    tiles_across = (width + TILE - 1) // TILE
    moving_tiles = set()
    for other in arguments[2:]:
        for i, (a, b) in enumerate(zip(old_pixels, pixel_list(read_png(other)))):
            if a != b:
                moving_tiles.add((i // width) // TILE * tiles_across + (i % width) // TILE)
    moving = [((i // width) // TILE * tiles_across + (i % width) // TILE) in moving_tiles for i in range(width * height)]
    for x0, y0, w, h in left_out:
        for y in range(max(0, y0), min(height, y0 + h)):
            for x in range(max(0, x0), min(width, x0 + w)):
                moving[y * width + x] = True
    differing = sum(1 for a, b, m in zip(old_pixels, pixel_list(new), moving) if not m and a != b)
    compared = len(moving) - sum(moving)
    print('%s outside the %d pixels that move: %d of %d compared pixels differ'
          % ('identical' if differing == 0 else 'DIFFERENT', sum(moving), differing, compared))
    return 0 if differing == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
