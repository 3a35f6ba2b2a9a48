#!/usr/bin/env python3
"""Lays out the game's scene, prefab, sprite and palette files the one way the project keeps them.

The asset files are the source: people write them by hand, and this script only lays them out,
so that a change shows as a small diff and every file reads the same way:

- a scene or prefab ({"objects": [...]}) has one object a line and one component a line
  under it, and each override of a placed prefab ("set") on a line of its own;
- a sprite table has one sprite a line, and a sprite with layers one layer a line;
- a line that would pass 200 characters is broken inside its lists and objects;
- numbers keep their kind (whole or not); a fraction is written with the fewest digits that
  read back to the same single-precision value (the game reads them so), which removes
  noise such as 1.0499999999999998.

    scripts/format-assets.py                 # lay out every such file under assets/
    scripts/format-assets.py FILE ...        # only these
    scripts/format-assets.py --check [FILE ...]  # say which files are not laid out; exit 1 if any

Members keep the order they are written in. The sound tables are left as they are.
"""

import argparse
import json
import pathlib
import struct
import sys

LIMIT = 200
ROOT = pathlib.Path(__file__).resolve().parent.parent


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def number(x):
    """The shortest text of a fraction that reads back as the same single-precision value."""
    if x != x or x in (float("inf"), float("-inf")):
        raise ValueError("not a finite number")
    target = single(x)
    for digits in range(1, 18):
        text = "%.*g" % (digits, x)
        if single(float(text)) == target:
            break
    if "e" in text:
        text = repr(float(text))
    if "." not in text and "e" not in text:
        text += ".0"
    return text


def flat(value):
    """The value on one line."""
    if isinstance(value, dict):
        return "{" + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + flat(v)
                               for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(flat(v) for v in value) + "]"
    if isinstance(value, bool) or value is None:
        return json.dumps(value)
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return number(value)
    return json.dumps(value, ensure_ascii=False)


def lines_of(value, column, head="", tail=""):
    """`head` + the value + `tail`, the first line starting at `column`: on one line when it
    fits, otherwise broken inside its lists and objects, as many members or items a line as
    fit, one too long for a line of its own broken in turn. The first line comes without its
    indentation, the others with theirs."""
    one = head + flat(value) + tail
    if column + len(one) <= LIMIT or not isinstance(value, (dict, list)) or not value:
        return [one]
    is_dict = isinstance(value, dict)
    opener, closer = ("{", "}") if is_dict else ("[", "]")
    if is_dict:
        entries = [(json.dumps(k, ensure_ascii=False) + ": ", v) for k, v in value.items()]
    else:
        entries = [("", v) for v in value]
    pad = " " * (column + len(head) + 1)
    out = []
    line, line_column, fresh = head + opener, column, True
    for i, (key, v) in enumerate(entries):
        end = closer + tail if i + 1 == len(entries) else ","
        piece = key + flat(v) + end
        if line_column + len(line) + (0 if fresh else 1) + len(piece) <= LIMIT:
            line, fresh = line + ("" if fresh else " ") + piece, False
            continue
        if not fresh:
            out.append(line)
            line, line_column, fresh = pad, 0, True
            if len(line) + len(piece) <= LIMIT:
                line, fresh = line + piece, False
                continue
        part = lines_of(v, line_column + len(line), key, end)
        out.append(line + part[0])
        out.extend(part[1:])
        line, line_column, fresh = pad, 0, True
    if not fresh:
        out.append(line)
    return out


def block(value, column, head, tail):
    """Lines for `head` + value + `tail`, the first indented to `column`."""
    part = lines_of(value, column, head, tail)
    return [" " * column + part[0]] + part[1:]


def object_lines(entry, last):
    """One object of a scene or prefab: its own members on a line, then a line per component
    and per override of a placed prefab."""
    end = "" if last else ","
    own = {k: v for k, v in entry.items() if k not in ("components", "set")}
    parts = [k for k in entry if k in ("components", "set") and entry[k]]
    members = flat(own)[1:-1]
    first = "  {" + members + (", " if members else "")
    if not parts or len(first) + len('"components": [') > LIMIT:
        return block(entry, 2, "", end)
    out = []
    for n, key in enumerate(parts):
        closing = "}" + end if n + 1 == len(parts) else ","
        opener = (first if n == 0 else "   ") + json.dumps(key) + ": "
        value = entry[key]
        if isinstance(value, list):
            out.append(opener + "[")
            for i, c in enumerate(value):
                out.extend(block(c, 4, "", "," if i + 1 < len(value) else "]" + closing))
        elif isinstance(value, dict):
            out.append(opener + "{")
            items = list(value.items())
            for i, (k, v) in enumerate(items):
                out.extend(block(v, 4, json.dumps(k, ensure_ascii=False) + ": ",
                                 "," if i + 1 < len(items) else "}" + closing))
        else:
            out.extend(block(value, len(opener), opener.lstrip(), closing))
    return out


def scene_text(doc):
    others = {k: v for k, v in doc.items() if k != "objects"}
    if others or not isinstance(doc.get("objects"), list):
        raise ValueError("a scene or prefab is {\"objects\": [...]} and nothing else")
    objects = doc["objects"]
    out = ['{"objects": [']
    for i, o in enumerate(objects):
        if not isinstance(o, dict):
            raise ValueError("object %d is not an object" % i)
        out.extend(object_lines(o, i + 1 == len(objects)))
    out.append("]}")
    return "\n".join(out) + "\n"


def sprite_lines(name, sprite, last):
    """One sprite: on a line, or with a line per layer of its drawing."""
    end = "" if last else ","
    key = json.dumps(name, ensure_ascii=False) + ": "
    draw = sprite.get("draw") if isinstance(sprite, dict) else None
    layers = draw.get("layers") if isinstance(draw, dict) else None
    if not isinstance(layers, list) or len(layers) < 2 or list(sprite)[-1] != "draw" \
            or list(draw)[-1] != "layers":
        return block(sprite, 2, key, end)
    own = flat({k: v for k, v in sprite.items() if k != "draw"})[1:-1]
    drawn = flat({k: v for k, v in draw.items() if k != "layers"})[1:-1]
    head = "  " + key + "{" + own + (", " if own else "") + '"draw": {' + drawn
    head += (", " if drawn else "") + '"layers": ['
    if len(head) > LIMIT:
        return block(sprite, 2, key, end)
    out = [head]
    for i, layer in enumerate(layers):
        out.extend(block(layer, 4, "", "," if i + 1 < len(layers) else "]}}" + end))
    return out


def table_text(doc, entry_lines):
    if not isinstance(doc, dict):
        raise ValueError("expected an object of named entries")
    items = list(doc.items())
    out = ["{"]
    for i, (name, entry) in enumerate(items):
        out.extend(entry_lines(name, entry, i + 1 == len(items)))
    out.append("}")
    return "\n".join(out) + "\n"


def palette_lines(name, colour, last):
    return ["  " + json.dumps(name) + ": " + flat(colour) + ("" if last else ",")]


def kind_of(path):
    rel = path.resolve().relative_to(ROOT / "assets").as_posix()
    if rel.startswith("scenes/") or rel.startswith("resources/"):
        return "scene"
    if rel == "sprites.json" or rel.startswith("sprites/"):
        return "sprites"
    if rel == "palette.json":
        return "palette"
    return None


def laid_out(path):
    doc = json.loads(path.read_text(encoding="utf-8"))
    kind = kind_of(path)
    if kind == "scene":
        return scene_text(doc)
    if kind == "sprites":
        return table_text(doc, sprite_lines)
    if kind == "palette":
        return table_text(doc, palette_lines)
    raise ValueError("not a scene, prefab, sprite or palette file")


def default_files():
    assets = ROOT / "assets"
    files = sorted(assets.glob("scenes/*.json")) + sorted(assets.glob("resources/**/*.json"))
    files += [assets / "sprites.json"] + sorted(assets.glob("sprites/*.json"))
    files += [assets / "palette.json"]
    return [f for f in files if f.is_file()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; list files not laid out")
    parser.add_argument("files", nargs="*", type=pathlib.Path)
    args = parser.parse_args()
    files = args.files or default_files()
    bad = 0
    for path in files:
        try:
            text = laid_out(path)
        except (ValueError, json.JSONDecodeError) as e:
            print("%s: %s" % (path, e), file=sys.stderr)
            bad += 1
            continue
        if path.read_text(encoding="utf-8") == text:
            continue
        if args.check:
            print("%s: not laid out (run scripts/format-assets.py %s)" % (path, path))
            bad += 1
        else:
            path.write_text(text, encoding="utf-8")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
