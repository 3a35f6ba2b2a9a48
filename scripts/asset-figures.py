#!/usr/bin/env python3
"""Figures of the scene and prefab files: how much they repeat themselves and how they read.

    scripts/asset-figures.py [ASSETS]     # default: the assets/ folder beside scripts/

Prints, over assets/scenes and assets/resources: the files and their size, the longest line,
the objects and components, the components that are exact copies of another one (the same
type and the same fields), the prefab placements, and, over those and the sprite files, the
numbers with more digits than their single-precision value needs and the palette's colours
written out as digits instead of named.
"""

import collections
import json
import pathlib
import re
import struct
import sys


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def needed(x):
    for digits in range(1, 18):
        if single(float("%.*g" % (digits, x))) == single(x):
            return digits
    return 17


def significant(text):
    mantissa = re.split("[eE]", text)[0]
    digits = re.sub(r"\D", "", mantissa).lstrip("0")
    if "." in mantissa:
        digits = digits.rstrip("0")
    return max(1, len(digits))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parent.parent / "assets")
    scenes = sorted(root.glob("scenes/*.json")) + sorted(root.glob("resources/**/*.json"))
    sprites = sorted([root / "sprites.json"] + list(root.glob("sprites/*.json")))
    components, objects, placements, longest, size = [], 0, 0, (0, ""), 0
    for f in scenes:
        text = f.read_text(encoding="utf-8")
        size += len(text.encode("utf-8"))
        for line in text.split("\n"):
            if len(line) > longest[0]:
                longest = (len(line), f.relative_to(root).as_posix())
        for o in json.loads(text)["objects"]:
            objects += 1
            placements += "prefab" in o
            components += [json.dumps(c, sort_keys=True) for c in o.get("components", [])]
    copies = collections.Counter(components)
    copied = sum(n for n in copies.values() if n > 1)
    noisy = 0
    for f in scenes + sprites:
        text = re.sub(r'"(?:[^"\\]|\\.)*"', '""', f.read_text(encoding="utf-8"))
        for number in re.findall(r"-?\d+\.\d+(?:[eE][-+]?\d+)?", text):
            noisy += significant(number) > needed(float(number))
    palette = {}
    kinds = {"strawberry": "#ff8fb8", "chocolate": "#8b5a3c", "lemon": "#ffe066",
             "blueberry": "#9b7fd4", "vanilla": "#fff3d6", "mint": "#9fe2bf"}
    if (root / "palette.json").is_file():
        palette = json.loads((root / "palette.json").read_text(encoding="utf-8"))
    digits = dict(kinds, **palette)
    repeats = collections.Counter()
    files_with = collections.defaultdict(set)
    for f in scenes + sprites:
        text = f.read_text(encoding="utf-8").lower()
        for name, hexa in digits.items():
            n = text.count('"%s"' % hexa.lower())
            if n:
                repeats[name] += n
                files_with[name].add(f)
    print("scene and prefab files: %d, %d bytes, longest line %d characters (%s)"
          % (len(scenes), size, longest[0], longest[1]))
    print("objects: %d, prefab placements: %d" % (objects, placements))
    print("components: %d, exact copies of another: %d (%d beyond the first of each, %d distinct)"
          % (len(components), copied, sum(n - 1 for n in copies.values() if n > 1),
             sum(1 for n in copies.values() if n > 1)))
    print("numbers with more digits than they need: %d" % noisy)
    print("cake kinds' colours written as digits: " + ", ".join(
        "%s %d in %d files" % (k, repeats[k], len(files_with[k])) for k in kinds))


if __name__ == "__main__":
    main()
