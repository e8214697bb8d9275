#!/usr/bin/env python3
"""Seeds the fuzz corpora from the tests' inputs: the texts the tests feed each parser, the
definition, settings and schema files, and small bitmaps of the forms the tests build."""
import os
import re
import struct
import sys

top, corpus = sys.argv[1], sys.argv[2]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def literals(*paths):
    """The string literals of C++ files, escapes read as C++ reads them."""
    out = []
    for p in paths:
        with open(os.path.join(top, p), encoding='utf-8') as f:
            for m in LITERAL.finditer(f.read()):
                raw = m.group(1)
                try:
                    out.append(unescape(raw))
                except (ValueError, UnicodeError):
                    out.append(raw.encode('utf-8'))
    return [s for s in out if s]


def unescape(raw):
    b = bytearray()
    i = 0
    while i < len(raw):
        c = raw[i]
        if c == '\\' and i + 1 < len(raw):
            n = raw[i + 1]
            simple = {'n': b'\n', 'r': b'\r', 't': b'\t', '\\': b'\\', '"': b'"', "'": b"'", '0': b'\0'}
            if n == 'x':
                j = i + 2
                while j < len(raw) and raw[j] in '0123456789abcdefABCDEF':
                    j += 1
                b.append(int(raw[i + 2:j], 16) & 0xFF)
                i = j
                continue
            if n in ('u', 'U'):
                width = 4 if n == 'u' else 8
                b += chr(int(raw[i + 2:i + 2 + width], 16)).encode('utf-8', 'surrogatepass')
                i += 2 + width
                continue
            b += simple.get(n, n.encode('utf-8'))
            i += 2
            continue
        b += c.encode('utf-8')
        i += 1
    return bytes(b)


def files(pattern_dir, ext):
    d = os.path.join(top, pattern_dir)
    return [open(os.path.join(d, f), 'rb').read() for f in sorted(os.listdir(d)) if f.endswith(ext)]


def bmp(width=10, height=10, planes=1, bits=24, compression=0, header=40, offset=54, cut=0):
    row = (width * 3 + 3) // 4 * 4
    pixels = bytes((i * 7) & 0xFF for i in range(max(0, row * abs(height) - cut)))
    head = b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', header, width, height, planes, bits, compression, 0, 0, 0, 0, 0)
    return head + info + pixels


def write(target, seeds):
    d = os.path.join(corpus, target)
    os.makedirs(d, exist_ok=True)
    # Inputs that once failed, kept beside the targets (each also a case in the tests).
    kept = os.path.join(top, 'fuzz', 'regressions', target)
    if os.path.isdir(kept):
        seeds = seeds + [open(os.path.join(kept, f), 'rb').read() for f in sorted(os.listdir(kept))]
    for i, s in enumerate(seeds):
        with open(os.path.join(d, 'seed-%04d' % i), 'wb') as f:
            f.write(s)


schema = [s.strip().encode('utf-8') for p in ('resources/schema.sql', 'resources/schema-access.sql', 'resources/seed.sql')
          if os.path.exists(os.path.join(top, p))
          for s in open(os.path.join(top, p), encoding='utf-8').read().split(';') if s.strip()]
decimals = literals('tests/runtime/decimal_test.cpp')
write('decimal', decimals + [a + b'\n' + b for a in decimals[:12] for b in decimals[:12]])
write('expression', literals('tests/runtime/datawindow/dwexpression_test.cpp', 'tests/runtime/datawindow/datawindow_test.cpp'))
definitions = files('resources/dw', '.dw') + files('tests/runtime/datawindow', '.dw')
write('definition', definitions + literals('tests/runtime/datawindow/datawindow_test.cpp'))
write('modify', literals('tests/runtime/datawindow/datawindow_test.cpp', 'tests/runtime/datawindow/dwcontrol_test.cpp'))
ini = [open(os.path.join(top, 'resources/daru.ini'), 'rb').read()] + literals('tests/runtime/profile_test.cpp')
write('ini', ini + [i + b'\nSHOW|LsCycle|3' for i in ini[:4]])
write('accesssql', schema + literals('tests/runtime/accesssql_test.cpp', 'tests/runtime/transaction_test.cpp'))
write('codepage', [bytes([k]) + s for k in range(10)
                   for s in literals('tests/runtime/codepage_test.cpp', 'tests/export/xlsbase/sst_test.cpp')[:40]])
write('xls_text', literals('tests/export/biff8/worksheet_cells_test.cpp', 'tests/export/biff8/workbook_file_test.cpp'))
write('xls_bitmap', [b'\0\0\x20\x20' + b for b in (
    bmp(), bmp(width=1, height=1), bmp(width=300, height=2), bmp(height=-10), bmp(bits=8), bmp(header=12),
    bmp(compression=1), bmp(offset=60), bmp(cut=5), bmp(planes=2))])
