#!/usr/bin/python3
"""The browser version in headless Chromium (label `web`; scripts/test.sh builds the site
first): the whole autoplay, real touches, the storage across reloads and a closed browser,
the page's layout on a phone, offline play, an address opened past the grown-ups' gate, and
a short play in headless Firefox.

  web_test.py [--native DOVRENNA] [TEST_CLASS ...]

DOVRENNA is the native program (the autoplay's scenes are compared with its own); the
classes are those below (all when none is named). A test that cannot run here (no Chromium,
no site) exits with 77, which CTest counts as skipped. Screenshots of the autoplay go to
DOVRENNA_WEB_SHOTS (default build/web/shots; docs/web holds the ones the README shows)."""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

NATIVE = None
SHOTS = os.environ.get("DOVRENNA_WEB_SHOTS", os.path.join(browser.ROOT, "build", "web", "shots"))
SCENE_LINE = re.compile(r"^scene (\S+) t=\d+\.\d\d$")


class Page:
    """A browser with the site's page, and what the tests do with it."""

    def __init__(self, server, profile=None, driver=None, **metrics):
        self.server = server
        self.b = driver(profile=profile, **metrics) if driver else browser.Browser(
            profile=profile, **metrics)

    def open(self, query=""):
        self.leaving()
        self.b.go(self.server.url + query)
        self.running()

    def reload(self):
        self.leaving()
        self.b.reload()
        self.running()

    def leaving(self):
        # The page being left is marked, so that the new one is told from it.
        self.start = len(self.b.console)
        self.b.evaluate("window.dovrennaLeft = true")

    def running(self):
        self.b.wait_for("!window.dovrennaLeft && window.Module && Module.dovrenna &&"
                        " Module.calledRun === true", 90, "the program running")

    def state(self):
        return self.b.evaluate("Module.dovrenna.gameState()")

    def wait_scene(self, name, timeout=60):
        return self.b.wait_for("Module.dovrenna.gameState().scene === %s" % json.dumps(name),
                               timeout, "scene " + name)

    def where(self, name):
        return self.b.evaluate("Module.dovrenna.where(%s)" % json.dumps(name))

    def wait_where(self, name, timeout=30):
        return self.b.wait_for("Module.dovrenna.where(%s)" % json.dumps(name), timeout, name)

    def tap(self, name, timeout=30):
        point = self.wait_where(name, timeout)
        self.b.tap(point["x"], point["y"])
        return point

    def drag(self, name, to, extra=None, steps=30):
        """A finger from the object to the other one over `steps` moves; `extra(i)` gives a
        second finger's touch list for move i (or None)."""
        start, end = self.wait_where(name), self.wait_where(to)
        self.b.touch("touchStart", [(0, (start["x"], start["y"]))])
        for i in range(1, steps + 1):
            x = start["x"] + (end["x"] - start["x"]) * i / steps
            y = start["y"] + (end["y"] - start["y"]) * i / steps
            points = [(0, (x, y))]
            kind = "touchMove"
            more = extra(i) if extra else None
            if more:
                kind, second = more
                if second:
                    points.append((1, second))
            self.b.touch(kind, points)
            time.sleep(1 / 30)
        self.b.touch("touchEnd", [])
        return start, end

    def no_policy_until_home(self, timeout=60):
        """The launch goes to the home page without asking for the policy."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            state = self.state()
            if state.get("scene") == "HomePage":
                return
            if self.where("AcceptButton") is not None:
                raise AssertionError("the policy panel was asked for again")
            time.sleep(0.1)
        raise AssertionError("no home page within %g s" % timeout)

    def scene_lines(self):
        return [line for line in self.b.lines(self.start) if SCENE_LINE.match(line)]

    def read_file(self, path):
        """A file of the page's file system as text; None when it is not there."""
        return self.b.evaluate(
            "(function () { try { return new TextDecoder().decode(FS.readFile(%s)); }"
            " catch (e) { return null; } })()" % json.dumps(path))

    def stored(self):
        self.b.evaluate("Module.dovrenna.stored()", await_promise=True)

    def close(self):
        self.b.close()


class WebTest(unittest.TestCase):
    def setUp(self):
        try:
            self.server = browser.Server()
        except browser.Skip as why:
            raise unittest.SkipTest(str(why))
        self.pages = []
        self.profiles = []

    def tearDown(self):
        for page in self.pages:
            page.close()
        self.server.stop()
        for profile in self.profiles:
            shutil.rmtree(profile, ignore_errors=True)

    def page(self, profile=None, driver=None, **metrics):
        try:
            page = Page(self.server, profile, driver, **metrics)
        except browser.Skip as why:
            raise unittest.SkipTest(str(why))
        self.pages.append(page)
        return page

    def profile(self):
        folder = tempfile.mkdtemp(prefix="dovrenna-profile-")
        self.profiles.append(folder)
        return folder

    def reopen(self, page, profile):
        """The browser closed (its storage written) and opened again on the same profile."""
        page.close()
        self.pages.remove(page)
        return self.page(profile)

    def shoot(self, page, name):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, name + ".png")
        page.b.screenshot(path)
        with open(path, "rb") as f:
            data = f.read()
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), (1280, 720), name)
        self.assertGreater(len(data), 20000, name + " looks empty")


def native_autoplay():
    """The native autoplay on a fresh data folder: its trace's scene lines and its event log;
    None when no native program was named."""
    if not NATIVE:
        return None
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([NATIVE, "--headless", "--autoplay", "--trace", "--data-dir", data],
                             capture_output=True, text=True, timeout=300, check=True).stdout
        with open(os.path.join(data, "events.jsonl")) as f:
            events = f.read()
    return [line for line in out.splitlines() if SCENE_LINE.match(line)], events


class Autoplay(WebTest):
    def test_the_walkthrough_comes_round_and_everything_it_made_stays(self):
        profile = self.profile()
        page = self.page(profile)
        # Four frames of the walkthrough for each frame the browser shows.
        page.open("?autoplay&trace&speed=4")
        # Two baking scenes as the walkthrough reaches them (the home page, which it leaves
        # within a second at this speed, is taken on the next launch below).
        # The mixing machine waits for the funnel's four; the oven bakes.
        for scene, after in (("Scene2", 20), ("Scene5", 6.5)):
            page.wait_scene(scene, 240)
            since = page.state()["time"]
            page.b.wait_for("Module.dovrenna.gameState().time > %g" % (since + after), 60,
                            "%s, %g s in" % (scene, after))
            self.shoot(page, scene.lower())
        result = page.b.wait_for("window.dovrennaResult", 600, "the end of the autoplay")
        self.assertEqual(result["code"], 0, page.b.console_text())
        # The walkthroughs play on the headless frame step, so the run is the native one to
        # the frame: the same trace, and the same calls to the same simulated services.
        lines = page.scene_lines()
        self.assertEqual(lines[0].split()[1], "Startup")
        self.assertEqual(lines[-1].split()[1], "HomePage")
        self.assertEqual(page.b.lines(page.start).count("dovrenna: the run is over (exit code 0)"),
                         1)
        errors = [text for level, text in page.b.console[page.start:] if level == "error"]
        self.assertEqual(errors, [])
        events = page.read_file("/data/events.jsonl")
        native = native_autoplay()
        if native is not None:
            self.assertEqual(lines, native[0])
            self.assertEqual(events, native[1])
            # And the family rules hold over it.
            with tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "events.jsonl"), "w") as f:
                    f.write(events)
                audit = subprocess.run([NATIVE, "--audit", folder], capture_output=True,
                                       text=True, timeout=60)
                self.assertEqual(audit.returncode, 0, audit.stdout + audit.stderr)
        page.stored()

        # The browser closed and opened again: the album's picture is there, the policy is
        # not asked again, and a scene finished before shows its arrow from the start.
        page = self.reopen(page, profile)
        page.open("?trace")
        album = page.b.evaluate("FS.readdir('/data/album')")
        self.assertIn("0001.png", album)
        header = page.b.evaluate("Array.from(FS.readFile('/data/album/0001.png').slice(0, 24))")
        self.assertEqual(bytes(header[:8]), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", bytes(header[16:24])), (960, 600))
        page.no_policy_until_home()
        time.sleep(1.5)
        self.shoot(page, "home")
        page.tap("PlayButton")
        page.tap("TapToStart")
        page.wait_scene("Selection")
        time.sleep(1.5)
        page.tap("BubbleButton")
        page.wait_scene("Scene2")
        arrow = page.wait_where("NextButton", 10)
        box = page.b.evaluate("(function () { var r = Module.canvas.getBoundingClientRect();"
                              " return [r.left, r.top, r.right, r.bottom]; })()")
        self.assertTrue(box[0] < arrow["x"] < box[2] and box[1] < arrow["y"] < box[3],
                        "the finished scene's arrow stands on the screen: %s in %s" % (arrow, box))


class Touch(WebTest):
    def test_fingers_and_the_mouse_play_and_the_page_is_the_phone(self):
        # Sound is left to the browser's rule here: it may start only with a gesture.
        page = self.page(autoplay_policy=False)
        page.open("?trace")
        page.wait_where("AcceptButton", 60)
        self.assertEqual(page.b.evaluate("Module.SDL2.audioContext.state"), "suspended")
        # What the game mixes is heard: the buffers the browser plays are not all silence.
        page.b.evaluate("(function () { var node = Module.SDL2.audio.scriptProcessorNode;"
                        " var play = node.onaudioprocess; window.dovrennaHeard = 0;"
                        " node.onaudioprocess = function (e) { play(e);"
                        "   var d = e.outputBuffer.getChannelData(0);"
                        "   for (var i = 0; i < d.length; i++)"
                        "     if (Math.abs(d[i]) > 0.001) { window.dovrennaHeard++; break; } }; })()")
        page.tap("AcceptButton")
        page.b.wait_for("Module.SDL2.audioContext.state === 'running'", 10,
                        "the sound started by the first touch")
        page.wait_scene("HomePage", 30)
        page.b.wait_for("window.dovrennaHeard > 5", 20, "the home page's tune heard")
        time.sleep(1.5)

        # The browser's back is the phone's back key: the home page asks to leave.
        page.b.evaluate("history.back()")
        page.wait_where("ExitNoButton", 10)
        page.tap("ExitNoButton")
        page.b.wait_for("!Module.dovrenna.where('ExitNoButton')", 10, "the exit panel closed")

        # The page out of sight is the app in the background, and back.
        page.b.evaluate("Object.defineProperty(document, 'hidden', {configurable: true,"
                        " get: function () { return true; }});"
                        "Object.defineProperty(document, 'visibilityState', {configurable: true,"
                        " get: function () { return 'hidden'; }});"
                        "document.dispatchEvent(new Event('visibilitychange'))")
        page.b.wait_for("Module.dovrenna.gameState().paused", 10, "the app in the background")
        page.b.evaluate("delete document.hidden; delete document.visibilityState;"
                        "document.dispatchEvent(new Event('visibilitychange'))")
        page.b.wait_for("!Module.dovrenna.gameState().paused", 10, "the app in the foreground")

        page.tap("PlayButton")
        time.sleep(0.5)
        page.tap("TapToStart")
        page.wait_scene("Selection")
        time.sleep(1.5)
        page.tap("BubbleButton")
        page.wait_scene("Scene2")
        time.sleep(1.5)

        # A drag with a second finger down and up on the way: the drag goes on to the bowl.
        flour = page.wait_where("Flour")

        def second_finger(i):
            if i == 10:
                return "touchStart", (60, 600)
            if 10 < i < 20:
                return "touchMove", (60 + i, 600)
            if i == 20:
                return "touchEnd", None
            return None

        page.drag("Flour", "MixerBowl", second_finger)
        time.sleep(1)
        after = page.where("Flour")
        self.assertTrue(after is None or abs(after["x"] - flour["x"]) > 50,
                        "the flour went into the bowl, not back to its place: %s" % after)

        # The mouse is a finger too.
        sugar, bowl = page.wait_where("Sugar"), page.wait_where("MixerBowl")
        send = page.b.send
        send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": sugar["x"], "y": sugar["y"]})
        send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": sugar["x"],
                                          "y": sugar["y"], "button": "left", "clickCount": 1})
        for i in range(1, 31):
            x = sugar["x"] + (bowl["x"] - sugar["x"]) * i / 30
            y = sugar["y"] + (bowl["y"] - sugar["y"]) * i / 30
            send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y,
                                              "button": "left", "buttons": 1})
            time.sleep(1 / 30)
        send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": bowl["x"], "y": bowl["y"],
                                          "button": "left", "clickCount": 1})
        time.sleep(1)
        after = page.where("Sugar")
        self.assertTrue(after is None or abs(after["x"] - sugar["x"]) > 50,
                        "the sugar went into the bowl: %s" % after)

        # Leaving the bakery ends the run; the page offers to play again.
        page.b.evaluate("history.back()")
        page.tap("ExitYesButton", 10)
        result = page.b.wait_for("window.dovrennaResult", 20, "the end of the run")
        self.assertEqual(result["code"], 0)
        self.assertFalse(page.b.evaluate("document.getElementById('over').hidden"))
        errors = [text for level, text in page.b.console[page.start:] if level == "error"]
        self.assertEqual(errors, [])


class Storage(WebTest):
    def test_saves_survive_reloads_even_in_their_middle(self):
        profile = self.profile()
        page = self.page(profile)
        page.open("?trace")
        page.tap("AcceptButton", 60)
        page.wait_scene("HomePage", 30)
        page.b.evaluate("Module.dovrenna.savePreference('WebTest', 1, true)")
        page.stored()

        written = {1}
        for round, delay in enumerate([0, 0.005, 0.02, 0.05, 0.1, 0.2]):
            # Saves one after another, and the page reloaded in their middle.
            first = (round + 1) * 100
            page.b.evaluate(
                "(function () { for (var i = 0; i < 40; i++)"
                " Module.dovrenna.savePreference('WebTest', %d + i, false); })()" % first)
            written.update(range(first, first + 40))
            time.sleep(delay)
            page.reload()
            text = page.read_file("/data/prefs.json")
            prefs = json.loads(text)
            self.assertEqual(prefs["int"]["PrivacyPolicy"], 1, "round %d" % round)
            self.assertIn(prefs["int"]["WebTest"], written, "round %d" % round)
            self.assertIsNone(page.read_file("/data/prefs.json.bad"))
        # The reload asked no policy: the preferences were kept.
        page.no_policy_until_home()

        # What was saved and stored is there after the browser is closed.
        page.b.evaluate("Module.dovrenna.savePreference('WebTest', 7777, true)")
        page.stored()
        page = self.reopen(page, profile)
        page.open("")
        self.assertEqual(json.loads(page.read_file("/data/prefs.json"))["int"]["WebTest"], 7777)


class Layout(WebTest):
    def test_the_canvas_keeps_the_games_aspect_at_the_phones_pixel_ratio(self):
        # A phone held landscape, at three device pixels to a CSS pixel.
        page = self.page(width=844, height=390, scale=3, mobile=True)
        page.open("?trace")
        page.wait_scene("Startup", 60)

        def fits(width, height, ratio=3):
            page.b.wait_for("Module.dovrenna.gameState().screen[0] === Module.canvas.width", 10,
                            "the drawable following the canvas")
            box = page.b.evaluate("(function () { var r = Module.canvas.getBoundingClientRect();"
                                  " return [r.left, r.top, r.width, r.height,"
                                  " Module.canvas.width, Module.canvas.height]; })()")
            left, top, w, h, pixels_w, pixels_h = box
            self.assertAlmostEqual(w / h, 1280 / 720, delta=0.01)
            self.assertTrue(abs(w - width) <= 1 or abs(h - height) <= 1, box)
            self.assertAlmostEqual(left, (width - w) / 2, delta=1)
            self.assertAlmostEqual(top, (height - h) / 2, delta=1)
            self.assertAlmostEqual(pixels_w, w * ratio, delta=ratio)
            self.assertAlmostEqual(pixels_h, h * ratio, delta=ratio)
            state = page.state()
            self.assertEqual(state["screen"], [pixels_w, pixels_h])

        fits(844, 390)
        # Turned upright: the game letterboxed across the top and bottom.
        page.b.send("Emulation.setDeviceMetricsOverride",
                    {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True,
                     "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        time.sleep(0.5)
        fits(390, 844)
        # The same screen at another pixel ratio (a zoom): the game draws at the new one.
        page.b.send("Emulation.setDeviceMetricsOverride",
                    {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True,
                     "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        time.sleep(0.5)
        fits(390, 844, 2)
        accept = page.wait_where("AcceptButton", 30)
        page.b.tap(accept["x"], accept["y"])
        page.wait_scene("HomePage", 30)


class Firefox(WebTest):
    def test_the_game_plays_by_touch_and_keeps_its_data_in_firefox(self):
        profile = self.profile()
        page = self.page(profile, driver=browser.Firefox)
        page.open("?trace")
        self.assertTrue(page.b.evaluate("crossOriginIsolated"))
        page.tap("AcceptButton", 60)
        page.wait_scene("HomePage", 30)
        page.b.wait_console("scene HomePage t=", 5, page.start)
        page.stored()
        page.reload()
        page.no_policy_until_home()


ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
        "eighteen", "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]


def number_in_words(words):
    """The grown-ups' gate's number ("six hundred and forty-seven") as digits."""
    total = 0
    for word in words.replace("-", " ").split():
        if word in ONES:
            total += ONES.index(word)
        elif word in TENS:
            total += 10 * TENS.index(word)
        elif word == "hundred":
            total *= 100
    return total


class Gate(WebTest):
    def test_an_address_the_game_opens_becomes_a_tab_after_the_gate(self):
        page = self.page()
        page.b.send("Target.setDiscoverTargets", {"discover": True})
        page.open("?trace")
        page.tap("AcceptButton", 60)
        page.wait_scene("HomePage", 30)
        time.sleep(2)
        page.tap("SettingsButton")
        time.sleep(0.5)
        page.tap("PrivacyPolicyLinkButton")
        question = page.b.wait_for("Module.dovrenna.text('GateQuestion')", 10, "the question")
        self.assertTrue(question.startswith("Tap "), question)
        self.assertEqual(self.new_tabs(page), [], "nothing opens before the gate is passed")
        for digit in "%03d" % number_in_words(question[4:]):
            page.tap("GateKey" + digit)
            time.sleep(0.3)
        deadline = time.time() + 10
        while not self.new_tabs(page) and time.time() < deadline:
            time.sleep(0.1)
        tabs = self.new_tabs(page)
        self.assertEqual(len(tabs), 1, tabs)
        events = [json.loads(line) for line in page.read_file("/data/events.jsonl").splitlines()]
        calls = [(e["svc"], e["call"]) for e in events]
        self.assertIn(("gate", "Passed"), calls)
        opened = [e for e in events if (e["svc"], e["call"]) == ("os", "OpenUrl")]
        self.assertEqual(len(opened), 1)
        self.assertTrue(opened[0]["address"].startswith("http"), opened)
        self.assertEqual(tabs[0], opened[0]["address"])

    def new_tabs(self, page):
        """The pages opened beside the game's, by their last address."""
        with page.b.lock:
            infos = [e["params"]["targetInfo"] for e in page.b.events
                     if e["method"] in ("Target.targetCreated", "Target.targetInfoChanged")]
        urls = {}
        for info in infos:
            if info["type"] == "page" and info["targetId"] != page.b.target_id and \
                    info["url"] != "about:blank":
                urls[info["targetId"]] = info["url"]
        return list(urls.values())


class Offline(WebTest):
    def test_once_loaded_it_plays_without_the_server_and_without_a_network(self):
        page = self.page()
        page.open("?trace")
        page.b.wait_for("navigator.serviceWorker.controller !== null", 30, "the service worker")
        with open(os.path.join(browser.SITE, "sw.js")) as f:
            files = json.loads(re.search(r"const FILES = (\[.*\]);", f.read()).group(1))
        page.b.wait_for("caches.keys().then(function (k) { return caches.open(k[0]); })"
                        ".then(function (c) { return c.keys(); })"
                        ".then(function (r) { return r.length >= %d; })" % len(files), 30,
                        "every file kept")
        # The browser can add it to a home screen: nothing stands against installing it.
        errors = page.b.send("Page.getInstallabilityErrors")["installabilityErrors"]
        self.assertEqual(errors, [])
        manifest = page.b.send("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [])
        self.server.stop()

        # The server gone, a reload plays.
        page.open("?trace")
        self.assertTrue(page.b.evaluate("crossOriginIsolated"))
        page.tap("AcceptButton", 60)
        page.wait_scene("HomePage", 30)
        # The browser offline: the game's no-internet popup, gone once it is back.
        page.b.send("Network.emulateNetworkConditions",
                    {"offline": True, "latency": 0, "downloadThroughput": -1,
                     "uploadThroughput": -1})
        page.b.wait_for("!Module.dovrenna.gameState().online", 10, "the device offline")
        page.wait_where("InternetPanelCard", 15)
        page.b.send("Network.emulateNetworkConditions",
                    {"offline": False, "latency": 0, "downloadThroughput": -1,
                     "uploadThroughput": -1})
        page.b.wait_for("!Module.dovrenna.where('InternetPanelCard')", 20, "the popup gone")

        # A profile shipped with the page: the device starts offline, and the popup says so.
        page.open("?profile=offline&trace")
        page.wait_where("InternetPanelCard", 30)
        self.assertFalse(page.state()["online"])


def main():
    global NATIVE
    args = sys.argv[1:]
    if args[:1] == ["--native"]:
        NATIVE, args = args[1], args[2:]
    if not os.path.isfile(os.path.join(browser.SITE, "index.html")):
        print("web_test.py: skipped: the browser version is not built "
              "(scripts/play.sh --web --no-serve)", file=sys.stderr)
        sys.exit(77)
    result = unittest.main(argv=[sys.argv[0], "-v"] + args, exit=False).result
    if result.skipped and not result.failures and not result.errors and \
            len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
