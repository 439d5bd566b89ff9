#!/usr/bin/env python3
"""Writes the CP932 bytes of the core's fixed texts as a C++ table, for builds whose C library
has no CP932 converter (the WebAssembly build). Every string literal with a non-ASCII character
in the given sources (adjacent literals joined too) is converted by the host's iconv.

usage: cp932_texts.py ICONV OUTPUT.cpp SOURCE...
"""
import subprocess
import sys

SIMPLE_ESCAPES = {'n': 10, 'r': 13, 't': 9, '\\': 92, '"': 34, "'": 39, '?': 63, 'a': 7, 'b': 8,
                  'f': 12, 'v': 11}


def literal_bytes(body):
    """The bytes of a narrow string literal's body (UTF-8 source, C++ escapes)."""
    raw = body.encode('utf-8')
    out = bytearray()
    i = 0
    while i < len(raw):
        c = raw[i]
        if c != 0x5C:
            out.append(c)
            i += 1
            continue
        e = chr(raw[i + 1])
        if e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            i += 2
        elif e == 'x':
            j = i + 2
            while j < len(raw) and chr(raw[j]) in '0123456789abcdefABCDEF':
                j += 1
            out.append(int(raw[i + 2:j], 16) & 0xFF)
            i = j
        elif e in '01234567':
            j = i + 1
            while j < len(raw) and j < i + 4 and chr(raw[j]) in '01234567':
                j += 1
            out.append(int(raw[i + 1:j], 8) & 0xFF)
            i = j
        else:  # \u and \U: not used for the texts; keep them as written
            out += raw[i:i + 2]
            i += 2
    return bytes(out)


def string_literals(text):
    """Runs of adjacent narrow string literals outside comments and character literals."""
    runs = []
    run = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = n if i < 0 else i
        elif text.startswith('/*', i):
            i = text.find('*/', i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            if run:
                runs.append(run)
                run = []
        elif c == '"':
            # u8"", L"" and friends are not the narrow literals the core converts.
            prefixed = i > 0 and (text[i - 1].isalnum() or text[i - 1] == '_')
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            if not prefixed:
                run.append(literal_bytes(text[i + 1:j]))
            i = j + 1
        elif c.isspace():
            i += 1
        else:
            if run:
                runs.append(run)
                run = []
            i += 1
    if run:
        runs.append(run)
    return runs


def to_cp932(iconv, data):
    result = subprocess.run([iconv, '-f', 'UTF-8', '-t', 'CP932'], input=data, capture_output=True)
    return result.stdout if result.returncode == 0 else None


def convert_all(iconv, texts):
    """to_cp932 of every text, with few runs of iconv: the texts go NUL-separated (no CP932 byte
    pair contains 0x00), and a run that fails is split in halves."""
    if not texts:
        return []
    joined = to_cp932(iconv, b'\0'.join(texts))
    if joined is not None and joined.count(b'\0') == len(texts) - 1:
        return joined.split(b'\0')
    if len(texts) == 1:
        return [None]
    half = len(texts) // 2
    return convert_all(iconv, texts[:half]) + convert_all(iconv, texts[half:])


def cxx_bytes(data):
    return '"' + ''.join('\\%03o' % b for b in data) + '"'


def main():
    iconv, output, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    texts = set()
    for path in sources:
        with open(path, encoding='utf-8') as f:
            for run in string_literals(f.read()):
                for piece in run + [b''.join(run)]:
                    if any(b >= 0x80 for b in piece):
                        texts.add(piece)
    ordered = sorted(t for t in texts if b'\0' not in t)
    # A text iconv cannot convert is left to the converter at run time.
    table = [(t, c) for t, c in zip(ordered, convert_all(iconv, ordered)) if c is not None]
    lines = [
        '// Generated while building from the core\'s sources; do not edit.',
        '// Each fixed UTF-8 text of the core with its CP932 bytes, sorted by the UTF-8 bytes.',
        '#include "platform/Cp932Texts.h"',
        '',
        'namespace codec::detail {',
        '',
        'const FixedText FIXED_TEXTS[] = {',
    ]
    for text, converted in table:
        lines.append('    { { %s, %d }, { %s, %d } },' % (cxx_bytes(text), len(text), cxx_bytes(converted), len(converted)))
    lines += [
        '};',
        'const std::size_t FIXED_TEXT_COUNT = %d;' % len(table),
        '',
        '}',
        '',
    ]
    content = '\n'.join(lines)
    try:
        with open(output, encoding='utf-8') as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(output, 'w', encoding='utf-8') as f:
        f.write(content)


if __name__ == '__main__':
    main()
