"""Headless Chromium driven through its DevTools protocol, and the browser version's site
served as scripts/play.sh --web serves it: what the tests of the browser version and its
benchmark (tests/web/, bench/web_bench.py) stand on.

Chromium is found on the PATH (chromium, chromium-browser, google-chrome) unless
DOVRENNA_CHROMIUM names it; it runs on a profile folder of its own, with the flags that keep
it from calling home, and without its sandbox only when running as root (which it refuses
otherwise). The server and the browser each take a free port of their own."""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.environ.get("DOVRENNA_WEB_SITE", os.path.join(ROOT, "build", "web", "site"))
SERVER = os.path.join(ROOT, "app", "web", "tools", "serve.py")


def find_chromium():
    named = os.environ.get("DOVRENNA_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Skip(Exception):
    """The test cannot run here (no browser, no site); it says why."""


class Server:
    """serve.py on a free port, until stopped."""

    def __init__(self, root=SITE):
        if not os.path.isfile(os.path.join(root, "index.html")):
            raise Skip("the browser version is not built (scripts/play.sh --web --no-serve)")
        self.process = subprocess.Popen([sys.executable, SERVER, "--root", root, "--port", "0"],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith("http://"):
            self.stop()
            raise RuntimeError("the server did not start: " + line)
        self.url = line

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Session:
    """A browser's remote protocol over one websocket: numbered commands, their answers, and
    the events between them, read on a thread of their own; and what the tests wait for."""

    def connect(self, address):
        self.socket = websocket.create_connection(address, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.lock = threading.Lock()
        self.answers = {}
        self.events = []
        self.console = []  # (level, text) of the page's console, in order
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                message = json.loads(self.socket.recv())
            except Exception:
                return
            with self.lock:
                if "id" in message:
                    self.answers[message["id"]] = message
                else:
                    self.events.append(message)
                    line = self.console_line(message)
                    if line:
                        self.console.append(line)

    def command(self, method, params, timeout):
        """The answer to one command, as the protocol gives it."""
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params or {}}))
        deadline = time.time() + timeout
        while True:
            with self.lock:
                if ident in self.answers:
                    return self.answers.pop(ident)
            if time.time() > deadline:
                raise TimeoutError(method + " got no answer")
            time.sleep(0.002)

    def wait_for(self, expression, timeout, what=None):
        """Polls a JavaScript expression until it is true; its value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.evaluate(expression, await_promise=True)
            except RuntimeError:
                value = None
            if value:
                return value
            time.sleep(0.05)
        raise TimeoutError("waited %g s for %s; the console said:\n%s" % (
            timeout, what or expression, self.console_text()))

    def wait_console(self, text, timeout, start=0):
        """Waits for a console line containing `text` (from line `start` on): its index."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            with self.lock:
                for i in range(start, len(self.console)):
                    if text in self.console[i][1]:
                        return i
            time.sleep(0.02)
        raise TimeoutError("no console line with %r within %g s; the console said:\n%s" % (
            text, timeout, self.console_text()))

    def console_text(self):
        with self.lock:
            return "\n".join("%s: %s" % line for line in self.console[-60:])

    def lines(self, start=0):
        with self.lock:
            return [text for _, text in self.console[start:]]


class Browser(Session):
    """One headless Chromium with one page, driven over the DevTools protocol.

    `profile` is its profile folder: the same folder again is the same browser's storage
    (a reload, or the browser closed and opened again). With `autoplay_policy` the page may
    start its sound without a gesture (the tests that do not look at sound)."""

    def __init__(self, profile=None, width=1280, height=720, scale=1, mobile=False,
                 autoplay_policy=True):
        chromium = find_chromium()
        if not chromium:
            raise Skip("no Chromium on the PATH (scripts/setup-debian.sh web installs it; "
                       "DOVRENNA_CHROMIUM names another)")
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="dovrenna-chromium-")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        args = [chromium, "--headless=new", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--disable-extensions",
                "--disable-features=Translate,MediaRouter,OptimizationHints",
                "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if autoplay_policy:
            args.insert(1, "--autoplay-policy=no-user-gesture-required")
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 30
        port = None
        while port is None:
            if os.path.exists(port_file):
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[0].isdigit():
                    port = int(lines[0])
                    break
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("Chromium did not start (see %s)" % self.log.name)
            time.sleep(0.05)
        self.devtools = "http://127.0.0.1:%d" % port
        with urllib.request.urlopen(self.devtools + "/json/list") as answer:
            targets = json.load(answer)
        page = next(t for t in targets if t["type"] == "page")
        self.target_id = page["id"]
        self.connect(page["webSocketDebuggerUrl"])
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Network.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": mobile})
        if mobile:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    @staticmethod
    def console_line(message):
        if message["method"] == "Runtime.consoleAPICalled":
            p = message["params"]
            return p["type"], " ".join(str(a.get("value", a.get("description", "")))
                                       for a in p["args"])
        if message["method"] == "Runtime.exceptionThrown":
            d = message["params"]["exceptionDetails"]
            return "exception", d.get("exception", {}).get("description", d.get("text", ""))
        return None

    def send(self, method, params=None, timeout=60):
        answer = self.command(method, params, timeout)
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def evaluate(self, expression, await_promise=False, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise}, timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"].get(
                "exception", {}).get("description", result["exceptionDetails"].get("text"))))
        return result["result"].get("value")

    def go(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    # Real touches, as a phone's screen sends them (CSS pixels of the page).
    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent",
                  {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 8,
                                                  "radiusY": 8, "force": 1}
                                                 for i, (x, y) in points]})

    def tap(self, x, y):
        self.touch("touchStart", [(0, (x, y))])
        time.sleep(0.08)
        self.touch("touchEnd", [])

    def close(self):
        _end(self.socket, self.process)
        self.log.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Firefox(Session):
    """Headless Firefox with one page, driven over WebDriver BiDi (its own protocol): the
    little the tests ask of a second browser. Found on the PATH (firefox-esr, firefox) unless
    DOVRENNA_FIREFOX names it; its profile turns off what would call home."""

    PREFS = {
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "app.update.disabledForTesting": True,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "extensions.update.enabled": False,
        "messaging-system.rsexperimentloader.enabled": False,
        "remote.prefs.recommended": True,
        # Touch events as a phone's browser sends them.
        "dom.w3c_touch_events.enabled": 1,
    }

    @staticmethod
    def find():
        named = os.environ.get("DOVRENNA_FIREFOX")
        if named:
            return named
        for name in ("firefox-esr", "firefox"):
            found = shutil.which(name)
            if found:
                return found
        return None

    def __init__(self, profile=None, width=1280, height=720):
        firefox = self.find()
        if not firefox:
            raise Skip("no Firefox on the PATH (DOVRENNA_FIREFOX names one)")
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="dovrenna-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in self.PREFS.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        self.process = subprocess.Popen(
            [firefox, "--headless", "--no-remote", "--remote-debugging-port", "0", "--profile",
             self.profile, "--width", str(width), "--height", str(height)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        address = None
        deadline = time.time() + 60
        while address is None:
            line = self.process.stderr.readline()
            if not line or time.time() > deadline:
                self.close()
                raise RuntimeError("Firefox did not start")
            if "WebDriver BiDi listening on " in line:
                address = line.split("WebDriver BiDi listening on ")[1].split()[0]
        threading.Thread(target=self._drain, daemon=True).start()
        self.connect(address + "/session")
        self.send("session.new", {"capabilities": {}})
        self.send("session.subscribe", {"events": ["log.entryAdded"]})
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]

    def _drain(self):
        for _ in self.process.stderr:
            pass

    @staticmethod
    def console_line(message):
        if message.get("method") == "log.entryAdded":
            entry = message["params"]
            return entry.get("level"), entry.get("text")
        return None

    def send(self, method, params=None, timeout=60):
        answer = self.command(method, params, timeout)
        if answer.get("type") == "error":
            raise RuntimeError("%s: %s" % (method, answer.get("message")))
        return answer["result"]

    def evaluate(self, expression, await_promise=True, timeout=60):
        result = self.send("script.evaluate", {"expression": expression, "awaitPromise": True,
                                               "target": {"context": self.context},
                                               "resultOwnership": "none"}, timeout)
        if result.get("type") != "success":
            raise RuntimeError("%s: %s" % (expression, result.get("exceptionDetails", {})))
        return _bidi_value(result["result"])

    def go(self, url):
        self.send("browsingContext.navigate", {"context": self.context, "url": url,
                                               "wait": "none"})

    def reload(self):
        self.send("browsingContext.reload", {"context": self.context, "wait": "none"})

    def screenshot(self, path):
        data = self.send("browsingContext.captureScreenshot", {"context": self.context})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def tap(self, x, y):
        """A finger down and up at a point of the page (CSS pixels)."""
        self.send("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                        {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 80},
                        {"type": "pointerUp", "button": 0}]}]})

    def close(self):
        _end(self.socket, self.process)
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def _end(socket, process):
    """Closes a browser's protocol socket and ends the browser (killed after 10 s)."""
    try:
        socket.close()
    except Exception:
        pass
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _bidi_value(remote):
    """A BiDi remote value as Python."""
    kind = remote.get("type")
    value = remote.get("value")
    if kind == "array":
        return [_bidi_value(v) for v in value]
    if kind == "object":
        return {k: _bidi_value(v) for k, v in value}
    if kind in ("undefined", "null"):
        return None
    return value
