#!/usr/bin/env python3
"""Writes the benchmarks' fixtures into one folder (default: ./bench-fixtures); the build
target bench_fixtures writes them where the benchmarks look for them.

scan-1k/      1,000 entries: 180 web pages, 20 folders and 800 other files
scan-10k/     10,000 entries: 1,800 web pages, 200 folders and 8,000 other files
scan-mixed/   4,500 web pages among 20,000 other files (a full list: 4,999 lines)
scan-large/   100,000 entries: 4,500 web pages, 1,000 folders and 94,500 other files
pages-1/      18 small saved pages (text, two images in a _files folder, a stylesheet); each
pages-2/      page's background colour is its own and is written into its name ("-bg-rrggbb")
pages-many/   54 such pages: six pages of the list, for paging
real-1/       18 saved pages as the web gives them: 50-200 KB of text, a stylesheet, a script
real-2/       and three photos each in a _files folder; two of each folder's pages are .mht
real-many/    archives holding the same parts; real-many holds 54 of them
pages-large/  2,718 small saved pages (302 pages of the list) and 2,718 realistic ones, for
real-large/   paging through distinct pages only; the first 243 of each are written as above,
              the others are copies of them under their own names, each with its own
              stylesheet and background and its own links to the parts of the page it copies
busy/         a page whose script never ends
search-4500/  4,500 saved pages for the search: 50-200 KB of prose each, with an inline style
              and script; one in nine a .mht archive (the page in base64, a picture beside it),
              one in five in Japanese, one in twenty of those in Shift_JIS

The web pages of the scan folders are tiny pages that paint their own background colour
(named in the file name, like the saved pages'); every other file is empty: the scan reads
names and attributes only. Every page of the large and scan folders has a colour of its own,
so that no pane can mistake one page for another, whatever page of the list it lands on.
"""

import base64
import colorsys
import os
import random
import shutil
import struct
import sys
import zlib

PAGE_EXTENSIONS = [".htm", ".HTM", ".html", ".HTML", ".mht", ".MHT"]
OTHER_EXTENSIONS = [".txt", ".png", ".Htm", ".mhtml", ".css", ".js", ".jpg", ".htm.bak", ""]
LOGO_COLOUR = (255, 0, 255)
PAGES_PER_FOLDER = 18


LARGE_DISTINCT = 243
LARGE_TOTAL = 2718


def touch(path):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY | os.O_TRUNC, 0o644))


def unique_colour(index):
    # 4,096 colours, each at least 8 from any other in some channel (the watch allows 3), and
    # none near the logo's magenta.
    levels = [135 + 8 * ((index >> shift) % 16) for shift in (0, 4, 8)]
    return "%02x%02x%02x" % tuple(levels)


TINY_PAGE = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>html, body {{ margin: 0; "
             "background: #{colour}; }} i {{ position: absolute; left: 0; top: 0; width: 48px; "
             "height: 48px; background: #ff00ff; }}</style></head>\n<body><i></i></body></html>\n")


def scan_folder(root, name, pages, folders, others):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    for i in range(pages):
        ext = PAGE_EXTENSIONS[i % len(PAGE_EXTENSIONS)]
        colour = unique_colour(i)
        page = TINY_PAGE.format(colour=colour).encode()
        if ext.lower() == ".mht":
            page = mht("p%d" % i, [("http://saved.invalid/p%d/index.htm" % i, "text/html", page)])
        with open(os.path.join(folder, "page %05d-bg-%s%s" % (i, colour, ext)), "wb") as f:
            f.write(page)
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


def saved_pages(root, name, first_colour, colour_count, count=PAGES_PER_FOLDER):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    logo = png(48, 48, lambda x, y: LOGO_COLOUR)
    photo = png(32, 16, lambda x, y: (x * 8, y * 16, 128))
    for i in range(count):
        colour = background((first_colour + i) % colour_count, colour_count)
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


REAL_PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{title}</title>
<link rel="stylesheet" href="{files}/style.css">
<script src="{files}/page.js"></script>
</head>
<body>
<img class="logo" src="{files}/logo.png" alt="logo">
<div class="content">
<h1>{title}</h1>
<p class="lead">{lead}</p>
<img class="photo" src="{files}/photo-1.png" alt="photo one">
{text1}
<img class="photo" src="{files}/photo-2.png" alt="photo two">
{text2}
<img class="photo" src="{files}/photo-3.png" alt="photo three">
{text3}
<div id="related"></div>
</div>
</body>
</html>
"""

REAL_STYLE = """html, body {{ margin: 0; background: #{colour}; }}
html {{ overflow-x: hidden; }}
body {{ font: 11px/1.4 sans-serif; color: #222; }}
img.logo {{ position: absolute; left: 0; top: 0; width: 48px; height: 48px; }}
.content {{ margin-left: 52px; padding: 4px; }}
h1 {{ font-size: 13px; margin: 0 0 4px 0; }}
p {{ margin: 0 0 6px 0; text-align: justify; }}
p.lead {{ font-weight: bold; }}
img.photo {{ float: right; width: 96px; height: 72px; margin: 0 0 4px 6px; }}
table {{ border-collapse: collapse; width: 100%; table-layout: fixed; }}
td {{ border: 1px solid #888; padding: 1px 3px; overflow: hidden; white-space: nowrap; }}
{rules}
"""

REAL_SCRIPT = """(function () {{
  var words = {words};
  function sentence(seed) {{
    var out = [];
    for (var i = 0; i < 12; ++i) out.push(words[(seed * 31 + i * 7) % words.length]);
    return out.join(' ');
  }}
  document.addEventListener('DOMContentLoaded', function () {{
    var table = document.createElement('table');
    for (var r = 0; r < 40; ++r) {{
      var row = table.insertRow();
      for (var c = 0; c < 4; ++c) row.insertCell().textContent = sentence(r * 4 + c).slice(0, 24);
    }}
    document.getElementById('related').appendChild(table);
  }});
{padding}
}})();
"""

WORDS = ("the of and to in is was for on that with as by at from his her which an be this "
         "are were had have not but they all one their there been has more its who will into "
         "page saved archive folder picture story city river market garden winter summer "
         "evening morning letter paper window station harbour bridge mountain valley").split()


def prose(rng, size):
    paragraphs = []
    total = 0
    while total < size:
        words = [rng.choice(WORDS) for _ in range(rng.randint(60, 160))]
        text = "<p>" + " ".join(words).capitalize() + ".</p>\n"
        paragraphs.append(text)
        total += len(text)
    return "".join(paragraphs)


def photo_png(rng, width, height):
    # A photo compresses about as badly as noise: a gradient with noise in every pixel.
    base_r, base_g, base_b = rng.randrange(256), rng.randrange(256), rng.randrange(256)
    rows = []
    for y in range(height):
        noise = rng.randbytes(width * 3)
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(((base_r + x + noise[3 * x]) // 2 % 256,
                          (base_g + y + noise[3 * x + 1]) // 2 % 256,
                          (base_b + noise[3 * x + 2]) // 2 % 256))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
            + chunk(b"IEND", b""))


def mht(stem, parts):
    # A web archive as browsers save one: the page and its parts in one multipart/related file.
    boundary = "----=_NextPart_kelmora_" + stem
    out = ["From: <Saved by a browser>\r\nSubject: " + stem + "\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary +
           "\"\r\n\r\n"]
    for location, kind, data in parts:
        out.append("--" + boundary + "\r\nContent-Type: " + kind + "\r\nContent-Transfer-Encoding: base64\r\n"
                   "Content-Location: " + location + "\r\n\r\n")
        encoded = base64.b64encode(data).decode()
        out.append("\r\n".join(encoded[i:i + 76] for i in range(0, len(encoded), 76)) + "\r\n\r\n")
    out.append("--" + boundary + "--\r\n")
    return "".join(out).encode()


def real_page(rng, title, files, colour, photos):
    """One realistic page: its text and its parts (name, kind, data)."""
    size = rng.randint(50_000, 200_000)
    html = REAL_PAGE.format(title=title, files=files, lead=prose(rng, 300)[3:-5],
                            text1=prose(rng, size // 3), text2=prose(rng, size // 3),
                            text3=prose(rng, size // 3)).encode()
    rules = "".join(".c%d {{ color: #%06x; margin: %dpx; }}\n".replace("{{", "{").replace("}}", "}")
                    % (k, rng.randrange(1 << 24), k % 7) for k in range(400))
    style = REAL_STYLE.format(colour=colour, rules=rules).encode()
    padding = "".join("  function unused%d(a) {{ return a * %d + %d; }}\n".replace("{{", "{").replace("}}", "}")
                      % (k, k, k) for k in range(600))
    script = REAL_SCRIPT.format(words=repr(WORDS), padding=padding).encode()
    parts = [("style.css", "text/css", style), ("page.js", "application/javascript", script),
             ("logo.png", "image/png", png(48, 48, lambda x, y: LOGO_COLOUR))]
    parts += [("photo-%d.png" % (k + 1), "image/png", photos[k]) for k in range(3)]
    return html, parts


def write_real_page(folder, stem, html, parts, archived):
    files = stem + "_files"
    if archived:
        base = "http://saved.invalid/" + stem + "/"
        page = html.replace((files + "/").encode(), base.encode())
        with open(os.path.join(folder, stem + ".mht"), "wb") as f:
            f.write(mht(stem, [(base + "index.htm", "text/html; charset=\"utf-8\"", page)]
                        + [(base + loc, kind, data) for loc, kind, data in parts]))
        return
    os.mkdir(os.path.join(folder, files))
    for location, _, data in parts:
        with open(os.path.join(folder, files, location), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, stem + ".htm"), "wb") as f:
        f.write(html)


def real_pages(root, name, first_colour, colour_count, count=PAGES_PER_FOLDER):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    rng = random.Random(name)
    for i in range(count):
        colour = background((first_colour + i) % colour_count, colour_count)
        stem = "saved-%02d-bg-%s" % (i + 1, colour)
        photos = [photo_png(rng, 160, 120) for _ in range(3)]
        html, parts = real_page(rng, "Saved story %d of %s" % (i + 1, name), stem + "_files",
                                colour, photos)
        write_real_page(folder, stem, html, parts, i % 9 == 4)


def copy_parts(source, target, style):
    # A copy's parts are links to the files of the page it copies, except its stylesheet,
    # which holds its own background colour.
    os.mkdir(target)
    for entry in os.listdir(source):
        if entry == "style.css":
            with open(os.path.join(target, entry), "w") as f:
                f.write(style)
        else:
            os.link(os.path.join(source, entry), os.path.join(target, entry))


def large_small_pages(root, name):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    logo = png(48, 48, lambda x, y: LOGO_COLOUR)
    photo = png(32, 16, lambda x, y: (x * 8, y * 16, 128))
    first = []
    for i in range(LARGE_TOTAL):
        colour = unique_colour(i)
        stem = "page-%04d-bg-%s" % (i + 1, colour)
        files = stem + "_files"
        if i < LARGE_DISTINCT:
            os.mkdir(os.path.join(folder, files))
            with open(os.path.join(folder, files, "style.css"), "w") as f:
                f.write(STYLE.format(colour=colour))
            with open(os.path.join(folder, files, "logo.png"), "wb") as f:
                f.write(logo)
            with open(os.path.join(folder, files, "photo.png"), "wb") as f:
                f.write(photo)
            first.append(files)
        else:
            copy_parts(os.path.join(folder, first[i % LARGE_DISTINCT]), os.path.join(folder, files),
                       STYLE.format(colour=colour))
        with open(os.path.join(folder, stem + ".htm"), "w") as f:
            f.write(PAGE.format(number=i + 1, files=files, folder=name))


def large_real_pages(root, name):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    rng = random.Random(name)
    # Photos compress as badly as noise and take long to write; the pages draw on a pool.
    pool = [photo_png(rng, 160, 120) for _ in range(48)]
    first = []
    for i in range(LARGE_TOTAL):
        colour = unique_colour(i)
        stem = "saved-%04d-bg-%s" % (i + 1, colour)
        files = stem + "_files"
        archived = i % 9 == 4
        if i < LARGE_DISTINCT:
            photos = [pool[(3 * i + k) % len(pool)] for k in range(3)]
            html, parts = real_page(rng, "Saved story %d of %s" % (i + 1, name), files, colour, photos)
            write_real_page(folder, stem, html, parts, archived)
            first.append((stem, html, parts))
            continue
        source_stem, source_html, source_parts = first[i % LARGE_DISTINCT]
        style = source_parts[0][2].decode().replace("background: #" + source_stem[-6:],
                                                    "background: #" + colour, 1)
        if archived:
            parts = [("style.css", "text/css", style.encode())] + source_parts[1:]
            html = source_html.replace((source_stem + "_files/").encode(), (files + "/").encode())
            write_real_page(folder, stem, html, parts, True)
            continue
        copy_parts(os.path.join(folder, source_stem + "_files"), os.path.join(folder, files), style)
        with open(os.path.join(folder, stem + ".htm"), "wb") as f:
            f.write(source_html.replace((source_stem + "_files/").encode(), (files + "/").encode()))


JAPANESE = ("今日 天気 晴れ 雨 東京 大阪 京都 駅 電車 新聞 記事 写真 公園 桜 紅葉 料理 "
            "旅行 山 川 海 町 市場 図書館 学校 先生 学生 仕事 会社 会議 手紙 季節 冬 夏 "
            "朝 夜 港 橋 窓 古い 新しい 静かな 大きな 小さな 歩く 見る 書く 読む 話す").split()


def search_pages(root, name="search-4500", count=4500):
    # Pages are put together from a pool of paragraphs, so that thousands are written in
    # seconds; each page's mix of them is its own.
    folder = os.path.join(root, name)
    os.makedirs(folder)
    rng = random.Random(name)
    english = [prose(rng, 1)[:-1] for _ in range(800)]
    japanese = ["<p>" + "".join(rng.choice(JAPANESE) + rng.choice("のはをにでとが、。")
                                for _ in range(rng.randint(60, 160))) + "</p>" for _ in range(800)]
    photo = photo_png(rng, 160, 120)
    style = "<style>\n" + "".join(".c%d { color: #%06x; }\n" % (k, rng.randrange(1 << 24))
                                  for k in range(150)) + "</style>"
    script = "<script>\n" + "".join("function f%d(a) { return a * %d; }\n" % (k, k)
                                    for k in range(150)) + "</script>"
    for i in range(count):
        jp = i % 5 == 2
        pool = japanese if jp else english
        size = rng.randint(50_000, 200_000)
        body, total = [], 0
        while total < size:
            paragraph = rng.choice(pool)
            body.append(paragraph)
            total += len(paragraph.encode())
        title = ("保存した記事 %d" if jp else "Saved story %d") % (i + 1)
        sjis = jp and i % 20 == 7
        html = ("<!DOCTYPE html>\n<html><head><meta charset=\"%s\"><title>%s</title>%s%s</head>"
                "<body><h1>%s</h1>\n%s\n</body></html>\n"
                % ("shift_jis" if sjis else "utf-8", title, style, script, title, "\n".join(body)))
        data = html.encode("shift_jis" if sjis else "utf-8")
        stem = "saved %05d" % (i + 1)
        if i % 9 == 4:
            base = "http://saved.invalid/%05d/" % (i + 1)
            with open(os.path.join(folder, stem + ".mht"), "wb") as f:
                kind = "text/html; charset=\"%s\"" % ("shift_jis" if sjis else "utf-8")
                f.write(mht(stem, [(base + "index.htm", kind, data),
                                   (base + "photo.png", "image/png", photo)]))
        else:
            with open(os.path.join(folder, stem + ".htm"), "wb") as f:
                f.write(data)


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
    scan_folder(root, "scan-1k", pages=180, folders=20, others=800)
    scan_folder(root, "scan-10k", pages=1800, folders=200, others=8000)
    scan_folder(root, "scan-mixed", pages=4500, folders=0, others=20000)
    scan_folder(root, "scan-large", pages=4500, folders=1000, others=94500)
    saved_pages(root, "pages-1", 0, 2 * PAGES_PER_FOLDER)
    saved_pages(root, "pages-2", PAGES_PER_FOLDER, 2 * PAGES_PER_FOLDER)
    saved_pages(root, "pages-many", 0, 3 * PAGES_PER_FOLDER, count=3 * PAGES_PER_FOLDER)
    real_pages(root, "real-1", 0, 2 * PAGES_PER_FOLDER)
    real_pages(root, "real-2", PAGES_PER_FOLDER, 2 * PAGES_PER_FOLDER)
    real_pages(root, "real-many", 0, 3 * PAGES_PER_FOLDER, count=3 * PAGES_PER_FOLDER)
    large_small_pages(root, "pages-large")
    large_real_pages(root, "real-large")
    busy_page(root)
    search_pages(root)
    print(root)


if __name__ == "__main__":
    main()
