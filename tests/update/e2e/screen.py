"""Reads what a window shows from an `xwd -silent` dump on standard input.

  screen.py title                   the first title of the window's menu bar, once drawn:
                                    prints "X Y BOTTOM" (its centre, the bar's lower edge);
                                    exits with 1 while there is no bar with a title to see
  screen.py digest X0 Y0 X1 Y1      a digest of the pixels in that rectangle

The menu bar is the strip at the top whose colour reaches across the whole window; its titles
are the runs of columns inside it that differ from that colour.
"""
import hashlib
import struct
import sys

# A pixel this far from the bar's colour (in any channel) is drawn text.
INK = 64
# Columns closer than this belong to one title.
LETTER_GAP = 6


class Dump:
    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        header_size, depth, width, height = header[0], header[3], header[4], header[5]
        self.lsb_first = header[7] == 0
        bits_per_pixel, self.bytes_per_line, colours = header[11], header[12], header[19]
        if bits_per_pixel != 32 or depth < 24:
            raise SystemExit("screen.py: a 24-bit screen is needed, not %d bits" % depth)
        self.width, self.height = width, height
        self.pixels = data[header_size + 12 * colours:]

    def at(self, x, y):
        offset = y * self.bytes_per_line + 4 * x
        b0, b1, b2, b3 = self.pixels[offset:offset + 4]
        return (b2, b1, b0) if self.lsb_first else (b1, b2, b3)

    def region(self, x0, y0, x1, y1):
        x0, x1 = max(0, x0), min(self.width, x1)
        rows = (self.pixels[y * self.bytes_per_line + 4 * x0:y * self.bytes_per_line + 4 * x1]
                for y in range(max(0, y0), min(self.height, y1)))
        return b"".join(rows)


def far(a, b):
    return max(abs(p - q) for p, q in zip(a, b)) > INK


def title(dump):
    bar = dump.at(dump.width - 1, 0)
    bottom = next((y for y in range(1, dump.height // 4)
                   if dump.at(dump.width - 1, y) != bar), None)
    if bottom is None:
        return None
    inked = [any(far(dump.at(x, y), bar) for y in range(bottom)) for x in range(dump.width)]
    start = end = None
    for x, ink in enumerate(inked):
        if not ink:
            continue
        if start is not None and x - end > LETTER_GAP:
            break
        if start is None:
            start = x
        end = x
    if start is None or end - start < 8:
        return None
    return (start + end) // 2, bottom // 2, bottom


def main():
    dump = Dump(sys.stdin.buffer.read())
    if sys.argv[1:2] == ["title"]:
        found = title(dump)
        if not found:
            sys.exit(1)
        print("%d %d %d" % found)
    elif sys.argv[1:2] == ["digest"] and len(sys.argv) == 6:
        x0, y0, x1, y1 = map(int, sys.argv[2:])
        print(hashlib.sha1(dump.region(x0, y0, x1, y1)).hexdigest())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
