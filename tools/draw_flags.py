#!/usr/bin/env python3
"""Draws the flag pictures of the shipped language files into share/LANGUAGE.

Each flag is a 48 x 48 picture in a plain 24-bit BMP (the options dialog shows it beside
the language's name). DefaultFlag.bmp stands for a language without a flag of its own.
Run from anywhere; the pictures are committed, so a build needs no Python.
"""
import math
import pathlib
import struct

SIZE = 48
root = pathlib.Path(__file__).resolve().parent.parent
folder = root / "share" / "LANGUAGE"


def write_bmp(path, pixel):
    """pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    row_bytes = (SIZE * 3 + 3) & ~3
    image = bytearray()
    for y in reversed(range(SIZE)):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        image += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    path.write_bytes(header + info + image)


FRAME = (96, 96, 96)


def framed(inner):
    def pixel(x, y):
        if x == 0 or y == 0 or x == SIZE - 1 or y == SIZE - 1:
            return FRAME
        return inner(x, y)
    return pixel


def german(x, y):
    # Three equal horizontal bands: black, red, gold.
    return [(0, 0, 0), (221, 0, 0), (255, 206, 0)][min(y * 3 // SIZE, 2)]


def english(x, y):
    # A red cross on white.
    half = SIZE // 2
    if abs(x - half + 0.5) < 5 or abs(y - half + 0.5) < 5:
        return (200, 16, 46)
    return (255, 255, 255)


def default_flag(x, y):
    # A globe: a blue disc with a meridian and three parallels on a light ground.
    cx = cy = (SIZE - 1) / 2
    r = math.hypot(x - cx, y - cy)
    if r > 20:
        return (236, 236, 230)
    if r > 19 or abs(x - cx) < 0.8 or min(abs(y - cy - d) for d in (-10, 0, 10)) < 0.8:
        return (20, 60, 120)
    return (90, 150, 215)


folder.mkdir(parents=True, exist_ok=True)
write_bmp(folder / "Deutsch.bmp", framed(german))
write_bmp(folder / "English.bmp", framed(english))
write_bmp(folder / "DefaultFlag.bmp", framed(default_flag))
