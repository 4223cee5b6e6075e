#!/usr/bin/env python3
"""Lists the pairs of files under a source root that include each other (stem A's .h or .cpp
includes B.h and B's include A.h); exits 1 when there is one. --except A:B lets a pair pass."""
import argparse, os, re, sys

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--except", dest="allowed", action="append", default=[])
args = parser.parse_args()

includes = {}  # stem (relative to root, no suffix) -> stems it includes
for folder, _, files in os.walk(args.root):
    for name in files:
        if not name.endswith((".h", ".cpp", ".inc")):
            continue
        path = os.path.join(folder, name)
        stem = os.path.relpath(os.path.splitext(path)[0], args.root)
        with open(path, errors="replace") as source:
            named = re.findall(r'^\s*#\s*include\s+"([^"]+)"', source.read(), re.M)
        # A name is taken from the root, or beside the file.
        found = includes.setdefault(stem, set())
        for include in named:
            bare = os.path.splitext(include)[0]
            found.update({os.path.normpath(bare), os.path.normpath(os.path.join(os.path.dirname(stem), bare))})

allowed = {tuple(sorted(pair.split(":"))) for pair in args.allowed}
pairs = sorted({tuple(sorted((a, b))) for a, used in includes.items() for b in used
                if b != a and a in includes.get(b, ())} - allowed)
for a, b in pairs:
    print(f"{a} <-> {b}: each includes the other")
sys.exit(1 if pairs else 0)
