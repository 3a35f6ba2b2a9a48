#!/usr/bin/python3
"""The story strip: one whole bake played in the window, a screenshot at every step.

Builds one script from the walkthroughs of assets/walkthroughs, in the order a run meets the
scenes, with a screenshot before every tap and drag (what the child sees when that step has
become possible, its hint included), one when each scene has settled and one at its end;
plays it with `dovrenna` in the window on a fresh data folder; then writes the pictures, made
smaller, into docs/story/ and lays them out on one contact sheet (docs/story/contact-sheet.png).

    scripts/story.sh [BUILD_DIR]        # under Xvfb, as the other screenshots

A docs tool: it plays on the real clock (about four minutes) and needs python3-pil.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The scenes of one bake, in the order they come (the loading scene between them plays no
# walkthrough of its own), and how long each may take to come.
RUN = ["Startup", "HomePage", "Selection", "Scene2", "Scene4", "Scene3", "Scene5", "Scene6",
       "Scene7", "Scene8"]
SHOT_SIZE = (640, 360)  # each picture of the strip
SHEET_COLUMNS = 6
SHEET_THUMB = (320, 180)


def slug(text):
    return "".join(c if c.isalnum() else "-" for c in text).strip("-").lower()


def build_script(shots_dir):
    steps, names = [], []

    def shot(label):
        name = "%02d-%s.png" % (len(names) + 1, slug(label))
        names.append((name, label))
        steps.append({"screenshot": os.path.join(shots_dir, name)})

    for scene in RUN:
        with open(os.path.join(ROOT, "assets", "walkthroughs", scene + ".json")) as f:
            walk = json.load(f)
        if scene != "Startup":
            steps.append({"until_scene": scene, "timeout": 30})
        first = True
        for step in walk:
            action = step.get("tap") or step.get("drag")
            if action and scene != "Startup":
                target = " to " + step["to"] if "drag" in step else ""
                shot("%s %s%s" % (scene, "first" if first else "then", " " + action + target))
                first = False
            if "until_scene" in step and scene != "Startup":
                # What the last step did, once it has played out (the loading scene that
                # follows stays 3.1 s, so the wait never misses it).
                steps.append({"wait": 1.2})
                shot(scene + " done")
            steps.append(step)
    # Back home: the finished cake is in the album.
    steps += [{"until_scene": "HomePage", "timeout": 30}, {"wait": 1.5}]
    shot("HomePage again")
    steps += [{"tap": "AlbumButton"}, {"wait": 1.5}]
    shot("Album with the cake")
    steps += [{"tap": "AlbumThumb0"}, {"wait": 0.8}]
    shot("Album the cake big")
    return steps, names


def small(picture):
    """The picture in 256 colours: the game's flat drawings lose nothing a reader sees, and the
    committed strip stays at a megabyte or two rather than five."""
    from PIL import Image

    return picture.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


def contact_sheet(pictures, out):
    from PIL import Image, ImageDraw

    rows = (len(pictures) + SHEET_COLUMNS - 1) // SHEET_COLUMNS
    pad, label = 8, 18
    w, h = SHEET_THUMB
    sheet = Image.new("RGB", (SHEET_COLUMNS * (w + pad) + pad, rows * (h + label + pad) + pad),
                      "#fff6ee")
    draw = ImageDraw.Draw(sheet)
    for i, (path, text) in enumerate(pictures):
        x = pad + (i % SHEET_COLUMNS) * (w + pad)
        y = pad + (i // SHEET_COLUMNS) * (h + label + pad)
        with Image.open(path) as im:
            sheet.paste(im.convert("RGB").resize(SHEET_THUMB, Image.LANCZOS), (x, y))
        draw.text((x + 2, y + h + 3), "%d %s" % (i + 1, text)[:52], fill="#5a3a2a")
    small(sheet).save(out, optimize=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "debug")
    program = os.path.join(build, "dovrenna")
    out_dir = os.path.join(ROOT, "docs", "story")
    work = tempfile.mkdtemp(prefix="dovrenna-story-")
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    steps, names = build_script(shots)
    script = os.path.join(work, "story-script.json")
    with open(script, "w") as f:
        f.write("[\n" + ",\n".join("  " + json.dumps(s, ensure_ascii=False) for s in steps) +
                "\n]\n")
    run = subprocess.run([program, "--data-dir", os.path.join(work, "data"), "--script", script])
    if run.returncode != 0:
        sys.exit("story: the bake did not play through (exit code %d); pictures so far in %s" %
                 (run.returncode, shots))
    from PIL import Image

    os.makedirs(out_dir, exist_ok=True)
    for old in os.listdir(out_dir):
        if old.endswith(".png"):
            os.remove(os.path.join(out_dir, old))
    pictures = []
    for name, label in names:
        with Image.open(os.path.join(shots, name)) as im:
            small(im.convert("RGB").resize(SHOT_SIZE, Image.LANCZOS)).save(
                os.path.join(out_dir, name), optimize=True)
        pictures.append((os.path.join(out_dir, name), label))
    contact_sheet(pictures, os.path.join(out_dir, "contact-sheet.png"))
    if os.environ.get("STORY_KEEP"):
        print("story: full-size pictures in", shots)
    else:
        shutil.rmtree(work)
    print("story: %d pictures and the contact sheet in %s" % (len(names), out_dir))


if __name__ == "__main__":
    main()
