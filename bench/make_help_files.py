#!/usr/bin/env python3
"""Writes two larger help projects into FOLDER and compiles them with chmcmd: big1.chm (400
short topics, 192 objects) and big2.chm (60 long topics), each with a stylesheet and images
that do not compress. The mutation run damages copies of them."""
import os
import random
import subprocess
import sys

WORDS = ["alpha", "window", "folder", "thumbnail", "render", "archive", "topic", "index",
         "search", "grid", "pane", "browser", "history", "profile", "helper", "process"]


def make(folder, name, pages, paragraphs, seed):
    rng = random.Random(seed)
    os.makedirs(os.path.join(folder, "t"), exist_ok=True)
    os.makedirs(os.path.join(folder, "img"), exist_ok=True)
    files = []
    for i in range(pages):
        body = "</p><p>".join(
            " ".join(rng.choice(WORDS) + str(rng.randint(0, 999)) for _ in range(12))
            for _ in range(rng.randint(paragraphs // 2, paragraphs)))
        links = " ".join('<a href="p%d.htm">p%d</a>' % (j, j)
                         for j in rng.sample(range(pages), min(5, pages)))
        with open(os.path.join(folder, "t", "p%d.htm" % i), "w") as page:
            page.write("<html><head><title>Page %d</title><link rel=stylesheet href=../s.css>"
                       "</head><body><h1>Page %d</h1>%s<p>%s</p><img src=../img/i%d.bin>"
                       "</body></html>" % (i, i, links, body, i % 7))
        files.append("t/p%d.htm" % i)
    for k in range(7):
        with open(os.path.join(folder, "img", "i%d.bin" % k), "wb") as image:
            image.write(bytes(rng.getrandbits(8) for _ in range(20000)))
        files.append("img/i%d.bin" % k)
    with open(os.path.join(folder, "s.css"), "w") as css:
        css.write("body { background: #0080ff }\n" * 50)
    files.append("s.css")
    with open(os.path.join(folder, name + ".hhp"), "w") as project:
        project.write("[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=%s.chm\n"
                      "Default topic=t/p0.htm\nDisplay compile progress=No\n"
                      "Language=0x409 English (United States)\nTitle=%s\n\n[FILES]\n%s\n"
                      % (name, name, "\n".join(files)))
    subprocess.run(["chmcmd", name + ".hhp"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, name + ".chm")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "help-files"
    print(make(os.path.join(out, "big1"), "big1", 400, 30, 1))
    print(make(os.path.join(out, "big2"), "big2", 60, 400, 2))
