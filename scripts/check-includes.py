#!/usr/bin/env python3
"""Checks that no include runs back up from a lower room of the source tree.

Usage: check-includes.py LINK_GRAPH [ROOT]

LINK_GRAPH is the file the configuration writes (build/link_graph.txt): every target with its
folder, its sources and the targets it links. ROOT is the tree the folders are in (the
repository's by default; relative folders are taken from it). Two rules:

- A file may include the headers of its own target and those of the targets it links, with
  what they pass on to their users (their public links); a library linked privately stays
  private. Every included header of the tree is listed in a target's sources, and includes are
  written from the repository's root.
- Inside that, the units (a header with its source file) include each other without a cycle:
  when a.cpp includes b.h and b.cpp includes a.h, one of them reaches up to the other.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:(.*)>$")


def read_graph(path):
    targets = {}
    current = None
    binary = None
    with open(path, encoding="utf-8") as graph:
        for line in graph:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "binary":
                binary = value
            elif key == "target":
                current = targets[value] = {"sources": [], "links": [], "public": []}
            elif key == "dir":
                current["dir"] = value
            elif key == "sources":
                current["sources"] = [s for s in value.split(";") if not s.endswith("-NOTFOUND")]
            elif key in ("links", "public"):
                current[key] = [s for s in value.split(";") if s and not s.endswith("-NOTFOUND")]
    return targets, binary


def files_of(targets, root, binary):
    """The tree's C++ files of each target, as paths from the root; generated ones left out."""
    for target in targets.values():
        files = set()
        for source in target["sources"]:
            path = os.path.normpath(os.path.join(root, target["dir"], source))
            generated = binary and path.startswith(os.path.join(root, binary) + os.sep)
            if (
                path.startswith(root + os.sep)
                and not generated
                and path.endswith((".h", ".cpp"))
            ):
                files.add(os.path.relpath(path, root))
        target["files"] = files


def usage(targets, name, seen):
    """The headers a user of `name` may include: its own and its public links' ones."""
    if name in seen or name not in targets:
        return set()
    seen.add(name)
    target = targets[name]
    headers = {f for f in target["files"] if f.endswith(".h")}
    for link in target["public"]:
        if not LINK_ONLY.match(link):
            headers |= usage(targets, link, seen)
    return headers


def allowed(targets, name):
    target = targets[name]
    headers = {f for f in target["files"] if f.endswith(".h")}
    for link in target["links"]:
        headers |= usage(targets, LINK_ONLY.sub(r"\1", link), set())
    return headers


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as source:
        return INCLUDE.findall(source.read())


def unit(path):
    return os.path.splitext(path)[0]


def cycles(edges):
    """The strongly connected groups of more than one unit (Tarjan's algorithm)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(edges.get(node, ())):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    graph = argv[1]
    root = os.path.abspath(
        argv[2] if len(argv) == 3 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    )
    targets, binary = read_graph(graph)
    files_of(targets, root, binary)
    listed = set().union(*(t["files"] for t in targets.values()))

    faults = []
    edges = {}
    for name in sorted(targets):
        may = allowed(targets, name)
        for path in sorted(targets[name]["files"]):
            for header in includes_of(root, path):
                if not os.path.isfile(os.path.join(root, header)):
                    if os.path.isfile(os.path.join(root, os.path.dirname(path), header)):
                        faults.append(f'{path}: write "{header}" from the repository root')
                    continue
                if header not in listed:
                    faults.append(f"{path}: {header} is in no target's sources")
                elif header not in may:
                    faults.append(f"{path}: {header} is not in {name} or what it links")
                if unit(header) != unit(path):
                    edges.setdefault(unit(path), set()).add(unit(header))
    for group in cycles(edges):
        links = [
            f"{a} -> {b}" for a in group for b in sorted(edges[a]) if b in group
        ]
        faults.append("units include each other: " + ", ".join(links))

    for fault in sorted(set(faults)):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
