#!/usr/bin/env python3
"""Writes the benchmarks' fixtures into one folder (default: ./bench-fixtures); the build
target bench_fixtures writes them where the benchmarks look for them.

scan-mixed/   4,500 web pages among 20,000 other files (a full list: 4,999 lines)
scan-large/   100,000 entries: 4,500 web pages, 1,000 folders and 94,500 other files
pages-1/      18 saved pages (text, two images in a _files folder, a stylesheet); each page's
pages-2/      background colour is its own and is written into its name ("-bg-rrggbb")
busy/         a page whose script never ends

Every file of the scan folders is empty: the scan reads names and attributes only.
"""

import colorsys
import os
import shutil
import struct
import sys
import zlib

PAGE_EXTENSIONS = [".htm", ".HTM", ".html", ".HTML", ".mht", ".MHT"]
OTHER_EXTENSIONS = [".txt", ".png", ".Htm", ".mhtml", ".css", ".js", ".jpg", ".htm.bak", ""]
LOGO_COLOUR = (255, 0, 255)
PAGES_PER_FOLDER = 18


def touch(path):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY | os.O_TRUNC, 0o644))


def scan_folder(root, name, pages, folders, others):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    for i in range(pages):
        touch(os.path.join(folder, "page %05d%s" % (i, PAGE_EXTENSIONS[i % len(PAGE_EXTENSIONS)])))
    for i in range(folders):
        os.mkdir(os.path.join(folder, "folder %05d" % i))
    for i in range(others):
        touch(os.path.join(folder, "other %06d%s" % (i, OTHER_EXTENSIONS[i % len(OTHER_EXTENSIONS)])))


def png(width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def background(index, count):
    r, g, b = colorsys.hsv_to_rgb(index / count, 0.35, 0.95)
    return "%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Saved page {number}</title>
<link rel="stylesheet" href="{files}/style.css">
</head>
<body>
<img class="logo" src="{files}/logo.png" alt="logo">
<h1>Saved page {number}</h1>
<p>A page kept from the web, with its pictures and its stylesheet beside it.</p>
<p><img src="{files}/photo.png" alt="photo"> Folder {folder}, page {number}.</p>
</body>
</html>
"""

STYLE = """html, body {{ margin: 0; background: #{colour}; }}
body {{ font: 11px sans-serif; color: #222; padding: 4px 4px 4px 52px; }}
img.logo {{ position: absolute; left: 0; top: 0; width: 48px; height: 48px; }}
h1 {{ font-size: 13px; margin: 0 0 4px 0; }}
p {{ margin: 0 0 4px 0; }}
"""


def saved_pages(root, name, first_colour, colour_count):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    logo = png(48, 48, lambda x, y: LOGO_COLOUR)
    photo = png(32, 16, lambda x, y: (x * 8, y * 16, 128))
    for i in range(PAGES_PER_FOLDER):
        colour = background(first_colour + i, colour_count)
        stem = "page-%02d-bg-%s" % (i + 1, colour)
        files = stem + "_files"
        os.mkdir(os.path.join(folder, files))
        with open(os.path.join(folder, files, "style.css"), "w") as f:
            f.write(STYLE.format(colour=colour))
        with open(os.path.join(folder, files, "logo.png"), "wb") as f:
            f.write(logo)
        with open(os.path.join(folder, files, "photo.png"), "wb") as f:
            f.write(photo)
        with open(os.path.join(folder, stem + ".htm"), "w") as f:
            f.write(PAGE.format(number=i + 1, files=files, folder=name))


def busy_page(root):
    folder = os.path.join(root, "busy")
    os.makedirs(folder)
    with open(os.path.join(folder, "endless.htm"), "w") as f:
        f.write("<!DOCTYPE html>\n<html><body style=\"background:#000\">\n"
                "<script>while (1) {}</script>\n</body></html>\n")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "bench-fixtures")
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    scan_folder(root, "scan-mixed", pages=4500, folders=0, others=20000)
    scan_folder(root, "scan-large", pages=4500, folders=1000, others=94500)
    saved_pages(root, "pages-1", 0, 2 * PAGES_PER_FOLDER)
    saved_pages(root, "pages-2", PAGES_PER_FOLDER, 2 * PAGES_PER_FOLDER)
    busy_page(root)
    print(root)


if __name__ == "__main__":
    main()
