#!/usr/bin/python3
"""Lays out the files the browser version carries, as its file system will hold them:

  assets/     the asset folder, as the native program reads it
  profiles/   the profiles ?profile=NAME picks (app/web/profiles/NAME.json)
  usr/share/fonts/...  the two fonts, at the places the native program opens them, cut to
              the characters the game can draw: the colour emoji font to those that the
              assets and the sources name (the whole font is 11 MB), the type to Latin,
              punctuation, arrows and the same characters.

  pack_files.py SOURCE_ROOT OUT_FOLDER

Every run lays the folder out afresh. Needs Debian's python3-fonttools."""
import glob
import os
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
TEXT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The folders whose text may reach the screen: the assets, and the sources' own words.
SOURCE_FOLDERS = ["app", "game", "screens", "engagement", "promo", "monetization", "platform",
                  "keys"]
# The type keeps whole ranges, since texts are made at run time too (a toast, the log).
TEXT_RANGES = [(0x20, 0x24F), (0x2000, 0x206F), (0x20A0, 0x20BF), (0x2190, 0x21FF),
               (0x2200, 0x22FF), (0x25A0, 0x25FF)]
# What joins and varies emoji; drawn as nothing, but looked up.
EMOJI_EXTRA = [0xFE0E, 0xFE0F, 0x200D, 0x20E3]


def characters(root):
    found = set()
    files = glob.glob(os.path.join(root, "assets", "**", "*.json"), recursive=True)
    for folder in SOURCE_FOLDERS:
        for ext in ("*.cpp", "*.h"):
            files += glob.glob(os.path.join(root, folder, "**", ext), recursive=True)
    for name in files:
        with open(name, encoding="utf-8") as f:
            found.update(ord(c) for c in f.read() if ord(c) > 0x7F)
    return found


def cut(font_file, code_points, out_file, keep_layout):
    options = subset.Options()
    options.layout_features = ["*"] if keep_layout else []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    font = TTFont(font_file)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=sorted(code_points))
    cutter.subset(font)
    os.makedirs(os.path.dirname(out_file), exist_ok=True)
    font.save(out_file)


def main():
    root, out = sys.argv[1], sys.argv[2]
    if os.path.isdir(out):
        shutil.rmtree(out)
    shutil.copytree(os.path.join(root, "assets"), os.path.join(out, "assets"))
    os.makedirs(os.path.join(out, "profiles"))
    for profile in glob.glob(os.path.join(root, "app", "web", "profiles", "*.json")):
        shutil.copy(profile, os.path.join(out, "profiles"))
    used = characters(root)
    text = set(used)
    for low, high in TEXT_RANGES:
        text.update(range(low, high + 1))
    cut(EMOJI_FONT, used | set(EMOJI_EXTRA), out + EMOJI_FONT, keep_layout=False)
    cut(TEXT_FONT, text, out + TEXT_FONT, keep_layout=True)


if __name__ == "__main__":
    main()
