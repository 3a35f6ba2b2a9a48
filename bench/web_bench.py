#!/usr/bin/python3
"""The browser version's figures, in headless Chromium with its software renderer
(SwiftShader), on the site scripts/play.sh --web --no-serve builds:

  - the first load: every byte the server sends a new visitor (the page, the program, its
    packed files, the icons, the service worker and what it keeps), as transferred with the
    server's compression (gzip), and per file;
  - the page's own work from its first byte to the home page's first frame: the time the
    page's main thread was busy (the DevTools protocol's TaskDuration), with the wall time
    beside it (most of which is the start-up scene's seven-second loading bar), for a first
    launch (the policy accepted by the walkthrough 1.5 s in) and a later one;
  - each scene's frames over the whole autoplay: the program's work in a frame callback and
    the time from one frame to the next (what the page managed, drawing included), mean,
    median and 95th percentile, in ms.

  bench/web_bench.py [--json FILE]

The goals: at most 12 MB for the first load, at most 3 s of the page's work to the home
page, and the busiest baking scene's frame within 16.7 ms."""
import argparse
import http.server
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "app", "web", "tools"))
import browser  # noqa: E402
import serve  # noqa: E402

BAKING = ["Selection", "Scene2", "Scene4", "Scene3", "Scene5", "Scene6", "Scene7", "Scene8"]


class CountingServer:
    """serve.py's handler, counting the bytes of every answer's body by path."""

    def __init__(self):
        self.sent = {}
        counts, lock = self.sent, threading.Lock()

        class Counting(serve.Handler):
            def do_GET(self):
                writer = self.wfile
                total = [0]

                class Counter:
                    def write(self, data):
                        total[0] += len(data)
                        return writer.write(data)

                    def __getattr__(self, name):
                        return getattr(writer, name)

                self.wfile = Counter()
                try:
                    super().do_GET()
                finally:
                    self.wfile = writer
                    path = self.path.split("?")[0]
                    with lock:
                        counts[path] = counts.get(path, 0) + total[0]

        Counting.root = os.path.realpath(browser.SITE)
        self.httpd = http.server.ThreadingHTTPServer(("localhost", 0), Counting)
        self.httpd.daemon_threads = True
        self.url = "http://localhost:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()


def task_seconds(b):
    metrics = b.send("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def launch(b, url, home_timeout=120):
    """Navigates and waits for the home page: (main-thread seconds, wall seconds)."""
    b.send("Performance.enable", {"timeDomain": "threadTicks"})
    before = task_seconds(b)
    start = time.time()
    b.go(url)
    b.wait_for("window.Module && Module.dovrenna && Module.calledRun &&"
               " Module.dovrenna.gameState().scene === 'HomePage'", home_timeout, "the home page")
    wall = time.time() - start
    return task_seconds(b) - before, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(browser.SITE, "index.html")):
        sys.exit("web_bench.py: build the browser version first (scripts/play.sh --web --no-serve)")
    figures = {}
    server = CountingServer()
    profile = None
    b = browser.Browser()
    try:
        profile = b.profile
        b.own_profile = False
        # A first visit, its walkthrough accepting the policy, on to the end of the run.
        work, wall = launch(b, server.url + "?autoplay")
        figures["first launch: page's work to the home page (s)"] = round(work, 2)
        figures["first launch: wall time to the home page (s)"] = round(wall, 2)
        b.wait_for("navigator.serviceWorker.controller !== null", 60, "the service worker")
        b.wait_for("caches.keys().then(function (k) { return k.length > 0 &&"
                   " caches.open(k[0]).then(function (c) { return c.keys(); })"
                   ".then(function (r) { return r.length >= 9; }); })", 60, "the kept files")
        sent = dict(server.sent)
        figures["first load (bytes, gzip as sent)"] = sum(sent.values())
        figures["first load by file (bytes)"] = dict(sorted(sent.items(), key=lambda i: -i[1]))
        b.wait_for("window.dovrennaResult", 600, "the end of the autoplay")
        times = b.evaluate("Module.dovrenna.frameTimes()")
        figures["frames (ms)"] = times
        b.close()

        # A later launch on the same browser: no policy, the files from the service worker.
        b = browser.Browser(profile=profile)
        work, wall = launch(b, server.url)
        figures["later launch: page's work to the home page (s)"] = round(work, 2)
        figures["later launch: wall time to the home page (s)"] = round(wall, 2)
    finally:
        b.own_profile = True
        b.close()
        server.stop()

    print("first load: %.2f MB as sent (goal: at most 12 MB)" %
          (figures["first load (bytes, gzip as sent)"] / 1e6))
    for path, size in figures["first load by file (bytes)"].items():
        print("  %-28s %10d" % (path, size))
    for key in ("first launch", "later launch"):
        print("%s: %.2f s of the page's work to the home page (goal: at most 3 s), %.1f s wall" %
              (key, figures[key + ": page's work to the home page (s)"],
               figures[key + ": wall time to the home page (s)"]))
    print("frames, ms: %-14s %24s   %24s" % ("scene", "work mean/median/p95",
                                             "interval mean/median/p95"))
    times = figures["frames (ms)"]
    for scene in ["Startup", "HomePage", "LoadingInGame"] + BAKING:
        if scene not in times:
            continue
        w = times[scene]["work"]
        i = times[scene].get("interval", {"mean": 0, "median": 0, "p95": 0})
        print("  %-22s %7.2f %7.2f %7.2f   %7.2f %7.2f %7.2f" % (
            scene, w["mean"], w["median"], w["p95"], i["mean"], i["median"], i["p95"]))
    busiest = max((s for s in BAKING if s in times), key=lambda s: times[s]["work"]["p95"])
    print("busiest baking scene: %s, 95%% of its frames' work within %.2f ms (goal: 16.7 ms)" %
          (busiest, times[busiest]["work"]["p95"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=2)


if __name__ == "__main__":
    main()
