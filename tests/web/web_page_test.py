#!/usr/bin/env python3
"""The web build in headless Chromium, as a phone would show it.

Builds the game with scripts/build-web (incremental), serves a copy of build/web
on 127.0.0.1 on a free port, and drives Chromium through its DevTools protocol on
a pipe. It checks that the game boots into Level Base, draws with WebGL 2
at the phone's pixel size (the scene over the camera's clear colour, or only that
colour in a build without the renderer), takes touches in engine pixels
(bottom-left origin), starts sound after the first touch, and keeps the save
store and the preferences in the browser's storage across a reload.

Exits 0 on success, 1 on a failure, 77 (skipped) when emscripten or Chromium is
not installed. Everything it starts is stopped when it ends; every wait is bounded.
Set EPOCH_WEB_SCREENSHOT=file.png to keep a screenshot of the booted page, and
EPOCH_WEB_NO_BUILD=1 to test what is in build/web without building.
"""

import base64
import ctypes
import fcntl
import functools
import http.server
import json
import os
import queue
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Within the CTest time-out (tests/web/CMakeLists.txt): building, waiting for another
# checkout's build of build/web, then each browser step.
BUILD_TIMEOUT = 900
LOCK_TIMEOUT = 300
STEP_TIMEOUT = 45

# A portrait phone: 390 x 844 CSS pixels at 2 device pixels each.
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}
BUFFER = (PHONE["width"] * 2, PHONE["height"] * 2)
RECORD_KEY = "epoch-runner/data/PlayerData.json"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class DevTools:
    """The DevTools protocol over --remote-debugging-pipe: JSON messages ended by NUL."""

    def __init__(self, to_browser, from_browser):
        self.out = os.fdopen(to_browser, "wb", buffering=0)
        self.inp = os.fdopen(from_browser, "rb", buffering=0)
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.lock = threading.Condition()
        self.console = []
        self.session = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            chunk = self.inp.read(65536)
            if not chunk:
                with self.lock:
                    self.replies[None] = True
                    self.lock.notify_all()
                return
            pending += chunk
            while b"\0" in pending:
                raw, pending = pending.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self.lock:
                        self.replies[message["id"]] = message
                        self.lock.notify_all()
                else:
                    self._event(message)

    def _event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(arg.get("value", arg.get("description", ""))) for arg in params.get("args", []))
            self.console.append(f"[{params.get('type')}] {text}")
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text")
            self.console.append(f"[exception] {text}")
        self.events.put(message)

    def call(self, method, params=None, session=True, timeout=STEP_TIMEOUT):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        try:
            self.out.write(json.dumps(message).encode() + b"\0")
        except OSError as error:
            raise Failure(f"Chromium is gone ({error}) before {method}")
        deadline = time.monotonic() + timeout
        with self.lock:
            while self.next_id not in self.replies:
                if None in self.replies:
                    raise Failure(f"Chromium closed the DevTools pipe during {method}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"no answer to {method} within {timeout} s")
                self.lock.wait(left)
            reply = self.replies.pop(self.next_id)
        if "error" in reply:
            raise Failure(f"{method} failed: {reply['error']}")
        return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise Failure(f"page script failed: {expression}: {result['exceptionDetails'].get('text')}")
        return result.get("result", {}).get("value")

    # A read of the page's data set is made safe for the moments after a navigation or a reload,
    # when the new document has no body yet: it reads as empty until the body exists.
    def dataset(self, key, default):
        return self.evaluate(f"(document.body && document.body.dataset.{key}) || {default!r}")

    def state(self):
        raw = self.dataset("state", "")
        return json.loads(raw) if raw else {}

    def wait_for(self, what, predicate, timeout=STEP_TIMEOUT):
        """Polls the page's data-state until predicate(state) holds; returns the state."""
        deadline = time.monotonic() + timeout
        state = {}
        while time.monotonic() < deadline:
            if self.dataset("aborted", ""):
                raise Failure(f"the game aborted while waiting for {what}: {self.status_line()}")
            state = self.state()
            if state and predicate(state):
                return state
            time.sleep(0.1)
        raise Failure(f"timed out after {timeout} s waiting for {what}; last state: {json.dumps(state)}")

    def status_line(self):
        return self.evaluate("(document.getElementById('status') || {}).textContent || ''")

    def frames(self):
        return int(self.dataset("frames", "0"))

    def drain_events(self):
        while True:
            try:
                self.events.get_nowait()
            except queue.Empty:
                return

    def wait_event(self, method, timeout=STEP_TIMEOUT):
        """Waits for the next protocol event of the given method (events raised before the last drain do not count)."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"no {method} within {timeout} s")
            try:
                message = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if message.get("method") == method:
                return message.get("params", {})

    def load(self, method, params):
        """Navigates or reloads and returns once the new document has loaded, so no poll meets a half-built page."""
        self.drain_events()
        self.call(method, params)
        self.wait_event("Page.loadEventFired")


def read_png(data):
    """Decodes an 8-bit RGB or RGBA PNG into (width, height, rows of RGB tuples)."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "the screenshot is not a PNG")
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and kind in (2, 6), f"unexpected PNG format (depth {depth}, colour type {kind})")
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind_of_filter, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind_of_filter == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind_of_filter == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def build():
    """scripts/build-web, incremental; its output is passed through."""
    build_process = subprocess.Popen([os.path.join(ROOT, "scripts", "build-web")], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, stdin=subprocess.DEVNULL,
                                     start_new_session=True)
    lines = queue.Queue()

    def pump():
        for line in build_process.stdout:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=pump, daemon=True).start()
    deadline = time.monotonic() + BUILD_TIMEOUT
    try:
        while True:
            try:
                line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure(f"scripts/build-web did not finish within {BUILD_TIMEOUT} s") from None
            if line is None:
                break
            sys.stdout.write("  " + line)
        check(build_process.wait() == 0, f"scripts/build-web failed (exit {build_process.returncode})")
    finally:
        stop(build_process)


def copy_build(folder):
    """Copies the built page, holding the build lock, so no other checkout's build changes it under the test."""
    with open(os.path.join(ROOT, "build", ".web-build.lock"), "w") as lock:
        deadline = time.monotonic() + LOCK_TIMEOUT
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                check(time.monotonic() < deadline, "another build of build/web holds its lock for too long")
                time.sleep(0.5)
        for name in ("index.html", "app.js", "app.wasm", "app.data"):
            source = os.path.join(ROOT, "build", "web", name)
            check(os.path.isfile(source), f"{source} was not built")
            shutil.copy(source, folder)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(folder):
    """Serves the folder on 127.0.0.1 on a free port, from a thread; returns (server, url)."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def move_above_nine(fd):
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
    os.close(fd)
    return moved


def die_with_parent():
    """In the child: the browser is killed when this test process dies, however it dies."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_chromium(browser, profile):
    to_browser_r, to_browser_w = os.pipe()
    from_browser_r, from_browser_w = os.pipe()
    # Out of the way of 3 and 4, where the browser expects them.
    to_browser_r, from_browser_w = (move_above_nine(fd) for fd in (to_browser_r, from_browser_w))
    flags = [
        "--headless", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic", "--disable-extensions",
        "--disable-default-apps", "--mute-audio", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
        f"--user-data-dir={profile}", "--remote-debugging-pipe", "about:blank",
    ]
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")
    # The protocol pipe is the browser's fd 3 (commands in) and fd 4 (replies out); bash, not sh,
    # redirects descriptors above 9.
    shell = f'exec "$0" "$@" 3<&{to_browser_r} 4>&{from_browser_w} {to_browser_r}<&- {from_browser_w}>&-'
    process = subprocess.Popen(["/bin/bash", "-c", shell, browser] + flags, pass_fds=(to_browser_r, from_browser_w),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True, preexec_fn=die_with_parent)
    os.close(to_browser_r)
    os.close(from_browser_w)
    return process, DevTools(to_browser_w, from_browser_r)


def open_phone_page(tools):
    targets = tools.call("Target.getTargets", session=False)["targetInfos"]
    page = next(t for t in targets if t["type"] == "page")
    tools.session = tools.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                               session=False)["sessionId"]
    tools.call("Runtime.enable")
    tools.call("Page.enable")
    tools.call("Emulation.setDeviceMetricsOverride", PHONE)
    tools.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def wait_for_boot(tools, what):
    state = tools.wait_for(what, lambda s: s.get("scene") == "Level Base" and s.get("frames", 0) >= 30)
    check("Level Base" in tools.status_line(), f"the status line does not report Level Base: {tools.status_line()!r}")
    return state


def status_display(tools):
    return tools.evaluate("(function () { var s = document.getElementById('status');"
                          " return s ? getComputedStyle(s).display : 'missing'; })()")


def check_status_line_hidden(tools, url):
    check(status_display(tools) != "none", "with ?debug the status line is not shown")
    tools.load("Page.navigate", {"url": url})
    display = tools.wait_for("the page without ?debug", lambda s: s.get("frames", 0) >= 1) and status_display(tools)
    check(display == "none", f"without ?debug the status line shows ({display!r})")
    print("  the status line shows only with ?debug")


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def check_first_visit(tools):
    state = wait_for_boot(tools, "the first boot into Level Base")
    print(f"  booted: {tools.status_line()}")
    check(state["errors"] == 0, f"the game logged {state['errors']} error(s) at boot, last: {state['lastError']!r}")
    check(state["webgl"] == 2, "no WebGL 2 context")
    check(state["storage"] == "kept", "the browser's storage is not in use")
    check(state["visit"] == 1, f"a fresh browser profile should be visit 1, not {state['visit']}")
    check(tuple(state["screen"]) == BUFFER, f"screen {state['screen']}, expected {list(BUFFER)} (CSS size x 2)")
    check(near(state["safeArea"], [0, 0, *BUFFER], 0.5), f"safe area {state['safeArea']} is not the whole screen")
    check({"PlayerData.json", "preferences.json"} <= set(state["kept"]),
          f"the record and preferences are not in the browser's storage: {state['kept']}")
    frames = tools.frames()
    tools.wait_for("the main loop to run on", lambda s: s["frames"] > frames)
    return state


def check_screenshot(tools, state):
    shot = base64.b64decode(tools.call("Page.captureScreenshot", {"format": "png"})["data"])
    keep = os.environ.get("EPOCH_WEB_SCREENSHOT")
    if keep:
        with open(keep, "wb") as file:
            file.write(shot)
    # A quarter-size copy is enough to judge the picture and quick to decode.
    small = base64.b64decode(tools.call("Page.captureScreenshot", {
        "format": "png", "clip": {"x": 0, "y": 0, "width": PHONE["width"], "height": PHONE["height"], "scale": 0.5},
    })["data"])
    width, height, rows = read_png(small)
    expected = tuple(round(c * 255) for c in state["clear"])
    for name, (x, y) in {"top left": (1, 1), "top right": (width - 2, 1)}.items():
        check(near(rows[y][x], expected), f"the {name} corner is {rows[y][x]}, not the clear colour {expected}")
    samples = [pixel for row in rows[::4] for pixel in row[::4]]
    colours = set(samples)
    check(len(colours) > 2, "the screenshot is blank (one colour)")
    cleared = sum(near(pixel, expected) for pixel in samples) / len(samples)
    renderer = state["renderer"]
    if renderer["ready"]:
        # The scene is drawn: the track, scenery and interface over the sky.
        check(renderer["drawCalls"] > 0, "the renderer made no draw call")
        check(len(colours) >= 16 and cleared < 0.9,
              f"the scene is not drawn: {len(colours)} colours, {cleared:.0%} clear colour")
    else:
        check(cleared > 0.8, f"only {cleared:.0%} of the page is the clear colour")
    print(f"  screenshot: {width}x{height} at half scale, clear colour {expected} at the corners, "
          f"{len(colours)} colours, {renderer['drawCalls']} draw calls")


def touch(tools, kind, x, y):
    points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 1, "radiusY": 1, "force": 1}]
    tools.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def check_context_loss(tools):
    """A phone takes the GL context away (memory pressure, the page put aside) and gives it back."""
    lose = "document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context')"
    check(tools.evaluate(f"!!{lose}"), "no WEBGL_lose_context extension to test with")
    tools.evaluate(f"window.epochLoser = {lose}; window.epochLoser.loseContext(); 1")
    # The browser restores a context only after the page has taken its lost event, which
    # comes later on a busy machine: restore once the game says it saw the loss.
    tools.wait_for("the game to see the context lost", lambda s: s["contextLost"])
    tools.evaluate("window.epochLoser.restoreContext(); 1")
    state = tools.wait_for("the renderer to draw again after a lost context",
                           lambda s: s["contextRestorations"] == 1 and s["frames"] > 0)
    frames = state["frames"]
    state = tools.wait_for("frames after the restore", lambda s: s["frames"] >= frames + 20)
    check(state["errors"] == 0, f"the restore logged an error: {state['lastError']!r}")
    if state["renderer"]["ready"]:
        check(state["renderer"]["drawCalls"] > 0, "nothing is drawn after the context came back")
    print(f"  lost and restored the WebGL context: drawing again ({state['renderer']['drawCalls']} draw calls)")


def check_touch_and_sound(tools):
    check(tools.state()["audio"] == "tap to start", "sound must wait for the first touch")
    touch(tools, "touchStart", 100, 300)
    held = tools.wait_for("the finger to be down", lambda s: s["pointer"]["held"])
    # CSS (100, 300) on a 2x screen 1688 pixels high: engine pixels (200, 1688 - 600).
    check(near((held["pointer"]["x"], held["pointer"]["y"]), (200, BUFFER[1] - 600), 2.5),
          f"a touch at CSS (100, 300) reached the engine at {held['pointer']}, expected (200, {BUFFER[1] - 600})")
    touch(tools, "touchMove", 150, 320)
    moved = tools.wait_for("the drag", lambda s: s["pointer"]["x"] > 250)
    check(near((moved["pointer"]["x"], moved["pointer"]["y"]), (300, BUFFER[1] - 640), 2.5),
          f"the drag reached the engine at {moved['pointer']}, expected (300, {BUFFER[1] - 640})")
    touch(tools, "touchEnd", 0, 0)
    lifted = tools.wait_for("the finger to lift", lambda s: not s["pointer"]["held"])
    check(lifted["pointer"]["presses"] == 1, f"one touch made {lifted['pointer']['presses']} presses")
    print(f"  touch: pressed at {held['pointer']['x']:.0f},{held['pointer']['y']:.0f}, "
          f"dragged to {moved['pointer']['x']:.0f},{moved['pointer']['y']:.0f}")
    playing = tools.wait_for("the sound to start after the touch",
                             lambda s: s["audio"] == "on" and s["audioFrames"] > 4096)
    print(f"  sound: {playing['audioFrames']} frames pulled by the browser")


def check_reload_keeps_saves(tools):
    stored = tools.evaluate(f"localStorage.getItem({json.dumps(RECORD_KEY)})")
    check(stored, f"nothing stored under {RECORD_KEY}")
    record = json.loads(stored)
    check(isinstance(record.get("level"), int), f"the stored record has no level: {stored[:200]}")
    # As a finished session would leave it: level 3, 120 coins.
    record["level"], record["totalCollectable"] = 3, 120
    tools.evaluate(f"localStorage.setItem({json.dumps(RECORD_KEY)}, {json.dumps(json.dumps(record))})")
    tools.load("Page.reload", {"ignoreCache": True})
    state = wait_for_boot(tools, "the boot after the reload")
    print(f"  after reload: {tools.status_line()}")
    check(state["visit"] == 2, f"the visit counter did not survive the reload (visit {state['visit']})")
    check(state["level"] == 3 and state["coins"] == 120,
          f"the game did not load the stored record: level {state.get('level')}, coins {state.get('coins')}")
    check(state["errors"] == 0, f"the game logged errors after the reload, last: {state['lastError']!r}")
    again = json.loads(tools.evaluate(f"localStorage.getItem({json.dumps(RECORD_KEY)})"))
    check(again["level"] == 3, "the record the game saved after loading lost the level")


def stop(process):
    """Stops a child started in its own session, with everything it started (build jobs, browser helpers)."""
    if not process:
        return
    for sig, wait in ((signal.SIGTERM, 10), (signal.SIGKILL, 10)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            continue


def terminated(signum, frame):
    raise Failure(f"stopped by signal {signum}")


def main():
    # A time-out or Ctrl-C still stops the browser and the build.
    signal.signal(signal.SIGTERM, terminated)
    browser = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    if not shutil.which("emcmake") or not shutil.which("emcc"):
        print("SKIP: emscripten is not installed (apt-get install emscripten)")
        return SKIP
    if not os.access(browser, os.X_OK):
        print(f"SKIP: no Chromium at {browser} (apt-get install chromium)")
        return SKIP
    started = time.monotonic()
    server = chromium = tools = None
    profile = tempfile.mkdtemp(prefix="epoch-web-test-")
    site = tempfile.mkdtemp(prefix="epoch-web-site-")
    try:
        if not os.environ.get("EPOCH_WEB_NO_BUILD"):
            build()
        copy_build(site)
        # The browser first: it is started from this process while no other thread runs.
        chromium, tools = start_chromium(browser, profile)
        server, url = serve(site)
        print(f"  serving a copy of build/web at {url}")
        open_phone_page(tools)
        # ?debug shows the status line the test reads; without it the page shows none.
        tools.load("Page.navigate", {"url": url + "?debug"})
        state = check_first_visit(tools)
        check_screenshot(tools, state)
        check_context_loss(tools)
        check_touch_and_sound(tools)
        check_reload_keeps_saves(tools)
        check_status_line_hidden(tools, url)
    except Failure as failure:
        print(f"FAILED: {failure}")
        if tools and tools.console:
            print("page console (last 40 lines):")
            for line in tools.console[-40:]:
                print("  " + line)
        return 1
    finally:
        stop(chromium)
        if server:
            server.shutdown()
            server.server_close()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)
    print(f"web page test passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
